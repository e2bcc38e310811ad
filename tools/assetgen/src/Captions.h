// Captions: every translated text the game shows, with the font, size and width the game fits it to,
// so the verifier can tell how small each translation ends up on screen; and the languages whose
// adjective follows its noun, for the stacked "new" / "image" caption.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Caption {
    std::string key;    ///< translation key
    std::string where;  ///< the screen and element, for messages
    std::string family; ///< font family as fontconfig names it
    bool bold = false;
    double size = 0;     ///< font size before fitting
    double fitWidth = 0; ///< the width the text is shrunk to (design units)
};

/// A language that puts the adjective after its noun, with its forms of "new".
struct NounFirstLanguage {
    std::string code;
    std::vector<std::string> newWords;
};

class Captions {
public:
    /// Every caption of every screen, the 24 animal names on the name plate included.
    static const std::vector<Caption>& all();
    /// The languages whose stacked "new image" caption reads noun first.
    static const std::vector<NounFirstLanguage>& nounFirst();

    /// The size the game's fit-to-width rule gives a text of this width at the caption's size:
    /// ⌊size × fitWidth ÷ width⌋ when that is smaller, else the size itself.
    static double fittedSize(const Caption& c, double renderedWidth);
    /// The rendered width of text at the caption's size and font (with the named fallback faces of the
    /// language `code`), laid out by pango.
    static double renderedWidth(const Caption& c, const std::string& text, const std::string& code = "");
    /// For each word of the text (split at spaces), the families its letters and marks are drawn in, as
    /// pango lays the caption out; a well-set word has one.
    static std::vector<std::vector<std::string>> wordFaces(const Caption& c, const std::string& text,
                                                           const std::string& code);
    /// A pango font list: the family, then the named fallbacks of the language `code`.
    static std::string fontList(const std::string& family, const std::string& code);
};

} // namespace assetgen
