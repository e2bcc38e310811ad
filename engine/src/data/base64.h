// Base64 decoding for embedded data in property lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine::detail {

/// Decodes base64 text, skipping whitespace; nothing on a character outside the alphabet.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text);

} // namespace engine::detail
