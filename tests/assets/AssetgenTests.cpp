// Unit tests of the asset generator: piece geometry and masks, name scanning and expansion,
// property lists, the embedded-texture encoding and the sound pipeline's pure parts.
#include "AssetCatalog.h"
#include "AssetNameScanner.h"
#include "Canvas.h"
#include "Captions.h"
#include "Languages.h"
#include "MaskGenerator.h"
#include "PackVerifier.h"
#include "PackWriter.h"
#include "ParticleGenerator.h"
#include "PieceGeometry.h"
#include "PlistWriter.h"
#include "ProcessRunner.h"
#include "SceneryPainter.h"
#include "SoundGenerator.h"
#include "Translations.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <unistd.h>

using namespace assetgen;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test runs that overlap apart, and the remove_all clears
// whatever an earlier call with the same name left behind. The caller deletes the folder at the
// end of its test.
fs::path tempDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("assetgen-test-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(PieceGeometry, EdgeNumbersFollowTheGameForThreeByThree) {
    const PieceGeometry g(3, 3);
    // Each row lists left, top, right, bottom. Piece 1 is {2, 1, 3, 4} and its right edge 3 comes
    // back as the left edge of piece 2, while its bottom edge 4 is the top edge of piece 4, one
    // row down.
    const std::array<std::array<int, 4>, 9> expected = {{{2, 1, 3, 4},
                                                         {3, 5, 7, 6},
                                                         {7, 8, 10, 9},
                                                         {11, 4, 12, 13},
                                                         {12, 6, 14, 15},
                                                         {14, 9, 16, 17},
                                                         {18, 13, 19, 20},
                                                         {19, 15, 21, 22},
                                                         {21, 17, 23, 24}}};
    // Pieces are counted row by row, so k = 5 is row 1, column 2 and must give {14, 9, 16, 17}.
    // The message prints k + 1 because pieces are numbered from 1.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(g.edgeNumbers(k / 3, k % 3), expected[static_cast<size_t>(k)]) << "piece " << k + 1;
}

// Checks the numbering rule on every supported grid instead of against a table: neighbours agree
// on the edge between them, and the highest number equals the count of distinct edges.
TEST(PieceGeometry, SharedEdgesShareNumbersAndNumbersAreNeverReused) {
    for (const auto& grid : PieceGeometry::grids()) {
        const PieceGeometry g(grid[0], grid[1]);
        // A multiset, not a set, because the test later needs to know how often each number was
        // used.
        std::multiset<int> all;
        for (int r = 0; r < grid[0]; ++r) {
            for (int c = 0; c < grid[1]; ++c) {
                const auto e = g.edgeNumbers(r, c);
                for (int n : e) {
                    EXPECT_GT(n, 0);
                    all.insert(n);
                }
                // Only the right and bottom neighbours are compared. Each inner edge is then
                // visited once, from the piece to its left or above it, and the last column and
                // row have no such neighbour.
                if (c + 1 < grid[1]) {
                    EXPECT_EQ(e[Right], g.edgeNumbers(r, c + 1)[Left]);
                }
                if (r + 1 < grid[0]) {
                    EXPECT_EQ(e[Bottom], g.edgeNumbers(r + 1, c)[Top]);
                }
            }
        }
        // An edge belongs to two pieces at most, so a third use would mean a number was handed out
        // again.
        for (int n : all)
            EXPECT_LE(all.count(n), 2u) << "edge " << n;
        // Counts the edges shared by two pieces. For 3 x 3 that is 3 * 2 + 3 * 2 = 12.
        const int inner = grid[0] * (grid[1] - 1) + grid[1] * (grid[0] - 1);
        // Four sides per piece count each shared edge twice, so it is taken off once: 4 * 9 - 12 =
        // 24 for 3 x 3, the highest number in the table of the test above.
        EXPECT_EQ(*all.rbegin(), 4 * grid[0] * grid[1] - inner) << grid[0] << "x" << grid[1];
    }
}

// Holds the one marker size used for drawing against the need of every grid, then pins which grid
// sets the limit. A new grid with a larger need fails here even if it still fits into kDotSize.
TEST(PieceGeometry, MarkerSizeCoversEveryGridAndThreeByTwoNeedsSeventyTwo) {
    // 3 x 2 is the tight one: its lower row's centres leave 72 units between facing markers.
    double worst = 0;
    for (const auto& grid : PieceGeometry::grids()) {
        const PieceGeometry g(grid[0], grid[1]);
        EXPECT_LE(g.requiredMarkerSize(), MaskGenerator::kDotSize) << grid[0] << "x" << grid[1];
        worst = std::max(worst, g.requiredMarkerSize());
    }
    EXPECT_NEAR(PieceGeometry(3, 2).requiredMarkerSize(), 72.0, 0.5);
    // Equality with the maximum shows that no other grid needs more than 3 x 2 does.
    EXPECT_DOUBLE_EQ(worst, PieceGeometry(3, 2).requiredMarkerSize());
}

