// What the three menu screens (home, animal picker, piece-count chooser) have in common: single-item
// button menus and their gating, touch switched off and back on by a timer, the click sounds, the idle
// pulse and the pressed squash, the stored touch point, and every scene change through the round fade.
#pragma once

#include "screen/ScreenFactors.h"

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/menu.h"

#include <string>
#include <vector>

class MenuScreen : public engine::Layer {
public:
    /// Disables the menus this screen gates: they ignore touches while their items stay visible and keep
    /// animating.
    void Button_Off();
    /// Enables them again.
    void Button_On();
    /// The back key and the layer's touch handling on again.
    virtual void setTouchON();
    /// The click of the page arrows and the drop-down boxes.
    void Tap_Sound();
    /// The click of ordinary buttons.
    void Other_Sound();

    /// Moved only stores the point; ended stores it and logs it.
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

    /// The last touch location, in the layer's space.
    engine::Vec2 getTouchPoint() const { return m_touchPoint; }

protected:
    explicit MenuScreen(std::string logTag) : m_logTag(std::move(logTag)) {}

    static ScreenFactors factors() { return screenFactors(); }
    /// `factor` x `value` in double precision, narrowed to float, as the game applies its scale factors.
    static float times(double factor, float value) { return static_cast<float>(factor * value); }

    /// Puts `item` alone into a new menu at design point (x, y) and adds the menu at `z`. A gated menu
    /// follows Button_Off / Button_On.
    engine::Menu* addItemMenu(const engine::RefPtr<engine::MenuItem>& item, float x, float y, int z,
                              bool gated);
    /// Switches the layer's touch and back key off; with `seconds` > 0 setTouchON follows after that time.
    void touchOff(float seconds = 0.f);
    /// Stores the location of the first touch, converted to the layer's space.
    void storeTouch(const std::vector<engine::Touch*>& touches);

    /// An idle pulse for ever: to `big` in 0.2 s, back to `rest` in 0.1 s, then `wait` seconds.
    static engine::RefPtr<engine::RepeatForever> pulse(engine::Vec2 big, engine::Vec2 rest, float wait);
    /// The short squash of a pressed button: to `pressed` in `down` s, then to `rest` in `up` s.
    static engine::RefPtr<engine::Sequence> squash(engine::Vec2 pressed, engine::Vec2 rest, float down = 0.2f,
                                                   float up = 0.1f);
    /// The chooser's springy press: back-in to `pressed` in 0.2 s, bounce-out back to `rest` in 0.2 s.
    static engine::RefPtr<engine::Sequence> bounce(float pressed, float rest);

    /// Replaces the running scene with a newly built one through the round fade of `fade` seconds.
    static void changeScene(engine::RefPtr<engine::Scene> next, float fade);

    const std::string& logTag() const { return m_logTag; }

    engine::Vec2 m_touchPoint;

private:
    std::string m_logTag;
    std::vector<engine::Menu*> m_gated; // children of this layer
};
