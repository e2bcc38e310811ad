// Labels without GL: shaping and fallback fonts for many scripts, right-to-left order, sizes, outline,
// boxes, font names.
#include "gl_fixture.h"

#include "engine/label.h"

#include <cmath>
#include <filesystem>
#include <limits>

using namespace engine;

namespace {

class LabelTest : public testing_support::EngineTest {
protected:
    testing_support::AssetDir m_assets;
};

int inkPixels(const Label& l) {
    if (!l.getTexture()) return 0;
    const auto& px = l.getTexture()->getImage().pixels();
    int n = 0;
    for (size_t i = 3; i < px.size(); i += 4)
        n += px[i] > 128;
    return n;
}

std::vector<float> drawnPositions(const Label& l) {
    std::vector<float> xs;
    for (float x : l.getCharacterPositions())
        if (x >= 0) xs.push_back(x);
    return xs;
}

} // namespace

TEST_F(LabelTest, SixScriptsDrawInkWithNoMissingGlyphs) {
    struct Case {
        const char* lang;
        const char* text;
    } cases[] = {{"de", "Sehr gut"}, {"ar", "ممتاز"}, {"hi", "बहुत अच्छा"},
                 {"th", "ดีมาก"},     {"zh", "很好"},  {"ja", "とても良い"}};
    for (const Case& c : cases) {
        auto l = Label::createWithSystemFont(c.text, "Arial", 40);
        EXPECT_EQ(l->getMissingGlyphCount(), 0) << c.lang;
        EXPECT_GT(l->getContentSize().width, 20) << c.lang;
        EXPECT_GT(l->getContentSize().height, 30) << c.lang;
        // Real glyphs, not a box or two: a fair share of the area is ink.
        EXPECT_GT(inkPixels(*l), 150) << c.lang;
    }
}

TEST_F(LabelTest, EveryScriptOfTheTranslationsDrawsWithNoMissingGlyphs) {
    // One caption per script (and the rarer Latin letters) the translation table uses.
    const char* texts[] = {"Ĝirafo Ŭaŭ",
                           "Ķengurs Ļoti",
                           "Вожык Ўсё Їжак",
                           "Јагуар Жирафа",
                           "কাঁটাচুয়া র‍্যাকুন",
                           "پیش‌نمایش",
                           "ٹکڑوں کی تعداد",
                           "קיפוד דביבון",
                           "ზღარბი",
                           "ಮುಳ್ಳುಹಂದಿ",
                           "साळिंदर",
                           "ਕੰਡੇਰਨਾ ਜਿਰਾਫ਼",
                           "முள்ளம்பன்றி",
                           "ముళ్లపంది",
                           "จิ๊กซอว์",
                           "Ελέφαντας",
                           "Tắc kè hoa"};
    for (const char* text : texts) {
        auto l = Label::createWithSystemFont(text, "Arial", 40);
        EXPECT_EQ(l->getMissingGlyphCount(), 0) << text;
        EXPECT_GT(inkPixels(*l), 150) << text;
    }
}

TEST_F(LabelTest, ArabicAndHebrewRunRightToLeft) {
    for (const char* text : {"ممتاز", "מצוין"}) {
        auto l = Label::createWithSystemFont(text, "Arial", 40);
        auto xs = drawnPositions(*l);
        ASSERT_GE(xs.size(), 3u) << text;
        EXPECT_GT(xs.front(), xs.back()) << text; // the first letter is drawn rightmost
        EXPECT_TRUE(std::is_sorted(xs.rbegin(), xs.rend())) << text;
    }
    auto latin = Label::createWithSystemFont("Sehr gut", "Arial", 40);
    auto xs = drawnPositions(*latin);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    // Joined Arabic: shaping gives contextual forms, so the word is narrower than its isolated letters.
    auto word = Label::createWithSystemFont("ممتاز", "Arial", 40);
    float isolated = 0;
    for (const char* letter : {"م", "م", "ت", "ا", "ز"})
        isolated += Label::createWithSystemFont(letter, "Arial", 40)->getRenderedTextSize().width;
    EXPECT_LT(word->getRenderedTextSize().width, isolated);
}

