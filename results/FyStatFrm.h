// dozu图统计表: the server's square and circle counts per level; 工具 › dozu图 › dozu图统计.
// "dozu图统计表" (TFyStatFrm): the server's day, week and month counts of
// squares and circles per level (core/FyStats.h), one tab each ("日线",
// "周线", "月线"), newest first, in a grid of layout "dozu图" whose level
// columns are drawn in the levels' colours. "更新" asks the server for the
// three tables (when the quote line is connected) and refills when they have
// arrived, or says so after 60 s without them; "输出" writes the grid as
// text; "退出" closes.
//
// GUI thread only. Made once (GetFyStatFrm), owned by the screen.
#pragma once

#include <functional>
#include <memory>

#include "chart/SearchServices.h"
#include "platform/gfx/Form.h"

namespace qa {
class TButton;
class TPageControl;
class TPanel;
class TStockGrid;
class TTimer;
}  // namespace qa

namespace qa::results {

class TFyStatFrm : public TForm, public qa::TFyStatFrm {
 public:
  // The column captions.
  static const std::vector<std::string>& Columns();
  static constexpr int kUpdateTimeoutMs = 60000;

  explicit TFyStatFrm(TScreen* screen = nullptr);
  ~TFyStatFrm() override;

  // The current grid style, then a refill.
  void ApplyStyle();
  void Refresh() override { ApplyStyle(); }
  // The rows of the active tab's table.
  void Fill();
  void btnUpdateClick();
  void btnOutputClick();
  // The three tables have arrived.
  void UpdateDone();

  TPageControl& Tabs() const { return *tabs_; }
  TStockGrid& Grid() const { return *grid_; }
  TPanel& ButtonPanel() const { return *buttons_; }
  bool Updating() const { return pending_ > 0; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 private:
  void UpdateTimedOut();
  TPageControl* tabs_ = nullptr;
  TPanel* buttons_ = nullptr;
  std::unique_ptr<TStockGrid> grid_;
  std::unique_ptr<TTimer> timer_;
  int pending_ = 0;
  TCursor saved_cursor_ = 0;
  std::function<void()> on_destroyed_;
};

TFyStatFrm& GetFyStatFrm();
void FreeFyStatFrm();
// "TFyStatFrm" behind the menu and SearchServices().FyStatFrm.
void RegisterFyStatWindow();

}  // namespace qa::results
