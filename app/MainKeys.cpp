/*
 * Turns typed keys and short cuts of the main window into commands. Characters go through
 * FormKeyPress into the code box, whose text fills the typed-code list; Enter or a mouse click on
 * an entry ends in PickTypedCode, which shows a stock or hands a command code to ExecuteTypedCode.
 * Short cuts take another way: FindShortCut maps key and modifiers to an action and FormShortCut
 * runs it. Both ways share view_mode_, which decides what a command does. InitMainKeys connects
 * the handlers and needs actions_ and typed_codes_ to exist already.
 */
#include "app/MainKeys.h"

#include <string>

#include "app/Features.h"
#include "app/MainFrm.h"
#include "app/MainMessages.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/StdControls.h"
#include "quote/KeyboardWizard.h"
#include "views/BaseView.h"
#include "views/ImageView.h"
#include "views/StockGridView.h"

namespace qa::app {
namespace {

// The order is the cycle itself: NextPeriodInCycle steps to the entry on the right and wraps from
// the last to the first.
constexpr uint8_t kMainKeysCycle[] = {kPeriodDay,   kPeriodWeek,  kPeriodMonth,  kPeriodQuarter, kPeriodYear,
                                      kPeriodCustom, kPeriodMin1,  kPeriodMin5,   kPeriodMin10,   kPeriodMin15,
                                      kPeriodMin30, kPeriodMin60, kPeriodMin80,  kPeriodMin90,   kPeriodMin120};

// kPeriodCustom has no entry here although the cycle contains it, so InitMainKeys makes no action
// for it.
constexpr TPeriodCommand kMainKeysPeriodCommands[] = {
    {"mDayLine", "日线", kPeriodDay},           {"mWeekLine", "周线", kPeriodWeek},
    {"mMonthLine", "月线", kPeriodMonth},       {"mniQuarterLine", "季线", kPeriodQuarter},
    {"mniYearLine", "年线", kPeriodYear},       {"mMinStockData1", "1分钟", kPeriodMin1},
    {"mMinStockData5", "5分钟", kPeriodMin5},   {"mMinStockData10", "10分钟", kPeriodMin10},
    {"mMinStockData15", "15分钟", kPeriodMin15}, {"mMinStockData30", "30分钟", kPeriodMin30},
    {"mMinStockData60", "60分钟", kPeriodMin60}, {"mMinStockData80", "80分钟", kPeriodMin80},
    {"mMinStockData90", "90分钟", kPeriodMin90}, {"mMinStockData120", "120分钟", kPeriodMin120},
};

struct MainKeysCodePeriod {
  std::string_view code;
  uint8_t period;
};
// The codes do not rise with the periods: 10 minutes sits at "99", so "93" is 15 minutes. Quarter,
// year, custom, 80, 90 and 120 minutes have no code here.
constexpr MainKeysCodePeriod kMainKeysCodePeriods[] = {
    {"91", kPeriodMin1},  {"92", kPeriodMin5}, {"93", kPeriodMin15}, {"94", kPeriodMin30}, {"95", kPeriodMin60},
    {"96", kPeriodDay},   {"97", kPeriodWeek}, {"98", kPeriodMonth}, {"99", kPeriodMin10}};

struct MainKeysBoard {
  std::string_view code;
  std::string_view action;
};
// KeyCommandNames lists these entries by index 0 to 7, so an added board must be added there too.
constexpr MainKeysBoard kMainKeysBoards[] = {{"1", "mStockClass"}, {"2", "mShStockB"},   {"3", "mSzStockA"},
                                             {"4", "mSzStockB"},   {"5", "mStockCYB"},   {"6", "mniStock_KCB"},
                                             {"7", "mShFund"},     {"8", "mSzFund"}};

// Searches depth first and returns the first item of that name; the parent itself is not compared.
// The pointer belongs to the menu, and null means no such item.
TMenuItem* MainKeysFindItem(TMenuItem& parent, std::string_view name) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (item->Name() == name) return item;
    if (TMenuItem* found = MainKeysFindItem(*item, name)) return found;
  }
  return nullptr;
}

