// The game on a headless GL context for benchmarks: the generated asset pack, silent audio, a temporary
// writable folder, the 1024 x 768 design area, and frames drawn as the runner draws them.
#pragma once

#include "engine/director.h"
#include "engine/gl_context.h"
#include "engine/renderer.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

class GameHarness {
public:
    /// `assets`: the asset pack's folder ("" for the pack of the build tree). Check ok().
    explicit GameHarness(const std::string& assets = "");
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    /// The command line the timing benchmarks share: `--cores N` / `--cpus LIST` pin the process (all CPUs
    /// when neither is given), any other word is the asset pack's folder. Null, with a line on stderr that
    /// names `bench`, when there is no headless GL context.
    static std::unique_ptr<GameHarness> fromCommandLine(const char* bench, int argc, char** argv);

    bool ok() const { return m_renderer && m_renderer->isValid(); }
    engine::HeadlessGLContext& context() { return *m_context; }
    engine::Renderer& renderer() { return *m_renderer; }
    const std::string& assets() const { return m_assets; }

    /// One frame of `dt` (timers, actions, drawing) and glFinish: its pixels are done when it returns.
    void frame(float dt = 1.f / 60.f);
    /// Frames until the game clock has advanced by `seconds`.
    void run(double seconds, float dt = 1.f / 60.f);
    /// A tap in design units: down in one frame, up in the next.
    void tap(float x, float y);
    /// Replaces the running scene with an empty one and lets the old one go (outside any measurement).
    void clearScene();

private:
    std::string m_assets;
    std::filesystem::path m_dataDir;
    std::unique_ptr<engine::HeadlessGLContext> m_context;
    std::unique_ptr<engine::Renderer> m_renderer;
};

} // namespace bench
