// The play scene: set-up, cutting, the scatter, touches, hint, preview, joins and the reward.
#include "RND.h"

#include "CCSoundAction.h"
#include "CCTransitionRoundFade.h"
#include "GameState.h"
#include "GoogleAnalytics.h"
#include "LabelWrap.h"
#include "Level_Screen.h"
#include "MultiLanguage.h"
#include "SettingPanel.h"
#include "demoClass.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture_cache.h"

#include <cstdio>

using namespace engine;

namespace {
// Runs one jigsaw round, from cutting a picture into pieces to the reward for joining them. A
// piece keeps its place in the finished picture as its position inside a movable layer, so a layer
// at (0, 0) shows its pieces in their final spots. A drop compares edge markers and moves the held
// pieces into the matching layer, until one layer holds them all. Named timers bring touches back
// and start the reward. The grid must be checked before the masks are made, and the masks must
// exist before Cut_Sprite runs.
constexpr const char* kTag = "RND";

// The layout factors, worked out afresh from the window size at each use (both 1 at 1024 x 768).
struct Factors {
    float x, y, mean;
};
// The longer side is measured against 1024 and the shorter against 768. A 1136 x 640 window gives
// x = 1.109, y = 0.833 and mean = 0.971; a square window uses 1024 for both sides.
Factors factors() {
    const Size w = Director::getInstance()->getWinSize();
    const float x = w.width / (w.width < w.height ? 768.f : 1024.f);
    const float y = w.height / (w.width > w.height ? 768.f : 1024.f);
    return {x, y, (x + y) * 0.5f};
}
// Turns a position designed for 1024 x 768 into window coordinates. Positions inside a button, the
// popup or the name board do not go through it, because the parent's scale already covers them.
Vec2 at(float x, float y) {
    const Factors f = factors();
    return {x * f.x, y * f.y};
}
void scaled(Node* n) {
    const Factors f = factors();
    n->setScale(f.x, f.y);
}

// The pattern must hold exactly one %d; a result longer than 127 characters is cut.
std::string format(const char* fmt, int value) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

// Set-up and timers.
constexpr float kTouchOnAfterCut = 3.0f;
// The back key is enabled after 1 s, but onKeyBackClicked ignores it while touches are off, so at
// the start it has no effect until TouchOn at 3 s.
constexpr float kKeyBackAfter = 1.0f;
constexpr float kScatterWait = 0.5f;
// The pieces land 0.5 + 1.0 = 1.5 s after the cut, before touches come on at 3.0 s, so none can be
// grabbed in flight.
constexpr float kScatterFlight = 1.0f;
constexpr float kScatterSpread = 400.f; // the scatter square's side, around (560, 384)
constexpr float kBreakSoundWait = 1.0f;
constexpr float kBreakSoundLength = 2.0f;
constexpr float kReplayDelay = 0.1f;
constexpr float kLeaveDelay = 0.4f;
constexpr float kLeaveFade = 1.0f;

// Buttons: swing, bounce, captions.
constexpr float kSwingAngle = 10.f;
constexpr float kSwingStep = 0.5f;
constexpr float kBounceStep = 0.2f;
constexpr float kBounceSquash = 0.75f;
constexpr int kButtonZ = 50;
constexpr int kCaptionZ = 30;
constexpr const char* kCaptionFont = "Big_Bottom_Typeface_Normal.ttf";
constexpr int kCaptionStroke = 3;

struct ButtonSpec {
    const char* image;
    Vec2 position;
    float before, after; // the swing's waits; no wait before when negative
};
// The wait before the swing is part of the repeated cycle, so the buttons drift out of step: the
// first repeats every 4 x 0.5 + 2.0 = 4.0 s, the second every 0.5 + 2.0 + 2.5 = 5.0 s.
constexpr ButtonSpec kButtons[5] = {
    {"Sticer_1.png", {75, 675}, -1.f, 2.0f}, {"Sticer_2.png", {75, 550}, 0.5f, 2.5f},
    {"Sticer_3.png", {75, 420}, 1.0f, 3.0f}, {"Sticer_4.png", {75, 290}, 1.5f, 2.0f},
    {"Sticer_5.png", {75, 160}, 2.0f, 2.5f},
};
// These are indexes into kButtons and m_button, so their order must follow the table above.
enum ButtonIndex { kSolved = 0, kHint = 1, kPreview = 2, kReplay = 3, kNewImage = 4 };

struct CaptionSpec {
    int button;
    const char* key;
    float fontSize;
    Vec2 position;
    float fitWidth;
};
// The first two entries must stay "solved" and "hint". m_label is filled in this order, yet the
// dimming code reads it with kSolved and kHint, which works only while caption and button indexes
// agree there.
constexpr CaptionSpec kCaptions[6] = {
    {kSolved, "solved", 35, {32, 30}, 100},   {kHint, "hint", 30, {45, 35}, 100},
    {kPreview, "preview", 40, {50, 25}, 110}, {kReplay, "replay", 35, {35, 28}, 110},
    {kNewImage, "new", 25, {45, 25}, 100},    {kNewImage, "image", 25, {45, 3}, 100},
};

// Preview.
constexpr float kPreviewGrow = 0.3f;
// Longer than the 0.3 s the popup takes to shrink, so it is gone when touches return.
constexpr float kPreviewTouchBack = 0.5f;
constexpr float kPreviewPulseScale = 0.95f;
constexpr float kPreviewPulseStep = 0.5f;
constexpr float kPreviewPulseRest = 0.2f;

// Hint.
constexpr float kHintScale = 1.1f;
constexpr float kHintStep = 0.2f;
constexpr unsigned kHintPulses = 2;
// Longer than the pulses, which take 2 x (0.2 + 0.2) = 0.8 s, so the layers are back at scale 1
// when a piece can be picked again.
constexpr float kHintTouchBack = 1.0f;

// Dragging: the finger moves a group only inside this band.
constexpr float kBandMinX = 150.f, kBandMaxX = 900.f;
constexpr float kBandMinY = 150.f, kBandMaxY = 648.f;
// Emptied and finished layers are parked here, outside the window, instead of being removed, so
// the indexes into m_pieceLayers stay valid.
constexpr Vec2 kParked{10000.f, 10000.f};

// Completion.
constexpr float kCheerPause = 3.0f;
constexpr float kGlideHome = 0.5f;
constexpr float kRewardAfterJoin = 1.5f;
// Both waits must outlast the staggered glide home. With 4 layers the last one arrives after 3 x
// 0.5 + 0.5 = 2.0 s, with 9 layers after 8 x 0.5 + 0.5 = 4.5 s.
constexpr float kRewardAfterSolve2x2 = 3.3f;
constexpr float kRewardAfterSolve = 5.0f;
constexpr float kSolveStagger = 0.5f;
constexpr float kSolveTouchBack = 5.5f;
constexpr unsigned char kDimmed = 100;
constexpr float kPlateAfterReward = 1.0f;
constexpr float kPlateFall = 1.0f;
constexpr float kPlateRise = 500.f;
constexpr float kNameVoiceLength = 5.0f;
constexpr const char* kNameFont = "Arial Rounded MT Bold";
constexpr float kNameFontSize = 70.f;
constexpr float kNameFitWidth = 170.f;

constexpr const char* kCheerFormats[12] = {
    "CLEVER_%d.mp3",    "CORRECT_%d.mp3",   "EXCELLENT_%d.mp3", "FABULOUS_%d.mp3",
    "FANTASTIC_%d.mp3", "lovely_%d.mp3",    "superb_%d.mp3",    "tarrific_%d.mp3",
    "too_good_%d.mp3",  "very_good_%d.mp3", "very_nice_%d.mp3", "wow_%d.mp3",
};
constexpr const char* kAnimalKeys[24] = {
    "camel",    "cat",   "chameleon", "cow",         "deer",     "dog",          "elephant", "fox",
    "giraffe",  "goat",  "gorilla",   "grasshopper", "hedgehog", "hippopotamus", "horse",    "jaguar",
    "kangaroo", "lemur", "lion",      "llama",       "monkey",   "raccoon",      "tiger",    "turtle",
};

// Target positions per grid, rows from the top.
struct Grid {
    int rows, columns;
    Vec2 cells[9];
};
// A grid size accepted by validGridSide needs an entry here, otherwise TargetPosition gives (0, 0)
// for all its cells.
constexpr Grid kGrids[4] = {
    {2, 2, {{421, 532}, {757, 520}, {399, 260}, {735, 247}}},
    {2, 3, {{329, 523}, {563, 535}, {808, 536}, {326, 249.5f}, {576, 260}, {821, 262.5f}}},
    {3, 2, {{457, 599}, {784, 576}, {405, 402}, {733, 410}, {455, 197}, {769, 223}}},
    {3,
     3,
     {{338, 587},
      {583, 587},
      {817, 580},
      {339, 397},
      {574, 397},
      {809, 383},
      {338, 195},
      {582, 197},
      {821, 187}}},
};

bool validGridSide(int n) {
    return n == 2 || n == 3;
}

RefPtr<Sprite> spriteOrEmpty(const std::string& file) {
    if (auto s = Sprite::create(file)) return s;
    return Sprite::create(); // the loader has logged the file; an empty sprite keeps the layout intact
}
} // namespace

