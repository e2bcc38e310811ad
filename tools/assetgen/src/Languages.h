// Languages: the game's 55 language numbers with their code, own name, flag and speaking voice.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct LanguageInfo {
    int number = 0;
    std::string code;  ///< two-letter code as the device reports it, e.g. "de"
    std::string name;  ///< the language's own name
    std::string flag;  ///< emoji file of the flag, e.g. "1f1e9-1f1ea"
    std::string voice; ///< espeak-ng voice, or empty when espeak-ng cannot speak it
    /// The column of the translation tables its texts and voices come from: its own code, or the
    /// language a country row speaks ("ca" for Andorra, "en" for the rows that name no language).
    std::string texts;
};

class Languages {
public:
    static constexpr int kCount = 55;
    static constexpr int kEnglish = 13;
    static const std::vector<LanguageInfo>& all();
    /// The emoji file name of the regional-indicator flag of a two-letter country code.
    static std::string flagOf(const std::string& country);
};

} // namespace assetgen
