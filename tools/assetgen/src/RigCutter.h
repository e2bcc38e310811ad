// RigCutter: splits one character's artwork into the parts its skeleton moves, so that every pixel
// belongs to exactly one part. A part is cut across the narrowest section between it and its parent (a
// limb where it meets the body); the joint sits in the middle of that cut and its cap, the parent's
// pixels round the joint, lets the part turn without opening a gap or showing anything twice.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

class RigCutter {
public:
    /// Pixel coordinates of the artwork (y down).
    struct Cut {
        int part = -1, parent = 0;
        double jointX = 0, jointY = 0; ///< where the part turns, the middle of its cut
        double capRadius = 0;          ///< the cap's disc round the joint
        double footY = 0;              ///< legs: the lowest row (plus one)
    };
    static constexpr int kBody = 0;

    /// Borrows a square artwork surface; everything opaque starts as the body.
    explicit RigCutter(cairo_surface_t* art);

    /// Cuts the limb round (seedX, seedY) off whichever part holds it: where, walking out from the seed
    /// (at least `dMin` pixels), the limb widens into its parent or grows much wider than `width`, or
    /// at `reach`. A part of fewer than `minPixels` is not cut.
    [[nodiscard]] bool cutLimb(double seedX, double seedY, double dMin, double reach, double width, Cut& out,
                               int minPixels = 12);
    /// Cuts the disc of radius r round (cx, cy) off the part holding its centre; it turns about its
    /// centre, so turning shows no gap either. With `orphans`, pieces of the parent that hung on the disc
    /// alone (a snout beyond its rim) go with it.
    [[nodiscard]] bool cutDisc(double cx, double cy, double r, Cut& out, int minPixels = 12,
                               bool orphans = false);
    /// The leftmost solid pixel of a part on a row, -1 when the row has none.
    [[nodiscard]] int leftmost(int part, int y) const;
    /// Cuts the body's legs below the hip row: one per group of feet standing apart (at most four,
    /// front to back), each followed up from its foot until it widens into the body.
    [[nodiscard]] std::vector<Cut> cutLegs(double hipY);

    [[nodiscard]] int size() const { return m_px; }
    [[nodiscard]] int partAt(int x, int y) const;
    /// Whether the artwork is opaque (alpha at or above one half) at a pixel inside it.
    [[nodiscard]] bool opaque(int x, int y) const { return alpha(x, y) >= 128; }
    /// The artwork's alpha at a pixel inside it.
    [[nodiscard]] uint8_t alphaAt(int x, int y) const { return alpha(x, y); }
    /// Labels in use: the body and every part cut so far.
    [[nodiscard]] int partCount() const { return m_next; }
    /// The artwork's pixels of one part (a new square surface, caller owns it).
    [[nodiscard]] cairo_surface_t* image(int part) const;
    /// The parent's and the part's own pixels inside the cut's cap disc (a new square surface, caller owns
    /// it), and those of the `inner` parts (cut off this one later) along their border with the parent.
    [[nodiscard]] cairo_surface_t* capImage(const Cut& cut, const std::vector<int>& inner = {}) const;

private:
    template <class Accepts> void moveDetachedPieces(int part, Accepts accepts);
    void absorbOrphans(int parent, int part);
    void absorbRim(int parent, int part, double cx, double cy, double reach);
    [[nodiscard]] uint8_t alpha(int x, int y) const { return m_data[y * m_stride + x * 4 + 3]; }
    [[nodiscard]] bool solid(int x, int y, int part) const {
        return x >= 0 && y >= 0 && x < m_px && y < m_px && m_label[idx(x, y)] == part && alpha(x, y) >= 128;
    }
    [[nodiscard]] std::size_t idx(int x, int y) const { return static_cast<std::size_t>(y) * m_px + x; }

    int m_px = 0, m_stride = 0;
    const unsigned char* m_data = nullptr;
    std::vector<int16_t> m_label; // -1 where the artwork is empty
    int m_next = 1;
};

} // namespace assetgen
