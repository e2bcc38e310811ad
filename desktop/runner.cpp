// The runner's loop on the game clock. Script lines are due when the frame about to run reaches their
// time; screenshots and dumps are taken after that frame is drawn.
#include "runner.h"

#include "platform_choice.h"
#include "scene_dump.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/safe_write.h"
#include "engine/trace.h"
#include "engine/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <time.h>

namespace desktop {

namespace {
constexpr double kTimeEpsilon = 1e-6;
// Game seconds of the run a machine without a display gets when it asks for nothing else: the splash
// and the home screen.
constexpr double kAttractSeconds = 4.0;

const char* kAttractStart = "jigsaw: no window here (no display), so a short run without one instead: "
                            "from the splash to the home screen, then it stops.\n";
const char* kAttractEnd =
    "jigsaw: the game works. To play it, start it where there is a display, or on a virtual one:\n"
    "    xvfb-run -a scripts/play\n"
    "To see a frame as a picture:  scripts/play --screenshot-at 3 home.png\n"
    "To keep it running headless:  scripts/play --headless   (--seconds S stops it; --help lists every "
    "option)\n";

// What a person calls the scene: its main layer's class, or the transition's.
std::string sceneName(engine::Scene* scene) {
    if (!scene) return "none";
    if (engine::Layer* l = scene->getMainLayer()) return std::string(l->getClassName());
    return std::string(scene->getClassName());
}

// A script is a few kilobytes of text; a bound keeps a device or a runaway file from eating memory.
constexpr size_t kMaxScriptBytes = 64u << 20;

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        if (text.size() > kMaxScriptBytes) {
            error = "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, not a script";
            return false;
        }
    }
    if (in.bad()) {
        error = "read error";
        return false;
    }
    return true;
}

} // namespace

Runner::Runner(Options options, std::vector<ScriptLine> script, std::unique_ptr<engine::Platform> platform)
    : m_options(std::move(options)), m_platform(std::move(platform)) {
    for (auto& shot : m_options.screenshots) {
        ScriptLine l;
        l.at = shot.at;
        l.kind = ScriptLine::Kind::Screenshot;
        l.file = shot.file;
        script.push_back(l);
    }
    std::stable_sort(script.begin(), script.end(), [](auto& a, auto& b) { return a.at < b.at; });
    if (m_options.demo) m_demo = std::make_unique<DemoPlayer>(m_options.seed.value_or(1));
    using K = ScriptLine::Kind;
    for (auto& l : script) {
        const bool output = l.kind == K::Screenshot || l.kind == K::Dump || l.kind == K::Quit;
        (output ? m_outputs : m_inputs).push_back(std::move(l));
    }
}

void Runner::fireDue(double now, bool afterFrame) {
    using K = ScriptLine::Kind;
    // Input lines go in before the frame that reaches their time; output lines after it is drawn.
    std::vector<ScriptLine>& lines = afterFrame ? m_outputs : m_inputs;
    size_t& next = afterFrame ? m_nextOutput : m_nextInput;
    while (next < lines.size() && lines[next].at <= now + kTimeEpsilon) {
        const ScriptLine& l = lines[next++];
        switch (l.kind) {
        case K::Tap:
        case K::Drag:
        case K::Down:
        case K::Move:
        case K::Up:
        case K::Back:
        case K::Host:
        case K::Wheel:
            m_player.play(l);
            break;
        case K::Screenshot:
            if (m_platform->screenshot(l.file)) ENGINE_LOGI("runner", "screenshot %s", l.file.c_str());
            break;
        case K::Dump:
            writeDump(l.file);
            break;
        case K::Quit:
            m_quit = true;
            break;
        }
    }
}

void Runner::addInput(ScriptLine line) {
    auto it = std::upper_bound(m_inputs.begin() + std::ptrdiff_t(m_nextInput), m_inputs.end(), line.at,
                               [](double at, const ScriptLine& l) { return at < l.at; });
    m_inputs.insert(it, std::move(line));
}

void Runner::writeDump(const std::string& file) {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    const std::string text = (scene ? dumpNode(*scene) : nlohmann::json(nullptr)).dump(1) + '\n';
    std::string why;
    if (!engine::writeFileReplacing(file, text, why)) {
        ENGINE_LOGE("runner", "dump: cannot write %s: %s", file.c_str(), why.c_str());
        m_outputFailed = true;
        return;
    }
    ENGINE_LOGI("runner", "dump %s", file.c_str());
}

namespace {
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
} // namespace

double steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Runner::frame() {
    auto* d = engine::Director::getInstance();
    const double dt = d->getAnimationInterval();
    const double next = m_clock + dt;

    m_player.liftTaps();
    m_lookWallMs = m_lookCpuMs = 0;
    if (m_demo && m_demo->wantsLook(next)) {
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = processCpuMs();
        engine::Scene* scene = d->getRunningScene();
        for (ScriptLine& l : m_demo->look(next, scene, scene ? dumpNode(*scene) : nlohmann::json(nullptr)))
            addInput(std::move(l));
        m_lookWallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        m_lookCpuMs = processCpuMs() - cpu0;
    }
    fireDue(next, false);
    m_player.advance(next);
    if (!m_platform->pollEvents()) return false;

    m_clock = next;
    if (d->isAnimating()) {
        const double start = steadyMs();
        d->mainLoop(float(dt));
        // The video keeps every second 60 Hz frame; read before present, which may swap the buffer away.
        if (m_recorder && m_frame++ % (60 / VideoRecorder::kFramesPerSecond) == 0) m_recorder->addFrame();
        m_platform->present();
        if (!m_options.stopAtScene.empty()) noteLaunchFrame(start);
    }
    fireDue(m_clock, true);
    if (m_quit) return false;
    if (m_options.seconds && m_clock + kTimeEpsilon >= *m_options.seconds) return false;
    return true;
}

