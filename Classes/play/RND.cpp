// The play scene: life cycle, layout, buttons and the routing of touches.
#include "play/RND.h"
#include "play/RND_Tuning.h"
#include "screen/SceneWrap.h"

#include "GameState.h"
#include "MultiLanguage.h"
#include "actions/CCSoundAction.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "menus/Level_Screen.h"
#include "panels/SettingPanel.h"
#include "screen/CCTransitionRoundFade.h"
#include "screen/LabelWrap.h"
#include <cmath>
#include <cstdio>

using namespace engine;
using namespace rnd;

// Life cycle -----------------------------------------------------------------------------------------

RefPtr<Scene> RND::scene() {
    return sceneWith<RND>("RND");
}

RefPtr<RND> RND::create() {
    return createScreen(new RND(), "RND");
}

RND::~RND() {
    forgetKeptCuts();
    // The panel dies with this scene; the global must not outlive it.
    if (setting && setting->getParent() == this) setting = nullptr;
    // The scene gives up its own references to the stage's animals.
    Animal_Node = nullptr;
    Animal_Shadow_Node = nullptr;
    Animal_2_Node = nullptr;
    Animal_2_Shadow_Node = nullptr;
}

// The order of the steps matters: the grid is checked before it sizes anything, the target table
// is filled before the masks are placed on it, and the picture and masks exist before Cut_Sprite
// runs. Touch is switched off near the start, and TouchOn is the callback that switches it on
// again.
bool RND::init() {
    if (!Layer::init()) return false;

    GoogleAnalytics::sendScreen("TWK_PlayArea");
    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    // Must stay ahead of askForCutFilesFirst, or the textures requested there would be thrown out
    // of the cache again.
    TextureCache::getInstance()->removeAllTextures();
    askForCutFilesFirst();
    demoClass::ORBPromotion_HideMoreButton();
    AudioEngine::getInstance()->stopAllEffects();

    m_cheerAllowed = true;
    setTouchEnabled(false);

    buildDecoration();
    buildButtons();
    buildPreview();

    if (auto panel = SettingPanel::create()) {
        panel->setPosition(2000, 2000);
        setting = addChild(panel, 100000);
    }

    // One bad side resets both. The globals themselves are corrected, so a later replay, which
    // reads them again, does not meet the bad values. The check also keeps the loops below inside
    // the fixed-size tables.
    if (!validGridSide(puzzle_2_2_row) || !validGridSide(puzzle_2_2_column)) {
        ENGINE_LOGW(kTag, "grid %d x %d is not offered; playing 2 x 2", puzzle_2_2_row, puzzle_2_2_column);
        puzzle_2_2_row = puzzle_2_2_column = 2;
    }
    if (CurrentView < 1 || CurrentView > 24) {
        ENGINE_LOGW(kTag, "picture %d does not exist; playing picture 1", CurrentView);
        CurrentView = 1;
    }
    No_Of_Rows = puzzle_2_2_row;
    No_Of_Columns = puzzle_2_2_column;
    m_pieceCount = No_Of_Rows * No_Of_Columns;
    const Factors f = factors();
    m_offsetX = -178.f * f.x;
    m_offsetY = 70.f * f.y;
    // Rows and columns count from 1, so index 0 of each axis stays unused; that is why the tables
    // are kMaxGrid + 1 wide. TargetPosition answers in design units, and the table keeps the
    // result of at().
    for (int r = 1; r <= No_Of_Rows; ++r)
        for (int c = 1; c <= No_Of_Columns; ++c) {
            const Vec2 t = TargetPosition(No_Of_Rows, No_Of_Columns, r, c);
            m_target[size_t(r)][size_t(c)] = at(t.x, t.y);
        }

    auto picture = Sprite::create(numbered("Original_Image_%d.png", CurrentView));
    picture->setPosition(at(578, 387));
    m_picture = addChild(picture, 1); // unscaled: the cut draws it 1:1 into each mask's texture
    for (int r = 1; r <= No_Of_Rows; ++r)
        for (int c = 1; c <= No_Of_Columns; ++c) {
            auto mask = Sprite::create(MaskFileName(No_Of_Rows, No_Of_Columns, r, c));
            mask->setPosition(m_target[size_t(r)][size_t(c)]);
            m_mask[size_t(r)][size_t(c)] = addChild(mask, 2);
        }

    Cut_Sprite();

    auto particle = ParticleSystem::create("PhaseCompleteParticle.plist");
    scaled(particle.get());
    particle->setPosition(at(512, 384));
    particle->stopSystem(); // it bursts only when the puzzle is done
    m_doneParticle = addChild(particle, 100);

    Create_NamePlate();

    auto menu = Sprite::create("Setting_menu1.png");
    menu->setScale(f.x, 1.15f * f.y);
    menu->setPosition(at(970, 700));
    m_menuButton = addChild(menu, 100);

    // Being switched on is not enough for the back key: onKeyBackClicked also ignores it while
    // touch is off.
    scheduleOnce([this](float dt) { EnabledKeyBack(dt); }, kKeyBackAfter, "EnabledKeyBack");
    return true;
}

