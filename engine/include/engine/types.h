// Geometry and colour value types shared by every engine module.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

/// A point or a vector in 2D.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    // A default-made vector is (0, 0), because both fields carry initialisers.
    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares the floats exactly, with no tolerance, so two results that differ only by rounding
    // are unequal, and a NaN field makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2& o) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
};
using Point = Vec2;

/// Width and height.
struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const = default;
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

/// An axis-aligned rectangle given by its lower-left origin and size.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect& o) const = default;

    constexpr float getMinX() const { return origin.x; }
    // The far edge is derived, not stored, so moving the origin moves the whole rectangle. Nothing
    // reorders the edges: a negative width would put the maximum below the minimum, and the tests
    // below rely on minimum <= maximum.
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }

    /// Edges count as inside.
    constexpr bool containsPoint(const Vec2& p) const {
        // Two rectangles that share an edge both contain a point on it, and a rectangle of size
        // zero still contains its own origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    /// True when the rectangles overlap or touch along an edge or a corner.
    constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the result. The strict comparisons make
        // touching count: for x spans 0..10 and 10..20, 10 < 10 is false, so no gap is found.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    /// The smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const {
        // An empty rectangle is not skipped: joining a default Rect with (5, 5, 10, 10) gives (0,
        // 0, 15, 15), stretched to the origin.
        float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
        float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

/// Colour with three 8-bit channels.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B& o) const = default;
    // Only declared here, since the type is still incomplete inside its own body; the definitions
    // follow the struct.
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW;
};
// Being inline lets every source file that includes this header share one definition without a
// link error.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};

/// Colour with four 8-bit channels.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    // Not explicit, so a Color3B converts by itself wherever a Color4B is expected, fully opaque
    // unless an alpha is given.
    constexpr Color4B(Color3B c, uint8_t pa = 255) : r(c.r), g(c.g), b(c.b), a(pa) {}
    constexpr bool operator==(const Color4B& o) const = default;
};

/// Colour with four float channels in [0, 1].
struct Color4F {
    // The range is a convention: nothing here clamps values outside it. The default is opaque
    // white.
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr bool operator==(const Color4F& o) const = default;
};

/// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // (a, b) is where the x axis lands and (c, d) where the y axis lands. The defaults form the
    // identity.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// this after other: (this * other)(p) = this(other(p)).
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // The other's translation passes through this matrix before tx and ty are added, so order
        // matters. With a move by 10 in x and a doubling scale, move * scale takes x = 1 to 12,
        // while scale * move takes it to 22.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; identity is returned instead of
        // dividing by zero, so callers get no sign of it.
        if (det == 0.f) return identity();
        float inv = 1.f / det;
        // The translation is undone through the inverted matrix. For a = d = 2 and tx = 10, det is
        // 4, a becomes 0.5 and tx becomes -20 * 0.25 = -5, so x = 12 maps back to 1.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    /// The axis-aligned bounds of a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, since rotation or a flip can make any of them the extreme.
        // A quarter turn (a = 0, b = 1, c = -1, d = 0) takes (0, 0, 4, 2) to (-2, 0, 2, 4).
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        // Starts from a real corner rather than zero, which would drag the bounds out to the
        // origin.
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

} // namespace engine
