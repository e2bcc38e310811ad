// The faces every caption is drawn in, shared with the asset generator: the game hands the fallbacks to
// its labels and the generator measures and draws the pack's captions with the same ones, so a caption
// fits the same way on every machine whatever else is installed. Each face names the file and the
// Debian package it comes from (scripts/packages lists them).
#pragma once

#include <string_view>
#include <vector>

namespace captionfaces {

struct Face {
    const char* family; ///< as fontconfig names it
    const char* file;   ///< the file fontconfig finds for it
    const char* package;
};

/// The display face of the captions and titles, shipped in the pack as "Big_Bottom_Typeface_Normal.ttf":
/// Comfortaa in its bold cut, round and friendly, with every Latin, Cyrillic and Greek letter the
/// translations use, so no word mixes it with another face.
inline constexpr Face kDisplay = {"Comfortaa", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                                  "fonts-comfortaa"};
/// The name plate's "Arial Rounded MT Bold", as the label's font lookup maps it (version 2 of Liberation
/// has the Vietnamese letters).
inline constexpr Face kPlate = {
    "Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "fonts-liberation2"};
/// Urdu readers expect Nastaliq; it comes before the naskh Arabic face in Urdu only.
inline constexpr Face kUrdu = {
    "Noto Nastaliq Urdu", "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf", "fonts-noto-core"};
/// Arabic and Persian in naskh.
inline constexpr Face kArabic = {
    "Noto Sans Arabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "fonts-noto-core"};
/// The scripts neither face has, one face each, in this order; Noto Sans for any Latin, Cyrillic or
/// Greek letter the display face might lack, before the Chinese, Japanese and Korean face.
inline constexpr Face kFallbacks[] = {
    kArabic,
    {"Noto Sans Hebrew", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans Devanagari", "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     "fonts-noto-core"},
    {"Noto Sans Bengali", "/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans Gurmukhi", "/usr/share/fonts/truetype/noto/NotoSansGurmukhi-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans Kannada", "/usr/share/fonts/truetype/noto/NotoSansKannada-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans Tamil", "/usr/share/fonts/truetype/noto/NotoSansTamil-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans Telugu", "/usr/share/fonts/truetype/noto/NotoSansTelugu-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans Thai", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans Georgian", "/usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf", "fonts-noto-core"},
    {"Noto Sans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "fonts-noto-core"},
    {"WenQuanYi Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "fonts-wqy-microhei"},
};

/// The fallback families for a language code, best first.
inline std::vector<const char*> fallbacksFor(std::string_view code) {
    std::vector<const char*> out;
    if (code == "ur") out.push_back(kUrdu.family);
    for (const Face& f : kFallbacks)
        out.push_back(f.family);
    return out;
}

} // namespace captionfaces
