// SkeletonGenerator: skeleton JSON files, libGDX text atlases and their atlas pages for the 24
// animals, their shadows and the two children of the home screen.
#pragma once

#include "EmojiLibrary.h"
#include "PackWriter.h"

#include <string>
#include <vector>

namespace assetgen {

class SkeletonGenerator {
public:
    SkeletonGenerator(const EmojiLibrary& emoji, PackWriter& pack) : m_emoji(emoji), m_pack(pack) {}

    /// One job per file set; each returns "" or a failure message.
    [[nodiscard]] std::string animal(int number);
    [[nodiscard]] std::string child(bool girl);

    /// Animation names the home screen plays on the girl and on the boy.
    static std::vector<std::string> childAnimations(bool girl);

private:
    const EmojiLibrary& m_emoji;
    PackWriter& m_pack;
};

} // namespace assetgen
