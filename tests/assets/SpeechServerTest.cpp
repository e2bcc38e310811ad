// The speech helpers must give exactly the samples of an espeak-ng run per phrase (the pack's bytes
// would otherwise depend on what a helper spoke before), and a bad voice or a helper that dies must
// cost error lines, never a hang.
#include "SpeechServer.h"
#include "Mp3Encoder.h"
#include "ProcessRunner.h"
#include "SilenceTrimmer.h"
#include "SoundGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace assetgen;

namespace {

struct Spoken {
    const char* voice;
    SpeechServer::Phrase phrase;
};

// Voices by name, by language only ("en-gb" is found by its properties), another script, and the
// speeds and pitches of the animal calls.
const std::vector<Spoken> kPhrases = {
    {"en-us", {"Hooray! It's the Giraffe!", 140, 60}},
    {"en-us", {"Hooray!", 140, 60}},
    {"en-us", {"hrrrmph", 90, 5}},
    {"en-us", {"eek eek", 170, 99}},
    {"en-gb", {"Hooray!", 140, 60}},
    {"de", {"Hurra! Das Tier heißt Löwe!", 140, 60}},
    {"cmn-latn-pinyin", {"shi1 zi5!", 140, 60}},
};

std::vector<int16_t> commandSamples(const Spoken& s) {
    const ProcessResult r =
        ProcessRunner::run({"espeak-ng", "-v", s.voice, "-s", std::to_string(s.phrase.speed), "-p",
                            std::to_string(s.phrase.pitch), "-a", "160", "--stdout", s.phrase.text});
    EXPECT_TRUE(r.ok()) << s.phrase.text;
    const auto data = r.output.find("data");
    if (data == std::string::npos || data + 8 > r.output.size()) return {};
    std::vector<int16_t> pcm((r.output.size() - data - 8) / 2);
    std::memcpy(pcm.data(), r.output.data() + data + 8, pcm.size() * 2);
    return pcm;
}

/// The processes this one started, by pid.
std::vector<pid_t> children() {
    std::vector<pid_t> out;
    const pid_t self = ::getpid();
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* ent = ::readdir(d)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(ent->d_name));
            if (pid <= 0 || pid == self) continue;
            std::string stat;
            if (FILE* f = std::fopen(("/proc/" + std::string(ent->d_name) + "/stat").c_str(), "r")) {
                char buf[512] = {};
                stat = std::fgets(buf, sizeof buf, f) ? buf : "";
                std::fclose(f);
            }
            const auto close = stat.rfind(')');
            int ppid = 0;
            if (close != std::string::npos && std::sscanf(stat.c_str() + close + 2, "%*c %d", &ppid) == 1 &&
                ppid == self)
                out.push_back(pid);
        }
        ::closedir(d);
    }
    return out;
}

std::vector<SpeechServer::Result> speakAll(SpeechServer& server, const std::vector<Spoken>& list) {
    std::vector<SpeechServer::Result> out;
    for (const auto& s : list)
        out.push_back(server.speak(s.voice, {s.phrase}).front());
    return out;
}

} // namespace

#ifndef ASSETGEN_SPEECH_HELPER
#define ASSETGEN_SPEECH_HELPER ""
#endif

// Both ways of starting the helpers: the helper program, and forks of this process.
class SpeechServerModes : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Helpers, SpeechServerModes, ::testing::Values(ASSETGEN_SPEECH_HELPER, ""));

