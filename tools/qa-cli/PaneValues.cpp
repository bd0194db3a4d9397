#include "tools/qa-cli/PaneValues.h"

#include <functional>

#include "chart/ClassicPanes.h"
#include "chart/FormulaPanes.h"
#include "chart/OscillatorPanes.h"
#include "chart/StockCalculateKLineBase.h"
#include "chart/VolumePanes.h"
#include "core/StockCode.h"
#include "platform/Delphi.h"

namespace qa::cli {
namespace {

using Cell = std::function<std::string(int bar)>;

struct Column {
  std::string name;
  Cell cell;
};

std::string Fixed(double v, int decimals) { return delphi::FormatFixed(v, decimals); }

std::string Trimmed(std::string s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool PaneValueTable(TStockCalculate& pane, TPaneTable& table) {
  table = {};
  const TDayList* bars = pane.DisplayedBars();
  const RDataRecord_ZBCS& p = pane.IndicatorParams();
  std::vector<Column> cols;
  auto bar_of = [bars](int b) -> const RDataRecord_STK_DAY& { return *(*bars)[static_cast<size_t>(b)]; };
  auto line = [&pane](int n) { return [&pane, n](int b) { return pane.GetLineValue(b, n); }; };
  const std::string price_format(pane.PriceFormat());
  auto price = [price_format](double thousandths) { return delphi::Format(price_format, {thousandths / 1000}); };

  auto volume_lines = [&](bool amount) {
    for (int i = 0; i < kMALineCount; ++i) {
      if (p.VolumeMALines.Days[i] == 0) continue;
      auto value = line(i);
      cols.push_back({"MA" + std::to_string(p.VolumeMALines.Days[i]), [=, &bar_of](int b) {
                        const int32_t code = bar_of(b).code;
                        return amount ? FormatAmountOfCode(code, false, 0, value(b))
                                      : FormatVolumeOfCode(code, false, 0, value(b));
                      }});
    }
  };

  if (auto* kpl = dynamic_cast<TStockCalculate_VOL*>(&pane)) {
    if (kpl->IsValid()) {
      cols.push_back({"量", [kpl](int b) { return Fixed(kpl->Series()[static_cast<size_t>(b)], 0); }});
      for (int i = 0; i < kMALineCount; ++i) {
        if (p.VolumeMALines.Days[i] == 0) continue;
        auto value = line(i);
        cols.push_back({"MA" + std::to_string(p.VolumeMALines.Days[i]), [value](int b) { return Fixed(value(b), 0); }});
      }
    }
  } else if (auto* v = dynamic_cast<TStockCalculateAmount_V*>(&pane)) {
    cols.push_back({"量(虚)", [v, &bar_of](int b) {
                      return b == v->VirtualBar() && v->VirtualVolume() > 0
                                 ? FormatVolumeOfCode(bar_of(b).code, false, 0, static_cast<double>(v->VirtualVolume()))
                                 : std::string("-");
                    }});
    cols.push_back({"量", [&bar_of](int b) {
                      return FormatVolumeOfCode(bar_of(b).code, false, 0, static_cast<double>(bar_of(b).base.volume));
                    }});
    volume_lines(false);
  } else if (dynamic_cast<TStockCalculateAmount*>(&pane) != nullptr) {
    cols.push_back({"量", [&bar_of](int b) {
                      return FormatVolumeOfCode(bar_of(b).code, false, 0, static_cast<double>(bar_of(b).base.volume));
                    }});
    volume_lines(false);
  } else if (dynamic_cast<TStockCalculateMoney*>(&pane) != nullptr) {
    cols.push_back({"金额", [&bar_of](int b) {
                      return FormatAmountOfCode(bar_of(b).code, false, 0, static_cast<double>(bar_of(b).base.amount));
                    }});
    volume_lines(true);
  } else if (dynamic_cast<TStockCalculateMacd*>(&pane) != nullptr) {
    const char* names[] = {"DIF", "MACD", "BAR"};
    for (int i = 0; i < 3; ++i) {
      auto value = line(i);
      cols.push_back({names[i], [value](int b) { return Fixed(value(b) / 1000, 3); }});
    }
  } else if (dynamic_cast<TStockCalculateKDJ*>(&pane) != nullptr) {
    const char* names[] = {"K", "D", "J"};
    for (int i = 0; i < 3; ++i) {
      auto value = line(i);
      cols.push_back({names[i], [value](int b) { return Fixed(value(b), 2); }});
    }
  } else if (dynamic_cast<TStockCalculateRSI*>(&pane) != nullptr) {
    for (int i = 0; i < kRsiLineCount; ++i) {
      if (p.RsiLines.Days[i] == 0) continue;
      auto value = line(i);
      cols.push_back({"RSI" + std::to_string(p.RsiLines.Days[i]), [value](int b) { return Fixed(value(b), 3); }});
    }
  } else if (dynamic_cast<TStockCalculateWMS*>(&pane) != nullptr) {
    auto value = line(0);
    cols.push_back({"WMS", [value](int b) { return Fixed(value(b), 2); }});
  } else if (dynamic_cast<TStockCalculateBoll*>(&pane) != nullptr) {
    const char* names[] = {"MB", "UP", "DOWN"};
    for (int i = 0; i < 3; ++i) {
      auto value = line(i);
      cols.push_back({names[i], [value, price](int b) { return price(value(b)); }});
    }
  } else if (dynamic_cast<TStockCalculateOBV*>(&pane) != nullptr) {
    auto value = line(0);
    cols.push_back({"值", [value](int b) { return Fixed(value(b), 0); }});
  } else if (dynamic_cast<TStockCalculateEnergy*>(&pane) != nullptr) {
    auto value = line(0);
    cols.push_back({"能量值", [value](int b) { return Fixed(value(b), 0); }});
  } else if (auto* a = dynamic_cast<TStockCalculateArrayPane*>(&pane)) {
    // As the data titles: each line's label and value text.
    if (a->ResultCount() >= static_cast<size_t>(pane.DisplayedCount())) {
      for (int i = 0; i < static_cast<int>(a->Lines().size()); ++i) {
        cols.push_back({Trimmed(a->LineLabel(i)), [a, i](int b) { return a->ValueText(static_cast<size_t>(b), i); }});
      }
    }
  } else if (auto* gs = dynamic_cast<TStockCalculate_GS*>(&pane)) {
    for (int i = 0; i < static_cast<int>(gs->Outputs().size()); ++i) {
      if (gs->Outputs()[static_cast<size_t>(i)].Hidden) continue;
      auto value = line(i);
      cols.push_back({gs->Outputs()[static_cast<size_t>(i)].Name, [value](int b) { return Fixed(value(b), 2); }});
    }
  } else if (dynamic_cast<TStockCalculateEXPMA*>(&pane) != nullptr) {
    cols.push_back({"开", [&](int b) { return price(bar_of(b).base.open); }});
    cols.push_back({"高", [&](int b) { return price(bar_of(b).base.high); }});
    cols.push_back({"低", [&](int b) { return price(bar_of(b).base.low); }});
    cols.push_back({"收", [&](int b) { return price(bar_of(b).base.close); }});
    for (int i = 0; i < TStockCalculateEXPMA::kLines; ++i) {
      if (p.ExpmaLines.Days[i] == 0) continue;
      auto value = line(i);
      cols.push_back({"EMA" + std::to_string(p.ExpmaLines.Days[i]), [value, price](int b) { return price(value(b)); }});
    }
  } else if (dynamic_cast<TStockCalculateKLineBase*>(&pane) != nullptr) {
    cols.push_back({"开", [&](int b) { return price(bar_of(b).base.open); }});
    cols.push_back({"高", [&](int b) { return price(bar_of(b).base.high); }});
    cols.push_back({"低", [&](int b) { return price(bar_of(b).base.low); }});
    cols.push_back({"收", [&](int b) { return price(bar_of(b).base.close); }});
    for (int i = 0; i < TMALineSet::kLines; ++i) {
      if (p.MALines.Days[i] == 0) continue;
      auto value = line(i);
      cols.push_back({"MA" + std::to_string(p.MALines.Days[i]), [value, price](int b) { return price(value(b)); }});
    }
  } else {
    return false;
  }

  for (const Column& c : cols) table.names.push_back(c.name);
  const int count = pane.DisplayedCount();
  table.rows.reserve(static_cast<size_t>(count));
  for (int b = 0; b < count; ++b) {
    std::vector<std::string> row;
    row.reserve(cols.size() + 1);
    row.push_back(std::to_string(bar_of(b).key_date));
    for (const Column& c : cols) row.push_back(c.cell(b));
    table.rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace qa::cli
