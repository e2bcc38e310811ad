// The desktop runner: launches the game, feeds it script input frame by frame and writes the trace.
#pragma once

#include "demo.h"
#include "options.h"
#include "script.h"
#include "script_player.h"
#include "video_recorder.h"

#include "engine/platform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

class Runner {
public:
    Runner(Options options, std::vector<ScriptLine> script, std::unique_ptr<engine::Platform> platform);

    /// Runs until quit, --seconds, or the window closes. Returns the process exit code.
    int run(const std::function<void()>& launch);

    /// Advances one frame: due script lines, events, the director's frame, screenshots.
    /// False when the run should end.
    bool frame();
    double clock() const { return m_clock; }
    /// Wall and process CPU time (ms) the demo player spent in the last frame looking at the scene
    /// (dumping it and choosing what to touch): not the game's own work, so benchmarks leave it out.
    double lastLookWallMs() const { return m_lookWallMs; }
    double lastLookCpuMs() const { return m_lookCpuMs; }

    /// Steady-clock milliseconds of the launch's steps, for --stop-at-scene's line.
    struct LaunchTimes {
        double main = 0, window = 0, launched = 0, firstFrame = 0, longestFrame = 0;
        // The latest frame before the scene showed: how long it took and when it began.
        double lastFrame = 0, lastFrameStart = 0;
    };
    void setLaunchTimes(const LaunchTimes& t) { m_launch = t; }

private:
    void fireDue(double now, bool afterFrame);
    void writeDump(const std::string& file);
    /// Queues an input line that the demo made, in time order among those not yet due.
    void addInput(ScriptLine line);
    /// --stop-at-scene: after each frame is shown, ends the run with the launch's line once it drew that
    /// scene.
    void noteLaunchFrame(double start);

    Options m_options;
    std::vector<ScriptLine> m_inputs, m_outputs;
    size_t m_nextInput = 0, m_nextOutput = 0;
    std::unique_ptr<engine::Platform> m_platform;
    ScriptPlayer m_player;
    double m_clock = 0;
    bool m_quit = false;
    bool m_outputFailed = false; // a dump could not be written: the run fails
    std::unique_ptr<DemoPlayer> m_demo;
    std::unique_ptr<VideoRecorder> m_recorder;
    uint64_t m_frame = 0;
    double m_lookWallMs = 0, m_lookCpuMs = 0;
    LaunchTimes m_launch;
};

/// The steady clock in milliseconds (the same clock in every process of the machine).
double steadyMs();

/// The whole runner: options, script, launch, loop. Used by main().
int runMain(int argc, char** argv, const std::function<void(const Options&)>& configure,
            const std::function<void()>& launch);

} // namespace desktop
