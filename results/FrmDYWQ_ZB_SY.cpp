/*
 * Lists the signals of one strategy type over a date range, beside a frame with that strategy's
 * net value, holdings and trades. The signal type drives both sides: SetSignalType lays out the
 * grid, refills it and passes the type to the frame, which turns it into a strategy key. Requests
 * go out over the result windows' quote line, and the answers are announced by window messages,
 * upon which the views read the caches again. The flag reentry_ keeps tab changes made by code
 * from being taken for clicks.
 */
#include "results/FrmDYWQ_ZB_SY.h"

#include <algorithm>
#include <memory>

#include "app/MainFrm.h"
#include "app/Settings.h"
#include "chart/IndicatorParams.h"
#include "core/files/RecordFile.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/StockCode.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/WebSites.h"
#include "platform/Conventions.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/ChartRequests.h"
#include "quote/DataManager.h"
#include "quote/DywqProtocols.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/PickProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"
#include "results/ResultLaunchers.h"
#include "results/StrategyChartFrames.h"
#include "results/StrategyPoolFrames.h"
#include "views/StockGrid.h"
#include "views/TabSet.h"

namespace qa::results {
namespace {

constexpr int kSmartHorseType = 54;
constexpr int kStrategyGroupFlags = 5;
constexpr const char* kStrategyHintFont = "微软雅黑";
constexpr TColor kStrategyHintGrey = Rgb(160, 160, 160);
constexpr TColor kStrategyTabColor = Rgb(235, 97, 48);
constexpr int kStrategyFrameWidth = 620;

// Strategy requests through the result windows' quote line.
class StrategyLineSink final : public IChartRequestSink {
 public:
  bool IsConnected() override { return ResultQuoteLine().IsConnected(); }
  HWND MainWindow() override {
    app::TMainFrm* main = app::MainForm();
    // Zero stands for "no main window yet".
    return main != nullptr ? main->Handle() : 0;
  }
  // Of the requests in this interface only the strategy list is passed on; the others are dropped
  // silently.
  void RequestDayData(HWND, std::string_view, int32_t, int32_t, int32_t, int32_t) override {}
  void RequestMinuteBarsSince(HWND, std::string_view, bool, uint8_t) override {}
  void RequestRealTime(HWND, std::string_view) override {}
  void RequestMinuteTrendIfStale(HWND, std::string_view) override {}
  void RequestMinuteTrend(HWND, std::string_view) override {}
  void RequestPastTicks(TPastTickTarget*, int32_t, int16_t, int32_t) override {}
  void RequestStrategyList(HWND window, uint16_t kind, int32_t key, int32_t from, int32_t to) override {
    (void)ResultQuoteLine().Protocols().CLGPC().Request(window, kind, key, from, to);
  }
};

StrategyLineSink& StrategyLine() {
  static StrategyLineSink sink;
  return sink;
}

// The wide characters of UTF-8 text.
std::vector<std::string> StrategyChars(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length in bytes: "说" begins with 0xE8, which lies below 0xF0, so it
    // takes 3. The min on the next line keeps a character cut off at the end of the text from
    // reading past it.
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.emplace_back(text.substr(i, std::min(n, text.size() - i)));
    i += n;
  }
  return out;
}

TLabel& StrategyHintLabel(TWinControl& parent, const char* name, const std::string& text, TColor color) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(text);
  // LayoutHint adds up the label widths, so each label must be as wide as its text.
  l.SetAutoSize(true);
  l.SetParentFont(false);
  Font f;
  f.name = kStrategyHintFont;
  f.SetSize(10);
  f.color = color;
  l.SetFont(f);
  return l;
}

}  // namespace

