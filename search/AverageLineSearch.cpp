/*
 * Builds a dialog that picks moving-average day counts per chart period and runs a stock search
 * with them, plus two small condition dialogs and the entry points the chart services call.
 * SetMode must come first: it loads the counts from the settings file and fills the edits, which
 * then write every change straight back into counts_. Confirm turns the ticked periods into mode_,
 * and Run reads mode_ and counts_ to build its checks. The stock pass reports back through window
 * messages and a finish callback while Run sits in a nested message loop. The condition dialogs
 * only gather choices, which the Ask functions return, or nothing when the dialog is cancelled.
 */
#include "search/AverageLineSearch.h"

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "search/StatToolRun.h"
#include "search/ToolWindow.h"

namespace qa::search {
namespace {

constexpr const char* kAvgLineProgramTitle = "澜岳丰盈大趋势炒股软件 V1.0 2026 ";
// Used for whichever DAY keys the settings file lacks, the same ten for day, week and month.
constexpr int32_t kAvgLineDefaults[10] = {5, 10, 20, 30, 60, 0, 0, 0, 0, 0};
constexpr const char* kAvgLineEditCaptions[10] = {"均线一：", "均线二：", "均线三：", "均线四：", "均线五：",
                                                  "均线六：", "均线七：", "均线八：", "均线九：", "均线十："};
constexpr const char* kAvgLinePeriodNames[3] = {"日", "周", "月"};
// The distance the lower controls move and the form grows when the period boxes are shown. The
// group itself is 4 less, which leaves a gap above the tabs.
constexpr int kAvgLineGroupHeight = 48;

TIniFile& AvgLineIni() { return GetSysConfig().IniFile(); }

}  // namespace

TAverageLineSearchFrm::TAverageLineSearchFrm(TScreen* screen)
    : TForm(screen), run_(std::make_unique<TStatToolRun>()) {
  Build();
}

// Defaulted here and not in the header, because destroying run_ needs the full TStatToolRun type,
// which the header only declares.
TAverageLineSearchFrm::~TAverageLineSearchFrm() = default;

void TAverageLineSearchFrm::SetDayLoader(TSeekDayLoader loader) { run_->SetDayLoader(std::move(loader)); }

void TAverageLineSearchFrm::Build() {
  SetName("AverageLineSearchFrm");
  SetCaption("均线搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(420, 330);
  kind_ = &Add<TRadioGroup>();
  kind_->SetName("rgKind");
  kind_->SetItems({"成交价均线", "成交量均线"});
  kind_->SetItemIndex(0);
  kind_->SetBounds(8, 8, 200, 64);
  direction_ = &Add<TRadioGroup>();
  direction_->SetName("rgDirection");
  direction_->SetItems({"均线从上到下，趋势向上", "均线从下到上，趋势向下"});
  direction_->SetItemIndex(0);
  direction_->SetBounds(212, 8, 200, 64);
  period_group_ = &Add<TGroupBox>();
  period_group_->SetName("grpPeriod");
  period_group_->SetCaption("分析周期");
  // The group and the tabs start at the same top, 76. That works because the group stays hidden
  // until SetMode shows it and pushes the tabs down to 124.
  period_group_->SetBounds(8, 76, 404, kAvgLineGroupHeight - 4);
  const char* boxes[3] = {"日线", "周线", "月线"};
  for (int p = 0; p < 3; ++p) {
    TCheckBox& c = period_group_->Add<TCheckBox>();
    c.SetName(std::string("chk") + (p == 0 ? "Day" : p == 1 ? "Week" : "Month"));
    c.SetCaption(boxes[p]);
    c.SetBounds(12 + p * 120, 18, 80, 17);
    periods_[static_cast<size_t>(p)] = &c;
  }
  period_group_->SetVisible(false);
  tabs_ = &Add<TPageControl>();
  tabs_->SetName("pcPeriods");
  tabs_->SetBounds(8, 76, 404, 22);
  for (const char* b : boxes) (void)tabs_->AddPage(b);
  // Attached after the pages are added, since ShowPeriod writes through edits_, whose pointers are
  // null until the loop below has run.
  tabs_->SetOnChange([this](TControl&) { ShowPeriod(tabs_->ActivePageIndex()); });
  for (int j = 0; j < 10; ++j) {
    // Two columns filled row by row: j = 3 gives column 1, row 1, so that edit lands at 284, 138.
    const int col = j % 2;
    const int row = j / 2;
    TLabel& l = Add<TLabel>();
    l.SetCaption(kAvgLineEditCaptions[j]);
    l.SetBounds(20 + col * 200, 112 + row * 30, 60, 14);
    TEdit& e = Add<TEdit>();
    e.SetName("edtDay" + std::to_string(j + 1));
    e.SetBounds(84 + col * 200, 108 + row * 30, 80, 21);
    e.SetOnChange([this, j, &e](TControl&) {
      // ShowPeriod sets the texts itself; without this guard those changes would be taken for the
      // user's typing.
      if (filling_) return;
      TAvgLineCounts& c = counts_[static_cast<size_t>(SelectedPeriod())];
      // Text that is no number, such as an emptied box, keeps the count stored before it. No range
      // is checked here; that waits for Confirm.
      c[static_cast<size_t>(j)] = conv::StrToIntDef(std::string(Trim(e.Text())), c[static_cast<size_t>(j)]);
    });
    edits_[static_cast<size_t>(j)] = &e;
  }
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确定");
  ok.SetDefault(true);
  ok.SetBounds(236, 268, 80, 27);
  // OK carries no modal result of its own, so the dialog closes only if Confirm accepts the
  // counts. Cancel closes directly.
  ok.SetOnClick([this](TControl&) { (void)Confirm(); });
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  cancel.SetBounds(324, 268, 80, 27);
}

// Overwrites all three periods in memory, so edits that were never confirmed are lost. Section
// numbers start at 0 but DAY keys at 1: the week chart's first count is DAY1 in
// AverageLineSearch1.
void TAverageLineSearchFrm::LoadCounts() {
  TIniFile& ini = AvgLineIni();
  for (int p = 0; p < 3; ++p) {
    const std::string section = conv::Format("%s%d", {"AverageLineSearch", p});
    for (int j = 0; j < 10; ++j) {
      counts_[static_cast<size_t>(p)][static_cast<size_t>(j)] =
          ini.ReadInteger(section, conv::Format("%s%d", {"DAY", j + 1}), kAvgLineDefaults[j]);
    }
  }
}

int TAverageLineSearchFrm::SelectedPeriod() const {
  const int p = tabs_->ActivePageIndex();
  // No active page counts as day, which keeps the index into counts_ in range.
  return p >= 0 && p < 3 ? p : 0;
}

void TAverageLineSearchFrm::ShowPeriod(int p) {
  // The test also ends any re-entry: if switching the tab fires its change handler, the nested
  // call finds the page already active and merely refills the edits.
  if (tabs_->ActivePageIndex() != p) tabs_->SetActivePageIndex(p);
  filling_ = true;
  for (int j = 0; j < 10; ++j) {
    edits_[static_cast<size_t>(j)]->SetText(std::to_string(counts_[static_cast<size_t>(p)][static_cast<size_t>(j)]));
  }
  filling_ = false;
}

// May be called again on the same form. The layout moves only when the group's visibility really
// flips, so repeated calls with the same mode do not shift the controls further.
void TAverageLineSearchFrm::SetMode(uint16_t mode) {
  mode_ = mode;
  // Only the exact value 8 offers the choice; 8 combined with a period bit is treated as a fixed
  // period.
  const bool choose = mode == 8;
  if (choose && !period_group_->Visible()) {
    period_group_->SetVisible(true);
    tabs_->SetTop(tabs_->Top() + kAvgLineGroupHeight);
    SetClientSize(ClientWidth(), ClientHeight() + kAvgLineGroupHeight);
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      // Moves the labels, edits and buttons down by 48. The two radio groups above stay put, and
      // the tabs were already moved.
      if (c != period_group_ && c != tabs_ && c != kind_ && c != direction_) c->SetTop(c->Top() + kAvgLineGroupHeight);
    }
  } else if (!choose && period_group_->Visible()) {
    period_group_->SetVisible(false);
    tabs_->SetTop(tabs_->Top() - kAvgLineGroupHeight);
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (c != period_group_ && c != tabs_ && c != kind_ && c != direction_) c->SetTop(c->Top() - kAvgLineGroupHeight);
    }
    SetClientSize(ClientWidth(), ClientHeight() - kAvgLineGroupHeight);
  }
  for (int p = 0; p < 3; ++p) tabs_->Pages(p)->SetTabVisible(choose);
  LoadCounts();
  // The lowest set bit wins: mode 6 (week and month) shows week. Mode 8 has none of the three bits
  // and starts on day.
  int shown = 0;
  if ((mode & 1) != 0) {
    shown = 0;
  } else if ((mode & 2) != 0) {
    shown = 1;
  } else if ((mode & 4) != 0) {
    shown = 2;
  }
  // Set even while the group is hidden, because Confirm takes the periods from these boxes and not
  // from mode_.
  for (int p = 0; p < 3; ++p) periods_[static_cast<size_t>(p)]->SetChecked(p == shown);
  // With a fixed period the loop above hid all tabs, so the one in use is brought back.
  if (!choose) tabs_->Pages(shown)->SetTabVisible(true);
  ShowPeriod(shown);
  std::string suffix;
  if ((mode & 1) != 0) {
    suffix = "-日";
  } else if ((mode & 2) != 0) {
    suffix = "-周";
  } else if ((mode & 4) != 0) {
    suffix = "-月";
  }
  SetCaption(conv::Format("均线搜索%s", {suffix}));
}