// A piece image is placed by its lower left corner, with y growing upwards. The test ties that
// corner to the target position the piece snaps to, for each cell of each grid.
TEST(PieceGeometry, ImagesAreCentredOnTargetsAndCoverThePicture) {
    for (const auto& grid : PieceGeometry::grids()) {
        const PieceGeometry g(grid[0], grid[1]);
        for (int r = 0; r < grid[0]; ++r) {
            for (int c = 0; c < grid[1]; ++c) {
                const Vec2 o = g.imageOrigin(r, c), t = g.target(r, c);
                EXPECT_DOUBLE_EQ(o.x + g.imageWidth(r, c) / 2.0, t.x);
                EXPECT_DOUBLE_EQ(o.y + g.imageHeight(r, c) / 2.0, t.y);
                // A corner on whole units keeps the image's pixels aligned with the picture's.
                // With an odd image width the target itself then lies on a half unit, which is
                // allowed.
                EXPECT_DOUBLE_EQ(o.x, std::floor(o.x)) << "off the pixel grid";
                EXPECT_DOUBLE_EQ(o.y, std::floor(o.y)) << "off the pixel grid";
                // The images of the first column must reach the picture's left border or pass it,
                // otherwise a strip of the picture would belong to no piece.
                if (c == 0) {
                    EXPECT_LE(o.x, PieceGeometry::kPictureLeft);
                }
                // The last row is the lowest one on screen, so its images have to reach down to
                // the picture's bottom border.
                if (r == grid[0] - 1) {
                    EXPECT_LE(o.y, PieceGeometry::kPictureBottom);
                }
            }
        }
    }
}

