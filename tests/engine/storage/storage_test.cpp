// The settings store: typed round trips, defaults, sharing the file with another writer, corrupt files,
// and saves cut short by SIGKILL.
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/user_default.h"
#include "log_counter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::UserDefault;

namespace {

using testing_support::LogCounter;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Another writer saving the way the store asks it to: a temporary file, then a rename.
void hostSave(const fs::path& file, const std::string& text) {
    fs::path temp = file;
    temp += ".host-tmp";
    std::ofstream(temp, std::ios::binary) << text;
    fs::rename(temp, file);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        m_dir = fs::temp_directory_path() / ("jigsaw-store-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        engine::FileUtils::getInstance()->setWritablePath(m_dir.string());
        UserDefault::destroyInstance();
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        engine::Trace::close();
        fs::remove_all(m_dir);
    }
    static UserDefault* store() { return UserDefault::getInstance(); }
    /// As after a restart of the process.
    static UserDefault* reopened() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    fs::path file() const { return m_dir / "UserDefault.json"; }
    std::vector<fs::path> corruptCopies() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(m_dir))
            if (e.path().filename().string().rfind("UserDefault.json.corrupt-", 0) == 0)
                out.push_back(e.path());
        return out;
    }
    fs::path m_dir;
};

TEST_F(StoreTest, FileLivesInTheWritableFolder) {
    EXPECT_EQ(store()->filePath(), file().string());
}

