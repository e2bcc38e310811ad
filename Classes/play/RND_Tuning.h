// Tuning constants and small helpers shared by the play scene's source files.
#pragma once

#include "Numbered.h"
#include "screen/ScreenFactors.h"

#include "engine/node.h"
#include "engine/sprite.h"

#include <cstdio>
#include <string>

namespace rnd {

inline constexpr const char* kTag = "RND";

using Factors = ScreenFactors;
inline Factors factors() {
    return screenFactors();
}

// Set-up and timers.
inline constexpr float kTouchOnAfterCut = 3.0f;
inline constexpr float kKeyBackAfter = 1.0f;
// What the set-up may spend drawing pieces in one frame; the rest follow in the next frames (hidden
// under the transition that brings the scene in), and all are drawn before the scene first shows. The
// time is what asking for them takes the engine thread; the pixels bound what GL must then fill before
// the frame shows, which on a software GL takes several times longer than the asking. The build frame
// takes half a screen of pieces, a replay's first frame the rest; a hidden frame, which still draws the
// scene going out, a quarter.
inline constexpr double kCutBudgetMs = 4.0;
inline constexpr double kBuildCutPixels = 1024.0 * 768.0 / 2;
inline constexpr double kHiddenCutPixels = 1024.0 * 768.0 / 4;
inline constexpr float kScatterWait = 0.5f;
inline constexpr float kScatterFlight = 1.0f;
inline constexpr float kScatterSpread = 400.f; // the scatter square's side, around (560, 384)
inline constexpr float kBreakSoundWait = 1.0f;
inline constexpr float kBreakSoundLength = 2.0f;
inline constexpr float kReplayDelay = 0.1f;
inline constexpr float kLeaveDelay = 0.4f;
inline constexpr float kLeaveFade = 1.0f;

// Buttons: swing, bounce, captions.
inline constexpr float kSwingAngle = 10.f;
inline constexpr float kSwingStep = 0.5f;
inline constexpr float kBounceStep = 0.2f;
inline constexpr float kBounceSquash = 0.75f;
inline constexpr int kButtonZ = 50;
inline constexpr int kCaptionZ = 30;
inline constexpr const char* kCaptionFont = "Big_Bottom_Typeface_Normal.ttf";
inline constexpr int kCaptionStroke = 3;
inline constexpr float kCaptionMargin = 2.f; // a swinging caption's nearest approach to the window's edge

struct ButtonSpec {
    const char* image;
    engine::Vec2 position;
    float before, after; // the swing's waits; no wait before when negative
};
inline constexpr ButtonSpec kButtons[5] = {
    {"Sticer_1.png", {75, 675}, -1.f, 2.0f}, {"Sticer_2.png", {75, 550}, 0.5f, 2.5f},
    {"Sticer_3.png", {75, 420}, 1.0f, 3.0f}, {"Sticer_4.png", {75, 290}, 1.5f, 2.0f},
    {"Sticer_5.png", {75, 160}, 2.0f, 2.5f},
};
enum ButtonIndex { kSolved = 0, kHint = 1, kPreview = 2, kReplay = 3, kNewImage = 4 };

struct CaptionSpec {
    int button;
    const char* key;
    float fontSize;
    engine::Vec2 position;
    float fitWidth;
};
inline constexpr CaptionSpec kCaptions[6] = {
    {kSolved, "solved", 35, {32, 30}, 100},   {kHint, "hint", 30, {45, 35}, 100},
    {kPreview, "preview", 40, {50, 25}, 110}, {kReplay, "replay", 35, {35, 28}, 110},
    {kNewImage, "new", 25, {45, 25}, 100},    {kNewImage, "image", 25, {45, 3}, 100},
};

// Preview.
inline constexpr float kPreviewGrow = 0.3f;
inline constexpr float kPreviewTouchBack = 0.5f;
inline constexpr float kPreviewPulseScale = 0.95f;
inline constexpr float kPreviewPulseStep = 0.5f;
inline constexpr float kPreviewPulseRest = 0.2f;

// Hint.
inline constexpr float kHintScale = 1.1f;
inline constexpr float kHintStep = 0.2f;
inline constexpr unsigned kHintPulses = 2;
inline constexpr float kHintTouchBack = 1.0f;

// Dragging: the finger moves a group only inside this band.
inline constexpr float kBandMinX = 150.f, kBandMaxX = 900.f;
inline constexpr float kBandMinY = 150.f, kBandMaxY = 648.f;
inline constexpr engine::Vec2 kParked{10000.f, 10000.f};

// Completion.
inline constexpr float kCheerPause = 3.0f;
inline constexpr float kGlideHome = 0.5f;
inline constexpr float kRewardAfterJoin = 1.5f;
inline constexpr float kRewardAfterSolve2x2 = 3.3f;
inline constexpr float kRewardAfterSolve = 5.0f;
inline constexpr float kSolveStagger = 0.5f;
inline constexpr float kSolveTouchBack = 5.5f;
inline constexpr unsigned char kDimmed = 100;
inline constexpr float kPlateAfterReward = 1.0f;
inline constexpr float kPlateFall = 1.0f;
inline constexpr float kPlateRise = 500.f;
inline constexpr float kNameVoiceLength = 5.0f;
inline constexpr const char* kNameFont = "Arial Rounded MT Bold";
inline constexpr float kNameFontSize = 70.f;
inline constexpr float kNameFitWidth = 170.f;

inline constexpr const char* kCheerFormats[12] = {
    "CLEVER_%d.mp3",    "CORRECT_%d.mp3",   "EXCELLENT_%d.mp3", "FABULOUS_%d.mp3",
    "FANTASTIC_%d.mp3", "lovely_%d.mp3",    "superb_%d.mp3",    "tarrific_%d.mp3",
    "too_good_%d.mp3",  "very_good_%d.mp3", "very_nice_%d.mp3", "wow_%d.mp3",
};
inline constexpr const char* kAnimalKeys[24] = {
    "camel",    "cat",   "chameleon", "cow",         "deer",     "dog",          "elephant", "fox",
    "giraffe",  "goat",  "gorilla",   "grasshopper", "hedgehog", "hippopotamus", "horse",    "jaguar",
    "kangaroo", "lemur", "lion",      "llama",       "monkey",   "raccoon",      "tiger",    "turtle",
};

inline bool validGridSide(int n) {
    return n == 2 || n == 3;
}

} // namespace rnd
