// Outline editing, derived data, overlap tests and the binary form.
#include "game/Poly2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/FastMath.h"
#include "engine/core/FileStream.h"

namespace {

// Seven bytes, the trailing zero included, are copied and compared, so the version byte sits at
// offset 7 of the header.
constexpr char kBinaryTag[7] = {'P', 'O', 'L', 'Y', '2', 'D', 0};
constexpr float kCoordinateLimit = 16777216.0f;

}  // namespace

// The source keeps null arrays, count 0 and default bounds, so it reads as an empty outline and
// can still be copied, emptied or destroyed.
CPoly2D::CPoly2D(CPoly2D&& other) noexcept
    : points(std::move(other.points)), edges(std::move(other.edges)), count(other.count), bounds(other.bounds) {
    other.count = 0;
    other.bounds = CRect();
}

// A self-move changes nothing; any other source is left empty, just as the move constructor leaves
// it.
CPoly2D& CPoly2D::operator=(CPoly2D&& other) noexcept {
    if (this != &other) {
        points = std::move(other.points);
        edges = std::move(other.edges);
        count = other.count;
        bounds = other.bounds;
        other.count = 0;
        other.bounds = CRect();
    }
    return *this;
}

void CPoly2D::Empty() {
    points.reset();
    edges.reset();
    count = 0;
    bounds = CRect();
}

void CPoly2D::Copy(const CPoly2D& other) {
    // Self-copy must stop here, because Empty would free the very arrays about to be copied.
    if (this == &other) {
        return;
    }
    Empty();
    count = other.count;
    // Bounds and edges are copied as stored rather than rebuilt, so the copy matches its source
    // exactly.
    bounds = other.bounds;
    if (count == 0) {
        return;
    }
    points = std::make_unique<CVector2D[]>(count);
    std::copy_n(other.points.get(), count, points.get());
    if (other.edges != nullptr) {
        // A source with edges has at least two points, since UpdateEdges leaves them null below
        // that, so count - 1 is at least 1.
        edges = std::make_unique<CPolyEdge[]>(count - 1);
        std::copy_n(other.edges.get(), count - 1, edges.get());
    }
}

// source must hold n points. The count is not held to kMaxInsertedPoints, so only InsertPoint
// limits growth.
void CPoly2D::SetPoints(const CVector2D* source, uint32_t n) {
    Empty();
    if (n == 0) {
        return;
    }
    points = std::make_unique<CVector2D[]>(n);
    std::copy_n(source, n, points.get());
    count = n;
    Rebuild();
}

void CPoly2D::InsertPoint(float x, float y, int n) {
    // A full outline ignores inserts, Close included. An outline given more than the limit through
    // SetPoints or ReadBinary takes no further points.
    if (count >= kMaxInsertedPoints) {
        return;
    }
    const CVector2D point(x, y);
    uint32_t at = 0;
    if (count != 0) {
        // Example: with count 4 and n = 1, after is 1 and at is 2, so the new point becomes index
        // 2 and old points 2 and 3 move to 3 and 4. With n = -1 or n >= 4, after is 3 and the
        // point is appended.
        const uint32_t after = (n < 0 || static_cast<uint32_t>(n) >= count) ? count - 1 : static_cast<uint32_t>(n);
        // Only the point it would follow is compared, so a duplicate elsewhere in the outline is
        // still inserted.
        if (points[after] == point) {
            return;
        }
        at = after + 1;
    }
    auto grown = std::make_unique<CVector2D[]>(count + 1);
    std::copy_n(points.get(), at, grown.get());
    grown[at] = point;
    std::copy(points.get() + at, points.get() + count, grown.get() + at + 1);
    points = std::move(grown);
    ++count;
    // Bounds and edges are rebuilt on every insert, so FromText's pair-by-pair loading recomputes
    // them once per pair.
    Rebuild();
}

void CPoly2D::Close() {
    if (count != 0) {
        // Appending after the last point, InsertPoint's duplicate test rejects the copy when the
        // last point already equals point 0. A closed or single-point outline is therefore left
        // unchanged.
        InsertPoint(points[0].x, points[0].y, -1);
    }
}