// Two squares of the same side touch when their positions differ by no more than that side on both
// axes.
TEST(PieceGeometry, SquaresTouchWhenTheyOverlapOrShareAnEdge) {
    struct Case {
        Vec2 a, b;
        double side;
        bool touch;
    };
    // With side 10, a distance of exactly 10 still touches and 10.01 does not. The offset (-7,
    // 9.5) shows that the sign does not matter, and (3, -11) that one axis too far apart is enough
    // to separate them.
    const Case cases[] = {
        {{0, 0}, {0, 0}, 10, true},    {{0, 0}, {10, 0}, 10, true},   {{0, 0}, {10.01, 0}, 10, false},
        {{0, 0}, {-7, 9.5}, 10, true}, {{0, 0}, {3, -11}, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PieceGeometry::squaresTouch(c.a, c.b, c.side), c.touch) << c.b.x << "," << c.b.y;
}

// Generates the masks into a fresh folder and lets the verifier read them back from disk, so the
// drawing, the file names and the sizes are tested together.
TEST(Masks, GeneratedMasksTileThePictureInEveryGrid) {
    const fs::path dir = tempDir("masks");
    PackWriter pack(dir);
    ASSERT_TRUE(MaskGenerator::generate(pack));
    PackVerifier verifier(dir, ASSETGEN_DATA_DIR);
    for (const auto& grid : PieceGeometry::grids()) {
        // The starting values 1 and -1 would fail the checks below, so a verifier that returned
        // true without filling them in could not pass.
        double worst = 1;
        long bad = -1;
        std::string message;
        ASSERT_TRUE(verifier.maskCoverage(grid[0], grid[1], worst, bad, message)) << message;
        EXPECT_EQ(bad, 0) << grid[0] << "x" << grid[1];
        EXPECT_LT(worst, 0.1) << grid[0] << "x" << grid[1];
    }
    fs::remove_all(dir);
}

// The counterpart of the tiling test: it overwrites single masks in a good pack and expects the
// verifier to notice. Here the results start at 0, which again is a value the checks reject.
TEST(Masks, AMissingOrShiftedPieceIsCaught) {
    const fs::path dir = tempDir("badmasks");
    PackWriter pack(dir);
    ASSERT_TRUE(MaskGenerator::generate(pack));
    PackVerifier verifier(dir, ASSETGEN_DATA_DIR);
    double worst = 0;
    long bad = 0;
    std::string message;
    // An empty piece leaves a hole; a fully opaque one covers its neighbours twice.
    const PieceGeometry g(2, 2);
    for (bool opaque : {false, true}) {
        Canvas blank(g.imageWidth(0, 0), g.imageHeight(0, 0));
        if (opaque) {
            // Opaque over the part of the image that lies on the picture.
            const Vec2 o = g.imageOrigin(0, 0);
            // How far the image sticks out above the top of the picture. Canvas rows count
            // downwards from the image's top edge, so the fill starts that many rows down, or at
            // row 0 when nothing sticks out.
            const double over =
                o.y + blank.height() - (PieceGeometry::kPictureBottom + PieceGeometry::kPictureHeight);
            blank.fillRect(0, std::max(0.0, over), blank.width(), blank.height(), rgb(0xffffff));
        }
        ASSERT_TRUE(pack.write(g.maskName(0, 0), blank.png()));
        // The return value only tells whether the masks could be measured. A hole or a double
        // cover still returns true and shows up in bad and worst.
        ASSERT_TRUE(verifier.maskCoverage(2, 2, worst, bad, message)) << message;
        EXPECT_GT(bad, 1000) << (opaque ? "double cover" : "hole");
        EXPECT_GT(worst, 0.9);
    }
    // A mask whose size no longer centres it on the pixel grid is refused outright.
    ASSERT_TRUE(pack.write(g.maskName(0, 0), Canvas(g.imageWidth(0, 0) + 1, g.imageHeight(0, 0)).png()));
    EXPECT_FALSE(verifier.maskCoverage(2, 2, worst, bad, message));
    fs::remove(dir / g.maskName(1, 1));
    EXPECT_FALSE(verifier.maskCoverage(2, 2, worst, bad, message));
    fs::remove_all(dir);
}

TEST(NameScanner, FindsAssetLiteralsButNotCommentsAndJoinsAdjacentLiterals) {
    // A raw string, so the scanner sees the quotes and backslashes just as they would stand in a
    // source file. The lone '"' character must not be taken for the start of a string, or every
    // literal after it would be read inside out.
    const std::string source = R"src(
        // sprite("commented.png")
        /* "also_commented.mp3" */
        auto a = Sprite::create("Main_bg.png");
        play("put sound.mp3"); char q = '"'; auto b = "not an asset";
        sprintf(name, "Puzzle_%dB%d_r_%d_c_%d.png", r, c, i, j);
        load("Animal_" "%d" ".json");
        log("escaped \"quote\".plist");
    )src";
    // The results keep the order of the source. Adjacent literals become one name, escapes are
    // resolved, and text such as "not an asset" is dropped.
    const auto found = AssetNameScanner::literalsIn(source);
    const std::vector<std::string> expected = {"Main_bg.png", "put sound.mp3", "Puzzle_%dB%d_r_%d_c_%d.png",
                                               "Animal_%d.json", "escaped \"quote\".plist"};
    EXPECT_EQ(found, expected);
}