TEST_P(SpeechServerModes, SpeaksEveryPhraseAsAFreshEspeakNgRunWhateverCameBefore) {
    SpeechServer server(2, GetParam());
    ASSERT_TRUE(server.available());
    if (*GetParam()) {
        // The helper program, not a fork that stood in for it.
        std::vector<std::string> programs;
        for (const pid_t pid : children()) {
            std::error_code ec;
            programs.push_back(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec));
        }
        EXPECT_EQ(std::count(programs.begin(), programs.end(), std::string(GetParam())), 2);
    }
    std::vector<SpeechServer::Phrase> english;
    for (const auto& s : kPhrases)
        if (std::string(s.voice) == "en-us") english.push_back(s.phrase);
    // One request of several phrases, the same phrases one by one, and again in reverse order.
    const auto batch = server.speak("en-us", english);
    const auto single = speakAll(server, kPhrases);
    auto reversed = kPhrases;
    std::reverse(reversed.begin(), reversed.end());
    const auto backwards = speakAll(server, reversed);
    size_t e = 0;
    for (size_t i = 0; i < kPhrases.size(); ++i) {
        const auto expected = commandSamples(kPhrases[i]);
        ASSERT_FALSE(expected.empty()) << kPhrases[i].phrase.text;
        EXPECT_EQ(single[i].error, "");
        EXPECT_EQ(single[i].pcm, expected) << kPhrases[i].voice << " " << kPhrases[i].phrase.text;
        EXPECT_EQ(backwards[kPhrases.size() - 1 - i].pcm, expected) << kPhrases[i].phrase.text;
        if (std::string(kPhrases[i].voice) == "en-us") {
            EXPECT_EQ(batch[e++].pcm, expected) << "in one request: " << kPhrases[i].phrase.text;
        }
    }
}

TEST_P(SpeechServerModes, EncodesAPhraseToTheBytesAFreshEncoderGivesItsTrimmedSamples) {
    SpeechServer server(1, GetParam());
    // Two phrases in one request: the second encoder must be as fresh as the first.
    const auto mp3 = server.speak("de", {{"Hurra!", 140, 60, true}, {"Das Tier heißt Löwe!", 140, 60, true}});
    ASSERT_EQ(mp3.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Spoken s{"de", {i == 0 ? "Hurra!" : "Das Tier heißt Löwe!", 140, 60}};
        auto samples = commandSamples(s);
        const size_t spoken = samples.size();
        SilenceTrimmer::trim(samples);
        EXPECT_LT(samples.size() + SoundGenerator::kRate / 4, spoken) << "the end pause is cut";
        std::string expected;
        ASSERT_EQ(Mp3Encoder().encode(samples, expected), "");
        EXPECT_EQ(mp3[i].error, "");
        EXPECT_TRUE(mp3[i].pcm.empty());
        EXPECT_EQ(mp3[i].mp3, expected) << s.phrase.text;
    }
}

TEST(Mp3Encoder, WritesThePacksFormatOnceAndRefusesNothingOrASecondSound) {
    Mp3Encoder encoder;
    std::string mp3;
    ASSERT_EQ(encoder.encode(std::vector<int16_t>(22050, 1000), mp3), "");
    // MPEG-2 layer III (22.05 kHz), 64 kb/s, mono, from the first byte: no tag, no Info frame.
    ASSERT_GT(mp3.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(mp3[0]), 0xff);
    EXPECT_EQ(static_cast<unsigned char>(mp3[1]) & 0xfe, 0xf2);
    EXPECT_EQ(static_cast<unsigned char>(mp3[2]) >> 4, 8) << "64 kb/s";
    EXPECT_EQ((static_cast<unsigned char>(mp3[2]) >> 2) & 3, 0) << "22.05 kHz";
    EXPECT_EQ(static_cast<unsigned char>(mp3[3]) >> 6, 3) << "mono";
    std::string again;
    EXPECT_NE(encoder.encode(std::vector<int16_t>(100, 1), again), "");
    EXPECT_NE(Mp3Encoder().encode({}, again), "");
    Mp3Encoder empty;
    EXPECT_NE(empty.finish(again), "") << "a sound of no samples";
}

TEST(Mp3Encoder, ASoundFedInPiecesGivesTheBytesOfTheWhole) {
    // A tone with a swell, long enough for many frames; pieces smaller than, equal to and larger than
    // a frame, and an empty one.
    std::vector<int16_t> pcm(30000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] =
            static_cast<int16_t>(9000 * std::sin(static_cast<double>(i) * 0.07) * (1 + (i % 5000) / 5000.0));
    std::string whole;
    ASSERT_EQ(Mp3Encoder().encode(pcm, whole), "");
    Mp3Encoder pieces;
    std::string mp3;
    size_t at = 0;
    for (const size_t n : {1ul, 575ul, 0ul, 1152ul, 4000ul, 1153ul}) {
        ASSERT_EQ(pieces.add(pcm.data() + at, n, mp3), "") << n;
        at += n;
    }
    ASSERT_EQ(pieces.add(pcm.data() + at, pcm.size() - at, mp3), "");
    ASSERT_EQ(pieces.finish(mp3), "");
    EXPECT_EQ(mp3, whole);
    EXPECT_NE(pieces.finish(mp3), "") << "a second ending";
    EXPECT_NE(pieces.add(pcm.data(), 10, mp3), "") << "samples after the end";
}

