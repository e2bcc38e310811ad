// The play scene: picking, dragging and joining groups, the hint, the preview and completion.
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
#include <cstdio>

using namespace engine;
using namespace rnd;

// Views count from 1, so view 1 reads entry 0 ("camel") and view 24 reads entry 23 ("turtle"). Any
// other number, such as 0 or 25, falls back to "camel", which keeps the index inside the table.
const char* RND::AnimalNameKey(int view) {
    return view >= 1 && view <= 24 ? kAnimalKeys[view - 1] : kAnimalKeys[0];
}

// The double modulo brings any family into 0..11, negatives included: 12 gives 0, and -1 gives (-1
// + 12) % 12 = 11, the "wow" file. The language number fills the %d.
std::string RND::CheerFileName(int family, int language) {
    return format(kCheerFormats[((family % 12) + 12) % 12], language);
}

namespace {
// The point is in world coordinates. A node that is not a JigsawSprite counts as not opaque.
bool opaqueAt(Node* piece, Vec2 point) {
    auto* j = dynamic_cast<JigsawSprite*>(piece);
    return j && j->isOpaqueAt(j->convertToNodeSpace(point));
}
// A bounding box is expressed in the parent's space, so the point is converted to that space and
// not to the piece's own.
bool boxAt(Node* piece, Vec2 point) {
    return piece->getBoundingBox().containsPoint(piece->getParent()->convertToNodeSpace(point));
}
} // namespace

// Returns an index into m_pieceLayers, or -1 when nothing is hit. The opaque test runs over all
// the layers before the box test starts, so an opaque piece lower down wins over the mere box of a
// piece lying above it.
int RND::pieceLayerAt(Vec2 point) const {
    // Topmost first, as drawn: the scene's children in drawing order, read from the end.
    std::vector<int> drawn;
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // The scene has other children too, such as buttons; only those found in m_pieceLayers are
        // kept.
        const auto k = std::find(m_pieceLayers.begin(), m_pieceLayers.end(), *it);
        if (k != m_pieceLayers.end()) drawn.push_back(int(k - m_pieceLayers.begin()));
    }
    // The piece the finger is on takes it; where no piece is opaque under the finger, a touch just beside
    // a piece (in its box) still takes it, for small fingers.
    for (auto hit : {opaqueAt, boxAt})
        for (int k : drawn) {
            const auto& pieces = m_pieceLayers[size_t(k)]->getChildren();
            for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
                if (hit(*it, point)) return k;
        }
    return -1;
}

// A miss returns false before any state changes. A hit selects the whole group, since a layer
// holds all the pieces joined so far, and raises it until Drop_Piece sends it back to its resting
// order.
bool RND::Pick_Piece() {
    const int k = pieceLayerAt(m_touchPoint);
    if (k < 0) return false;
    if (setting) setting->HideSettingPanel();
    Tap_Sound();
    m_selectedLayer = k;
    m_dragging = 1;
    reorderChild(m_pieceLayers[size_t(k)], m_pieceCount + kPieceLayerZ);
    return true;
}

