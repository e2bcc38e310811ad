// AnimalTable: the 24 animals of the game with their artwork recipe, stage placement and the
// animation names their skeletons must carry.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// A circle in the unit square of an emoji image (y down).
struct UnitCircle {
    double cx = 0, cy = 0, r = 0;
};

struct AnimalInfo {
    int number = 0;                                ///< picture number, 1 to 24
    std::string key;                               ///< translation key, e.g. "hippopotamus"
    std::string english;                           ///< spoken and shown name
    std::string bodyEmoji;                         ///< code point file of the body artwork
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