void RND::askForCutFilesFirst() {
    // The cut needs the picture and the masks before anything else: their decodes go first on the
    // workers, and the decoration's decode behind them while the pieces are drawn. The grid and picture
    // are checked (and a bad one said) further on; this only skips what would not be played.
    if (CurrentView < 1 || CurrentView > 24 || !validGridSide(puzzle_2_2_row) ||
        !validGridSide(puzzle_2_2_column))
        return;
    auto* files = FileUtils::getInstance();
    auto ask = [files](const std::string& name) {
        // The returned texture is dropped on purpose, as the call is made to get the file into the
        // cache early. A missing file is passed over here, and init still makes its sprite later.
        if (files->isFileExist(name)) (void)TextureCache::getInstance()->addImage(name);
    };
    ask(numbered("Original_Image_%d.png", CurrentView));
    for (int r = 1; r <= puzzle_2_2_row; ++r)
        for (int c = 1; c <= puzzle_2_2_column; ++c)
            ask(MaskFileName(puzzle_2_2_row, puzzle_2_2_column, r, c));
}

void RND::buildDecoration() {
    const Factors f = factors();
    auto add = [&](const char* file, Vec2 pos, int z) {
        auto s = Sprite::create(file);
        s->setPosition(at(pos.x, pos.y));
        scaled(s.get());
        addChild(s, z);
        return s.get();
    };
    m_frame = add("i-pad_2.png", {512, 384}, 0);
    // Z 18 lies just under the piece layers. By restingZ, a single piece of a 2 x 2 grid rests at
    // 4 - 1 + 19 = 22 and the full group of four at 4 - 4 + 19 = 19, the lowest a layer can get.
    m_cutFrame = add("i-pad_1_cut.png", {512, 384}, 18);
    auto shine = ParticleSystem::create("shine_level.plist");
    shine->setPosition(at(512, 384));
    scaled(shine.get());
    m_shineParticle = addChild(shine, 0);
    m_book = add("book.png", {575, 385}, 0);
    m_rightFlower = add("flower.png", {977, 32}, 0);
    m_leftFlower = add("flower.png", {60, 32}, 0);
    m_leftFlower->setScale(-f.x, f.y); // mirrored
}

void RND::buildButtons() {
    for (size_t i = 0; i < 5; ++i) {
        const ButtonSpec& b = kButtons[i];
        auto button = Sprite::create(b.image);
        scaled(button.get());
        button->setPosition(at(b.position.x, b.position.y));
        addChild(button, kButtonZ);
        // One cycle swings to one side, back, to the other side and back, then rests. The leading
        // delay is part of the repeated sequence, so it recurs in each cycle: the period is before
        // + 4 * kSwingStep + after. A negative before leaves that delay out.
        std::vector<RefPtr<FiniteTimeAction>> swing;
        if (b.before >= 0.f) swing.emplace_back(DelayTime::create(b.before));
        swing.emplace_back(RotateTo::create(kSwingStep, -kSwingAngle));
        swing.emplace_back(RotateTo::create(kSwingStep, 0.f));
        swing.emplace_back(RotateTo::create(kSwingStep, kSwingAngle));
        swing.emplace_back(RotateTo::create(kSwingStep, 0.f));
        swing.emplace_back(DelayTime::create(b.after));
        button->runAction(RepeatForever::create(Sequence::create(std::move(swing))));
        m_button[i] = button.get();
    }
    // There are six captions for five buttons, so each caption names its button instead of sharing
    // its index. As children of the buttons they swing and scale with them.
    for (size_t i = 0; i < 6; ++i) {
        const CaptionSpec& c = kCaptions[i];
        auto label = Label::createWithTTF(OrbMultiLanguageString(c.key), kCaptionFont, c.fontSize);
        label->setPosition(c.position);
        m_button[size_t(c.button)]->addChild(label, kCaptionZ);
        wrapText(label.get(), c.fitWidth);
        label->setColor(Color3B::WHITE);
        label->enableOutline(Color4B(255, 255, 255, 255), kCaptionStroke);
        label->setTextColor(Color4B(0, 255, 0, 255));
        keepCaptionInWindow(label.get(), m_button[size_t(c.button)]); // measured with its outline
        m_label[i] = label.get();
    }
}