// Tables ---------------------------------------------------------------------------------------------

std::vector<RND::Edges> RND::EdgeNumbers(int rows, int columns) {
    std::vector<Edges> cells(size_t(std::max(0, rows * columns)));
    // Cells are walked row by row. Each takes over the right number of its left neighbour and the
    // bottom number of its upper neighbour, and draws new numbers for its other edges, so two
    // cells share a number only where they touch. As left, top, right, bottom, a 2 x 2 grid gets 2
    // 1 3 4, then 3 5 7 6, then 8 4 9 10, then 9 6 11 12.
    int a = 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Edges& e = cells[size_t(r * columns + c)];
            if (r == 0 && c == 0) {
                e = {a + 1, a, a + 2, a + 3};
                a += 4;
            } else if (r == 0) {
                e = {cells[size_t(c - 1)].right, a, a + 2, a + 1};
                a += 3;
            } else if (c == 0) {
                e = {a, cells[size_t((r - 1) * columns)].bottom, a + 1, a + 2};
                a += 3;
            } else {
                // Both neighbours were numbered earlier in the walk, so only the right and bottom
                // edges are new and the counter moves on by two.
                e = {cells[size_t(r * columns + c - 1)].right, cells[size_t((r - 1) * columns + c)].bottom, a,
                     a + 1};
                a += 2;
            }
        }
    }
    return cells;
}

