/*
 * Shows one cached signal list as two grids, one for each side of the signal. The type's cache in
 * the data manager is the shared state: fills read it, and a request only asks the server for
 * data. The base's Create() builds the grids after construction, so code that may run earlier
 * checks them for null. A reply comes back as a window message and leads through DataArrived to
 * FillGrid, FillSide and SideRecords, where the filters are applied.
 */
#include "results/FrmHNT.h"

#include <string>

#include "chart/IndicatorParams.h"
#include "core/Period.h"
#include "core/files/RecordFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/DywqProtocols.h"
#include "quote/DywqRecords.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"
#include "results/ResultLaunchers.h"
#include "results/ResultMainSide.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// Message 1703: the server's signal list of a type arrived.
constexpr uint32_t kMsgVovSignalsArrived = 1703;
// The session end of the Shanghai and Shenzhen markets.
constexpr int32_t kVovSessionClose = 150000;

// Columns are addressed by index elsewhere: FillSide writes 1 to 7, the export handler reads the
// code from 1, CreateResultGrid widens 7, and GetPeriodColumn returns 5 for 周期. Moving a column
// means changing all of them.
constexpr const char* kVovColumns[] = {"序号", "代码", "名称", "日期", "时间", "周期", "标号", "备注"};

// The pointer is dereferenced at once, so the data manager must hold a cache for type 78.
TStockData_DYWQ_ZB& VovCache() { return *DataManager().GetStockData_DYWQ_ZB(kVovSignalType); }

TPanel& VovSidePanel(TWinControl& parent, const char* name, const char* label_name, const char* caption,
                     TAlign align, int width) {
  TPanel& panel = parent.Add<TPanel>();
  panel.SetName(name);
  panel.SetCaption("");
  panel.SetBevelOuter(TBevelCut::kNone);
  panel.SetBounds(0, 0, width, parent.Height());
  panel.SetAlign(align);
  TLabel& label = panel.Add<TLabel>();
  label.SetName(label_name);
  label.SetAutoSize(false);
  label.SetBounds(0, 0, width, 25);
  label.SetAlign(TAlign::kTop);
  label.SetAlignment(TAlignment::kCenter);
  label.SetLayout(TTextLayout::kCenter);
  label.SetTransparent(false);
  label.SetColor(kColorBlack);
  Font font;
  font.name = "楷体";
  font.height = 19;
  font.bold = true;
  font.color = kColorWhite;
  label.SetParentFont(false);
  label.SetFont(font);
  label.SetCaption(caption);
  return panel;
}

}  // namespace

// Report times read as hhmmss: a day record at 143000 gets the temporary note, one at 150000 gets
// 无, and a minute record at 143000 also gets 无.
const char* VovRecordNote(uint8_t date_type, int32_t report_time) {
  return !IsMinutePeriod(date_type) && report_time < kVovSessionClose ? kVovTemporaryNote : "无";
}

TFrmHNT::TFrmHNT(TScreen* screen) : TFrmJG_B(screen) {
  SetName("FrmHNT");
  SetCaption("vov");
  SetClientSize(1292, ClientHeight());
  GridPanel().SetColor(kColorBackground);
  pnl_mr_ = &VovSidePanel(GridPanel(), "pnlMR", "lblMR", "买入状态", TAlign::kLeft, 650);
  // Aligned as the client after the 650-pixel left panel, so this side takes whatever width
  // remains when the window is resized.
  pnl_mc_ = &VovSidePanel(GridPanel(), "pnlMC", "lblMC", "卖出状态", TAlign::kClient, GridPanel().Width() - 650);
  // The list takes the codes of both grids, buys first.
  ExportButton().SetOnClick([this](TControl&) {
    // TFrmJG's own handler walks grid_, which CreateGrid here does not set, so this window needs
    // its own loop.
    std::vector<std::string> codes;
    for (TStockGrid* grid : {buy_grid_.get(), sell_grid_.get()}) {
      if (grid == nullptr) continue;
      for (int row = 1; row < grid->GetRowCount(); ++row) codes.push_back(grid->GetDataCellText(row, 1));
    }
    ResultMainSide().ShowCodeList(codes);
    Close();
  });
}

// The base is told first, so the section name is asked for after the new type has been passed on.
void TFrmHNT::SetSignalType(int type) {
  TFrmJG_B::SetSignalType(type);
  for (TStockGrid* grid : {buy_grid_.get(), sell_grid_.get()}) {
    if (grid != nullptr) grid->SetIniSection(GetGridStyleName());
  }
}

