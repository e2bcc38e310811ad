// The audio engine on both back-ends: SDL2_mixer on SDL's dummy driver, and the silent back-end on the
// director's virtual clock. Sound fixtures are written as WAV files into a fresh folder per test.
#include "engine/audio.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "log_counter.h"

#include "engine_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using engine::AudioEngine;
using testing_support::EngineTest;

namespace {

// A mono 16-bit PCM sine tone of the given length.
void writeWav(const fs::path& path, double seconds, int rate = 22050) {
    // Rounding gives the nearest whole sample rather than dropping a fraction. For 3.0 seconds at
    // 22050 this is 66150 frames and, at two bytes each, 132300 data bytes.
    const uint32_t frames = uint32_t(std::lround(seconds * rate));
    const uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the integer's bytes as they lie in memory. WAV fields are little-endian,
    // so the header comes out right on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for the WAVE tag, 24 for the format chunk
    // and 8 for the data chunk's header make 36, and the samples come on top.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(uint32_t(rate));
    // Bytes per second: one channel of two-byte samples, so 44100 at the default rate. The next
    // two fields must agree with it, 2 bytes per frame and 16 bits per sample.
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // The peak of 3000 is far inside the 16-bit range, and 0.06 radians per sample is about 210 Hz
    // at the default rate. Going through int16_t first keeps negative samples in two's complement.
    for (uint32_t i = 0; i < frames; ++i)
        u16(uint16_t(int16_t(3000 * std::sin(i * 0.06))));
}

using testing_support::LogCounter;

// Copies the events of one kind, in the order they were traced, so an index in a test counts
// within that kind only. The copies stay valid when the trace is cleared afterwards.
std::vector<nlohmann::json> traceOf(const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (auto& e : engine::Trace::events())
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

// Gives each test its own sound folder, an in-memory trace and an engine that ends with the test.
// SetUp does not open the engine itself, so a derived fixture or a test can still choose the
// back-end before its first call to audio().
class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // CTest sets this too; running the program by hand should behave the same.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A parameterised test has a slash in its name, as in KnowsDurations/silent, which would
        // make a nested folder and leave the outer one behind at clean-up. The process id keeps
        // test programs running side by side apart.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        m_dir = fs::temp_directory_path() / ("jigsaw-audio-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        writeWav(m_dir / "long.wav", 3.0);
        writeWav(m_dir / "half.wav", 0.5);
        writeWav(m_dir / "blip.wav", 0.05);
        // Starts with the RIFF tag but has no valid WAVE content, so the file is found and opened
        // and only decoding fails. The temporary stream closes at the end of the statement, so the
        // text is on disk before a test reads it.
        std::ofstream(m_dir / "garbage.wav") << "RIFF this is not a sound";
        engine::FileUtils::getInstance()->setSearchPaths({m_dir.string()});
        engine::Trace::openMemory();
    }
    // The engine ends first, while its trace and sound files still exist. The preferred back-end
    // and the search paths are global and outlive the fixture, so they are put back for the next
    // test in the same process.
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setPreferredBackend("sdl");
        engine::Trace::close();
        engine::FileUtils::getInstance()->setSearchPaths({});
        fs::remove_all(m_dir);
        EngineTest::TearDown();
    }
    // The device opens on a thread of its own; these tests want it settled.
    static AudioEngine* audio() {
        // Asks for the instance on each call instead of keeping a pointer, because a test may end
        // the engine and go on with a new one.
        AudioEngine* a = AudioEngine::getInstance();
        a->waitForDevice();
        return a;
    }
    fs::path m_dir;
};

// Behaviour that both back-ends share, with sounds long enough not to end during the test.
class AudioBothBackends : public AudioTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The preference has to be set before audio() first creates the engine. The check guards the
    // whole suite: if "sdl" fell back to silent, the tests would pass without having tried SDL,
    // and a fatal failure here keeps the test body from running.
    void SetUp() override {
        AudioTest::SetUp();
        AudioEngine::setPreferredBackend(GetParam());
        ASSERT_EQ(audio()->backendName(), GetParam()) << "SDL_AUDIODRIVER=dummy should always open";
    }
};