TEST_F(StoreTest, EveryTypeRoundTrips) {
    const std::vector<bool> bools{true, false};
    const std::vector<int> ints{0, 1, -1, 13, INT_MAX, INT_MIN};
    const std::vector<float> floats{0.f, 1.f, 0.1f, -2.5f, 1e-30f, FLT_MAX, -FLT_MIN, 100.f / 3.f};
    const std::vector<std::string> strings{"", "text", "quote \" backslash \\ newline \n tab \t",
                                           "Ünïcödé 日本語 עברית", "{\"not\": json}"};
    auto key = [](const char* kind, size_t i) { return std::string(kind) + std::to_string(i); };
    for (size_t i = 0; i < bools.size(); ++i)
        store()->setBoolForKey(key("b", i), bools[i]);
    for (size_t i = 0; i < ints.size(); ++i)
        store()->setIntegerForKey(key("i", i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i)
        store()->setFloatForKey(key("f", i), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i)
        store()->setStringForKey(key("s", i), strings[i]);
    ASSERT_TRUE(store()->flush());

    auto* s = reopened();
    for (size_t i = 0; i < bools.size(); ++i)
        EXPECT_EQ(s->getBoolForKey(key("b", i), !bools[i]), bools[i]);
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(s->getIntegerForKey(key("i", i), 7), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(s->getFloatForKey(key("f", i), 7.f), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(s->getStringForKey(key("s", i), "x"), strings[i]);

    // The file is the documented flat object: each value's JSON type is its type.
    auto doc = nlohmann::json::parse(readText(file()));
    ASSERT_TRUE(doc.is_object());
    EXPECT_TRUE(doc["b0"].is_boolean());
    EXPECT_TRUE(doc["i3"].is_number_integer());
    EXPECT_TRUE(doc["f1"].is_number_float());
    EXPECT_TRUE(doc["s1"].is_string());
    EXPECT_NE(readText(file()).find("\"f1\": 1.0"), std::string::npos);
    EXPECT_NE(readText(file()).find("\"f2\": 0.1"), std::string::npos) << "floats are written short";
}

TEST_F(StoreTest, AbsentKeysGiveTheDefaults) {
    EXPECT_FALSE(store()->getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(store()->getIntegerForKey("MyMultiLanguageID"), 0);
    EXPECT_EQ(store()->getFloatForKey("Scale_Ratio"), 0.f);
    EXPECT_EQ(store()->getStringForKey("name"), "");
    EXPECT_TRUE(store()->getBoolForKey("x", true));
    EXPECT_EQ(store()->getIntegerForKey("x", 5), 5);
    EXPECT_EQ(store()->getFloatForKey("x", 2.5f), 2.5f);
    EXPECT_EQ(store()->getStringForKey("x", "d"), "d");
    EXPECT_FALSE(fs::exists(file())) << "reading creates no file";
}

TEST_F(StoreTest, ASetReplacesTheTypeAndUnflushedSetsAreReadBack) {
    store()->setIntegerForKey("k", 3);
    EXPECT_EQ(store()->getIntegerForKey("k"), 3);
    store()->setStringForKey("k", "now text");
    EXPECT_EQ(store()->getStringForKey("k"), "now text");
    ASSERT_TRUE(store()->flush());
    EXPECT_TRUE(nlohmann::json::parse(readText(file()))["k"].is_string());
}

struct Conversion {
    const char* json;
    bool asBool;
    int asInt;
    float asFloat;
    const char* asString;
};

TEST_F(StoreTest, ValuesOfAnotherTypeConvert) {
    // What a host might write for a key the game reads with another type.
    const Conversion table[] = {
        {"1", true, 1, 1.f, "1"},
        {"0", false, 0, 0.f, "0"},
        {"1.0", true, 1, 1.f, "1.0"},
        {"2.75", true, 2, 2.75f, "2.75"},
        {"-2.75", true, -2, -2.75f, "-2.75"},
        {"1e12", true, INT_MAX, 1e12f, "1000000000000.0"},
        {"99999999999", true, INT_MAX, 99999999999.f, "99999999999"},
        {"true", true, 1, 1.f, "true"},
        {"false", false, 0, 0.f, "false"},
        {"\"true\"", true, 9, 9.f, "true"},
        {"\"42\"", true, 42, 42.f, "42"},
        {"\"0.5\"", true, 0, 0.5f, "0.5"},
        {"\"words\"", false, 9, 9.f, "words"},
    };
    for (const auto& c : table) {
        hostSave(file(), std::string("{\"k\": ") + c.json + "}");
        SCOPED_TRACE(c.json);
        EXPECT_EQ(store()->getBoolForKey("k", false), c.asBool);
        EXPECT_EQ(store()->getIntegerForKey("k", 9), c.asInt);
        EXPECT_EQ(store()->getFloatForKey("k", 9.f), c.asFloat);
        EXPECT_EQ(store()->getStringForKey("k", "?"), c.asString);
    }
}

TEST_F(StoreTest, ReadsSeeAnotherWritersSave) {
    store()->setFloatForKey("Scale_Ratio", 1.f);
    ASSERT_TRUE(store()->flush());
    EXPECT_FALSE(store()->getBoolForKey("isAdLoaded"));

    hostSave(file(), R"({"Scale_Ratio": 1.0, "isAdLoaded": true, "AdScaleRatio": 0.85})");
    EXPECT_TRUE(store()->getBoolForKey("isAdLoaded"));
    EXPECT_EQ(store()->getFloatForKey("AdScaleRatio"), 0.85f);

    // A writer that rewrites the file in place is seen too (the size changes).
    std::ofstream(file(), std::ios::trunc) << R"({"Scale_Ratio": 1.0, "isAdLoaded": false})";
    EXPECT_FALSE(store()->getBoolForKey("isAdLoaded"));
    EXPECT_EQ(store()->getFloatForKey("AdScaleRatio"), 0.f);
}

TEST_F(StoreTest, ASaveKeepsAnotherWritersKeysAndUnsavedSetsWin) {
    store()->setIntegerForKey("MyMultiLanguageID", 4);
    hostSave(file(), R"({"isAdLoaded": true, "MyMultiLanguageID": 9})");
    // The local set came first, but it is not saved yet: it stays on top of what the host saved.
    EXPECT_EQ(store()->getIntegerForKey("MyMultiLanguageID"), 4);
    EXPECT_TRUE(store()->getBoolForKey("isAdLoaded"));
    ASSERT_TRUE(store()->flush());

    auto doc = nlohmann::json::parse(readText(file()));
    EXPECT_EQ(doc["isAdLoaded"], true);
    EXPECT_EQ(doc["MyMultiLanguageID"], 4);
}

TEST_F(StoreTest, FlushWithNothingNewWritesNothing) {
    store()->setBoolForKey("a", true);
    ASSERT_TRUE(store()->flush());
    auto before = fs::last_write_time(file());
    struct stat st1;
    ASSERT_EQ(::stat(file().c_str(), &st1), 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(store()->flush());
    struct stat st2;
    ASSERT_EQ(::stat(file().c_str(), &st2), 0);
    EXPECT_EQ(st1.st_ino, st2.st_ino);
    EXPECT_EQ(fs::last_write_time(file()), before);
}

TEST_F(StoreTest, ASetOfTheValueTheFileHoldsWritesNothing) {
    // What the file holds from an earlier run, the set made now, and whether the flush must write.
    struct Case {
        const char* held;
        std::function<void(UserDefault*)> set;
        bool writes;
    };
    const Case table[] = {
        {R"({"k": 1.0})", [](UserDefault* s) { s->setFloatForKey("k", 1.f); }, false},
        {R"({"k": true})", [](UserDefault* s) { s->setBoolForKey("k", true); }, false},
        {R"({"k": 7})", [](UserDefault* s) { s->setIntegerForKey("k", 7); }, false},
        {R"({"k": "x"})", [](UserDefault* s) { s->setStringForKey("k", "x"); }, false},
        {R"({"k": 1.0})", [](UserDefault* s) { s->setFloatForKey("k", 2.f); }, true},
        {R"({"k": 1})", [](UserDefault* s) { s->setFloatForKey("k", 1.f); }, true},
        {R"({"k": 1})", [](UserDefault* s) { s->setBoolForKey("k", true); }, true},
        {R"({"k": "1"})", [](UserDefault* s) { s->setIntegerForKey("k", 1); }, true},
        {R"({"j": 1})", [](UserDefault* s) { s->setIntegerForKey("k", 1); }, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.held);
        UserDefault::destroyInstance();
        hostSave(file(), c.held);
        struct stat before;
        ASSERT_EQ(::stat(file().c_str(), &before), 0);
        c.set(store());
        ASSERT_TRUE(store()->flush());
        struct stat after;
        ASSERT_EQ(::stat(file().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.writes);
        EXPECT_EQ(nlohmann::json::parse(readText(file())).contains("k"), true);
    }
    // A value set back to what the file holds, after another value in between, is saved again.
    UserDefault::destroyInstance();
    hostSave(file(), R"({"k": 1})");
    store()->setIntegerForKey("k", 2);
    store()->setIntegerForKey("k", 1);
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(reopened()->getIntegerForKey("k"), 1);
}

TEST_F(StoreTest, SetsAppearInTheTrace) {
    engine::Trace::openMemory();
    store()->setBoolForKey("IsLocalAppLanguage", true);
    store()->setIntegerForKey("MyMultiLanguageID", 13);
    store()->setFloatForKey("Scale_Ratio", 1.f);
    store()->setStringForKey("name", "text");
    std::vector<nlohmann::json> writes;
    for (auto& e : engine::Trace::events())
        if (e["kind"] == "store") writes.push_back(e);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0]["key"], "IsLocalAppLanguage");
    EXPECT_EQ(writes[0]["value"], true);
    EXPECT_EQ(writes[1]["value"], 13);
    EXPECT_EQ(writes[2]["value"], 1.0);
    EXPECT_EQ(writes[3]["value"], "text");
}

TEST_F(StoreTest, NonFiniteFloatsAreRefused) {
    store()->setFloatForKey("f", 2.f);
    LogCounter refused("non-finite");
    store()->setFloatForKey("f", std::nanf(""));
    store()->setFloatForKey("f", INFINITY);
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(store()->getFloatForKey("f"), 2.f);
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(reopened()->getFloatForKey("f"), 2.f);
}

TEST_F(StoreTest, AFailedSaveKeepsTheValuesForTheNextTry) {
    store()->setIntegerForKey("k", 5);
    fs::remove_all(m_dir);
    LogCounter failed("cannot save");
    EXPECT_FALSE(store()->flush());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(store()->getIntegerForKey("k"), 5);
    fs::create_directories(m_dir);
    EXPECT_TRUE(store()->flush());
    EXPECT_EQ(reopened()->getIntegerForKey("k"), 5);
}

TEST_F(StoreTest, ValuesOfOtherKindsAreSkippedWithOneLogLine) {
    hostSave(file(), R"({"a": 1, "n": null, "list": [1, 2], "obj": {"x": 1}, "s": "ok"})");
    LogCounter skipped("skipped 3 values");
    EXPECT_EQ(store()->getIntegerForKey("a"), 1);
    EXPECT_EQ(store()->getStringForKey("s"), "ok");
    EXPECT_EQ(store()->getIntegerForKey("list", -1), -1);
    EXPECT_EQ(skipped.count(), 1);
    EXPECT_TRUE(corruptCopies().empty());
}

TEST_F(StoreTest, CorruptOrTruncatedFilesAreMovedAsideAndDefaultsLoad) {
    const std::string good = R"({"IsLocalAppLanguage": true, "MyMultiLanguageID": 13, "name": "text"})";
    const std::vector<std::string> bad{
        "",                                          // empty
        good.substr(0, good.size() / 2),             // truncated mid-way
        good.substr(0, good.size() - 1),             // the closing brace lost
        std::string("\0\0\0\0\xff\xfe garbage", 14), // garbage
        "[1, 2, 3]",                                 // not an object
        "\"IsLocalAppLanguage\"",                    // not an object
        "{\"name\": \"\xc3\x28\"}",                  // invalid UTF-8
        good + " trailing",                          // junk after the object
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        for (auto& p : corruptCopies())
            fs::remove(p);
        UserDefault::destroyInstance();
        { std::ofstream(file(), std::ios::binary) << bad[i]; }
        LogCounter unreadable("is unreadable");
        auto* s = store();
        EXPECT_EQ(unreadable.count(), 1);
        EXPECT_FALSE(s->getBoolForKey("IsLocalAppLanguage"));
        EXPECT_EQ(s->getIntegerForKey("MyMultiLanguageID"), 0);
        EXPECT_EQ(s->getStringForKey("name"), "");

        auto copies = corruptCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readText(copies[0]), bad[i]) << "the bad file is kept as it was";
        EXPECT_FALSE(fs::exists(file()));

        // A new save does not touch the kept copy.
        s->setIntegerForKey("MyMultiLanguageID", 2);
        ASSERT_TRUE(s->flush());
        EXPECT_EQ(readText(copies[0]), bad[i]);
        EXPECT_EQ(reopened()->getIntegerForKey("MyMultiLanguageID"), 2);
        EXPECT_EQ(unreadable.count(), 1);
    }
}

// Something that is not a file in the store's place: reading it must neither block (a FIFO with no
// writer) nor fail for ever.
TEST_F(StoreTest, ANonFileInTheFilesPlaceIsMovedAside) {
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        for (auto& p : corruptCopies())
            fs::remove_all(p);
        UserDefault::destroyInstance();
        fs::remove_all(file());
        make(file());
        LogCounter unreadable("is unreadable");
        EXPECT_EQ(store()->getIntegerForKey("k", 5), 5);
        EXPECT_EQ(unreadable.count(), 1);
        EXPECT_EQ(corruptCopies().size(), 1u);
        store()->setIntegerForKey("k", 6);
        ASSERT_TRUE(store()->flush());
        EXPECT_EQ(reopened()->getIntegerForKey("k"), 6);
    }
}

TEST_F(StoreTest, ASecondCorruptFileDoesNotReplaceTheFirstCopy) {
    for (int i = 0; i < 3; ++i) {
        UserDefault::destroyInstance();
        std::ofstream(file()) << "{ broken " << i;
        store();
    }
    auto copies = corruptCopies();
    ASSERT_EQ(copies.size(), 3u);
    std::set<std::string> texts;
    for (auto& p : copies)
        texts.insert(readText(p));
    EXPECT_EQ(texts.size(), 3u);
}

TEST_F(StoreTest, ACorruptFileSeenOnReloadKeepsTheValuesInMemory) {
    store()->setIntegerForKey("k", 8);
    ASSERT_TRUE(store()->flush());
    hostSave(file(), "{ not json");
    EXPECT_EQ(store()->getIntegerForKey("k"), 8);
    EXPECT_EQ(corruptCopies().size(), 1u);
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(reopened()->getIntegerForKey("k"), 8);
}

TEST_F(StoreTest, TemporaryFilesOfDeadSaversAreRemoved) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    fs::path deadTemp = m_dir / ("UserDefault.json.tmp-" + std::to_string(child));
    fs::path liveTemp = m_dir / ("UserDefault.json.tmp-" + std::to_string(::getppid()));
    fs::path hostTemp = m_dir / "UserDefault.json.tmp-host";
    for (auto& p : {deadTemp, liveTemp, hostTemp})
        std::ofstream(p) << "{";
    store();
    EXPECT_FALSE(fs::exists(deadTemp));
    EXPECT_TRUE(fs::exists(liveTemp));
    EXPECT_TRUE(fs::exists(hostTemp));
}

// Runs `body` in a child process; its exit code, or -1 when it had to be killed after `seconds`.
int exitCodeOfChild(const std::function<int()>& body, int seconds = 20) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// Whatever already has the save's temporary name (a link to another of the user's files, a FIFO, a file
// left by a dead process with the same pid) is left as it was, and the save still lands.
TEST_F(StoreTest, SomethingAtTheTemporaryNameIsLeftAlone) {
    const fs::path victim = m_dir / "photo.txt";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> unchanged;
    };
    auto isLink = [](const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); };
    const Case cases[] = {
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(victim, p); }, isLink},
        {"dangling link", [&](const fs::path& p) { fs::create_symlink(m_dir / "nothing-here", p); }, isLink},
        {"fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"file", [](const fs::path& p) { std::ofstream(p) << "left over"; },
         [](const fs::path& p) { return readText(p) == "left over"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file());
        std::ofstream(victim) << "the user's own text";
        // The temporary name holds the saver's pid, so the child plants it and saves.
        int code = exitCodeOfChild([&] {
            c.make(m_dir / ("UserDefault.json.tmp-" + std::to_string(::getpid())));
            UserDefault::getInstance()->setIntegerForKey("k", 7);
            return UserDefault::getInstance()->flush() ? 0 : 1;
        });
        ASSERT_EQ(code, 0) << "the save succeeds, and does not block";
        EXPECT_EQ(readText(victim), "the user's own text");
        std::vector<fs::path> temps;
        for (auto& e : fs::directory_iterator(m_dir))
            if (e.path().filename().string().rfind("UserDefault.json.tmp-", 0) == 0)
                temps.push_back(e.path());
        ASSERT_EQ(temps.size(), 1u) << "the planted entry stays, and the save leaves no temporary file";
        EXPECT_TRUE(c.unchanged(temps[0]));
        EXPECT_EQ(reopened()->getIntegerForKey("k"), 7);
        UserDefault::destroyInstance();
        fs::remove(temps[0]);
    }
}