// Each pattern has its own number range: the cheers run from 0 to 54 and the flags from 1 to 55,
// both 55 names. The piece pattern gives one name per piece of the 2 x 2, 2 x 3, 3 x 2 and 3 x 3
// grids, 4 + 6 + 6 + 9 = 25.
TEST(NameScanner, ExpandsPatternsOverTheGameRanges) {
    struct Case {
        std::string pattern;
        size_t count;
        std::string first, last;
    };
    const Case cases[] = {
        {"Puzzle_%dB%d_r_%d_c_%d.png", 4 + 6 + 6 + 9, "Puzzle_2B2_r_1_c_1.png", "Puzzle_3B3_r_3_c_3.png"},
        {"wow_%d.mp3", 55, "wow_0.mp3", "wow_54.mp3"},
        {"FlagNo_%d.png", 55, "FlagNo_1.png", "FlagNo_55.png"},
        {"Animal_%d_Shadow.atlas", 24, "Animal_1_Shadow.atlas", "Animal_24_Shadow.atlas"},
        {"Animation_Playarea_water_%d.png", 10, "Animation_Playarea_water_1.png",
         "Animation_Playarea_water_10.png"},
        {"Main_bg.png", 1, "Main_bg.png", "Main_bg.png"},
    };
    for (const auto& c : cases) {
        // Starts as true so that expand has to clear it. The last case below starts from false for
        // the same reason.
        bool unknown = true;
        const auto names = AssetNameScanner::expand(c.pattern, unknown);
        EXPECT_FALSE(unknown) << c.pattern;
        ASSERT_EQ(names.size(), c.count) << c.pattern;
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
    bool unknown = false;
    EXPECT_TRUE(AssetNameScanner::expand("Mystery_%d.png", unknown).empty());
    EXPECT_TRUE(unknown);
}

TEST(NameScanner, ScansSourceFoldersAndSkipsMissingOnes) {
    const fs::path dir = tempDir("scan");
    fs::create_directories(dir / "Classes" / "sub");
    {
        PackWriter w(dir);
        ASSERT_TRUE(w.write("Classes/sub/Thing.cpp", "x(\"Level_%d.png\"); y(\"README.md\");"));
        ASSERT_TRUE(w.write("Classes/notes.txt", "\"ignored.png\""));
    }
    const auto names = AssetNameScanner::scan({dir / "Classes", dir / "jni"});
    // The scan returns patterns as written; turning Level_%d.png into single names is the work of
    // expand.
    EXPECT_EQ(names, (std::set<std::string>{"Level_%d.png"}));
    fs::remove_all(dir);
}

// Looks up samples from different families, not the whole list. Several contain spaces or
// brackets, one even a space before the extension, and these must survive the reading of the list
// unchanged.
TEST(Catalog, ListsEveryFamilyOfNamesTheGameLoads) {
    AssetCatalog catalog;
    ASSERT_TRUE(catalog.load(fs::path(ASSETGEN_DATA_DIR) / "asset-names.txt"));
    const auto names = catalog.names();
    const std::set<std::string> all(names.begin(), names.end());
    for (const char* n :
         {"CLEVER_0.mp3", "very_nice_54.mp3", "Puzzle_3B2_r_3_c_2.png", "FlagNo_55.png",
          "Animal_24_Shadow.json", "girl.atlas", "MAIN SCREEN.mp3", "CHOOSE YOUR FAVORITE ANIMAL .mp3",
          "Animation_Playarea_Puzzle7_5.png", "LeafFullScreenAlways(Small).plist",
          "Big_Bottom_Typeface_Normal.ttf", "Setting_Micon copy.png"})
        EXPECT_TRUE(all.count(n)) << n;
}

TEST(Plist, WrittenTablesReadBackWithTheirArraysAndValues) {
    PlistWriter w;
    // The markup characters must be escaped on writing and restored on reading. The empty entry
    // has to stay as well, since dropping it would shift the values behind it to other positions.
    w.add("rows :", std::vector<std::string>{"Rows :", "Reihen : <&>", ""});
    w.add("duration", -1.0);
    w.add("maxParticles", 40LL);
    w.add("textureFileName", std::string("leaf.png"));
    PackVerifier::Plist p;
    ASSERT_TRUE(PackVerifier::parsePlist(w.str(), p));
    EXPECT_EQ(p.arrays["rows :"], (std::vector<std::string>{"Rows :", "Reihen : <&>", ""}));
    // Values come back as text, so a real number keeps the six decimals it was written with.
    EXPECT_EQ(p.values["duration"], "-1.000000");
    EXPECT_EQ(p.values["maxParticles"], "40");
    EXPECT_EQ(p.values["textureFileName"], "leaf.png");
    EXPECT_FALSE(PackVerifier::parsePlist("not a plist", p));
}

// The lookup falls back in two steps: a language without its own text gets the English one, and an
// unknown key comes back as itself.
TEST(Translations, FallsBackToEnglishAndKnowsWhatIsTranslated) {
    Translations t;
    ASSERT_TRUE(t.load(fs::path(ASSETGEN_DATA_DIR) / "translations.tsv"));
    EXPECT_EQ(t.text("giraffe", "de"), "Giraffe");
    EXPECT_EQ(t.text("hint", "fr"), "Indice");
    EXPECT_EQ(t.text("hint", "px"), "Hint");
    EXPECT_FALSE(t.translated("hint", "px"));
    EXPECT_EQ(t.text("no such key", "de"), "no such key");
    // English is what the other languages fall back to, so a blank here would show up as a blank
    // caption in them too.
    for (const auto& key : t.keys())
        EXPECT_FALSE(t.text(key, "en").empty()) << key;
}

// Inputs of one, two and three bytes cover the three padding cases: two signs, one sign and none.
TEST(ParticleTexture, Base64MatchesKnownVectorsAndGzipHasNoTimeStamp) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [in, out] : vectors)
        EXPECT_EQ(ParticleGenerator::base64(in), out);
    const std::string z = ParticleGenerator::gzip("leaves falling");
    ASSERT_GE(z.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(z[1]), 0x8b);
    // Bytes 4 to 7 of a gzip header hold the modification time. Keeping them zero stops the output
    // from changing with the moment it was made.
    EXPECT_EQ(z.substr(4, 4), std::string(4, '\0')) << "gzip header carries a time stamp";
}

