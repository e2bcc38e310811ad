// The menu screens on the virtual clock, over the play fixture (asset pack, silent audio, trace in
// memory): taps in design units, the scene changes as they happen, and the main layer of a scene.
#pragma once

#include "play_fixture.h"

#include "engine/menu.h"

#include <string>
#include <vector>

namespace menu_test {

using engine::Vec2;

class MenuTest : public play_test::PlayTest {
protected:
    /// Runs a new scene of T (at once, or from the next frame when one runs); returns its main layer.
    template <class T> T* open() {
        auto scene = T::scene();
        auto* d = engine::Director::getInstance();
        if (d->getRunningScene()) {
            d->replaceScene(scene);
            step();
        } else {
            d->runWithScene(scene);
        }
        return running<T>();
    }
    template <class T> static T* running() {
        auto* s = engine::Director::getInstance()->getRunningScene();
        return s ? dynamic_cast<T*>(s->getMainLayer()) : nullptr;
    }
    static double now() { return engine::Director::getInstance()->getTotalTime(); }
    /// Runs for `seconds` more of game time.
    static void wait(double seconds) { runUntil(now() + seconds); }
    /// Runs until the running scene's main layer is a T (a transition in between), at most `limit` s.
    template <class T> static T* waitFor(double limit = 3.0) {
        const double end = now() + limit;
        while (!running<T>() && now() < end)
            step();
        return running<T>();
    }
    void back() {
        engine::Director::getInstance()->injectBackKey();
        step();
    }
    /// The screens that ran, in order, from the trace (transitions left out).
    static std::vector<std::string> screens() {
        std::vector<std::string> out;
        for (const auto& e : engine::Trace::events())
            if (e.value("kind", "") == "scene" && e.value("name", "") != "CCTransitionRoundFade")
                out.push_back(e.value("name", ""));
        return out;
    }
    /// Log lines written with exactly this text.
    int logged(const std::string& text) const {
        int n = 0;
        for (const auto& l : m_log)
            if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0 &&
                (l.size() == text.size() || l[l.size() - text.size() - 1] == ' '))
                ++n;
        return n;
    }
};

} // namespace menu_test
