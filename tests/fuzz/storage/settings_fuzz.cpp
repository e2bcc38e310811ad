// Fuzzes the settings-file parser: any bytes either parse or give an error text, and what parses
// survives a write and a second parse unchanged (the store rewrites the file it read).
#include "settings_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto parsed =
        engine::parseSettingsFile(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!parsed) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& [key, value] : parsed->values)
        if (!(value.is_boolean() || value.is_number() || value.is_string())) __builtin_trap();
    const std::string text = engine::writeSettingsFile(parsed->values);
    auto again = engine::parseSettingsFile(text, error);
    if (!again || again->values != parsed->values || again->skipped != 0) __builtin_trap();
    return 0;
}