std::string WrapStrategyDescription(std::string_view text, int n) {
  const std::vector<std::string> chars = StrategyChars(text);
  // This also keeps out n of zero or less, with which the loop below would not advance properly.
  // Short text comes back as one indented paragraph.
  if (n <= 1 || static_cast<int>(chars.size()) <= n) return "  " + std::string(text);
  std::string out;
  // Counts characters, not bytes: 25 characters with n = 10 give paragraphs of 10, 10 and 5, each
  // indented by two spaces and parted by a blank line.
  for (size_t i = 0; i < chars.size(); i += static_cast<size_t>(n)) {
    if (!out.empty()) out += "\n\n";
    out += "  ";
    for (size_t j = i; j < std::min(chars.size(), i + static_cast<size_t>(n)); ++j) out += chars[j];
  }
  return out;
}

std::string StrategyVideoUrl(const std::string& site, std::string_view code_name) {
  // An empty result means "do not open"; btnSPJJClick tests for it and writes a log line instead.
  if (!StartsWithNoCase(site, "http://") && !StartsWithNoCase(site, "https://")) return {};
  std::string base = site;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The name is encoded because non-ASCII or reserved characters in it would break or change the
  // address.
  return base + kDywqVideoPath + UrlEncode(code_name);
}

std::string DywqRowNote(uint8_t date_type, int32_t report_time) {
  if (IsMinutePeriod(date_type)) return "无";
  // The bound itself is outside: 145959 gets the temporary note, 150000 gets "无". Minute periods
  // have left above, whatever their time.
  return report_time < 150000 ? kDywqNoteTemporary : "无";
}

bool DywqTypeHasMarkColumn(int type) {
  // SetSignalType asks this for the header and FillGrid for the cells. Both must get the same
  // answer, or the note lands under the wrong heading. Type 54 is in the list too, but its column
  // shows a level name and not a number.
  switch (type) {
    case 54: case 76: case 80: case 81: case 82: case 83: case 84: case 86: case 111: case 112: case 113:
      return true;
    default:
      return false;
  }
}

// ---- strategy frame ------------------------------------------------------------------------

TFrmCLGPC_A::TFrmCLGPC_A() {
  SetName("FrmCLGPC_A1");
  SetCaption("");
  SetBevelOuter(TBevelCut::kNone);
  SetColor(kColorBlack);
  SetBounds(0, 0, kStrategyFrameWidth, 700);

  syt_ = &Add<TFrmCLGPC_SYT>();
  syt_->SetBounds(0, 0, Width(), 330);
  syt_->SetAlign(TAlign::kTop);

  pages_ = &Add<TPageControl>();
  pages_->SetName("pcCLGPC");
  pages_->SetBounds(0, 330, Width(), Height() - 330);
  pages_->SetAlign(TAlign::kClient);
  TTabSheet& net = pages_->AddPage("单位净值");
  net.SetName("tsDWJZ");
  TTabSheet& holdings = pages_->AddPage("当前持仓");
  holdings.SetName("tsDQCC");
  TTabSheet& trades = pages_->AddPage("交易记录");
  trades.SetName("tsJYJL");

  pnl_hint_ = &net.Add<TPanel>();
  pnl_hint_->SetName("pnlHint_JZ");
  pnl_hint_->SetCaption("");
  pnl_hint_->SetBevelOuter(TBevelCut::kNone);
  pnl_hint_->SetColor(kColorBlack);
  pnl_hint_->SetBounds(0, 0, net.Width(), 56);
  pnl_hint_->SetAlign(TAlign::kBottom);
  jz_ = &net.Add<TFrmCLGPC_JZ>();
  jz_->SetBounds(0, 0, net.Width(), net.Height() - 56);
  jz_->SetAlign(TAlign::kClient);
  // The example in two lines with the three values in red.
  hint_parts_.push_back(&StrategyHintLabel(*pnl_hint_, "lblHint_JZ", "以100万元起始资金为例，策略当前单位净值为 ",
                                           kStrategyHintGrey));
  // The three value labels are kept twice: in hint_parts_ for their place in the sentence, and by
  // pointer so that UpdateSummary can set their text. The order of the push_back calls is the
  // reading order.
  lbl_cljz_ = &StrategyHintLabel(*pnl_hint_, "lblCLJZ", "", kColorRed);
  hint_parts_.push_back(lbl_cljz_);
  hint_parts_.push_back(&StrategyHintLabel(*pnl_hint_, "lblHint_JZ2", "，累计收益率为 ", kStrategyHintGrey));
  lbl_clsy_ = &StrategyHintLabel(*pnl_hint_, "lblCLSY", "", kColorRed);
  hint_parts_.push_back(lbl_clsy_);
  hint_parts_.push_back(&StrategyHintLabel(*pnl_hint_, "lblHint_JZ3", "，", kStrategyHintGrey));
  hint_parts_.push_back(nullptr);  // line break
  hint_parts_.push_back(&StrategyHintLabel(*pnl_hint_, "lblHint_JZ4", "即起始的100万元资金现在变为 ", kStrategyHintGrey));
  lbl_yhzj_ = &StrategyHintLabel(*pnl_hint_, "lblYHZJ", "", kColorRed);
  hint_parts_.push_back(lbl_yhzj_);
  hint_parts_.push_back(&StrategyHintLabel(*pnl_hint_, "lblHint_JZ5", "。", kStrategyHintGrey));

  dqcc_ = &holdings.Add<TFrmCLGPC_DQCC>();
  dqcc_->SetBounds(0, 0, holdings.Width(), holdings.Height());
  dqcc_->SetAlign(TAlign::kClient);
  jyjl_ = &trades.Add<TFrmCLGPC_JYJL>();
  jyjl_->SetBounds(0, 0, trades.Width(), trades.Height());
  jyjl_->SetAlign(TAlign::kClient);
  pages_->SetActivePageIndex(0);
  LayoutHint();
}

