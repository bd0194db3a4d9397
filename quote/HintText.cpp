/*
 * Cuts UTF-8 texts by code points and builds the hint shown for a signal. SplitWideText and
 * WrapText share CutPoints, so both cut at the same places, and SignalHintText wraps its quoted
 * sentence through WrapText. The lookup behind a signal's text sits in one function-local static
 * that SetDywqHintTextSource fills, so it has to be set before SignalHintText can give a text for
 * types outside the stock pools.
 */
#include "quote/HintText.h"

#include <algorithm>

#include "core/SignalTypeSets.h"
#include "platform/Text.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

// Byte length of the UTF-8 sequence a lead byte starts (1 for stray bytes).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Byte offsets where each part of width characters starts, plus the end.
std::vector<size_t> CutPoints(std::string_view text, int width) {
  std::vector<size_t> cuts{0};
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    // The cut is made only when another character follows, so no empty part ends the list: width 2
    // gives 0, 2, 4 for "abcd" and 0, 2, 4, 5 for "abcde".
    if (count == width) {
      cuts.push_back(i);
      count = 0;
    }
    // A sequence cut short at the end of the text would carry i past it; min stops it at the end.
    i = std::min(text.size(), i + SequenceLength(static_cast<unsigned char>(text[i])));
    ++count;
  }
  cuts.push_back(text.size());
  return cuts;
}

TDywqHintTextFn& HintSource() {
  static TDywqHintTextFn fn;
  return fn;
}

}  // namespace

void SplitWideText(std::string_view text, int width, std::vector<std::string>& lines) {
  if (width < 1 || Utf8Length(text) <= static_cast<size_t>(width)) {
    lines.emplace_back(text);
    return;
  }
  const std::vector<size_t> cuts = CutPoints(text, width);
  for (size_t i = 0; i + 1 < cuts.size(); ++i) lines.emplace_back(text.substr(cuts[i], cuts[i + 1] - cuts[i]));
}

std::string WrapText(std::string_view text, int width) {
  if (width < 1 || Utf8Length(text) <= static_cast<size_t>(width)) return std::string(text);
  const std::vector<size_t> cuts = CutPoints(text, width);
  std::string out;
  out.reserve(text.size() + 2 * cuts.size());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (i > 0) out += "\r\n";
    out.append(text.substr(cuts[i], cuts[i + 1] - cuts[i]));
  }
  return out;
}

void TrimTrailingLineBreak(std::string& text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
}

void SplitHintText(std::string_view text, std::string& head, std::string& rest) {
  // Both outputs are emptied before text is read, so text must not be a view into either.
  head.clear();
  rest.clear();
  if (const size_t bar = text.find('|'); bar != std::string_view::npos) {
    head = Trim(text.substr(0, bar));
    rest = Trim(text.substr(bar + 1));
    return;
  }
  if (text.empty()) return;
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t blank = text.find(' ', start);
    parts.push_back(Trim(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start)));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  // "a b c d e" gives the head "a b c" and the rest "d e"; with up to three parts the rest stays
  // empty.
  const size_t in_head = std::min<size_t>(parts.size(), 3);
  for (size_t i = 0; i < in_head; ++i) {
    if (i > 0) head += ' ';
    head.append(parts[i]);
  }
  for (size_t i = 3; i < parts.size(); ++i) {
    if (i > 3) rest += ' ';
    rest.append(parts[i]);
  }
}

void SetDywqHintTextSource(TDywqHintTextFn fn) { HintSource() = std::move(fn); }

void SignalHintText(int signal_type, int value, bool wrap, std::string& text) {
  text.clear();
  const std::string_view name = GetSignalName(signal_type, false);
  if (std::find(std::begin(kStockPoolSignalTypes), std::end(kStockPoolSignalTypes), signal_type) !=
      std::end(kStockPoolSignalTypes)) {
    text = "\"";
    text += name;
    text += "\"提醒：\"可以适当买入\"（仅供参考）。";
    return;
  }
  std::string info;
  const TDywqHintTextFn& source = HintSource();
  // text is still empty here, so a failed lookup leaves no signal name standing alone.
  if (!source || !source(signal_type, value, 0, info) || info.empty()) return;
  std::string sentence = "AI系统预测如下：\"" + info + "\"（仅供参考）。";
  if (wrap) sentence = WrapText(sentence, 18);
  text.assign(name);
  text += "\r\n";
  text += sentence;
}

void InitHintRecord(RDataRecord_KXFH& record) { record = RDataRecord_KXFH{}; }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists for the call in its initialiser; the lambda looks at the hook each time it
// is called, not at registration.
[[maybe_unused]] const bool kHookSlotsOfHintText = RegisterHookSlots({
    {"DywqHintTextSource", THookOwner::kStartUp, +[] { return static_cast<bool>(HintSource()); }, ""},
});
}  // namespace
}  // namespace qa
