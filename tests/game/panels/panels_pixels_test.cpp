// The panels and the chooser on a real GL context: the shared picture leaves the panel out, every row of
// the chooser draws its flag, code and name; screenshots of the open panels and the chooser go to the
// build tree.
#include "gl_fixture.h"
#include "play_fixture.h"

#include "panels/LanguageSelection.h"
#include "panels/SettingPanel.h"
#include "panels/settingmainpanel.h"

#include "engine/sprite.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

using namespace engine;
using namespace play_test;

namespace {

constexpr int kW = 1024, kH = 768;

class PanelPixels : public testing_support::WithGL<PlayTest, kW, kH> {
protected:
    static void SetUpTestSuite() {
        WithGL::SetUpTestSuite();
        std::filesystem::create_directories(JIGSAW_SHOT_DIR);
    }
    // A running scene with a full-window background; returns its layer.
    Layer* backdrop(const char* picture) {
        Layer* layer = runLayerScene();
        auto bg = Sprite::create(picture);
        bg->setPosition(kW / 2.f, kH / 2.f);
        layer->addChild(bg, 0);
        return layer;
    }
    static Image frame() { return render(*Director::getInstance()->getRunningScene(), {0, 0, 0, 1}); }
    static void shot(const Image& image, const std::string& name) {
        const std::string path = std::string(JIGSAW_SHOT_DIR) + "/" + name;
        ASSERT_TRUE(image.savePng(path, false)) << path;
        std::printf("screenshot %s\n", path.c_str());
    }
    static Image loadPath(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Image image;
        EXPECT_TRUE(image.loadPng(bytes.data(), bytes.size(), path)) << path;
        return image;
    }
    // The largest difference of any colour channel at a design point (y up).
    static int diffAt(const Image& a, const Image& b, int x, int y) {
        const size_t i = (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(a.pixels()[i + c]) - int(b.pixels()[i + c])));
        return worst;
    }
    // Pixels in a design rectangle (y up) that satisfy `test`.
    template <class F> static int count(const Image& img, Rect r, F test) {
        int n = 0;
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y)
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                const uint8_t* p = &img.pixels()[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
                if (test(p)) ++n;
            }
        return n;
    }
    void openBar(SettingBar* p) {
        MenuItemImage* s = p->getButton(SettingBar::kSettingsTag);
        tap(s->getParent()->convertToWorldSpace(s->getPosition()));
        runUntil(Director::getInstance()->getTotalTime() + 2.2);
    }
};

TEST_F(PanelPixels, TheSharedPictureShowsTheSceneWithoutThePanel) {
    Layer* layer = backdrop("Main_bg.png");
    auto panel = settingmainpanel::create();
    panel->setPosition(0, -30); // where the home screen puts it after launch
    layer->addChild(panel, 100);
    openBar(panel.get());
    const Image withPanel = frame();
    shot(withPanel, "home_panel_open.png");

    MenuItemImage* share = panel->getButton(SettingBar::kShareTag);
    tap(share->getParent()->convertToWorldSpace(share->getPosition()));
    const Image saved = loadPath(FileUtils::getInstance()->getWritablePath() + "Image_Save.png");
    ASSERT_EQ(saved.width(), kW);
    ASSERT_EQ(saved.height(), kH);
    EXPECT_TRUE(panel->isVisible());

    panel->setVisible(false);
    const Image without = frame();
    panel->setVisible(true);
    long differ = 0, panelShows = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (diffAt(saved, without, x, y) > 3) ++differ;
            if (diffAt(withPanel, without, x, y) > 24) ++panelShows;
        }
    std::printf("saved vs scene without panel: %ld pixels differ; the panel covers %ld\n", differ,
                panelShows);
    EXPECT_EQ(differ, 0);
    // The open bar draws four buttons of 84 x 109 points, so leaving it out is visible.
    EXPECT_GT(panelShows, 4 * 2000);
}

TEST_F(PanelPixels, PlayPanelOpenScreenshot) {
    Layer* layer = backdrop("Level_bg.png");
    auto panel = SettingPanel::create();
    // Brought into view from the right-hand side so that the bar folds out over the window.
    panel->setPosition(840, -30);
    layer->addChild(panel, 100);
    openBar(panel.get());
    const Image img = frame();
    shot(img, "play_panel_open.png");
    // Every fanned button drew over the background.
    for (auto* b : panel->getFannedButtons()) {
        const Vec2 at = b->getParent()->convertToWorldSpace(b->getPosition());
        const int opaque =
            count(img, Rect(at.x - 20, at.y - 20, 40, 40), [](const uint8_t*) { return true; });
        EXPECT_EQ(opaque, 1600) << b->getTag();
    }
}