// Accepts ASCII only, which is why FormKeyPress can narrow an accepted character to char without
// loss.
bool MainKeysTypable(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

// The first character alone decides: "HK0" may grow to 8 characters, "600" to 6. An empty text
// gets the shorter limit.
size_t CodeBoxLimit(std::string_view text) {
  const bool letter = !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  return letter ? kOtherCodeBoxMaxChars : kCodeBoxMaxChars;
}

// With 15 entries, kPeriodMin120 at index 14 gives (14 + 1) % 15 = 0, the day period. A period
// outside the table also goes to day.
uint8_t NextPeriodInCycle(uint8_t period) {
  for (size_t i = 0; i < std::size(kMainKeysCycle); ++i) {
    if (kMainKeysCycle[i] == period) return kMainKeysCycle[(i + 1) % std::size(kMainKeysCycle)];
  }
  return kPeriodDay;
}

std::span<const TPeriodCommand> PeriodCommands() { return kMainKeysPeriodCommands; }

std::optional<uint8_t> TypedCodePeriod(std::string_view code) {
  for (const MainKeysCodePeriod& p : kMainKeysCodePeriods) {
    if (p.code == code) return p.period;
  }
  return std::nullopt;
}

// The empty result is the "not a board" answer that ExecuteTypedCode tests for, so a table entry
// must not have an empty action.
std::string_view TypedCodeBoardAction(std::string_view code) {
  for (const MainKeysBoard& b : kMainKeysBoards) {
    if (b.code == code) return b.action;
  }
  return {};
}

std::span<const std::string_view> KeyCommandNames() {
  // The boards of the typed codes 1..8, then the names FormShortCut,
  // ExecuteTypedCode and the Esc step run.
  static constexpr std::string_view kNames[] = {
      kMainKeysBoards[0].action, kMainKeysBoards[1].action, kMainKeysBoards[2].action, kMainKeysBoards[3].action,
      kMainKeysBoards[4].action, kMainKeysBoards[5].action, kMainKeysBoards[6].action, kMainKeysBoards[7].action,
      "MyStock", "Back", "actZXG_DEL", "SetMyStock", "actZXG_ADD"};
  return kNames;
}

// A price table goes back to the K-line or minute chart it was entered from; if it was entered
// from another mode, the K-line chart is the target.
int EscTargetMode(int mode, int price_table_from, int last_list) {
  switch (mode) {
    case kModeFourCharts:
    case kModeNineCharts: return kModeList;
    case kModePriceTable:
      return price_table_from == kModeKline || price_table_from == kModeMinute ? price_table_from : kModeKline;
    case kModeCompare: return kModeKline;
    case kModeKline:
    case kModeDayData:
    case kModeF10:
    case kModeMinute:
    case kModeBZT: return last_list;
    default: return -1;
  }
}

TShortCutHit FindShortCut(uint16_t key, TShiftState shift) {
  // Other state bits, such as mouse buttons, are masked off first. The remaining modifiers must
  // match exactly, so Ctrl+Alt+D is not Alt+D.
  const TShiftState mods = shift & (kSsShift | kSsAlt | kSsCtrl);
  if (mods == 0) {
    switch (key) {
      case kVkEscape: return {TMainShortCut::kEsc};
      // Function keys are numbered from F1, so kVkF1 + 2 is F3.
      case kVkF1 + 2: return {TMainShortCut::kShanghai};
      case kVkF1 + 3: return {TMainShortCut::kShenzhen};
      case kVkF1 + 4: return {TMainShortCut::kKlineMinute};
      case kVkF1 + 5: return {TMainShortCut::kMyStocks};
      case kVkF1 + 6:
      case kVkF1 + 10:
      case kVkF1 + 11: return {TMainShortCut::kTaken};
      case kVkF1 + 7: return {TMainShortCut::kNextPeriod};
      case kVkF1 + 9: return {TMainShortCut::kProfile};
      case kVkInsert: return {TMainShortCut::kAddMyStock};
      case kVkDelete: return {TMainShortCut::kDeleteFromBoard};
      default: return {};
    }
  }
  if (mods == kSsAlt) {
    // The digit becomes a zero-based argument: '1' gives 0 and '5' gives 4.
    if (key >= '1' && key <= '5') return {TMainShortCut::kPanes, key - '1'};
    if (key == 'D') return {TMainShortCut::kDeleteFromBoard};
    if (key == 'X') return {TMainShortCut::kSetMyStocks};
    if (key == 'Z') return {TMainShortCut::kMyStocks};
    return {};
  }
  if (mods == kSsCtrl && key == 'F') return {TMainShortCut::kForecast};
  return {};
}

// ---- the window's part ----------------------------------------------------------------------

void TMainFrm::InitMainKeys() {
  for (const TPeriodCommand& p : kMainKeysPeriodCommands) {
    TAction& a = actions_->Add(std::string(p.action), std::string(p.caption));
    a.SetOnExecute([this, period = p.period](TAction&) { (void)RunPeriodCommand(period); });
  }
  TAction& next = actions_->Add(std::string(kNextPeriodAction), "切换周期");
  next.SetOnExecute([this](TAction&) { (void)NextChartPeriod(); });
  SetOnKeyPress([this](TControl&, char32_t& key) { FormKeyPress(key); });
  SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); });
  SetOnShortCut([this](TCustomForm&, uint16_t key, TShiftState shift, bool& handled) {
    if (FormShortCut(key, shift)) handled = true;
  });
  // Releasing a mouse button over an entry picks it.
  typed_codes_->SetOnMouseUp([this](TControl&, TMouseButton, TShiftState, int x, int y) {
    const int index = typed_codes_->ItemAtPos({x, y});
    if (index < 0) return;
    // The entry must be selected first, because PickTypedCode(true) reads the list's ItemIndex.
    typed_codes_->SetItemIndex(index);
    (void)PickTypedCode(true);
  });
}

