/*
 * Registers two handlers that ignore the request body and load the flag or date when called, so
 * setters work after registration. Both capture this, so the object must outlive the server's use
 * of them.
 */
#include "tests/support/DataStateScript.h"

#include <string>
#include <vector>

#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa::test {

DataStateScript::DataStateScript(QuoteTestServer& server) {
  server.SetHandler(kFrameDataState, [this](Session&, const ReceivedFrame&) {
    return std::vector<std::string>{EncodeFrame(kFrameDataState, LeI32(1) + std::string(1, static_cast<char>(flag_.load())))};
  });
  server.SetHandler(kFrameNewestData, [this](Session&, const ReceivedFrame&) {
    return std::vector<std::string>{
        EncodeFrame(kFrameDownloadStatus, LeI32(date_.load()) + std::string(1, static_cast<char>(kStatusComplete)))};
  });
}

}  // namespace qa::test