TEST(SilenceTrimmer, CutsTheZerosAtTheEndToAShortPauseWhateverPiecesTheyComeIn) {
    const size_t kept = SilenceTrimmer::kKept;
    auto sound = [](size_t n) { return std::vector<int16_t>(n, 300); };
    auto join = [](std::initializer_list<std::vector<int16_t>> parts) {
        std::vector<int16_t> v;
        for (const auto& p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    const std::vector<int16_t> zeros(10694, 0); // espeak-ng's end pause
    struct Case {
        const char* what;
        std::vector<int16_t> in;
        size_t out; ///< samples left
    };
    const std::vector<Case> cases = {
        {"a phrase and its end pause", join({zeros, sound(5000), zeros}), 10694 + 5000 + kept},
        {"a pause within the phrase stays", join({sound(100), zeros, sound(100), zeros}), 200 + 10694 + kept},
        {"a tail shorter than the pause kept", join({sound(900), std::vector<int16_t>(kept / 2, 0)}),
         900 + kept / 2},
        {"no pause at all", sound(700), 700},
        {"a quiet sound is not silence", join({sound(10), std::vector<int16_t>(5000, 1)}), 5010},
        {"nothing but silence", zeros, kept},
    };
    for (const auto& c : cases) {
        auto whole = c.in;
        SilenceTrimmer::trim(whole);
        EXPECT_EQ(whole.size(), c.out) << c.what;
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), c.in.begin())) << c.what;
        // Streamed in pieces of every size around the end pause's, as the library hands them out.
        for (const size_t piece : {size_t(1), size_t(441), kept, size_t(4410), c.in.size()}) {
            std::vector<int16_t> out;
            SilenceTrimmer trimmer([&out](const int16_t* p, size_t n) {
                out.insert(out.end(), p, p + n);
                return true;
            });
            for (size_t at = 0; at < c.in.size(); at += piece)
                ASSERT_TRUE(trimmer.add(c.in.data() + at, std::min(piece, c.in.size() - at)));
            ASSERT_TRUE(trimmer.finish());
            EXPECT_EQ(out, whole) << c.what << ", pieces of " << piece;
        }
    }
    // A sink that fails stops the stream.
    SilenceTrimmer failing([](const int16_t*, size_t) { return false; });
    const auto tail = sound(10);
    EXPECT_TRUE(failing.add(zeros.data(), zeros.size())) << "nothing passed on yet";
    EXPECT_FALSE(failing.add(tail.data(), tail.size()));
}

TEST_P(SpeechServerModes, AnUnknownVoiceOrADeadHelperGivesErrorsNotAHang) {
    SpeechServer server(1, GetParam());
    const auto unknown = server.speak("zz", {{"Hello", 140, 60}, {"again", 140, 60}});
    ASSERT_EQ(unknown.size(), 2u);
    for (const auto& r : unknown) {
        EXPECT_NE(r.error.find("no voice zz"), std::string::npos) << r.error;
        EXPECT_TRUE(r.pcm.empty());
    }
    EXPECT_EQ(server.speak("en-us", {{"Still here", 140, 60}}).front().error, "") << "the helper goes on";

    // Kill every child of this process (the helper): the next request must
    // come back with errors, and the server must say it has no helper left.
    for (const pid_t pid : children())
        ::kill(pid, SIGKILL);
    const auto after = server.speak("en-us", {{"Anyone?", 140, 60}});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_FALSE(after.front().error.empty());
    EXPECT_FALSE(server.available());
    EXPECT_EQ(server.speak("en-us", {{"Anyone?", 140, 60}}).front().error, "no speech helper runs");
}
