/*
 * Turns signal records into compact text such as "3~5,9". Matching values are gathered as unique
 * decimal strings, sorted, folded into runs and joined with commas. The steps edit one vector in
 * place and depend on their order, because folding compares only neighbours. A separate function
 * joins label texts in the same comma style.
 */
#include "quote/SignalNumbers.h"

#include <algorithm>
#include <charconv>

#include "quote/SignalLabels.h"

namespace qa {
namespace {

int64_t NumberOf(const std::string& s) {
  int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must parse: "12a" or a number too large for int64_t gives 0, just like a real
  // "0".
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

}  // namespace

void CollectSignalNumbers(std::span<const RDataRecord_DYWQ_ZB_A> records, int32_t date, int32_t time,
                          std::vector<std::string>& strings, uint8_t side) {
  for (const RDataRecord_DYWQ_ZB_A& r : records) {
    if (r.ReportDate != date || (time != 0 && r.ReportTime != time) || r.SignalSign != side) continue;
    std::string text = std::to_string(r.SignalValue);
    if (std::find(strings.begin(), strings.end(), text) == strings.end()) strings.push_back(std::move(text));
  }
}

void SortNumbers(std::vector<std::string>& strings) {
  // Comparing numbers puts "9" before "10", which plain text order would not.
  std::stable_sort(strings.begin(), strings.end(),
                   [](const std::string& a, const std::string& b) { return NumberOf(a) < NumberOf(b); });
}

void JoinNumberRuns(std::vector<std::string>& strings) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < strings.size()) {
    // j moves on while the next value is exactly one higher, so 3, 4 gives "3~4", while a repeated
    // value starts a new run.
    size_t j = i;
    while (j + 1 < strings.size() && NumberOf(strings[j + 1]) == NumberOf(strings[j]) + 1) ++j;
    out.push_back(j == i ? strings[i] : strings[i] + "~" + strings[j]);
    i = j + 1;
  }
  strings = std::move(out);
}

std::string SignalNumbersText(std::span<const RDataRecord_DYWQ_ZB_A> records, int32_t date, int32_t time,
                              uint8_t side) {
  std::vector<std::string> numbers;
  CollectSignalNumbers(records, date, time, numbers, side);
  SortNumbers(numbers);
  JoinNumberRuns(numbers);
  std::string text;
  for (const std::string& n : numbers) {
    if (!text.empty()) text += ',';
    text += n;
  }
  return text;
}

std::string SignalSummaryText(const TDataList_JGXH& labels, uint8_t kind) {
  std::vector<std::string> texts;
  SignalLabelTextsOfKind(labels, kind, texts);
  std::string out;
  for (const std::string& t : texts) {
    if (!out.empty()) out += ',';
    out += t;
  }
  return out;
}

}  // namespace qa
