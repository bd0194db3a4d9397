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

// The version strings the system-state window lists (the build may pass its
// own; an empty value gives no row there).
#ifndef QA_PRODUCT_NAME
#define QA_PRODUCT_NAME "澜岳丰盈大趋势炒股软件"
#endif
#ifndef QA_COMPANY_NAME
#define QA_COMPANY_NAME "澜岳公司"
#endif
#ifndef QA_INTERNAL_NAME
#define QA_INTERNAL_NAME "QaStock"
#endif

#define QA_VERSION_STR_(x) #x
#define QA_VERSION_STR(x) QA_VERSION_STR_(x)

namespace qa::version {
inline constexpr const char* kProductName = QA_PRODUCT_NAME;
inline constexpr const char* kCompanyName = QA_COMPANY_NAME;
inline constexpr const char* kInternalName = QA_INTERNAL_NAME;
// "major.minor.release.build".
inline constexpr const char* kFileVersion = QA_VERSION_STR(QA_VERSION_MAJOR) "." QA_VERSION_STR(
    QA_VERSION_MINOR) "." QA_VERSION_STR(QA_VERSION_RELEASE) "." QA_VERSION_STR(QA_VERSION_BUILD);
}  // namespace qa::version
