// The action manager: every running action with its target, stepped once a frame.
#include "engine/action_manager.h"

#include "engine/director.h"
#include "engine/node.h"

#include <algorithm>

namespace engine {

// Keeps the actions in m_entries and each target's pause flag in m_targets, and update() steps
// those that are due. Since step() and stop() may call back into the manager, a removal sets the
// entry's flag before it calls stop(), and lookups skip flagged entries. While update() runs, the
// remove calls leave flagged entries in place, and update() erases them after its loop. `paused`
// counts only for a target not yet in m_targets; a known one keeps its flag.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, inserted] = m_targets.try_emplace(target);
    if (inserted) it->second.paused = paused;
    Entry e{RefPtr<Action>(action), target, Director::getInstance()->getTotalFrames()};
    m_entries.push_back(std::move(e));
    // Comes after the entry is stored, so a call back into the manager from here already finds the
    // action.
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : m_entries) {
        if (!e.removed && e.action.get() == action) {
            e.removed = true;
            // stop() may change m_entries, so this reference keeps the action alive without
            // relying on the entry.
            RefPtr<Action> keep = e.action;
            keep->stop();
            break;
        }
    }
    if (!m_updating) std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& e : m_entries) {
        if (!e.removed && e.target == target && e.action->getTag() == tag) {
            removeAction(e.action.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // Collected first and stopped after the loop: a stop() that adds or removes actions would
    // otherwise change m_entries in the middle of the walk.
    std::vector<RefPtr<Action>> stopped;
    for (auto& e : m_entries) {
        if (!e.removed && e.target == target) {
            e.removed = true;
            stopped.push_back(e.action);
        }
    }
    m_targets.erase(target);
    for (auto& a : stopped)
        a->stop();
    if (!m_updating) std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (auto& e : m_entries)
        if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return size_t(std::count_if(m_entries.begin(), m_entries.end(),
                                [&](const Entry& e) { return !e.removed && e.target == target; }));
}

void ActionManager::pauseTarget(Node* target) {
    m_targets[target].paused = true;
}
void ActionManager::resumeTarget(Node* target) {
    m_targets[target].paused = false;
}

void ActionManager::update(float dt) {
    m_updating = true;
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // An action added in frame 10 is passed over in frame 10 and takes its first step in frame
        // 11.
        if (m_entries[i].removed || m_entries[i].addedFrame >= frame) continue;
        auto ts = m_targets.find(m_entries[i].target);
        if (ts != m_targets.end() && ts->second.paused) continue;
        // Keep both alive: the step may remove the target from the scene or stop this action.
        RefPtr<Action> action = m_entries[i].action;
        RefPtr<Node> target(m_entries[i].target);
        action->step(dt);
        // The step may have cleared the list or removed this action, and its stop() has then
        // already been called.
        if (i < m_entries.size() && !m_entries[i].removed && action->isDone()) {
            m_entries[i].removed = true;
            action->stop();
        }
    }
    m_updating = false;
    std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
}

void ActionManager::clear() {
    // Taken out first, so that a stop() calling back finds an empty manager and cannot disturb
    // this loop.
    auto entries = std::move(m_entries);
    m_entries.clear();
    m_targets.clear();
    for (auto& e : entries)
        if (!e.removed) e.action->stop();
}

} // namespace engine
