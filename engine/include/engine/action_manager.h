// Runs the actions of every node, frame by frame; pauses them with their target.
#pragma once

#include "engine/action.h"

#include <unordered_map>
#include <vector>

namespace engine {

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// Steps every running action; actions added during this call start stepping next frame.
    void update(float dt);
    void clear();

private:
    struct Entry {
        RefPtr<Action> action;
        Node* target;
        uint64_t addedFrame; // first step comes in the frame after the one it was added in
        bool removed = false;
    };
    struct TargetState {
        bool paused = false;
    };
    std::vector<Entry> m_entries;
    std::unordered_map<const Node*, TargetState> m_targets;
    bool m_updating = false;
};

} // namespace engine
