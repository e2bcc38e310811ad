// AnimalTable: the 24 animals of the game with their artwork recipe, rig regions, stage placement and
// the animation names their skeletons must carry.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// A circle in the unit square of an emoji image (y down); r 0 means none.
struct UnitCircle {
    double cx = 0, cy = 0, r = 0;
};

/// A moving part some animals have besides legs, tail, head and ears.
enum class Extra { None, Neck, Trunk, Arms, Tongue };

/// Paint over (or instead of) the borrowed artwork, so that the animal is the one named.
enum class Coat { Emoji, Lion, Fox, Raccoon, Lemur, Chameleon };

struct AnimalInfo {
    int number = 0;                                ///< picture number, 1 to 24
    std::string key;                               ///< translation key, e.g. "hippopotamus"
    std::string english;                           ///< spoken and shown name
    std::string bodyEmoji;                         ///< code point file of the body artwork (empty: drawn)
    double hue = 0, saturation = 1, lightness = 1; ///< recolouring of the body
    std::string headEmoji;                         ///< a separate face drawn over the body, or empty
    UnitCircle head;                               ///< where the head sits on the body artwork
    int family = 1;                                ///< scenery routine 1 to 7
    double stageScale = 1;                         ///< the play scene's size factor for the animal
    double stageX = 0, stageY = 0;                 ///< the play scene's position of the animal (feet)
    double secondFactor = 0;                       ///< size factor of the second animal, 0 when there is none
    double secondX = 0, secondY = 0;
    std::vector<std::string> animations; ///< every animation name the game asks for, case exact
    unsigned tint = 0;                   ///< when set, the body takes this colour (0xRRGGBB) by brightness
    double hip = 0.7;                    ///< the line (unit y) below which the artwork is legs
    UnitCircle tail;                     ///< the tail's region, cut out as its own part
    /// Where the rig cuts the head off when that is not round the drawn head (r 0: the head's circle).
    UnitCircle headCut;
    std::vector<UnitCircle> ears; ///< ears, horns or antennae, moving with the head
    Extra extra = Extra::None;
    UnitCircle extraRegion; ///< neck, trunk or (near) arm; a second arm is mirrored across the middle
    Coat coat = Coat::Emoji;
    bool pairedArms = false; ///< arms on both sides (the extra region's mirror image is the other arm)
};

class AnimalTable {
public:
    static const std::vector<AnimalInfo>& all();
    static const AnimalInfo& byNumber(int number);
    /// On-screen height of a main animal, design units.
    static constexpr double kStageHeight = 300;
    /// Size of the artwork in skeleton units (it is scaled by stageScale on screen).
    static double skeletonSize(const AnimalInfo& a) { return kStageHeight / a.stageScale; }
    /// Where the artwork's feet stand in skeleton space, relative to the skeleton's origin: moved
    /// inwards where the game's position would put the animal outside the picture.
    static void footOffset(const AnimalInfo& a, double& dx, double& dy);
};

} // namespace assetgen
