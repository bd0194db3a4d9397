// 区间统计: the bars between two chart points; right-drag on the K-line chart, then 区间统计 in the menu that pops up.
// "区间统计": the report on the bars between the two points the user marked
// on a chart by a right-drag (IntervalReport.h), shown from the chart's
// interval menu. Made once; the chart stores its selection in it before the
// menu pops up.
//
// GUI thread only.
#pragma once

#include <array>
#include <string>

#include "chart/ChartItems.h"
#include "chart/SearchServices.h"
#include "platform/gfx/Form.h"
#include "search/IntervalReport.h"

namespace qa {
class TEdit;
}

namespace qa::search {

class TFrmKXQJTJWindow : public TForm {
 public:
  explicit TFrmKXQJTJWindow(TScreen* screen = nullptr);
  ~TFrmKXQJTJWindow() override;

  void SetSelection(const RDataRecord_KXQJTJ& selection) { selection_ = selection; }
  const RDataRecord_KXQJTJ& Selection() const { return selection_; }
  // Caption back to "区间统计", every edit emptied.
  void ClearFields();
  void BuildReport();
  const std::string& FieldText(TIntervalField f) const;

 protected:
  void DoShow() override;

 private:
  RDataRecord_KXQJTJ selection_{};
  std::array<TEdit*, kIvFieldCount> edits_{};
};

TFrmKXQJTJWindow& GetFrmKXQJTJWindow();
void FreeFrmKXQJTJWindow();

// The window behind the chart services' interface.
TFrmKXQJTJ* GetFrmKXQJTJService();

}  // namespace qa::search
