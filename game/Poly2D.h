// CPoly2D: a small float outline with integer bounds and unit edge normals, its overlap tests and
// the swept collision of a moving outline against a resting one; the "POLY2D" binary reader.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/blit/pixel/Rect.h"
#include "game/CollisionMove.h"
#include "game/Vector2D.h"

class CFileStream;

// Edge i joins point i to point i + 1.
struct CPolyEdge {
    CVector2D normal;  // outward for a clockwise outline; (0, 1) for a zero-length edge
    float length = 0.0f;
};

class CPoly2D {
public:
    static constexpr uint32_t kMaxInsertedPoints = 25;
    static constexpr uint8_t kBinaryVersion = 7;
    static constexpr uint32_t kBinaryHeaderSize = 12;

    CPoly2D() = default;
    CPoly2D(const CPoly2D& other) { Copy(other); }
    CPoly2D& operator=(const CPoly2D& other) {
        if (this != &other) {
            Copy(other);
        }
        return *this;
    }
    CPoly2D(CPoly2D&& other) noexcept;
    CPoly2D& operator=(CPoly2D&& other) noexcept;
    ~CPoly2D() = default;

    // Inserts after point n (-1 or past the end appends). Nothing happens on a full outline or for a
    // copy of point n.
    void InsertPoint(float x, float y, int n);
    // Appends a copy of point 0 unless the outline is closed already.
    void Close();
    void Copy(const CPoly2D& other);
    // Frees the arrays and zeroes count and bounds.
    void Empty();
    // Replaces the points (any count) and rebuilds the derived data.
    void SetPoints(const CVector2D* source, uint32_t n);

    // Points relative to the outline.
    bool ContainsPoint(float x, float y) const;
    bool OverlapsCircle(float x, float y, float r) const;
    // The nearest edge within r of the point, or -1; its distance when asked.
    int FindFirstEdgeHit(const CVector2D& point, float r, float* distance) const;
    // This outline at posA against b at posB.
    bool Overlaps(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB) const;
    // This outline at posA moving by the move against b resting at posB; true when the hit improved.
    bool CollideMoving(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB, const CCollisionMove& move,
                       CCollisionHit& hit) const;
    void GetSweptBounds(const CVector2D& pos, const CCollisionMove& move, CRect& rect) const;

    // Reads the binary form; a failure leaves no points.
    [[nodiscard]] bool ReadBinary(CFileStream& stream);
    void WriteBinary(CFileStream& stream) const;

    uint32_t GetCount() const { return count; }
    const CVector2D& GetPoint(uint32_t i) const { return points[i]; }
    const CPolyEdge& GetEdge(uint32_t i) const { return edges[i]; }
    uint32_t GetEdgeCount() const { return count >= 2 ? count - 1 : 0; }
    const CRect& GetBounds() const { return bounds; }
    bool IsClosed() const { return count >= 2 && points[0] == points[count - 1]; }
    // A closed outline does not count its repeated last point.
    uint32_t GetVertexCount() const { return IsClosed() ? count - 1 : count; }

private:
    void UpdateBounds();
    void UpdateEdges();
    void Rebuild() {
        UpdateBounds();
        UpdateEdges();
    }
    bool SweptBoundsOverlap(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB,
                            const CVector2D& motion) const;
    bool SweepVertices(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB, const CCollisionMove& move,
                       CCollisionHit& hit) const;
    bool SweepPointAgainstEdges(const CVector2D& pos, const CVector2D& q, const CCollisionMove& move,
                                CCollisionHit& hit) const;

    std::unique_ptr<CVector2D[]> points;
    std::unique_ptr<CPolyEdge[]> edges;
    uint32_t count = 0;
    CRect bounds;
};

// The geometric helpers of the sweeps, exposed for tests.
namespace poly2d {

// Capsule test of a circle (centre q, radius r) against the segment from p along the unit direction d
// for length l; the contact normal and distance when asked.
bool CircleTouchesSegment(const CVector2D& p, float l, const CVector2D& d, const CVector2D& q, float r,
                          CVector2D* normal, float* distance);
// 0 apart, 1 crossing at parameter *u along a->b, 2 collinear.
int IntersectSegmentParam(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d, float* u);
// The first distance along the ray from q in the unit direction d at which it meets the circle; 0 when it misses.
float RayCircleFirstRoot(const CVector2D& centre, float r, const CVector2D& q, const CVector2D& d);

}  // namespace poly2d
