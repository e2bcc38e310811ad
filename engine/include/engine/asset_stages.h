// Asset files that arrive after launch. A browser page fetches the pack in stages (what the home screen
// needs first, the rest while it plays, one language's or one picture's files when they are chosen); on
// every other platform the whole pack is there from the start and every stage is ready. Screens ask
// before they load a stage's files and wait (without blocking a frame) while it is on its way.
#pragma once

#include <functional>
#include <string>

namespace engine {

class AssetStages {
public:
    enum class State { Ready, Loading, Failed };

    /// Where the stages come from: the page's loader. Without one, every stage is ready.
    struct Source {
        std::function<State(const std::string& stage)> state;
        /// Starts fetching a stage that is not ready (again, after a failure).
        std::function<void(const std::string& stage)> request;
    };
    static void setSource(Source source);

    static State state(const std::string& stage);
    static bool isReady(const std::string& stage) { return state(stage) == State::Ready; }
    /// Asks for a stage; nothing happens when it is ready or already on its way.
    static void request(const std::string& stage);
};

} // namespace engine
