// View kind "highlow KIND LEVEL CODE": the high/low level view of a high
// point (KIND 1) or low point (KIND 2) signal of LEVEL for the stock CODE.
// The statistics lists stay empty until the signal subsystem fills them;
// when the level has no record, a deterministic sample (day spans 5, 10, 20,
// 30 and 60, range columns 0, 3, 5 and 10 %) is put into the list through
// its own interface and standard error says so.
//
// --dump: "title TEXT", "confidence N", "row-label I TEXT" (row 0 at the
// bottom), "col-label K TEXT", "stars I S1 S2".
#include <charconv>
#include <memory>
#include <ostream>
#include <string>

#include "platform/gfx/Form.h"
#include "quote/DywqStatLists.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/HighLowGraph.h"

namespace qa::cli {
namespace {

RSignalRecord_DYWQ_GLTJ_N HighLowViewSample(int kind, int32_t level) {
  RSignalRecord_DYWQ_GLTJ_N rec;
  rec.Level = level;
  rec.Reliability = 35 + (level * 7) % 60;
  const int32_t days[] = {5, 10, 20, 30, 60};
  for (int r = 0; r < 5; ++r) {
    RSignalRecord_DYWQ_GLTJ_1 row;
    row.DayCount = days[r];
    row.RiskLevel = (level + r * 3 + kind) % 9;
    row.ProfitLevel = (level * 2 + r) % 9;
    for (const int32_t range : {0, 3, 5, 10}) {
      const int32_t rise = 300 + ((level * 37 + r * 91 + range * 13) % 600);
      const int32_t fall = 1000 - rise - range * 10;
      row.Cells.push_back({range, rise, fall > 0 ? fall : 0});
    }
    rec.Rows.push_back(std::move(row));
  }
  return rec;
}

class HighLowView : public CliView {
 public:
  HighLowView(ViewBuildContext& ctx, uint8_t kind, int32_t level, const std::string& code) {
    graph_.PlaceOn(&ctx.form);
    graph_.SetAlign(TAlign::kClient);
    graph_.SetStyle(ctx.style);
    graph_.SetCode(code);
    graph_.SetSignal(kind, level);
  }
  ~HighLowView() override { graph_.PlaceOn(nullptr); }

  void Dump(std::ostream& out) const override {
    const THighLowImage& image = graph_.HighLowImage();
    out << "title " << image.Title() << '\n' << "confidence " << image.Confidence() << '\n';
    for (size_t i = 0; i < image.RowLabels().size(); ++i) out << "row-label " << i << ' ' << image.RowLabels()[i] << '\n';
    for (size_t k = 0; k < image.ColumnLabels().size(); ++k) {
      out << "col-label " << k << ' ' << image.ColumnLabels()[k] << '\n';
    }
    for (size_t i = 0; i < image.Stars1().size(); ++i) {
      out << "stars " << i << ' ' << image.Stars1()[i] << ' ' << image.Stars2()[i] << '\n';
    }
  }

 private:
  THighLowGraph graph_;
};

bool ParseHighLowInt(const std::string& v, int lo, int hi, int& out) {
  return std::from_chars(v.data(), v.data() + v.size(), out).ptr == v.data() + v.size() && out >= lo && out <= hi;
}

}  // namespace

std::unique_ptr<CliView> BuildHighLowView(ViewBuildContext& ctx, std::span<const std::string> args,
                                          std::string& error) {
  int kind = 0;
  int level = 0;
  if (args.size() != 3 || !ParseHighLowInt(args[0], 1, 2, kind) || !ParseHighLowInt(args[1], 1, 2600, level)) {
    error = "highlow wants KIND (1 high, 2 low) LEVEL (1 to 2600) CODE";
    return nullptr;
  }
  TDataList_DYWQ_GLTJ_N* list = GetDywqStatList().FindByKind(kind);
  if (list != nullptr && list->FindRecord(level) == nullptr) {
    ctx.err << "qa-cli: no statistics of kind " << kind << " level " << level << ": a sample record\n";
    list->Put(HighLowViewSample(kind, level));
  }
  (void)EnsureViewStock(args[2], ctx.err);
  return std::make_unique<HighLowView>(ctx, static_cast<uint8_t>(kind), level, args[2]);
}

}  // namespace qa::cli
