/*
 * Lists the stocks that have signals on one date, one row per stock with its signals in one text.
 * The work has two steps: CollectJgtjSignals gathers the labels of the stocks, and
 * BuildJgtjSummary filters them by range, groups, kind and level. The window keeps the last
 * collection, so a filter change repeats only the second step, while a reported download drops the
 * collection. Queries read what is already held; the two download buttons send the requests.
 * Refills from the filter controls stay off until ready_ is set, and TFrmItem edits the list of
 * signal groups to show.
 */
#include "results/FrmJGTJ.h"

#include <algorithm>
#include <utility>

#include "app/DownloadFrms.h"
#include "app/MyStocks.h"
#include "chart/ResultWindowLaunchers.h"
#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/files/RecordFile.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/DywqProtocols.h"
#include "quote/DywqRecords.h"
#include "quote/GlobalAccessors.h"
#include "quote/NoticeProtocol.h"
#include "quote/PickProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"
#include "quote/SignalLabels.h"
#include "quote/SignalNumbers.h"
#include "quote/StockProtocols.h"
#include "results/FrmDJGZ_ZFPM.h"
#include "results/ResultLaunchers.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// An empty function means that no hook is set, and CollectJgtjSignals then uses
// CollectSignalLabels.
TJgtjCollectFn& JgtjCollector() {
  static TJgtjCollectFn fn;
  return fn;
}

TSingleWindow<TFrmJGTJ>& JgtjHolder() {
  static TSingleWindow<TFrmJGTJ> holder;
  return holder;
}

// The positions count, not only the texts: KindFilter returns the index 1 or 2 as the kind, and
// the range index goes unchanged to StockPassesRange. Reordering the items changes the filters.
constexpr const char* kJgtjKindItems[] = {"全部", "多头", "空头"};
constexpr const char* kJgtjRangeItems[] = {"全部", "A股", "B股", "指数", "其它", "当前列表"};
constexpr const char* kJgtjLevelItems[] = {"无", "二级", "三级", "四级", "五级", "自定义"};
constexpr int kJgtjLevelCustom = 5;
constexpr int kJgtjRangeA = 1;

std::vector<std::string> JgtjItems(std::span<const char* const> items) { return {items.begin(), items.end()}; }

// Index 1 of the ranges gives 股票范围(A股); the plain index, or a negative one for no choice, gives
// the bare caption.
std::string JgtjTabCaption(const char* base, const TRadioGroup& group, int plain_index) {
  const int i = group.ItemIndex();
  if (i < 0 || i == plain_index) return base;
  return std::string(base) + "(" + group.Items()[static_cast<size_t>(i)] + ")";
}

std::string JgtjJoin(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) {
    if (!out.empty()) out += ',';
    out += s;
  }
  return out;
}

// Asks the server for the signal lists of a date that the caches lack
// (the date's newest data when `latest`); the answers reach `window`.
void JgtjRequestSignalData(HWND window, int32_t date, bool latest, bool all_data) {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return;
  TStockProtocols_V1& p = line.Protocols();
  SignalTypeSet group;
  GetSignalTypeSet(17, group);
  for (int type = 0; type < kSignalTypeCount; ++type) {
    if (!group.Contains(type)) continue;
    const TStockData_DYWQ_ZB* cache = DataManager().GetStockData_DYWQ_ZB(type);
    // Without latest, a type is skipped when its newest cached date reaches the wanted one: for
    // 20240105 a cache ending on 20240110 is skipped, and one ending on 20240104 is asked for.
    // With latest, the cache is not consulted.
    if (!latest && cache != nullptr && cache->LastDate() >= date) continue;
    p.DYWQ_ZB().Request(window, static_cast<uint8_t>(type), false, date, date);
  }
  if (latest || !DataManager().GetStockData_SZXM()->HasDate(date)) p.SZXM().Request(window, date);
  if (all_data) {
    // The program's own indicator signals come with the whole-market data.
    WriteLog("荐股信号汇总: 下载全部数据 " + std::to_string(date));
  }
}

}  // namespace

// ---- the summary -------------------------------------------------------------------------

void SetJgtjCollector(TJgtjCollectFn fn) { JgtjCollector() = std::move(fn); }

