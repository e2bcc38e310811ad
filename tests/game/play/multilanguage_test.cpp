// Translated strings: the stored choice wins over the device language; bad keys show themselves.
#include "GameState.h"
#include "MultiLanguage.h"

#include "engine_fixture.h"

#include "engine/device.h"
#include "engine/file_utils.h"
#include "engine/user_default.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A table with "hint" in all 55 languages ("hint-0" ... "hint-54") and a short "camel".
std::string table() {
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
        ResetGameState();
        m_dir = fs::temp_directory_path() / ("jigsaw-lang-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "assets");
        fs::create_directories(m_dir / "data");
        std::ofstream(m_dir / "assets" / "MultiLanguage.plist") << table();
        auto* files = FileUtils::getInstance();
        m_savedPaths = files->getSearchPaths();
        files->setSearchPaths({(m_dir / "assets").string()});
        files->setWritablePath((m_dir / "data").string());
        UserDefault::destroyInstance();
        m_logSink = Log::addSink([this](LogLevel level, std::string_view, std::string_view text) {
            if (level >= LogLevel::Warn) m_warnings.emplace_back(text);
        });
    }
    void TearDown() override {
        Log::removeSink(m_logSink);
        Device::setLanguageCode("");
        UserDefault::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        fs::remove_all(m_dir);
        ResetGameState();
        EngineTest::TearDown();
    }
    fs::path m_dir;
    std::vector<std::string> m_savedPaths;
    std::vector<std::string> m_warnings;
    int m_logSink = 0;
};

TEST_F(MultiLanguageTest, DeviceLanguageWithoutAStoredChoice) {
    Device::setLanguageCode("de"); // a German device
    LanguageID = 3;
    EXPECT_STREQ(OrbMultiLanguageString("hint"), "hint-10");
    EXPECT_EQ(LanguageID, 10) << "the lookup resets the language number";
}

TEST_F(MultiLanguageTest, StoredChoiceWinsOverTheDevice) {
    Device::setLanguageCode("de");
    UserDefault::getInstance()->setBoolForKey(StoreKey::IsLocalAppLanguage, true);
    UserDefault::getInstance()->setIntegerForKey(StoreKey::MyMultiLanguageID, 21);
    EXPECT_STREQ(OrbMultiLanguageString("hint"), "hint-21");
    EXPECT_EQ(LanguageID, 21);
    LanguageID = 5;
    EXPECT_STREQ(OrbMultiLanguageString("hint"), "hint-21");
}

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

TEST_F(MultiLanguageTest, AnEditedTableShowsOnTheNextLookup) {
    Device::setLanguageCode("af");
    EXPECT_STREQ(OrbMultiLanguageString("camel"), "Kameel");
    std::string edited = table();
    const std::string old = "<string>Kameel</string>";
    edited.replace(edited.find(old), old.size(), "<string>Kamel</string>");
    std::ofstream(m_dir / "assets" / "MultiLanguage.plist") << edited;
    EXPECT_STREQ(OrbMultiLanguageString("camel"), "Kamel");
}

TEST_F(MultiLanguageTest, MissingTableGivesTheKey) {
    fs::remove(m_dir / "assets" / "MultiLanguage.plist");
    EXPECT_STREQ(OrbMultiLanguageString("replay"), "replay");
    EXPECT_FALSE(m_warnings.empty());
}

} // namespace
