// The play scene: the grid tables and the cutting of the picture into pieces.
#include "play/RND.h"
#include "play/RND_Tuning.h"

#include "GameState.h"
#include "MultiLanguage.h"
#include "actions/CCSoundAction.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "menus/Level_Screen.h"
#include "panels/SettingPanel.h"
#include "screen/CCTransitionRoundFade.h"
#include "screen/LabelWrap.h"
#include <chrono>
#include <cstdio>
#include <limits>

using namespace engine;
using namespace rnd;

// Tables ---------------------------------------------------------------------------------------------

std::vector<RND::Edges> RND::EdgeNumbers(int rows, int columns) {
    return puzzle::edgeNumbers(rows, columns);
}

Vec2 RND::TargetPosition(int rows, int columns, int row, int column) {
    const puzzle::Point p = puzzle::targetPosition(rows, columns, row, column);
    return {p.x, p.y};
}

std::string RND::MaskFileName(int rows, int columns, int row, int column) {
    return puzzle::maskFileName(rows, columns, row, column);
}

// Cutting --------------------------------------------------------------------------------------------

namespace {
// A mask holds its edge markers kMarkerInset inside each edge.
constexpr float kMinMaskSide = 2 * puzzle::kMarkerInset + 1;

// The cut goes on with a picture or mask of a size it cannot use (the pieces come out wrong), but says so.
// A file that did not load at all has said so already.
void sayIfTooSmall(const Sprite* sprite, const std::string& file, Size need) {
    const Size size = sprite->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    if (size.width < need.width || size.height < need.height)
        ENGINE_LOGE(kTag, "%s is %g x %g, too small to cut pieces from (at least %g x %g)", file.c_str(),
                    double(size.width), double(size.height), double(need.width), double(need.height));
}

// A piece is its mask's alpha times the picture's, so the mask says which texels of the piece can show
// (and, under an opaque picture, which are opaque): the renderer then leaves out the clear margins and
// draws the inside without blending. A piece cut again after a join has the masks drawn over it added
// to its own: each adds what of it can show, and nothing opaque is lost. Known only when every mask went
// in texel for texel.
bool drawnTexelForTexel(const Sprite& mask) {
    const Texture2D* m = mask.getTexture();
    return m && m->getCoverage().known && mask.isVisible() && mask.getDisplayedOpacity() == 255 &&
           mask.getAnchorPoint() == Vec2(0.5f, 0.5f) && mask.getScaleX() == 1.f && mask.getScaleY() == 1.f &&
           mask.getRotation() == 0.f && !mask.isFlippedX() && !mask.isFlippedY() &&
           mask.getTextureRect() == Rect(0, 0, float(m->getPixelsWide()), float(m->getPixelsHigh()));
}

void notePieceCoverage(Texture2D& piece, const Sprite& picture, const Sprite& mask,
                       const std::vector<Sprite*>& over) {
    const Texture2D* m = mask.getTexture();
    const int w = piece.getPixelsWide(), h = piece.getPixelsHigh();
    if (!drawnTexelForTexel(mask) || m->getPixelsWide() != w || m->getPixelsHigh() != h) return;
    TextureCoverage c = m->getCoverage();
    for (const Sprite* s : over) {
        if (!drawnTexelForTexel(*s)) return;
        // Its lower-left corner in the target (y up), then its top row in the mask's rows from the top.
        const Size size = s->getContentSize();
        const Vec2 corner = s->getPosition() - Vec2(size.width / 2, size.height / 2);
        c = c.withAdded(s->getTexture()->getCoverage(), corner.x, float(h) - corner.y - size.height, w, h);
    }
    const Texture2D* p = picture.getTexture();
    const bool opaquePicture = p && p->getCoverage().opaque && picture.getDisplayedOpacity() == 255;
    // Render targets keep their rows bottom first.
    c = c.flippedVertically(h);
    piece.setCoverage(opaquePicture || !picture.isVisible() ? c : c.withoutOpacity());
}
} // namespace

RefPtr<Sprite> RND::maskedSpriteWithSprite(Sprite* picture, Sprite* mask, float offsetX, float offsetY) {
    return cutWithMasks(picture, mask, {}, offsetX, offsetY);
}

RefPtr<Sprite> RND::cutWithMasks(Sprite* picture, Sprite* mask, const std::vector<Sprite*>& over,
                                 float offsetX, float offsetY) {
    const Size ms = mask->getContentSize();
    auto target = RenderTexture::create(int(ms.width), int(ms.height));
    if (!target->getTexture()) return nullptr; // the size was refused, and said so
    drawCut(*target, picture, mask, over, offsetX, offsetY);
    auto piece = Sprite::createWithTexture(target->getTexture());
    piece->setFlippedY(true); // render textures are stored upside down
    piece->setPosition(mask->getPosition());
    return piece;
}

