// Span tables whose kernels record their calls instead of drawing, for the tests of the run-length
// row readers and of the frames drawn through them. Entry 0 of each table draws nothing, as in the
// real tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/blit/pixel/RunLengthRows.h"
#include "engine/blit/pixel/SpanKernels.h"

namespace spantest {

using Bytes = std::vector<uint8_t>;

struct Call {
    char kind;  // 'L' literal, 'F' fill, 'l' alpha literal, 'f' alpha fill
    ptrdiff_t at;
    Bytes values;
    uint32_t fill;
    Bytes alphas;
    int count;
    int tag;
    bool operator==(const Call&) const = default;
};

inline std::vector<Call> calls;
inline const uint8_t* callBase = nullptr;

template <int S, int Tag>
void RecordLiteral(uint8_t* d, const uint8_t* v, int n) {
    calls.push_back({'L', d - callBase, Bytes(v, v + n * S), 0, {}, n, Tag});
}
template <int Tag>
void RecordFill(uint8_t* d, uint32_t value, int n) {
    calls.push_back({'F', d - callBase, {}, value, {}, n, Tag});
}
template <int S>
void RecordAlphaLiteral(uint8_t* d, const uint8_t* v, const uint8_t* a, int n) {
    calls.push_back({'l', d - callBase, Bytes(v, v + n * S), 0, Bytes(a, a + n), n, 0});
}
inline void RecordAlphaFill(uint8_t* d, uint32_t value, uint32_t alpha, int n) {
    calls.push_back({'f', d - callBase, {}, value, {static_cast<uint8_t>(alpha)}, n, 0});
}
template <typename... Args>
void Nothing(Args..., int) {}

// Entry 0 draws nothing, as in the real tables; every other entry records.
template <typename Kernel>
SpanTable<Kernel> Recording(Kernel record, Kernel empty) {
    SpanTable<Kernel> table;
    table.fill(record);
    table[0] = empty;
    return table;
}

template <int S, int Tag = 0>
SpanPair RecordingPair() {
    static const SpanTable<LiteralSpan> literal =
        Recording<LiteralSpan>(&RecordLiteral<S, Tag>, &Nothing<uint8_t*, const uint8_t*>);
    static const SpanTable<FillSpan> fill = Recording<FillSpan>(&RecordFill<Tag>, &Nothing<uint8_t*, uint32_t>);
    return MakeSpanPair(literal, fill);
}

template <int S>
AlphaSpanPair RecordingAlphaPair() {
    static const SpanTable<AlphaLiteralSpan> literal =
        Recording<AlphaLiteralSpan>(&RecordAlphaLiteral<S>, &Nothing<uint8_t*, const uint8_t*, const uint8_t*>);
    static const SpanTable<AlphaFillSpan> fill =
        Recording<AlphaFillSpan>(&RecordAlphaFill, &Nothing<uint8_t*, uint32_t, uint32_t>);
    return MakeSpanPair(literal, fill);
}

// A 20-pixel 16-bit row: skip 2, literal v0..v4 (alphas a0..a4), fill F (alpha b) x 4, skip 3,

}  // namespace spantest