TFrmCLGPC_A::~TFrmCLGPC_A() = default;

// A sink set for this frame goes first; otherwise requests use the shared quote line.
IChartRequestSink& TFrmCLGPC_A::Sink() { return sink_ != nullptr ? *sink_ : StrategyLine(); }

void TFrmCLGPC_A::LayoutHint() {
  // Sets the labels side by side, each starting where the one before ends. A null entry starts a
  // new line: from y = 8 the next labels go to y = 30, back at x = 16. Must run again whenever a
  // caption changes width.
  int x = 16, y = 8;
  for (TLabel* l : hint_parts_) {
    if (l == nullptr) {
      x = 16;
      y += 22;
      continue;
    }
    l->SetLeft(x);
    l->SetTop(y);
    x += l->Width();
  }
}

void TFrmCLGPC_A::Resize() {
  TPanel::Resize();
  // The constructor sets the bounds before the labels exist, so there may be nothing to lay out
  // yet.
  if (!hint_parts_.empty()) LayoutHint();
}

void TFrmCLGPC_A::SetSignalType(int type) {
  signal_type_ = type;
  SetStrategy(GetCLGPCStrategyKey(type));
}

void TFrmCLGPC_A::SetStrategy(int32_t key) {
  // With an unchanged key, as when two signal types share a strategy, the four views keep their
  // contents and are not loaded again.
  if (key == key_) return;
  key_ = key;
  syt_->SetStrategy(key);
  jz_->SetStrategy(key);
  dqcc_->SetStrategy(key);
  jyjl_->SetStrategy(key);
  UpdateSummary();
}

