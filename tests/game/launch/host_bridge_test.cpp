// The host bridge without a JVM: every call is looked up, fails, does nothing and shows in the trace.
#include "launch_fixture.h"

#include "AppDelegate.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"

#include "engine/jni_helper.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace engine;
using nlohmann::json;

namespace {

constexpr const char* kTumblewick = JIGSAW_HOST_PACKAGE "/tumblewick";
// Built from the same macro as the class name, so the class looked up and the return type in the
// signature stay in one package. Both pieces join as adjacent string literals, so the macro has to
// expand to a literal.
constexpr const char* kTumblewickReturn = "()L" JIGSAW_HOST_PACKAGE "/tumblewick;";
constexpr const char* kAnalytics = JIGSAW_HOST_PACKAGE "/AnalyticsHost";

// One row of the bridge table: a call to make and the single host event it has to leave in the
// trace. The arguments are compared as JSON, where type counts as well as value: the text "13"
// does not equal the number 13.
struct HostCallCase {
    const char* name;
    // Holds either a plain function or a lambda, so calls that need arguments wrap them and the
    // loop can run both kinds alike.
    std::function<void()> call;
    const char* cls;
    const char* method;
    const char* signature;
    json args;
};

using HostBridgeTest = LaunchTest;

// Makes each call in turn and reads back the one host event it traced. This works without a JVM
// because the event is recorded even when the lookup fails, with what would have been called.
TEST_F(HostBridgeTest, EveryCallNamesItsHostMethod) {
    // Each signature has to agree with the argument types beside it. The language code goes over
    // as text, so 13 is expected as "13" under a String parameter. An event value goes over as a
    // 32-bit int, so 1L << 40 is expected held at INT_MAX, 2147483647, rather than cut to its low
    // bits, which would give 0.
    const HostCallCase cases[] = {
        {"ShowMore", demoClass::ORBPromotion_ShowMoreButton, kTumblewick, "showMore", kTumblewickReturn,
         json::array()},
        {"HideMore", demoClass::ORBPromotion_HideMoreButton, kTumblewick, "hideMore", kTumblewickReturn,
         json::array()},
        {"PopupOn", [] { demoClass::ORBPromotion_ShowHomeScreenPopup(true); }, kTumblewick, "mainScreenTrue",
         kTumblewickReturn, json::array()},
        {"PopupOff", [] { demoClass::ORBPromotion_ShowHomeScreenPopup(false); }, kTumblewick,
         "mainScreenFalse", kTumblewickReturn, json::array()},
        {"GetInstance", demoClass::ORBPromotion_GetInstance, kTumblewick, "getInstance", kTumblewickReturn,
         json::array()},
        {"Language", [] { demoClass::My_LanguageCodeIs(13); }, kTumblewick, "call_multilang",
         "(Ljava/lang/String;)V", json::array({"13"})},
        {"LanguageZero", [] { demoClass::My_LanguageCodeIs(0); }, kTumblewick, "call_multilang",
         "(Ljava/lang/String;)V", json::array({"0"})},
        {"Share", demoClass::Open_Share_Sheet, JIGSAW_HOST_PACKAGE "/AndroidJNI", "SaveImageAndroidJNI",
         "(Ljava/lang/String;)V", json::array({"Image_Save.png"})},
        {"Tracker", [] { GoogleAnalytics::setTrackerWithTrackingId("UA-1"); }, kAnalytics,
         "setTrackerWithTrackingId", "(Ljava/lang/String;)V", json::array({"UA-1"})},
        {"Screen", [] { GoogleAnalytics::sendScreen("TWK_PlayArea"); }, kAnalytics, "sendScreen",
         "(Ljava/lang/String;)V", json::array({"TWK_PlayArea"})},
        {"Event", [] { GoogleAnalytics::sendEvent("c", "a", "l", 5); }, kAnalytics, "sendEvent",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", json::array({"c", "a", "l", 5})},
        {"EventClamped", [] { GoogleAnalytics::sendEvent("c", "a", "l", 1L << 40); }, kAnalytics, "sendEvent",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", json::array({"c", "a", "l", INT_MAX})},
        {"Dimension", [] { GoogleAnalytics::setCustomDimension(2, "v"); }, kAnalytics, "setCustomDimension",
         "(ILjava/lang/String;)V", json::array({2, "v"})},
        {"Dispatch", [] { GoogleAnalytics::setDispatchInterval(30); }, kAnalytics, "setDispatchInterval",
         "(I)V", json::array({30})},
        {"Uncaught", [] { GoogleAnalytics::setTrackUncaughtExceptions(true); }, kAnalytics,
         "setTrackUncaughtExceptions", "(Z)V", json::array({true})},
    };
    for (const auto& c : cases) {
        // Events add up across calls; without this the second row would find two and fail the
        // count below.
        Trace::clearEvents();
        c.call();
        auto host = events("host");
        // Stops the test on a wrong count, because the lines below index the first event.
        ASSERT_EQ(host.size(), 1u) << c.name;
        EXPECT_EQ(host[0]["class"], c.cls) << c.name;
        EXPECT_EQ(host[0]["method"], c.method) << c.name;
        EXPECT_EQ(host[0]["signature"], c.signature) << c.name;
        EXPECT_EQ(host[0]["args"], c.args) << c.name;
        EXPECT_EQ(host[0]["found"], false) << c.name;
    }
}

// A failed analytics lookup leaves two lines, in this order: one for the call, then one naming the
// method that was not found.
TEST_F(HostBridgeTest, AnalyticsFailuresAreLoggedUnderTheirTag) {
    GoogleAnalytics::sendScreen("TWK_MainScreen");
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]["text"], "called");
    EXPECT_EQ(logs[1]["text"], "Failed to find static method of sendScreen");
    for (auto& l : logs) {
        EXPECT_EQ(l["tag"], "GoogleAnalyticsJni");
        EXPECT_EQ(l["level"], "debug");
    }
}

// These calls meet the same failed lookup as the analytics ones but must leave no log line, so a
// host without the promotion class causes no noise.
TEST_F(HostBridgeTest, PromotionCallsFailSilently) {
    demoClass::ORBPromotion_ShowMoreButton();
    demoClass::My_LanguageCodeIs(13);
    EXPECT_TRUE(events("log").empty());
}

// An empty host trace means more than a failed call here: a failed lookup would still have left an
// event.
TEST_F(HostBridgeTest, NoOpCallsReachNoHost) {
    demoClass::LoadORBPromotion();
    demoClass::Initialize_AdmobBanner();
    EXPECT_TRUE(events("host").empty());
}

// The ad request depends on an AppDelegate being alive, so it is tried before one exists, during
// its life and after its destruction. Just the middle call may reach the host, through the
// engine's activity class rather than the host package.
TEST_F(HostBridgeTest, FullScreenAdGoesThroughTheApplicationObject) {
    demoClass::ShowFullScreenAd();
    EXPECT_TRUE(events("host").empty()) << "no application object yet";
    {
        // The enclosing block sets the object's lifetime: it is destroyed at the closing brace,
        // before the last call.
        AppDelegate app;
        demoClass::ShowFullScreenAd();
        auto host = events("host");
        ASSERT_EQ(host.size(), 1u);
        EXPECT_EQ(host[0]["class"], JIGSAW_ENGINE_PACKAGE "/EngineActivity");
        EXPECT_EQ(host[0]["method"], "showInterstitialAd");
        EXPECT_EQ(host[0]["signature"], "()V");
    }
    // Drops the event traced inside the block, which would otherwise make the final emptiness
    // check fail.
    Trace::clearEvents();
    demoClass::ShowFullScreenAd();
    EXPECT_TRUE(events("host").empty()) << "the application object is gone";
}

// Relies on nothing in the process having given the helper a JVM. Null inputs have defined results
// too: a string read without an environment is empty, and a string made without one is null.
TEST(JniHelperWithoutVm, LookupsFailAndCallsDoNothing) {
    EXPECT_EQ(JniHelper::getJavaVM(), nullptr);
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "a/B", "m", "()V"));
    EXPECT_EQ(JniHelper::callStaticMethod("a/B", "m", "(I)V", {1}), JniCallResult::NotFound);
    EXPECT_EQ(JniHelper::toString(nullptr, nullptr), "");
    EXPECT_EQ(JniHelper::newString(nullptr, "x"), nullptr);
}