void Runner::noteLaunchFrame(double start) {
    const double end = steadyMs();
    if (m_launch.firstFrame == 0) m_launch.firstFrame = end;
    const std::string shown = sceneName(engine::Director::getInstance()->getRunningScene());
    if (shown != m_options.stopAtScene) {
        m_launch.longestFrame = std::max(m_launch.longestFrame, end - start);
        m_launch.lastFrame = end - start;
        m_launch.lastFrameStart = start;
        return;
    }
    // The scene became the running one as this frame began, so this frame drew it; the frame before
    // built it. The wait between the two is the frame pacing's.
    ENGINE_LOGI("runner",
                "%s shown at %.3f s; steady clock ms: main %.3f window %.3f launched %.3f first-frame %.3f "
                "shown %.3f; longest frame before it %.3f ms; the frame that built it %.3f ms from %.3f, "
                "its own %.3f ms from %.3f",
                shown.c_str(), m_clock, m_launch.main, m_launch.window, m_launch.launched,
                m_launch.firstFrame, end, m_launch.longestFrame, m_launch.lastFrame, m_launch.lastFrameStart,
                end - start, start);
    m_quit = true;
}

int Runner::run(const std::function<void()>& launch) {
    if (m_demo && !m_platform->realTime() && !m_options.seconds) {
        ENGINE_LOGI("runner", "demo without a window: 60 s of it (--seconds S for more)");
        m_options.seconds = 60.0;
    }
    if (!m_options.recordFile.empty()) {
        const engine::Size px = m_platform->size();
        m_recorder = std::make_unique<VideoRecorder>();
        if (!m_recorder->open(m_options.recordFile, int(px.width), int(px.height))) return 2;
    }
    launch();
    m_launch.launched = steadyMs();
    using Clock = std::chrono::steady_clock;
    auto wallStart = Clock::now();
    while (frame()) {
        if (m_platform->realTime()) {
            auto due = wallStart + std::chrono::duration<double>(m_clock);
            std::this_thread::sleep_until(due);
        }
    }
    ENGINE_LOGI("runner", "stopped at %.3f s", m_clock);
    if (m_demo)
        ENGINE_LOGI("runner", "demo: %d rounds, %d puzzles solved by drags, %d by the solved button",
                    m_demo->loops(), m_demo->solvedByDrags(), m_demo->solvedByButton());
    if (m_recorder && !m_recorder->close()) return 1;
    return m_outputFailed ? 1 : 0;
}

int runMain(int argc, char** argv, const std::function<void(const Options&)>& configure,
            const std::function<void()>& launch) {
    Runner::LaunchTimes times;
    times.main = steadyMs();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "jigsaw: %s\n%s", error.c_str(), usage());
        return 2;
    }
    if (options->help) {
        std::fputs(usage(), stdout);
        return 0;
    }
    std::vector<ScriptLine> script;
    if (!options->scriptFile.empty()) {
        std::string text;
        if (!readScriptFile(options->scriptFile, text, error)) {
            std::fprintf(stderr, "jigsaw: cannot read script %s: %s\n", options->scriptFile.c_str(),
                         error.c_str());
            return 2;
        }
        auto parsed = parseScript(text, error);
        if (!parsed) {
            std::fprintf(stderr, "jigsaw: %s: %s\n", options->scriptFile.c_str(), error.c_str());
            return 2;
        }
        script = std::move(*parsed);
    }
    engine::Log::setStderrLevel(options->verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    if (!options->traceFile.empty() && !engine::Trace::openFile(options->traceFile)) return 2;
    if (options->seed) engine::Random::shared().seed(*options->seed);

    // The pool's threads start before the GL driver and the audio library load on threads of their
    // own: made during a library's load, a thread waits for it (the loader's lock).
    engine::WorkerPool::shared().startAll();
    auto* d = engine::Director::getInstance();
    d->setFrameSize({float(options->width), float(options->height)});
    auto platform = createPlatform(*options);
    times.window = steadyMs();
    // Without a window the game runs on the virtual clock, as --headless asks (sounds are silent too).
    const bool noWindow = !options->headless && !platform->realTime();
    const bool attract = noWindow && !options->seconds && options->scriptFile.empty() &&
                         options->screenshots.empty() && !options->demo && options->recordFile.empty();
    if (noWindow) options->headless = true;
    // A screenshot run asks for pictures, not for a game left running: it ends after its last one.
    if (!options->screenshots.empty() && !options->seconds && options->scriptFile.empty() && !options->demo &&
        options->recordFile.empty()) {
        double last = 0;
        for (const auto& shot : options->screenshots)
            last = std::max(last, shot.at);
        options->seconds = last;
    }
    if (attract) {
        options->seconds = kAttractSeconds;
        std::fputs(kAttractStart, stderr);
    }
    configure(*options);
    d->setSceneListener([d](engine::Scene* scene) {
        ENGINE_LOGI("runner", "scene %s at %.2f s", sceneName(scene).c_str(), d->getTotalTime());
    });
    Runner runner(*options, std::move(script), std::move(platform));
    runner.setLaunchTimes(times);
    int rc = runner.run(launch);
    if (attract) std::fputs(kAttractEnd, stderr);
    engine::Director::reset();
    // The audio device closes before the platform (and SDL with it) goes.
    engine::AudioEngine::end();
    if (!engine::Trace::close() && rc == 0) rc = 1;
    return rc;
}

} // namespace desktop