void TFrmCLGPC_A::UpdateSummary() {
  RDataRecord_CLGPC_XX_A info;
  if (!FindStrategyInfo(key_, info)) return;
  const double v = info.net_value;
  // The net value is coloured by comparison with 1, the value at the start. For v = 1.2345 the
  // captions read 1.2345, 123.45万 (of the 100万 at the start) and 23.45%.
  const TColor color = ClgpcValueColor(v, 1);
  lbl_cljz_->SetCaption(conv::FormatFloat("#0.0000", v));
  lbl_yhzj_->SetCaption(conv::FormatFloat("#0.00", v * 100) + "万");
  lbl_clsy_->SetCaption(conv::FormatFloat("#0.00", (v - 1) * 100) + "%");
  for (TLabel* l : {lbl_cljz_, lbl_yhzj_, lbl_clsy_}) {
    Font f = l->GetFont();
    f.color = color;
    l->SetFont(f);
  }
  // The new captions have other widths, so the parts after them must move.
  LayoutHint();
}

void TFrmCLGPC_A::RequestData() {
  RequestStrategyPools(Sink(), Handle());
  // The key's own data is asked for at once only when the strategy list is already held. Otherwise
  // the arrival of the list (kind 0) calls RequestSelected.
  if (DataManager().GetStockData_CLPGC_XX()->List().Count() > 0) RequestSelected();
}

void TFrmCLGPC_A::RequestSelected() {
  // A key of zero or less means that the signal type has no strategy to ask for.
  if (key_ <= 0) return;
  IChartRequestSink& sink = Sink();
  (void)RequestStrategyNetValues(sink, Handle(), key_);
  // The loading state is set only when a request really went out; with no answer to come, nothing
  // would end it. Kinds 2 and 3 of StrategyDataArrived replace it.
  if (RequestStrategyHoldings(sink, Handle(), key_)) dqcc_->SetState(kClgpcLoading);
  if (RequestStrategyTrades(sink, Handle(), key_)) jyjl_->SetState(kClgpcLoading);
}

void TFrmCLGPC_A::StrategyDataArrived(int kind) {
  // The kind selects what is read again from the caches. Only kind 0 also sends requests; the
  // others just refresh views, so a caller that wants a plain refresh passes 1.
  switch (kind) {
    case 0:
      syt_->Reload();
      jz_->Reload();
      UpdateSummary();
      RequestSelected();
      break;
    case 1:
      UpdateSummary();
      syt_->Reload();
      jz_->Reload();
      break;
    case 2:
      dqcc_->Reload();
      // Set after the reload, this ends the loading state that RequestSelected began.
      dqcc_->SetState(kClgpcEmptyNotice);
      break;
    case 3:
      jyjl_->Reload(kClgpcTradeLimit);
      jyjl_->SetState(kClgpcEmptyNotice);
      break;
    case 4:
      syt_->Reload();
      jz_->Reload();
      break;
    default:
      break;
  }
}

int64_t TFrmCLGPC_A::WndProc(Message& m) {
  if (m.msg == kMsgStrategyData) {
    // Only the low byte of wparam is the kind: 0x102 counts as 2. While the frame is hidden the
    // message is used up without a reload.
    if (Showing()) StrategyDataArrived(static_cast<int>(m.wparam & 0xFF));
    return 0;
  }
  return TPanel::WndProc(m);
}

// ---- the window ----------------------------------------------------------------------------

