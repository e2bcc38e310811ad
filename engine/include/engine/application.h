// The base of the game's application object, which the platform calls at launch and around the background.
#pragma once

namespace engine {

/// The game's application object: the engine calls it at launch and around the background.
class Application {
public:
    virtual ~Application() {
        if (s_instance == this) s_instance = nullptr;
    }
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    static Application* getInstance() { return s_instance; }

protected:
    Application() { s_instance = this; }

private:
    static inline Application* s_instance = nullptr;
};

} // namespace engine
