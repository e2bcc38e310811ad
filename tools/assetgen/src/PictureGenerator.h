// PictureGenerator: the per-animal pictures (whole picture, preview, thumbnail), the scenery
// layers and frame loops of the seven families, and the interface pictures.
#pragma once

#include "EmojiLibrary.h"
#include "PackWriter.h"
#include "Translations.h"

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

class PictureGenerator {
public:
    using Job = std::function<std::string()>;

    PictureGenerator(const EmojiLibrary& emoji, const Translations& texts, PackWriter& pack)
        : m_emoji(emoji), m_texts(texts), m_pack(pack) {}

    /// Independent jobs, each writing one or a few files; each returns "" or a failure message.
    [[nodiscard]] std::vector<Job> jobs() const;

    /// The animal's picture, 800 x 634, as PNG bytes.
    [[nodiscard]] std::string originalPicture(int number) const;

private:
    const EmojiLibrary& m_emoji;
    const Translations& m_texts;
    PackWriter& m_pack;
};

} // namespace assetgen