TFrmDYWQ_ZB_SY::TFrmDYWQ_ZB_SY(TScreen* screen) : TFrmJG_B(screen) {
  SetName("FrmDYWQ_ZB_SY");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetClientSize(1154, 741);

  ts_zb_ = &Add<TTabSetEx>();
  ts_zb_->SetName("tsZB");
  ts_zb_->SetPainter(kTabPainterDB);
  ts_zb_->SetBounds(0, 0, Width(), 28);
  ts_zb_->SetAlign(TAlign::kTop);
  ts_zb_->TabHeight = 25;
  ts_zb_->Slant = 6;
  ts_zb_->Offset = 2;
  ts_zb_->SelectedFill = kStrategyTabColor;
  ts_zb_->SetOnChange([this](TTabSetEx&) { tsZBClick(); });

  frm_clgpc_ = &Add<TFrmCLGPC_A>();
  // The frame takes 620 of the 1154 px, which leaves 534 for the list side.
  frm_clgpc_->SetBounds(Width() - kStrategyFrameWidth, 28, kStrategyFrameWidth, Height() - 28);
  frm_clgpc_->SetAlign(TAlign::kRight);

  btn_spjj_ = &ButtonPanel().Add<TButton>();
  btn_spjj_->SetName("btnSPJJ");
  btn_spjj_->SetCaption("视频讲解");
  btn_spjj_->SetOnClick([this](TControl&) { btnSPJJClick(); });
  // Five buttons in three rows of two beside the pages; the list side is
  // 534 px wide, so the panel keeps to 188 px and the pages get the rest
  // (their six date choices need about 330).
  DefaultsButton().SetBounds(6, 8, 90, 25);
  PeriodsButton().SetBounds(102, 8, 80, 25);
  ExportButton().SetBounds(6, 40, 90, 25);
  CloseButton().SetBounds(102, 40, 80, 25);
  btn_spjj_->SetBounds(6, 72, 90, 25);
  ButtonPanel().SetBounds(ButtonPanel().Left(), ButtonPanel().Top(), 188, ButtonPanel().Height());

  // The description under "说明：" in a panel of their own between the
  // options and the disclaimer; "注意：" heads the disclaimer.
  TPanel& notes = ViewPanel().Add<TPanel>();
  notes.SetName("pnlNotes");
  notes.SetCaption("");
  notes.SetBevelOuter(TBevelCut::kNone);
  notes.SetBounds(0, 0, ViewPanel().Width(), 138);
  lbl_hint2_ = &notes.Add<TLabel>();
  lbl_hint2_->SetName("lblHint2");
  lbl_hint2_->SetCaption("       说明：");
  lbl_hint2_->SetAutoSize(false);
  lbl_hint2_->SetBounds(0, 0, notes.Width(), 18);
  lbl_hint2_->SetAlign(TAlign::kTop);
  (void)HintLabel().SetParent(&notes);
  HintLabel().SetAlign(TAlign::kNone);
  HintLabel().SetBounds(0, 18, notes.Width(), 120);
  HintLabel().SetAlign(TAlign::kClient);
  lbl_hint3_ = &DisclaimerFrame().Add<TLabel>();
  lbl_hint3_->SetName("lblHint3");
  lbl_hint3_->SetCaption("       注意：");
  lbl_hint3_->SetAutoSize(false);
  lbl_hint3_->SetBounds(0, 0, DisclaimerFrame().Width(), 16);
  lbl_hint3_->SetAlign(TAlign::kTop);
  DisclaimerFrame().SetHeight(58);
  pnl_notes_ = &notes;
  StackNotes();
}

void TFrmDYWQ_ZB_SY::StackNotes() {
  // One bottom block, from the top: the options, the notes, the disclaimer.
  if (pnl_lower_ == nullptr) {
    pnl_lower_ = &ViewPanel().Add<TPanel>();
    pnl_lower_->SetName("pnlLower");
    pnl_lower_->SetCaption("");
    pnl_lower_->SetBevelOuter(TBevelCut::kNone);
    for (TControl* c : {static_cast<TControl*>(&OptionPanel()), static_cast<TControl*>(pnl_notes_),
                        static_cast<TControl*>(&DisclaimerFrame())}) {
      // The parts are placed by hand below, so their former alignment must not move them.
      c->SetAlign(TAlign::kNone);
      (void)c->SetParent(pnl_lower_);
    }
  }
  const int width = ViewPanel().Width();
  int top = 0;
  for (TControl* c : {static_cast<TControl*>(&OptionPanel()), static_cast<TControl*>(pnl_notes_),
                      static_cast<TControl*>(&DisclaimerFrame())}) {
    c->SetBounds(0, top, width, c->Height());
    // At the end top is the height of the whole block. With options 60 px high, the notes (138)
    // start at 60, the disclaimer (58) at 198, and the block is 256 high.
    top += c->Height();
  }
  pnl_lower_->SetBounds(0, ViewPanel().Height() - top, width, top);
  pnl_lower_->SetAlign(TAlign::kBottom);
}

