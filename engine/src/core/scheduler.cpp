// Timers keyed by (target, key). Times are summed in double precision and compared with a small
// tolerance, so that a 0.2 s timer stepped by 1/60 s fires in the twelfth frame, not the thirteenth.
#include "engine/scheduler.h"

#include "engine/director.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
constexpr int kMaxFiresPerFrame = 64;
} // namespace

Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) {
    for (auto& t : m_timers)
        if (!t.removed && t.target == target && t.key == key) return &t;
    return nullptr;
}

const Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) const {
    for (auto& t : m_timers)
        if (!t.removed && t.target == target && t.key == key) return &t;
    return nullptr;
}

void Scheduler::schedule(Callback cb, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (Timer* old = find(key, target)) old->removed = true;
    auto [it, inserted] = m_targets.try_emplace(target);
    if (inserted) it->second.paused = paused;
    Timer t;
    t.cb = std::move(cb);
    t.target = target;
    t.key = key;
    t.interval = std::max(0.f, interval);
    t.delay = std::max(0.f, delay);
    t.useDelay = delay > 0.f;
    t.repeat = repeat;
    t.runForever = repeat == kRepeatForever;
    // Timers count from the frame after the one they were made in.
    t.generation = Director::getInstance()->getTotalFrames();
    m_timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* t = find(key, target)) t->removed = true;
    if (!m_updating) std::erase_if(m_timers, [](const Timer& t) { return t.removed; });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : m_timers)
        if (t.target == target) t.removed = true;
    m_targets.erase(target);
    if (!m_updating) std::erase_if(m_timers, [](const Timer& t) { return t.removed; });
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
    m_targets[target].paused = true;
}
void Scheduler::resumeTarget(const void* target) {
    m_targets[target].paused = false;
}
bool Scheduler::isTargetPaused(const void* target) const {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.paused;
}

void Scheduler::update(float dt) {
    m_updating = true;
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    // Index loop: callbacks may add timers (which wait for the next frame) and so move the vector.
    for (size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].removed || m_timers[i].generation >= frame || isTargetPaused(m_timers[i].target))
            continue;
        m_timers[i].elapsed += dt;
        // A frame far longer than the interval (a host that slept) catches up a bounded number of
        // times and drops the rest, rather than looping for as long as the frame was.
        int catchUps = 0;
        while (!m_timers[i].removed && catchUps++ < kMaxFiresPerFrame) {
            Timer& t = m_timers[i];
            double due = t.useDelay ? t.delay : t.interval;
            if (t.interval == 0.0 && !t.useDelay) {
                due = 0.0;
            } else if (t.elapsed + kTimeEpsilon < due) {
                break;
            }
            float arg = t.useDelay ? float(t.delay) : (due == 0.0 ? dt : float(due));
            t.elapsed = due == 0.0 ? 0.0 : std::max(0.0, t.elapsed - due);
            t.useDelay = false;
            ++t.timesExecuted;
            if (!t.runForever && t.timesExecuted > t.repeat) t.removed = true;
            // An every-frame timer fires once a frame, also in the frame its delay runs out.
            const bool everyFrame = t.interval == 0.0;
            Callback cb = t.cb; // the callback may unschedule this timer or add others
            cb(arg);
            if (everyFrame || i >= m_timers.size()) break;
        }
        if (catchUps > kMaxFiresPerFrame && i < m_timers.size() && m_timers[i].interval > 0.0)
            m_timers[i].elapsed = std::fmod(m_timers[i].elapsed, m_timers[i].interval);
    }
    m_updating = false;
    std::erase_if(m_timers, [](const Timer& t) { return t.removed; });
}

void Scheduler::performFunctionInEngineThread(std::function<void()> fn) {
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(fn));
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(m_queueMutex);
        work.swap(m_queue);
    }
    for (auto& fn : work)
        fn();
}

void Scheduler::clear() {
    m_timers.clear();
    m_targets.clear();
    std::lock_guard lock(m_queueMutex);
    m_queue.clear();
}

} // namespace engine
