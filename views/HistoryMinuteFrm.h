// The history-minute window ("历史分时图"): the minute chart and the trade
// list of one past trading day of a stock, opened modally from a day bar of
// the K-line views. The day comes from today's tick store (today), from the
// tick-history cache, or is asked of the quote server (the day's ticks, its
// type-114 signals and its intraday highs and lows); replies arrive as
// messages 1708 (ticks), 1721 (signals) and 1723 (highs and lows).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/StockType.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "views/BaseView.h"

namespace qa {

class TCompositeStockGraph;
class TSplittreStockGraph;
class TMinuteDataStockGraph;
class TMinuteLineStockGraph;
class TStockGraph_FBHQ_B;
class TStockHqData;
class TDataList_DYWQ_ZB_C;
class TStatusBar;
class TObserver;

inline constexpr uint32_t kMsgHistoryTicks = 1708;
inline constexpr uint32_t kMsgHistorySignals = 1721;
inline constexpr uint32_t kMsgHistoryHighLow = 1723;
inline constexpr int kHistoryFormWidth = 642;
inline constexpr int kHistoryFormHeight = 419;
inline constexpr int kHistoryTradeListWidth = 200;
inline constexpr int32_t kHistorySignalType = 114;

// The minute chart and trade list of the window (view kind 6).
class TStockView_LSFS : public TBaseView {
 public:
  explicit TStockView_LSFS(TWinControl* owner);
  ~TStockView_LSFS() override;

  // Hands the day's ticks to the graphs (each keeps a copy); null clears.
  void ShowTicks(TStockHqData* store);
  bool ShowsData() const { return shows_data_; }
  // Trade list cleared, chart cursor off.
  void ResetView();
  // The intraday high/low points the chart marks (not owned; null: the
  // data manager's points of today).
  void SetHighLowPoints(const TDataList_DYWQ_ZB_C* points);

  void Refresh() override;
  void ApplyStyle() override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  bool KeyPress(char32_t key) override;

  TMinuteLineStockGraph& MinuteChart() const { return *chart_; }
  TStockGraph_FBHQ_B& TradeList() const { return *trades_; }

 private:
  std::unique_ptr<TCompositeStockGraph> frame_;
  std::unique_ptr<TCompositeStockGraph> client_;
  std::unique_ptr<TCompositeStockGraph> right_;
  std::unique_ptr<TMinuteDataStockGraph> data_box_;
  std::unique_ptr<TMinuteLineStockGraph> chart_;
  std::unique_ptr<TStockGraph_FBHQ_B> trades_;
  std::unique_ptr<TSplittreStockGraph> splitter_;
  bool shows_data_ = false;
};

// Where the window's requests go; the program's default is the quote
// service thread.
class IHistoryDayService {
 public:
  virtual ~IHistoryDayService() = default;
  virtual bool Connected() = 0;
  virtual void RequestDayTicks(HWND window, int32_t code, int32_t date) = 0;
  virtual void RequestDaySignals(HWND window, int32_t code, int32_t date) = 0;
  virtual void RequestDayHighLow(HWND window, int32_t code, int32_t date) = 0;
};

// What the history-minute window shows and asks, on any host window: the
// status bar at the host's bottom, the view filling the rest, and a
// message window of its own for the replies.
class THistoryDayPanel {
 public:
  using CaptionEvent = std::function<void(const std::string& caption)>;
  explicit THistoryDayPanel(TWinControl* host);
  ~THistoryDayPanel();
  THistoryDayPanel(const THistoryDayPanel&) = delete;
  THistoryDayPanel& operator=(const THistoryDayPanel&) = delete;

  // Takes the bar's code, date and previous close, resets the view, clears
  // the status, sets the caption, loads the day and asks for it when
  // needed.
  void ShowHistoryDay(const RDataRecord_STK_DAY& bar);
  // Loads the day into the view (today's store, the cache, or nothing).
  void LoadDay();
  // Shows the view (redraws held meanwhile).
  void ShowView();
  // Messages 1708, 1721 and 1723, while `visible`.
  void HandleReply(uint32_t msg, bool visible);

  // Null: the service thread (SetServiceThread); not owned.
  void SetService(IHistoryDayService* service) { service_ = service; }
  void SetServiceThread(TStockServiceThread* thread);
  void SetOnCaption(CaptionEvent e) { on_caption_ = std::move(e); }
  // Where the replies are posted.
  HWND ReplyWindow() const { return reply_window_; }

  const std::string& StatusText() const;
  const std::string& CaptionText() const { return caption_; }
  TStockView_LSFS& View() const { return *view_; }
  int32_t Code() const { return code_; }
  int32_t Date() const { return date_; }
  // The high/low points of a past day shown (read from that day's file).
  const TDataList_DYWQ_ZB_C& DayPoints() const { return *points_; }

 private:
  void SetCaptionFor(const std::string& suffix);
  void RequestDay();
  bool DayCached() const;
  int32_t Today() const;
  IHistoryDayService* Service();

  TStatusBar* status_;
  std::unique_ptr<TStockView_LSFS> view_;
  std::unique_ptr<TDataList_DYWQ_ZB_C> points_;
  std::unique_ptr<TObserver> tick_observer_;
  std::unique_ptr<IHistoryDayService> own_service_;
  IHistoryDayService* service_ = nullptr;
  CaptionEvent on_caption_;
  std::string caption_;
  bool visible_ = false;
  HWND reply_window_ = 0;
  MessageLoop* loop_ = nullptr;
  int32_t code_ = 0;
  int32_t date_ = 0;
  int32_t prev_close_ = 0;
};

class TFrmLSFS : public TForm {
 public:
  explicit TFrmLSFS(TScreen* screen = nullptr);
  ~TFrmLSFS() override;

  void ShowHistoryDay(const RDataRecord_STK_DAY& bar) { day_->ShowHistoryDay(bar); }
  // The window shown modally (redraws held while the view is prepared).
  TModalResult ShowDay();
  THistoryDayPanel& Day() const { return *day_; }
  const std::string& StatusText() const { return day_->StatusText(); }
  void SetService(IHistoryDayService* service) { day_->SetService(service); }
  void SetServiceThread(TStockServiceThread* thread) { day_->SetServiceThread(thread); }

 private:
  std::unique_ptr<THistoryDayPanel> day_;
};

// The window of the run (made on first use) and its end.
TFrmLSFS& FrmLSFS();
void FreeFrmLSFS();
// Opens the window for a day bar (the K-line views' history hook).
void OpenHistoryDayWindow(TWinControl* owner, TStockServiceThread* thread, const RDataRecord_STK_DAY& bar);
void RegisterHistoryDayWindow();

}  // namespace qa
