// Fuzzes the atlas and skeleton JSON readers, then poses and plays whatever loaded. An input is an atlas,
// a line "---", and skeleton JSON; without the separator the whole input is tried as both.
#include "engine/log.h"
#include "engine/skeleton_animation.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace engine;

namespace {

// Enough frames to hand over between short entries and wrap loops, few enough to stay fast.
constexpr int kFrames = 8;
constexpr size_t kMaxAnimationsTried = 8;
constexpr int kPageSide = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static bool quiet = [] {
        Log::setStderrLevel(LogLevel::Error);
        return true;
    }();
    (void)quiet;
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    std::string_view atlasText = input, jsonText = input;
    if (size_t sep = input.find("\n---\n"); sep != std::string_view::npos) {
        atlasText = input.substr(0, sep);
        jsonText = input.substr(sep + 5);
    }
    auto atlas = Atlas::parse(atlasText, "fuzz.atlas");
    // No page image loads here: a page without a size gets one, so that texture coordinates are made.
    if (atlas)
        for (size_t p = 0; p < atlas->pages().size(); ++p)
            if (atlas->pages()[p].width <= 0 || atlas->pages()[p].height <= 0)
                atlas->setPageSize(int(p), kPageSide, kPageSide);
    auto data = SkeletonData::parse(jsonText, atlas, 0.5f, "fuzz.json");
    if (!data) return 0;

    auto node = SkeletonAnimation::createWithData(data);
    for (const Skin& skin : data->skins())
        node->setSkin(skin.name);
    const auto& anims = data->animations();
    for (size_t i = 0; i < anims.size() && i < kMaxAnimationsTried; ++i) {
        if (i % 2 == 0)
            node->setAnimation(int(i % 3), anims[i].name, i % 4 == 0);
        else
            node->addAnimation(int(i % 3), anims[i].name, i % 3 == 0, float(i % 3) - 1.f);
    }
    for (int f = 0; f < kFrames; ++f) {
        node->update(0.37f);
        (void)node->getBoundingBox();
    }
    node->setToSetupPose();
    node->clearTracks();
    (void)node->getQuads();
    return 0;
}
