// A timed action that plays one sound effect while its time runs, so a sound can sit at a fixed point of
// an action sequence; the sound is stopped when the action stops.
#pragma once

#include "engine/action.h"

#include <cstdint>
#include <string>

class CCSoundAction : public engine::ActionInterval {
public:
    /// A sound action for `fileName` lasting `duration` seconds; null when it cannot be set up.
    static engine::RefPtr<CCSoundAction> create(const std::string& fileName, float duration);

    /// Starts the timed action, then plays the file once and keeps its effect id.
    void startWithTarget(engine::Node* target) override;
    /// Stops the timed action, then the sound it started.
    void stop() override;
    /// The same sound for the same time (a sound has no backwards).
    engine::RefPtr<engine::Action> reverse() const override;
    /// Nothing happens while the time runs.
    void update(float) override {}

    /// The sound file handed to the effect player.
    virtual const std::string& getFileName() const { return m_fileName; }
    /// The effect player's id of the sound last started; 0 before the first start.
    virtual uint32_t getID() const { return m_effectID; }
    /// Sets the duration and keeps a copy of the file name.
    virtual bool init(const std::string& fileName, float duration);
    engine::RefPtr<engine::Action> clone() const override;

protected:
    CCSoundAction() = default;
    ~CCSoundAction() override = default;

private:
    std::string m_fileName;
    uint32_t m_effectID = 0;
};
