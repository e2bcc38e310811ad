// AnimalTable: emoji choices follow the nearest flat artwork; animals without an emoji of their own
// get a face on a recoloured body of a similar build (deer on a goat, lion on a cat, and so on).
#include "AnimalTable.h"

#include <algorithm>

namespace assetgen {

namespace {

// Builds the animals' table once and answers look-ups from it. The first call of all() runs
// makeTable, which lists the rows and then sets the tints that two of them need; later calls
// return the same vector, so references handed out stay valid while the program runs. byNumber
// turns a picture number into an index, which works only while the rows stand in number order
// without gaps. footOffset reads a row's stage position and scale and works out how far the
// artwork must shift to stay inside the picture.
std::vector<AnimalInfo> makeTable()
{
    using V = std::vector<std::string>;
    // Values are matched to AnimalInfo's fields by position, up to the animation names; the fields
    // after those keep their defaults, so a new field in the middle of the struct would shift
    // every row. The three numbers before the names are the second animal's factor and position:
    // 0.45, 390, 365 for the camel, all 0 for animals that stand alone. Animation names are
    // matched case exact, so Idle_EB, Idle_Eb and idel2 must stay as spelled.
    std::vector<AnimalInfo> t = {
        {1, "camel", "camel", "1f42b", 0, 1, 1, "", {0.13, 0.22, 0.15}, 1, 0.75, 700, 280, 0.45, 390, 365,
         V{"Idle", "Idle_EB", "Walk", "Sit", "Sit_Ideal", "Sit_Ideal_EB", "Stand_Up"}},
        {2, "cat", "cat", "1f408", 0, 1, 1, "", {0.22, 0.33, 0.19}, 2, 1.8, 580, 70, 0, 0, 0,
         V{"Idle", "Idle_Happy_EB", "Idle_Happy", "Idle_EB", "Tap2", "Tap"}},
        {3, "chameleon", "chameleon", "1f98e", 70, 1.2, 1, "", {0.2, 0.12, 0.15}, 5, 1.0, 520, 195, 0, 0, 0,
         V{"Idle", "Idle_EB", "Tap"}},
        {4, "cow", "cow", "1f404", 0, 1, 1, "", {0.17, 0.33, 0.2}, 4, 0.85, 580, 80, 0, 0, 0,
         V{"Idle", "Idle_EB", "Tap2", "Tap"}},
        {5, "deer", "deer", "1f999", 0, 1, 1, "1f98c", {0.17, 0.16, 0.2}, 3, 1.0, 600, 90, 0, 0, 0,
         V{"Idle", "Idle_EB", "Walk", "jump"}},
        {6, "dog", "dog", "1f415", 0, 1, 1, "", {0.2, 0.2, 0.18}, 7, 0.9, 100, -10, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap2", "Tap", "Jump"}},
        {7, "elephant", "elephant", "1f418", 0, 1, 1, "", {0.2, 0.35, 0.24}, 3, 0.9, 665, 175, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap2", "Tap"}},
        {8, "fox", "fox", "1f415", -8, 1.9, 1.05, "1f98a", {0.2, 0.2, 0.24}, 5, 1.5, 535, 115, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Speak", "Tap"}},
        {9, "giraffe", "giraffe", "1f992", 0, 1, 1, "", {0.25, 0.12, 0.14}, 1, 0.7, 745, 215, 0.6, 390, 315,
         V{"Idle", "Idle_Eb", "Idle2_EB", "Idle2", "Anim"}},
        {10, "goat", "goat", "1f410", 0, 1, 1, "", {0.2, 0.3, 0.2}, 4, 1.7, 550, 100, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap2", "Tap", "Tap3"}},
        {11, "gorilla", "gorilla", "1f9a7", 0, 0.08, 0.4, "1f98d", {0.5, 0.28, 0.27}, 6, 0.65, 580, 100, 0, 0,
         0, V{"Idle", "Idle_EB", "idel2_EB", "idel2", "idel3", "idel4", "idel5", "idel6"}},
        {12, "grasshopper", "grasshopper", "1f997", 95, 1.3, 1, "", {0.15, 0.45, 0.15}, 5, 1.0, 535, 70, 0, 0, 0,
         V{"Idle", "Idle_EB", "Anim", "Anim2"}},
        {13, "hedgehog", "hedgehog", "1f994", 0, 1, 1, "", {0.5, 0.55, 0.2}, 6, 1.4, 560, 70, 0, 0, 0,
         V{"Idle", "Idle_EB", "Anim", "Anim2"}},
        {14, "hippopotamus", "hippopotamus", "1f99b", 0, 1, 1, "", {0.2, 0.5, 0.2}, 2, 1.12, 530, 80, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Jump", "Tap", "Tap2"}},
        {15, "horse", "horse", "1f40e", 0, 1, 1, "", {0.2, 0.2, 0.17}, 5, 1.3, 580, 100, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap", "Tap2"}},
        {16, "jaguar", "jaguar", "1f406", 0, 1, 1, "", {0.15, 0.5, 0.17}, 4, 0.8, 600, 100, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap_1", "Tap_2"}},
        {17, "kangaroo", "kangaroo", "1f998", 0, 1, 1, "", {0.2, 0.25, 0.15}, 5, 1.3, 535, 100, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap"}},
        {18, "lemur", "lemur", "1f412", 0, 0.12, 1.25, "", {0.22, 0.28, 0.2}, 3, 1.0, 600, 100, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap"}},
        {19, "lion", "lion", "1f408", -5, 0.9, 0.95, "1f981", {0.22, 0.33, 0.26}, 2, 1.8, 570, 50, 0, 0, 0,
         V{"Idle", "Idle_Eb", "movement"}},
        {20, "llama", "llama", "1f999", 0, 1, 1, "", {0.15, 0.15, 0.14}, 2, 0.46, 580, 80, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap"}},
        {21, "monkey", "monkey", "1f412", 0, 1, 1, "", {0.22, 0.28, 0.2}, 4, 1.27, 755, 80, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Tap", "Swing_Start", "Swing_Loop", "Swing_End"}},
        {22, "raccoon", "raccoon", "1f408", 0, 0.05, 0.75, "1f99d", {0.22, 0.3, 0.25}, 1, 1.0, 600, 200, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Down", "Left", "Right", "Up", "Tap"}},
        {23, "tiger", "tiger", "1f405", 0, 1, 1, "", {0.15, 0.45, 0.17}, 2, 1.5, 580, 80, 0, 0, 0,
         V{"Idle", "Idle_EB", "Idel_Dance_Movement", "Movement_Demo"}},
        {24, "turtle", "turtle", "1f422", 0, 1, 1, "", {0.12, 0.47, 0.15}, 6, 1.5, 560, 30, 0, 0, 0,
         V{"Idle", "Idle_Eb", "Idle2_Eb", "Idle2", "Walk", "Walk2", "Anim"}},
    };
    // Indices are picture numbers less one, so t[4] is animal 5; moving a row would tint the wrong
    // animal. In AnimalArtist a tint other than 0 takes the place of the row's hue, saturation and
    // lightness.
    t[4].tint = 0xb86b3c; // the deer: a llama's build in a deer's coat
    t[7].tint = 0xf08a24; // the fox: a dog's build in a fox's coat
    return t;
}

} // namespace

const std::vector<AnimalInfo>& AnimalTable::all()
{
    static const std::vector<AnimalInfo> table = makeTable();
    return table;
}

// Numbers out of range give the nearest end of the table: 0 returns the camel and 99 the turtle.
// The 24 must grow with the table, or added rows cannot be reached.
const AnimalInfo& AnimalTable::byNumber(int number)
{
    const auto& t = all();
    return t[static_cast<size_t>(std::clamp(number, 1, 24) - 1)];
}

void AnimalTable::footOffset(const AnimalInfo& a, double& dx, double& dy)
{
    // Keep the whole animal inside the picture (x 178..978, y 70..704) with a small border.
    const double half = kStageHeight / 2;
    // The artwork is taken to be as wide as it is high, 300, so x is held to 338..818 and y, the
    // feet, to 85..384, which leaves 20 units above the animal's top.
    const double fx = std::clamp(a.stageX, 178 + half + 10, 978 - half - 10);
    const double fy = std::clamp(a.stageY, 85.0, 704 - kStageHeight - 20);
    // Dividing by stageScale turns design units into skeleton units, since the scene scales the
    // skeleton again. The dog at (100, -10) with scale 0.9 is moved to (338, 85), giving dx = 238
    // / 0.9, about 264.4, and dy = 95 / 0.9, about 105.6. An animal already inside gets 0, 0.
    dx = (fx - a.stageX) / a.stageScale;
    dy = (fy - a.stageY) / a.stageScale;
}

} // namespace assetgen
