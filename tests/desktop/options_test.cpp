// The runner's command line.
#include "options.h"

#include <gtest/gtest.h>

using desktop::parseOptions;

// Every option goes through one call, so one that took a word too many or too few would upset
// those after it. --screenshot-at takes two words, a time and a file, while --size and --grid each
// split a single word: 3x2 gives 3 rows and 2 columns.
TEST(RunnerOptions, ReadsEveryOption) {
    std::string error;
    auto o = parseOptions({"--headless", "--seed",
                           "42",         "--script",
                           "s.txt",      "--trace",
                           "t.jsonl",    "--seconds",
                           "2.5",        "--assets",
                           "pack",       "--data-dir",
                           "data",       "--lang",
                           "de",         "--size",
                           "1280x800",   "--screenshot-at",
                           "1.5",        "a.png",
                           "--scene",    "play",
                           "--picture",  "13",
                           "--grid",     "3x2",
                           "--verbose",  "--stop-at-scene",
                           "Main_Screen"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->verbose);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->scriptFile, "s.txt");
    EXPECT_EQ(o->traceFile, "t.jsonl");
    EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
    EXPECT_EQ(o->assetsDir, "pack");
    EXPECT_EQ(o->dataDir, "data");
    EXPECT_EQ(o->lang, "de");
    EXPECT_EQ(o->width, 1280);
    EXPECT_EQ(o->height, 800);
    // Must hold before the first entry is indexed below.
    ASSERT_EQ(o->screenshots.size(), 1u);
    EXPECT_EQ(o->screenshots[0].file, "a.png");
    EXPECT_EQ(o->scene, "play");
    EXPECT_EQ(o->picture, 13);
    EXPECT_EQ(o->rows, 3);
    EXPECT_EQ(o->columns, 2);
    EXPECT_EQ(o->stopAtScene, "Main_Screen");
}

TEST(RunnerOptions, BadValuesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        // Only a part of the message, so its other words may change freely.
        const char* expect;
    };
    // Several values sit just past a limit: picture 25 of 24, width 8193 of 8192, 4 rows where 2
    // or 3 are taken. "22" has no x to split at, and a lone --seed lacks its value.
    const Case cases[] = {
        {{"--seed", "-1"}, "--seed"},
        {{"--seed"}, "needs"},
        {{"--seconds", "soon"}, "--seconds"},
        {{"--picture", "25"}, "1 to 24"},
        {{"--grid", "4x2"}, "2 or 3"},
        {{"--grid", "22"}, "RxC"},
        {{"--size", "0x10"}, "--size"},
        {{"--size", "8193x600"}, "8192x8192"},
        {{"--screenshot-at", "1"}, "a time and a file"},
        {{"--bogus"}, "unknown option"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the search below.
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.args[0] << ": " << error;
    }
}