// Row and column count from 1. For a 2 x 3 grid, row 2, column 1 is index (2 - 1) * 3 + 0 = 3, the
// cell at (326, 249.5). An unlisted grid or a cell outside it gives (0, 0).
Vec2 RND::TargetPosition(int rows, int columns, int row, int column) {
    for (const Grid& g : kGrids)
        if (g.rows == rows && g.columns == columns && row >= 1 && row <= rows && column >= 1 &&
            column <= columns)
            return g.cells[(row - 1) * columns + (column - 1)];
    return {};
}

std::string RND::MaskFileName(int rows, int columns, int row, int column) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Puzzle_%dB%d_r_%d_c_%d.png", rows, columns, row, column);
    return buf;
}

// Picture 6 gives "dog"; a number outside 1 to 24 gives the first key instead of reading past the
// table.
const char* RND::AnimalNameKey(int view) {
    return view >= 1 && view <= 24 ? kAnimalKeys[view - 1] : kAnimalKeys[0];
}

std::string RND::CheerFileName(int family, int language) {
    // The double modulo folds any family into 0 to 11, negative ones too: -1 becomes (-1 + 12) %
    // 12 = 11, the "wow" family.
    return format(kCheerFormats[((family % 12) + 12) % 12], language);
}

// Life cycle -----------------------------------------------------------------------------------------

RefPtr<Scene> RND::scene() {
    auto s = Scene::create();
    if (auto layer = create()) s->addChild(layer.get());
    return s;
}

RefPtr<RND> RND::create() {
    RefPtr<RND> l(new RND());
    l->setClassName("RND");
    return l->init() ? l : nullptr;
}

// The parent test matters on replay: the next RND is built, and has put its own panel into the
// global, before this one is destroyed. Clearing without the test would wipe the new panel's
// pointer.
RND::~RND() {
    // The panel dies with this scene; the global must not outlive it.
    if (setting && setting->getParent() == this) setting = nullptr;
}

bool RND::init() {
    if (!Layer::init()) return false;

    GoogleAnalytics::sendScreen("TWK_PlayArea");
    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    // Comes before the first sprite of this scene is made, so the clearing does not throw this
    // puzzle's own images out of the cache.
    TextureCache::getInstance()->removeAllTextures();
    demoClass::ORBPromotion_HideMoreButton();
    AudioEngine::getInstance()->stopAllEffects();

    m_cheerAllowed = true;
    // Touches stay off until the TouchOn timer set at the end of Cut_Sprite fires, which keeps the
    // scatter undisturbed.
    setTouchEnabled(false);

    Build_Decoration();
    Build_Buttons();
    Build_Preview();

    if (auto panel = SettingPanel::create()) {
        setting = panel.get();
        panel->setPosition(2000, 2000);
        addChild(panel, 100000);
    }

    // Both sides are put back to 2 even if just one is wrong, since kGrids has positions only for
    // sides of 2 and 3.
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
    // These offsets tie the cut to the picture's place at (578, 387). At factors of 1,
    // maskedSpriteWithSprite puts the picture's centre at width / 2 + 178 and height / 2 + 70,
    // which meets that place for a picture of 800 x 634. Moving the picture or changing its size
    // calls for new offsets.
    m_offsetX = -178.f * f.x;
    m_offsetY = 70.f * f.y;
    for (int r = 1; r <= No_Of_Rows; ++r)
        for (int c = 1; c <= No_Of_Columns; ++c) {
            // Rows and columns run from 1 here, as in the mask file names, and the target, mask
            // and piece arrays are indexed the same way.
            const Vec2 t = TargetPosition(No_Of_Rows, No_Of_Columns, r, c);
            m_target[size_t(r)][size_t(c)] = at(t.x, t.y);
        }

    auto picture = spriteOrEmpty(format("Original_Image_%d.png", CurrentView));
    picture->setPosition(at(578, 387));
    addChild(picture, 1); // unscaled: the cut draws it 1:1 into each mask's texture
    m_picture = picture.get();
    for (int r = 1; r <= No_Of_Rows; ++r)
        for (int c = 1; c <= No_Of_Columns; ++c) {
            auto mask = spriteOrEmpty(MaskFileName(No_Of_Rows, No_Of_Columns, r, c));
            mask->setPosition(m_target[size_t(r)][size_t(c)]);
            addChild(mask, 2);
            m_mask[size_t(r)][size_t(c)] = mask.get();
        }

    // Uses the picture, the masks, the offsets and the grid size set above, and hides the picture
    // and masks once the pieces exist.
    Cut_Sprite();

    if (auto particle = ParticleSystem::create("PhaseCompleteParticle.plist")) {
        scaled(particle.get());
        particle->setPosition(at(512, 384));
        particle->stopSystem(); // it bursts only when the puzzle is done
        addChild(particle, 100);
        m_doneParticle = particle.get();
    }

    Create_NamePlate();

    auto menu = spriteOrEmpty("Setting_menu1.png");
    menu->setScale(f.x, 1.15f * f.y);
    menu->setPosition(at(970, 700));
    addChild(menu, 100);
    m_menuButton = menu.get();

    scheduleOnce([this](float dt) { EnabledKeyBack(dt); }, kKeyBackAfter, "EnabledKeyBack");
    return true;
}

