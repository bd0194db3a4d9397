// Reading the JSON replies of the web APIs (inside web/ only): missing or
// null keys read as "", 0 or false, a missing array as empty; date-time
// texts "yyyy-mm-dd hh:nn:ss".
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Conventions.h"
#include "web/HttpPool.h"

namespace qa::web {

inline const nlohmann::json* JsonMember(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

inline std::string JsonText(const nlohmann::json& obj, const char* key) {
  const nlohmann::json* v = JsonMember(obj, key);
  if (v == nullptr) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
  return {};
}

inline bool JsonReadNumber(const nlohmann::json& obj, const char* key, double& out) {
  const nlohmann::json* v = JsonMember(obj, key);
  if (v == nullptr || !v->is_number()) return false;
  out = v->get<double>();
  return true;
}

inline double JsonNumber(const nlohmann::json& obj, const char* key) {
  double d = 0;
  (void)JsonReadNumber(obj, key, d);
  return d;
}

inline int32_t JsonInt(const nlohmann::json& obj, const char* key) {
  const nlohmann::json* v = JsonMember(obj, key);
  if (v == nullptr) return 0;
  if (v->is_number_integer()) return static_cast<int32_t>(v->get<int64_t>());
  if (v->is_number()) return static_cast<int32_t>(v->get<double>());
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  return 0;
}

inline bool JsonBool(const nlohmann::json& obj, const char* key) {
  const nlohmann::json* v = JsonMember(obj, key);
  if (v == nullptr) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  return false;
}

inline const nlohmann::json& JsonArray(const nlohmann::json& obj, const char* key) {
  static const nlohmann::json kEmpty = nlohmann::json::array();
  const nlohmann::json* v = JsonMember(obj, key);
  return v != nullptr && v->is_array() ? *v : kEmpty;
}

// The deepest nesting of arrays and objects a reply may have. The replies
// of the web services go four levels deep; a parser that builds the tree of
// millions of levels needs gigabytes for a few megabytes of brackets.
inline constexpr int kMaxReplyJsonDepth = 32;
// The longest reply text: a body of kMaxWebReplyBytes in GBK grows by half
// at most as UTF-8.
inline constexpr size_t kMaxReplyJsonBytes = kMaxWebReplyBytes / 2 * 3;

// What one kind of reply may hold, looked at before anything is built:
// its length and its count of values (every object, array, string, key,
// number and literal counts one). A tree of small values takes many times
// the text's size, so the count keeps the tree near the reply's size.
struct TReplyCaps {
  size_t max_bytes = kMaxReplyJsonBytes;
  size_t max_values = 0;
};
// The access token: a few hundred bytes.
inline constexpr TReplyCaps kTokenReplyCaps{8u << 10, 64};
// A stock list: its entries are read one at a time (ParsePoolReply), so
// the count only bounds the work; see kMaxPoolEntries of web/PoolApi.h.
inline constexpr TReplyCaps kListReplyCaps{kMaxReplyJsonBytes, 4u << 20};
// The trading-day calendar: a few hundred dates a year.
inline constexpr TReplyCaps kCalendarReplyCaps{1u << 20, 200000};

// Looks at a reply's JSON text (UTF-8) before anything is built from it:
// false with the reason (for the log) when it is longer than
// caps.max_bytes, holds more than caps.max_values values or nests deeper
// than kMaxReplyJsonDepth. Brackets inside strings do not count. Nothing is
// allocated.
bool CheckReplyJson(std::string_view utf8, const TReplyCaps& caps, std::string& why);
// CheckReplyJson, then the parse. False with the reason when the text is
// refused or is no JSON; `out` is then discarded.
bool ParseReplyJson(std::string_view utf8, const TReplyCaps& caps, nlohmann::json& out, std::string& why);

// "yyyy-mm-dd" with an optional " hh:nn[:ss]"; month and day of one or two
// digits. False for anything else.
bool ParseJsonDateTime(std::string_view text, TDateTime& out);

// The date texts of one reply: the first one that does not parse is kept
// (the reply then fails with it).
struct TJsonDates {
  std::string bad_text;
  void Read(const nlohmann::json& obj, const char* key, TDateTime& out) {
    const nlohmann::json* v = JsonMember(obj, key);
    if (v == nullptr) return;
    const std::string text = v->is_string() ? v->get<std::string>() : v->dump();
    if (!ParseJsonDateTime(text, out) && bad_text.empty()) bad_text = text;
  }
};

}  // namespace qa::web