// The saves of the two writers "game" and "host" that `store` does not hold: each of the writers' `saves`
// saves adds a key of its own ("game0", "host0", …), so a save that is lost shows as a missing key.
int lostSaves(UserDefault* store, int saves) {
    int lost = 0;
    for (const char* name : {"game", "host"})
        for (int i = 0; i < saves; ++i)
            lost += store->getIntegerForKey(name + std::to_string(i), -1) == i ? 0 : 1;
    return lost;
}

// Two processes saving at once (the game and the host, or two games) must not undo each other's saves.
TEST_F(StoreTest, TwoWritersLoseNoSaves) {
    constexpr int kSaves = 300;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (const char* name : {"game", "host"}) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char byte;
            (void)!::read(go[0], &byte, 1); // both start together
            auto* s = UserDefault::getInstance();
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                s->setIntegerForKey(name + std::to_string(i), i);
                failed += s->flush() ? 0 : 1;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        writers.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t w : writers) {
        int status = 0;
        ::waitpid(w, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save reports success";
    }
    const int lost = lostSaves(reopened(), kSaves);
    EXPECT_EQ(lost, 0) << "of " << 2 * kSaves << " saves";
    EXPECT_TRUE(fs::is_regular_file(m_dir / "UserDefault.json.lock"));
    RecordProperty("lost", lost);
}

