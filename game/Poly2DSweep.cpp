// The swept collision of a moving outline against a resting one: every leading vertex of each
// outline swept against the other's edges (moved out by a pixel) and end-point circles.
#include <algorithm>
#include <cmath>

#include "game/Poly2D.h"

namespace poly2d {

// Inside the band along the segment, the perpendicular distance decides. Beyond either end, only
// the disc around that end point counts. Example: p (0,0), d (1,0), l 10, q (5,0.5), r 1 gives t 5
// and d2 0.25 < 1, so normal (0,1) and distance 0.5.
bool CircleTouchesSegment(const CVector2D& p, float l, const CVector2D& d, const CVector2D& q, float r,
                          CVector2D* normal, float* distance) {
    const CVector2D w = q - p;
    const float t = w.Dot(d);
    // A projection outside (-r, l + r) cannot lie within r of any point of the segment.
    if (!(-r < t && t < l + r)) {
        return false;
    }
    const float r2 = r * r;
    if (t >= 0.0f && t < l) {
        const float d2 = w.LengthSquared() - t * t;
        if (!(d2 < r2)) {
            return false;
        }
        if (normal != nullptr || distance != nullptr) {
            CVector2D n;
            float dist = 0.0f;
            // With q on the line there is no direction from the foot. The normal falls back to the
            // right-hand turn of d, the turn UpdateEdges uses, and the distance stays 0.
            if (d2 <= 0.0001f) {
                n = CVector2D(d.y, -d.x);
                n.Normalize();
                if (n.IsZero()) {
                    n = CVector2D(0.0f, 1.0f);
                }
            } else {
                n = q - (p + d * t);
                dist = n.Length();
                n.Normalize();
                if (dist == 0.0f) {
                    n = CVector2D(1.0f, 0.0f);
                }
            }
            if (normal != nullptr) {
                *normal = n;
            }
            if (distance != nullptr) {
                *distance = dist;
            }
        }
        return true;
    }
    // The start point is tested before the far end; the first one within r supplies the normal and
    // distance.
    auto touchesEnd = [&](const CVector2D& end) {
        const CVector2D away = q - end;
        if (!(away.LengthSquared() < r2)) {
            return false;
        }
        const float dist = away.Length();
        CVector2D n = away;
        n.Normalize();
        if (n.IsZero()) {
            n = CVector2D(1.0f, 0.0f);
        }
        if (normal != nullptr) {
            *normal = n;
        }
        if (distance != nullptr) {
            *distance = dist;
        }
        return true;
    };
    return touchesEnd(p) || touchesEnd(p + d * l);
}

// Example: a (0,0), b (2,0), c (1,-1), d (1,1) give num 2, den 4 and e 2. Both lie within [0,
// den], so u = 0.5 along a to b.
int IntersectSegmentParam(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d, float* u) {
    const CVector2D av = b - a;
    const CVector2D bv = c - d;
    const CVector2D cv = a - c;
    // Per axis, the two coordinate ranges are compared. Being disjoint on either axis rules out a
    // crossing before any division.
    auto apart = [](float a0, float a1, float aDelta, float c0, float c1, float bDelta) {
        const float lowA = aDelta < 0.0f ? a1 : a0;
        const float highA = aDelta < 0.0f ? a0 : a1;
        const float lowB = bDelta > 0.0f ? c1 : c0;
        const float highB = bDelta > 0.0f ? c0 : c1;
        return highA < lowB || highB < lowA;
    };
    if (apart(a.x, b.x, av.x, c.x, d.x, bv.x) || apart(a.y, b.y, av.y, c.y, d.y, bv.y)) {
        return 0;
    }
    const float num = bv.y * cv.x - bv.x * cv.y;
    const float den = av.y * bv.x - av.x * bv.y;
    // Checks whether value / den lies within [0, 1] without dividing, for either sign of den.
    auto outside = [den](float value) {
        return den > 0.0f ? (value < 0.0f || value > den) : (value > 0.0f || value < den);
    };
    if (outside(num)) {
        return 0;
    }
    const float e = av.x * cv.y - av.y * cv.x;
    if (outside(e)) {
        return 0;
    }
    // Near-parallel segments are reported only after both parameters pass, and then *u is not
    // written.
    if (den > -0.0001f && den < 0.0001f) {
        return 2;
    }
    *u = num / den;
    return 1;
}

// Solves |q + s·d - centre| = r for unit d as s = -h ± √disc. Example: centre (5,0), r 1, q at the
// origin and d (1,0) give h -5, disc 1 and roots 6 and 4, so 4 is returned. A start inside the
// circle gives a negative root.
float RayCircleFirstRoot(const CVector2D& centre, float r, const CVector2D& q, const CVector2D& d) {
    const CVector2D w = q - centre;
    const float h = d.Dot(w);
    const float disc = h * h - (w.LengthSquared() - r * r);
    // A near-zero discriminant is treated as a tangent with a single root.
    if (disc > -0.00001f && disc < 0.00001f) {
        return -h;
    }
    if (disc < 0.0f) {
        return 0.0f;
    }
    const float root = std::sqrt(disc);
    return std::min(-h + root, -h - root);
}

}  // namespace poly2d