void CollectJgtjSignals(int32_t date, bool latest, TJgtjCollection& out) {
  out.date = date;
  out.latest = latest;
  out.entries.clear();
  const TJgtjCollectFn& hook = JgtjCollector();
  TStockManager& stocks = GetStockManager();
  // One list is reused while stocks yield nothing and is given away when one does, so a new one is
  // made only then. Clear at the top of the loop removes what an earlier stock may have left.
  auto labels = std::make_unique<TDataList_JGXH>();
  for (int i = 0; i < stocks.Count(); ++i) {
    const TStock* stock = stocks.Items(i);
    if (stock == nullptr) continue;
    labels->Clear();
    const bool found = hook ? hook(stock->CodeText(), date, latest, *labels)
                            : CollectSignalLabels(stock->CodeText(), date, latest, latest, *labels);
    if (!found || labels->Count() == 0) continue;
    out.entries.push_back({stock->Code(), std::move(labels)});
    labels = std::make_unique<TDataList_JGXH>();
  }
}

// With groups A and B chosen, a stock that has only A passes normally and fails with together.
// Without chosen groups, normal mode passes every stock, while together asks for more than
// kJgtjTogetherWithoutGroups labels.
bool JgtjPassesGroupFilter(const TDataList_JGXH& labels, const std::vector<std::string>& groups, bool together) {
  if (together) {
    if (groups.empty()) return labels.Count() > kJgtjTogetherWithoutGroups;
    return std::all_of(groups.begin(), groups.end(), [&](const std::string& g) { return labels.ContainsGroup(g); });
  }
  if (groups.empty()) return true;
  return std::any_of(groups.begin(), groups.end(), [&](const std::string& g) { return labels.ContainsGroup(g); });
}

void BuildJgtjSummary(const TJgtjCollection& collection, const TJgtjFilter& filter, std::vector<RCodeText>& rows) {
  rows.clear();
  for (const TJgtjCollection::Entry& e : collection.entries) {
    if (filter.range != 0 && !StockPassesRange(filter.range, e.code)) continue;
    const TDataList_JGXH& labels = *e.labels;
    if (!JgtjPassesGroupFilter(labels, filter.groups, filter.together)) continue;
    if (filter.kind != 0 && !labels.HasKind(filter.kind)) continue;
    // Level 1 means no resonance test. Level 3 with kind 1 keeps a stock with three labels of that
    // kind and drops one with two.
    if (filter.level != 1 && labels.CountKind(filter.kind) < filter.level) continue;
    rows.push_back({e.code, collection.date, SignalSummaryText(labels, filter.kind)});
  }
}

std::string JgtjDownloadText(std::string_view name, int32_t date, int32_t latest_date) {
  // A date of 0 is worded as the newest data. For 20240105, with 20240108 as the newest date, the
  // text names 20240105.
  if (date <= 0 || date == latest_date) return "下载最新信号数据完成：" + std::string(name);
  return "下载" + std::to_string(date) + "信号数据完成：" + std::string(name);
}

// An empty name tells the caller to ignore the message. The date comes from lparam unless a case
// replaces it; some cases set it to 0, which JgtjDownloadText words as the newest data.
std::string JgtjMessageName(uint32_t msg, int64_t wparam, int64_t lparam, int last_notice_kind, int32_t& date) {
  // Only the low byte is the type: 0x14E gives 0x4E, which is 78.
  const auto type_name = [](int64_t type) { return std::string(GetSignalName(static_cast<int>(type & 0xFF), false)); };
  date = static_cast<int32_t>(lparam);
  switch (msg) {
    case 1704:
      date = static_cast<int32_t>(wparam);
      // Masks off the top bit of the kind byte: 0x85 is read as 5. The 0xFF that WndProc passes
      // without a connection becomes 127 and so gives no name.
      switch (last_notice_kind & 0x7F) {
        case 0: return type_name(lparam);
        case 1: return "XY荐股";
        case 3: return "量化预测";
        case 5: return "开盘量比荐股";
        case 6: return "新生死信号";
        default: return "";
      }
    case 1703: return type_name(wparam);
    case 1702: return type_name(54);
    case 1696: return "XY荐股";
    case 1687: return type_name(45);
    case 1693: return (wparam & 0xFF) == 4 ? "量化预测" : "";
    case 1689:
      switch (wparam & 0xFF) {
        case 'C': return type_name(47);
        case 'D': return type_name(48);
        case 'E': return type_name(50);
        default: return "";
      }
    case 1686: date = 0; return "开盘量比荐股";
    case 1691: return "新生死信号";
    case 1683: date = 0; return "盘中云搜索";
    case 1143: date = 0; return "实时级别提示(搜二)";
    default: return "";
  }
}

