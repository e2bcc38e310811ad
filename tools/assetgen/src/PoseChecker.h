// PoseChecker: draws a character's poses from its skeleton files, whole and part by part (alpha only), and
// checks that it stays one body: one connected silhouette, no new holes and a steady area, no part drawn
// twice, idles that visibly move, and every part touching its parent.
#pragma once

#include "SkeletonPreview.h"

#include <array>
#include <string>
#include <vector>

namespace assetgen {

class PoseChecker {
public:
    /// The five checks, numbered as the failure lines name them.
    enum Check { OnePiece = 1, NoNewHoles = 2, NoOverlap = 3, IdleMoves = 4, Attached = 5 };
    /// Samples per animation besides the setup pose (its start, its end and the times between).
    static constexpr int kSamples = 12;

    struct Result {
        std::vector<std::string> failures; ///< one line per failing animation and check
        std::array<int, 6> perCheck{};     ///< failing animations per check (index 1 to 5)
    };
    /// Checks the setup pose and every named animation of a character; `label` names it in the lines.
    static Result check(const SkeletonPreview::Loaded& skeleton, const std::string& label,
                        const std::vector<std::string>& animations);
};

} // namespace assetgen