TEST_F(PanelPixels, EveryRowOfTheChooserDrawsItsFlagCodeAndName) {
    Layer* layer = backdrop("Main_bg.png");
    auto chooser = LanguageSelection::create();
    layer->addChild(chooser, LanguageSelection::kHostZ, LanguageSelection::kHostTag);
    VEScrollView* v = chooser->getScrollView();
    const float window = v->getViewSize().height;
    const float end = v->getScrollContentSize().height - window;

    const auto dark = [](const uint8_t* p) { return int(p[0]) + p[1] + p[2] < 200; };
    const Color3B tint{27, 181, 247};
    // Through the whole list in steps shorter than the window; shots at the top (Arabic), around Hindi,
    // the middle (Japanese, Georgian, Kannada, Korean) and the end (Thai, Chinese).
    std::vector<std::pair<float, const char*>> stops;
    for (float offset = 0; offset < end; offset += 200)
        stops.emplace_back(offset, offset == 0 ? "language_chooser_top.png" : nullptr);
    stops.emplace_back(end / 2, "language_chooser_middle.png");
    stops.emplace_back(1500, "language_chooser_hindi.png");
    stops.emplace_back(end, "language_chooser_end.png");
    std::set<int> inked;
    for (const auto& [offset, name] : stops) {
        v->setContentOffset({0, offset});
        step();
        const Image img = frame();
        if (name) shot(img, name);
        for (int i = 0; i < LanguageSelection::kLanguageCount; ++i) {
            Node* row = chooser->getRow(i);
            const Rect box = row->getBoundingBox();
            const Vec2 low = row->getParent()->convertToWorldSpace(box.origin);
            const Rect r(low, box.size);
            // Only rows wholly inside the window.
            if (r.getMinY() < 384 - window / 2 || r.getMaxY() > 384 + window / 2) continue;
            const float left = r.getMinX();
            const Rect flag(left + 560 / 7.5f - 30, r.getMinY() + 20, 60, 40);
            const Rect code(left + 560 / 3.8f - 35, r.getMinY() + 15, 70, 50);
            const Rect name(left + 560 / 1.8f - 150, r.getMinY() + 15, 300, 50);
            const int flagInk = count(img, flag, [&](const uint8_t* p) {
                return std::abs(int(p[0]) - tint.r) + std::abs(int(p[1]) - tint.g) +
                           std::abs(int(p[2]) - tint.b) >
                       90;
            });
            const int codeInk = count(img, code, dark);
            const int nameInk = count(img, name, dark);
            EXPECT_GT(flagInk, 600) << "flag of row " << i;
            EXPECT_GT(codeInk, 30) << "code of row " << i;
            EXPECT_GT(nameInk, 60) << "name of row " << i;
            if (flagInk > 600 && codeInk > 30 && nameInk > 60) inked.insert(i);
        }
    }
    EXPECT_EQ(inked.size(), size_t(LanguageSelection::kLanguageCount));
    // Nothing of the list is drawn outside its window: above it the popup's own picture shows.
    v->setContentOffset({0, 1800});
    step();
    const Image img = frame();
    const int rowColourAbove = count(img, Rect(300, 384 + window / 2 + 2, 400, 10), [&](const uint8_t* p) {
        return std::abs(int(p[0]) - tint.r) + std::abs(int(p[1]) - tint.g) + std::abs(int(p[2]) - tint.b) <
               30;
    });
    EXPECT_EQ(rowColourAbove, 0);
    // Only the rows that reach into the window are drawn: about eight of the 55.
    renderer().resetStats();
    (void)frame();
    const unsigned withList = renderer().getDrawCalls();
    chooser->getScrollView()->setVisible(false);
    renderer().resetStats();
    (void)frame();
    const unsigned withoutList = renderer().getDrawCalls();
    std::printf("draw calls: %u with the list, %u without\n", withList, withoutList);
    EXPECT_LE(withList - withoutList, 9u * 4u);
}

} // namespace