void RND::drawCut(RenderTexture& target, Sprite* picture, Sprite* mask, const std::vector<Sprite*>& over,
                  float offsetX, float offsetY) {
    const Vec2 picturePos = picture->getPosition(), maskPos = mask->getPosition();
    const Size ps = picture->getContentSize(), ms = mask->getContentSize();
    // Masks and the picture are hidden once the pieces are cut; a later cut shows them for its drawing.
    struct Saved {
        Sprite* sprite;
        Vec2 position;
        bool visible;
        BlendFunc blend;
    };
    std::vector<Saved> saved;
    for (Sprite* s : over)
        saved.push_back({s, s->getPosition(), s->isVisible(), s->getBlendFunc()});
    const bool pictureShown = picture->isVisible(), maskShown = mask->isVisible();
    picture->setVisible(true);
    mask->setVisible(true);
    // Seen from the mask's lower-left corner, the picture lies where it lies on screen.
    picture->setPosition(ps.width / 2 - maskPos.x + ms.width / 2 - offsetX,
                         ps.height / 2 - maskPos.y + ms.height / 2 + offsetY);
    mask->setPosition(ms.width / 2, ms.height / 2);

    m_renderTexture = RefPtr(&target);
    mask->setBlendFunc({blend::kOne, blend::kOneMinusSrcAlpha});
    if (mask->getTexture()) mask->getTexture()->setAliasTexParameters();
    picture->setBlendFunc({blend::kDstAlpha, blend::kZero});
    m_renderTexture->begin(); // a new target: transparent
    m_renderTexture->drawNode(mask);
    // The masks of the pieces drawn over this one add their cover: where their soft edges fade, this
    // piece stays opaque beneath them, so the two edges make one whole pixel and no board shows.
    for (Sprite* s : over) {
        s->setVisible(true);
        s->setPosition(s->getPosition() - maskPos + Vec2(ms.width / 2, ms.height / 2));
        s->setBlendFunc({blend::kOne, blend::kOne});
        if (s->getTexture()) s->getTexture()->setAliasTexParameters();
        m_renderTexture->drawNode(s);
    }
    m_renderTexture->drawNode(picture);
    m_renderTexture->end();
    notePieceCoverage(*m_renderTexture->getTexture(), *picture, *mask, over);

    for (const Saved& s : saved) {
        s.sprite->setPosition(s.position);
        s.sprite->setVisible(s.visible);
        s.sprite->setBlendFunc(s.blend);
    }
    picture->setPosition(picturePos);
    picture->setVisible(pictureShown);
    mask->setPosition(maskPos);
    mask->setVisible(maskShown);
    m_renderTexture.reset();
}

void RND::cutWaitingPieces(double budgetMs, double budgetPixels, bool wait) {
    if (m_waitingCuts.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    double pixels = 0;
    auto ready = [wait](const Sprite* s) {
        return wait || !s->getTexture() || !s->getTexture()->isLoading();
    };
    for (auto it = m_waitingCuts.begin(); it != m_waitingCuts.end();) {
        if (!ready(m_picture)) return; // every piece needs the picture
        if (!ready(it->mask)) {
            ++it; // another piece's mask may be there already
            continue;
        }
        const Size size = it->target->getContentSize();
        const double area = double(size.width) * double(size.height);
        if (pixels > 0 && pixels + area > budgetPixels) break; // at least one a call
        drawCut(*it->target, m_picture, it->mask, {}, m_offsetX, m_offsetY);
        pixels += area;
        it = m_waitingCuts.erase(it);
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
            budgetMs)
            break;
    }
    if (m_waitingCuts.empty()) unschedule("cutPieces");
}

void RND::finishCutting() const {
    // Logically const: the pieces exist already, only their pixels are still to be drawn.
    constexpr double kAll = std::numeric_limits<double>::infinity();
    const_cast<RND*>(this)->cutWaitingPieces(kAll, kAll, true);
}

bool RND::isShown() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void RND::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (isVisible()) finishCutting();
    Layer::visit(renderer, parentToWorld);
}

void RND::sealSeams(Layer* group) {
    sealSeams(group->getChildren());
}

void RND::sealSeams(const std::vector<Node*>& pieces) {
    finishCutting();
    // A piece is cut again with the masks of the pieces drawn after it that reach into it.
    auto maskOf = [this](Node* piece) -> Sprite* {
        for (int r = 1; r <= No_Of_Rows; ++r)
            for (int c = 1; c <= No_Of_Columns; ++c)
                if (m_piece[size_t(r)][size_t(c)] == piece) return m_mask[size_t(r)][size_t(c)];
        return nullptr;
    };
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto* piece = dynamic_cast<JigsawSprite*>(pieces[i]);
        Sprite* mask = maskOf(pieces[i]);
        if (!piece || !mask) continue;
        std::vector<Sprite*> over;
        for (size_t j = i + 1; j < pieces.size(); ++j)
            if (Sprite* m = maskOf(pieces[j]);
                m && m->getBoundingBox().intersectsRect(mask->getBoundingBox()))
                over.push_back(m);
        if (over.empty()) continue;
        auto cut = cutWithMasks(m_picture, mask, over, m_offsetX, m_offsetY);
        if (cut && cut->getTexture()) piece->setTexture(cut->getTexture());
    }
}