// Anything but the second item, including no selection, gives 0. Direction works the same way.
int32_t TAverageLineSearchFrm::ValueKind() const { return kind_->ItemIndex() == 1 ? 1 : 0; }
int32_t TAverageLineSearchFrm::Direction() const { return direction_->ItemIndex() == 1 ? 1 : 0; }

// Rebuilds the period bits from the boxes, so the 8 from SetMode never survives an OK: day and
// month ticked give 1 + 4 = 5. Counts of unticked periods are neither checked nor saved.
bool TAverageLineSearchFrm::Confirm() {
  uint16_t mode = 0;
  for (int p = 0; p < 3; ++p) {
    if (periods_[static_cast<size_t>(p)]->Checked()) mode |= static_cast<uint16_t>(1 << p);
  }
  for (int p = 0; p < 3; ++p) {
    if ((mode & (1 << p)) == 0) continue;
    // Receives the 1-based number of the box to correct; a value outside 1 to 10 leaves the focus
    // alone.
    int edit = 0;
    const std::string error = AvgLineCountsError(counts_[static_cast<size_t>(p)], kAvgLinePeriodNames[p], edit);
    if (error.empty()) continue;
    (void)MessageBox(error, kAvgLineProgramTitle, kMbOk | kMbIconError);
    // Switches to the failing period first, since the ten edits are shared and may be showing
    // another period's counts.
    ShowPeriod(p);
    if (edit >= 1 && edit <= 10) (void)edits_[static_cast<size_t>(edit - 1)]->SetFocus();
    return false;
  }
  // Set only after every ticked period passed, so a rejected OK leaves the earlier mode in place.
  mode_ = mode;
  TIniFile& ini = AvgLineIni();
  try {
    for (int p = 0; p < 3; ++p) {
      if ((mode & (1 << p)) == 0) continue;
      const std::string section = conv::Format("%s%d", {"AverageLineSearch", p});
      for (int j = 0; j < 10; ++j) {
        ini.WriteInteger(section, conv::Format("%s%d", {"DAY", j + 1}),
                         counts_[static_cast<size_t>(p)][static_cast<size_t>(j)]);
      }
    }
  } catch (const std::exception&) {
    // Counts the system refuses to store still serve this search.
  }
  SetModalResult(kMrOk);
  return true;
}

