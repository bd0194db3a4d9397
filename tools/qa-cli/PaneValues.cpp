/*
 * Turns a chart pane into a text table by collecting columns, each a name with a closure that
 * gives the cell text for a bar index, and then running those closures bar by bar. PaneValueTable
 * picks the columns by trying the pane's class in a chain of dynamic casts; candle panes also get
 * mark columns, and a pane that matches no branch falls back to its parsed title texts. Many
 * closures point into the pane or into PaneValueTable's own locals, so they must be run before
 * that function returns. Title texts are instead read up front for all displayed bars and shared
 * by their closures.
 */
#include "tools/qa-cli/PaneValues.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "chart/ClassicPanes.h"
#include "chart/FormulaPanes.h"
#include "chart/OscillatorPanes.h"
#include "chart/StockCalculateKLineBase.h"
#include "chart/VolumePanes.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "signals/DywqLabelPanes.h"
#include "signals/DywqOverlayPanes.h"
#include "signals/FormationPane.h"
#include "signals/FundFlowPanes.h"
#include "signals/GradePanes.h"
#include "signals/MacdKdjSignalPanes.h"
#include "signals/MarkPanes.h"
#include "signals/MarketStatPanes.h"
#include "signals/PointPanes.h"
#include "signals/RegionLevelPane.h"
#include "signals/SSXHPanes.h"
#include "signals/SignalPanes.h"
#include "signals/UserSignalPanes.h"

