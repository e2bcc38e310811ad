// The property-list reader.
#include "engine/plist.h"

#include <gtest/gtest.h>

using namespace engine;

// Hands whole documents to parsePlist as text and checks both outcomes: a value tree read by key,
// index and typed getter, or an empty result with the reason in the error string.
TEST(Plist, ReadsNestedValuesOfEveryKind) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>hint</key><array><string>Hinweis</string><string>ヒント</string></array>
  <key>maxParticles</key><integer>300</integer>
  <key>angle</key><real>90.5</real>
  <key>yes</key><true/><key>no</key><false/>
  <key>blob</key><data>SGVs
  bG8=</data>
  <key>nested</key><dict><key>k</key><string>v</string></dict>
</dict></plist>)";
    std::string error;
    auto v = parsePlist(xml, error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ((*v)["hint"][1].asString(), "ヒント");
    EXPECT_EQ((*v)["maxParticles"].asInt(), 300);
    EXPECT_DOUBLE_EQ((*v)["angle"].asDouble(), 90.5);
    EXPECT_TRUE((*v)["yes"].asBool());
    // The default passed is true, so false can only come from the stored value.
    EXPECT_FALSE((*v)["no"].asBool(true));
    // The base64 is split by a line break and indent that must be skipped: SGVs gives "Hel" and
    // bG8= gives "lo".
    EXPECT_EQ(std::string((*v)["blob"].asData().begin(), (*v)["blob"].asData().end()), "Hello");
    EXPECT_EQ((*v)["nested"]["k"].asString(), "v");
    // Missing members read as null values with defaults, never as a failure.
    EXPECT_TRUE((*v)["absent"].isNull());
    // The array has two elements, so index 7 yields a null value and the getter falls back to its
    // argument.
    EXPECT_EQ((*v)["hint"][7].asString("fallback"), "fallback");
    EXPECT_EQ((*v)["maxParticles"].asString(), "300");
}

TEST(Plist, MalformedInputGivesAClearError) {
    struct Case {
        const char* xml;
        const char* expect;
    };
    // Each case pairs an input with a fragment of its message, which leaves the rest of the
    // wording free to change.
    for (auto [xml, expect] : {Case{"<plist><dict><key>a</key></dict></plist>", "no value"},
                               Case{"<plist><dict><string>x</string></dict></plist>", "expected <key>"},
                               Case{"<plist><dict><key>a</key><string>x</dict>", "XML error"},
                               Case{"<plist><foo/></plist>", "unknown element"},
                               Case{"<plist><data>***</data></plist>", "base64"}, Case{"", "XML error"}}) {
        // A fresh string each turn, so a message from an earlier case cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(parsePlist(xml, error)) << xml;
        EXPECT_NE(error.find(expect), std::string::npos) << xml << " gave: " << error;
    }
    // The 1000 opening tags are all closed again, so the refusal must come from the nesting, and
    // the message has to say so.
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<array>";
    for (int i = 0; i < 1000; ++i)
        deep += "</array>";
    std::string error;
    EXPECT_FALSE(parsePlist(deep, error));
    EXPECT_NE(error.find("deep"), std::string::npos);
}