int64_t TAverageLineSearchFrm::WndProc(Message& m) {
  if (m.msg == kWmSeekProgress) {
    // progress_ is set only while Run is active, so a progress message outside it is just
    // answered. A false from the caller asks the run to stop, and the message still gets its
    // answer.
    if (progress_ && !progress_(static_cast<int>(m.lparam))) run_->RequestStop();
    return run_->ProgressAnswer(m.lparam);
  }
  return TForm::WndProc(m);
}

// Returns only after the nested loop ends, so other window messages are handled during the call.
// The list stays empty if no period is set, there is no message loop, or the run does not start.
void TAverageLineSearchFrm::Run(std::vector<TStock*>& list, const std::function<bool(int position)>& progress) {
  list.clear();
  std::vector<std::pair<uint8_t, TAvgLineSpec>> checks;
  for (int p = 0; p < 3; ++p) {
    if ((mode_ & (1 << p)) == 0) continue;
    TAvgLineSpec spec;
    spec.value_kind = ValueKind();
    spec.direction = Direction();
    spec.counts = counts_[static_cast<size_t>(p)];
    checks.emplace_back(static_cast<uint8_t>(p), spec);
  }
  // Without this, a search with no checks would let every stock through, as the test below fails a
  // stock only on a check.
  if (checks.empty()) return;
  MessageLoop* loop = MessageLoop::Current();
  if (loop == nullptr) return;
  progress_ = progress;
  bool done = false;
  const bool started = run_->Start(
      Handle(),
      [checks](TSeekStock& stock) {
        // A stock stays only when it passes on every chosen period.
        for (const auto& [period, spec] : checks) {
          if (!AvgLinePasses(stock.Days(), period, spec)) return false;
        }
        return true;
      },
      [&list, &done](std::vector<TStock*> hits, bool, bool) {
        list = std::move(hits);
        done = true;
      });
  // Waits only after a successful start; otherwise nothing would ever set done.
  if (started) (void)loop->RunUntil([&] { return done; });
  // Drops the caller's function, whose captured references may not outlive this call.
  progress_ = nullptr;
}