using poly2d::CircleTouchesSegment;

namespace {

// The radius of a circle about the outline's origin that holds its whole bounding box.
float BoundsRadius(const CRect& r) {
    // The values are widened to 64 bits before abs, so the most negative int32 still has a
    // magnitude. Example: left -3, right 4, top -2, bottom 1 give x 4, y 2 and radius √20.
    const auto x =
        static_cast<float>(std::max(std::abs(static_cast<int64_t>(r.left)), std::abs(static_cast<int64_t>(r.right))));
    const auto y =
        static_cast<float>(std::max(std::abs(static_cast<int64_t>(r.top)), std::abs(static_cast<int64_t>(r.bottom))));
    return std::sqrt(x * x + y * y);
}

// Whether b's circle comes near the circle of a swept along its path before the fraction of the
// move that the best contact so far lies at: a long sweep's box holds many outlines that the path
// passes far from, or reaches only after a nearer one.
bool PathPassesNear(const CVector2D& posA, float radiusA, const CVector2D& posB, float radiusB, const CVector2D& m,
                    float before) {
    const CVector2D w = posB - posA;
    const float length2 = m.LengthSquared();
    const float along = w.Dot(m);
    // t is the fraction of the path nearest posB, clamped to its ends.
    const float t = length2 > 0.0f ? std::clamp(along / length2, 0.0f, 1.0f) : 0.0f;
    // Two pixels to spare for the contacts moved out along their normals.
    const float reach = radiusA + radiusB + 2.0f;
    if ((w - m * t).LengthSquared() > reach * reach) {
        return false;
    }
    const float length = std::sqrt(length2);
    // along / length - reach is the first distance along the path at which the circles could meet;
    // as a fraction at or past before, it cannot beat the best contact. Example: m (10,0), w (8,1)
    // and radii 1 and 1 give reach 4, t 0.8 and a miss of 1, then (8 - 4) / 10 = 0.4, which is
    // rejected when before is 0.3.
    return !(length > 0.0f && before < 1.0f && (along / length - reach) / length >= before);
}

}  // namespace

bool CPoly2D::CollideMoving(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB, const CCollisionMove& move,
                            CCollisionHit& hit) const {
    // b needs edges for the sweeps. hit.time is taken as the best fraction found so far.
    if (count == 0 || b.count < 2 || !SweptBoundsOverlap(posA, b, posB, move.delta)) {
        return false;
    }
    if (!PathPassesNear(posA, BoundsRadius(bounds), posB, BoundsRadius(b.bounds), move.delta, hit.time)) {
        return false;
    }
    const bool forward = SweepVertices(posA, b, posB, move, hit);
    // A forward hit with zero displacement is a contact already present at the start, so the
    // reverse pass is skipped.
    if (forward && hit.displacement.IsZero()) {
        return true;
    }
    CCollisionMove reversed = move;
    reversed.delta = -move.delta;
    reversed.direction = -move.direction;
    // b's vertices are swept against this outline's edges, with b moving by -delta. Both passes
    // share hit, so this one only replaces the forward result when it is earlier.
    if (b.SweepVertices(posB, *this, posA, reversed, hit)) {
        // Back into the mover's view: the resting vertex, a pixel out along the final normal.
        hit.normal = -hit.normal;
        hit.displacement = -hit.displacement;
        // The reverse contact was b's vertex plus (-delta·u). After negation the displacement is
        // delta·u, so adding it and the normal leaves b's vertex plus the normal.
        hit.contact = hit.contact + hit.normal + hit.displacement;
        return true;
    }
    return forward;
}

