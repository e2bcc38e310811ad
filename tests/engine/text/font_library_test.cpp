// The font library on fonts of its own: a browser page starts with fonts cut down to the game's texts and
// gets the whole fonts later; a character looked up in between must draw once they are in.
#include "text/font_folder.h"
#include "text/font_library.h"
#include "text/text_layout.h"

#include "log_counter.h"

#include <gtest/gtest.h>
#include <hb-subset.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine::text;

namespace {

constexpr const char* kWholeFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Two font folders as the page has them: the font cut down to printable ASCII (as hb-subset cuts the
// page's fonts), and the whole font.
class FontLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kWholeFont));
        m_root = std::filesystem::temp_directory_path() / ("jigsaw-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "cut");
        std::filesystem::create_directories(m_root / "whole");
        std::filesystem::copy_file(kWholeFont, m_root / "whole" / "Sans.ttf");
        std::ofstream(m_root / "whole" / "fonts.txt") << "Sans.ttf\n";
        ASSERT_TRUE(writeAsciiCut(kWholeFont, m_root / "cut" / "Sans.ttf"));
        std::ofstream(m_root / "cut" / "fonts.txt") << "Sans.ttf\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    static bool writeAsciiCut(const char* from, const std::filesystem::path& to) {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(from);
        if (!blob) return false;
        hb_face_t* face = hb_face_create(blob, 0);
        hb_subset_input_t* input = hb_subset_input_create_or_fail();
        hb_set_add_range(hb_subset_input_unicode_set(input), 0x20, 0x7E);
        hb_face_t* cut = hb_subset_or_fail(face, input);
        bool ok = false;
        if (cut) {
            hb_blob_t* bytes = hb_face_reference_blob(cut);
            unsigned size = 0;
            const char* data = hb_blob_get_data(bytes, &size);
            ok = size > 0 && bool(std::ofstream(to, std::ios::binary).write(data, size));
            hb_blob_destroy(bytes);
            hb_face_destroy(cut);
        }
        hb_subset_input_destroy(input);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        return ok;
    }
    std::string folder(const char* name) const { return (m_root / name).string(); }

    std::filesystem::path m_root;
};

LayoutResult draw(FontLibrary& lib, const std::string& text) {
    LayoutRequest req;
    req.utf8 = text;
    req.fontName = "Arial";
    req.fontSize = 40;
    req.library = &lib;
    return layoutText(req);
}

int ink(const LayoutResult& r) {
    int n = 0;
    for (size_t i = 3; i < r.image.pixels().size(); i += 4)
        n += r.image.pixels()[i] > 128;
    return n;
}

} // namespace

TEST_F(FontLibraryTest, LettersMissingFromTheCutFontDrawOnceTheWholeFontArrives) {
    struct Case {
        const char* text;
        int missingFromCut;
    } cases[] = {{"Caf\u00e9", 1}, {"\u0416\u0443\u043a", 3}, {"Stra\u00dfe \u00fcber", 2}, {"e\u0301", 1}};
    FontLibrary lib(std::make_unique<FontFolder>(folder("cut")));
    Face* cut = lib.resolve("Arial");
    ASSERT_TRUE(cut);
    ASSERT_FALSE(cut->has(U'\u00e9')) << "the fixture's cut font must lack the letters";
    // Looked up before the whole font is there: each miss is remembered.
    std::vector<int> inkBefore;
    for (const Case& c : cases) {
        const LayoutResult r = draw(lib, c.text);
        EXPECT_EQ(r.missing, c.missingFromCut) << c.text;
        inkBefore.push_back(ink(r));
    }

    lib.addSource(std::make_unique<FontFolder>(folder("whole")));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const LayoutResult r = draw(lib, cases[i].text);
        EXPECT_EQ(r.missing, 0) << cases[i].text;
        EXPECT_GT(ink(r), inkBefore[i]) << cases[i].text << ": the letters drawn now";
    }
    // What the cut font has still comes from it: the label's font, not the fallback, draws plain text.
    EXPECT_EQ(lib.faceFor(cut, U'a'), cut);
    EXPECT_NE(lib.faceFor(cut, U'\u00e9'), nullptr);
}

TEST_F(FontLibraryTest, AFolderWithoutAListIsLoggedAndChangesNothing) {
    FontLibrary lib(std::make_unique<FontFolder>(folder("cut")));
    ASSERT_EQ(draw(lib, "Caf\u00e9").missing, 1);
    testing_support::LogCounter logged("no fonts listed in " + folder("nowhere"));
    auto nowhere = std::make_unique<FontFolder>(folder("nowhere"));
    EXPECT_TRUE(nowhere->empty());
    EXPECT_EQ(logged.count(), 1);
    lib.addSource(std::move(nowhere));
    EXPECT_EQ(draw(lib, "Caf\u00e9").missing, 1);
    EXPECT_GT(ink(draw(lib, "Caf\u00e9")), 0) << "what the cut font has still draws";
}

TEST_F(FontLibraryTest, AFolderWhoseFontsComeAfterTheFirstQuestionAnswersOnceTheyAreIn) {
    // A browser page's first fonts are written into its folder after the game may have asked for a font.
    std::filesystem::create_directories(m_root / "late");
    FontLibrary lib(std::make_unique<FontFolder>(folder("late")));
    testing_support::LogCounter logged("no fonts listed in " + folder("late"));
    EXPECT_EQ(lib.resolve("Arial"), nullptr);
    EXPECT_EQ(ink(draw(lib, "Cafe")), 0);
    EXPECT_EQ(logged.count(), 1) << "logged once, however often it is asked";

    for (const char* file : {"Sans.ttf", "fonts.txt"})
        std::filesystem::copy_file(m_root / "cut" / file, m_root / "late" / file);
    EXPECT_NE(lib.resolve("Arial"), nullptr);
    EXPECT_GT(ink(draw(lib, "Cafe")), 0);
    EXPECT_EQ(logged.count(), 1);
}