// ---- the window --------------------------------------------------------------------------

TFrmJGTJ::TFrmJGTJ(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmJGTJ");
  SetCaption("荐股信号汇总");
  SetClientSize(900, 560);
  OptionPanel().SetBounds(OptionPanel().Left(), OptionPanel().Top(), OptionPanel().Width(), 104);
  Pages().SetBounds(0, 0, 560, 104);
  ButtonPanel().SetWidth(340);

  ts_xhfw_ = &Pages().AddPage("信号范围");
  ts_xhfw_->SetName("tsXHFW");
  mmo_xhfw_ = &ts_xhfw_->Add<TMemo>();
  mmo_xhfw_->SetName("mmoXHFW");
  mmo_xhfw_->SetReadOnly(true);
  mmo_xhfw_->SetBounds(4, 4, 380, 66);
  TButton& set = ts_xhfw_->Add<TButton>();
  set.SetName("btnXHFW");
  set.SetCaption("设置");
  set.SetBounds(392, 4, 60, 25);
  set.SetOnClick([this](TControl&) { btnXHFWClick(); });
  chk_together_ = &ts_xhfw_->Add<TCheckBox>();
  chk_together_->SetName("chkTSCX");
  chk_together_->SetCaption("同时出现");
  chk_together_->SetHint("仅显示同时出现所选信号的股票");
  chk_together_->SetShowHint(true);
  chk_together_->SetBounds(392, 40, 90, 18);
  chk_together_->SetOnClick([this](TControl&) { Refill(); });

  // The group gets its index before a click handler is attached, so building the tabs starts no
  // refill.
  auto radio_tab = [this](const char* caption, const char* tab_name, const char* name,
                          std::vector<std::string> items, int columns) {
    TTabSheet& tab = Pages().AddPage(caption);
    tab.SetName(tab_name);
    TRadioGroup& g = tab.Add<TRadioGroup>();
    g.SetName(name);
    g.SetBounds(4, 4, 540, 60);
    g.SetColumns(columns);
    g.SetItems(std::move(items));
    g.SetItemIndex(0);
    return std::make_pair(&tab, &g);
  };
  std::tie(ts_xhlx_, rg_xhlx_) = radio_tab("信号类型", "tsXHLX", "rgXHLX", JgtjItems(kJgtjKindItems), 3);
  std::tie(ts_gpfw_, rg_gpfw_) = radio_tab("股票范围", "tsGPFW", "rgGPFW", JgtjItems(kJgtjRangeItems), 6);
  std::tie(ts_djgz_, rg_djgz_) = radio_tab("多级共振", "tsDJGZ", "rgDJGZ", JgtjItems(kJgtjLevelItems), 6);
  // Narrowed from 540 so the spin box fits beside it: the group now ends at 474, and the box runs
  // from 480 to 540.
  rg_djgz_->SetWidth(470);
  se_djgz_ = &ts_djgz_->Add<TSpinEdit>();
  se_djgz_->SetName("seDJGZ");
  se_djgz_->SetRange(2, 50);
  se_djgz_->SetValue(2);
  se_djgz_->SetBounds(480, 28, 60, 22);
  se_djgz_->SetOnChange([this](TControl&) {
    if (rg_djgz_->ItemIndex() == kJgtjLevelCustom) Refill();
  });
  TTabSheet* ts_xzsj = nullptr;
  std::tie(ts_xzsj, rg_xzsj_) = radio_tab("下载数据设置", "tsXZSJ", "rgXZSJ",
                                          {"荐股信号", "全部数据（包括荐股信号和澜岳特色指标数据）"}, 1);
  // The download choice is left out, as it changes no row of the grid.
  for (TRadioGroup* g : {rg_xhlx_, rg_gpfw_, rg_djgz_}) {
    g->SetOnClick([this](TControl&) {
      UpdateCaptions();
      Refill();
    });
  }

  TPanel& buttons = ButtonPanel();
  auto button = [&](const char* name, const char* caption, int x, int y, int w) {
    TButton& b = buttons.Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(x, y, w, 25);
    return &b;
  };
  btn_latest_ = button("btnXZZXSJ", "下载最新数据", 8, 8, 100);
  btn_history_dl_ = button("btnXZLSSJ", "下载历史数据", 116, 8, 100);
  btn_hfmr_ = button("btnHFMR", "恢复默认选项", 224, 8, 100);
  btn_djgz_ = button("btnDJGZ_ZFPM", "多级共振涨幅排名", 8, 40, 130);
  btn_latest_->SetOnClick([this](TControl&) { btnDownloadLatestClick(); });
  btn_history_dl_->SetOnClick([this](TControl&) { btnDownloadHistoryClick(); });
  btn_hfmr_->SetOnClick([this](TControl&) { btnHFMRClick(); });
  btn_djgz_->SetOnClick([this](TControl&) { btnDJGZ_ZFPMClick(); });
  ExportButton().SetBounds(146, 40, 86, 25);
  CloseButton().SetBounds(240, 40, 84, 25);

  // The history tab's note.
  TLabel& note = HistoryTab().Add<TLabel>();
  note.SetName("lblNote");
  note.SetCaption("注意：由于历史数据较多，需要手动下载数据。");
  note.SetBounds(8, 42, 300, 14);
}