bool CPoly2D::SweepVertices(const CVector2D& posA, const CPoly2D& b, const CVector2D& posB, const CCollisionMove& move,
                            CCollisionHit& hit) const {
    const bool closed = IsClosed();
    const uint32_t vertices = closed ? count - 1 : count;
    const uint32_t edgeCount = GetEdgeCount();
    bool improved = false;
    for (uint32_t i = 0; i < vertices; ++i) {
        // A single-point outline has no edges, so its vertex is swept without the facing test.
        if (edgeCount != 0) {
            uint32_t before = 0;
            uint32_t after = 0;
            // Example: for a closed square with count 5, vertex 0 uses edges 3 and 0 and vertex 3
            // uses edges 2 and 3. On an open three-point outline, vertex 2 uses edge 1 twice.
            if (i == 0) {
                before = closed ? vertices - 1 : 0;
                after = 0;
            } else {
                before = i - 1;
                after = i < edgeCount ? i : i - 1;
            }
            // A trailing vertex cannot lead into anything.
            if (edges[before].normal.Dot(move.direction) < 0.0f && edges[after].normal.Dot(move.direction) < 0.0f) {
                continue;
            }
        }
        // The vertex is moved to world coordinates before it meets b's edges at posB.
        if (b.SweepPointAgainstEdges(posB, points[i] + posA, move, hit)) {
            improved = true;
        }
    }
    return improved;
}

bool CPoly2D::SweepPointAgainstEdges(const CVector2D& pos, const CVector2D& q, const CCollisionMove& move,
                                     CCollisionHit& hit) const {
    bool improved = false;
    // Each edge facing the point's motion gets up to three tests in order. The first one that
    // beats the best is kept for this edge, and it must still beat hit.time to be stored.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const CPolyEdge& edge = edges[i];
        const CVector2D& n = edge.normal;
        if (!(n.Dot(move.direction) < 0.0f)) {
            continue;
        }
        const CVector2D p0 = points[i] + pos;
        const CVector2D p1 = points[i + 1] + pos;
        const CVector2D d(-n.y, n.x);
        // Broad phase: the edge must lie within reach of the whole move plus 1.01.
        if (!CircleTouchesSegment(p0, edge.length, d, q, move.length + 1.01f, nullptr, nullptr)) {
            continue;
        }
        const float best = hit.time;
        float time = 0.0f;
        CVector2D displacement;
        CVector2D normal;
        bool contact = false;

        CVector2D touchNormal;
        float touch = 0.0f;
        if (CircleTouchesSegment(p0, edge.length, d, q, 1.01f, &touchNormal, &touch)) {
            // A point already within 1.01 gets a time in [-1, 0], more negative when closer.
            // Example: touch 0.25 gives -0.75. It is accepted only when the motion heads into the
            // touch normal.
            const float candidate = std::min(touch, 1.0f) - 1.0f;
            if (candidate < best && move.direction.Dot(touchNormal) < 0.0f) {
                time = candidate;
                normal = touchNormal;
                contact = true;
            }
        }
        // This test runs only while the best is still positive. The path is crossed against the
        // edge moved one pixel out along its normal, and u is the fraction of the move.
        if (!contact && best > 0.0f) {
            float u = 0.0f;
            if (poly2d::IntersectSegmentParam(q, q + move.delta, p0 + n, p1 + n, &u) == 1 && u < best) {
                time = u;
                displacement = move.delta * u;
                normal = n;
                contact = true;
            }
        }
        if (!contact) {
            const CVector2D* end = nullptr;
            // Otherwise the end points are tried, p0 first, as unit circles met by the path. The
            // first root along the direction divided by the move length gives the fraction, and
            // the normal points from that end to the stopped point.
            if (CircleTouchesSegment(q, move.length, move.direction, p0, 1.0f, nullptr, nullptr)) {
                end = &p0;
            } else if (CircleTouchesSegment(q, move.length, move.direction, p1, 1.0f, nullptr, nullptr)) {
                end = &p1;
            }
            if (end != nullptr) {
                const float s = poly2d::RayCircleFirstRoot(*end, 1.0f, q, move.direction);
                if (s > 0.0f) {
                    const float u = std::max(s / move.length, 0.0f);
                    if (u < best) {
                        time = u;
                        displacement = move.delta * u;
                        normal = q + displacement - *end;
                        normal.Normalize();
                        if (normal.IsZero()) {
                            normal = CVector2D(1.0f, 0.0f);
                        }
                        contact = true;
                    }
                }
            }
        }
        if (contact && time < hit.time) {
            hit.time = time;
            hit.displacement = displacement;
            hit.normal = normal;
            // The contact is the vertex at its stopped position.
            hit.contact = q + displacement;
            improved = true;
        }
    }
    return improved;
}
