// Parsing and writing the settings file. No exceptions leave here: the parser runs in no-throw mode and
// invalid UTF-8 in a string that came from the host is replaced when written.
#include "settings_file.h"

#include "float_text.h"

namespace engine {

std::optional<ParsedSettings> parseSettingsFile(std::string_view text, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        error = text.empty() ? "empty file" : "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    ParsedSettings out;
    for (auto& [key, value] : doc.items()) {
        if (value.is_boolean() || value.is_number() || value.is_string()) {
            out.values[key] = std::move(value);
        } else {
            ++out.skipped;
        }
    }
    return out;
}

std::string writeSettingsFile(const SettingsMap& values, bool compact) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values)
        doc[key] = value;
    return doc.dump(compact ? -1 : 2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

nlohmann::json floatToJson(float v) {
    // The shortest text for the float, read as a double, prints back as that same short text.
    return nlohmann::json(parseDoubleText(shortestFloatText(v)).value_or(double(v)));
}

} // namespace engine