// The store never writes a file larger than it agrees to read.
TEST_F(StoreTest, ASaveStaysWithinTheSizeTheStoreReads) {
    constexpr size_t kLimit = 16 * 1024 * 1024;
    // A valid compact file just under the limit: written with indents it would be over.
    const std::string big(kLimit - 64, 'x');
    hostSave(file(), "{\"big\":\"" + big + "\",\"MyMultiLanguageID\":3}");
    store()->setIntegerForKey("MyMultiLanguageID", 4);
    EXPECT_TRUE(store()->flush());
    EXPECT_LE(fs::file_size(file()), kLimit);
    {
        LogCounter unreadable("is unreadable");
        EXPECT_EQ(reopened()->getIntegerForKey("MyMultiLanguageID"), 4);
        EXPECT_EQ(unreadable.count(), 0);
    }

    // A value that cannot fit at all: the save is refused with one line and the old file stays.
    const std::string before = readText(file());
    LogCounter refused("too large");
    store()->setStringForKey("huge", std::string(kLimit, 'y'));
    EXPECT_FALSE(store()->flush());
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(readText(file()) == before);
    LogCounter unreadable("is unreadable");
    EXPECT_EQ(reopened()->getIntegerForKey("MyMultiLanguageID"), 4);
    EXPECT_TRUE(reopened()->getStringForKey("big") == big);
    EXPECT_EQ(unreadable.count(), 0);
    EXPECT_TRUE(corruptCopies().empty());
}

