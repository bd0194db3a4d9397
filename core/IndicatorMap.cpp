/*
 * Maps indicator ids to their codes and names through one constant table, and writes lists of
 * names as comma-separated text. Lookups scan the table from the top, so the first matching row
 * wins. The lists pass their items through the same quoting step, which keeps a name with a comma
 * or a space in one piece.
 */
#include "core/IndicatorMap.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/Text.h"

namespace qa {
namespace {

// Rows are not in id order (0, 2, 60, 14), so an id cannot serve as an index. The size is kept by
// hand: with too few rows the array would end in zeroed entries with id 0.
constexpr std::array<RIdentMapEntry_ZB, 69> kMap = {{
    {0, "K", "K线", "K线图"},
    {2, "VOL", "VOL", "成交量"},
    {60, "VOL-V", "VOL-V", "虚拟成交量"},
    {14, "AMO", "AMO", "成交额"},
    {6, "KDJ1", "KDJ(1)", "随机指标(1)"},
    {7, "KDJ2", "KDJ(2)", "随机指标(2)"},
    {8, "RSI1", "RSI(1)", "相对强弱指标(1)"},
    {9, "RSI2", "RSI(2)", "相对强弱指标(2)"},
    {3, "MACD", "MACD", "平滑异同平均线"},
    {25, "ASI", "ASI", "振动升降指标"},
    {26, "BIAS", "BIAS", "乖离率"},
    {10, "BOLL", "BOLL", "布林线"},
    {29, "BRAR", "BRAR", "买卖意愿指标"},
    {19, "CCI", "CCI", "顺势指标"},
    {24, "CR", "CR", "综合人气指标"},
    {16, "DMA", "DMA", "平均线差指标"},
    {22, "DMI", "DMI", "趋向指标"},
    {18, "EMV", "EMV", "简易波动指标"},
    {17, "EXPMA", "EXPMA", "指数平均数"},
    {28, "MIKE", "MIKE", "麦克指标"},
    {13, "OBV", "OBV", "能量潮"},
    {20, "ROC", "ROC", "变动率指标"},
    {15, "TRIX", "TRIX", "三重指数平均线"},
    {23, "VR", "VR", "成交量变异率"},
    {5, "WMS", "WMS", "威廉指标"},
    {30, "WR", "WR", "威廉"},
    {27, "WVAD", "WVAD", "威廉变异离散量"},
    {90, "ATR", "ATR", "真实波幅"},
    {11, "DXXH", "短线信号", ""},
    {12, "DXQS", "短线趋势", ""},
    {4, "ZXXH", "中线信号", ""},
    {1, "ZXQS", "中线趋势", ""},
    {48, "YJJB", "域加级别", ""},
    {54, "RODO", "dozu", ""},
    {59, "ZWX", "子午线", ""},
    {61, "QKX", "乾坤线", ""},
    {52, "CHX", "彩虹线", ""},
    {53, "DKX", "多空线", ""},
    {58, "BZT", "八阵图", ""},
    {51, "DD", "碧波通宝低点", ""},
    {50, "GD", "碧波通宝高点", ""},
    {55, "ZZJLX", "总资金流向", ""},
    {56, "DDZJLX", "大单资金流向", ""},
    {57, "ZJLJLR", "资金累计流入", ""},
    {73, "XSSXH", "新生死信号", ""},
    {76, "XSSXH-Y", "新生死信号(预测)", ""},
    {74, "TBT", "推背神图", ""},
    {72, "BGX", "八卦线", ""},
    {78, "QAQSTD", "澜岳趋势通道", ""},
    {62, "SCRQ", "市场人气", ""},
    {81, "ZXRQ", "中线人气", ""},
    {82, "YJJBRQ", "域加级别人气", ""},
    {83, "HNT", "vov", ""},
    {84, "GDDRQ", "高低点人气", ""},
    {85, "FYSS", "丰盈搜索", ""},
    {86, "ZNCL", "智能策略", ""},
    {88, "JHJJL-K", "集合竞价成交量(开盘)", ""},
    {89, "JHJJL-S", "集合竞价成交量(收盘)", ""},
    {69, "KPL", "开盘成交量(集合竞价)", ""},
    {70, "KPL-5", "开盘成交量(5分钟)", ""},
    {71, "KPL-30", "开盘成交量(30分钟)", ""},
    {79, "NXFJ", "牛熊分界", ""},
    {91, "CFQ", "财富球", ""},
    {92, "JJDB", "加急电报", ""},
    {93, "QAAI", "澜岳AI", ""},
    {94, "HLD", "红绿灯", ""},
    {95, "GPCA", "稳健股票池", ""},
    {96, "GPCB", "激进股票池", ""},
    {97, "GPCC", "zud股票池", ""},
}};

// The order matters, since GetDefaultIndicatorNames lists the names in it.
constexpr std::array<uint8_t, 9> kDefaultIds = {0, 2, 14, 11, 12, 4, 1, 48, 54};

// Many rows have an empty long name. Without the length test, an empty search text could match the
// first of them, id 11.
bool NameMatches(std::string_view name, std::string_view text) {
  return !name.empty() && SameText(name, text);
}

void AppendItem(std::string& out, std::string_view item, bool first) {
  if (!first) out += ',';
  out += DelimitedItem(item);
}

}  // namespace

std::span<const RIdentMapEntry_ZB> IndicatorMap() { return kMap; }
std::span<const uint8_t> DefaultIndicatorIds() { return kDefaultIds; }

bool FindIndicatorIdByName(std::string_view text, uint8_t& id) {
  for (const RIdentMapEntry_ZB& e : kMap) {
    if (NameMatches(e.code, text) || NameMatches(e.name, text) || NameMatches(e.long_name, text)) {
      id = e.id;
      return true;
    }
  }
  // A failed search overwrites the caller's id as well.
  id = kUnknownIndicatorId;
  return false;
}

bool FindIndicatorName(int id, std::string& name) {
  for (const RIdentMapEntry_ZB& e : kMap) {
    if (e.id == id) {
      name = e.name;
      return true;
    }
  }
  name.clear();
  return false;
}

std::string GetIndicatorName(int id) {
  std::string name;
  (void)FindIndicatorName(id, name);
  return name;
}

std::string GetIndicatorNames(std::span<const uint8_t> ids) {
  std::string out;
  // An unknown id leaves an empty item, so positions still match the input: ids 0, 21, 2 give
  // "K线,,VOL".
  for (size_t i = 0; i < ids.size(); ++i) AppendItem(out, GetIndicatorName(ids[i]), i == 0);
  return out;
}

std::string GetDefaultIndicatorNames() { return GetIndicatorNames(kDefaultIds); }

std::string GetIndicatorNameList() {
  std::vector<std::string_view> names;
  names.reserve(kMap.size());
  for (const RIdentMapEntry_ZB& e : kMap) names.push_back(e.name);
  // The views point into the constant table, so sorting moves no text. Names that compare equal
  // keep their table order.
  std::stable_sort(names.begin(), names.end(),
                   [](std::string_view a, std::string_view b) { return CompareText(a, b) < 0; });
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) AppendItem(out, names[i], i == 0);
  return out;
}

bool IsIndicatorOffered(int id) {
  // Folds any int into 0 to 127, negative ones too: 130 becomes 2 and -1 becomes 127. The table is
  // not consulted, so id 72 is refused although it has a row.
  const int v = ((id % 128) + 128) % 128;
  if (v == 21 || (v >= 31 && v <= 47) || v == 49 || (v >= 64 && v <= 68) || v == 72 || v == 75 ||
      v == 77 || v == 87 || v >= 98) {
    return false;
  }
  return true;
}

// Quotes are doubled inside a quoted item: a"b becomes "a""b". An empty item stays empty, without
// quotes.
std::string DelimitedItem(std::string_view item) {
  bool quote = false;
  for (char c : item) {
    // Where char is signed, the bytes of Chinese text would be negative and count as below a
    // space; the cast prevents that.
    const auto u = static_cast<unsigned char>(c);
    if (c == ',' || c == '"' || u <= ' ') {
      quote = true;
      break;
    }
  }
  if (!quote) return std::string(item);
  std::string out = "\"";
  for (char c : item) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace qa
