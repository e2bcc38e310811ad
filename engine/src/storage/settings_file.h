// The settings file's text form (a flat JSON object whose value types are the setting types), apart from
// the store so that the parser can be fuzzed on its own.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Key -> a JSON boolean, integer, float or string.
using SettingsMap = std::map<std::string, nlohmann::json>;

struct ParsedSettings {
    SettingsMap values;
    size_t skipped = 0; // values of other kinds (null, arrays, objects), left out
};

/// Parses the file's text. Nothing (and the reason in `error`) when it is not one JSON object.
std::optional<ParsedSettings> parseSettingsFile(std::string_view text, std::string& error);
/// The file's text: the object, sorted by key, two-space indent (none when `compact`), ending in a newline.
std::string writeSettingsFile(const SettingsMap& values, bool compact = false);

/// A float as the JSON number with the fewest digits that reads back as the same float (0.1f -> 0.1).
nlohmann::json floatToJson(float v);

} // namespace engine