TFrmJGTJ::~TFrmJGTJ() = default;

void TFrmJGTJ::Create() {
  // The base has the same check, but that one would not keep the lines below from running again.
  if (Created()) return;
  TFrmJG::Create();
  rg_gpfw_->SetItemIndex(kJgtjRangeA);
  UpdateCaptions();
  ShowChosenGroups();
  // Raised last, so the index change above cannot start a fill through its click handler.
  ready_ = true;
}

std::unique_ptr<TStockGrid> TFrmJGTJ::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetHeader({"序号", "代码", "名称", "日期", "信号"});
  grid->SetColWidth(4, 1000);
  return grid;
}

std::string TFrmJGTJ::GetGridStyleName() { return "StockGrid_JGTJ"; }

int32_t TFrmJGTJ::GetDefaultDate() {
  // The newest date with data, which is what the window sums up first.
  const int32_t latest = app::LatestDataDate(0);
  return latest > 0 ? latest : TFrmJG::GetDefaultDate();
}

void TFrmJGTJ::DoShow() {
  TFrmJG::DoShow();
  Pages().SetActivePage(&HistoryTab());
}

// Reads only what the caches hold, so neither 查询 nor a date change sends a request; data is
// fetched by the download buttons.
void TFrmJGTJ::Query() { RefillFromPicker(); }

void TFrmJGTJ::Refill() {
  if (ready_) RefillFromPicker();
}

// One date is kept at a time: going from 20240105 to 20240108 and back collects three times. The
// reference is to the member, so a later call for another date changes what it shows.
const TJgtjCollection& TFrmJGTJ::CollectionOf(int32_t date) {
  if (collection_.date != date) {
    CollectJgtjSignals(date, date == app::LatestDataDate(0), collection_);
    ++collections_;
  }
  return collection_;
}

// Range and level are parameters rather than read from the controls, so the ranking can ask for
// level 2 whatever 多级共振 shows.
void TFrmJGTJ::BuildSummary(int32_t date, int range, std::vector<RCodeText>& rows, int level) {
  TJgtjFilter f;
  f.groups = groups_;
  f.together = chk_together_->Checked();
  f.kind = KindFilter();
  f.level = level;
  f.range = range;
  BuildJgtjSummary(CollectionOf(date), f, rows);
}

bool TFrmJGTJ::PassesGroupFilter(const TDataList_JGXH& labels) const {
  return JgtjPassesGroupFilter(labels, groups_, chk_together_->Checked());
}

int TFrmJGTJ::ResonanceLevel() const {
  const int i = rg_djgz_->ItemIndex();
  if (i == kJgtjLevelCustom) return se_djgz_->Value();
  // Index 1, 二级, gives 2 and index 4, 五级, gives 5. 无 or no choice gives 1, which BuildJgtjSummary
  // takes as no level test.
  return i >= 1 && i <= 4 ? i + 1 : 1;
}

uint8_t TFrmJGTJ::KindFilter() const {
  const int i = rg_xhlx_->ItemIndex();
  // 多头 is 1 and 空头 is 2; 全部 and no choice both give 0, which means no kind filter.
  return i == 1 || i == 2 ? static_cast<uint8_t>(i) : 0;
}

