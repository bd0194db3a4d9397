// The news list grids: a plain draw grid listing the latest information
// messages of a stock (or of the market), asking the quote service for newer
// ones every 300 seconds, whose rows open the news window.
//
// The news window lives with the message windows; it is reached through a
// hook (SetNewsWindowOpener) that the program registers where that window
// is made. Without one a click only logs.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Observer.h"
#include "platform/gfx/Grids.h"

namespace qa {

class TStockData_STKZX;
class TStockServiceThread;
struct RStockInfos_STKZX;

// Opens the news window with (kind, message id, title).
using TNewsWindowOpener = std::function<void(int kind, int32_t id, const std::string& title)>;
void SetNewsWindowOpener(TNewsWindowOpener opener);
const TNewsWindowOpener& NewsWindowOpener();

// Category name of a message (0 "传闻" .. 6 "操作提示"); empty outside.
std::string NewsCategoryName(int32_t category);
// One record of the information cache, decoded: the title (GBK, up to 50
// bytes), the date-time, the category.
struct TNewsMessage {
  int32_t Id = 0;
  std::string Title;
  int32_t Date = 0;  // yyyymmdd
  int32_t Time = 0;  // hhnnss
  int32_t Category = 0;
};
TNewsMessage DecodeNewsMessage(const RStockInfos_STKZX& record);
// The title, or "股票最新" and the category name when the title is empty.
std::string NewsTitleOf(const TNewsMessage& message);

// A draw grid that reports the cell of every click.
class TDrawGridEx2 : public TDrawGrid {
 public:
  virtual void CellClicked(int /*col*/, int /*row*/) {}

 protected:
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
};

class TStockGrid_ZX : public TDrawGridEx2 {
 public:
  TStockGrid_ZX();
  ~TStockGrid_ZX() override;

  virtual void DataChanged(TDataSourceE* /*source*/) {}
  // The ticks of its timer source before the grid may act on one by itself
  // (TDataSourceE::TicksToWait); TDataSourceE::kUntilChange by default.
  virtual int64_t TimerTicksToWait() const;
  virtual void RefreshList() {}

 protected:
  // The listener of the caches and timers the grid follows.
  TDataSourceE& Listener() { return *listener_; }

 private:
  std::unique_ptr<TDataSourceE> listener_;
};

class TStockGrid_STKZX : public TStockGrid_ZX {
 public:
  // Kind 3 follows information cache 0, any other kind cache 1.
  explicit TStockGrid_STKZX(int32_t kind);

  // Not owned; null sends nothing.
  void SetServiceThread(TStockServiceThread* thread) { service_thread_ = thread; }
  // A code other than the cache's becomes the cache's code; a shown grid
  // refreshes.
  virtual void SetCode(int32_t code);
  TStockData_STKZX* Messages() const { return messages_; }
  int32_t Kind() const { return kind_; }
  int RefreshPeriod() const { return refresh_period_; }
  int TickCount() const { return tick_count_; }
  int RequestSize() const { return request_size_; }
  // Message m of a grid row (newest first); false beyond the messages.
  bool MessageOfRow(int row, TNewsMessage& out) const;

  void DataChanged(TDataSourceE* source) override;
  // While visible, the ticks to the next refresh request.
  int64_t TimerTicksToWait() const override;
  void CellClicked(int col, int row) override;

 protected:
  TStockData_STKZX* messages_ = nullptr;
  int32_t kind_;
  int refresh_period_ = 300;
  int tick_count_ = 0;
  int request_size_ = 10;

 private:
  void TimerTick();
  TStockServiceThread* service_thread_ = nullptr;
  TDataSourceE* timer_ = nullptr;
};

// The compact list: at most 10 rows of date, category, title and
// "查看更多...", whose fourth column asks the owner for more.
class TStockGrid_STKZX_X : public TStockGrid_STKZX {
 public:
  using TMoreClickEvent = std::function<void(TStockGrid_STKZX_X& sender, int row)>;
  static constexpr int kMaxRows = 10;

  explicit TStockGrid_STKZX_X(int32_t kind);

  // A new code asks for the latest 10 messages at the next timer tick.
  void SetCode(int32_t code) override;
  void RefreshList() override;
  void CellClicked(int col, int row) override;
  void SetOnMoreClick(TMoreClickEvent h) { on_more_click_ = std::move(h); }

 protected:
  void DrawCell(Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) override;
  void Resize() override;

 private:
  TMoreClickEvent on_more_click_;
};

}  // namespace qa
