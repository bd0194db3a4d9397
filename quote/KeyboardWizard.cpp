/*
 * Matches typed text against a fixed command table and the stock manager's stocks, and shows the
 * hits in a list box. UpdateWizardList lets FillKeyboardWizard rebuild one reused set of lines,
 * then hands the text and stock pointer of each line to the list box. WizardSelectedIndex reads
 * those pointers back, so the item object is the link from a shown line to its stock, and is null
 * for a command. HideWizard leaves the items in place, while ResetWizard drops them too.
 */
#include "quote/KeyboardWizard.h"

#include <array>
#include <charconv>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Text.h"
#include "platform/gfx/ListControls.h"

namespace qa {

namespace {

// Table order is display order: typing 9 lists the command 9 first, then 91 to 99.
constexpr std::array<RDataRecord_JPJL, 36> kEntries = {{
    {"1", "上证A股"},       {"2", "上证B股"},        {"3", "深证A股"},        {"4", "深证B股"},
    {"5", "创业板"},        {"6", "科创板"},         {"7", "上证基金"},       {"8", "深证基金"},
    {"9", "中小企业"},      {"01", "短线趋势"},      {"02", "短线信号"},      {"03", "上证指数F3"},
    {"04", "深证指数F4"},   {"05", "视图切换F5"},    {"06", "自选股F6"},      {"08", "切换周期F8"},
    {"10", "基本资料F10"},  {"31", "板块涨幅排名"},  {"60", "沪深A涨幅排名"}, {"61", "沪A涨幅排名"},
    {"62", "沪B涨幅排名"},  {"63", "深A涨幅排名"},   {"64", "深B涨幅排名"},   {"81", "沪A综合排名"},
    {"82", "沪B综合排名"},  {"83", "深A综合排名"},   {"84", "深B综合排名"},   {"91", "1分钟"},
    {"92", "5分钟"},        {"93", "15分钟"},        {"94", "30分钟"},        {"95", "60分钟"},
    {"96", "日线"},         {"97", "周线"},          {"98", "月线"},          {"99", "10分钟"},
}};

// A decimal integer (optional sign), as the text box's integer test reads it.
bool ReadsAsInteger(std::string_view text, int& value) {
  // from_chars takes a leading minus but no plus, so the plus is cut off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "60a" fails. A digit string beyond the range of int fails
  // through ec, and FillKeyboardWizard then treats it as letters.
  return !text.empty() && ec == std::errc() && p == end;
}

bool IsDigits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
  // The length test must come first: with a longer suffix the subtraction would wrap around and
  // substr would throw.
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

std::span<const RDataRecord_JPJL> KeyboardWizardEntries() { return kEntries; }

TWizardLine& TWizardLines::Next() {
  // A reused line still holds its text from an earlier call, so the caller must assign the text
  // before appending to it. The reference holds until a later call grows the vector.
  if (count == lines.size()) lines.emplace_back();
  TWizardLine& line = lines[count++];
  line.stock = nullptr;
  return line;
}

void FillKeyboardWizard(TWizardLines& out, std::string_view text, bool stocks_only) {
  out.Clear();
  if (text.empty()) return;
  int number = 0;
  const bool by_letters = !ReadsAsInteger(text, number) || text.front() == 'X' || text.front() == 'x';

  if (!stocks_only && !by_letters) {
    for (const RDataRecord_JPJL& e : kEntries) {
      if (!e.code.starts_with(text)) continue;
      std::string& line = out.Next().text;
      line.assign(e.code);
      if (e.code.size() < 2) line.append(2 - e.code.size(), ' ');
      line += ' ';
      line.append(e.name);
    }
  }

  // Pinyin initials are upper-case letters.
  const std::string letters = by_letters ? UpperCase(text) : std::string();
  std::string display;
  std::string matched;
  for (const auto& holder : GetStockManager().Stocks()) {
    TStock* stock = holder.get();
    if (stock->IsDerivedIndex()) continue;
    const std::string& code = stock->CodeText();
    // Plain six-digit codes show as they are; others take the display rule.
    const bool numeric = IsDigits(code);
    const bool plain = numeric && code.size() == 6;
    const bool prefixed = !numeric && IsPrefixedCode(code);
    // The display form only where the code is no plain six-digit code and
    // it is needed (matched by code, or listed).
    bool shown_ready = plain;
    // The result may be a view of display, which a later stock overwrites, so it is copied into
    // the line within the same pass.
    auto shown = [&]() -> std::string_view {
      if (plain) return code;
      if (!shown_ready) {
        display = numeric ? DisplayCodeOfInt(stock->Code(), true) : DisplayCodeText(code, true);
        shown_ready = true;
      }
      return display;
    };
    bool match = false;
    // For letters, a code without a letter prefix skips this test and goes straight to the
    // initials, which saves building its display form.
    if (!by_letters || prefixed) {
      const std::string_view s = shown();
      match = text.size() <= s.size() && (by_letters ? StartsWithText(s, text) || EndsWithText(s, text)
                                                     : s.starts_with(text) || s.ends_with(text));
    }
    if (!match && by_letters) match = stock->MatchInitials(letters, matched);
    if (!match) continue;
    TWizardLine& line = out.Next();
    line.text.assign(shown());
    line.text += ' ';
    line.text += stock->Name();
    line.stock = stock;
  }
}

void UpdateWizardList(TListBox& list, std::string_view text, int bottom) {
  static TWizardLines lines;  // GUI thread only; kept to reuse its storage
  FillKeyboardWizard(lines, text, false);
  const auto view = lines.View();
  list.ReplaceItems(static_cast<int>(view.size()), [&view](int i, std::string& item, void*& object) {
    item.assign(view[static_cast<size_t>(i)].text);
    // Stored as a TStock pointer, the type WizardSelectedIndex casts it back to.
    object = view[static_cast<size_t>(i)].stock;
  });
  if (text.empty()) {
    list.Hide();
    return;
  }
  list.SetTop(bottom - list.Height());
  list.Show();
  list.BringToFront();
  (void)list.SetFocus();
}

int WizardSelectedIndex(const TListBox& list, std::string_view text) {
  const TStringItems& items = list.Items();
  if (items.Count() == 0) return -1;
  int number = 0;
  if (ReadsAsInteger(text, number) && number > 0) {
    for (int i = 0; i < items.Count(); ++i) {
      const auto* stock = static_cast<const TStock*>(items.Object(i));
      // Compares texts, not numbers: "000001" reads as 1 but must equal the code with its zeros.
      // Commands carry no stock and are passed over.
      if (stock != nullptr && SameText(stock->CodeText(), text)) return i;
    }
  }
  return list.ItemIndex() >= 0 ? list.ItemIndex() : 0;
}

void HideWizard(TListBox& list, TControl* status) {
  if (status != nullptr) status->SetCaption(std::string());
  list.Hide();
}

void ResetWizard(TListBox& list, TControl* status) {
  if (status != nullptr) status->SetCaption(std::string());
  list.Clear();
  list.Hide();
}

}  // namespace qa