TEST_P(AudioBothBackends, EffectIdIsReturnedAndStopped) {
    unsigned a = audio()->playEffect("long.wav");
    unsigned b = audio()->playEffect("long.wav");
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio()->isEffectPlaying(a));
    EXPECT_TRUE(audio()->isEffectPlaying(b));

    audio()->stopEffect(a);
    EXPECT_FALSE(audio()->isEffectPlaying(a));
    EXPECT_TRUE(audio()->isEffectPlaying(b));

    // Two plays and one stop make three events, so index 2 is the stop. Stopping a must name a and
    // leave b alone, though both play the same file.
    auto effects = traceOf("effect");
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0]["op"], "play");
    EXPECT_EQ(effects[0]["file"], "long.wav");
    EXPECT_EQ(effects[0]["id"], a);
    EXPECT_EQ(effects[2]["op"], "stop");
    EXPECT_EQ(effects[2]["file"], "long.wav");
    EXPECT_EQ(effects[2]["id"], a);
}

TEST_P(AudioBothBackends, StopAllStopsEveryPlayingEffect) {
    std::vector<unsigned> ids;
    // Odd turns loop and even ones play once, so both sorts are among the effects to be stopped.
    for (int i = 0; i < 4; ++i)
        ids.push_back(audio()->playEffect("long.wav", i % 2 == 1));
    audio()->pauseEffect(ids[0]); // paused effects are stopped too
    // Drops the four plays and the pause, so that what is counted below comes from stopAllEffects
    // alone.
    engine::Trace::clearEvents();

    audio()->stopAllEffects();
    for (unsigned id : ids) {
        EXPECT_FALSE(audio()->isEffectPlaying(id)) << id;
        EXPECT_FALSE(audio()->isEffectPaused(id)) << id;
    }
    EXPECT_TRUE(audio()->activeEffects().empty());
    auto stops = traceOf("effect");
    // One stop per effect, the paused one included, in the order they were started.
    ASSERT_EQ(stops.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(stops[i]["op"], "stop");
        EXPECT_EQ(stops[i]["id"], ids[i]);
    }
}

TEST_P(AudioBothBackends, PauseAllAndResumeAllActOnEveryPlayingEffect) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(audio()->playEffect("long.wav"));
    audio()->pauseEffect(ids[1]);
    engine::Trace::clearEvents();

    audio()->pauseAllEffects();
    for (unsigned id : ids) {
        EXPECT_TRUE(audio()->isEffectPaused(id)) << id;
        EXPECT_FALSE(audio()->isEffectPlaying(id)) << id;
    }
    // The one already paused gets no second pause.
    auto pauses = traceOf("effect");
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0]["id"], ids[0]);
    EXPECT_EQ(pauses[1]["id"], ids[2]);
    EXPECT_EQ(pauses[0]["op"], "pause");

    // Resuming all also wakes the effect that was paused on its own beforehand. The trace then
    // holds two pauses and three resumes, five in all, with the first resume at index 2.
    audio()->resumeAllEffects();
    for (unsigned id : ids)
        EXPECT_TRUE(audio()->isEffectPlaying(id)) << id;
    auto all = traceOf("effect");
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2]["op"], "resume");
}

TEST_P(AudioBothBackends, VolumeZeroKeepsMusicAndEffectsRunning) {
    audio()->setBackgroundMusicVolume(0.f);
    audio()->setEffectsVolume(0.f);
    audio()->playBackgroundMusic("long.wav", true);
    unsigned id = audio()->playEffect("long.wav");

    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    // Ten frames are about 0.17 s, far less than the 3 s sound, so anything that stopped here
    // would have stopped because of the volume and not because it ran out.
    step(10);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->stopEffect(id);
    EXPECT_FALSE(audio()->isEffectPlaying(id));

    auto volumes = traceOf("volume");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0]["music"], 0.0);
    EXPECT_EQ(volumes[0]["value"], 0.0);
    EXPECT_EQ(volumes[1]["effects"], 0.0);
    // The play event carries the music volume in force at that moment, here the zero set before
    // playing.
    auto music = traceOf("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]["op"], "play");
    EXPECT_EQ(music[0]["file"], "long.wav");
    EXPECT_EQ(music[0]["volume"], 0.0);
}

