// Base64 decoding (RFC 4648 alphabet, padding optional, whitespace ignored).
#include "base64.h"

namespace engine::detail {

// Packs six-bit letters into an accumulator and emits a byte once eight bits are there, so "TWFu"
// gives "Man"; empty text gives an empty vector.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = value(c);
        // After the first '=' only whitespace and more '=' may follow; a letter there fails the
        // whole decode.
        if (v < 0 || padding) return std::nullopt;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        // Bits left at the end are dropped: "TQ" makes 1232 in 12 bits, 1232 >> 4 is 77 ('M'), and
        // 4 bits stay unused.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xff));
        }
    }
    return out;
}

} // namespace engine::detail