// Both grids die with this class's members, before the base part and the panels they sit on.
TFrmHNT::~TFrmHNT() = default;

void TFrmHNT::CreateGrid() {
  buy_grid_ = CreateResultGrid(pnl_mr_);
  sell_grid_ = CreateResultGrid(pnl_mc_);
}


std::unique_ptr<TStockGrid> TFrmHNT::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG_B::CreateResultGrid(parent);
  grid->SetHeader(std::vector<std::string>(std::begin(kVovColumns), std::end(kVovColumns)));
  grid->SetColWidth(7, 200);
  return grid;
}

int32_t TFrmHNT::GetDefaultDate() { return LatestDataDate(VovCache().LastDate()); }

std::vector<RDataRecord_DYWQ_ZB> TFrmHNT::SideRecords(uint8_t side) const {
  const TStockData_DYWQ_ZB& cache = VovCache();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  std::vector<RDataRecord_DYWQ_ZB> records = DywqRecordsInDateRange(cache.List(), begin, end);
  if (records.empty()) return records;
  // A stock range of 0 and an empty period choice both mean no filter. The side filter comes last,
  // once the other steps have left records.
  if (StockRange() != 0) {
    records = FilterDywqRecordsByStock(StockRange(), records);
    if (records.empty()) return records;
  }
  if (!DisplayPeriods().empty()) records = FilterDywqRecordsByPeriodName(DisplayPeriods(), records);
  return FilterDywqRecordsBySign(side, records);
}

void TFrmHNT::FillSide(TStockGrid& grid, uint8_t side) {
  const std::vector<RDataRecord_DYWQ_ZB> records = SideRecords(side);
  grid.SetStyle(GlobalIndicatorParams());
  // The count includes the header row, while cells are written by record index: 3 records give a
  // count of 4 and rows 0 to 2.
  grid.SetRowCount(1 + static_cast<int>(records.size()));
  std::string name, code_text;
  for (size_t i = 0; i < records.size(); ++i) {
    const RDataRecord_DYWQ_ZB& r = records[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.StockCode, name, code_text, true);
    grid.SetValueCellC(row, 1, kCellCentre, r.StockCode, code_text);
    grid.SetTextCellC(row, 2, kCellCentre, name);
    grid.SetNumberCellC(row, 3, kCellCentre, std::to_string(r.ReportDate));
    grid.SetNumberCellC(row, 4, kCellCentre, std::to_string(r.ReportTime));
    grid.SetTextCellC(row, 5, kCellCentre, PeriodName(r.DateType, r.DateDays));
    grid.SetNumberCellC(row, 6, kCellCentre, std::to_string(r.SignalValue));
    grid.SetTextCellC(row, 7, kCellLeft, VovRecordNote(r.DateType, r.ReportTime));
  }
  if (records.size() > 1) grid.SetCurrentRow(1);
  grid.Redraw();
}

// The date argument is ignored: both sides take their range from GetDateRange in SideRecords.
void TFrmHNT::FillGrid(int32_t) {
  if (!buy_grid_ || !sell_grid_) return;
  FillSide(*buy_grid_, 1);
  FillSide(*sell_grid_, 2);
}

// Looks at the cache by date only, so records hidden by the stock or period filter still count and
// keep the no-data hint away.
bool TFrmHNT::HasRows() {
  const TStockData_DYWQ_ZB& cache = VovCache();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  return DywqListHasDateInRange(cache.List(), begin, end);
}

// True means a request went out and an answer may follow; false means the cache already holds the
// picked date or the line is down.
bool TFrmHNT::RequestData() {
  const TStockData_DYWQ_ZB& cache = VovCache();
  const int choice = GetDateChoice();
  const int32_t picked = PickerDate();
  if (choice == kDateCustom && DywqListHasDateInRange(cache.List(), picked, picked)) return false;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  // The choice's own range: 最近 of an empty cache asks without bounds, and
  // the reply's newest date becomes the cache's.
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  line.Protocols().DYWQ_ZB().Request(Handle(), static_cast<uint8_t>(kVovSignalType), choice != kDateCustom, begin,
                                     end);
  return true;
}

int64_t TFrmHNT::WndProc(Message& m) {
  if (m.msg == kMsgVovSignalsArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG_B::WndProc(m);
}

void RegisterVovWindow() {
  RegisterSignalResultGroup(kVovSignalType, {[] { return std::make_unique<TFrmHNT>(); }, false});
}

}  // namespace qa::results