// A child saves in a loop, every key of one save holding the same generation number; once its first save
// is done it is killed at a random moment. After every kill the file must load cleanly with all keys from
// one whole save: the last one that finished, or the one the kill cut short.
TEST_F(StoreTest, SavesCutShortByAKillLeaveOldOrNewValues) {
    constexpr int kKills = 60;
    constexpr int kKeys = 8;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> wait(0, 4000); // microseconds
    auto writeGeneration = [](UserDefault* s, int g) {
        for (int k = 0; k < kKeys; ++k)
            s->setIntegerForKey("int" + std::to_string(k), g);
        s->setFloatForKey("float", float(g) + 0.5f);
        s->setBoolForKey("bool", g % 2 == 1);
        s->setStringForKey("text", "generation " + std::to_string(g) + std::string(size_t(g % 97), '*'));
    };
    writeGeneration(store(), 0);
    ASSERT_TRUE(store()->flush());

    int seen = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        UserDefault::destroyInstance();
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            auto* s = UserDefault::getInstance();
            for (int g = s->getIntegerForKey("int0") + 1;; ++g) {
                writeGeneration(s, g);
                s->flush();
                if (ready[1] >= 0) { // one whole save done: from here on the kill may land anywhere
                    (void)!::write(ready[1], "s", 1);
                    ::close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(wait(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCounter unreadable("is unreadable");
        auto* s = UserDefault::getInstance();
        ASSERT_EQ(unreadable.count(), 0) << "after kill " << kill;
        int g = s->getIntegerForKey("int0", -1);
        ASSERT_GT(g, seen) << "after kill " << kill << ": the child finished a save before it was killed";
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(s->getIntegerForKey("int" + std::to_string(k), -1), g);
        ASSERT_EQ(s->getFloatForKey("float"), float(g) + 0.5f);
        ASSERT_EQ(s->getBoolForKey("bool"), g % 2 == 1);
        ASSERT_EQ(s->getStringForKey("text"),
                  "generation " + std::to_string(g) + std::string(size_t(g % 97), '*'));
        seen = g;
    }
    EXPECT_TRUE(corruptCopies().empty());
    RecordProperty("generations", seen);
}

// A writer that opens the lock file for each save and tidies it away afterwards, as a host may: the
// store must lock the file that is at the path, not one that was deleted under it.
TEST_F(StoreTest, ALockFileDeletedAndMadeAgainStillExcludes) {
    constexpr int kSaves = 200;
    const std::string lockPath = (m_dir / "UserDefault.json.lock").string();
    const fs::path settings = file();
    store()->setIntegerForKey("game-1", 1);
    ASSERT_TRUE(store()->flush()); // the store's lock file is open from here on
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < kSaves; ++i) {
            int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLKW, &fl) != 0) ::_exit(2);
            std::string why;
            nlohmann::json doc = nlohmann::json::parse(readText(settings), nullptr, false);
            if (!doc.is_object()) doc = nlohmann::json::object();
            doc["host" + std::to_string(i)] = i;
            hostSave(settings, doc.dump());
            ::unlink(lockPath.c_str()); // the tidy-up, while still holding the old file's lock
            ::close(fd);
        }
        ::_exit(0);
    }
    int failed = 0;
    for (int i = 0; i < kSaves; ++i) {
        store()->setIntegerForKey("game" + std::to_string(i), i);
        failed += store()->flush() ? 0 : 1;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failed, 0);
    const int lost = lostSaves(reopened(), kSaves);
    EXPECT_EQ(lost, 0) << "of " << 2 * kSaves << " saves";
    RecordProperty("lost", lost);
}