TFrmDYWQ_ZB_SY::~TFrmDYWQ_ZB_SY() = default;

void TFrmDYWQ_ZB_SY::Create() {
  // A second call does nothing, so the tabs are filled once.
  if (Created()) return;
  TFrmJG_B::Create();
  SignalTypeSet set;
  GetSignalTypeSet(kStrategyGroupFlags, set);
  std::vector<std::string> names;
  for (int type = 0; type < kSignalTypeCount; ++type) {
    // Tabs are matched by name later on. SetSignalType and tsZBClick must therefore use the same
    // false argument as here, or no tab would be found.
    if (set.Contains(type)) names.emplace_back(GetSignalName(type, false));
  }
  ts_zb_->Tabs() = std::move(names);
  ts_zb_->Repaint();
  StackNotes();
}

int32_t TFrmDYWQ_ZB_SY::CacheNewestDate() {
  const int type = SignalType();
  // Type 54 has a cache of its own, so each method that reads or requests signals tells it apart
  // from the others.
  if (type == kSmartHorseType) return DataManager().GetStockData_ZNM()->LastDate();
  // A negative type means that none is chosen; it must not reach the lookup by type below.
  if (type < 0) return 0;
  return DataManager().GetStockData_DYWQ_ZB(type)->LastDate();
}

int32_t TFrmDYWQ_ZB_SY::GetDefaultDate() { return LatestDataDate(CacheNewestDate()); }

std::vector<RDataRecords_DYWQ_ZB_B> TFrmDYWQ_ZB_SY::CurrentRows() {
  const int type = SignalType();
  if (type < 0) return {};
  int32_t begin = 0, end = 0;
  GetDateRange(CacheNewestDate(), begin, end);
  std::vector<RDataRecords_DYWQ_ZB_B> rows;
  if (type == kSmartHorseType) {
    std::vector<RDataRecords_ZNM> records;
    DataManager().GetStockData_ZNM()->GetRange(begin, end, records);
    rows = ZnmRecordsToDisplay(records);
  } else {
    rows = DywqRecordsToDisplay(DywqRecordsInDateRange(DataManager().GetStockData_DYWQ_ZB(type)->List(), begin, end));
  }
  const int range = StockRange();
  const std::vector<std::string>& periods = DisplayPeriods();
  // A row must pass both filters. Range 0 lets every stock through, and an empty period list every
  // period.
  std::erase_if(rows, [&](const RDataRecords_DYWQ_ZB_B& r) {
    if (range != 0 && !StockPassesRange(range, r.StockCode)) return true;
    if (!periods.empty() &&
        std::find(periods.begin(), periods.end(), PeriodName(r.DateType, r.DateDays)) == periods.end()) {
      return true;
    }
    return false;
  });
  return rows;
}

void TFrmDYWQ_ZB_SY::FillGrid(int32_t) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const std::vector<RDataRecords_DYWQ_ZB_B> rows = CurrentRows();
  const int type = SignalType();
  const bool mark = DywqTypeHasMarkColumn(type);
  grid->SetStyle(GlobalIndicatorParams());
  // One more than the rows, for the header.
  grid->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name, code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RDataRecords_DYWQ_ZB_B& r = rows[i];
    // The cell calls count data rows from 0, whereas SetRowCount and SetCurrentRow count the
    // header as well.
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.StockCode, name, code_text, true);
    // Column 0 is 序号 and is not written here. Code to period take columns 1 to 5; the note then
    // goes to 7 when there is a mark column, else to 6.
    int col = 1;
    grid->SetValueCellC(row, col++, kCellCentre, r.StockCode, code_text);
    grid->SetTextCellC(row, col++, kCellCentre, name);
    grid->SetNumberCellC(row, col++, kCellCentre, std::to_string(r.ReportDate));
    grid->SetNumberCellC(row, col++, kCellCentre, std::to_string(r.ReportTime));
    grid->SetTextCellC(row, col++, kCellCentre, PeriodName(r.DateType, r.DateDays));
    if (type == kSmartHorseType) {
      // A level outside the table shows the first name, which avoids reading past its end.
      const size_t level = r.LevelKind < kSignalLevelNames.size() ? r.LevelKind : 0;
      grid->SetTextCellC(row, col++, kCellCentre, std::string(kSignalLevelNames[level]));
    } else if (mark) {
      grid->SetNumberCellC(row, col++, kCellCentre, std::to_string(r.SignalValue));
    }
    grid->SetTextCellC(row, col, kCellCentre, DywqRowNote(r.DateType, r.ReportTime));
  }
  if (!rows.empty()) grid->SetCurrentRow(1);
  grid->Redraw();
}

