// The indicator identity map: each chart indicator's numeric id (used by the
// chart engine and the settings) with its short code, display name and long
// name, so settings, menus and typed commands can name an indicator by any of
// them; and which ids the favourite-indicator strip and the indicator
// settings page offer. Constant tables; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qa {

struct RIdentMapEntry_ZB {
  uint8_t id;
  std::string_view code;  // short code ("KDJ1")
  std::string_view name;  // display name ("KDJ(1)")
  std::string_view long_name;  // may be empty
};

// The id FindIndicatorIdByName gives for an unknown text.
inline constexpr uint8_t kUnknownIndicatorId = 31;

// The 69 entries in map order.
std::span<const RIdentMapEntry_ZB> IndicatorMap();
// The default favourite list: ids 0, 2, 14, 11, 12, 4, 1, 48, 54.
std::span<const uint8_t> DefaultIndicatorIds();

// The first entry, in map order, whose short code, display name or long name
// equals text ignoring case (empty names never match): true and its id;
// otherwise false and kUnknownIndicatorId.
bool FindIndicatorIdByName(std::string_view text, uint8_t& id);
// The display name of the first entry with id: true and the name; false and
// an empty name when none.
bool FindIndicatorName(int id, std::string& name);
// The display name; empty when the id is not in the map.
std::string GetIndicatorName(int id);
// The display names of ids in the given order as one delimited text (an
// unknown id gives an empty item).
std::string GetIndicatorNames(std::span<const uint8_t> ids);
std::string GetDefaultIndicatorNames();
// The 69 display names sorted ignoring case, as one delimited text.
std::string GetIndicatorNameList();
// Whether the favourite strip and the settings page offer the id (taken
// modulo 128).
bool IsIndicatorOffered(int id);

// Delimited text: items joined by commas; an item holding a comma, a double
// quote or a character at or below the blank is put in double quotes (inner
// quotes doubled).
std::string DelimitedItem(std::string_view item);

}  // namespace qa
