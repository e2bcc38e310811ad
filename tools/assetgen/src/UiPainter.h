// UiPainter: every picture of the menus and the play board that is not a per-animal picture:
// backgrounds, buttons (with their on and off states), boxes, popups, the name plate, the title
// images of each language, the splash, the round-fade picture, scroll bars and flags.
#pragma once

#include "EmojiLibrary.h"
#include "Translations.h"

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

class UiPainter {
public:
    UiPainter(const EmojiLibrary& emoji, const Translations& texts) : m_emoji(emoji), m_texts(texts) {}

    /// A picture to make: its file name and a function returning its PNG bytes.
    struct Item {
        std::string name;
        std::function<std::string()> paint;
    };
    /// Every interface picture, in a fixed order.
    [[nodiscard]] std::vector<Item> items() const;

    /// The title images by language number (English is "Main_title.png").
    static const std::vector<std::pair<int, std::string>>& titleImages();

private:
    [[nodiscard]] std::string iconButton(const char* emoji, unsigned colour, int size, bool crossed) const;
    [[nodiscard]] std::string titleImage(const std::string& code) const;
    [[nodiscard]] std::string background(unsigned top, unsigned bottom, bool animals) const;
    [[nodiscard]] std::string flag(int number) const;

    const EmojiLibrary& m_emoji;
    const Translations& m_texts;
};

} // namespace assetgen