// The marker's position is taken as its centre and converted to world space, so markers in
// different layers can be compared. Width and height take in the marker's own scale only, not that
// of its parents.
Rect RND::markerRect(Node* marker) {
    const Vec2 centre = marker->getParent()->convertToWorldSpace(marker->getPosition());
    const Size s = marker->getContentSize();
    const float w = s.width * marker->getScaleX(), h = s.height * marker->getScaleY();
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

// Two groups fit where markers with the same tag overlap on screen. The result is the first such
// layer found, or -1, so one drop joins at most one other group.
int RND::Find_Join(int held) const {
    for (Node* p : m_pieceLayers[size_t(held)]->getChildren())
        for (Node* m : p->getChildren()) {
            const Rect mr = markerRect(m);
            for (size_t j = 0; j < m_pieceLayers.size(); ++j) {
                // Pieces already joined carry matching markers within one layer, so the held group
                // must be left out or it would find itself.
                if (int(j) == held) continue;
                for (Node* q : m_pieceLayers[j]->getChildren())
                    for (Node* n : q->getChildren())
                        if (n->getTag() == m->getTag() && mr.intersectsRect(markerRect(n))) return int(j);
            }
        }
    return -1;
}

// Needs a valid m_selectedLayer, as set by Pick_Piece.
void RND::Drop_Piece() {
    const int held = m_selectedLayer;
    Layer* heldLayer = m_pieceLayers[size_t(held)];
    const int found = Find_Join(held);
    if (found >= 0) Join_Into(found);

    if (setting) setting->ShowSettingPanel();
    ReOrderChild();
    reorderChild(heldLayer, restingZ(held));
    m_dragging = 0;
    // Cleared only at the end, because Join_Into reads m_selectedLayer to know which group is
    // held.
    m_selectedLayer = -1;
    m_heldTouchId = -1;
}

// Moves the held pieces into layer j. Each piece keeps its own position, which is its place in the
// finished picture, so changing layers is enough to snap it exactly beside its neighbours; the
// target group does not move.
void RND::Join_Into(int j) {
    Layer* heldLayer = m_pieceLayers[size_t(m_selectedLayer)];
    Layer* target = m_pieceLayers[size_t(j)];
    m_heldTags.clear();
    for (Node* p : heldLayer->getChildren())
        m_heldTags.push_back(p->getTag());
    m_targetTags.clear();
    for (Node* p : target->getChildren())
        m_targetTags.push_back(p->getTag());

    // Walks the grid, not the held layer's children, because that list shrinks as pieces leave it.
    // Grid entries count from 1 and may be null where a piece could not be cut.
    for (int r = 1; r <= No_Of_Rows; ++r) {
        for (int c = 1; c <= No_Of_Columns; ++c) {
            // This reference keeps the piece alive between removeChild and addChild.
            RefPtr<JigsawSprite> piece(m_piece[size_t(r)][size_t(c)]);
            if (!piece ||
                std::find(m_heldTags.begin(), m_heldTags.end(), piece->getTag()) == m_heldTags.end())
                continue;
            const int tag = piece->getTag();
            heldLayer->removeChild(piece.get(), true);
            target->addChild(piece, 3, tag);
        }
    }
    // The emptied layer stays in m_pieceLayers, so the indices of the other groups remain valid.
    // Its actions are stopped first, or a running move could carry it back from the parking spot.
    heldLayer->stopAllActions();
    heldLayer->setPosition(kParked);
    // Must follow the move: only pieces in the same list have their edges sealed against each
    // other.
    sealSeams(target);

    if (setting) setting->ShowSettingPanel();
    Appreciation();
    AudioEngine::getInstance()->playEffect("put sound.mp3");
    Check_View_Done();
    ReOrderChild();
}

void RND::ReOrderChild() {
    for (size_t k = 0; k < m_pieceLayers.size(); ++k)
        reorderChild(m_pieceLayers[k], restingZ(int(k)));
}

// Hint and preview -----------------------------------------------------------------------------------

void RND::Identify_Hint1() {
    const int n = No_Of_Rows * No_Of_Columns;
    for (size_t k = 0; k < m_pieceLayers.size(); ++k)
        if (groupSize(int(k)) >= n) return; // the picture is whole

    // Collects the marker tags of a group; two groups sharing a tag have edges that fit.
    auto gather = [&](int k, std::vector<int>& out) {
        out.clear();
        for (Node* piece : m_pieceLayers[size_t(k)]->getChildren())
            for (Node* marker : piece->getChildren())
                out.push_back(marker->getTag());
    };
    // Sizes are tried from 1 upwards, so the first group is the smallest and its partner the
    // smallest that shares an edge with it. If single pieces at layers 1 and 2 do not fit
    // together, the search goes on to size 2, and so on.
    int first = -1, second = -1;
    for (int s = 1; s <= n && second < 0; ++s) {
        for (int k = 0; k < int(m_pieceLayers.size()); ++k) {
            if (groupSize(k) != s) continue;
            if (first < 0) {
                first = k;
                gather(k, m_edgesA);
            } else if (second < 0 && k != first) {
                gather(k, m_edgesB);
                for (int e : m_edgesA)
                    if (std::find(m_edgesB.begin(), m_edgesB.end(), e) != m_edgesB.end()) {
                        second = k;
                        break;
                    }
            }
            if (first >= 0 && second >= 0) break;
        }
    }
    if (first < 0 || second < 0) return;
    for (int k : {first, second}) {
        Layer* layer = m_pieceLayers[size_t(k)];
        reorderChild(layer, m_pieceCount + kPieceLayerZ);
        // Each pulse ends at scale 1, leaving the group at its normal size after 2 x 0.4 = 0.8 s.
        layer->runAction(Repeat::create(
            Sequence::create(ScaleTo::create(kHintStep, kHintScale), ScaleTo::create(kHintStep, 1.0f)),
            kHintPulses));
    }
}

void RND::Open_Preview() {
    if (setting) setting->HideSettingPanel();
    Tap_Sound();
    m_previewOpen = true;
    Bounce(m_button[kPreview]);
    const Factors f = factors();
    // Stops a closing shrink that may still be running, which would otherwise work against the
    // growth.
    m_previewPopup->stopAllActions();
    m_previewPopup->runAction(ScaleTo::create(kPreviewGrow, f.x, f.y));
}

void RND::Close_Preview() {
    if (setting) setting->ShowSettingPanel();
    m_previewOpen = false;
    TouchOff();
    m_previewPopup->stopAllActions();
    m_previewPopup->runAction(ScaleTo::create(kPreviewGrow, 0.f, 0.f));
    // Touch returns after 0.5 s, when the 0.3 s shrink is over.
    scheduleOnce([this](float dt) { TouchOn(dt); }, kPreviewTouchBack, "TouchOn");
}

// Completion and reward ------------------------------------------------------------------------------

void RND::Create_NamePlate() {
    auto plate = Layer::create();
    // The plate waits raised by kPlateRise, while its parts are placed where they finally belong;
    // Call_NamePlate only has to bring the layer to (0, 0).
    plate->setPosition(at(0, kPlateRise));
    m_plateLayer = addChild(plate, 20);

    auto rope = [&](float x) {
        auto r = Sprite::create("NameBoard_rope.png");
        scaled(r.get());
        // Anchored at its top middle, so the rope hangs down from the given point.
        r->setAnchorPoint({0.5f, 1.f});
        r->setPosition(at(x, 770));
        plate->addChild(r, 1);
        return r.get();
    };
    m_leftRope = rope(735);
    m_rightRope = rope(855);
    auto board = Sprite::create("NameBoard_wood.png");
    scaled(board.get());
    board->setPosition(at(790, 616));
    m_board = plate->addChild(board, 2);

    auto label =
        Label::createWithTTF(OrbMultiLanguageString(AnimalNameKey(CurrentView)), kNameFont, kNameFontSize);
    const Size b = board->getContentSize();
    label->setPosition(b.width * 0.5f, b.height / 1.9f);
    wrapText(label.get(), kNameFitWidth);
    m_nameLabel = board->addChild(label);
}

// Plays a random cheer, at most one per kCheerPause, so quick joins in a row do not talk over each
// other.
void RND::Appreciation() {
    if (!m_cheerAllowed) return;
    auto& random = Random::shared();
    int k = 0;
    do {
        // m_lastCheer holds the index plus one: after cheer 3 it is 4, and drawing 3 again repeats
        // the loop. The same cheer therefore never comes twice running.
        k = int(random.next() % 12u);
    } while (k + 1 == m_lastCheer);
    m_lastCheer = k + 1;
    m_cheerAllowed = false;
    unschedule("ResetTimer");
    scheduleOnce([this](float dt) { ResetTimer(dt); }, kCheerPause, "ResetTimer");
    AudioEngine::getInstance()->playEffect(CheerFileName(k, LanguageID));
}

void RND::ResetTimer(float) {
    m_cheerAllowed = true;
}

// The picture is complete when one layer holds all n pieces; Join_Into calls this after every
// join.
void RND::Check_View_Done() {
    const int n = No_Of_Rows * No_Of_Columns;
    int whole = -1;
    for (size_t k = 0; k < m_pieceLayers.size(); ++k)
        if (groupSize(int(k)) == n) whole = int(k);
    if (whole < 0) return;

    Dim_Done_Buttons();
    Layer* layer = m_pieceLayers[size_t(whole)];
    layer->stopAllActions();
    // Pieces sit at their final places within the layer, so moving the layer to (0, 0) puts the
    // whole picture home. The glide takes 0.5 s and the reward starts at 1.5 s.
    layer->runAction(MoveTo::create(kGlideHome, {0, 0}));
    scheduleOnce([this](float dt) { Show_Original_Picture(dt); }, kRewardAfterJoin, "Show_Original_Picture");
    scheduleOnce([this](float dt) { Hide_Original_Picture_Parts(dt); }, kRewardAfterJoin,
                 "Hide_Original_Picture_Parts");
    const float s = factors().mean;
    m_menuButton->runAction(RepeatForever::create(
        Sequence::create(EaseBackIn::create(ScaleTo::create(kBounceStep, kBounceSquash * s)),
                         EaseBounceOut::create(ScaleTo::create(kBounceStep, s)))));
}

void RND::Dim_Done_Buttons() {
    m_done = true;
    for (Node* dim : {static_cast<Node*>(m_button[kHint]), static_cast<Node*>(m_button[kSolved]),
                      static_cast<Node*>(m_label[kSolved]), static_cast<Node*>(m_label[kHint])})
        if (dim) dim->setOpacity(kDimmed);
}

// Sends each group home without joining them: the pieces stay in their separate layers. Layer k
// starts after k x 0.5 s, so on a 3 x 3 board the last starts at 4.0 s and arrives at 4.5 s,
// before the reward at 5.0 s and the return of touch at 5.5 s.
void RND::Solve_At_Once() {
    Tap_Sound();
    Dim_Done_Buttons();
    TouchOff();
    Bounce(m_button[kSolved]);
    for (size_t k = 0; k < m_pieceLayers.size(); ++k) {
        Layer* layer = m_pieceLayers[k];
        layer->stopAllActions();
        layer->runAction(Sequence::create(DelayTime::create(float(k) * kSolveStagger),
                                          MoveTo::create(kGlideHome, {0, 0})));
    }
    // Once the last group is home the picture is whole: its pieces' edges are sealed as a join's are.
    scheduleOnce(
        [this](float) {
            // The pieces are gathered across layers in the scene's drawing order, because
            // sealSeams cuts each piece against those that come after it in the list.
            std::vector<Node*> drawn;
            for (Node* child : getChildren())
                if (std::find(m_pieceLayers.begin(), m_pieceLayers.end(), child) != m_pieceLayers.end())
                    drawn.insert(drawn.end(), child->getChildren().begin(), child->getChildren().end());
            sealSeams(drawn);
        },
        float(m_pieceLayers.size() - 1) * kSolveStagger + kGlideHome, "sealSeams");
    // A 2 x 2 board has its last group home at 1.5 + 0.5 = 2.0 s, so its reward can come sooner.
    const float reward = No_Of_Rows == 2 && No_Of_Columns == 2 ? kRewardAfterSolve2x2 : kRewardAfterSolve;
    scheduleOnce([this](float dt) { Show_Original_Picture(dt); }, reward, "Show_Original_Picture");
    scheduleOnce([this](float dt) { Hide_Original_Picture_Parts(dt); }, reward,
                 "Hide_Original_Picture_Parts");
    scheduleOnce([this](float dt) { TouchOn(dt); }, kSolveTouchBack, "TouchOn");
}

void RND::Show_Original_Picture(float) {
    scheduleOnce([this](float dt) { Call_NamePlate(dt); }, kPlateAfterReward, "Call_NamePlate");
    Reset_DoneParticle();
    Animation_PlayArea();
}

// The layers are only moved far off the board, not removed, so m_pieceLayers and the pieces stay
// valid.
void RND::Hide_Original_Picture_Parts(float) {
    for (Layer* layer : m_pieceLayers)
        layer->setPosition(kParked);
}

void RND::Reset_DoneParticle() {
    AudioEngine::getInstance()->playEffect("particle 2.mp3");
    if (m_doneParticle) m_doneParticle->resetSystem();
}

void RND::Call_NamePlate(float) {
    // In sequence, so the animal's name is spoken only once the plate has come down.
    m_plateLayer->runAction(Sequence::create(
        EaseBackIn::create(MoveTo::create(kPlateFall, {0, 0})),
        CCSoundAction::create(localVoice(format("Animal_Complete_vocal_%d.mp3", CurrentView)),
                              kNameVoiceLength)));
}
