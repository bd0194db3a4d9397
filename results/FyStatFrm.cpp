/*
 * Shows the server's day, week and month figure counts in a single grid that moves to whichever
 * tab is active. Fill reads the table of the active tab, so tab changes, style changes and
 * finished updates all end there. An update sends three requests and counts the answers down in
 * pending_; it ends in UpdateDone when the count reaches zero or in UpdateTimedOut when the timer
 * fires first, and both give back the buttons and the cursor. The form is made once, on demand,
 * and a static slot points to it until it is destroyed.
 */
#include "results/FyStatFrm.h"

#include "chart/IndicatorParams.h"
#include "core/FyStats.h"
#include "core/Log.h"
#include "core/UpdateNames.h"
#include "core/settings/ConfigFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "search/StatFormKit.h"
#include "views/StockGrid.h"

namespace qa::results {

const std::vector<std::string>& TFyStatFrm::Columns() {
  static const std::vector<std::string> columns = {"日期",   "方图总数", "圆图总数", "一级方", "二级方",
                                                   "三级方", "四级方",   "五级方",   "一级圆", "二级圆",
                                                   "三级圆", "四级圆",   "五级圆"};
  return columns;
}

TFyStatFrm::TFyStatFrm(TScreen* screen) : TForm(screen) {
  SetName("FyStatFrm");
  SetCaption("dozu图统计表");
  SetBorderStyle(TFormBorderStyle::kSizeable);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(13 * 75 + 40, 460);
  buttons_ = &Add<TPanel>();
  buttons_->SetName("pnlButtons");
  buttons_->SetCaption("");
  buttons_->SetBounds(0, 0, Width(), 36);
  buttons_->SetAlign(TAlign::kBottom);
  search::statkit::AddButton(*buttons_, "btnUpdate", "更新", 8, 6).SetOnClick([this](TControl&) { btnUpdateClick(); });
  search::statkit::AddButton(*buttons_, "btnOutput", "输出", 92, 6).SetOnClick([this](TControl&) { btnOutputClick(); });
  TButton& exit = search::statkit::AddButton(*buttons_, "btnExit", "退出", 176, 6);
  exit.SetCancel(true);
  exit.SetModalResult(kMrCancel);
  tabs_ = &Add<TPageControl>();
  tabs_->SetName("pgcPeriod");
  tabs_->SetAlign(TAlign::kClient);
  // The order matters: the index of the active tab is what Fill passes to GetFyStatistic.
  for (const char* caption : {"日线", "周线", "月线"}) tabs_->AddPage(caption).SetName(std::string("ts") + caption);
  grid_ = std::make_unique<TStockGrid>();
  grid_->PlaceOn(tabs_->Pages(0));
  grid_->SetAlign(TAlign::kClient);
  grid_->SetHeader(Columns());
  grid_->SetDefaultColWidth(75);
  // Every column is 75 wide, the date and the totals too.
  grid_->FirstColWidth = 75;
  grid_->FixedColWidth = 75;
  grid_->RowNumbers = false;  // the first column is the date
  grid_->SetIniFile(&GetSysConfig().IniFile());
  grid_->SetIniSection("dozu图");
  // Set after the pages and the grid exist, since the handler uses both.
  tabs_->SetOnChange([this](TControl&) {
    // One grid, shown on the active tab.
    grid_->PlaceOn(tabs_->ActivePage());
    grid_->SetAlign(TAlign::kClient);
    Fill();
  });
  ApplyStyle();
}

// The timer and the receive handler both call back into this form, so they are taken away before
// the members go. The handler is installed only during an update, hence the test of pending_. The
// last call lets GetFyStatFrm forget the form.
TFyStatFrm::~TFyStatFrm() {
  timer_.reset();
  if (pending_ > 0 && ResultQuoteLine().IsConnected()) ResultQuoteLine().Protocols().FYTJ().SetOnReceived(nullptr);
  if (on_destroyed_) on_destroyed_();
}

void TFyStatFrm::ApplyStyle() {
  grid_->SetStyle(GlobalIndicatorParams());
  Fill();
}

void TFyStatFrm::Fill() {
  const TFyStatistic* table = GetFyStatistic(tabs_->ActivePageIndex());
  // No table counts as an empty one: the grid keeps just its one extra row and no row is selected.
  const size_t n = table != nullptr ? table->Count() : 0;
  grid_->SetRowCount(1 + static_cast<int>(n));
  const std::array<TColor, 5> colors = FyLevelColors();
  const TColor text = GlobalIndicatorParams().GridContentColor;
  for (size_t i = 0; i < n; ++i) {
    // The table is read from its end: with 3 records, row 0 shows Items(2) and row 2 shows
    // Items(0).
    const TFyStatRecord& r = table->Items(n - 1 - i);  // newest first
    const int row = static_cast<int>(i);
    grid_->SetNumberCell(row, 0, kCellCentre, text, std::to_string(r.date));
    grid_->SetNumberCell(row, 1, kCellRight, text, std::to_string(r.square_total));
    grid_->SetNumberCell(row, 2, kCellRight, text, std::to_string(r.circle_total));
    // Five levels of squares fill columns 3 to 7 and five of circles columns 8 to 12, matching
    // Columns(). Both figures of a level share its colour, so k = 4 writes columns 7 and 12 with
    // colors[4].
    for (size_t k = 0; k < 5; ++k) {
      grid_->SetNumberCell(row, 3 + static_cast<int>(k), kCellRight, colors[k], std::to_string(r.squares[k]));
      grid_->SetNumberCell(row, 8 + static_cast<int>(k), kCellRight, colors[k], std::to_string(r.circles[k]));
    }
  }
  if (n > 0) grid_->SetCurrentRow(1);
  grid_->Redraw();
}

void TFyStatFrm::btnUpdateClick() {
  // A second run would reset the count and save the hourglass as the cursor to restore.
  if (pending_ > 0) return;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) {
    (void)MessageBox("请先连接服务器，再更新数据！", kMainProgramWindowTitle, kMbOk | kMbIconInformation);
    return;
  }
  buttons_->SetEnabled(false);
  if (Screen() != nullptr) {
    saved_cursor_ = Screen()->Cursor();
    Screen()->SetCursor(kCrHourGlass);
  }
  // The count and the handler are in place before the first request, so no answer can arrive
  // uncounted. The handler does not look at which table came; it goes 3, 2, 1, 0 and finishes at
  // 0. The test for a positive count keeps a late answer from driving it negative.
  pending_ = 3;
  TStockProtocol_FYTJ& fytj = line.Protocols().FYTJ();
  fytj.SetOnReceived([this] {
    if (pending_ > 0 && --pending_ == 0) UpdateDone();
  });
  for (uint8_t table = 0; table < 3; ++table) fytj.Request(Handle(), table, 0, 0, 0);
  // One timer covers all three answers: an answer does not restart the 60 seconds.
  timer_ = std::make_unique<TTimer>(MessageLoop::Current());
  timer_->SetInterval(kUpdateTimeoutMs);
  timer_->SetOnTimer([this] { UpdateTimedOut(); });
}