TEST_F(LabelTest, FontSizeChangesRenderAgain) {
    auto l = Label::createWithSystemFont("Play again", "Arial", 20);
    const float w20 = l->getContentSize().width;
    l->setFontSize(40);
    EXPECT_EQ(l->getFontSize(), 40);
    EXPECT_NEAR(l->getContentSize().width, 2 * w20, 4);
    EXPECT_EQ(l->getContentSize(), l->getRenderedTextSize());
    // What fitting to a width needs: a size from the rendered width, applied only when smaller.
    const float target = 100;
    int fitted = int(l->getFontSize() * target / l->getRenderedTextSize().width);
    l->setSystemFontSize(float(fitted));
    EXPECT_LE(l->getRenderedTextSize().width, target + 2);
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_EQ(l->getTexture(), nullptr);
}

TEST_F(LabelTest, SettersInAFrameRenderOnceWhileSizesStayExact) {
    // A caption as the play scene sets one up: created, fitted to a width, coloured, outlined.
    auto l = Label::createWithSystemFont("Solved", "Arial", 35);
    const float wide = l->getRenderedTextSize().width; // measured, not rasterised
    l->setFontSize(20);
    const Size measured = l->getContentSize();
    EXPECT_LT(measured.width, wide);
    l->setColor(Color3B::WHITE);
    l->enableOutline(Color4B(255, 255, 255, 255), 3);
    l->setTextColor(Color4B(0, 255, 0, 255));
    EXPECT_EQ(l->getRenderCount(), 0u);
    step(); // the frame's updates render what was marked
    EXPECT_EQ(l->getRenderCount(), 1u);
    EXPECT_EQ(l->getContentSize(), l->getRenderedTextSize());
    EXPECT_EQ(float(l->getTexture()->getPixelsWide()), l->getRenderedTextSize().width);
    EXPECT_GT(l->getRenderedTextSize().width, measured.width); // the outline came after the measure
    step();
    EXPECT_EQ(l->getRenderCount(), 1u) << "nothing changed, nothing rendered";
    // Reading what only the rendering gives renders at once.
    l->setString("Solved!");
    EXPECT_GT(inkPixels(*l), 0);
    EXPECT_EQ(l->getRenderCount(), 2u);
}

TEST_F(LabelTest, ArialNamesMapToLiberationSans) {
    auto width = [](const char* font) {
        return Label::createWithSystemFont("Hello world", font, 40)->getContentSize().width;
    };
    EXPECT_EQ(width("Arial"), width("Liberation Sans"));
    EXPECT_EQ(width("Arial Bold"), width("Liberation Sans:bold"));
    EXPECT_EQ(width("Arial Rounded MT Bold"), width("Arial Bold"));
    EXPECT_NE(width("Arial"), width("Arial Bold"));
    // A font file the assets lack falls back by its base name.
    EXPECT_EQ(width("fonts/Arial.ttf"), width("Arial"));
}

TEST_F(LabelTest, FontFilesComeFromTheAssetsFirst) {
    std::string serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
    ASSERT_TRUE(std::filesystem::exists(serif));
    std::filesystem::copy_file(serif, m_assets.path("Arial.ttf"));
    auto fromAssets = Label::createWithTTF("Hello world", "Arial.ttf", 40);
    auto system = Label::createWithSystemFont("Hello world", "Liberation Serif", 40);
    EXPECT_EQ(fromAssets->getContentSize().width, system->getContentSize().width);
}

