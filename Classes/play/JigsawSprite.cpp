// Pieces and their edge markers.
#include "play/JigsawSprite.h"

#include "GameState.h"
#include "PuzzleGeometry.h"

#include "engine/label.h"
#include "engine/log.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {
// Builds a piece as a sprite over a whole texture and hangs four hidden, numbered dots near the
// middles of its sides. create() fixes the order: initWithTexture stores the edge numbers, then
// addMarkers reads them. The dots' scale comes from the globals No_Of_Rows and No_Of_Columns, so
// the grid must be set before a piece is made. isOpaqueAt answers from the mask given to setShape
// and is false until there is one.
constexpr const char* kMarkerImage = "dot.png";
constexpr float kMarkerInset = puzzle::kMarkerInset;
constexpr const char* kMarkerFont = "Arial";
constexpr float kMarkerFontSize = 20.f;
} // namespace

float JigsawSprite::MarkerScale(int rows, int columns) {
    return puzzle::markerScale(rows, columns);
}

RefPtr<JigsawSprite> JigsawSprite::create(Texture2D* texture, int left, int top, int right, int bottom) {
    RefPtr<JigsawSprite> piece(new JigsawSprite());
    if (!piece->initWithTexture(texture, left, top, right, bottom)) return nullptr;
    piece->addMarkers();
    return piece;
}

bool JigsawSprite::initWithTexture(Texture2D* texture, int left, int top, int right, int bottom) {
    if (!texture) {
        ENGINE_LOGE("JigsawSprite", "Invalid texture for sprite");
        return false;
    }
    const Size size = texture->getContentSize();
    if (!Sprite::initWithTexture(texture, Rect(0, 0, size.width, size.height))) return false;
    LEFT_Tag = left;
    TOP_Tag = top;
    RIGHT_Tag = right;
    BOTTOM_Tag = bottom;
    return true;
}

bool JigsawSprite::isOpaqueAt(Vec2 local) const {
    if (!m_shape) return false;
    const Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0 || local.x < 0 || local.y < 0 || local.x >= s.width ||
        local.y >= s.height)
        return false;
    // The mask's pixels (its file's rows, top first) fetched from the decoded-image cache when the texture
    // let its copy go: the same with or without a GL context, so a scripted drag picks alike everywhere.
    const Image& mask = m_shape->getImage();
    if (mask.empty()) return false;
    const int x = std::min(mask.width() - 1, int(local.x * float(mask.width()) / s.width));
    // Local y grows upward but mask rows run downward, hence the flip: in a piece 100 high with a
    // 200-row mask, y 25 gives row 150. At y 0 the formula gives 200, and min brings it back to
    // the last row, 199.
    const int row = std::min(mask.height() - 1, int((s.height - local.y) * float(mask.height()) / s.height));
    // Four bytes a pixel, alpha last: in a mask 200 wide, column 10 of row 150 is pixel 30010,
    // with its alpha at byte 120043.
    return mask.pixels()[(size_t(row) * size_t(mask.width()) + size_t(x)) * 4 + 3] >= 128;
}

void JigsawSprite::addMarkers() {
    const Size s = getContentSize();
    const float scale = MarkerScale(No_Of_Rows, No_Of_Columns);
    const struct {
        Vec2 at;
        int number;
    } markers[4] = {
        {{kMarkerInset, s.height / 2}, LEFT_Tag},
        {{s.width / 2, s.height - kMarkerInset}, TOP_Tag},
        {{s.width - kMarkerInset, s.height / 2}, RIGHT_Tag},
        {{s.width / 2, kMarkerInset}, BOTTOM_Tag},
    };
    for (const auto& m : markers) {
        auto dot = Sprite::create(kMarkerImage); // empty without the image: the four markers stay in order
        dot->setScale(scale);
        dot->setPosition(m.at);
        char text[16];
        std::snprintf(text, sizeof text, "%d", m.number);
        auto label = Label::createWithTTF(text, kMarkerFont, kMarkerFontSize);
        const Size d = dot->getContentSize();
        label->setPosition(d.width / 2, d.height / 2);
        dot->addChild(label, 1, 1);
        // The tag is the edge number, not the side. It is copied here, so the edge setters change
        // neither the marker's tag nor its text.
        addChild(dot, 1, m.number);
        dot->setVisible(false);
    }
}