void RND::Build_Decoration() {
    const Factors f = factors();
    auto add = [&](const char* file, Vec2 pos, int z) {
        auto s = spriteOrEmpty(file);
        s->setPosition(at(pos.x, pos.y));
        scaled(s.get());
        addChild(s, z);
        return s.get();
    };
    m_frame = add("i-pad_2.png", {512, 384}, 0);
    m_cutFrame = add("i-pad_1_cut.png", {512, 384}, 18);
    if (auto shine = ParticleSystem::create("shine_level.plist")) {
        shine->setPosition(at(512, 384));
        scaled(shine.get());
        addChild(shine, 0);
        m_shineParticle = shine.get();
    }
    m_book = add("book.png", {575, 385}, 0);
    m_rightFlower = add("flower.png", {977, 32}, 0);
    m_leftFlower = add("flower.png", {60, 32}, 0);
    m_leftFlower->setScale(-f.x, f.y); // mirrored
}

void RND::Build_Buttons() {
    for (size_t i = 0; i < 5; ++i) {
        const ButtonSpec& b = kButtons[i];
        auto button = spriteOrEmpty(b.image);
        scaled(button.get());
        button->setPosition(at(b.position.x, b.position.y));
        addChild(button, kButtonZ);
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
    for (size_t i = 0; i < 6; ++i) {
        const CaptionSpec& c = kCaptions[i];
        auto label = Label::createWithTTF(OrbMultiLanguageString(c.key), kCaptionFont, c.fontSize);
        // A caption that cannot be made is left out, which is why the dimming code tests its
        // labels before use.
        if (!label) continue;
        label->setPosition(c.position);
        // As a child of the button the caption swings and bounces with it, and its position counts
        // from the button's own corner.
        m_button[size_t(c.button)]->addChild(label, kCaptionZ);
        wrapText(label.get(), c.fitWidth);
        label->setColor(Color3B::WHITE);
        label->enableOutline(Color4B(255, 255, 255, 255), kCaptionStroke);
        label->setTextColor(Color4B(0, 255, 0, 255));
        m_label[i] = label.get();
    }
}

void RND::Build_Preview() {
    auto popup = spriteOrEmpty("Preview_Image_popup.png");
    popup->setAnchorPoint({0.f, 0.5f}); // grows out of the preview button to the right
    popup->setPosition(at(130, 425));
    // At scale 0 the popup is present but unseen; Open_Preview and Close_Preview only change its
    // scale.
    popup->setScale(0.f);
    addChild(popup, 50);
    m_previewPopup = popup.get();
    auto picture = spriteOrEmpty(format("Preview_Image_%d.png", CurrentView));
    picture->setPosition(188, 148);
    popup->addChild(picture);
    picture->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(kPreviewPulseStep, kPreviewPulseScale),
                         ScaleTo::create(kPreviewPulseStep, 1.0f), DelayTime::create(kPreviewPulseRest))));
    m_previewPicture = picture.get();
}

// Cutting --------------------------------------------------------------------------------------------

RefPtr<Sprite> RND::maskedSpriteWithSprite(Sprite* picture, Sprite* mask, float offsetX, float offsetY) {
    // The picture serves every cut, and the mask's position is the cell's place on the board. Both
    // are moved for the drawing, so they are saved here and put back afterwards.
    const Vec2 picturePos = picture->getPosition(), maskPos = mask->getPosition();
    const Size ps = picture->getContentSize(), ms = mask->getContentSize();
    // Seen from the mask's lower-left corner, the picture lies where it lies on screen.
    picture->setPosition(ps.width / 2 - maskPos.x + ms.width / 2 - offsetX,
                         ps.height / 2 - maskPos.y + ms.height / 2 + offsetY);
    mask->setPosition(ms.width / 2, ms.height / 2);

    m_renderTexture = RenderTexture::create(int(ms.width), int(ms.height));
    RefPtr<Sprite> piece;
    if (m_renderTexture) {
        // The mask is drawn first and leaves its alpha in the texture. The picture is then
        // multiplied by that alpha, and ZERO drops the colours already there: where the mask's
        // alpha is 1 the picture's pixel remains, where it is 0 the pixel is empty. In the other
        // order the picture would find no mask to be cut by.
        mask->setBlendFunc({blend::ONE, blend::ONE_MINUS_SRC_ALPHA});
        if (mask->getTexture()) mask->getTexture()->setAliasTexParameters();
        picture->setBlendFunc({blend::DST_ALPHA, blend::ZERO});
        m_renderTexture->begin();
        m_renderTexture->drawNode(mask);
        m_renderTexture->drawNode(picture);
        m_renderTexture->end();
        piece = Sprite::createWithTexture(m_renderTexture->getTexture());
        if (piece) piece->setFlippedY(true); // render textures are stored upside down
    }

    picture->setPosition(picturePos);
    mask->setPosition(maskPos);
    // The piece takes the mask's place on the board, which Cut_Sprite then hands on to the jigsaw
    // piece.
    if (piece) piece->setPosition(maskPos);
    m_renderTexture.reset();
    return piece;
}