bool TFrmDYWQ_ZB_SY::HasRows() {
  const int type = SignalType();
  if (type < 0) return false;
  int32_t begin = 0, end = 0;
  // Only dates are looked at here. The stock range and period filters of CurrentRows don't count,
  // so the grid can be empty although this returns true.
  GetDateRange(CacheNewestDate(), begin, end);
  if (type == kSmartHorseType) return DataManager().GetStockData_ZNM()->ContainsRange(begin, end);
  return DywqListHasDateInRange(DataManager().GetStockData_DYWQ_ZB(type)->List(), begin, end);
}

bool TFrmDYWQ_ZB_SY::RequestData() {
  const int type = SignalType();
  bool sent = false;
  if (type >= 0) {
    const int choice = GetDateChoice();
    const int32_t d = PickerDate();
    const bool held = type == kSmartHorseType
                          ? DataManager().GetStockData_ZNM()->ContainsRange(d, d)
                          : DywqListHasDateInRange(DataManager().GetStockData_DYWQ_ZB(type)->List(), d, d);
    IResultQuoteLine& line = ResultQuoteLine();
    // A custom day is asked for only when the cache has no record of it. With the other date
    // choices the request is sent even if the picker's day is held.
    if ((choice != kDateCustom || !held) && line.IsConnected()) {
      if (type == kSmartHorseType) {
        line.Protocols().ZNM().Request(Handle(), static_cast<uint8_t>(choice), d, d);
      } else {
        // This request is told only whether the date is custom, while the one above gets the
        // choice itself.
        line.Protocols().DYWQ_ZB().Request(Handle(), static_cast<uint8_t>(type), choice != kDateCustom, d, d);
      }
      sent = true;
    }
  }
  // The strategy frame asks on its own account, even when no signal request was sent, and the
  // result doesn't tell of it.
  frm_clgpc_->RequestData();
  return sent;
}

void TFrmDYWQ_ZB_SY::SetSignalType(int type) {
  // The same type again is ignored, so neither the header nor the rows are rebuilt.
  if (type == SignalType() || type < 0 || type >= kSignalTypeCount) return;
  // The base takes the type first, because the steps below read it back through SignalType().
  TFrmJG_B::SetSignalType(type);
  if (TStockGrid* grid = Grid()) {
    std::vector<std::string> columns = {"序号", "代码", "名称", "日期", "时间", "周期"};
    if (DywqTypeHasMarkColumn(type)) columns.emplace_back("标号");
    columns.emplace_back("备注");
    grid->SetHeader(columns);
    // The mark column is made as wide as the period column next to it; the note, always last, gets
    // 200 px.
    if (DywqTypeHasMarkColumn(type)) grid->SetColWidth(6, grid->GetColWidth(5));
    grid->SetColWidth(static_cast<int>(columns.size()) - 1, 200);
  }
  // In a guarded call only the header, the base and the strategy frame follow the type; hint, rows
  // and tab stay as they are.
  if (!reentry_) {
    HideHint();
    RefillFromPicker();
    const std::string name(GetSignalName(type, false));
    const auto& tabs = ts_zb_->Tabs();
    const auto it = std::find(tabs.begin(), tabs.end(), name);
    if (it != tabs.end()) {
      // Selecting the tab can call tsZBClick through the change handler, and the flag makes it
      // return at once.
      reentry_ = true;
      ts_zb_->SetTabIndex(static_cast<int>(it - tabs.begin()));
      reentry_ = false;
    }
  }
  frm_clgpc_->SetSignalType(type);
}

