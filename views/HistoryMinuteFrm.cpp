/*
 * Shows the minute chart and trade list of one stock on one day in a single, reused modal window.
 * OpenHistoryDayWindow hands a daily bar to the form's panel, which shows what is stored locally
 * and asks the service for the rest. Replies arrive as messages at the panel's own reply window
 * and lead to a reload or a repaint. The current day takes another path: it comes from the live
 * tick store, follows its updates and is not requested. The service thread has to be set before
 * the day, because choosing a day sends the requests at once.
 */
#include "views/HistoryMinuteFrm.h"

#include <cstdio>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/Observer.h"
#include "core/RecordConverters.h"
#include "core/SignalList.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/gfx/ComCtrls.h"
#include "quote/DywqProtocols.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/JsonProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "views/MinuteDataBox.h"
#include "views/MinuteGraphs.h"
#include "views/MinuteOverlays.h"
#include "views/StockGraph.h"
#include "views/ImageView.h"
#include "views/TickList.h"

namespace qa {

// ---- TStockView_LSFS ----------------------------------------------------------------------------

TStockView_LSFS::TStockView_LSFS(TWinControl* owner) : TBaseView(owner) {
  // The frame fills the display panel and holds the trade list at the right, the splitter and the
  // chart area. The composites are given plain pointers while the unique_ptr members own the
  // graphs, so the destructor has to take them down in order.
  SetViewKind(6);
  frame_ = std::make_unique<TCompositeStockGraph>();
  frame_->PlaceOn(&DisplayPanel());
  frame_->SetAlign(TAlign::kClient);

  right_ = std::make_unique<TCompositeStockGraph>();
  right_->SetAlign(TAlign::kRight);
  right_->SetWidth(kHistoryTradeListWidth);
  frame_->AddGraph(right_.get());

  splitter_ = std::make_unique<TSplittreStockGraph>();
  splitter_->SetAlign(TAlign::kRight);
  // Both align right; starting one pixel left of the list puts the splitter on the chart's side of
  // it.
  splitter_->SetLeft(right_->GetLeft() - 1);
  splitter_->SetOnMoved([this](TControl&) { Refresh(); });
  frame_->AddGraph(splitter_.get());

  client_ = std::make_unique<TCompositeStockGraph>();
  client_->SetAlign(TAlign::kClient);
  frame_->AddGraph(client_.get());

  chart_ = std::make_unique<TMinuteLineStockGraph>();
  client_->AddGraph(chart_.get());
  chart_->SetAlign(TAlign::kClient);
  data_box_ = std::make_unique<TMinuteDataStockGraph>();
  client_->AddGraph(data_box_.get());
  data_box_->SetVisible(false);
  chart_->DataBox = data_box_.get();
  // A signal picture under the resting mouse shows its hint in the view's
  // hint box (its title over its text, in its colour).
  chart_->OnSignalHint = [this](TMinuteLineStockGraph&, int screen_x, const std::string& title, TColor color,
                                const std::string& text, int screen_y) {
    ShowHint(text, title, screen_x, screen_y, color);
  };
  chart_->OnHideHint = [this] { HideHint(); };

  trades_ = std::make_unique<TStockGraph_FBHQ_B>();
  right_->AddGraph(trades_.get());
  trades_->SetAlign(TAlign::kClient);
}

TStockView_LSFS::~TStockView_LSFS() {
  // The data box is freed before the chart, so the chart's pointer to it is cleared first. The
  // graphs then go before the composites that hold them.
  chart_->DataBox = nullptr;
  trades_.reset();
  data_box_.reset();
  chart_.reset();
  client_.reset();
  splitter_.reset();
  right_.reset();
  frame_.reset();
}

// A null store empties all three graphs. shows_data_ records the result, so LoadDay clears a view
// only when it shows something.
void TStockView_LSFS::ShowTicks(TStockHqData* store) {
  data_box_->SetHqData(store);
  chart_->SetHqData(store);
  trades_->SetHqData(store);
  shows_data_ = store != nullptr;
}

// Drops only the trades and the cursor. The chart and shows_data_ stay as they are, so the LoadDay
// that follows still replaces or clears the old picture.
void TStockView_LSFS::ResetView() {
  trades_->SetHqData(nullptr);
  (void)chart_->HideCursor();
}

void TStockView_LSFS::SetHighLowPoints(const TDataList_DYWQ_ZB_C* points) {
  // Marks of another type make the cast null, and the points are then ignored.
  if (auto* marks = dynamic_cast<TMinuteSignalMarks*>(&chart_->SignalMarks())) marks->SetHighLowSource(points);
}

void TStockView_LSFS::Refresh() {
  TBaseView::Refresh();
  if (IsVisible()) frame_->Redraw();
}

void TStockView_LSFS::ApplyStyle() {
  TBaseView::ApplyStyle();
  frame_->SetStyleAll(GlobalIndicatorParams());
}

void TStockView_LSFS::KeyDown(uint16_t key, TShiftState shift) {
  frame_->KeyDown(key, shift);
  DisplayPanel().Update();  // paints only; queued messages wait for the loop
}

// Escape (27) counts as handled whether or not a cursor was showing; other keys are left to the
// caller.
bool TStockView_LSFS::KeyPress(char32_t key) {
  if (key != 27) return false;
  (void)chart_->HideCursor();
  return true;
}

// ---- TFrmLSFS -----------------------------------------------------------------------------------

namespace {

// Turns the panel's three requests into calls on the thread's protocols, passing on the window
// that is to get the reply. It keeps a reference, so the thread must outlive it.
class ThreadHistoryService final : public IHistoryDayService {
 public:
  explicit ThreadHistoryService(TStockServiceThread& thread) : thread_(thread) {}
  bool Connected() override { return thread_.IsConnected(); }
  void RequestDayTicks(HWND window, int32_t code, int32_t date) override {
    thread_.Protocols().HQ_STK().RequestForWindow(window, code, date);
  }
  void RequestDaySignals(HWND window, int32_t code, int32_t date) override {
    thread_.Protocols().DYWQ_ZB_A().Request(window, kHistorySignalType, 0, 0, code, date, date, 0, false, 1);
  }
  void RequestDayHighLow(HWND window, int32_t code, int32_t date) override {
    thread_.Protocols().GDD_FST().Request(window, FormatCode6(code), date, true, 0);
  }
  TStockServiceThread* Thread() const { return &thread_; }