void RND::Cut_Sprite() {
    const Factors f = factors();
    const std::vector<Edges> edges = EdgeNumbers(No_Of_Rows, No_Of_Columns);
    m_pieceLayers.clear();
    for (int r = 1; r <= No_Of_Rows; ++r) {
        for (int c = 1; c <= No_Of_Columns; ++c) {
            const int k = (r - 1) * No_Of_Columns + (c - 1);
            const Edges& e = edges[size_t(k)];
            auto layer = Layer::create();
            layer->setPosition(0, 0);
            addChild(layer, kPieceLayerZ);
            // The layer is stored before its piece is known to exist. A cell that could not be cut
            // then leaves an empty layer, and index k still belongs to the same cell.
            m_pieceLayers.push_back(layer.get());

            auto image =
                maskedSpriteWithSprite(m_picture, m_mask[size_t(r)][size_t(c)], m_offsetX, m_offsetY);
            auto piece =
                JigsawSprite::create(image ? image->getTexture() : nullptr, e.left, e.top, e.right, e.bottom);
            if (!piece) {
                ENGINE_LOGE(kTag, "piece r %d c %d of %s could not be cut", r, c,
                            MaskFileName(No_Of_Rows, No_Of_Columns, r, c).c_str());
                continue;
            }
            piece->setScale(f.x, f.y);
            // This position inside the layer is the piece's final place and stays unchanged from
            // here on; dragging, scattering and joining rely on that and move only the layer or
            // change the parent.
            piece->setPosition(image->getPosition());
            layer->addChild(piece, 3);
            m_piece[size_t(r)][size_t(c)] = piece.get();
            // Tags run from 1 in row order and identify a piece in Join_Into, whichever layer it
            // has come to.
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
            // Finds the layer position that brings the piece to (560, 384). A piece at (421, 532)
            // needs (139, -148) at factors of 1. The random part then adds -200 to 200 on each
            // axis: u = 0.75 adds 0.75 * 400 - 200 = 100, so the layer's x becomes 239 and the
            // piece shows at x = 660.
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

    // Runs on the scene's layer, not on a piece layer, and starts at 1.0 s, in the middle of the
    // flight from 0.5 to 1.5 s.
    runAction(Sequence::create(DelayTime::create(kBreakSoundWait),
                               CCSoundAction::create("break particle.mp3", kBreakSoundLength)));
    for (int r = 1; r <= No_Of_Rows; ++r)
        for (int c = 1; c <= No_Of_Columns; ++c)
            m_mask[size_t(r)][size_t(c)]->setVisible(false);
    m_picture->setVisible(false);
    scheduleOnce([this](float dt) { TouchOn(dt); }, kTouchOnAfterCut, "TouchOn");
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

// Squashes the node to 0.75 of the mean factor and lets it spring back, 0.4 s in all, ending at
// the mean factor on both axes. It changes only the scale, so a button's swing goes on meanwhile.
void RND::Bounce(Node* node) {
    const float s = factors().mean;
    node->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(kBounceStep, kBounceSquash * s)),
                                     EaseBounceOut::create(ScaleTo::create(kBounceStep, s))));
}

void RND::Navigate_RND(float) {
    stopAllActions();
    AudioEngine::getInstance()->stopAllEffects();
    // RND::scene() builds the whole new puzzle, including its panel, before this scene is
    // replaced. It reads the same globals, so the same picture and grid come up again.
    Director::getInstance()->replaceScene(RND::scene().get());
}

void RND::Navigate_To_Level(float) {
    stopAllActions();
    AudioEngine::getInstance()->stopAllEffects();
    Director::getInstance()->replaceScene(
        CCTransitionRoundFade::create(kLeaveFade, Level_Screen::scene().get()).get());
}

void RND::onKeyBackClicked() {
    // Touches are off during set-up and while a button's effect is running, so the back key waits
    // for those as well.
    if (!isTouchEnabled()) return;
    setKeypadEnabled(false);
    setTouchEnabled(false);
    // Cancels pending timers such as the reward or TouchOn, which could otherwise still fire
    // during the one-second fade.
    unscheduleAllCallbacks();
    AudioEngine::getInstance()->stopAllEffects();
    Director::getInstance()->replaceScene(
        CCTransitionRoundFade::create(kLeaveFade, Level_Screen::scene().get()).get());
}

// Touches --------------------------------------------------------------------------------------------

const Touch* RND::followedTouch(const std::vector<Touch*>& touches) const {
    if (touches.empty()) return nullptr;
    for (const Touch* t : touches)
        if (t->getId() == m_heldTouchId) return t;
    // With the held finger absent from the list, some other finger is returned, so a caller that
    // is dragging must still compare the id.
    return touches.front();
}

void RND::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    if (m_dragging == 1) return; // one finger at a time: a second finger neither picks nor presses
    const Touch* touch = touches.front();
    m_touchPoint = touch->getLocation();
    m_previousTouchPoint = m_touchPoint;

    auto hits = [&](int button) {
        return m_button[size_t(button)]->getBoundingBox().containsPoint(m_touchPoint);
    };

    // Pieces are tested before buttons, so a piece lying over a button is picked up and the button
    // is not pressed. Once the puzzle is done, only the buttons are tested.
    if (!m_done && Pick_Piece()) {
        m_heldTouchId = touch->getId();
        return;
    }
    if (hits(kHint) && !m_done) {
        Tap_Sound();
        Identify_Hint1();
        TouchOff();
        Bounce(m_button[kHint]);
        scheduleOnce([this](float dt) { TouchOn(dt); }, kHintTouchBack, "TouchOn");
    } else if (hits(kSolved) && !m_done) {
        Solve_At_Once();
    } else if (hits(kPreview)) {
        // The preview, replay and new-image buttons have no m_done test and so keep working after
        // the puzzle is finished.
        Open_Preview();
    } else if (hits(kReplay)) {
        Tap_Sound();
        TouchOff();
        Bounce(m_button[kReplay]);
        scheduleOnce([this](float dt) { Navigate_RND(dt); }, kReplayDelay, "Navigate_RND");
    } else if (hits(kNewImage)) {
        Tap_Sound();
        TouchOff();
        Bounce(m_button[kNewImage]);
        scheduleOnce([this](float dt) { Navigate_To_Level(dt); }, kLeaveDelay, "Navigate_To_Level");
    } else if (Animals_Touch()) {
    } else if (m_menuButton->getBoundingBox().containsPoint(m_touchPoint)) {
        Tap_Sound();
        TouchOff();
        Bounce(m_menuButton);
        scheduleOnce([this](float dt) { Navigate_To_Level(dt); }, kLeaveDelay, "Navigate_To_Level");
    }
}