void TFrmJGTJ::FillGrid(int32_t date) {
  if (!grid_) return;
  std::vector<RCodeText> rows;
  BuildSummary(date, std::max(rg_gpfw_->ItemIndex(), 0), rows, ResonanceLevel());
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name;
  std::string code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(rows[i].code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, rows[i].code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetNumberCellC(row, 3, kCellCentre, std::to_string(rows[i].value));
    grid_->SetTextCellC(row, 4, kCellLeft, rows[i].text);
  }
  if (!rows.empty()) grid_->SetCurrentRow(1);
  grid_->Redraw();
}

void TFrmJGTJ::UpdateCaptions() {
  ts_gpfw_->SetCaption(JgtjTabCaption("股票范围", *rg_gpfw_, 0));
  ts_xhlx_->SetCaption(JgtjTabCaption("信号类型", *rg_xhlx_, 0));
  ts_djgz_->SetCaption(JgtjTabCaption("多级共振", *rg_djgz_, 0));
}

void TFrmJGTJ::ShowChosenGroups() { mmo_xhfw_->SetText(groups_.empty() ? "全部信号" : JgtjJoin(groups_)); }

void TFrmJGTJ::ReportDownload(std::string_view name, int32_t date) {
  const std::string text = JgtjDownloadText(name, date, app::LatestDataDate(0));
  if (app::TDownLoadStatusFrm* status = app::TDownLoadStatusFrm::Current()) {
    status->AppendLine(text);
    status->Show();
  } else {
    WriteLog(text);
  }
  // New data: the collection of the date is made again.
  Invalidate();
  // Must follow Invalidate, because CollectionOf keeps its collection while the date is unchanged.
  // A hidden window fills nothing here and collects when it is next shown.
  RefillFromPicker();
}

// Message 1704 is taken here as well, so the base's DataArrived does not run for it. The listed
// messages return 0 even when they give no name.
int64_t TFrmJGTJ::WndProc(Message& m) {
  switch (m.msg) {
    case 1704: case 1703: case 1702: case 1696: case 1687: case 1693: case 1689: case 1686: case 1691:
    case 1683: case 1143: {
      int kind = 0;
      if (m.msg == 1704) {
        // The kind of the notice is not read from the message but from the protocol handler, which
        // needs a connected line.
        IResultQuoteLine& line = ResultQuoteLine();
        kind = line.IsConnected() ? line.Protocols().SJTZ().LastKind() : 0xFF;
      }
      int32_t date = 0;
      const std::string name = JgtjMessageName(m.msg, m.wparam, m.lparam, kind, date);
      if (!name.empty()) ReportDownload(name, date);
      return 0;
    }
    default: return TFrmJG::WndProc(m);
  }
}

void TFrmJGTJ::btnXHFWClick() {
  TFrmItem dialog(Screen(), JgxhszItems(), "信号");
  dialog.SetCaption("显示信号设置");
  dialog.Load(groups_);
  if (dialog.ShowModal() != kMrOk) return;
  (void)dialog.Confirm(groups_);
  ShowChosenGroups();
  Refill();
}

void TFrmJGTJ::btnHFMRClick() {
  // The resets below could raise clicks that refill the grid one by one. SetBoxQuietly alone does
  // not stop the one of chk_together_, whose handler goes by ready_ and not by the quiet flag. A
  // single refill follows at the end.
  ready_ = false;
  SetBoxQuietly(*chk_together_, false);
  groups_.clear();
  rg_gpfw_->SetItemIndex(kJgtjRangeA);
  rg_xhlx_->SetItemIndex(0);
  rg_djgz_->SetItemIndex(0);
  rg_xzsj_->SetItemIndex(0);
  Pages().SetActivePage(&HistoryTab());
  UpdateCaptions();
  ShowChosenGroups();
  ready_ = true;
  RefillFromPicker();
}

void TFrmJGTJ::btnDownloadLatestClick() {
  btn_latest_->SetEnabled(false);
  // The latest flag asks again even for data already held. Index 1 is the choice of 全部数据.
  JgtjRequestSignalData(Handle(), app::LatestDataDate(0), true, rg_xzsj_->ItemIndex() == 1);
  AfterPause(300, [this] { btn_latest_->SetEnabled(true); });
}

void TFrmJGTJ::btnDownloadHistoryClick() {
  btn_history_dl_->SetEnabled(false);
  const int32_t date = PickerDate();
  const int32_t latest = app::LatestDataDate(0);
  // A picked date after the newest data asks for nothing. The newest date itself goes out with the
  // latest flag, so cached data is asked for again.
  if (date <= latest) JgtjRequestSignalData(Handle(), date, date == latest, rg_xzsj_->ItemIndex() == 1);
  AfterPause(300, [this] { btn_history_dl_->SetEnabled(true); });
}