// Java hands over UTF-16 and takes UTF-16 back; what crosses must be well-formed both ways, whatever the
// host or a data file put in it.
TEST(JniStrings, Utf16ToUtf8ReplacesUnpairedSurrogates) {
    // U+1F9E9 arrives as the units D83E DDE9 and must leave as one four-byte sequence. A lone half
    // becomes EF BF BD, the replacement character, and the unit after it is kept. Literals are
    // split before a digit because a hex escape would swallow it, and the NUL row gives its length
    // because the text would otherwise end at the NUL.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"", ""},
        {u"90", "90"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F9E9", "\xf0\x9f\xa7\xa9"}, // a pair, not two 3-byte halves
        {std::u16string(u"7\0"
                        "8",
                        3),
         std::string("7\0"
                     "8",
                     3)},            // NUL stays one byte
        {u"\xd83e", "\xef\xbf\xbd"}, // high surrogate at the end
        {u"\xdc00"
         "5",
         "\xef\xbf\xbd"
         "5"}, // low surrogate first
        {u"\xd83e"
         "x",
         "\xef\xbf\xbd"
         "x"}, // high surrogate without its low half
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(JniHelper::utf16ToUtf8(in), out) << testing::PrintToString(in);
}

// Each byte of a malformed sequence gives its own replacement, so E2 82 cut short yields two and
// the "1" after it survives. ED A0 BD would decode to the surrogate D83D, and F4 90 80 80 to
// 110000, one past the last code point, so both are replaced byte by byte.
TEST(JniStrings, Utf8ToUtf16ReplacesMalformedBytes) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"Image_Save.png", u"Image_Save.png"},
        {"\xc3\xa9", u"\u00e9"},
        {"\xf0\x9f\xa7\xa9", u"\U0001F9E9"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xff", u"\xfffd"},                               // never a UTF-8 byte
        {"\xc0\x80", u"\xfffd\xfffd"},                     // modified UTF-8's NUL is overlong
        {"\xed\xa0\xbd", u"\xfffd\xfffd\xfffd"},           // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"}, // past U+10FFFF
        {"\xe2\x82", u"\xfffd\xfffd"},                     // cut short
        {"\xe2\x82"
         "1",
         u"\xfffd\xfffd"
         "1"},
    };
    // A mismatch does not stop the loop, so one run reports every failing row, with its input
    // printed.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(JniHelper::utf8ToUtf16(in), out) << testing::PrintToString(in);
}

} // namespace
