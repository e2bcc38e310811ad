// The game's application object: launch (device class, design resolution, start settings, silent music,
// language, analytics, first host calls, splash), background and foreground.
#pragma once

#include "engine/application.h"
#include "engine/director.h"

#include <string>

class AppDelegate : public engine::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop and pauses the music and every effect.
    void applicationDidEnterBackground() override;
    /// Starts the frame loop again and resumes the music and the effects.
    void applicationWillEnterForeground() override;

    /// The language number of the device's language (13 when the game does not know it).
    int getCurrentLanguageID() const;
    /// The same as getCurrentLanguageID.
    int getCurrentLanguage() const;
    /// Asks the engine's activity to show a full-screen ad.
    void ShowFullScreenAd();

    /// Whether a screen of w x h pixels is a small classic phone screen (sets isIphone at launch).
    static bool IsClassicPhoneScreen(float w, float h);
};
