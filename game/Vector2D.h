// CVector2D: a float point or displacement of the playfield's collision geometry.
#pragma once

#include <cmath>

// Apart from Length and Normalize, every operation is constexpr, so vectors can be built and
// combined at compile time.
struct CVector2D {
    float x = 0.0f;
    float y = 0.0f;

    constexpr CVector2D() = default;
    constexpr CVector2D(float px, float py) : x(px), y(py) {}

    constexpr CVector2D operator+(const CVector2D& o) const { return {x + o.x, y + o.y}; }
    constexpr CVector2D operator-(const CVector2D& o) const { return {x - o.x, y - o.y}; }
    constexpr CVector2D operator-() const { return {-x, -y}; }
    // Only the vector-times-scalar order exists, so write v * s, not s * v.
    constexpr CVector2D operator*(float s) const { return {x * s, y * s}; }
    constexpr CVector2D& operator+=(const CVector2D& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    // The comparison is exact float equality: -0.0f equals 0.0f, and a NaN component makes a
    // vector unequal to itself.
    constexpr bool operator==(const CVector2D&) const = default;

    constexpr float Dot(const CVector2D& o) const { return x * o.x + y * o.y; }
    // This skips the square root, so compare it against a squared distance: (3,4) gives 25, where
    // Length gives 5.
    constexpr float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // A zero vector stays as it is.
    void Normalize() {
        const float length = Length();
        if (length > 0.0f) {
            x /= length;
            y /= length;
        }
    }
    constexpr bool IsZero() const { return x == 0.0f && y == 0.0f; }
};