TEST(Sounds, SynthesisIsDeterministicAndTheWavHeaderIsExact) {
    for (const char* recipe : {"click", "fanfare", "music-main"}) {
        const auto a = SoundGenerator::synthesise(recipe);
        ASSERT_FALSE(a.empty()) << recipe;
        EXPECT_EQ(a, SoundGenerator::synthesise(recipe)) << recipe;
    }
    EXPECT_TRUE(SoundGenerator::synthesise("no such recipe").empty());
    const std::string wav = SoundGenerator::wav(std::vector<int16_t>(100, 7));
    // 100 samples of two bytes make 200 bytes of data behind a 44-byte header. Byte 40 is the low
    // byte of the data length, and 200 fits into it.
    ASSERT_EQ(wav.size(), 44u + 200u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(static_cast<unsigned char>(wav[40]), 200);
}

// A job with a recipe forms a batch of its own, in the order given. Spoken jobs are grouped by
// voice, and the groups are sorted by size.
TEST(Sounds, BatchesPutTheUnspokenFirstAndGroupEachVoiceLargestFirst) {
    using Job = SoundGenerator::Job;
    auto spoken = [](std::string file, std::string voice) {
        Job job;
        job.file = std::move(file);
        job.speech = "hi";
        job.voice = std::move(voice);
        return job;
    };
    auto made = [](std::string file) {
        Job job;
        job.file = std::move(file);
        job.recipe = "click";
        return job;
    };
    // The voices are mixed and German comes first, so the expected result, three en-us jobs before
    // two de and one fr, can only come from sorting by size. Inside a group the jobs keep their
    // order.
    const std::vector<Job> jobs = {
        spoken("de1", "de"),    made("m1"), spoken("en1", "en-us"), spoken("fr1", "fr"),
        spoken("en2", "en-us"), made("m2"), spoken("de2", "de"),    spoken("en3", "en-us")};
    std::vector<std::vector<std::string>> files;
    for (const auto& batch : SoundGenerator::batches(jobs)) {
        files.emplace_back();
        for (const auto& job : batch)
            files.back().push_back(job.file);
    }
    const std::vector<std::vector<std::string>> expected = {
        {"m1"}, {"m2"}, {"en1", "en2", "en3"}, {"de1", "de2"}, {"fr1"}};
    EXPECT_EQ(files, expected);
}

TEST(Sounds, EveryCheerFamilyExistsForEveryLanguageAndTheVoicedLanguagesSpeakTheirOwnLines) {
    Translations cheers, texts, voices;
    ASSERT_TRUE(cheers.load(fs::path(ASSETGEN_DATA_DIR) / "cheers.tsv"));
    ASSERT_TRUE(texts.load(fs::path(ASSETGEN_DATA_DIR) / "translations.tsv"));
    ASSERT_TRUE(voices.load(fs::path(ASSETGEN_DATA_DIR) / "voices.tsv"));
    const fs::path dir = tempDir("sounds");
    PackWriter pack(dir);
    SoundGenerator sounds(pack, cheers, texts, voices);
    // Keyed by output path, so a failed emplace means two jobs would write the same file.
    std::map<std::string, SoundGenerator::Job> files;
    for (const auto& job : sounds.jobs()) {
        EXPECT_TRUE(files.emplace(job.file, job).second) << "two jobs write " << job.file;
        // Exactly one of speech and recipe is set: a job is either spoken or synthesised.
        EXPECT_TRUE(job.speech.empty() != job.recipe.empty()) << job.file;
    }
    for (const auto& family : SoundGenerator::cheerFamilies())
        for (int n = 0; n < 55; ++n)
            EXPECT_TRUE(files.count(family + "_" + std::to_string(n) + ".mp3")) << family << n;
    // Every language that voices its cheers voices its names and prompts too, under the English names.
    for (const auto& lang : Languages::all()) {
        // The "wow" row stands for all cheers of a language, and one prompt file below stands for
        // its own spoken lines. Languages whose texts are English need no folder, as they use the
        // files at the top level.
        const bool cheered = !lang.voice.empty() && cheers.translated("wow", lang.texts);
        const bool own = files.count(lang.code + "/CHOOSE THE NUMBER OF PIECES.mp3") != 0;
        EXPECT_EQ(own, cheered && lang.texts != "en") << lang.code;
        for (const auto& [file, job] : files)
            if (file.rfind(lang.code + "/", 0) == 0) {
                EXPECT_EQ(job.voice, lang.voice) << file;
                // Cutting off the code and the slash turns "de/Selected_Animal_19.mp3" into
                // "Selected_Animal_19.mp3", the English file of the same name, which must exist
                // too.
                EXPECT_TRUE(files.count(file.substr(lang.code.size() + 1))) << file << ": no English file";
            }
    }
    EXPECT_EQ(files.at("de/Selected_Animal_19.mp3").speech, "Löwe!");
    EXPECT_EQ(files.at("de/Animal_Complete_vocal_19.mp3").speech, "Hurra! Das Tier heißt Löwe!");
    EXPECT_EQ(files.at("ad/Selected_Animal_19.mp3").voice, "ca") << "Andorra's row speaks Catalan";
    EXPECT_EQ(files.at("zh/Selected_Animal_19.mp3").speech, "shi1 zi5!") << "the voice's own spelling";
    EXPECT_FALSE(files.count("he/Selected_Animal_4.mp3")) << "a name the voice cannot say keeps English";
    EXPECT_FALSE(files.count("em/Selected_Animal_19.mp3"));
    fs::remove_all(dir);
}

// Separates a program that could not be started from one that ran and failed: the first has
// started false, while "false" has started true and ok() false.
TEST(ProcessRunner, ReportsMissingProgramsAndFailuresWithoutAShell) {
    const ProcessResult missing = ProcessRunner::run({"assetgen-no-such-program-xyz"});
    EXPECT_FALSE(missing.started);
    // The shell characters travel as plain input to cat and must come back unchanged.
    const ProcessResult echo = ProcessRunner::run({"cat"}, "a b; $(rm -rf /)");
    ASSERT_TRUE(echo.ok());
    EXPECT_EQ(echo.output, "a b; $(rm -rf /)");
    const ProcessResult failing = ProcessRunner::run({"false"});
    EXPECT_TRUE(failing.started);
    EXPECT_FALSE(failing.ok());
    // More output than a pipe holds, while input is still being written, must not deadlock.
    const std::string big(1 << 20, 'x');
    // One mebibyte goes through cat, which writes while it is still reading. A runner that sent
    // all its input before reading any output would block once both pipes were full.
    const ProcessResult large = ProcessRunner::run({"cat"}, big);
    EXPECT_EQ(large.output.size(), big.size());
}

TEST(NameScanner, PatternRegexMatchesWhatPrintfWouldProduce) {
    struct Case {
        std::string pattern, name;
        bool match;
    };
    // A number needs at least one digit, so "wow_" fails. Brackets in a pattern stand for
    // themselves; read as a regex group they would match the name without brackets instead. A
    // doubled percent sign is a single one in the name.
    const Case cases[] = {
        {"%s_%d.mp3", "wow_12.mp3", true},
        {"%s_%d.mp3", "wow_.mp3", false},
        {"Sticer_%02d.png", "Sticer_01.png", true},
        {"LeafFullScreenAlways(Small).plist", "LeafFullScreenAlways(Small).plist", true},
        {"LeafFullScreenAlways(Small).plist", "LeafFullScreenAlwaysSmall.plist", false},
        {"100%%_%d.png", "100%_3.png", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::regex_match(c.name, std::regex(AssetNameScanner::patternRegex(c.pattern))), c.match)
            << c.pattern << " vs " << c.name;
}

TEST(Verifier, ChecksNamesFoundInTheGameSourcesButNotFilesTheGameWrites) {
    // The sources load one file by its name and once with a folder in front, a %s pattern and the
    // saved screenshot, which the game writes rather than loads.
    const fs::path root = tempDir("verify");
    PackWriter w(root);
    ASSERT_TRUE(w.write("repo/Classes/Screen.cpp", "load(\"Main_bg.png\"); load(\"fonts/Main_bg.png\");\n"
                                                   "save(\"Image_Save.png\"); play(\"%s_%d.mp3\");"));
    ASSERT_TRUE(w.write("data/asset-names.txt", "# list\nMain_bg.png\n"));
    ASSERT_TRUE(w.write("data/not-loaded.txt", "Image_Save.png\n"));
    ASSERT_TRUE(w.write("pack/Main_bg.png", "x"));
    ASSERT_TRUE(w.write("pack/wow_3.mp3", "x"));
    {
        // The pack satisfies all three loads: Main_bg.png also answers for the path with a folder,
        // and wow_3.mp3 for the %s pattern. Image_Save.png is excused by not-loaded.txt.
        PackVerifier v(root / "pack", root / "data");
        v.addSourceFolder(root / "repo" / "Classes");
        EXPECT_EQ(v.verifyNames(), 0);
    }
    // A new load in the code is checked too.
    ASSERT_TRUE(w.write("repo/Classes/Other.cpp", "load(\"Level_%d.png\"); load(\"Mystery_%s.plist\");"));
    PackVerifier v(root / "pack", root / "data");
    v.addSourceFolder(root / "repo" / "Classes");
    // Level_%d.png expands to 24 names, each missing from the pack, and the %s pattern that
    // matches no file counts once.
    EXPECT_EQ(v.verifyNames(), 24 + 1);
    fs::remove_all(root);
}

TEST(Verifier, MotionChecksCatchAStiffWalkAJumpThatStaysDownAndABodyOnlyIdle) {
    // A body with one leg (its foot 40 units below the hip) and a tail.
    nlohmann::json doc = nlohmann::json::parse(R"({
        "skeleton": {"height": 100},
        "bones": [{"name": "root", "length": 0, "x": 0, "y": 0},
                  {"name": "body", "parent": "root", "length": 50, "x": 0, "y": 0},
                  {"name": "leg_1", "parent": "body", "length": 40, "x": 0, "y": 40},
                  {"name": "tail", "parent": "body", "length": 10, "x": 20, "y": 50}],
        "animations": {
            "Walk": {"bones": {"leg_1": {"rotate": [{"time": 0, "angle": -20}, {"time": 0.5, "angle": 20}]}}},
            "Walk2": {"bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 5}]},
                                "tail": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 10}]}}},
            "Jump": {"bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 30}]},
                               "leg_1": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 10}]}}},
            "jump": {"bones": {"leg_1": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 10}]}}},
            "Idle": {"bones": {"body": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 1.02, "y": 0.98}]},
                               "head": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}},
            "Idle_EB": {"bones": {"tail": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}}
        }})");
    // The skeleton is handed over directly, so an empty folder is enough for the verifier.
    const fs::path root = tempDir("motion");
    PackVerifier v(root, root);
    // In Walk the leg swings from -20 to 20 degrees, which carries a foot 40 units from the hip
    // about 27 units across. Jump lifts the body by 30.
    EXPECT_EQ(v.verifyMotion("good", doc, {"Walk", "Jump"}), 0);
    EXPECT_EQ(v.verifyMotion("stiff walk", doc, {"Walk2"}), 1) << "its feet stay put";
    EXPECT_EQ(v.verifyMotion("low jump", doc, {"jump"}), 1) << "it never leaves the ground";
    // Only the body is scaled, and the "head" track names a bone that the skeleton does not have,
    // so it cannot count as a moving limb.
    EXPECT_EQ(v.verifyMotion("body only", doc, {"Idle"}), 1) << "no limb moves";
    EXPECT_EQ(v.verifyMotion("frozen tail", doc, {"Idle_EB"}), 1)
        << "a limb keyed to one value does not move";
    fs::remove_all(root);
}