// Bounds are whole pixels: the floor of each minimum and the ceiling of each maximum. Example:
// points (0.5, 2) and (3.2, 2) give left 0, right 4, and top and bottom both 2, which is then
// widened to bottom 3.
void CPoly2D::UpdateBounds() {
    if (count == 0) {
        return;
    }
    float minX = 9999999.0f, minY = 9999999.0f;
    float maxX = -9999999.0f, maxY = -9999999.0f;
    for (uint32_t i = 0; i < count; ++i) {
        minX = std::min(minX, FloorFloat(points[i].x));
        minY = std::min(minY, FloorFloat(points[i].y));
        maxX = std::max(maxX, CeilFloat(points[i].x));
        maxY = std::max(maxY, CeilFloat(points[i].y));
    }
    // Coordinates beyond any playfield are held to a range whose box arithmetic cannot overflow.
    auto whole = [](float value) {
        return static_cast<int32_t>(std::lrint(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
    };
    bounds = CRect(whole(minX), whole(minY), whole(maxX), whole(maxY));
    // A flat outline still gets a one-pixel width or height. Without it, SweptBoundsOverlap's
    // strict comparisons against left == right could never succeed.
    if (bounds.right == bounds.left) {
        bounds.right = bounds.left + 1;
    }
    if (bounds.bottom == bounds.top) {
        bounds.bottom = bounds.top + 1;
    }
}

// Each normal is the edge direction turned a quarter right, (dy, -dx) / length. Example: the edge
// (0,0) to (3,4) has length 5 and normal (0.8, -0.6). Readers turn it back into the direction with
// (-n.y, n.x), which gives (0.6, 0.8).
void CPoly2D::UpdateEdges() {
    edges.reset();
    // Below two points the edges stay null, so GetEdge, FindFirstEdgeHit and the sweeps must not
    // be used on them.
    if (count < 2) {
        return;
    }
    edges = std::make_unique<CPolyEdge[]>(count - 1);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const float dx = points[i + 1].x - points[i].x;
        const float dy = points[i + 1].y - points[i].y;
        const float length = std::sqrt(dx * dx + dy * dy);
        edges[i].length = length;
        edges[i].normal = length > 0.0f ? CVector2D(dy / length, -dx / length) : CVector2D(0.0f, 1.0f);
    }
}

// Sums the quarter turns the outline makes around (x, y), and the point is inside only when the
// net turn is exactly one full loop, ±4. Only the stored segments are walked, so an open outline's
// missing closing side is never counted.
bool CPoly2D::ContainsPoint(float x, float y) const {
    if (count == 0) {
        return false;
    }
    // Points outside the inclusive integer bounds are rejected before any turns are counted.
    if (!(x >= static_cast<float>(bounds.left) && x <= static_cast<float>(bounds.right) &&
          y >= static_cast<float>(bounds.top) && y <= static_cast<float>(bounds.bottom))) {
        return false;
    }
    // Quadrants are numbered 0 to 3 counterclockwise, starting above and to the right. A point
    // level with y or in line with x counts as below or to the left.
    auto quadrant = [x, y](const CVector2D& p) {
        if (p.y > y) {
            return p.x > x ? 0 : 1;
        }
        return p.x > x ? 3 : 2;
    };
    int winding = 0;
    int previous = quadrant(points[0]);
    for (uint32_t i = 1; i < count; ++i) {
        const int current = quadrant(points[i]);
        const int d = current - previous;
        // A difference of ±3 is a single quarter step across the wrap between quadrants 3 and 0.
        if (d == 3) {
            winding -= 1;
        } else if (d == -3) {
            winding += 1;
        } else if (d == 2 || d == -2) {
            const CVector2D& c = points[i];
            const CVector2D& p = points[i - 1];
            const float crossing = c.x - (p.x - c.x) * (c.y - y) / (p.y - c.y);
            winding += crossing > x ? -d : d;
        } else {
            winding += d;
        }
        previous = current;
    }
    // Example: the square (0,0),(2,0),(2,2),(0,2),(0,0) around (1,1) has quadrants 2,3,0,1,2. The
    // steps are +1, then +1 from the -3, then +1 and +1, which sum to 4, so the point is inside.
    return winding == 4 || winding == -4;
}

// Each unit direction is rebuilt from the stored normal. The smallest distance wins, and ties keep
// the lower index. A centre on the edge's line reports distance 0. On -1, *distance is left
// untouched.
int CPoly2D::FindFirstEdgeHit(const CVector2D& point, float r, float* distance) const {
    if (count < 2) {
        return -1;
    }
    float best = 100000000.0f;
    int found = -1;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const CPolyEdge& edge = edges[i];
        const CVector2D direction(-edge.normal.y, edge.normal.x);
        CVector2D normal;
        float d = 0.0f;
        if (poly2d::CircleTouchesSegment(points[i], edge.length, direction, point, r, &normal, &d) && d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    if (found >= 0 && distance != nullptr) {
        *distance = best;
    }
    return found;
}

bool CPoly2D::OverlapsCircle(float x, float y, float r) const {
    // The box is widened by r first. After that, a centre inside the outline or any edge within r
    // counts as an overlap.
    if (!(static_cast<float>(bounds.left) - r <= x && x <= static_cast<float>(bounds.right) + r &&
          static_cast<float>(bounds.top) - r <= y && y <= static_cast<float>(bounds.bottom) + r)) {
        return false;
    }
    if (ContainsPoint(x, y)) {
        return true;
    }
    return FindFirstEdgeHit(CVector2D(x, y), r, nullptr) >= 0;
}

// Builds this outline's box in b's frame so that it covers both the start and the end of motion m,
// widened a pixel on each side. The comparison is strict, so boxes that only share a border do not
// overlap.
bool CPoly2D::SweptBoundsOverlap(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB,
                                 const CVector2D& m) const {
    // In 64 bits: a far or undefined position must not wrap the box around.
    const int64_t lowX = int64_t{std::min(static_cast<int>(std::lrint(FloorFloat(posA.x) - posB.x)),
                                          FloorToInt(posA.x + m.x - posB.x))} +
                         bounds.left - 1;
    const int64_t lowY = int64_t{std::min(static_cast<int>(std::lrint(FloorFloat(posA.y) - posB.y)),
                                          FloorToInt(posA.y + m.y - posB.y))} +
                         bounds.top - 1;
    const int64_t highX =
        int64_t{std::max(CeilToInt(posA.x - posB.x), CeilToInt(posA.x + m.x - posB.x))} + bounds.right + 1;
    const int64_t highY =
        int64_t{std::max(CeilToInt(posA.y - posB.y), CeilToInt(posA.y + m.y - posB.y))} + bounds.bottom + 1;
    return std::max<int64_t>(lowX, b.bounds.left) < std::min<int64_t>(highX, b.bounds.right) &&
           std::max<int64_t>(lowY, b.bounds.top) < std::min<int64_t>(highY, b.bounds.bottom);
}

bool CPoly2D::Overlaps(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB) const {
    // Without motion, the swept box reduces to this outline's box at posA.
    if (count == 0 || b.count == 0 || !SweptBoundsOverlap(posA, b, posB, CVector2D())) {
        return false;
    }
    // A closed outline's repeated last point is tested only once, as point 0.
    const uint32_t verticesA = GetVertexCount();
    const uint32_t verticesB = b.GetVertexCount();
    // Adding aToB puts this outline's points into b's frame; subtracting it puts b's points into
    // this outline's frame.
    const CVector2D aToB = posA - posB;
    for (uint32_t i = 0; i < verticesA; ++i) {
        const CVector2D v = points[i] + aToB;
        if (b.ContainsPoint(v.x, v.y)) {
            return true;
        }
    }
    for (uint32_t i = 0; i < verticesB; ++i) {
        const CVector2D v = b.points[i] - aToB;
        // b's vertices count when they lie inside this outline or within half a pixel of one of
        // its edges.
        if (OverlapsCircle(v.x, v.y, 0.5f)) {
            return true;
        }
    }
    // Last comes every pair of segments in world coordinates. A shared start point counts as a
    // touch even when no crossing is reported.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const CVector2D a0 = points[i] + posA;
        const CVector2D a1 = points[i + 1] + posA;
        for (uint32_t j = 0; j + 1 < b.count; ++j) {
            const CVector2D b0 = b.points[j] + posB;
            const CVector2D b1 = b.points[j + 1] + posB;
            if (a0 == b0) {
                return true;
            }
            float x = 0.0f, y = 0.0f;
            if (IntersectSegments(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, &x, &y, true) == kSegmentsCross) {
                return true;
            }
        }
    }
    return false;
}

void CPoly2D::GetSweptBounds(const CVector2D& pos, const CCollisionMove& move, CRect& rect) const {
    // The bounds are shifted to the rounded position and then handed to the move's GrowRect.
    rect = bounds.Moved(static_cast<int32_t>(std::lrint(pos.x)), static_cast<int32_t>(std::lrint(pos.y)));
    move.GrowRect(rect);
}

// Layout: the 7-byte tag and a version byte, the count, then each x and y as 4 raw float bytes.
void CPoly2D::WriteBinary(CFileStream& stream) const {
    uint8_t header[kBinaryHeaderSize];
    std::memcpy(header, kBinaryTag, sizeof kBinaryTag);
    header[7] = kBinaryVersion;
    stream.Write(header, 8);
    stream.WriteInt32(count);
    for (uint32_t i = 0; i < count; ++i) {
        stream.Write(&points[i].x, 4);
        stream.Write(&points[i].y, 4);
    }
}

bool CPoly2D::ReadBinary(CFileStream& stream) {
    uint8_t header[kBinaryHeaderSize];
    const uint32_t got = stream.Read(header, kBinaryHeaderSize);
    // Empty runs after the read and before any check, so every false return, and a true one for
    // zero points, leaves an empty outline.
    Empty();
    if (got != kBinaryHeaderSize || std::memcmp(header, kBinaryTag, sizeof kBinaryTag) != 0 ||
        header[7] != kBinaryVersion) {
        return false;
    }
    uint32_t n = 0;
    // Bytes 8 to 11 of the twelve read hold the count, copied in the host's byte order.
    std::memcpy(&n, header + 8, 4);
    if (n == 0) {
        return true;
    }
    // The count is only believed when its points are there.
    const int64_t left = static_cast<int64_t>(stream.GetSize()) - static_cast<int64_t>(stream.Tell());
    // The product is taken in 64 bits, so even the largest count cannot overflow. Example: n = 3
    // needs at least 24 bytes left.
    if (static_cast<int64_t>(n) * 8 > left) {
        return false;
    }
    // Points are read into a separate array, so a short read leaves this outline empty. The count
    // from the file is not held to kMaxInsertedPoints.
    auto read = std::make_unique<CVector2D[]>(n);
    for (uint32_t i = 0; i < n; ++i) {
        float xy[2];
        if (stream.Read(xy, 8) != 8) {
            return false;
        }
        read[i] = CVector2D(xy[0], xy[1]);
    }
    points = std::move(read);
    count = n;
    Rebuild();
    return true;
}