void RND::keepCaptionInWindow(Label* label, const Sprite* button) {
    // The buttons hang at the window's left edge; a caption wider than its button would lose its first
    // letters there at the far point of the swing, so it moves right just far enough to stay whole.
    const Size bs = button->getContentSize(), ls = label->getContentSize();
    const Vec2 anchor = label->getAnchorPoint(), p = label->getPosition();
    // The label's position counts from the button's lower-left corner; taking off half the
    // button's size makes the edges relative to its centre, the point it turns about. A centred
    // caption 120 wide at x 100 on a button 200 wide runs from -60 to 60.
    const float left = p.x - anchor.x * ls.width - bs.width / 2, right = left + ls.width;
    const float bottom = p.y - anchor.y * ls.height - bs.height / 2, top = bottom + ls.height;
    float minX = 0.f;
    bool first = true;
    // Samples the swing every half degree. The extra 0.01 keeps rounding in the float sum from
    // losing the last angle. Corners are enough, because the leftmost point of a turned rectangle
    // is one of them.
    for (float deg = -kSwingAngle; deg <= kSwingAngle + 0.01f; deg += 0.5f) {
        const float rad = deg * 3.14159265f / 180.f, cs = std::cos(rad), sn = std::sin(rad);
        for (float x : {left, right})
            for (float y : {bottom, top}) {
                // The x part of a clockwise turn, scaled and moved to the button's place, so it
                // can be compared with the window's edge.
                const float wx = button->getPositionX() + (x * cs + y * sn) * button->getScaleX();
                minX = first ? wx : std::min(minX, wx);
                first = false;
            }
    }
    const float margin = kCaptionMargin * factors().x;
    // The gap is measured in the window but the label moves in the button's own units, hence the
    // division: with minX 4, a margin of 10 and a scale of 0.5, the label moves 12. A caption that
    // already fits is left where it is.
    if (minX < margin) label->setPositionX(p.x + (margin - minX) / button->getScaleX());
}

void RND::buildPreview() {
    auto popup = Sprite::create("Preview_Image_popup.png");
    popup->setAnchorPoint({0.f, 0.5f}); // grows out of the preview button to the right
    popup->setPosition(at(130, 425));
    // At scale 0 the popup takes part in the scene but shows nothing.
    popup->setScale(0.f);
    m_previewPopup = addChild(popup, 50);
    auto picture = Sprite::create(numbered("Preview_Image_%d.png", CurrentView));
    // Relative to the popup, which carries its own scale, so this position does not go through
    // at().
    picture->setPosition(188, 148);
    popup->addChild(picture);
    picture->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(kPreviewPulseStep, kPreviewPulseScale),
                         ScaleTo::create(kPreviewPulseStep, 1.0f), DelayTime::create(kPreviewPulseRest))));
    m_previewPicture = picture.get();
}

// Timers and buttons ---------------------------------------------------------------------------------

void RND::TouchOn(float) {
    setTouchEnabled(true);
}

void RND::EnabledKeyBack(float) {
    setKeypadEnabled(true);
}

void RND::Tap_Sound() {
    AudioEngine::getInstance()->playEffect("tap button.mp3");
}

void RND::Bounce(Node* node) {
    // Both scales are absolute, so repeated taps do not add up. The node ends at the mean factor
    // on both axes, whatever scale it had before.
    const float s = factors().mean;
    node->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(kBounceStep, kBounceSquash * s)),
                                     EaseBounceOut::create(ScaleTo::create(kBounceStep, s))));
}

void RND::Navigate_RND(float) {
    stopAllActions();
    AudioEngine::getInstance()->stopAllEffects();
    // The new scene's init reads the grid and picture globals again, so unchanged values give the
    // same puzzle.
    Director::getInstance()->replaceScene(RND::scene());
}

void RND::Navigate_To_Level(float) {
    stopAllActions();
    AudioEngine::getInstance()->stopAllEffects();
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(kLeaveFade, Level_Screen::scene()));
}

void RND::onKeyBackClicked() {
    // The replay, new-image and menu taps turn touch off before their delayed scene change, so
    // this test also stops the back key from starting a second one.
    if (!isTouchEnabled()) return;
    setKeypadEnabled(false);
    setTouchEnabled(false);
    // Timers go before the fade starts, so that none of them can fire during it and switch input
    // back on.
    unscheduleAllCallbacks();
    AudioEngine::getInstance()->stopAllEffects();
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(kLeaveFade, Level_Screen::scene()));
}

// Touches --------------------------------------------------------------------------------------------

const Touch* RND::followedTouch(const std::vector<Touch*>& touches) const {
    if (touches.empty()) return nullptr;
    for (const Touch* t : touches)
        if (t->getId() == m_heldTouchId) return t;
    // The fallback may be a finger that holds nothing, so code acting on a held group has to
    // compare the id itself.
    return touches.front();
}