TEST(Verifier, CaptionsThatShrinkToFinePrintOrStackInTheWrongOrderAreListed) {
    Translations texts;
    ASSERT_TRUE(texts.load(fs::path(ASSETGEN_DATA_DIR) / "translations.tsv"));
    // Writes the whole caption table with a few texts replaced, runs the verifier on it and
    // returns the number of failures. Changes are keyed by caption key and language code.
    const auto packWith = [&](const std::map<std::pair<std::string, std::string>, std::string>& changed) {
        PlistWriter multi;
        for (const auto& key : texts.keys()) {
            std::vector<std::string> values;
            // A value's position in the array is its language, so the table has to follow the
            // order of Languages::all().
            for (const auto& lang : Languages::all()) {
                const auto it = changed.find({key, lang.code});
                values.push_back(it != changed.end() ? it->second : texts.text(key, lang.code));
            }
            multi.add(key, values);
        }
        const fs::path root = tempDir("captions");
        PackWriter(root).write("MultiLanguage.plist", multi.str());
        PackVerifier v(root, ASSETGEN_DATA_DIR);
        const int failures = v.verifyCaptions();
        fs::remove_all(root);
        return failures;
    };
    // The unchanged table must give 0, so that the counts below come from the replaced texts
    // alone.
    EXPECT_EQ(packWith({}), 0) << "the shipped table";
    // The technical word shrinks to 15 pt on its button; the Arabic adjective stacked above its noun.
    EXPECT_EQ(packWith({{{"preview", "sv"}, "Förhandsvisning"}}), 1);
    EXPECT_EQ(packWith({{{"new", "ar"}, "جديدة"}, {{"image", "ar"}, "صورة"}}), 1);
    // A long title word at 60 pt is still large; a long animal name on the plate is not.
    EXPECT_EQ(packWith({{{"JIGSAW", "ca"}, "TRENCACLOSQUES"}}), 0);
    EXPECT_EQ(packWith({{{"turtle", "ro"}, "Broască țestoasă de apă dulce"}}), 1);
    // A letter the display face lacks (ŉ) drawn from a fallback in the middle of the word; the same in
    // its own word, and a word of another script, are fine.
    EXPECT_EQ(packWith({{{"hint", "af"}, "Wenkŉ"}}), 1);
    EXPECT_EQ(packWith({{{"new", "el"}, "Νέα ŉ"}, {{"new", "ka"}, "ახალი Ok"}}), 0);
    // "Rows :" spaced only in French, with a no-break space; full-width in Chinese.
    EXPECT_EQ(
        packWith({{{"rows :", "de"}, "Reihen :"}, {{"rows :", "fr"}, "Lignes :"}, {{"rows :", "zh"}, "行:"}}),
        3);
}

