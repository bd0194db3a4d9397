#include "core/SampleStockList.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/StockCode.h"
#include "core/StockListRecords.h"
#include "platform/Coding.h"
#include "platform/Files.h"

namespace qa {
namespace {

// Inclusive code ranges the sample draws from.
constexpr std::array<std::pair<int32_t, int32_t>, 8> kBoards = {{
    {600000, 605999},      // Shanghai A
    {688001, 688999},      // STAR
    {1, 999},              // Shenzhen main board
    {2001, 3999},          // Shenzhen
    {300001, 301999},      // ChiNext
    {80830001, 80832999},  // Beijing
    {490002, 490099},      // Shanghai indexes
    {399002, 399099},      // Shenzhen indexes
}};

// Characters common in stock names, each one GBK character (three UTF-8
// bytes). Holds some with several readings (重, 长, 行, 银) on purpose.
constexpr std::string_view kNameChars =
    "中国平安银行科技电子能源医药生物化工材料建设发展实业集团控股环球信息软件通讯汽车机械钢铁"
    "煤炭石油交通航空港口地产置业金融证券保险食品饮料酒纺织服装家电传媒文化旅游农水务电力新华"
    "东南西北天海山江河湖龙凤信达盛泰康宁德兴隆源长重庆广深沪京津浙苏闽粤川湘鄂皖赣晋冀豫鲁";

// splitmix64: small, fast and the same everywhere.
class SampleRandom {
 public:
  explicit SampleRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough for sample data: 0..n-1.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;
};

std::string SampleName(SampleRandom& rnd) {
  constexpr size_t kCharBytes = 3;
  const size_t chars = kNameChars.size() / kCharBytes;
  std::string name;
  size_t length = rnd.Below(4) == 0 ? 3 : 4;
  if (rnd.Below(16) == 0) {
    name = "ST";
    length = 3;
  }
  for (size_t i = 0; i < length; ++i) name += kNameChars.substr(rnd.Below(chars) * kCharBytes, kCharBytes);
  return name;
}

}  // namespace

int SampleStockCapacity() {
  int n = 2;
  for (const auto& [first, last] : kBoards) n += last - first + 1;
  return n;
}

std::vector<TSampleStock> MakeSampleStocks(int count, uint64_t seed) {
  count = std::clamp(count, 0, SampleStockCapacity());
  SampleRandom rnd(seed);
  std::vector<TSampleStock> out;
  out.reserve(static_cast<size_t>(count));
  if (count >= 1) out.push_back({490001, FormatCode6(490001), "上证指数"});
  if (count >= 2) out.push_back({399001, FormatCode6(399001), "深圳成指"});

  const size_t wanted = static_cast<size_t>(count) - out.size();
  if (wanted > 0) {
    std::vector<int32_t> codes;
    codes.reserve(static_cast<size_t>(SampleStockCapacity()));
    for (const auto& [first, last] : kBoards) {
      for (int32_t c = first; c <= last; ++c) codes.push_back(c);
    }
    // Partial Fisher-Yates: the first `wanted` codes become a random pick.
    for (size_t i = 0; i < wanted; ++i) std::swap(codes[i], codes[i + rnd.Below(codes.size() - i)]);
    codes.resize(wanted);
    std::sort(codes.begin(), codes.end());  // names follow the codes, whatever the pick order
    for (int32_t c : codes) out.push_back({c, FormatCode6(c), SampleName(rnd)});
  }
  std::sort(out.begin(), out.end(),
            [](const TSampleStock& a, const TSampleStock& b) { return a.code_text < b.code_text; });
  return out;
}

std::string EncodeStockCodeFile(std::span<const TSampleStock> stocks) {
  std::string bytes;
  bytes.reserve(stocks.size() * RStockCodeRecord::kSize);
  ByteWriter w(bytes);
  for (const TSampleStock& s : stocks) RStockCodeRecord::Make(s.code, s.code_text, s.name).EncodeTo(w);
  return bytes;
}

bool WriteStockCodeFile(const std::string& path, std::span<const TSampleStock> stocks) {
  return ReplaceFileAtomic(path, EncodeStockCodeFile(stocks));
}

}  // namespace qa