 private:
  TStockServiceThread& thread_;
};

// The holder starts out null; FrmLSFS fills it and FreeFrmLSFS empties it.
std::unique_ptr<TFrmLSFS>& Instance() {
  static std::unique_ptr<TFrmLSFS> form;
  return form;
}

}  // namespace

THistoryDayPanel::THistoryDayPanel(TWinControl* host) : points_(std::make_unique<TDataList_DYWQ_ZB_C>()) {
  auto status = std::make_unique<TStatusBar>();
  status->SetAlign(TAlign::kBottom);
  status->SetHeight(19);
  status->SetSimplePanel(true);
  status_ = static_cast<TStatusBar*>(host->InsertControl(std::move(status)));
  view_ = std::make_unique<TStockView_LSFS>(host);
  tick_observer_ = std::make_unique<TObserver>(&GetHqDataStore());
  // Store updates count only once a day has been chosen and while the panel is on screen.
  tick_observer_->on_update_ = [this](TObserver*) {
    if (visible_ && view_->DisplayPanel().Showing()) LoadDay();
  };
  loop_ = MessageLoop::Current();
  // Without a message loop on this thread no reply window is registered.
  if (loop_ != nullptr) {
    reply_window_ = loop_->RegisterWindow([this](Message& m) {
      HandleReply(m.msg, view_->DisplayPanel().Showing());
      return int64_t{0};
    });
  }
}

THistoryDayPanel::~THistoryDayPanel() {
  // The reply window and the observer go first, since both callbacks use view_.
  if (loop_ != nullptr && reply_window_ != 0) loop_->CloseWindow(reply_window_);
  tick_observer_.reset();
  view_.reset();
}

void THistoryDayPanel::SetServiceThread(TStockServiceThread* thread) {
  // An adapter already bound to this thread is kept. Otherwise it is dropped, as it refers to the
  // former thread, and Service() builds a new one on demand.
  if (thread == view_->ServiceThread() && own_service_) return;
  view_->SetServiceThread(thread);
  own_service_.reset();
}

// A service set from outside takes precedence over the thread's adapter. The result is null when
// there is neither a service nor a thread, so callers must check it.
IHistoryDayService* THistoryDayPanel::Service() {
  if (service_ != nullptr) return service_;
  TStockServiceThread* thread = view_->ServiceThread();
  if (thread == nullptr) return nullptr;
  if (!own_service_) own_service_ = std::make_unique<ThreadHistoryService>(*thread);
  return own_service_.get();
}

const std::string& THistoryDayPanel::StatusText() const { return status_->SimpleText(); }

// The date of the quote data, not the computer's clock, decides which day is live.
int32_t THistoryDayPanel::Today() const { return GetRealTimeData().Date(); }

bool THistoryDayPanel::DayCached() const {
  const TTickHistorySource& source = TickHistorySource();
  return source.Available && source.Available(code_, date_);
}

// The suffix follows the date directly. A stock the manager does not know gets the general title,
// without the suffix.
void THistoryDayPanel::SetCaptionFor(const std::string& suffix) {
  TStock* stock = GetStockManager().FindStockByIntCode(code_);
  if (stock == nullptr) {
    caption_ = "历史分时图";
  } else {
    caption_ = FormatCode6(code_) + "(" + stock->Name() + ") " + std::to_string(date_) + suffix;
  }
  if (on_caption_) on_caption_(caption_);
}

void THistoryDayPanel::ShowHistoryDay(const RDataRecord_STK_DAY& bar) {
  code_ = bar.code;
  // Bars without a positive date fall back on key_date.
  date_ = bar.date > 0 ? bar.date : bar.key_date;
  prev_close_ = bar.base.prev_close;
  visible_ = true;
  view_->ResetView();
  status_->SetSimpleText("");
  SetCaptionFor("");
  // What is stored locally appears first; RequestDay then does nothing if the day is already
  // cached.
  LoadDay();
  RequestDay();
}

// Tries the live store for today, then the local cache, and otherwise clears the view. It can run
// repeatedly for the same day, as store updates and replies call it again.
void THistoryDayPanel::LoadDay() {
  if (code_ <= 0 || date_ <= 0) return;
  if (date_ == Today()) {
    view_->SetHighLowPoints(nullptr);  // today's points of the data manager
    view_->ShowTicks(GetHqDataStore().FindByCode(code_));
    return;
  }
  if (DayCached()) {
    // The day's high/low points come from the file their reply wrote.
    std::vector<RDataRecords_DYWQ_ZB_C> points;
    const std::string path = GetGddFileName(code_, date_);
    // A missing file is no error and means no points were read; a failed read is logged, and the
    // ticks are still loaded.
    if (FileExists(path) && !ReadDywqZbCFile(path, points)) WriteLog("历史分时图: cannot read " + path);
    MergeDywqZbCRecords(*points_, points, kZbCOrderFull, false);
    view_->SetHighLowPoints(points_.get());
    TStockHqData day;
    day.SetCode(code_);
    day.SetCodeText(FormatCode6(code_));
    day.SetPrevClose(prev_close_);
    day.SetDisplayDate(date_);
    if (TickHistorySource().LoadInto && TickHistorySource().LoadInto(code_, date_, day)) {
      view_->ShowTicks(&day);  // each graph keeps its own copy
      return;
    }
  }
  // Reached when the day is not cached or its ticks could not be loaded. An already empty view is
  // left alone.
  if (view_->ShowsData()) {
    points_->Clear();
    view_->ShowTicks(nullptr);
  }
}

void THistoryDayPanel::RequestDay() {
  IHistoryDayService* svc = Service();
  if (svc == nullptr || !svc->Connected()) return;
  // Today comes from the live store and a cached day is complete enough to show, so neither is
  // requested.
  if (code_ <= 0 || date_ <= 0 || date_ == Today() || DayCached()) return;
  status_->SetSimpleText(conv::Format("正在请求%d数据", {date_}));
  // The three replies share one window and are told apart by message number, so HandleReply does
  // not depend on their order.
  svc->RequestDayTicks(reply_window_, code_, date_);
  svc->RequestDaySignals(reply_window_, code_, date_);
  svc->RequestDayHighLow(reply_window_, code_, date_);
}

// Replies that arrive while the panel is hidden are dropped. The others act on the current code_
// and date_, as the message number is all that is passed in.
void THistoryDayPanel::HandleReply(uint32_t msg, bool visible) {
  if (!visible) return;
  switch (msg) {
    case kMsgHistoryTicks:
      LoadDay();
      // The cache, not the message, tells whether the day has data: if it is still absent after
      // the reply, status and caption say so.
      if (DayCached()) {
        status_->SetSimpleText(conv::Format("%d数据接收完毕", {date_}));
      } else {
        status_->SetSimpleText(conv::Format("%d无历史数据", {date_}));
        SetCaptionFor("无数据");
      }
      break;
    case kMsgHistorySignals:
      view_->Refresh();
      break;
    case kMsgHistoryHighLow:
      LoadDay();
      break;
    default:
      break;
  }
}

void THistoryDayPanel::ShowView() {
  // Kind, style and order change inside one update bracket; each BeginUpdate needs its EndUpdate.
  view_->BeginUpdate();
  view_->SetViewKind(6);
  view_->SetVisible(true);
  view_->ApplyStyle();
  view_->Refresh();
  view_->BringToFront();
  view_->EndUpdate();
}

TFrmLSFS::TFrmLSFS(TScreen* screen) : TForm(screen) {
  SetCaption("历史分时图");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(kHistoryFormWidth, kHistoryFormHeight);
  // Lets the form see keys before the focused control does, which the two handlers below rely on.
  SetKeyPreview(true);
  day_ = std::make_unique<THistoryDayPanel>(this);
  day_->SetOnCaption([this](const std::string& caption) { SetCaption(caption); });
  SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) {
    // Space closes the window: a modal form ends through its result, any other through Close.
    // Zeroing the key stops it from going further.
    if (key == kVkSpace) {
      key = 0;
      if (Modal()) {
        SetModalResult(kMrCancel);
      } else {
        Close();
      }
      return;
    }
    day_->View().KeyDown(key, shift);
  });
  SetOnKeyPress([this](TControl&, char32_t& key) {
    if (day_->View().KeyPress(key)) key = 0;
  });
}

// The panel's view sits on the form's controls, so it is released while the form still exists.
TFrmLSFS::~TFrmLSFS() { day_.reset(); }

TModalResult TFrmLSFS::ShowDay() {
  day_->ShowView();
  return ShowModal();
}

// Built on first use and then kept, so closing the window does not destroy it.
TFrmLSFS& FrmLSFS() {
  std::unique_ptr<TFrmLSFS>& f = Instance();
  if (!f) f = std::make_unique<TFrmLSFS>();
  return *f;
}

// References obtained from FrmLSFS end here; the next call to it builds a new form.
void FreeFrmLSFS() { Instance().reset(); }

// Returns only after the window is closed. The requests go out before it is shown, and their
// replies are handled while the modal loop runs.
void OpenHistoryDayWindow(TWinControl* owner, TStockServiceThread* thread, const RDataRecord_STK_DAY& bar) {
  (void)owner;
  TFrmLSFS& form = FrmLSFS();
  form.SetServiceThread(thread);
  form.ShowHistoryDay(bar);
  (void)form.ShowDay();
}

void RegisterHistoryDayWindow() { SetOpenHistoryDay(OpenHistoryDayWindow); }

}  // namespace qa