TEST_P(AudioBothBackends, MusicPausesResumesAndStops) {
    audio()->playBackgroundMusic("long.wav");
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    // A volume change is traced under its own kind, so it adds nothing to the list of music
    // operations below. It shows only in the volume that the later stop event carries.
    audio()->setBackgroundMusicVolume(0.5f);
    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    std::vector<std::string> ops;
    for (auto& e : traceOf("music"))
        ops.push_back(e["op"]);
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "pause", "resume", "stop"}));
    EXPECT_EQ(traceOf("music").back()["volume"], 0.5);
}

TEST_P(AudioBothBackends, MissingFileLogsOnceAndGivesAnEndedId) {
    LogCounter missing("missing.wav");
    unsigned a = audio()->playEffect("missing.wav");
    unsigned b = audio()->playEffect("missing.wav");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_FALSE(audio()->isEffectPlaying(a));
    audio()->stopEffect(a); // harmless
    EXPECT_EQ(missing.count(), 1);
    // Two plays and the stop: calls are traced even when no sound could be started and the id has
    // already ended.
    EXPECT_EQ(traceOf("effect").size(), 3u);
    EXPECT_EQ(audio()->durationOf("missing.wav"), 0.0);
}

// Unlike a missing file, this one is found on the search path, so the failure comes from the
// decoder. Each call still gets its own id, and the second failure is not logged again.
TEST_P(AudioBothBackends, UndecodableFileLogsOnceAndGivesAnEndedId) {
    LogCounter bad("garbage.wav");
    unsigned a = audio()->playEffect("garbage.wav");
    unsigned b = audio()->playEffect("garbage.wav");
    EXPECT_NE(a, b);
    EXPECT_FALSE(audio()->isEffectPlaying(a));
    EXPECT_FALSE(audio()->isEffectPlaying(b));
    EXPECT_EQ(bad.count(), 1);
}

TEST_P(AudioBothBackends, KnowsDurations) {
    EXPECT_NEAR(audio()->durationOf("half.wav"), 0.5, 1e-3);
    EXPECT_NEAR(audio()->durationOf("long.wav"), 3.0, 1e-3);
}

TEST_P(AudioBothBackends, UnloadStopsTheFilesEffects) {
    unsigned a = audio()->playEffect("long.wav");
    unsigned b = audio()->playEffect("half.wav");
    audio()->unloadEffect("long.wav");
    EXPECT_FALSE(audio()->isEffectPlaying(a));
    EXPECT_TRUE(audio()->isEffectPlaying(b));
    // Loads again on the next play.
    EXPECT_TRUE(audio()->isEffectPlaying(audio()->playEffect("long.wav")));
}

// The names become test suffixes, as in KnowsDurations/silent, and are also the strings passed to
// setPreferredBackend and compared with backendName.
INSTANTIATE_TEST_SUITE_P(Backends, AudioBothBackends, ::testing::Values("silent", "sdl"),
                         [](const auto& info) { return std::string(info.param); });

// Silent back-end -------------------------------------------------------------------------------------

class SilentAudio : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        AudioEngine::setPreferredBackend("silent");
    }
};

// runUntil takes an absolute time on the director's clock, not a span. The half-second effect
// still plays at 0.45 and counts as over at 0.5, while the looping one has gone round many times
// by 5.0.
TEST_F(SilentAudio, EffectsEndWhenTheirTimeIsUpOnTheVirtualClock) {
    unsigned once = audio()->playEffect("half.wav");
    unsigned loop = audio()->playEffect("half.wav", true);
    runUntil(0.45);
    EXPECT_TRUE(audio()->isEffectPlaying(once));
    runUntil(0.5);
    EXPECT_FALSE(audio()->isEffectPlaying(once));
    runUntil(5.0);
    EXPECT_TRUE(audio()->isEffectPlaying(loop));
}

