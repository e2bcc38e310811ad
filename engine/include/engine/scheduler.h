// Timers on targets, advanced by the director's frame time, and a thread-safe queue of work for the
// engine's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xfffffffeu;

    /// Adds or replaces the timer `key` of `target`. See Node::schedule.
    void schedule(Callback cb, const void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Fires due timers. A timer added while timers fire waits for the next frame.
    void update(float dt);

    /// Queues work for the start of the next frame; callable from any thread.
    void performFunctionInEngineThread(std::function<void()> fn);
    /// Runs queued work (the director calls this first in a frame).
    void runQueuedFunctions();

    /// Removes every timer and queued function.
    void clear();

private:
    struct Timer {
        Callback cb;
        const void* target;
        std::string key;
        double interval;
        double elapsed = 0.0;
        double delay;
        bool useDelay;
        unsigned repeat;
        unsigned timesExecuted = 0;
        bool runForever;
        bool removed = false;
        uint64_t generation;
    };
    struct TargetState {
        bool paused = false;
    };

    Timer* find(const std::string& key, const void* target);
    const Timer* find(const std::string& key, const void* target) const;

    std::vector<Timer> m_timers;
    std::unordered_map<const void*, TargetState> m_targets;
    bool m_updating = false;
    uint64_t m_generation = 0;

    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
};

} // namespace engine
