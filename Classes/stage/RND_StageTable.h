// The solved-picture stage's tables: where each picture's animal stands and how big, which scenery it
// gets, how often its idle changes, and the scenery routines' files and moving elements.
#pragma once

#include "engine/types.h"

namespace rnd {

inline constexpr int kPictures = 24;

/// Size factor of the main pair, by picture number (entry 0 unused).
inline constexpr float kAnimalScale[kPictures + 1] = {
    0.f,  0.75f, 1.8f, 1.0f, 0.85f, 1.0f, 0.9f, 0.9f,  1.5f,  0.7f, 1.7f, 0.65f, 1.0f,
    1.4f, 1.12f, 1.3f, 0.8f, 1.3f,  1.0f, 1.8f, 0.46f, 1.27f, 1.0f, 1.5f, 1.5f,
};

/// Where the main animal stands, design units, by picture number (entry 0 unused).
inline constexpr engine::Vec2 kAnimalPosition[kPictures + 1] = {
    {0, 0},     {700, 280}, {580, 70},  {520, 195}, {580, 80},  {600, 90}, {100, -10}, {665, 175}, {535, 115},
    {745, 215}, {550, 100}, {580, 100}, {535, 70},  {560, 70},  {530, 80}, {580, 100}, {600, 100}, {535, 100},
    {600, 100}, {570, 50},  {580, 80},  {755, 80},  {600, 200}, {580, 80}, {560, 30},
};

/// The scenery routine (1 to 7) of each picture.
inline constexpr int kSceneryRoutine[kPictures + 1] = {
    0, 1, 2, 5, 4, 3, 7, 3, 5, 1, 4, 6, 5, 6, 2, 5, 4, 5, 3, 2, 2, 4, 1, 2, 6,
};

/// Seconds between two runs of the idle chooser; 0 means every frame.
inline constexpr float kIdleInterval[kPictures + 1] = {
    0,    0,    0,    2.5f, 2.0f, 0,    2.5f, 2.5f, 2.5f, 2.5f, 2.0f, 2.0f, 2.0f,
    2.0f, 2.5f, 1.8f, 2.0f, 1.8f, 2.0f, 2.0f, 2.0f, 2.5f, 2.5f, 2.0f, 2.0f,
};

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
inline constexpr IdlePair kIdlePairs[kPictures + 1] = {
    {},
    {},
    {},
    {"Idle_EB", "Idle"},
    {"Idle", "Idle_EB"},
    {},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {},
    {"Idle_Eb", "Idle"},
    {},
    {"Idle_EB", "Idle"},
    {"Idle_EB", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {"Idle_Eb", "Idle"},
    {},
    {"Idle_EB", "Idle"},
    {},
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
