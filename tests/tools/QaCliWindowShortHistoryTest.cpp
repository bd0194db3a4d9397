// A stock with fewer day bars than its longest moving average, charted as a
// user charts it: `qa-cli window main` types the code, Enter and F5 show
// its K-line chart. An average that has not enough bars yet is named
// without a value ("MA120"), never as a price of 0 ("MA120 0.00"); the
// shorter ones show theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/ChartWindowFixture.h"
#include "tests/tools/PaneProbe.h"

namespace qa::test {
namespace {

class QaCliWindowShortHistoryTest : public ChartWindowFixture {
 protected:
  QaCliWindowShortHistoryTest() : ChartWindowFixture(ShortHistoryMarket()) {}
  static SyntheticQuotes::Options ShortHistoryMarket() {
    SyntheticQuotes::Options o = Market();
    o.day_count = 60;  // MA5 and MA30 fill, MA120 does not
    return o;
  }
};

TEST_F(QaCliWindowShortHistoryTest, AnUnfilledAverageIsNamedWithoutAValue) {
  const WindowDump d = Window({"--keys", "Enter,F5"});
  ASSERT_EQ(d.places.count("chart"), 1u) << d.out;
  std::vector<std::string> titles;
  for (const DumpText& t : d.texts) {
    if (t.text.rfind("MA", 0) == 0) titles.push_back(t.text);
  }
  auto shown = [&](const std::string& prefix) {
    for (const std::string& t : titles) {
      if (t.rfind(prefix, 0) == 0) return t;
    }
    return std::string();
  };
  const std::string ma5 = shown("MA5 "), ma120 = shown("MA120");
  ASSERT_FALSE(ma5.empty()) << d.out;
  ASSERT_FALSE(ma120.empty()) << d.out;
  // MA5 carries a price; MA120 nothing but its name.
  EXPECT_NE(ma5.find('.'), std::string::npos) << ma5;
  EXPECT_EQ(ma120.find_first_not_of(' ', 5), std::string::npos) << ma120;
}

}  // namespace
}  // namespace qa::test
