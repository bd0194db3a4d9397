// Where the build put the programs that the process tests start. Each test
// program's target names them (compile definitions); a source compiled
// without them, outside its target, gets the build tree's layout as seen
// from the tests' folder, where ctest runs the test programs.
#pragma once

#ifndef QA_STOCK_PATH
#define QA_STOCK_PATH "../app/QaStock.exe"
#endif
#ifndef QA_UPDATE_PATH
#define QA_UPDATE_PATH "../updater/QaUpdate.exe"
#endif
#ifndef QA_KUO_PATH
#define QA_KUO_PATH "../cardroom/KuoClient.exe"
#endif
#ifndef QA_KUOCLIENT_EXE
#define QA_KUOCLIENT_EXE QA_KUO_PATH
#endif
#ifndef QA_SERVER_PATH
#define QA_SERVER_PATH "./quote-test-server"
#endif
#ifndef QA_WEB_SERVER_PATH
#define QA_WEB_SERVER_PATH "./web-test-server"
#endif
#ifndef QA_CLI_PATH
#define QA_CLI_PATH "../tools/qa-cli"
#endif
#ifndef QA_E2E_SHOTS
#define QA_E2E_SHOTS "e2e-shots"
#endif
#ifndef QA_CARD_LIB_DIR
#define QA_CARD_LIB_DIR "../tools"
#endif
#ifndef QA_QAUPDATE_EXE
#define QA_QAUPDATE_EXE QA_UPDATE_PATH
#endif
#ifndef QA_UPDATE_SERVER_EXE
#define QA_UPDATE_SERVER_EXE "./update-test-server"
#endif
