// The program's version numbers, fixed at build time. The build may pass its
// own values (-DQA_VERSION_MAJOR=... and so on); these are the defaults.
#pragma once

#ifndef QA_VERSION_MAJOR
#define QA_VERSION_MAJOR 1
#endif
#ifndef QA_VERSION_MINOR
#define QA_VERSION_MINOR 0
#endif
#ifndef QA_VERSION_RELEASE
#define QA_VERSION_RELEASE 0
#endif
#ifndef QA_VERSION_BUILD
#define QA_VERSION_BUILD 0
#endif