void RND::Cut_Sprite() {
    const Factors f = factors();
    const std::vector<Edges> edges = EdgeNumbers(No_Of_Rows, No_Of_Columns);
    // The picture must cover the largest mask.
    Size largestMask;
    for (int r = 1; r <= No_Of_Rows; ++r)
        for (int c = 1; c <= No_Of_Columns; ++c) {
            const Sprite* mask = m_mask[size_t(r)][size_t(c)];
            sayIfTooSmall(mask, MaskFileName(No_Of_Rows, No_Of_Columns, r, c), {kMinMaskSide, kMinMaskSide});
            largestMask.width = std::max(largestMask.width, mask->getContentSize().width);
            largestMask.height = std::max(largestMask.height, mask->getContentSize().height);
        }
    sayIfTooSmall(m_picture, numbered("Original_Image_%d.png", CurrentView), largestMask);
    m_pieceLayers.clear();
    for (int r = 1; r <= No_Of_Rows; ++r) {
        for (int c = 1; c <= No_Of_Columns; ++c) {
            const int k = (r - 1) * No_Of_Columns + (c - 1);
            const Edges& e = edges[size_t(k)];
            auto layer = Layer::create();
            layer->setPosition(0, 0);
            addChild(layer, kPieceLayerZ);
            m_pieceLayers.push_back(layer.get());

            // The piece shows its target from now on; its pixels are drawn by cutWaitingPieces.
            Sprite* mask = m_mask[size_t(r)][size_t(c)];
            auto target =
                RenderTexture::create(int(mask->getContentSize().width), int(mask->getContentSize().height));
            auto piece = JigsawSprite::create(target->getTexture(), e.left, e.top, e.right, e.bottom);
            if (!piece) {
                ENGINE_LOGE(kTag, "piece r %d c %d of %s could not be cut", r, c,
                            MaskFileName(No_Of_Rows, No_Of_Columns, r, c).c_str());
                continue;
            }
            if (target->getTexture()) m_waitingCuts.push_back({mask, target});
            if (Texture2D* shape = mask->getTexture()) piece->setShape(RefPtr(shape));
            piece->setScale(f.x, f.y);
            piece->setPosition(mask->getPosition());
            m_piece[size_t(r)][size_t(c)] = layer->addChild(piece, 3);
            piece->setTag(k + 1);
            piece->setFlippedY(true);
        }
    }

    // Break the picture apart: every piece flies from its place to a random spot around the board's middle.
    auto& random = Random::shared();
    for (int k = m_pieceCount - 1; k >= 0; --k) {
        Layer* layer = m_pieceLayers[size_t(k)];
        Vec2 to = layer->getPosition();
        if (!layer->getChildren().empty()) {
            const Vec2 p = layer->getChildren().front()->getPosition();
            to = {layer->getPositionX() + 560.f * f.x - p.x, layer->getPositionY() + 384.f * f.y - p.y};
        }
        reorderChild(layer, kPieceLayerZ);
        const double u = random.fraction();
        const double v = random.fraction();
        to.x += f.x * float(u * kScatterSpread - kScatterSpread / 2);
        to.y += f.y * float(v * kScatterSpread - kScatterSpread / 2);
        layer->runAction(Sequence::create(DelayTime::create(kScatterWait),
                                          EaseBackInOut::create(MoveTo::create(kScatterFlight, to))));
    }

    runAction(Sequence::create(DelayTime::create(kBreakSoundWait),
                               CCSoundAction::create("break particle.mp3", kBreakSoundLength)));
    for (int r = 1; r <= No_Of_Rows; ++r)
        for (int c = 1; c <= No_Of_Columns; ++c)
            m_mask[size_t(r)][size_t(c)]->setVisible(false);
    m_picture->setVisible(false);
    scheduleOnce([this](float dt) { TouchOn(dt); }, kTouchOnAfterCut, "TouchOn");

    cutWaitingPieces(kCutBudgetMs, kBuildCutPixels, false);
    if (!m_waitingCuts.empty())
        schedule(
            [this](float) {
                // Once shown, the rest at once: from then on the pieces are whole on the game's clock,
                // whether or not a frame has been drawn (a dump of the scene names what they show).
                if (isShown())
                    finishCutting();
                else
                    cutWaitingPieces(kCutBudgetMs, kHiddenCutPixels, false);
            },
            "cutPieces");
}