// A quarter second plays before the pause and a quarter is left after it. Resumed at 2.0, the
// effect is due to end at 2.25, so it plays at 2.2 and is over at 2.3.
TEST_F(SilentAudio, PausedTimeDoesNotCount) {
    unsigned id = audio()->playEffect("half.wav");
    runUntil(0.25);
    audio()->pauseEffect(id);
    runUntil(2.0);
    EXPECT_TRUE(audio()->isEffectPaused(id));
    audio()->resumeEffect(id);
    runUntil(2.2);
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    runUntil(2.3);
    EXPECT_FALSE(audio()->isEffectPlaying(id));
}

TEST_F(SilentAudio, MusicPlayedOnceEndsAndLoopingMusicDoesNot) {
    audio()->playBackgroundMusic("half.wav", false);
    runUntil(0.4);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    runUntil(0.6);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("half.wav", true);
    runUntil(3.0);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    // A loop that cannot be read does not play, once or looping, and says so once.
    std::ofstream(m_dir / "garbage.mp3") << "ID3 this is not a sound either";
    // The looping half.wav is still playing when the first bad file is asked for, so the check
    // also shows that the old music gives way even when the new one cannot start.
    for (const char* file : {"missing.mp3", "garbage.wav", "garbage.mp3"})
        for (bool loop : {true, false}) {
            SCOPED_TRACE(std::string(file) + (loop ? " looping" : " once"));
            // A new counter for each pass, so the count covers this one call and not the pass
            // before it.
            LogCounter said(file);
            audio()->playBackgroundMusic(file, loop);
            EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
            EXPECT_EQ(said.count(), loop ? 1 : 0); // the looping one came first and was remembered
        }
}

TEST_F(SilentAudio, ReportsWhatPlayed) {
    unsigned a = audio()->playEffect("long.wav");
    unsigned b = audio()->playEffect("blip.wav");
    unsigned c = audio()->playEffect("half.wav");
    audio()->pauseEffect(c);
    step(6); // 0.1 s: the blip is over

    // Active effects include paused ones and leave out those that have ended, in the order they
    // were started. The trace below still lists all three plays.
    auto active = audio()->activeEffects();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].id, a);
    EXPECT_EQ(active[0].file, "long.wav");
    EXPECT_FALSE(active[0].paused);
    EXPECT_EQ(active[1].id, c);
    EXPECT_TRUE(active[1].paused);

    std::vector<std::pair<std::string, unsigned>> played;
    for (auto& e : traceOf("effect"))
        if (e["op"] == "play") played.emplace_back(e["file"], e["id"]);
    EXPECT_EQ(played, (std::vector<std::pair<std::string, unsigned>>{
                          {"long.wav", a}, {"blip.wav", b}, {"half.wav", c}}));
}

// Numbering goes on after the engine is ended, so an id kept from the old engine cannot match an
// effect of the new one.
TEST_F(SilentAudio, IdsStayUniqueAcrossAReopenedEngine) {
    unsigned a = audio()->playEffect("long.wav");
    AudioEngine::end();
    unsigned b = audio()->playEffect("long.wav");
    EXPECT_GT(b, a);
    EXPECT_FALSE(audio()->isEffectPlaying(a));
}

TEST_F(SilentAudio, KeepsTimeAfterTheDirectorIsReset) {
    // The engine must exist before the reset, otherwise it would have no frame hook to lose. The
    // effect ending on time shows that it follows the clock again afterwards.
    audio();
    engine::Director::reset(); // drops every frame hook
    unsigned id = audio()->playEffect("half.wav");
    runUntil(0.6);
    EXPECT_FALSE(audio()->isEffectPlaying(id));
}

