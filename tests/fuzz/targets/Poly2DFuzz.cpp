// The "POLY2D" binary record: an outline read from hostile bytes, then every test and sweep run on
// it against a square and against itself, and written back in the record form.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "game/Poly2D.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// This builds a closed 10×10 square from four corners, each inserted at index -1. It is the fixed
// second shape for every test.
CPoly2D Square() {
    CPoly2D square;
    for (const CVector2D& p : {CVector2D(0, 0), CVector2D(10, 0), CVector2D(10, 10), CVector2D(0, 10)}) {
        square.InsertPoint(p.x, p.y, -1);
    }
    square.Close();
    return square;
}

// Results go to a volatile, so each call is kept. Only that the calls run without fault is
// checked. Every sweep pairs the polygon with the square both ways round, and with itself.
void Exercise(const CPoly2D& polygon) {
    const CPoly2D square = Square();
    volatile bool sink = false;
    sink = polygon.ContainsPoint(1.5f, 2.5f);
    sink = polygon.OverlapsCircle(3, 3, 2);
    sink = polygon.FindFirstEdgeHit(CVector2D(4, 4), 20, nullptr) >= 0;
    sink = polygon.Overlaps(CVector2D(1, 1), square, CVector2D(0, 0));
    sink = square.Overlaps(CVector2D(0, 0), polygon, CVector2D(2, 2));
    // The zero delta tries a move that goes nowhere, next to a diagonal move and a leftward one.
    for (const CVector2D& delta : {CVector2D(3, 4), CVector2D(-6, 0), CVector2D(0, 0)}) {
        const CCollisionMove move(CVector2D(0, 0), delta, 0, 1);
        CCollisionHit hit;
        sink = polygon.CollideMoving(CVector2D(2, -5), square, CVector2D(0, 0), move, hit);
        sink = square.CollideMoving(CVector2D(-3, 1), polygon, CVector2D(0, 0), move, hit);
        sink = polygon.CollideMoving(CVector2D(1, 1), polygon, CVector2D(0, 0), move, hit);
        CRect rect;
        polygon.GetSweptBounds(CVector2D(5, 5), move, rect);
    }
    (void)sink;
}

void FuzzPoly2D(const uint8_t* data, size_t size) {
    // One spare byte keeps the allocation from being zero-sized when the input is empty. The copy
    // is skipped then.
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    if (size != 0) {
        std::memcpy(copy, data, size);
    }
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(copy, static_cast<uint32_t>(size)), kOpenRead);
    CPoly2D polygon;
    // An input that is not a readable record ends the entry before any test runs.
    if (!polygon.ReadBinary(stream)) {
        return;
    }
    Exercise(polygon);
    CFileStream out;
    (void)out.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite);
    // The polygon is written to a growing memory buffer. That buffer is rewound and read back into
    // a second polygon.
    polygon.WriteBinary(out);
    (void)out.Seek(0);
    CPoly2D back;
    (void)back.ReadBinary(out);
}

// Each record is an 8-byte header, then a 4-byte point count, then each point's x and y as 4-byte
// floats in host order. For example, Record({{3, 3}}) gives 8 + 4 + 8 = 20 bytes.
std::string Record(const std::vector<CVector2D>& points) {
    std::string bytes("POLY2D\0\x07", 8);
    const auto n = static_cast<uint32_t>(points.size());
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (const CVector2D& p : points) {
        bytes.append(reinterpret_cast<const char*>(&p.x), 4);
        bytes.append(reinterpret_cast<const char*>(&p.y), 4);
    }
    return bytes;
}

// The seeds are a square closed by repeating its first point, a wider rectangle, a single point,
// two equal points, no points and an open triangle.
std::vector<std::string> Poly2DSeeds() {
    return {
        Record({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
        Record({{-16, -9}, {16, -9}, {16, 9}, {-16, 9}, {-16, -9}}),
        Record({{3, 3}}),
        Record({{1, 1}, {1, 1}}),
        Record({}),
        Record({{0, 0}, {8, 3}, {2, 9}}),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("poly2d", FuzzPoly2D, Poly2DSeeds);