bool RND::Animals_Touch() {
    return false;
}

bool RND::Pick_Piece() {
    for (size_t k = 0; k < m_pieceLayers.size(); ++k) {
        Layer* layer = m_pieceLayers[k];
        // The pieces' boxes are in the layer's space, and the layer may have been moved, so the
        // touch is converted before the comparison.
        const Vec2 local = layer->convertToNodeSpace(m_touchPoint);
        for (Node* piece : layer->getChildren()) {
            if (!piece->getBoundingBox().containsPoint(local)) continue;
            if (setting) setting->HideSettingPanel();
            Tap_Sound();
            // The index is valid only while m_dragging is 1; Drop_Piece resets both.
            m_selectedLayer = int(k);
            m_dragging = 1;
            // Lifts the held group to a raised depth for the drag; Drop_Piece puts it back to its
            // resting depth.
            reorderChild(layer, m_pieceCount + kPieceLayerZ);
            return true;
        }
    }
    return false;
}

void RND::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (m_dragging != 1) return;
    const Touch* touch = followedTouch(touches);
    if (!touch || touch->getId() != m_heldTouchId) return;
    const Factors f = factors();
    const Vec2 p = touch->getLocation();
    const Vec2 step = p - m_previousTouchPoint;
    Layer* layer = m_pieceLayers[size_t(m_selectedLayer)];
    // Each axis is tested alone against the finger's new position. At a factor of 1, a finger
    // going from x = 880 to 950 leaves the layer's x unchanged, while its y still follows.
    if (p.x >= kBandMinX * f.x && p.x <= kBandMaxX * f.x) layer->setPositionX(layer->getPositionX() + step.x);
    if (p.y >= kBandMinY * f.y && p.y <= kBandMaxY * f.y) layer->setPositionY(layer->getPositionY() + step.y);
    // Updated even when the step was not applied, so a move outside the band is dropped and not
    // made up for in one leap on return.
    m_touchPoint = p;
    m_previousTouchPoint = p;
}

void RND::onTouchesEnded(const std::vector<Touch*>& touches) {
    const Touch* touch = followedTouch(touches);
    if (!touch) return;
    m_touchPoint = touch->getLocation();
    if (m_dragging == 1) {
        // The lifting of another finger does not end the drag.
        if (touch->getId() == m_heldTouchId) Drop_Piece();
    } else if (m_previewOpen) {
        // The preview opens on touch and closes here on release, so it shows for as long as the
        // button is pressed.
        Close_Preview();
    }
    ENGINE_LOGD(kTag, "ccp(POSX*%2.f,POSY*%2.f)", m_touchPoint.x, m_touchPoint.y);
}

void RND::onTouchesCancelled(const std::vector<Touch*>& touches) {
    // Touch-began is refused while a group is held, so a hold whose end never comes must end here.
    if (m_dragging != 1) return;
    for (const Touch* t : touches)
        if (t->getId() == m_heldTouchId) {
            // A cancelled hold is treated like a lifted finger and can still join a group.
            m_touchPoint = t->getLocation();
            Drop_Piece();
            return;
        }
}

