// Script input played into the director, as the runner plays it.
#include "script_player.h"

#include "engine/director.h"
#include "engine/log.h"

#include <map>

namespace desktop {

namespace {
// Slack on a drag's progress, so that rounding in the clock does not cost it one more frame at the
// end.
constexpr double kTimeEpsilon = 1e-6;

// Static inside the function, so the map exists at first use, even if an entry is set before main
// starts.
std::map<std::string, std::function<void(const std::string&)>>& hostEntries() {
    static std::map<std::string, std::function<void(const std::string&)>> entries;
    return entries;
}
} // namespace

void setHostEntry(const std::string& name, std::function<void(const std::string& text)> entry) {
    hostEntries()[name] = std::move(entry);
}

engine::Vec2 ScriptPlayer::toView(engine::Vec2 design) {
    return engine::Director::getInstance()->convertToUI(design);
}

// Has to run before the frame's own taps are played: those join m_pendingUps too and would lift in
// the frame they land in.
void ScriptPlayer::liftTaps() {
    auto* d = engine::Director::getInstance();
    for (auto& [id, at] : m_pendingUps)
        d->injectTouchesEnded({{id, at}});
    m_pendingUps.clear();
}

void ScriptPlayer::play(const ScriptLine& l) {
    using K = ScriptLine::Kind;
    auto* d = engine::Director::getInstance();
    switch (l.kind) {
    // Ids from 1 up keep taps and drags apart from each other and from down, move and up, which
    // share touch 0.
    case K::Tap: {
        int id = m_nextTouchId++;
        d->injectTouchesBegan({{id, toView(l.from)}});
        m_pendingUps.emplace_back(id, toView(l.from));
        break;
    }
    // Only queued here; advance sends its first touch. The start is the line's own time, not the
    // frame's, so a late frame does not delay the drag's end.
    case K::Drag: {
        int id = m_nextTouchId++;
        m_gestures.push_back({id, l.from, l.to, l.at, l.duration});
        break;
    }
    case K::Down:
        d->injectTouchesBegan({{0, toView(l.from)}});
        break;
    case K::Move:
        d->injectTouchesMoved({{0, toView(l.from)}});
        break;
    case K::Up:
        d->injectTouchesEnded({{0, toView(l.from)}});
        break;
    case K::Back:
        d->injectBackKey();
        break;
    case K::Host:
        if (auto it = hostEntries().find(l.method); it != hostEntries().end() && it->second)
            it->second(l.text);
        else
            ENGINE_LOGW("runner", "script line %d: no host entry %s in this program", l.line,
                        l.method.c_str());
        break;
    case K::Wheel:
        d->injectMouseWheel(toView(l.from), float(l.notches));
        break;
    case K::Screenshot:
    case K::Dump:
    case K::Quit:
        break; // the caller's: they need the frame drawn
    }
}

void ScriptPlayer::advance(double now) {
    auto* d = engine::Director::getInstance();
    for (auto it = m_gestures.begin(); it != m_gestures.end();) {
        Gesture& g = *it;
        // The first call only lands the touch, so even a drag of 0 seconds takes two calls.
        if (!g.began) {
            d->injectTouchesBegan({{g.id, toView(g.from)}});
            g.began = true;
            ++it;
            continue;
        }
        // At 4.25 a drag that began at 4 and lasts 0.5 has f = 0.5, which puts it at 500 on its
        // way from 400 to 600. A duration of 0 counts as finished and avoids the division.
        double f = g.duration > 0 ? (now - g.start) / g.duration : 1.0;
        if (f + kTimeEpsilon >= 1.0) {
            // Goes to the exact end point before lifting, since f may have passed 1 between
            // frames.
            d->injectTouchesMoved({{g.id, toView(g.to)}});
            d->injectTouchesEnded({{g.id, toView(g.to)}});
            it = m_gestures.erase(it);
            continue;
        }
        engine::Vec2 p = g.from + (g.to - g.from) * float(f);
        d->injectTouchesMoved({{g.id, toView(p)}});
        ++it;
    }
}

} // namespace desktop