// An action of that name has priority. The menu is searched only when there is none, and
// RunCommand answers for whatever is left.
bool TMainFrm::RunNamedCommand(std::string_view name) {
  const std::string n(name);
  if (actions_->Find(n) == nullptr) {
    if (TMenuItem* item = MainKeysFindItem(menu_->Items(), name)) {
      item->Click();
      return true;
    }
  }
  return RunCommand(n);
}

bool TMainFrm::KlineMinuteSwitch() {
  switch (view_mode_) {
    case kModeKline: SetViewMode(kModeMinute); return true;
    case kModeMinute: SetViewMode(kModeKline); return true;
    // The ranking reports the key as taken but stays as it is.
    case kMode6XRanking: return true;
    default: return false;
  }
}

bool TMainFrm::ProfileSwitch() {
  switch (view_mode_) {
    case kModeKline:
    case kModeMinute: SetViewMode(kModeF10); return true;
    case kModeF10: SetViewMode(kModeKline); return true;
    default: return false;
  }
}

// Returns true in modes without a chart too, so a typed period code counts as executed there
// although nothing changes.
bool TMainFrm::RunPeriodCommand(uint8_t period) {
  switch (view_mode_) {
    case kModeMinute:
      // The K-line chart is shown in the new period.
      view_mode_ = kModeKline;
      SetChartPeriod(period);
      break;
    case kModeKline:
    case kModeFourCharts:
    case kModeNineCharts:
    case kModeCompare: SetChartPeriod(period); break;
    default: break;
  }
  return true;
}