void RND::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    if (m_dragging == 1) return; // one finger at a time: a second finger neither picks nor presses
    const Touch* touch = touches.front();
    m_touchPoint = touch->getLocation();
    // Starting both points together makes the first move's step count from where the finger came
    // down.
    m_previousTouchPoint = m_touchPoint;

    auto hits = [&](int button) {
        return m_button[size_t(button)]->getBoundingBox().containsPoint(m_touchPoint);
    };

    // Pieces are tried before buttons, so a piece lying over a button takes the touch. Once m_done
    // is set, pieces, hint and solved button no longer react, while preview, replay, new image and
    // menu still do.
    if (!m_done && pickPiece()) {
        m_heldTouchId = touch->getId();
        return;
    }
    if (hits(kHint) && !m_done) {
        Tap_Sound();
        Identify_Hint1();
        // Touch stays off until the timer below calls TouchOn, so the hint cannot be asked for
        // again in between.
        TouchOff();
        Bounce(m_button[kHint]);
        scheduleOnce([this](float dt) { TouchOn(dt); }, kHintTouchBack, "TouchOn");
    } else if (hits(kSolved) && !m_done) {
        solveAtOnce();
    } else if (hits(kPreview)) {
        openPreview();
    } else if (hits(kReplay)) {
        Tap_Sound();
        // Unlike the hint, this branch schedules no TouchOn: the scene is about to be replaced,
        // and a second tap must not queue another change.
        TouchOff();
        Bounce(m_button[kReplay]);
        scheduleOnce([this](float dt) { Navigate_RND(dt); }, kReplayDelay, "Navigate_RND");
    } else if (hits(kNewImage)) {
        Tap_Sound();
        TouchOff();
        Bounce(m_button[kNewImage]);
        scheduleOnce([this](float dt) { Navigate_To_Level(dt); }, kLeaveDelay, "Navigate_To_Level");
    } else if (animalsTouch()) {
    } else if (m_menuButton->getBoundingBox().containsPoint(m_touchPoint)) {
        // Reached only when no animal took the touch. The empty branch above is there because
        // animalsTouch does its work inside the condition.
        Tap_Sound();
        TouchOff();
        Bounce(m_menuButton);
        scheduleOnce([this](float dt) { Navigate_To_Level(dt); }, kLeaveDelay, "Navigate_To_Level");
    }
}

void RND::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (m_dragging != 1) return;
    const Touch* touch = followedTouch(touches);
    // Without the held finger in the list, followedTouch returns another one, which must not drag
    // the group.
    if (!touch || touch->getId() != m_heldTouchId) return;
    const Factors f = factors();
    const Vec2 p = touch->getLocation();
    const Vec2 step = p - m_previousTouchPoint;
    // The layer holds a whole group, so moving it carries the joined pieces along and leaves their
    // positions inside it unchanged.
    Layer* layer = m_pieceLayers[size_t(m_selectedLayer)];
    // Each axis is tested alone, so a group stopped at the side of the band can still slide up and
    // down.
    if (p.x >= kBandMinX * f.x && p.x <= kBandMaxX * f.x) layer->setPositionX(layer->getPositionX() + step.x);
    if (p.y >= kBandMinY * f.y && p.y <= kBandMaxY * f.y) layer->setPositionY(layer->getPositionY() + step.y);
    m_touchPoint = p;
    // Updated even when the band blocked the move, so a step spans just two successive events.
    // With a right limit of 900, going from 890 to 950 moves nothing in x, and coming back to 895
    // moves the group by -55.
    m_previousTouchPoint = p;
}

void RND::onTouchesEnded(const std::vector<Touch*>& touches) {
    const Touch* touch = followedTouch(touches);
    if (!touch) return;
    m_touchPoint = touch->getLocation();
    if (m_dragging == 1) {
        // A second finger being lifted does not drop the group; only the one that picked it up
        // does.
        if (touch->getId() == m_heldTouchId) dropPiece();
    } else if (m_previewOpen) {
        // With no group held, lifting any finger closes an open preview.
        closePreview();
    }
    ENGINE_LOGD(kTag, "ccp(POSX*%2.f,POSY*%2.f)", m_touchPoint.x, m_touchPoint.y);
}

void RND::onTouchesCancelled(const std::vector<Touch*>& touches) {
    // Touch-began is refused while a group is held, so a hold whose end never comes must end here.
    if (m_dragging != 1) return;
    for (const Touch* t : touches)
        if (t->getId() == m_heldTouchId) {
            // Takes the same path as a normal lift, from the last known point. Cancelled touches
            // with another id are passed over and the hold goes on.
            m_touchPoint = t->getLocation();
            dropPiece();
            return;
        }
}
