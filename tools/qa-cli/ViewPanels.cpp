// View kind "panels CODE": the 250-pixel column of side panels the K-line
// stock view stacks beside its chart (title 40, order imbalance 20, five
// asks 100, five bids 100, quote table 200, then industry and pivot
// levels), or for an index the index column (title, index quote table,
// advancers and decliners, counts by change range, the main indexes).
//
// Data: the real-time store's quote of the code. When it holds none (no
// server in this command), a deterministic local quote is put in, with
// up/down and change-range counts, and stderr says so. --dump prints one
// line per drawn row: "row GRAPH N LEFT-LABEL LEFT-VALUE RIGHT-LABEL
// RIGHT-VALUE" (texts with spaces quoted, empty ones as "").
#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "platform/Text.h"
#include "platform/gfx/Form.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/SidePanel.h"

namespace qa::cli {
namespace {

constexpr int kColumnWidth = 250;

std::string Field(const std::string& s) {
  if (s.empty()) return "\"\"";
  if (s.find(' ') != std::string::npos) return "\"" + s + "\"";
  return s;
}

void PutName(RRealTimeRecord& r, const char* utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  std::memcpy(r.name, gbk.data(), std::min(gbk.size(), sizeof(r.name)));
}

// A local quote for the code (and the main indexes), the market's counts.
// True when it made the data manager.
bool EnsureQuote(int32_t code, bool index, std::ostream& err) {
  TRealTimeData& rt = GetRealTimeData();
  if (rt.FindByCode(code) != nullptr) return false;
  err << "qa-cli: no quote held for the code; drawing a local sample quote\n";
  if (rt.Date() <= 0) rt.SetDate(20240102);
  if (rt.Time() <= 0) rt.SetTime(103000);
  RRealTimeRecord q;
  q.code = code;
  PutName(q, index ? "样本指数" : "样本股份");
  q.prev_close = 10000;
  q.open = 10020;
  q.high = 10180;
  q.low = 9950;
  q.last = 10120;
  for (int i = 0; i < 5; ++i) {
    q.bids[i] = {10110 - 10 * i, 12000 + 3100 * i};
    q.asks[i] = {10120 + 10 * i, 9000 + 2700 * i};
  }
  q.volume = 4567800;
  q.amount = 46123400;
  q.inner_volume = 2100000;
  q.outer_volume = 2467800;
  rt.Update(q, false);
  if (index) {
    const char* names[] = {"上证指数", "深证成指"};
    const int32_t codes[] = {490001, 399001};
    for (int i = 0; i < 2; ++i) {
      if (rt.FindByCode(codes[i]) != nullptr) continue;
      RRealTimeRecord r = q;
      r.code = codes[i];
      PutName(r, names[i]);
      rt.Update(r, false);
    }
    RStockUpDownCounts counts;
    const int32_t sample[6] = {1204, 866, 97, 1630, 1012, 141};
    std::copy(std::begin(sample), std::end(sample), std::begin(counts.counts));
    GetStockUpDownCount().SetCounts(counts);
    RDataRecords_SLTJ_ZDF rec{};
    rec.date = rt.Date();
    const uint16_t ranges[10] = {42, 11, 95, 37, 210, 88, 405, 240, 1460, 1180};
    std::memcpy(rec.values, ranges, sizeof(ranges));
    const bool made = DataManagerIfAny() == nullptr;
    DataManager().GetStockData_SLTJ_ZDF()->Set(rec);
    return made;
  }
  return false;
}

class PanelsView : public CliView {
 public:
  PanelsView(ViewBuildContext& ctx, const std::string& code, bool index, bool own_data_manager)
      : own_data_manager_(own_data_manager) {
    root_.PlaceOn(&ctx.form);
    root_.SetAlign(TAlign::kLeft);
    root_.SetWidth(kColumnWidth);
    auto add = [&](std::unique_ptr<TBorderLineStockGraph> p, int height) {
      p->SetParentGraph(&root_);
      p->SetLeft(0);
      p->SetTop(top_);
      p->SetWidth(kColumnWidth);
      p->SetHeight(height);
      top_ += height;
      panels_.push_back(std::move(p));
    };
    if (index) {
      add(std::make_unique<TStockGraph_Title_TS>(), 40);
      add(std::make_unique<TZsDetailRealStockGraph>(), 100);
      add(std::make_unique<TUpDownCountStockGraph>(), 120);
      add(std::make_unique<TStockGraph_SLTJ_ZDF>(), 200);
      add(std::make_unique<TZsListStockGraph>(), 300);
    } else {
      add(std::make_unique<TStockGraph_Title_TS>(), 40);
      add(std::make_unique<TEntrustRealStockGraph>(), 20);
      add(std::make_unique<TSellRealStockGraph>(), 100);
      add(std::make_unique<TBuyRealStockGraph>(), 100);
      add(std::make_unique<TDetailRealStockGraph>(), 200);
      add(std::make_unique<TStockGraph_XGSJ>(), 6 * 18);
    }
    for (auto& p : panels_) {
      p->SetStyle(ctx.style);
      p->SetCode(code);
      p->Redraw();
    }
  }
  ~PanelsView() override {
    for (auto& p : panels_) p->SetParentGraph(nullptr);
    panels_.clear();
    if (own_data_manager_) FreeDataManager();
  }

  void Dump(std::ostream& out) const override {
    for (const auto& p : panels_) {
      for (const TSidePanelRow& r : p->Rows()) {
        out << "row " << p->GraphName() << ' ' << r.row << ' ' << Field(r.label1) << ' ' << Field(r.value1) << ' '
            << Field(r.label2) << ' ' << Field(r.value2) << '\n';
      }
    }
  }

 private:
  TCompositeStockGraph root_;
  std::vector<std::unique_ptr<TBorderLineStockGraph>> panels_;
  int top_ = 0;
  bool own_data_manager_;
};

}  // namespace

std::unique_ptr<CliView> BuildPanelsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                         std::string& error) {
  std::string code;
  for (const std::string& a : args) {
    if (code.empty() && a.rfind("--", 0) != 0) {
      code = a;
    } else {
      error = "unknown argument " + a;
      return nullptr;
    }
  }
  const int32_t n = CodeOfText(code);
  if (n <= 0) {
    error = "panels wants a stock or index code";
    return nullptr;
  }
  code = FormatCode6(n);
  const bool index = IsIndexCodeText(code, kIndexKindAll);
  const bool made = EnsureQuote(n, index, ctx.err);
  return std::make_unique<PanelsView>(ctx, code, index, made);
}

}  // namespace qa::cli
