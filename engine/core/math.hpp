// Small value types for 2D work: vectors, colours and the helpers the story
// code uses to move a value towards a goal. Angles are degrees, colours are
// RGBA with components from 0 to 1.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
/// Linear interpolation with the fraction clamped to [0, 1].
inline float lerpClamped(float a, float b, float t) { return lerp(a, b, clamp01(t)); }

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    static Vec2 lerp(Vec2 a, Vec2 b, float t) {
        t = clamp01(t);
        return a + (b - a) * t;
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3&) const = default;
    Vec2 xy() const { return {x, y}; }
    static Vec3 lerp(Vec3 a, Vec3 b, float t) {
        t = clamp01(t);
        return a + (b - a) * t;
    }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vec4&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static Color lerp(Color x, Color y, float t) {
        t = clamp01(t);
        return {engine::lerp(x.r, y.r, t), engine::lerp(x.g, y.g, t), engine::lerp(x.b, y.b, t),
                engine::lerp(x.a, y.a, t)};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

/// A 2D affine transform: [a c tx; b d ty].
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 inverse() const {
        float det = a * d - b * c;
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        float r = degrees * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    /// Rotations about all three axes (degrees; z first, then x, then y), seen straight on: a
    /// turn about x or y foreshortens the flat picture, as a card tipped away from the viewer.
    static Affine2 trs(Vec2 t, Vec3 degrees, Vec2 s) {
        if (degrees.x == 0 && degrees.y == 0) return trs(t, degrees.z, s);
        const float k = 3.14159265358979f / 180.0f;
        float ca = std::cos(degrees.x * k), sa = std::sin(degrees.x * k);
        float cb = std::cos(degrees.y * k), sb = std::sin(degrees.y * k);
        float cg = std::cos(degrees.z * k), sg = std::sin(degrees.z * k);
        // The upper-left 2 x 2 of Ry * Rx * Rz: the picture's own plane projected on the screen.
        float m00 = cb * cg + sb * sa * sg, m01 = -cb * sg + sb * sa * cg;
        float m10 = ca * sg, m11 = ca * cg;
        return {m00 * s.x, m10 * s.x, m01 * s.y, m11 * s.y, t.x, t.y};
    }
};

/// A 3 x 3 rotation, rows first. Euler angles are degrees applied z first, then x, then y
/// (R = Ry * Rx * Rz), as Affine2::trs and a node's Euler angles take them.
struct Rotation3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static Rotation3 fromEuler(Vec3 degrees) {
        const float k = 3.14159265358979f / 180.0f;
        float ca = std::cos(degrees.x * k), sa = std::sin(degrees.x * k);
        float cb = std::cos(degrees.y * k), sb = std::sin(degrees.y * k);
        float cg = std::cos(degrees.z * k), sg = std::sin(degrees.z * k);
        Rotation3 r;
        r.m[0][0] = cb * cg + sb * sa * sg;
        r.m[0][1] = -cb * sg + sb * sa * cg;
        r.m[0][2] = sb * ca;
        r.m[1][0] = ca * sg;
        r.m[1][1] = ca * cg;
        r.m[1][2] = -sa;
        r.m[2][0] = -sb * cg + cb * sa * sg;
        r.m[2][1] = sb * sg + cb * sa * cg;
        r.m[2][2] = cb * ca;
        return r;
    }
    /// Euler angles of this rotation, each in (-180, 180]; x in [-90, 90].
    Vec3 toEuler() const {
        const float d = 180.0f / 3.14159265358979f;
        float sa = std::clamp(-m[1][2], -1.0f, 1.0f);
        float a = std::asin(sa);
        if (std::fabs(sa) > 0.99999f)  // looking straight along x: z folds into y
            return {a * d, std::atan2(-m[2][0], m[0][0]) * d, 0};
        return {a * d, std::atan2(m[0][2], m[2][2]) * d, std::atan2(m[1][0], m[1][1]) * d};
    }
    Rotation3 operator*(const Rotation3& o) const {
        Rotation3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    Rotation3 inverse() const {
        Rotation3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
        return r;
    }
};

}  // namespace engine