// Boards are tried first, then periods, then the fixed codes. Codes are compared as text, so "1"
// is a board while "01" sets an image type. True means the code is known, not that its command had
// an effect.
bool TMainFrm::ExecuteTypedCode(std::string_view code) {
  if (const std::string_view board = TypedCodeBoardAction(code); !board.empty()) {
    (void)RunNamedCommand(board);
    return true;
  }
  if (const auto period = TypedCodePeriod(code)) return RunPeriodCommand(*period);
  if (code == "01" || code == "02") {
    if (auto* chart = dynamic_cast<TImageDisplayBaseView*>(current_view_)) chart->SetImageType(code == "01" ? 12 : 11);
    return true;
  }
  if (code == "03") {
    ShowStockChart("490001");
    return true;
  }
  if (code == "04") {
    ShowStockChart("399001");
    return true;
  }
  if (code == "05") return KlineMinuteSwitch();
  if (code == "06") {
    (void)RunNamedCommand("MyStock");
    return true;
  }
  if (code == "08") return NextChartPeriod();
  if (code == "10") return ProfileSwitch();
  if (code == "31" || (code.size() == 2 && code[0] == '6' && code[1] >= '0' && code[1] <= '4')) {
    SetViewMode(kMode6XRanking);
    // The mode is switched before the cast so that current_view_ is looked at after the change;
    // "62" then arrives as rank kind 62.
    if (auto* ranking = dynamic_cast<TStockUpView*>(current_view_)) ranking->SetRankKind(std::stoi(std::string(code)));
    return true;
  }
  if (code.size() == 2 && code[0] == '8' && code[1] >= '1' && code[1] <= '4') {
    SetViewMode(kMode8XRanking);
    if (auto* ranking = dynamic_cast<TStockMultiSortView*>(current_view_)) {
      ranking->SetRankKind(std::stoi(std::string(code)));
    }
    return true;
  }
  return false;  // 9 and unknown codes
}

void TMainFrm::FillTypedCodes() { UpdateWizardList(*typed_codes_, CodeBoxText(), status_area_->Top()); }

// Picks the list's own selection (from_list) or the entry that matches the box text, then closes
// the list and runs the entry. False means nothing was picked or the code is unknown; the box and
// list are reset in both cases.
bool TMainFrm::PickTypedCode(bool from_list) {
  const std::string text = CodeBoxText();
  int index = -1;
  if (typed_codes_->Items().Count() > 0) {
    // Without a selection the first entry is taken.
    index = from_list ? (typed_codes_->ItemIndex() >= 0 ? typed_codes_->ItemIndex() : 0)
                      : WizardSelectedIndex(*typed_codes_, text);
  }
  std::string entry;
  TStock* stock = nullptr;
  if (index >= 0) {
    // The text and the stock pointer are copied out before the list is hidden and reset below.
    entry = typed_codes_->Items()[index];
    stock = static_cast<TStock*>(typed_codes_->Items().Object(index));
  }
  HideWizard(*typed_codes_, code_box_);
  bool ok = false;
  // An entry with a stock attached opens that stock; one without is a command whose code stands
  // before the first space.
  if (stock != nullptr) {
    const std::string code = stock->CodeText();
    // Modes with several charts and the comparison keep their layout and only change the stock;
    // other modes switch to the stock's chart.
    if (view_mode_ == kModeFourCharts || view_mode_ == kModeNineCharts || view_mode_ == kModeCompare) {
      current_code_ = code;
      if (current_view_ != nullptr) current_view_->SetStockCode(code);
    } else {
      ShowStockChart(code);
    }
    ok = true;
  } else if (index >= 0) {
    ok = ExecuteTypedCode(std::string_view(entry).substr(0, entry.find(' ')));
  }
  ResetWizard(*typed_codes_, code_box_);
  return ok;
}

// One press does one step: close the typed-code list, else let the view use the key, else leave
// the mode and clear the box. It returns true in all three cases.
bool TMainFrm::EscStep() {
  if (typed_codes_->Focused() || typed_codes_->Visible()) {
    HideWizard(*typed_codes_, code_box_);
    return true;
  }
  if (current_view_ != nullptr && current_view_->KeyPress(static_cast<char32_t>(kVkEscape))) return true;
  const int target = EscTargetMode(view_mode_, price_table_from_, last_list_mode_);
  if (target >= 0) SetViewMode(target);
  SetCodeBoxText({});
  return true;
}