// ---- the condition dialogs ------------------------------------------------------------------

TDownPriceConditionFrm::TDownPriceConditionFrm(TScreen* screen) : TForm(screen) {
  SetName("DownPriceConditionFrm");
  SetCaption("澜岳中线趋势价格查询");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(300, 130);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("GroupBox1");
  group.SetCaption("澜岳中线趋势价格查询条件");
  group.SetBounds(8, 8, 284, 70);
  TLabel& before = group.Add<TLabel>();
  before.SetCaption("持续");
  before.SetBounds(16, 30, 30, 14);
  days_ = &group.Add<TComboBox>();
  days_->SetName("yDays");
  std::vector<std::string> items;
  for (int i = 1; i <= 20; ++i) items.push_back(std::to_string(i));
  days_->SetItems(items);
  days_->SetText("2");
  days_->SetMaxLength(2);
  days_->SetBounds(50, 26, 60, 21);
  days_->SetOnKeyPress([](TControl&, char32_t& key) {
    // Lets through digits and backspace (8); setting the key to 0 discards the rest.
    if (!((key >= '0' && key <= '9') || key == 8)) key = 0;
  });
  TLabel& after = group.Add<TLabel>();
  after.SetCaption("天下降价格为零");
  after.SetBounds(116, 30, 100, 14);
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确定");
  ok.SetDefault(true);
  ok.SetModalResult(kMrOk);
  ok.SetBounds(120, 92, 80, 27);
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  cancel.SetBounds(208, 92, 80, 27);
}

void TDownPriceConditionFrm::DoShow() {
  TForm::DoShow();
  (void)days_->SetFocus();
}

// The range is not limited to the list's 1 to 20: a typed 0 or 99 is returned as it is.
int TDownPriceConditionFrm::Days() const { return conv::StrToIntDef(std::string(Trim(days_->Text())), 1); }

namespace {

TToolWindow<TSmartSelectStockFrm>& SmartSelectHolder() {
  static TToolWindow<TSmartSelectStockFrm> holder;
  return holder;
}

}  // namespace

