// The solved-picture stage's tables: where each picture's animal stands and how big, which scenery it
// gets, how often its idle changes, and the scenery routines' files and moving elements.
#pragma once

#include "engine/types.h"

namespace rnd {

inline constexpr int kPictures = 24;

/// The second animal of pictures 1 and 9: its size factor and where it and its shadow stand.
struct SecondAnimal {
    int picture;
    double factor;
    engine::Vec2 shadow, animal;
    bool shadowIdleLoops;
};
inline constexpr SecondAnimal kSecondAnimals[2] = {
    {1, 0.45, {387, 362}, {390, 365}, false},
    {9, 0.6, {387, 312}, {390, 315}, true},
};

/// The pair form's fixed choice: a variant queued once, then a loop animation (null: a random pick).
struct IdlePair {
    const char* variant;
    const char* loop;
};

/// Each picture's stage in one row, by picture number (row 0 unused).
struct PictureStage {
    float animalScale;           // size factor of the main pair
    engine::Vec2 animalPosition; // where the main animal stands, design units
    int sceneryRoutine;          // the scenery routine, 1 to 7
    float idleInterval;          // seconds between two runs of the idle chooser; 0: every frame
    IdlePair idlePair;           // the pair form's fixed choice; none: a random pick
};
inline constexpr PictureStage kPictureStages[kPictures + 1] = {
    {0.f, {0, 0}, 0, 0.f, {}},                        // unused
    {0.75f, {700, 280}, 1, 0.f, {}},                  // 1
    {1.8f, {580, 70}, 2, 0.f, {}},                    // 2
    {1.0f, {520, 195}, 5, 2.5f, {"Idle_EB", "Idle"}}, // 3
    {0.85f, {580, 80}, 4, 2.0f, {"Idle", "Idle_EB"}}, // 4
    {1.0f, {600, 90}, 3, 0.f, {}},                    // 5
    {0.9f, {100, -10}, 7, 2.5f, {"Idle_Eb", "Idle"}}, // 6
    {0.9f, {665, 175}, 3, 2.5f, {"Idle_Eb", "Idle"}}, // 7
    {1.5f, {535, 115}, 5, 2.5f, {"Idle_Eb", "Idle"}}, // 8
    {0.7f, {745, 215}, 1, 2.5f, {}},                  // 9
    {1.7f, {550, 100}, 4, 2.0f, {"Idle_Eb", "Idle"}}, // 10
    {0.65f, {580, 100}, 6, 2.0f, {}},                 // 11
    {1.0f, {535, 70}, 5, 2.0f, {"Idle_EB", "Idle"}},  // 12
    {1.4f, {560, 70}, 6, 2.0f, {"Idle_EB", "Idle"}},  // 13
    {1.12f, {530, 80}, 2, 2.5f, {"Idle_Eb", "Idle"}}, // 14
    {1.3f, {580, 100}, 5, 1.8f, {"Idle_Eb", "Idle"}}, // 15
    {0.8f, {600, 100}, 4, 2.0f, {"Idle_Eb", "Idle"}}, // 16
    {1.3f, {535, 100}, 5, 1.8f, {"Idle_Eb", "Idle"}}, // 17
    {1.0f, {600, 100}, 3, 2.0f, {"Idle_Eb", "Idle"}}, // 18
    {1.8f, {570, 50}, 2, 2.0f, {"Idle_Eb", "Idle"}},  // 19
    {0.46f, {580, 80}, 2, 2.0f, {"Idle_Eb", "Idle"}}, // 20
    {1.27f, {755, 80}, 4, 2.5f, {"Idle_Eb", "Idle"}}, // 21
    {1.0f, {600, 200}, 1, 2.5f, {}},                  // 22
    {1.5f, {580, 80}, 2, 2.0f, {"Idle_EB", "Idle"}},  // 23
    {1.5f, {560, 30}, 6, 2.0f, {}},                   // 24
};

// Stage layout.
inline constexpr int kStageZ = 5;
inline constexpr int kSceneryZ = 5;
inline constexpr int kAnimalZ = 7;
inline constexpr int kCoverZ = 8;
inline constexpr engine::Vec2 kCoverAt{575, 385};
inline constexpr float kCoverFade = 1.0f;
inline constexpr engine::Vec2 kShadowOffset{3, 3};
inline constexpr float kFrameDelay = 0.1f;
inline constexpr int kLoopFrames = 10;
inline constexpr const char* kLeafFile = "LeafFullScreenAlways(Small).plist";

// Reactions.
inline constexpr float kTapBusy = 2.5f;
inline constexpr float kLongTapBusy = 3.0f;
inline constexpr float kWalkBusy = 6.6f;
inline constexpr float kSecondCamelWalkBusy = 9.1f;
inline constexpr float kSitBusy = 15.f;
inline constexpr float kWalkStart = 0.1f;
inline constexpr float kWalkLeg = 3.0f;
inline constexpr float kWalkOut = 800.f;
inline constexpr float kWalkPause = 0.5f;
inline constexpr float kSecondCamelPause = 3.0f;
inline constexpr float kCamelStepsWait = 0.5f;
inline constexpr float kCamelStepsLength = 2.0f;
inline constexpr float kCamelStepsGap = 6.0f;
inline constexpr float kSecondCamelStepsGap = 5.5f;
inline constexpr float kStandUpSoundLength = 2.0f;

/// What a tapped animal does.
enum class ReactionKind {
    Tap,       // plays its animation (and sound) in place
    Walk,      // walks out and back
    CamelWalk, // walks out and back to its own footsteps
    Sit,       // sits down and stands up again
    Swing,     // the monkey's swing
};
struct Reaction {
    ReactionKind kind;
    const char* sound = nullptr;
    const char* animation = nullptr;
    const char* otherAnimation = nullptr; // a walk with two: a draw of its own picks one
    float busy = kTapBusy;
};
/// A picture's reactions: a sound played before the choice (or none), then one of `count` reactions,
/// drawn from the random source when there are more than one. The draws, and their order, are the
/// game's: a seeded replay depends on them.
struct PictureReactions {
    const char* leadSound;
    int count;
    Reaction choices[5];
};
inline constexpr Reaction tap(const char* sound, const char* animation, float busy = kTapBusy) {
    return {ReactionKind::Tap, sound, animation, nullptr, busy};
}
inline constexpr PictureReactions kReactions[kPictures + 1] = {
    {nullptr, 0, {}},
    {nullptr, 2, {{ReactionKind::CamelWalk, nullptr, "Walk"}, {ReactionKind::Sit}}},
    {nullptr, 2, {tap("Cat Anim2.mp3", "Tap2"), tap("CatAnim.mp3", "Tap")}},
    {nullptr, 1, {tap("Chameleon.mp3", "Tap")}},
    {nullptr, 2, {tap("Cow tap.mp3", "Tap2"), tap("Cow tap.mp3", "Tap")}},
    {"Deer tap.mp3", 2, {{ReactionKind::Walk, nullptr, "Walk"}, tap(nullptr, "jump")}},
    {nullptr, 3, {tap("Dog 2.mp3", "Tap2"), tap("Dog 1.mp3", "Tap"), tap(nullptr, "Jump")}},
    {nullptr, 2, {tap("elephant-DANCE.mp3", "Tap2"), tap("elephant SHOUTING.mp3", "Tap")}},
    {nullptr, 2, {tap("Fox tap.mp3", "Speak"), tap("Fox tap.mp3", "Tap")}},
    {nullptr, 1, {tap("Giraffe tap.mp3", "Anim")}},
    {nullptr,
     3,
     {tap("Goat Movement.mp3", "Tap2"), tap("Goat.mp3", "Tap"), tap("Goat Movement.mp3", "Tap3")}},
    {nullptr,
     4,
     {tap("Gorilla jump.mp3", "idel3"), tap("Gorilla idel2_EB.mp3", "idel4"),
      tap("Gorilla idel2_EB.mp3", "idel5"), tap("Gorilla idel2_EB.mp3", "idel6")}},
    {nullptr, 2, {tap("grasshopher.mp3", "Anim"), tap("grasshopher.mp3", "Anim2")}},
    {nullptr, 2, {tap("Hedgehog Anim.mp3", "Anim"), tap("Hedgehog Anim2.mp3", "Anim2")}},
    {nullptr,
     3,
     {tap("Hippo jump.mp3", "Jump"), tap("Hippo Anim.mp3", "Tap"), tap("Hippo Anim.mp3", "Tap2")}},
    {nullptr, 2, {tap("Horse Movement.mp3", "Tap"), tap("Horse Movement_2.mp3", "Tap2")}},
    {nullptr, 2, {tap("Jaguar.mp3", "Tap_1"), tap("Jaguar.mp3", "Tap_2")}},
    {nullptr, 1, {tap("Kangaroo.mp3", "Tap")}},
    {nullptr, 1, {tap("Lemur touch.mp3", "Tap")}},
    {nullptr, 1, {tap("Lion movement.mp3", "movement")}},
    {nullptr, 1, {tap("Llama tap.mp3", "Tap")}},
    {nullptr, 2, {tap("Monkey.mp3", "Tap"), {ReactionKind::Swing}}},
    {nullptr, 1, {tap("Raccoon tap.mp3", "Tap")}},
    {nullptr,
     2,
     {tap("Tiger.mp3", "Idel_Dance_Movement", kLongTapBusy),
      tap("Tiger.mp3", "Movement_Demo", kLongTapBusy)}},
    // The turtle walks one time in five.
    {nullptr,
     5,
     {tap("Turtle.mp3", "Anim", kLongTapBusy),
      tap("Turtle.mp3", "Anim", kLongTapBusy),
      {ReactionKind::Walk, nullptr, "Walk", "Walk2"},
      tap("Turtle.mp3", "Anim", kLongTapBusy),
      tap("Turtle.mp3", "Anim", kLongTapBusy)}},
};

/// Which scenery picture a routine's file is, so each is kept in its own member.
enum class SceneryRole { Sky, Background, Water, Tree, Sand, Grass, Wall, Branch, Frame };

struct SceneryPicture {
    const char* file;
    SceneryRole role;
};

/// One scenery routine: its pictures bottom to top, where they stand, its moving element and the
/// book cover's wait.
struct SceneryRoutine {
    SceneryPicture pictures[5];
    int count;
    engine::Vec2 picturesAt;
    int framed;               ///< index of the picture that runs the frame loop, -1 for none
    const char* framePattern; ///< the loop's files, %d from 1 to 10
    int leaves;               ///< number of leaf emitters (0 or 2)
    engine::Vec2 leafAt[2];
    float coverWait;
};

inline constexpr SceneryRoutine kSceneryRoutines[8] = {
    {},
    {{{"Animation_Playarea_Puzzle1_sky.png", SceneryRole::Sky},
      {"Animation_Playarea_Puzzle1_bg.png", SceneryRole::Background},
      {"Animation_Playarea_Puzzle1_water.png", SceneryRole::Water}},
     3,
     {570, 385},
     2,
     "Animation_Playarea_water_%d.png",
     0,
     {},
     0.3f},
    {{{"Animation_Playarea_Puzzle2_sky.png", SceneryRole::Sky},
      {"Animation_Playarea_Puzzle2_grass.png", SceneryRole::Grass},
      {"Animation_Playarea_Puzzle2_tree.png", SceneryRole::Tree},
      {"Animation_Playarea_Puzzle2_tree_1.png", SceneryRole::Tree},
      {"Animation_Playarea_Puzzle2_tree_small.png", SceneryRole::Tree}},
     5,
     {570, 385},
     -1,
     nullptr,
     2,
     {{370, 550}, {850, 580}},
     0.3f},
    {{{"Animation_Playarea_Puzzle3_sky.png", SceneryRole::Sky},
      {"Animation_Playarea_Puzzle3_sand.png", SceneryRole::Sand},
      {"Animation_Playarea_Puzzle3_tree-1.png", SceneryRole::Tree},
      {"Animation_Playarea_Puzzle3_tree-2.png", SceneryRole::Tree},
      {"Animation_Playarea_Puzzle3_tree-3.png", SceneryRole::Tree}},
     5,
     {570, 385},
     -1,
     nullptr,
     2,
     {{430, 600}, {600, 600}},
     0.3f},
    {{{"Ainamation_Playarea_Puzzle4_sky.png", SceneryRole::Sky},
      {"Ainamation_Playarea_Puzzle4_grass.png", SceneryRole::Grass},
      {"Ainamation_Playarea_Puzzle4_wall.png", SceneryRole::Wall},
      {"Ainamation_Playarea_Puzzle4_branch.png", SceneryRole::Branch},
      {"Ainamation_Playarea_Puzzle4_tree.png", SceneryRole::Tree}},
     5,
     {570, 385},
     -1,
     nullptr,
     2,
     {{430, 600}, {620, 600}},
     0.3f},
    {{{"Animation_Playarea_Puzzle5_sand.png", SceneryRole::Sand},
      {"Animation_Playarea_Puzzle5_sky.png", SceneryRole::Sky},
      {"Animation_Playarea_Puzzle5_tree.png", SceneryRole::Tree}},
     3,
     {570, 385},
     -1,
     nullptr,
     0,
     {},
     0.3f},
    {{{"Animation_Playarea_Puzzle6_sand.png", SceneryRole::Sand},
      {"Animation_Playarea_Puzzle6_sky.png", SceneryRole::Sky},
      {"Animation_Playarea_Puzzle6_1.png", SceneryRole::Frame},
      {"Animation_Playarea_Puzzle6_tree.png", SceneryRole::Tree},
      {"Animation_Playarea_Puzzle6_tree_1.png", SceneryRole::Tree}},
     5,
     {570, 385},
     2,
     "Animation_Playarea_Puzzle6_%d.png",
     0,
     {},
     0.3f},
    {{{"Animation_Playarea_Puzzle7_sand.png", SceneryRole::Sand},
      {"Animation_Playarea_Puzzle7_grass.png", SceneryRole::Grass},
      {"Animation_Playarea_Puzzle7_sky.png", SceneryRole::Sky},
      {"Animation_Playarea_Puzzle7_1.png", SceneryRole::Frame}},
     4,
     {575, 385},
     3,
     "Animation_Playarea_Puzzle7_%d.png",
     0,
     {},
     0.5f},
};

} // namespace rnd