void TFrmJGTJ::btnDJGZ_ZFPMClick() {
  std::vector<RCodeText> rows;
  // Level 2 is fixed: the ranking takes stocks with at least two signals whatever level the window
  // shows. The other filters apply as set.
  BuildSummary(PickerDate(), std::max(rg_gpfw_->ItemIndex(), 0), rows, 2);
  TFrmDJGZ_ZFPM ranking(Screen());
  ranking.SetSummaryRows(rows);
  (void)ranking.ShowModal();
}

TFrmJGTJ& GetFrmJGTJ() { return JgtjHolder().Get(); }
// Does not create the window, so the result is null while there is none.
TFrmJGTJ* FrmJGTJIfMade() { return JgtjHolder().IfMade(); }
void FreeFrmJGTJ() { JgtjHolder().Free(); }

// ---- the item chooser --------------------------------------------------------------------

TFrmItem::TFrmItem(TScreen* screen, std::vector<std::string> all_items, std::string item_word)
    : TForm(screen), all_(std::move(all_items)), word_(std::move(item_word)) {
  SetName("FrmItem");
  SetCaption("项目");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(420, 360);
}

TFrmItem::~TFrmItem() = default;

void TFrmItem::Load(const std::vector<std::string>& chosen) {
  shown_ = chosen;
  // An empty choice stands for all signals, as it does in the window's groups_.
  show_all_ = chosen.empty();
}

// Worked out from all_ and shown_ at each call, so a chosen item cannot also be offered; the order
// of all_ is kept.
std::vector<std::string> TFrmItem::Available() const {
  std::vector<std::string> out;
  for (const std::string& s : all_) {
    if (std::find(shown_.begin(), shown_.end(), s) == shown_.end()) out.push_back(s);
  }
  return out;
}

// Appends in the given order and passes over items already chosen, so no duplicates are added.
void TFrmItem::Choose(const std::vector<std::string>& items) {
  for (const std::string& s : items) {
    if (std::find(shown_.begin(), shown_.end(), s) == shown_.end()) shown_.push_back(s);
  }
}

void TFrmItem::Remove(const std::vector<std::string>& items) {
  std::erase_if(shown_, [&](const std::string& s) { return std::find(items.begin(), items.end(), s) != items.end(); });
}

void TFrmItem::ChooseAll() { Choose(Available()); }
void TFrmItem::RemoveAll() { shown_.clear(); }
// Leaves shown_ as it is, so switching this off again brings the earlier choice back.
void TFrmItem::SetShowAll(bool on) { show_all_ = on; }

bool TFrmItem::Confirm(std::vector<std::string>& chosen) {
  if (show_all_) {
    chosen.clear();
    return true;
  }
  // An empty list would be read as all signals, so it is refused and chosen stays untouched.
  if (shown_.empty()) {
    (void)MessageBox("请选择一个显示的" + word_ + "！", "提示", kMbOk | kMbIconInformation);
    return false;
  }
  chosen = shown_;
  return true;
}

std::vector<std::string> JgxhszItems() {
  std::vector<std::string> items;
  SignalTypeSet group;
  GetSignalTypeSet(17, group);
  for (int t = 0; t < kSignalTypeCount; ++t) {
    // The four extra types are those that JgtjMessageName names for messages 1687 and 1689.
    if (group.Contains(t) || t == 45 || t == 47 || t == 48 || t == 50) items.emplace_back(GetSignalName(t, false));
  }
  for (const char* name : {"XY荐股", "量化预测", "开盘量比荐股", "新生死信号", "盘中云搜索", "中线", "短线",
                           "实时级别提示(搜二)", "碧波通宝高低点", "dezav"}) {
    items.emplace_back(name);
  }
  // Sorting puts equal names next to each other, which unique needs to drop the doubles.
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

void RegisterSummaryWindow() {
  TResultWindowClass entry;
  // This entry makes the window on first use, while the one below only reports a window that
  // already exists.
  entry.get = []() -> TFrmJG& { return GetFrmJGTJ(); };
  entry.made = []() -> TFrmJG* { return FrmJGTJIfMade(); };
  RegisterResultWindowClass("TFrmJGTJ", std::move(entry));
}

}  // namespace qa::results