TSmartSelectStockFrm::TSmartSelectStockFrm(TScreen* screen) : TForm(screen) {
  SetName("SmartSelectStockFrm");
  SetCaption("指标智能选股");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(420, 260);
  TPageControl& pages = Add<TPageControl>();
  pages.SetName("PageControl1");
  pages.SetBounds(8, 8, 404, 200);
  TTabSheet& page = pages.AddPage("MACD指标选股");
  struct Group {
    const char* caption;
    std::vector<const char*> items;
    // Points at the first element of the member array that receives the buttons, so a group may
    // not list more items than that array holds: three, three and four.
    TRadioButton** out;
    int y;
  };
  const Group groups[3] = {
      {"MACD取值", {"MACD大于0", "MACD小于0", "无限制"}, macd_.data(), 8},
      {"DIFF取值", {"DIFF大于0", "DIFF小于0", "无限制"}, diff_.data(), 62},
      {"BAR取值", {"BAR大于0", "BAR小于0", "BAR从负到正", "BAR从正到负"}, bar_.data(), 116},
  };
  for (const Group& g : groups) {
    TGroupBox& box = page.Add<TGroupBox>();
    box.SetCaption(g.caption);
    box.SetBounds(8, g.y, 380, 48);
    for (size_t i = 0; i < g.items.size(); ++i) {
      TRadioButton& r = box.Add<TRadioButton>();
      r.SetCaption(g.items[i]);
      r.SetBounds(10 + static_cast<int>(i) * 92, 20, 90, 17);
      // The first option of each group starts checked, so an untouched dialog yields 1 for Macd,
      // Diff and Bar.
      r.SetChecked(i == 0);
      g.out[i] = &r;
    }
  }
  TButton& ok = Add<TButton>();
  ok.SetName("btnSelect");
  ok.SetCaption("选股");
  ok.SetDefault(true);
  ok.SetModalResult(kMrOk);
  ok.SetBounds(236, 220, 80, 27);
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  cancel.SetBounds(324, 220, 80, 27);
}

// Tells the holder this form is gone, so the accessor does not keep a pointer to a destroyed
// window.
TSmartSelectStockFrm::~TSmartSelectStockFrm() { SmartSelectHolder().Forget(this); }

TSmartSelectConditions TSmartSelectStockFrm::Conditions() const {
  TSmartSelectConditions c;
  // Follows the order of the captions in the constructor: above 0, below 0, no limit. Reordering
  // the buttons means reordering these codes.
  const int macd_codes[3] = {1, -1, 0};
  c.Macd = 0;
  c.Diff = 0;
  c.Bar = 1;
  for (int i = 0; i < 3; ++i) {
    if (macd_[static_cast<size_t>(i)]->Checked()) c.Macd = macd_codes[i];
    if (diff_[static_cast<size_t>(i)]->Checked()) c.Diff = macd_codes[i];
  }
  for (int i = 0; i < 4; ++i) {
    // Bar codes are the button position plus one, so the third button, from negative to positive,
    // gives 3.
    if (bar_[static_cast<size_t>(i)]->Checked()) c.Bar = i + 1;
  }
  return c;
}

TSmartSelectStockFrm& GetSmartSelectStockFrm() { return SmartSelectHolder().Get(); }

// ---- the chart services' entries ---------------------------------------------------------------

namespace {

// Adapts the dialog to the chart's interface, which has the same class name in namespace qa, hence
// the qualified names. Callers set the kind, show the dialog, then search; the form lives as long
// as the service, so the confirmed counts are still there for Search.
class AvgLineSearchService final : public qa::TAverageLineSearchFrm {
 public:
  void SetSearchKind(int kind) override { frm_.SetMode(static_cast<uint16_t>(kind)); }
  bool ShowModal() override { return frm_.ShowModal() == kMrOk; }
  void Search(TSearchResultList& list, const std::function<bool(int position)>& progress) override {
    frm_.Run(list, progress);
  }

 private:
  search::TAverageLineSearchFrm frm_{TScreen::Current()};
};

}  // namespace

std::unique_ptr<qa::TAverageLineSearchFrm> MakeAverageLineSearchService() {
  return std::make_unique<AvgLineSearchService>();
}

std::optional<TSmartSelectConditions> AskSmartSelectStock() {
  TSmartSelectStockFrm& frm = GetSmartSelectStockFrm();
  if (frm.ShowModal() != kMrOk) return std::nullopt;
  return frm.Conditions();
}

std::optional<int> AskDownPriceDays() {
  // A fresh dialog per question, so it opens with 2 days whatever was chosen before.
  TDownPriceConditionFrm frm(TScreen::Current());
  if (frm.ShowModal() != kMrOk) return std::nullopt;
  return frm.Days();
}

}  // namespace qa::search