// The second argument is the measured width of the text. Text within the limit of 100 keeps its
// size of 30, wider text is scaled down and the fraction cut off, and a width of 0 also keeps the
// full size.
TEST(Captions, FitToWidthShrinksOnlyLongTextsAndTowardsZero) {
    const Caption c{"hint", "", "Comfortaa", true, 30, 100};
    EXPECT_EQ(Captions::fittedSize(c, 80), 30);
    EXPECT_EQ(Captions::fittedSize(c, 130), 23); // 30 x 100 / 130 = 23.07
    EXPECT_EQ(Captions::fittedSize(c, 0), 30);
    EXPECT_GT(Captions::renderedWidth(c, "Podpowiedź"), Captions::renderedWidth(c, "Hint"));
}

TEST(Verifier, TheSceneryHidesTheWholeStageAreaAndPictureSizedLayersAreCaught) {
    std::string message;
    PackVerifier pack(JIGSAW_ASSET_DIR, ASSETGEN_DATA_DIR);
    for (int family = 1; family <= 7; ++family)
        EXPECT_EQ(pack.sceneryGaps(family, message), 0) << message;
    // Layers only as large as the picture (as the pack once had them) leave strips of the book's page
    // showing along the right and the bottom.
    const fs::path dir = tempDir("scenery");
    // Rebuilds one family's layers at picture size from the real ones, keeping the file names so
    // that the verifier finds them in the temporary folder.
    for (const auto& layer : SceneryPainter::layers(2)) {
        cairo_surface_t* full =
            cairo_image_surface_create_from_png((fs::path(JIGSAW_ASSET_DIR) / layer.file).c_str());
        // Cairo reports a failed load through the status of the surface it returns, not through a
        // null pointer.
        ASSERT_EQ(cairo_surface_status(full), CAIRO_STATUS_SUCCESS) << layer.file;
        cairo_surface_t* picture =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SceneryPainter::kWidth, SceneryPainter::kHeight);
        cairo_t* cr = cairo_create(picture);
        // The negative offset moves the margin out of view: pixel (0, 0) of the small surface
        // shows pixel (kMarginX, kMarginY) of the full layer, and everything beyond its borders is
        // cut away.
        cairo_set_source_surface(cr, full, -SceneryPainter::kMarginX, -SceneryPainter::kMarginY);
        cairo_paint(cr);
        cairo_destroy(cr);
        EXPECT_EQ(cairo_surface_write_to_png(picture, (dir / layer.file).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(picture);
        cairo_surface_destroy(full);
    }
    PackVerifier cropped(dir, ASSETGEN_DATA_DIR);
    EXPECT_GT(cropped.sceneryGaps(2, message), 14 * 600) << "at least the 14-point strip on the right";
    EXPECT_NE(message.find("family 2"), std::string::npos) << message;
    // One failure for each of the seven families: family 2 has gaps, and the other six have no
    // files in this folder.
    EXPECT_EQ(cropped.verifyScenery(), 7) << "the other families' pictures are missing";
    fs::remove_all(dir);
}
