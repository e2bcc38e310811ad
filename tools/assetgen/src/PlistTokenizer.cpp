// Tags of a property list, for the pack verifier.
#include "PlistTokenizer.h"

namespace assetgen {

namespace {

// Replaces the five predefined XML entities in one pass without rescanning the output, so
// "&amp;lt;" becomes "&lt;" and not "<". Anything else, numeric references included, stays as
// written.
std::string decodeEntities(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            const auto semi = s.find(';', i);
            if (semi != std::string::npos) {
                const std::string e = s.substr(i + 1, semi - i - 1);
                const char* rep = e == "amp"    ? "&"
                                  : e == "lt"   ? "<"
                                  : e == "gt"   ? ">"
                                  : e == "quot" ? "\""
                                  : e == "apos" ? "'"
                                                : nullptr;
                if (rep) {
                    out += rep;
                    // The loop's own increment then steps past the semicolon.
                    i = semi;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

// Returns a flat list in document order, each tag with the text up to the next '<'. "<key>a</key>"
// gives "key" with "a", then "/key" with empty text; nesting is left to the caller.
std::vector<PlistTag> tokenizePlist(const std::string& xml) {
    std::vector<PlistTag> tags;
    size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos) {
        const auto end = xml.find('>', i);
        // An unclosed tag ends the scan, keeping the tags found so far.
        if (end == std::string::npos) break;
        std::string name = xml.substr(i + 1, end - i - 1);
        const auto next = xml.find('<', end);
        std::string text = xml.substr(end + 1, (next == std::string::npos ? xml.size() : next) - end - 1);
        if (!name.empty() && name[0] != '?' && name[0] != '!') {
            const auto space = name.find(' ');
            const bool selfClosing = !name.empty() && name.back() == '/';
            // Attributes are dropped but the closing slash is kept, so "true /" becomes "true/",
            // just like a tag written without the space.
            if (space != std::string::npos) name = name.substr(0, space) + (selfClosing ? "/" : "");
            tags.push_back({name, decodeEntities(text)});
        }
        i = end + 1;
    }
    return tags;
}

} // namespace assetgen
