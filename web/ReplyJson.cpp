/*
 * Screens reply text in one pass over its bytes before a JSON tree is built from it, and reads the
 * date-time texts of replies. ParseReplyJson parses only what CheckReplyJson lets through; that
 * scan bounds size, values and depth but not syntax, so malformed text can pass it and is left to
 * the parser. ParseJsonDateTime walks one position through the text with ReadNumber and Expect.
 */
#include "web/ReplyJson.h"

#include <string>

namespace qa::web {
namespace {

// Reads 1..max digits at pos.
bool ReadNumber(std::string_view s, size_t& pos, size_t max_digits, int& out) {
  // The cap also keeps v from overflowing. With a cap of 2, "123" gives 12 and leaves pos at the
  // "3", where the caller's next check fails.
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

bool CheckReplyJson(std::string_view utf8, const TReplyCaps& caps, std::string& why) {
  if (utf8.size() > caps.max_bytes) {
    why = "the reply is too large (" + std::to_string(utf8.size()) + " bytes)";
    return false;
  }
  int depth = 0;
  // Worked example: {"a":[1,true]} counts five (object, key, array, number, literal) and reaches
  // depth 2.
  size_t values = 0;
  bool in_string = false;
  bool in_scalar = false;  // inside a number or a literal
  const auto too_many = [&] {
    why = "the reply holds more than " + std::to_string(caps.max_values) + " values";
    return false;
  };
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (in_string) {
      if (c == '\\') {
        // Without the skip an escaped quote would end the string early, and brackets in the rest
        // of it would count as nesting.
        ++i;  // the escaped character, whatever it is
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        in_scalar = false;
        if (++values > caps.max_values) return too_many();
        break;
      case '[':
      case '{':
        in_scalar = false;
        if (++values > caps.max_values) return too_many();
        if (++depth > kMaxReplyJsonDepth) {
          why = "the reply nests deeper than " + std::to_string(kMaxReplyJsonDepth) + " levels";
          return false;
        }
        break;
      case ']':
      case '}':
        in_scalar = false;
        if (depth > 0) --depth;  // unbalanced text is the parser's to refuse
        break;
      case ',':
      case ':':
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        in_scalar = false;
        break;
      default:
        // The first character of a number or a literal.
        if (!in_scalar) {
          // Stays set until a separator, bracket or quote, so 12.5e3 counts once and not once per
          // character.
          in_scalar = true;
          if (++values > caps.max_values) return too_many();
        }
        break;
    }
  }
  return true;
}

bool ParseReplyJson(std::string_view utf8, const TReplyCaps& caps, nlohmann::json& out, std::string& why) {
  if (!CheckReplyJson(utf8, caps, why)) {
    out = nullptr;
    return false;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value instead of a throw.
  out = nlohmann::json::parse(utf8, nullptr, false);
  if (out.is_discarded()) {
    out = nullptr;
    why = "the reply is not JSON";
    return false;
  }
  return true;
}

bool ParseJsonDateTime(std::string_view text, TDateTime& out) {
  size_t pos = 0;
  int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0;
  if (!ReadNumber(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, m) ||
      !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, d)) {
    return false;
  }
  // A bare date means midnight. Once anything follows it, hours and minutes are required:
  // "2024-3-5 9:30" passes, "2024-3-5 9" does not.
  if (pos < text.size()) {
    if (!Expect(text, pos, ' ') || !ReadNumber(text, pos, 2, hh) || !Expect(text, pos, ':') ||
        !ReadNumber(text, pos, 2, nn)) {
      return false;
    }
    if (pos < text.size() && (!Expect(text, pos, ':') || !ReadNumber(text, pos, 2, ss))) return false;
    if (pos != text.size()) return false;
  }
  const auto date = conv::TryEncodeDate(y, m, d);
  const auto time = conv::TryEncodeTime(hh, nn, ss, 0);
  if (!date || !time) return false;
  // Written only after both halves are encoded, so a refused text leaves the caller's value as it
  // was.
  out = *date + *time;
  return true;
}

}  // namespace qa::web