namespace qa::cli {
namespace {

using Cell = std::function<std::string(int bar)>;

// The cell takes an index into the displayed bars, not a date, and returns finished text. All
// formatting therefore happens inside the closure, and the row loop needs to know nothing of units
// or pane classes.
struct Column {
  std::string name;
  Cell cell;
};

std::string Fixed(double v, int decimals) { return conv::FormatFixed(v, decimals); }

// Cuts blanks only, not tabs or line breaks. A text of nothing but blanks returns early, because
// substr from npos would throw.
std::string Trimmed(std::string s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The fields of one title part: runs of two or more blanks part them.
std::vector<std::string> TitleFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (at < text.size()) {
    // Single blanks stay inside a field: "MA5 12.3  MA10 11.8" gives "MA5 12.3" and "MA10 11.8".
    const size_t gap = text.find("  ", at);
    const std::string field = Trimmed(text.substr(at, gap == std::string::npos ? std::string::npos : gap - at));
    // Text that starts with two blanks has its first gap at 0 and gives an empty field here, which
    // is dropped.
    if (!field.empty()) fields.push_back(field);
    if (gap == std::string::npos) break;
    // Jumps over the whole run of blanks, so a gap of five parts two fields just as a gap of two
    // does. Only blanks left means the text is finished.
    at = text.find_first_not_of(' ', gap);
    if (at == std::string::npos) break;
  }
  return fields;
}

// Tests the characters only, not whether they form a real date, so a bare number such as 812
// passes as well.
bool IsDateField(const std::string& f) {
  return !f.empty() && f.find_first_not_of("0123456789-/") == std::string::npos;
}

// A labelled field as (label, value): "量:123", "MA5 12.3万", "股票 812".
// A field without a label and a value (a bare date, a line that is off, a
// state text) gives nothing.
std::optional<std::pair<std::string, std::string>> LabelledField(const std::string& f) {
  // The earlier of the two colon forms splits the field. The full-width one takes three bytes in
  // UTF-8, hence the skip of 3; with no plain colon, cut is npos and a full-width one at any
  // position wins.
  size_t cut = f.find(':');
  size_t skip = 1;
  if (const size_t wide = f.find("\xEF\xBC\x9A"); wide != std::string::npos && wide < cut) {  // "："
    cut = wide;
    skip = 3;
  }
  if (cut == std::string::npos) {
    // A blank parts label and value only when there is no colon: "MA5 12.3" splits at the blank,
    // while "MA 5:12" keeps "MA 5" as its label.
    cut = f.find(' ');
    skip = 1;
  }
  if (cut == std::string::npos || cut == 0) return std::nullopt;
  std::string name = Trimmed(f.substr(0, cut)), value = Trimmed(f.substr(cut + skip));
  // Trimming can empty either side, as with "量:" where nothing follows the colon; such a field is
  // dropped like one without a label.
  if (name.empty() || value.empty()) return std::nullopt;
  return std::make_pair(std::move(name), std::move(value));
}

// The labelled fields of the pane's data titles and line titles at a bar:
// the texts the chart shows for the bar under the cursor.
std::vector<std::pair<std::string, std::string>> TitleValues(TStockCalculate& pane, int bar) {
  std::vector<std::pair<std::string, std::string>> out;
  TDataTitles titles;
  for (int which = 0; which < 2; ++which) {
    // Data titles are read before line titles. AddTitleColumns keeps the first value it meets for
    // a name, so a label found in both shows the data title's value.
    if (which == 0) pane.GetDataTitles(bar, titles);
    else pane.GetLineTitles(bar, titles);
    for (const TDataTitle& t : titles) {
      for (const std::string& f : TitleFields(t.Text)) {
        if (IsDateField(f)) continue;
        if (auto field = LabelledField(f)) out.push_back(std::move(*field));
      }
    }
  }
  return out;
}

// Columns of the title fields of every displayed bar, in the order they
// first appear, except those named in `skip`. A bar without a field has an
// empty cell.
void AddTitleColumns(TStockCalculate& pane, const std::set<std::string>& skip, std::vector<Column>& cols) {
  const int count = pane.DisplayedCount();
  // One map of label to text per displayed bar. The closures made below outlive this function, so
  // they own the maps together through the shared pointer.
  auto cells = std::make_shared<std::vector<std::map<std::string, std::string>>>(static_cast<size_t>(count));
  std::vector<std::string> names;
  for (int b = 0; b < count; ++b) {
    for (auto& [name, value] : TitleValues(pane, b)) {
      if (skip.count(name)) continue;
      auto& row = (*cells)[static_cast<size_t>(b)];
      // A label that occurs twice in one bar's titles keeps its first value.
      if (row.count(name)) continue;
      // The names are gathered over all bars, so a label first seen at bar 40 still gets a column,
      // with empty cells for the bars before it.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      row.emplace(name, std::move(value));
    }
  }
  for (const std::string& name : names) {
    // The name is copied into the closure because names goes away on return. The pane is not
    // captured, as its texts have been read by now.
    cols.push_back({name, [cells, name](int b) {
                      const auto& row = (*cells)[static_cast<size_t>(b)];
                      const auto it = row.find(name);
                      return it == row.end() ? std::string() : it->second;
                    }});
  }
}

// The fields of the candle titles (the candle columns print them).
const std::set<std::string>& CandleFields() {
  static const std::set<std::string> fields = {"开", "高", "低", "收", "涨", "振", "量", "换手", "盘后量"};
  return fields;
}

// A bar beyond the end of the series gives an empty cell instead of a read past the end, so a
// series may be shorter than the displayed bars. Callers spell out T because it cannot be deduced
// from a lambda passed as a std::function.
template <class T>
std::string CellOf(const std::vector<T>& values, int b, const std::function<std::string(const T&)>& text) {
  return b >= 0 && static_cast<size_t>(b) < values.size() ? text(values[static_cast<size_t>(b)]) : std::string();
}

std::string KindText(TSignalType_SSXH kind) { return kind == stmFANG ? "生" : kind == stmYUAN ? "死" : ""; }

// A text in one cell: line breaks and tabs become blanks.
std::string OneCell(std::string text) {
  // Only these single-byte characters are replaced, so the bytes of multi-byte UTF-8 characters
  // stay untouched.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The marks of the candle panes that mark bars, as the panes computed them
// for their drawing.
void AddMarkColumns(TStockCalculate& pane, std::vector<Column>& cols) {
  // The first matching cast below wins and the rest are not tried, so a class derived from another
  // one in the chain has to stand before its base. A pane that matches none adds no column. The
  // closures hold the cast pointer, so the pane must outlive them.
  const std::string price_format(pane.PriceFormat());
  // Prices arrive in thousandths: 12340 becomes 12.34 before the pane's own price format is
  // applied.
  auto price = [price_format](double thousandths) { return conv::Format(price_format, {thousandths / 1000}); };
  if (auto* ssxh = dynamic_cast<TStockCalculate_SSXH*>(&pane)) {
    cols.push_back({"新生死信号", [ssxh](int b) {
                      return CellOf<TSignalType_SSXH>(ssxh->Signals(), b, [](const TSignalType_SSXH& k) { return KindText(k); });
                    }});
    // The level is printed only at bars that carry a mark. Signals and records are separate
    // arrays, so both lengths are checked before either is indexed.
    cols.push_back({"信号级别", [ssxh](int b) {
                      const auto& kinds = ssxh->Signals();
                      const auto& records = ssxh->Image().Records();
                      if (b < 0 || static_cast<size_t>(b) >= kinds.size() || static_cast<size_t>(b) >= records.size() ||
                          kinds[static_cast<size_t>(b)] == stmNONE)
                        return std::string();
                      return Fixed(records[static_cast<size_t>(b)].level / 1000, 3);
                    }});
  } else if (auto* mmxh = dynamic_cast<TStockCalculate_MMXH*>(&pane)) {
    cols.push_back({"信号", [mmxh](int b) {
                      return CellOf<TSignalType_SSXH>(mmxh->Signals(), b, [](const TSignalType_SSXH& k) {
                        return k == stmNONE ? std::string() : std::to_string(int(k));
                      });
                    }});
  } else if (auto* grade = dynamic_cast<TStockGradePane*>(&pane)) {
    // Only negative values mean no grade here, so 0 is printed; the class-signal branch further
    // down leaves 0 empty as well.
    cols.push_back({"级别", [grade](int b) {
                      return CellOf<int>(grade->Values(), b, [](const int& v) { return v < 0 ? std::string() : std::to_string(v); });
                    }});
  } else if (auto* point = dynamic_cast<TStockPointSignal*>(&pane)) {
    cols.push_back({"信号", [point](int b) {
                      return CellOf<std::string>(point->Codes(), b, [](const std::string& c) { return c; });
                    }});
  } else if (auto* mixed = dynamic_cast<TStockMixedSignal*>(&pane)) {
    cols.push_back({"信号", [mixed](int b) {
                      return CellOf<TMixedMarks>(mixed->MarksOfBars(), b, [](const TMixedMarks& m) {
                        // The number of the upper mark comes first, then the rules that are on, in
                        // table order. An upper of 2 with buy and sell gives "2,5,6"; with nothing
                        // set the cell is empty.
                        std::string t = m.upper ? std::to_string(int(m.upper)) : "";
                        const std::pair<bool, const char*> rules[] = {{m.falling, "3a"},   {m.top, "4"},
                                                                      {m.buy, "5"},        {m.sell, "6"},
                                                                      {m.short_dead, "7"}, {m.lower_circle, "8"},
                                                                      {m.lower_square, "9"}};
                        for (const auto& [on, name] : rules) {
                          if (on) t += (t.empty() ? "" : ",") + std::string(name);
                        }
                        return t;
                      });
                    }});
  } else if (auto* cls = dynamic_cast<TStockClassSignal*>(&pane)) {
    cols.push_back({"级别", [cls](int b) {
                      return CellOf<int>(cls->Levels(), b, [](const int& v) { return v <= 0 ? std::string() : std::to_string(v); });
                    }});
  } else if (auto* cost = dynamic_cast<TStockCostLine*>(&pane)) {
    // The outer closure copies price because it runs after this function has returned; the inner
    // one may refer to that copy, as it runs only within the call.
    cols.push_back({"成本", [cost, price](int b) {
                      return CellOf<std::optional<int32_t>>(cost->Costs(), b, [&price](const std::optional<int32_t>& c) {
                        return c ? price(*c) : std::string();
                      });
                    }});
  } else if (auto* arrows = dynamic_cast<TStockCalculateSignalArrows*>(&pane)) {
    cols.push_back({"信号", [arrows](int b) {
                      return CellOf<uint8_t>(arrows->Marks(), b, [](const uint8_t& m) {
                        return m == 0 ? std::string() : std::to_string(int(m));
                      });
                    }});
  } else if (auto* fyss = dynamic_cast<TStockCalculate_FYSS*>(&pane)) {
    cols.push_back({"信号", [fyss](int b) {
                      const int32_t v = fyss->ValueAtBar(b);
                      return v == 0 ? std::string() : std::to_string(v);
                    }});
  } else if (auto* labels = dynamic_cast<TStockCalculate_DYWQ_ZB_A*>(&pane)) {
    // Builds one column for each side. The side is copied into the closure, and the items are
    // matched by the bar's date and time rather than by its index; several numbers on one bar are
    // joined with commas.
    for (uint8_t side : {uint8_t{1}, uint8_t{2}}) {
      cols.push_back({side == 1 ? "买入" : "卖出", [labels, side](int b) {
                        int32_t date = 0, time = 0;
                        labels->BarDateTime(b, date, time);
                        std::string t;
                        for (const std::string& n : HntNumberTexts(labels->Items(), date, time, side)) {
                          t += (t.empty() ? "" : ",") + n;
                        }
                        return t;
                      }});
    }
  } else if (auto* sig = dynamic_cast<TStockSignal*>(&pane)) {
    // The arrows of the section's trend states, then the picture marks
    // (1 under the low, 2 over the high).
    cols.push_back({"信号", [sig](int b) {
                      const RDataRecord_STK_DAY* bar = sig->GetBar(b, false);
                      // A missing bar or signals switched off give empty cells, but the column
                      // itself stays in the table.
                      if (bar == nullptr || !sig->ShowsSignals()) return std::string();
                      const int32_t state = sig->Section(*bar)[signal_field::kState];
                      return state == kSignalStateBuy ? std::string("买") : state == kSignalStateSell ? "卖" : "";
                    }});
    cols.push_back({"图标", [sig](int b) {
                      return CellOf<uint8_t>(sig->PictureMarks().Marks(), b, [](const uint8_t& m) {
                        return m == 0 ? std::string() : std::to_string(int(m));
                      });
                    }});
  } else if (auto* region = dynamic_cast<TStockCalculateRegionLevel*>(&pane)) {
    // The bar's level, the triangle where a region kind begins, the advice hint.
    cols.push_back({"级别", [region](int b) {
                      const RDataRecord_STK_DAY* bar = region->GetBar(b, false);
                      if (bar == nullptr || !region->RegionLevelsShown()) return std::string();
                      const TRegionLevelOfBar l = RegionLevelOfBar(*bar);
                      return l.has_data ? std::to_string(l.level) : std::string();
                    }});
    cols.push_back({"起点", [region](int b) {
                      return region->RegionLevelsShown() && region->StartsRegion(b) ? std::string("1") : std::string();
                    }});
    cols.push_back({"提示", [region](int b) {
                      // The kind is an output the call requires; only the text goes into the cell,
                      // and it stays empty when the call sets none.
                      int kind = 0;
                      std::string text;
                      region->GetRegionHint(b, kind, text);
                      return OneCell(std::move(text));
                    }});
  } else if (auto* formation = dynamic_cast<TStockCalculate8zhentu*>(&pane)) {
    // The formation's name at the bar where it begins.
    cols.push_back({"八阵图", [formation](int b) {
                      const RDataRecord_STK_DAY* bar = formation->GetBar(b, false);
                      const RBztSlot* slot = bar != nullptr ? FormationSlot(*bar, formation->Period()) : nullptr;
                      if (slot == nullptr) return std::string();
                      // The first bar has none before it, so prev stays null and BeginsFormation
                      // gets only the current slot. The same happens when the bar before has no
                      // slot.
                      const RDataRecord_STK_DAY* before = b > 0 ? formation->GetBar(b - 1, false) : nullptr;
                      const RBztSlot* prev = before != nullptr ? FormationSlot(*before, formation->Period()) : nullptr;
                      return BeginsFormation(*slot, prev) ? OneCell(FormationText(*slot)) : std::string();
                    }});
  } else if (auto* zncl = dynamic_cast<TStockCalculate_DYWQ_ZNCL*>(&pane)) {
    cols.push_back({"策略", [zncl](int b) {
                      // Each label is made fit for one cell before joining; the comma is put only
                      // between labels, so a bar without labels stays empty.
                      std::string t;
                      for (const std::string& label : zncl->LabelsAt(b)) t += (t.empty() ? "" : ",") + OneCell(label);
                      return t;
                    }});
  } else if (auto* dywq = dynamic_cast<TStockSignal_DYWQ_ZB_A*>(&pane)) {
    cols.push_back({"信号", [dywq](int b) {
                      const int v = dywq->SignalAt(b);
                      return v == 0 ? std::string() : std::to_string(v);
                    }});
  }
}

}  // namespace

// Decides from the pane's class and period alone, without looking at a bar. True therefore does
// not promise that values are present, only that the period does not rule them out.
bool PaneHasPeriodData(TStockCalculate& pane) {
  const uint8_t period = pane.Period();
  if (dynamic_cast<TStockCalculate_DayStat*>(&pane) != nullptr || dynamic_cast<TStockCalculate_HLD*>(&pane) != nullptr ||
      dynamic_cast<TStockCalculate_RZRQ*>(&pane) != nullptr || dynamic_cast<TStockCalculateBS*>(&pane) != nullptr ||
      dynamic_cast<TStockCalculateBSLJ*>(&pane) != nullptr) {
    return period == kPeriodDay;
  }
  if (dynamic_cast<TStockCalculate_JHJJ*>(&pane) != nullptr) return !IsMinutePeriod(period);
  return true;
}

bool PaneValueTable(TStockCalculate& pane, TPaneTable& table) {
  // Emptied before anything else, so a caller that reuses a table finds no names or rows of the
  // last pane in it when false is returned.
  table = {};
  const TDayList* bars = pane.DisplayedBars();
  const RDataRecord_ZBCS& p = pane.IndicatorParams();
  std::vector<Column> cols;
  // Does no range check; the row loop at the end keeps b below DisplayedCount(). Several closures
  // hold this local by reference, which is another reason cols must not leave this function.
  auto bar_of = [bars](int b) -> const RDataRecord_STK_DAY& { return *(*bars)[static_cast<size_t>(b)]; };
  // Gives back a closure, not a value. The line number is copied into it, because the loops that
  // call this have moved on by the time a cell is computed.
  auto line = [&pane](int n) { return [&pane, n](int b) { return pane.GetLineValue(b, n); }; };
  const std::string price_format(pane.PriceFormat());
  auto price = [price_format](double thousandths) { return conv::Format(price_format, {thousandths / 1000}); };

  auto volume_lines = [&](bool amount) {
    for (int i = 0; i < kMALineCount; ++i) {
      if (p.VolumeMALines.Days[i] == 0) continue;
      auto value = line(i);
      // Captures amount and value by copy, since both are gone once this helper returns; only
      // bar_of, which belongs to the enclosing function, is held by reference.
      cols.push_back({"MA" + std::to_string(p.VolumeMALines.Days[i]), [=, &bar_of](int b) {
                        const int32_t code = bar_of(b).code;
                        return amount ? FormatAmountOfCode(code, false, 0, value(b))
                                      : FormatVolumeOfCode(code, false, 0, value(b));
                      }});
    }
  };

  if (auto* kpl = dynamic_cast<TStockCalculate_VOL*>(&pane)) {
    // An invalid pane adds no columns and so ends in a false return. The check has to come first
    // because the cells index Series() without a range check.
    if (kpl->IsValid()) {
      cols.push_back({"量", [kpl](int b) { return Fixed(kpl->Series()[static_cast<size_t>(b)], 0); }});
      for (int i = 0; i < kMALineCount; ++i) {
        if (p.VolumeMALines.Days[i] == 0) continue;
        auto value = line(i);
        cols.push_back({"MA" + std::to_string(p.VolumeMALines.Days[i]), [value](int b) { return Fixed(value(b), 0); }});
      }
    }
  } else if (auto* v = dynamic_cast<TStockCalculateAmount_V*>(&pane)) {
    // This class is tried before TStockCalculateAmount, so a pane that is both gets the extra
    // column. Only the virtual bar can show a figure there, and only when its volume is above 0;
    // other bars show "-".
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
    // The averages of amounts take their periods from the same VolumeMALines setting as those of
    // volumes; the flag changes only how the values are formatted.
    volume_lines(true);
  } else if (dynamic_cast<TStockCalculateMacd*>(&pane) != nullptr) {
    // The position in this array is the line number passed to GetLineValue, so the names must stay
    // in the pane's line order. The same holds for the KDJ and Boll names below.
    const char* names[] = {"DIF", "MACD", "BAR"};
    for (int i = 0; i < 3; ++i) {
      auto value = line(i);
      // These lines are divided by 1000 before printing, unlike the KDJ, RSI and WMS lines below,
      // which are printed as they come.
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
      // Band values are in thousandths like the bar prices, so they go through the same price
      // helper.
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
      // Columns are made only when the results cover the displayed bars, as the cells ask
      // ValueText for each of them without a check. Otherwise the table stays empty and the
      // function returns false.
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
    // This branch stands before the candle base class, so a pane that is both shows its EMA lines
    // and gets neither mark columns nor title columns. The closures refer to price and bar_of of
    // this function.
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
      // Price averages have their own periods in MALines, apart from the volume ones, and a period
      // of 0 again switches a line off.
      if (p.MALines.Days[i] == 0) continue;
      auto value = line(i);
      cols.push_back({"MA" + std::to_string(p.MALines.Days[i]), [value, price](int b) { return price(value(b)); }});
    }
    // What the pane adds to the candles: its marks and its own title fields.
    AddMarkColumns(pane, cols);
    std::set<std::string> skip = CandleFields();
    // Names already used, marks included, join the skip set before the titles are read. A title
    // field "MA5" thus does not repeat the MA5 column; the match is on the exact text.
    for (const Column& c : cols) skip.insert(c.name);
    AddTitleColumns(pane, skip, cols);
  } else {
    // Any other pane: the fields of the titles it shows for each bar.
    AddTitleColumns(pane, {}, cols);
  }

  // With no displayed bars, a title-only pane finds no fields and returns false here, while one
  // with fixed columns, such as KDJ, returns true with names and no rows.
  if (cols.empty()) return false;
  for (const Column& c : cols) table.names.push_back(c.name);
  const int count = pane.DisplayedCount();
  table.rows.reserve(static_cast<size_t>(count));
  for (int b = 0; b < count; ++b) {
    std::vector<std::string> row;
    // One place more than there are names, for the date in front: three columns make rows of four
    // cells, and names[i] belongs to row[i + 1].
    row.reserve(cols.size() + 1);
    row.push_back(std::to_string(bar_of(b).key_date));
    // The closures run here, while the pane and the locals they refer to are still alive; the
    // table keeps only the resulting strings.
    for (const Column& c : cols) row.push_back(c.cell(b));
    table.rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace qa::cli