TEST_F(LabelTest, OutlineBoxesAndAlignment) {
    auto plain = Label::createWithSystemFont("Level", "Arial", 30);
    auto outlined = Label::createWithSystemFont("Level", "Arial", 30);
    outlined->enableOutline({255, 128, 0, 255}, 3);
    EXPECT_NEAR(outlined->getContentSize().width, plain->getContentSize().width + 6, 1);
    EXPECT_NEAR(outlined->getContentSize().height, plain->getContentSize().height + 6, 1);
    // The outline colour shows around the white fill.
    const auto& px = outlined->getTexture()->getImage().pixels();
    bool orange = false;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        orange |= px[i] > 200 && px[i + 1] > 100 && px[i + 1] < 160 && px[i + 2] < 30;
    EXPECT_TRUE(orange);

    auto boxed = Label::createWithTTF("one two three four five six", "Arial", 30, Size(150, 0),
                                      TextHAlignment::Center);
    EXPECT_EQ(boxed->getContentSize().width, 150);
    EXPECT_GT(boxed->getContentSize().height, 2.5f * plain->getContentSize().height);
    EXPECT_LE(boxed->getRenderedTextSize().width, 150);
    boxed->setDimensions(150, 400);
    EXPECT_EQ(boxed->getContentSize(), Size(150, 400));
    // A word longer than the box breaks inside itself instead of overflowing.
    auto longWord = Label::createWithTTF("Abcdefghijklmnopqrstuvwxyz", "Arial", 30, Size(100, 0));
    EXPECT_LE(longWord->getRenderedTextSize().width, 100);
    auto twoLines = Label::createWithSystemFont("one\ntwo", "Arial", 30);
    EXPECT_NEAR(twoLines->getContentSize().height, 2 * plain->getContentSize().height, 2);
}

TEST_F(LabelTest, TextNoFontCoversDrawsWhatItCan) {
    // A private-use character (no font has it) and broken UTF-8 next to plain text.
    auto l = Label::createWithSystemFont("ok \xF3\xBF\xBF\xBD ok \xC3", "Arial", 30);
    EXPECT_GE(l->getMissingGlyphCount(), 1);
    EXPECT_GT(inkPixels(*l), 50);
    auto empty = Label::createWithSystemFont("", "Arial", 30);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    auto zero = Label::createWithSystemFont("x", "Arial", 0);
    EXPECT_EQ(zero->getContentSize(), Size(0, 0));
}

TEST_F(LabelTest, ANonsenseFontSizeDrawsNothingAndKeepsGoing) {
    // A size worked out from a width of zero (fit to width of an empty text) can be NaN or infinite.
    const float sizes[] = {std::nanf(""), -std::numeric_limits<float>::infinity(), 0.f, -3.f};
    for (float size : sizes) {
        auto l = Label::createWithSystemFont("Bravo", "Arial", size);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getTexture(), nullptr) << size;
        l->setFontSize(30);
        EXPECT_GT(inkPixels(*l), 0) << "a sound size afterwards renders again";
    }
    auto huge = Label::createWithSystemFont("B", "Arial", std::numeric_limits<float>::infinity());
    EXPECT_LE(huge->getRenderedTextSize().height, 2048.f) << "an infinite size is held to the largest one";
}

TEST_F(LabelTest, LabelsLackingAGlyphRenderAgainWhenFontsArrive) {
    auto lacking = Label::createWithSystemFont("ok \xF3\xBF\xBF\xBD", "Arial", 30); // private use: no font
    auto whole = Label::createWithSystemFont("ok", "Arial", 30);
    ASSERT_GE(lacking->getMissingGlyphCount(), 1);
    ASSERT_EQ(whole->getMissingGlyphCount(), 0);
    const unsigned lackingRenders = lacking->getRenderCount(), wholeRenders = whole->getRenderCount();

    // A folder without its list changes nothing.
    Label::addFontFolder(m_assets.path("nowhere"));
    Label::renderMarkedLabels();
    EXPECT_EQ(lacking->getRenderCount(), lackingRenders);

    std::filesystem::create_directories(m_assets.path("more"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                               m_assets.path("more/Serif.ttf"));
    m_assets.writeText("more/fonts.txt", "Serif.ttf\n");
    Label::addFontFolder(m_assets.path("more"));
    Label::renderMarkedLabels();
    EXPECT_EQ(lacking->getRenderCount(), lackingRenders + 1) << "a label that lacked a glyph tries again";
    EXPECT_EQ(whole->getRenderCount(), wholeRenders) << "a label that had every glyph is left alone";
    EXPECT_GT(inkPixels(*lacking), 0);
}
