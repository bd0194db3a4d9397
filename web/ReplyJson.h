// Reading the JSON replies of the web APIs (inside web/ only): missing or
// null keys read as "", 0 or false, a missing array as empty; date-time
// texts "yyyy-mm-dd hh:nn:ss".
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "platform/Delphi.h"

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