// Stopping the timer first keeps a finished update from also being reported as failed. The refill
// shows the active tab; the other tabs read their tables when they are opened.
void TFyStatFrm::UpdateDone() {
  timer_.reset();
  pending_ = 0;
  if (ResultQuoteLine().IsConnected()) ResultQuoteLine().Protocols().FYTJ().SetOnReceived(nullptr);
  buttons_->SetEnabled(true);
  Fill();
  if (Screen() != nullptr) Screen()->SetCursor(saved_cursor_);
}

// Buttons, count, handler and cursor are restored before the message box, which waits for the
// user. The grid is not refilled, so it keeps its rows even if one or two tables did arrive; a tab
// change reads them.
void TFyStatFrm::UpdateTimedOut() {
  buttons_->SetEnabled(true);
  timer_.reset();
  pending_ = 0;
  if (ResultQuoteLine().IsConnected()) ResultQuoteLine().Protocols().FYTJ().SetOnReceived(nullptr);
  if (Screen() != nullptr) Screen()->SetCursor(saved_cursor_);
  (void)MessageBox("更新dozu数据失败，请检查网络是否通畅！", kMainProgramWindowTitle, kMbOk | kMbIconError);
}

void TFyStatFrm::btnOutputClick() {
  TSaveDialog dialog;
  dialog.SetDefaultExt("xls");
  dialog.SetFilter("Microsoft Excel 工作薄(*.xls)|*.xls|文本文件(*.txt)|*.txt");
  // Both filter entries lead to the same call, and only the file name tells them apart. A
  // cancelled dialog writes nothing.
  if (dialog.Execute()) (void)search::statkit::SaveGridText(*grid_, dialog.FileName());
}

namespace {
TFyStatFrm*& FyStatSlot() {
  static TFyStatFrm* slot = nullptr;
  return slot;
}
std::unique_ptr<TFyStatFrm>& FyStatOwned() {
  static std::unique_ptr<TFyStatFrm> owned;  // only without a screen (tests)
  return owned;
}
}  // namespace

TFyStatFrm& GetFyStatFrm() {
  if (FyStatSlot() == nullptr) {
    auto made = std::make_unique<TFyStatFrm>(TScreen::Current());
    TFyStatFrm* form = made.get();
    // Compares before clearing, so a form that is no longer in the slot cannot wipe a newer one.
    form->SetOnDestroyed([form] {
      if (FyStatSlot() == form) FyStatSlot() = nullptr;
    });
    if (TScreen* screen = TScreen::Current()) {
      screen->Adopt(std::move(made));
      // If the screen took the adopted form as its main form, that is undone: this is only a tool
      // window.
      if (screen->MainForm() == form) screen->SetMainForm(nullptr);
    } else {
      FyStatOwned() = std::move(made);
    }
    FyStatSlot() = form;
  }
  return *FyStatSlot();
}

void FreeFyStatFrm() {
  TFyStatFrm* form = FyStatSlot();
  if (form == nullptr) return;
  // Cleared before the form goes, so a GetFyStatFrm call from then on makes a new form instead of
  // returning the dying one.
  FyStatSlot() = nullptr;
  if (FyStatOwned()) {
    FyStatOwned().reset();
  } else {
    form->Release();
  }
}

void RegisterFyStatWindow() {
  search::RegisterSearchDialog("TFyStatFrm", [](int, TSearchResultList&) {
    TFyStatFrm& f = GetFyStatFrm();
    // The form outlives its dialog, so each opening takes the current style and tables again
    // before it is shown.
    f.ApplyStyle();
    (void)f.ShowModal();
    return false;
  });
  // Reads the current services, changes one entry and writes them all back, so the other entries
  // survive. The entry gives null until the form has been made; it does not make it.
  TSearchServices services = SearchServices();
  services.FyStatFrm = []() -> qa::TFyStatFrm* { return FyStatSlot(); };
  SetSearchServices(std::move(services));
}

}  // namespace qa::results
