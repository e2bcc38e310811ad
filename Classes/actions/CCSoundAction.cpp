// Sound inside an action sequence: started with the action, stopped with it.
#include "actions/CCSoundAction.h"

#include "engine/audio.h"

using namespace engine;

// Ties one sound effect to the life of a timed action: starting the action plays the file and
// keeps the id that stopping needs. A failed init gives null.
RefPtr<CCSoundAction> CCSoundAction::create(const std::string& fileName, float duration) {
    RefPtr<CCSoundAction> action(new CCSoundAction());
    if (!action->init(fileName, duration)) return nullptr;
    return action;
}

bool CCSoundAction::init(const std::string& fileName, float duration) {
    if (!initWithDuration(duration)) return false;
    m_fileName = fileName;
    return true;
}

void CCSoundAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_effectID = AudioEngine::getInstance()->playEffect(m_fileName, false);
}

void CCSoundAction::stop() {
    ActionInterval::stop();
    AudioEngine::getInstance()->stopEffect(m_effectID);
}

RefPtr<Action> CCSoundAction::reverse() const {
    return create(m_fileName, m_duration);
}

// Builds a fresh action from name and duration only, so the copy has no effect id until it is
// started itself.
RefPtr<Action> CCSoundAction::clone() const {
    return create(m_fileName, m_duration);
}
