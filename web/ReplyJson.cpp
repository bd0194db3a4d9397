#include "web/ReplyJson.h"

namespace qa::web {
namespace {

// Reads 1..max digits at pos.
bool ReadNumber(std::string_view s, size_t& pos, size_t max_digits, int& out) {
  size_t n = 0;
  int v = 0;
  while (pos < s.size() && n < max_digits && s[pos] >= '0' && s[pos] <= '9') {
    v = v * 10 + (s[pos] - '0');
    ++pos;
    ++n;
  }
  out = v;
  return n > 0;
}

bool Expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

bool ParseJsonDateTime(std::string_view text, TDateTime& out) {
  size_t pos = 0;
  int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0;
  if (!ReadNumber(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, m) ||
      !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, d)) {
    return false;
  }
  if (pos < text.size()) {
    if (!Expect(text, pos, ' ') || !ReadNumber(text, pos, 2, hh) || !Expect(text, pos, ':') ||
        !ReadNumber(text, pos, 2, nn)) {
      return false;
    }
    if (pos < text.size() && (!Expect(text, pos, ':') || !ReadNumber(text, pos, 2, ss))) return false;
    if (pos != text.size()) return false;
  }
  const auto date = delphi::TryEncodeDate(y, m, d);
  const auto time = delphi::TryEncodeTime(hh, nn, ss, 0);
  if (!date || !time) return false;
  out = *date + *time;
  return true;
}

}  // namespace qa::web
