// Site addresses from [Web]: what counts as a site, and nothing shipped.
#include "core/settings/WebSites.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Blanks around the address and slashes at its end are cut, while a path and the case of the
// scheme stay. What is not http or https with a host, or has a blank inside, gives an empty
// string.
TEST(WebSitesTest, OnlyHttpAddressesWithAHostAreSites) {
  struct Case {
    const char* value;
    const char* site;
  } cases[] = {
      {"https://f10.example.com", "https://f10.example.com"},
      {"  HTTP://news.test:8080/// ", "HTTP://news.test:8080"},
      {"https://www.test/base/", "https://www.test/base"},
      {"", ""},
      {"ftp://x.test", ""},
      {"https://", ""},
      {"https:///path", ""},
      {"http://a b.test", ""},
      {"javascript:alert(1)", ""},
      {"www.example.com", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WebSiteOf(c.value), c.site) << c.value;
}

TEST(WebSitesTest, MissingKeysReadEmpty) {
  test::TempDir dir;
  dir.Write("QaStock.ini", "[Web]\r\nF10Host=https://f10.test/\r\nForumHost=ftp://x\r\n");
  TIniFile ini(dir.Sub("QaStock.ini"));
  EXPECT_EQ(ReadWebSite(ini, "F10Host"), "https://f10.test");
  // A refused address and a missing key both read empty, so a caller cannot tell them apart and
  // needs one check for both.
  EXPECT_EQ(ReadWebSite(ini, "ForumHost"), "");
  EXPECT_EQ(ReadWebSite(ini, "SoftwareSite"), "");
}

}  // namespace
}  // namespace qa