void TFrmDYWQ_ZB_SY::ResetDate() {
  // While the base resets the date, tab changes are ignored and a nested SetSignalType doesn't
  // refill the list.
  reentry_ = true;
  TFrmJG_B::ResetDate();
  reentry_ = false;
}

void TFrmDYWQ_ZB_SY::UpdateHint() {
  const std::string_view text = app::GetStrategyDescription(SignalType());
  if (text.empty()) {
    HintLabel().SetCaption("  无");
    return;
  }
  // Allows 12 px a character, less two: a label 534 px wide gives 44 - 2 = 42 characters a line.
  // Below 48 px the result is 1 or less, and the text is left unwrapped.
  HintLabel().SetCaption(WrapStrategyDescription(text, HintLabel().Width() / 12 - 2));
}

void TFrmDYWQ_ZB_SY::tsZBClick() {
  if (reentry_) return;
  const int i = ts_zb_->TabIndex();
  if (i < 0 || i >= static_cast<int>(ts_zb_->Tabs().size())) return;
  THLSignalType type{};
  if (!FindSignalByName(ts_zb_->Tabs()[static_cast<size_t>(i)], type, false)) return;
  // Selecting the tab of the type already shown sends no new query.
  if (static_cast<int>(type) == SignalType()) return;
  SetSignalType(static_cast<int>(type));
  // Comes after SetSignalType, so that the query is made for the new type.
  Query();
  AfterPause(100, nullptr);
}

void TFrmDYWQ_ZB_SY::btnSPJJClick() {
  const std::string site = ReadWebSite(GetSysConfig().IniFile(), "SoftwareSite");
  const std::string url = StrategyVideoUrl(site, CodeName());
  if (url.empty()) {
    WriteLog("视频讲解: [Web] SoftwareSite 不是 http(s) 地址，页面不打开");
    return;
  }
  if (!OpenDocument(url)) WriteLog("视频讲解: 页面打不开 " + url);
}

void TFrmDYWQ_ZB_SY::DoShow() {
  TFrmJG_B::DoShow();
  // Heights or widths may have changed since Create, so the block is stacked again at each show.
  StackNotes();
  ts_zb_->PaintPicture();
}

int64_t TFrmDYWQ_ZB_SY::WndProc(Message& m) {
  // Both arrival messages are treated alike, whichever type is shown.
  if (m.msg == kMsgZnmArrived || m.msg == kMsgDywqArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG_B::WndProc(m);
}

void RegisterStrategyResultWindow() {
  TSignalResultGroup group;
  // The current screen is looked up when a window is made, not at registration.
  group.make = [] { return std::make_unique<TFrmDYWQ_ZB_SY>(TScreen::Current()); };
  group.reload_when_visible = true;
  // A pushed window: its strategy frame asks again and shows what the
  // caches hold meanwhile.
  group.after_push = [](TFrmJG_B& form) {
    // The cast relies on make above, which creates this class and no other.
    TFrmCLGPC_A& frame = static_cast<TFrmDYWQ_ZB_SY&>(form).StrategyFrame();
    frame.RequestData();
    // Kind 1 redraws from the caches without asking; kind 0 would send the requests for the
    // selected strategy a second time.
    frame.StrategyDataArrived(1);
  };
  RegisterSignalResultGroup(kSmartHorseType, std::move(group));
}

}  // namespace qa::results