// Gives the marker's box in world coordinates, so markers from different layers can be compared. A
// 40 x 40 marker at scale 0.5 centred on (300, 200) gives (290, 190) with sides of 20. The scales
// of piece and layer affect the centre but not the size.
Rect RND::markerRect(Node* marker) {
    const Vec2 centre = marker->getParent()->convertToWorldSpace(marker->getPosition());
    const Size s = marker->getContentSize();
    const float w = s.width * marker->getScaleX(), h = s.height * marker->getScaleY();
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

// Looks for a marker in another layer that has the same tag as a held one and overlaps it, and
// joins the first such layer. The other loops stop once one is found, so a drop makes at most one
// join even if the group touches several neighbours.
void RND::Drop_Piece() {
    const int held = m_selectedLayer;
    Layer* heldLayer = m_pieceLayers[size_t(held)];
    int found = -1;
    for (Node* p : heldLayer->getChildren()) {
        for (Node* m : p->getChildren()) {
            const Rect mr = markerRect(m);
            for (size_t j = 0; j < m_pieceLayers.size() && found < 0; ++j) {
                if (int(j) == held) continue;
                for (Node* q : m_pieceLayers[j]->getChildren()) {
                    for (Node* n : q->getChildren()) {
                        if (n->getTag() == m->getTag() && mr.intersectsRect(markerRect(n))) {
                            found = int(j);
                            break;
                        }
                    }
                    if (found >= 0) break;
                }
            }
            if (found >= 0) break;
        }
        if (found >= 0) break;
    }
    // Must run before m_selectedLayer is reset below, because Join_Into reads the held layer from
    // it.
    if (found >= 0) Join_Into(found);

    if (setting) setting->ShowSettingPanel();
    ReOrderChild();
    reorderChild(heldLayer, restingZ(held));
    // From here on onTouchesBegan accepts a new touch; leaving this out after a drop would block
    // all further input.
    m_dragging = 0;
    m_selectedLayer = -1;
    m_heldTouchId = -1;
}

// Moves the held pieces into layer j, which stays where it is. Each piece keeps its position
// inside the layer, so it snaps exactly into line: with the held layer at (139, -148) and the
// target at (130, -140), the pieces shift by (-9, 8).
void RND::Join_Into(int j) {
    Layer* heldLayer = m_pieceLayers[size_t(m_selectedLayer)];
    Layer* target = m_pieceLayers[size_t(j)];
    // The tags are collected first because the child list shrinks while pieces are taken out, and
    // it must not be walked at the same time.
    m_heldTags.clear();
    for (Node* p : heldLayer->getChildren())
        m_heldTags.push_back(p->getTag());
    m_targetTags.clear();
    for (Node* p : target->getChildren())
        m_targetTags.push_back(p->getTag());

    for (int r = 1; r <= No_Of_Rows; ++r) {
        for (int c = 1; c <= No_Of_Columns; ++c) {
            // This reference keeps the piece alive between removeChild and addChild, when it has
            // no parent.
            RefPtr<JigsawSprite> piece(m_piece[size_t(r)][size_t(c)]);
            if (!piece ||
                std::find(m_heldTags.begin(), m_heldTags.end(), piece->getTag()) == m_heldTags.end())
                continue;
            const int tag = piece->getTag();
            heldLayer->removeChild(piece.get(), true);
            target->addChild(piece, 3, tag);
        }
    }
    heldLayer->stopAllActions();
    heldLayer->setPosition(kParked);

    if (setting) setting->ShowSettingPanel();
    Appreciation();
    AudioEngine::getInstance()->playEffect("put sound.mp3");
    // Has to follow the moves above, since it looks for a layer that already holds every piece.
    Check_View_Done();
    ReOrderChild();
}

void RND::ReOrderChild() {
    // Sets every layer's depth anew from its index, which also undoes the raising done by a drag
    // or a hint.
    for (size_t k = 0; k < m_pieceLayers.size(); ++k)
        reorderChild(m_pieceLayers[k], restingZ(int(k)));
}

// Hint and preview -----------------------------------------------------------------------------------

void RND::Identify_Hint1() {
    // Picks the smallest group and a small group that shares an edge with it, then pulses both. It
    // only points them out and joins nothing.
    const int n = No_Of_Rows * No_Of_Columns;
    for (size_t k = 0; k < m_pieceLayers.size(); ++k)
        if (groupSize(int(k)) >= n) return; // the picture is whole

    auto gather = [&](int k, std::vector<int>& out) {
        out.clear();
        for (Node* piece : m_pieceLayers[size_t(k)]->getChildren())
            for (Node* marker : piece->getChildren())
                out.push_back(marker->getTag());
    };
    int first = -1, second = -1;
    // Sizes are walked upwards from 1, so layers emptied by joins are passed over. The first group
    // met becomes the starting one, and the search goes on for its partner. If layer 0 holds the
    // top two pieces of a 2 x 2 puzzle, layers 2 and 3 are singles and share edge 9, so they are
    // chosen.
    for (int s = 1; s <= n && second < 0; ++s) {
        for (int k = 0; k < int(m_pieceLayers.size()); ++k) {
            if (groupSize(k) != s) continue;
            if (first < 0) {
                first = k;
                gather(k, m_edgesA);
            } else if (second < 0 && k != first) {
                gather(k, m_edgesB);
                // The second list is refilled for every candidate; one common tag is enough to
                // make it the partner.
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
        // Brings both groups above the resting ones so the pulse is not covered; the next drop
        // puts them back.
        reorderChild(layer, m_pieceCount + kPieceLayerZ);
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
    // Stops a shrink that may still be running, so the two scale actions do not pull against each
    // other.
    m_previewPopup->stopAllActions();
    m_previewPopup->runAction(ScaleTo::create(kPreviewGrow, f.x, f.y));
}

void RND::Close_Preview() {
    if (setting) setting->ShowSettingPanel();
    m_previewOpen = false;
    TouchOff();
    m_previewPopup->stopAllActions();
    m_previewPopup->runAction(ScaleTo::create(kPreviewGrow, 0.f, 0.f));
    scheduleOnce([this](float dt) { TouchOn(dt); }, kPreviewTouchBack, "TouchOn");
}

// Completion and reward ------------------------------------------------------------------------------

void RND::Create_NamePlate() {
    auto plate = Layer::create();
    // The plate is built complete but 500 units too high. Its board, designed for y = 616, starts
    // at 1116, above the 768-high screen, and Call_NamePlate later moves the layer to (0, 0).
    plate->setPosition(at(0, kPlateRise));
    addChild(plate, 20);
    m_plateLayer = plate.get();

    auto rope = [&](float x) {
        auto r = spriteOrEmpty("NameBoard_rope.png");
        scaled(r.get());
        r->setAnchorPoint({0.5f, 1.f});
        r->setPosition(at(x, 770));
        plate->addChild(r, 1);
        return r.get();
    };
    m_leftRope = rope(735);
    m_rightRope = rope(855);
    auto board = spriteOrEmpty("NameBoard_wood.png");
    scaled(board.get());
    board->setPosition(at(790, 616));
    plate->addChild(board, 2);
    m_board = board.get();

    if (auto label = Label::createWithTTF(OrbMultiLanguageString(AnimalNameKey(CurrentView)), kNameFont,
                                          kNameFontSize)) {
        const Size b = board->getContentSize();
        // Placed in the board's own space and slightly above its middle: a board 190 high puts the
        // text at y = 100.
        label->setPosition(b.width * 0.5f, b.height / 1.9f);
        wrapText(label.get(), kNameFitWidth);
        board->addChild(label);
        m_nameLabel = label.get();
    }
}

void RND::Appreciation() {
    // At most one cheer is played in 3 s, so quick joins do not talk over each other; the put-down
    // sound in Join_Into plays regardless.
    if (!m_cheerAllowed) return;
    auto& random = Random::shared();
    int k = 0;
    do {
        k = int(random.next() % 12u);
    } while (k + 1 == m_lastCheer);
    m_lastCheer = k + 1;
    m_cheerAllowed = false;
    // Drops an earlier timer of the same name before a new three-second pause begins.
    unschedule("ResetTimer");
    scheduleOnce([this](float dt) { ResetTimer(dt); }, kCheerPause, "ResetTimer");
    AudioEngine::getInstance()->playEffect(CheerFileName(k, LanguageID));
}

void RND::ResetTimer(float) {
    m_cheerAllowed = true;
}

void RND::Check_View_Done() {
    const int n = No_Of_Rows * No_Of_Columns;
    int whole = -1;
    // Only one layer can hold all the pieces, because a piece is in one layer at a time.
    for (size_t k = 0; k < m_pieceLayers.size(); ++k)
        if (groupSize(int(k)) == n) whole = int(k);
    if (whole < 0) return;

    // From now on pieces cannot be picked, and the hint and solve buttons no longer respond.
    m_done = true;
    for (Node* dim : {static_cast<Node*>(m_button[kHint]), static_cast<Node*>(m_button[kSolved]),
                      static_cast<Node*>(m_label[kSolved]), static_cast<Node*>(m_label[kHint])})
        if (dim) dim->setOpacity(kDimmed);
    Layer* layer = m_pieceLayers[size_t(whole)];
    layer->stopAllActions();
    // At (0, 0) the pieces lie at their target positions. The glide takes 0.5 s and the reward
    // starts at 1.5 s, so the finished picture rests for a second.
    layer->runAction(MoveTo::create(kGlideHome, {0, 0}));
    scheduleOnce([this](float dt) { Show_Original_Picture(dt); }, kRewardAfterJoin, "Show_Original_Picture");
    scheduleOnce([this](float dt) { Hide_Original_Picture_Parts(dt); }, kRewardAfterJoin,
                 "Hide_Original_Picture_Parts");
    const float s = factors().mean;
    m_menuButton->runAction(RepeatForever::create(
        Sequence::create(EaseBackIn::create(ScaleTo::create(kBounceStep, kBounceSquash * s)),
                         EaseBounceOut::create(ScaleTo::create(kBounceStep, s)))));
}

void RND::Solve_At_Once() {
    Tap_Sound();
    // Set directly, because the groups are never joined here and Check_View_Done would not find a
    // whole one.
    m_done = true;
    for (Node* dim : {static_cast<Node*>(m_button[kHint]), static_cast<Node*>(m_button[kSolved]),
                      static_cast<Node*>(m_label[kSolved]), static_cast<Node*>(m_label[kHint])})
        if (dim) dim->setOpacity(kDimmed);
    TouchOff();
    Bounce(m_button[kSolved]);
    for (size_t k = 0; k < m_pieceLayers.size(); ++k) {
        Layer* layer = m_pieceLayers[k];
        layer->stopAllActions();
        // Layer k waits k * 0.5 s, so the layers go home one after another. Layers emptied by
        // earlier joins take their turn too, with nothing to show.
        layer->runAction(Sequence::create(DelayTime::create(float(k) * kSolveStagger),
                                          MoveTo::create(kGlideHome, {0, 0})));
    }
    const float reward = No_Of_Rows == 2 && No_Of_Columns == 2 ? kRewardAfterSolve2x2 : kRewardAfterSolve;
    scheduleOnce([this](float dt) { Show_Original_Picture(dt); }, reward, "Show_Original_Picture");
    scheduleOnce([this](float dt) { Hide_Original_Picture_Parts(dt); }, reward,
                 "Hide_Original_Picture_Parts");
    scheduleOnce([this](float dt) { TouchOn(dt); }, kSolveTouchBack, "TouchOn");
}

void RND::Show_Original_Picture(float) {
    // After a join the plate begins to fall at 1.5 + 1.0 = 2.5 s, and the animal's name follows at
    // 3.5 s.
    scheduleOnce([this](float dt) { Call_NamePlate(dt); }, kPlateAfterReward, "Call_NamePlate");
    Reset_DoneParticle();
    Animation_PlayArea();
}

void RND::Hide_Original_Picture_Parts(float) {
    // Runs after the same delay as Show_Original_Picture and moves all the layers, so it works
    // both for one joined group and for the separate ones left by Solve_At_Once.
    for (Layer* layer : m_pieceLayers)
        layer->setPosition(kParked);
}

void RND::Reset_DoneParticle() {
    AudioEngine::getInstance()->playEffect("particle 2.mp3");
    if (m_doneParticle) m_doneParticle->resetSystem();
}

void RND::Call_NamePlate(float) {
    // The sequence holds the voice back until the plate has finished its one-second fall.
    m_plateLayer->runAction(Sequence::create(
        EaseBackIn::create(MoveTo::create(kPlateFall, {0, 0})),
        CCSoundAction::create(format("Animal_Complete_vocal_%d.mp3", CurrentView), kNameVoiceLength)));
}

void RND::Animation_PlayArea() {}