// Setting key to 0 marks the character as used. Enter, Esc and Backspace are tested before the
// length limit, so they still work when the box is full.
void TMainFrm::FormKeyPress(char32_t& key) {
  const std::string text = CodeBoxText();
  if (key == '\r') {
    if (!text.empty()) {
      if (PickTypedCode(false)) key = 0;
      return;
    }
    // With an empty box Enter belongs to the view first; only if the view refuses it does it
    // switch between the K-line and minute charts.
    if (current_view_ != nullptr && current_view_->KeyPress(key)) {
      key = 0;
      return;
    }
    if (view_mode_ == kModeKline || view_mode_ == kModeMinute) {
      (void)KlineMinuteSwitch();
      key = 0;
    }
    return;
  }
  if (key == '/' || key == '*' || key == '+' || key == '-') {
    if (current_view_ != nullptr && current_view_->KeyPress(key)) {
      key = 0;
      return;
    }
  }
  if (key == kVkEscape) {
    if (EscStep()) key = 0;
    return;
  }
  if (key == kVkBack) {
    // Backspace edits the box while it holds text; with an empty box it runs "Back", except in
    // list mode.
    if (!text.empty()) {
      SetCodeBoxText(text.substr(0, text.size() - 1));
      FillTypedCodes();
    } else if (view_mode_ != kModeList) {
      (void)RunNamedCommand("Back");
    }
    key = 0;
    return;
  }
  // The limit follows the present text: after "600000" a seventh character is dropped, while
  // "HK0000" takes two more.
  if (text.size() >= CodeBoxLimit(text)) {
    key = 0;  // a character past the limit is swallowed
    return;
  }
  if (MainKeysTypable(key)) {
    const char c = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : static_cast<char>(key);
    SetCodeBoxText(text + c);
    FillTypedCodes();
    key = 0;
  }
}

void TMainFrm::FormKeyDown(uint16_t& key, TShiftState shift) {
  // A view's KeyDown may lead back into this handler; key_guard_ ends such a nested call at once.
  // A focused typed-code list keeps its keys for itself.
  if (key_guard_ || typed_codes_->Focused() || current_view_ == nullptr) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    // The destructor clears the flag on each way out, also when the view throws.
    ~Guard() { flag = false; }
  } guard(key_guard_);
  if (key == kVkApps) {
    if (current_view_->GetPopupMenu() != nullptr) {
      const TPoint centre = ClientToScreen({Width() / 2, Height() / 2});
      current_view_->Popup(centre.x, centre.y);
      key = 0;
    }
    return;
  }
  current_view_->KeyDown(key, shift);
}

// True claims the key even if the mode lets the action do nothing: Delete outside list mode is
// taken without effect.
bool TMainFrm::FormShortCut(uint16_t key, TShiftState shift) {
  const TShortCutHit hit = FindShortCut(key, shift);
  switch (hit.action) {
    case TMainShortCut::kNone: return false;
    case TMainShortCut::kEsc: (void)EscStep(); break;
    case TMainShortCut::kShanghai: ShowStockChart("490001"); break;
    case TMainShortCut::kShenzhen: ShowStockChart("399001"); break;
    case TMainShortCut::kKlineMinute: (void)KlineMinuteSwitch(); break;
    case TMainShortCut::kMyStocks: (void)RunNamedCommand("MyStock"); break;
    case TMainShortCut::kTaken: break;
    case TMainShortCut::kNextPeriod: (void)NextChartPeriod(); break;
    case TMainShortCut::kProfile: (void)ProfileSwitch(); break;
    case TMainShortCut::kPanes: SetPaneCount(hit.arg); break;
    case TMainShortCut::kDeleteFromBoard:
      if (view_mode_ == kModeList) (void)RunNamedCommand("actZXG_DEL");
      break;
    case TMainShortCut::kSetMyStocks: (void)RunNamedCommand("SetMyStock"); break;
    case TMainShortCut::kAddMyStock:
      if (view_mode_ == kModeKline || view_mode_ == kModeMinute) (void)RunNamedCommand("actZXG_ADD");
      break;
    case TMainShortCut::kForecast:
      if (view_mode_ == kModeKline) {
        if (const auto& toggle = MainMessageHooks().toggle_forecast_bars) toggle();
      }
      break;
  }
  return true;
}

}  // namespace qa::app
