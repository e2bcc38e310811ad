// TurnRoom: how much background a cut part would enclose if it turned about its joint, asked at many
// angles for one part. What stays still is summed once; each angle redraws only the squares the turned
// part (with its cap and the parts hung on it) can reach, so a limb costs its own size, not the artwork's.
#pragma once

#include "RigCutter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

class TurnRoom {
public:
    /// Sets up the test of `cut` turning with its cap and the parts hung on it (`carried`).
    TurnRoom(const RigCutter& cutter, const RigCutter::Cut& cut, const std::vector<int>& carried = {});

    /// Background pixels enclosed by the silhouette when the part turns by `degrees` (counter-clockwise,
    /// y up) about its joint and everything else stays, judged at about 160 pixels across as the
    /// verifier sees a character (a slit thinner than that shows no background), in full-size pixels.
    [[nodiscard]] long enclosed(double degrees) const;

private:
    /// A square of the coarse grid (inside its ring).
    [[nodiscard]] size_t cell(int bx, int by) const {
        return static_cast<size_t>(by + 1) * (m_cells + 2) + bx + 1;
    }
    int m_px = 0;
    int m_cell = 1, m_cells = 0; // full-size pixels per square of the coarse grid, squares per side
    double m_jointX = 0, m_jointY = 0;
    std::vector<uint8_t> m_still;   // per pixel: the alpha of what does not turn
    std::vector<uint8_t> m_turning; // per pixel of the box below: the alpha of what turns
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    std::vector<uint8_t> m_stillGrid; // the coarse grid with nothing turned over it
};

} // namespace assetgen
