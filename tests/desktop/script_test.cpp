// Input scripts.
#include "script.h"

#include <gtest/gtest.h>

using desktop::parseScript;
using K = desktop::ScriptLine::Kind;

// The lines are out of order on purpose. Sorted they run tap 3.5, drag 4, down 5, move 5.1, up
// 5.2, back 9, screenshot and dump at 12, quit 20, which gives the indexes below. The two at 12
// keep the order they were written in.
TEST(RunnerScript, ParsesEveryVerbAndSortsByTime) {
    std::string error;
    auto s = parseScript("# a comment\n"
                         "at 4 drag 400 300 600 300 0.5\n"
                         "at 3.5 tap 75 675   # trailing comment\n"
                         "\n"
                         "at 9 back\nat 12 screenshot out.png\nat 12 dump scene.json\nat 20 quit\n"
                         "at 5 down 1 2\nat 5.1 move 3 4\nat 5.2 up 3 4\n",
                         error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->size(), 9u);
    EXPECT_EQ((*s)[0].kind, K::Tap);
    EXPECT_DOUBLE_EQ((*s)[0].at, 3.5);
    EXPECT_EQ((*s)[0].from, engine::Vec2(75, 675));
    // The line number is that of the text, counted from 1 with comment lines included, and sorting
    // leaves it alone.
    EXPECT_EQ((*s)[0].line, 3);
    EXPECT_EQ((*s)[1].kind, K::Drag);
    EXPECT_EQ((*s)[1].to, engine::Vec2(600, 300));
    EXPECT_DOUBLE_EQ((*s)[1].duration, 0.5);
    EXPECT_EQ((*s)[5].kind, K::Back);
    EXPECT_EQ((*s)[6].file, "out.png");
    EXPECT_EQ((*s)[7].kind, K::Dump);
    EXPECT_EQ((*s)[8].kind, K::Quit);
}

TEST(RunnerScript, AWheelLineCarriesItsPointAndNotches) {
    std::string error;
    auto s = parseScript("at 2 wheel 512 384 -2.5\n", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->size(), 1u);
    EXPECT_EQ((*s)[0].kind, K::Wheel);
    EXPECT_EQ((*s)[0].from, engine::Vec2(512, 384));
    // Notches keep their sign and fraction.
    EXPECT_DOUBLE_EQ((*s)[0].notches, -2.5);
}

TEST(RunnerScript, AMalformedLineIsNamedByItsNumber) {
    // Covers a missing "at", bad or negative times, too few or too many words, an unknown verb and
    // numbers out of range: nan is no place, and 1e299 fits a double but not a float.
    const char* bad[] = {"tap 1 2",           "at x tap 1 2",         "at 1 tap 1",     "at 1 tap 1 2 3",
                         "at 1 drag 1 2 3 4", "at 1 drag 1 2 3 4 -1", "at 1 fly",       "at 1 back now",
                         "at 1 screenshot",   "at -1 quit",           "at 1 tap nan 2", "at 1 wheel 1 2",
                         "at 1 tap 1e299 2"};
    for (const char* line : bad) {
        std::string error;
        // A good line goes first, so the reported number must really be counted to come out as 2.
        EXPECT_FALSE(parseScript(std::string("at 0 back\n") + line + "\n", error)) << line;
        EXPECT_NE(error.find("script line 2"), std::string::npos) << line << ": " << error;
    }
}
