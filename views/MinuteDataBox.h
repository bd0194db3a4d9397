// The data box of the intraday chart: a narrow panel in the chart's top-left
// corner listing the values of the minute under the chart's cursor. It keeps
// its own minute list, built like the chart's from the same tick store, and
// follows its subject even while hidden (its picture is painted when shown).
//
// The box owns its panel; while the panel sits on a parent's window control
// that control holds it. REQUIRES: the parent outlives the box, or the box
// is taken off first (SetParentGraph(nullptr)).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/MinuteGraphs.h"

namespace qa {

class TMinuteDataStockGraph : public TMinuteHqStockGraph {
 public:
  static constexpr int kBoxWidth = 66;

  explicit TMinuteDataStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~TMinuteDataStockGraph() override;

  // Keeps the parent and puts the box panel (not the picture) on the
  // parent's window control, at (2, 2).
  void SetParentGraph(TBaseStockGraph* parent) override;
  void SetVisible(bool visible) override;
  bool GetVisible() const override;
  // While the chart under it shows, the box follows every push, hidden or
  // not, so that it shows at once; while that chart hides, a push only marks
  // it behind, and it catches up when it shows or moves to a minute. A box
  // without a chart follows every push.
  bool CanUpdate() const override;
  void Update() override;
  void SetHqData(TStockHqData* store) override;
  void SetDays(int n) override;
  void Redraw() override;
  void Paint() override;

  // The minute whose values the box shows; repaints.
  void ShowMinute(int32_t date, int32_t time);

  // The label texts of the box (for the code and day count).
  std::vector<std::string> Labels() const;
  // The value texts in label order; empty when no record is found.
  std::vector<std::string> Values() const;

  TStockGraphPanel& BoxPanel() const { return *panel_; }
  TBaseStockGraph* BoxParent() const { return box_parent_; }
  int RowCount() const { return row_count_; }
  int LineCount() const { return 2 * row_count_; }
  int32_t CursorDate() const { return cursor_date_; }
  int32_t CursorTime() const { return cursor_time_; }

 private:
  void SizePanel();
  void CatchUp();

  std::unique_ptr<TStockGraphPanel> panel_owned_;  // while the panel has no window parent
  TStockGraphPanel* panel_;
  TBaseStockGraph* box_parent_ = nullptr;
  int row_count_ = 7;
  bool unpainted_ = false;  // hidden since its data or style last changed
  bool behind_ = false;     // pushes came while its chart was hidden
  int32_t cursor_date_ = 0;
  int32_t cursor_time_ = 0;
};

}  // namespace qa
