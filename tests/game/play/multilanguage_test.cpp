// Translated strings: the stored choice wins over the device language; bad keys show themselves.
#include "GameState.h"
#include "MultiLanguage.h"

#include "engine_fixture.h"
#include "game_world.h"

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A table with "hint" in all 55 languages ("hint-0" ... "hint-54") and a short "camel".
std::string table() {
    // Each hint carries its own index, so the string a lookup returns shows which language number
    // it used. The "camel" array holds only indexes 0 and 1, so it is too short for any number
    // from 2 up.
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>hint</key><array>)";
    for (int i = 0; i < 55; ++i)
        xml += "<string>hint-" + std::to_string(i) + "</string>";
    xml +=
        "</array><key>camel</key><array><string>Camel</string><string>Kameel</string></array></dict></plist>";
    return xml;
}

class MultiLanguageTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_world.open("lang", std::nullopt, ""); // no device language until a test sets one
        m_assets = m_world.dir() / "assets";    // its own table in place of the asset pack
        fs::create_directories(m_assets);
        std::ofstream(m_assets / "MultiLanguage.plist") << table();
        FileUtils::getInstance()->setSearchPaths({m_assets.string()});
        m_logSink = Log::addSink([this](LogLevel level, std::string_view, std::string_view text) {
            if (level >= LogLevel::Warn) m_warnings.emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink captured this fixture's pointer, so it must be gone before the fixture is.
        Log::removeSink(m_logSink);
        m_world.release();
        EngineTest::TearDown();
        m_world.close();
    }
    testing_support::GameWorld m_world;
    fs::path m_assets;
    std::vector<std::string> m_warnings;
    int m_logSink = 0;
};

TEST_F(MultiLanguageTest, DeviceLanguageWithoutAStoredChoice) {
    Device::setLanguageCode("de"); // a German device
    // A planted wrong number: the lookup has to work it out again from "de", which gives 10, and
    // write it back.
    LanguageID = 3;
    EXPECT_STREQ(OrbMultiLanguageString("hint"), "hint-10");
    EXPECT_EQ(LanguageID, 10) << "the lookup resets the language number";
}

TEST_F(MultiLanguageTest, StoredChoiceWinsOverTheDevice) {
    Device::setLanguageCode("de");
    // A flag and a number together make the stored choice; 21 differs from the 10 that "de" gives,
    // so the result tells the two sources apart.
    UserDefault::getInstance()->setBoolForKey(StoreKey::IsLocalAppLanguage, true);
    UserDefault::getInstance()->setIntegerForKey(StoreKey::MyMultiLanguageID, 21);
    EXPECT_STREQ(OrbMultiLanguageString("hint"), "hint-21");
    EXPECT_EQ(LanguageID, 21);
    // Setting the number by hand does not stick, since the next lookup takes it from the store
    // again.
    LanguageID = 5;
    EXPECT_STREQ(OrbMultiLanguageString("hint"), "hint-21");
}

// The test keeps a bare pointer over 50 more lookups and a change of language. One buffer reused
// by each call would by then hold the text for "ar" and not hint-13, the entry for "en".
TEST_F(MultiLanguageTest, TextStaysValidAfterLaterLookups) {
    Device::setLanguageCode("en");
    const char* first = OrbMultiLanguageString("hint");
    for (int i = 0; i < 50; ++i)
        OrbMultiLanguageString("hint");
    Device::setLanguageCode("ar");
    OrbMultiLanguageString("hint");
    EXPECT_STREQ(first, "hint-13");
}

TEST_F(MultiLanguageTest, MissingKeyOrShortArrayGivesTheKeyAndLogsOnce) {
    Device::setLanguageCode("en");
    EXPECT_STREQ(OrbMultiLanguageString("no such key"), "no such key");
    EXPECT_STREQ(OrbMultiLanguageString("no such key"), "no such key");
    // "en" is index 13, past the array's end, so the key comes back in lower case, not entry 0,
    // "Camel"; "af" is index 1 and is found.
    EXPECT_STREQ(OrbMultiLanguageString("camel"), "camel");
    Device::setLanguageCode("af");
    EXPECT_STREQ(OrbMultiLanguageString("camel"), "Kameel");
    int aboutMissing = 0, aboutCamel = 0;
    for (const auto& w : m_warnings) {
        if (w.find("no such key") != std::string::npos) ++aboutMissing;
        if (w.find("camel") != std::string::npos) ++aboutCamel;
    }
    EXPECT_EQ(aboutMissing, 1);
    EXPECT_EQ(aboutCamel, 1);
}

// The first lookup reads the old table, so the second shows that a changed file is taken up with
// no call to clear or reload.
TEST_F(MultiLanguageTest, AnEditedTableShowsOnTheNextLookup) {
    Device::setLanguageCode("af");
    EXPECT_STREQ(OrbMultiLanguageString("camel"), "Kameel");
    std::string edited = table();
    const std::string old = "<string>Kameel</string>";
    edited.replace(edited.find(old), old.size(), "<string>Kamel</string>");
    std::ofstream(m_assets / "MultiLanguage.plist") << edited;
    EXPECT_STREQ(OrbMultiLanguageString("camel"), "Kamel");
}

TEST_F(MultiLanguageTest, MissingTableGivesTheKey) {
    // Removed before the first lookup, so no table read earlier in this test can supply the
    // answer.
    fs::remove(m_assets / "MultiLanguage.plist");
    EXPECT_STREQ(OrbMultiLanguageString("replay"), "replay");
    EXPECT_FALSE(m_warnings.empty());
}

} // namespace