TEST_F(SilentAudio, MeasuresMp3Files) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    std::string cmd =
        "lame --quiet -b 64 '" + (m_dir / "half.wav").string() + "' '" + (m_dir / "half.mp3").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The encoder pads by a frame or so.
    EXPECT_NEAR(audio()->durationOf("half.mp3"), 0.5, 0.1);
    unsigned id = audio()->playEffect("half.mp3");
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    // The length may be up to 0.6 s by the tolerance above, so 0.7 is past the end with room to
    // spare.
    runUntil(0.7);
    EXPECT_FALSE(audio()->isEffectPlaying(id));
    audio()->playBackgroundMusic("half.mp3", true);
    runUntil(3.0);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(SilentAudio, VolumesAreClamped) {
    audio()->setEffectsVolume(7.f);
    EXPECT_EQ(audio()->getEffectsVolume(), 1.f);
    audio()->setBackgroundMusicVolume(-1.f);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.f);
    // NaN compares false with both bounds, so a clamp made only of comparisons could let it
    // through.
    audio()->setBackgroundMusicVolume(std::nanf(""));
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.f);
}

// SDL back-end ----------------------------------------------------------------------------------------

class SdlAudio : public AudioTest {};

TEST_F(SdlAudio, FallsBackToSilentWithOneLogLineWhenNoDeviceOpens) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may no longer hold the old value once setenv has
    // changed the variable.
    std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCounter noDevice("no audio device");
    AudioEngine::setPreferredBackend("sdl");
    EXPECT_EQ(audio()->backendName(), "silent");
    EXPECT_EQ(noDevice.count(), 1);
    unsigned id = audio()->playEffect("half.wav");
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    // The variable belongs to the process, and later tests need the dummy driver back. The checks
    // above are EXPECT and not ASSERT, so a failure does not return before this point.
    if (old)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SdlAudio, MusicAndVolumesSetWhileTheDeviceOpensCarryOverToIt) {
    // The calls up to waitForDevice use the raw pointer, since audio() would wait for the device
    // and leave nothing to carry over.
    AudioEngine* a = AudioEngine::getInstance(); // not waited for: the device may still be opening
    a->setBackgroundMusicVolume(0.25f);
    a->playBackgroundMusic("long.wav", true);
    a->pauseBackgroundMusic();
    a->resumeBackgroundMusic();
    const unsigned early = a->playEffect("half.wav");
    a->waitForDevice();
    ASSERT_EQ(a->backendName(), "sdl");
    EXPECT_TRUE(a->isDeviceSettled());
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(a->getBackgroundMusicVolume(), 0.25f);
    // An effect started before still answers to its id, and stops.
    a->stopEffect(early);
    EXPECT_FALSE(a->isEffectPlaying(early));
}

TEST_F(SdlAudio, ShortEffectEndsByItself) {
    ASSERT_EQ(audio()->backendName(), "sdl");
    unsigned id = audio()->playEffect("blip.wav");
    // This back-end plays in real time, so the test polls instead of stepping frames. The sound
    // lasts 0.05 s, and the five-second limit turns a sound that never ends into a failure instead
    // of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio()->isEffectPlaying(id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(audio()->isEffectPlaying(id));
    EXPECT_TRUE(audio()->activeEffects().empty());
}

TEST_F(SdlAudio, StealsTheOldestChannelWhenAllAreBusyAndSaysSo) {
    ASSERT_EQ(audio()->backendName(), "sdl");
    std::vector<unsigned> ids;
    // Fills all 64 channels with loops, so that no channel comes free by itself during the test.
    // The log counter starts only after this, so it sees just the two steals.
    for (int i = 0; i < 64; ++i)
        ids.push_back(audio()->playEffect("long.wav", true));
    LogCounter busy("channels busy");
    // With only loops running, the oldest loop goes; after that the one-shot is the first to go.
    unsigned oneShot = audio()->playEffect("long.wav");
    unsigned extra = audio()->playEffect("long.wav");
    EXPECT_EQ(busy.count(), 2);
    EXPECT_FALSE(audio()->isEffectPlaying(ids[0]));
    EXPECT_FALSE(audio()->isEffectPlaying(oneShot));
    EXPECT_TRUE(audio()->isEffectPlaying(ids[1]));
    EXPECT_TRUE(audio()->isEffectPlaying(extra));
    // The total stays at 64: the first loop gave way to the one-shot and the one-shot to the last
    // effect, which leaves 63 loops and that effect.
    EXPECT_EQ(audio()->activeEffects().size(), 64u);
}

} // namespace
