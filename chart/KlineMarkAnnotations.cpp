/*
 * Turns a stock's stored event marks into chart annotations: the code text becomes a number, the
 * marks are loaded and copied, empty texts are filled, and fixed-width fields become strings.
 */
#include "chart/KlineMarkAnnotations.h"

#include <vector>

#include "core/RecordList.h"
#include "core/StockCode.h"
#include "platform/Text.h"
#include "quote/SignalLabels.h"

namespace qa {

void LoadKlineMarkAnnotations(std::string_view code, TBarAnnotations& out) {
  out.clear();
  const int32_t number = CodeOfText(code);
  if (number <= 0) return;
  TDataList_KXBZ list;
  LoadKlineMarks(number, list);
  std::vector<RDataRecords_KXBZ> marks;
  marks.reserve(static_cast<size_t>(list.Count()));
  // Copied by value because the text filling below writes into the marks, and the list's own
  // entries should stay untouched.
  for (const RDataRecords_KXBZ* m : list.Entries()) marks.push_back(*m);
  FillKlineMarkTexts(marks);
  out.reserve(marks.size());
  for (const RDataRecords_KXBZ& m : marks) {
    TBarAnnotation a;
    a.Date = m.date;
    a.Kind = m.kind;
    a.Tag = ReadFixedField(m.short_text);
    a.Color = static_cast<TColor>(m.color);
    a.Title = ReadFixedField(m.title);
    a.Text = ReadFixedField(m.description);
    out.push_back(std::move(a));
  }
}

void InstallKlineMarkAnnotations() {
  // Starts from the current hooks since SetChartServices takes the whole set.
  TChartServices services = ChartServices();
  services.LoadBarAnnotations = LoadKlineMarkAnnotations;
  SetChartServices(std::move(services));
}

}  // namespace qa
