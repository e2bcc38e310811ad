// RigMotion: the animations of the generated characters, chosen by animation name and made from the
// bones a rig has (legs, tail, ears, neck, trunk, tongue, arms), so that "Walk" walks and "Sit" sits.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Key {
    double t, a, b;
    bool eased = true;
};

struct BoneTrack {
    std::vector<Key> rotate, translate, scale;
};

/// Bone name to its timelines.
using Animation = std::map<std::string, BoneTrack>;

/// What a rig has to move, by role; bone names as written in the skeleton.
struct RigRoles {
    double size = 0;               ///< artwork size, skeleton units
    std::vector<std::string> legs; ///< front to back
    std::vector<double> legLength; ///< hip to foot, skeleton units
    double legShare = 0;           ///< the legs' share of the outline's pixels
    std::vector<std::string> ears; ///< ears, horns, antennae
    std::vector<std::string> arms; ///< near arm first
    std::string tail, neck, trunk, tongue;
    double tailAway = 1; ///< scales tail turns: its sign swings the tip away from the body
    /// Scales every turn of a bone: the cut artwork leaves some parts little room to turn before they
    /// close a pocket of background or open their joint (1 where absent).
    std::map<std::string, double> turnScale;
    /// Bones that turn to one side only (1 counter-clockwise, -1 clockwise): the other side would close
    /// a pocket; their turns to that side are held at rest.
    std::map<std::string, int> turnSide;
    bool child = false; ///< the title's children (arms with hands, legs under a shirt)
};

/// The animation for a name (case-insensitive words: walk, jump, sit, swing, tap, idle, ...).
Animation motionFor(const std::string& name, const RigRoles& rig);

/// Bones other than root, body and head: what a real motion must move.
bool isLimbBone(const std::string& bone);

} // namespace assetgen