// A holder that stops (a debugger, a hung host) must not stall the game: the save gives up after a
// bounded wait, keeps the change, and the next save after the holder is gone writes it.
TEST_F(StoreTest, AStoppedLockHolderDelaysASaveButNeverBlocksIt) {
    const std::string lockPath = (m_dir / "UserDefault.json.lock").string();
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_SETLKW, &fl) != 0) ::_exit(2);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));

    LogCounter said("the change is kept");
    store()->setStringForKey("language", "de");
    // In a thread with a deadline of its own: a save that waits for ever must fail the test, not hang it.
    auto saving = std::async(std::launch::async, [] { return store()->flush(); });
    const bool returned = saving.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the save waits for ever";
    if (returned) {
        EXPECT_FALSE(saving.get());
        EXPECT_EQ(said.count(), 1);
        EXPECT_EQ(store()->getStringForKey("language"), "de") << "kept in memory";
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    if (!returned) saving.wait();
    EXPECT_TRUE(store()->flush());
    EXPECT_EQ(reopened()->getStringForKey("language"), "de") << "saved with the next save";
}

// Something other than a plain file at the lock's name is replaced by one (a link only as a link,
// never what it points to), and saves go on locked.
TEST_F(StoreTest, ALockPathThatIsNoPlainFileIsReplacedByOne) {
    const fs::path lock = m_dir / "UserDefault.json.lock";
    const fs::path target = m_dir / "elsewhere.txt";
    struct Case {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link", [&] { std::ofstream(target) << "keep me", fs::create_symlink(target, lock); }},
        {"a dangling link", [&] { fs::create_symlink(m_dir / "nowhere", lock); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
        {"an empty folder", [&] { fs::create_directory(lock); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefault::destroyInstance();
        fs::remove_all(lock);
        c.plant();
        LogCounter replaced("replaced by one");
        store()->setIntegerForKey("n", ++n);
        EXPECT_TRUE(store()->flush());
        EXPECT_EQ(replaced.count(), 1);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        EXPECT_EQ(reopened()->getIntegerForKey("n"), n);
    }
    EXPECT_EQ(readText(target), "keep me");

    // A folder with something in it is not ours to empty: said once, and saves go on without the lock.
    UserDefault::destroyInstance();
    fs::remove_all(lock);
    fs::create_directories(lock / "something");
    LogCounter unlocked("without a lock");
    for (int i = 0; i < 3; ++i) {
        store()->setIntegerForKey("n", i);
        EXPECT_TRUE(store()->flush());
    }
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_EQ(reopened()->getIntegerForKey("n"), 2);
    EXPECT_TRUE(fs::is_directory(lock / "something"));
}

} // namespace
