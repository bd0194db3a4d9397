// The keyboard wizard over a small stock list: commands, codes that start
// or end with the typed digits, pinyin initials, letter-prefixed codes, and
// the list box it fills.
#include "quote/KeyboardWizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// Fills the global stock manager with a known list and empties it again afterwards, since the
// manager outlives the test. The codes are picked to collide on the digit 6: 000006 and 300666 end
// with it, 600000 and 601318 start with it.
class KeyboardWizardTest : public test::GuiTest {
 protected:
  KeyboardWizardTest() {
    TStockManager& m = GetStockManager();
    m.ClearStocks();
    m.AddStockByCode(600000, "浦发银行", 0);
    m.AddStockByCode(601318, "中国平安", 0);
    m.AddStockByCode(6, "深振业Ａ", 0);
    m.AddStockByCode(300666, "江丰电子", 0);
    m.AddStockByCode(91000006, "上证衍生", 0);  // a derived index series: never listed
    m.AddOrUpdate("hk00700", "腾讯控股", 4);
  }
  ~KeyboardWizardTest() override { GetStockManager().ClearStocks(); }

  // Reads through View() because the line storage can be longer than the current count.
  static std::vector<std::string> Fill(std::string_view text, bool stocks_only = false) {
    TWizardLines lines;
    FillKeyboardWizard(lines, text, stocks_only);
    std::vector<std::string> out;
    for (const TWizardLine& l : lines.View()) out.push_back(l.text);
    return out;
  }
};

TEST_F(KeyboardWizardTest, LinesForTypedTexts) {
  using V = std::vector<std::string>;
  // Commands come first, then stocks in code order. "6" matches six commands and four stocks;
  // stocks_only removes the commands. "131" sits inside 601318 but neither starts nor ends it, so
  // it finds nothing. The empty text gives no lines, although it is a prefix of every code.
  struct Case {
    const char* text;
    bool stocks_only;
    V lines;
  } cases[] = {
      {"6", false,
       {"6  科创板", "60 沪深A涨幅排名", "61 沪A涨幅排名", "62 沪B涨幅排名", "63 深A涨幅排名", "64 深B涨幅排名",
        "000006 深振业Ａ", "300666 江丰电子", "600000 浦发银行", "601318 中国平安"}},
      {"6", true, {"000006 深振业Ａ", "300666 江丰电子", "600000 浦发银行", "601318 中国平安"}},
      {"06", false, {"06 自选股F6", "000006 深振业Ａ"}},
      {"1318", false, {"601318 中国平安"}},  // ends the code
      {"131", false, {}},
      {"601318", false, {"601318 中国平安"}},
      {"6013180", false, {}},  // longer than every code
      {"X1", false, {}},       // letters: no commands, no pinyin match
      {"ZGPA", false, {"601318 中国平安"}},
      {"zgpa", false, {"601318 中国平安"}},
      {"HK007", false, {"hk00700 腾讯控股"}},  // a prefixed code matches by code
      {"TXKG", false, {"hk00700 腾讯控股"}},   // ... or by its name
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fill(c.text, c.stocks_only), c.lines);
  }
  EXPECT_EQ(KeyboardWizardEntries().size(), 36u);
}

TEST_F(KeyboardWizardTest, LinesReuseTheirStorageAndKeepTheStock) {
  // count says how many lines are valid; the vector behind it does not shrink, so entries past
  // count are left from an earlier text. A command line has a null stock, which tells it apart
  // from a stock line.
  TWizardLines lines;
  FillKeyboardWizard(lines, "6", false);
  ASSERT_EQ(lines.count, 10u);
  EXPECT_EQ(lines.View()[0].stock, nullptr);
  EXPECT_EQ(lines.View()[9].stock, GetStockManager().FindStockByCode("601318"));
  FillKeyboardWizard(lines, "ZGPA", false);
  ASSERT_EQ(lines.count, 1u);
  EXPECT_EQ(lines.View()[0].text, "601318 中国平安");
  EXPECT_EQ(lines.lines.size(), 10u) << "kept for the next text";
  // Typing the same again writes into the same storage.
  FillKeyboardWizard(lines, "6", false);
  // Noted after one refill, when the strings have already grown to fit. Equal pointers then show
  // that neither the characters nor the line objects were moved.
  std::vector<const char*> storage;
  for (const TWizardLine& l : lines.View()) storage.push_back(l.text.data());
  FillKeyboardWizard(lines, "6", false);
  for (size_t i = 0; i < storage.size(); ++i) EXPECT_EQ(lines.View()[i].text.data(), storage[i]);
}

TEST_F(KeyboardWizardTest, ListBoxShowsHidesAndPicks) {
  TForm form;
  form.SetBounds(0, 0, 400, 400);
  TListBox& list = form.Add<TListBox>();
  list.SetBounds(10, 0, 200, 120);
  TLabel& status = form.Add<TLabel>();
  form.Show();

  EXPECT_EQ(WizardSelectedIndex(list, "600000"), -1) << "empty list";
  // The last argument is the bottom edge: the box is placed so that top plus height is 300. The
  // six commands take indexes 0 to 5, which puts 600000 at 8.
  UpdateWizardList(list, "6", 300);
  ASSERT_EQ(list.Items().Count(), 10);
  EXPECT_TRUE(list.Visible());
  EXPECT_EQ(list.Top() + list.Height(), 300);
  EXPECT_TRUE(list.Focused());
  EXPECT_EQ(list.Items().Object(8), GetStockManager().FindStockByCode("600000"));
  // A typed text that is the code of a listed stock wins over the selection. Otherwise the
  // selected row counts, or row 0 if none is selected; an empty list gives -1.
  EXPECT_EQ(WizardSelectedIndex(list, "600000"), 8);
  EXPECT_EQ(WizardSelectedIndex(list, "ZGPA"), 0) << "nothing selected";
  list.SetItemIndex(3);
  EXPECT_EQ(WizardSelectedIndex(list, "ZGPA"), 3);
  EXPECT_EQ(WizardSelectedIndex(list, "999999"), 3) << "no stock of that code";

  status.SetCaption("6");
  // Hiding clears the status text but keeps the items, while ResetWizard empties the list as well.
  HideWizard(list, &status);
  EXPECT_FALSE(list.Visible());
  EXPECT_EQ(status.Caption(), "");
  EXPECT_EQ(list.Items().Count(), 10);
  status.SetCaption("6");
  ResetWizard(list, &status);
  EXPECT_EQ(list.Items().Count(), 0);
  EXPECT_EQ(status.Caption(), "");

  UpdateWizardList(list, "6", 300);
  // An empty text works as a dismissal: the box is hidden and its old lines are removed.
  UpdateWizardList(list, "", 300);
  EXPECT_FALSE(list.Visible());
  EXPECT_EQ(list.Items().Count(), 0);
}

}  // namespace
}  // namespace qa
