// Pixel lanes: 16-bit pixels eight to a register with SSE2 (every x86-64 processor) or sixteen with
// AVX2. An operation offers Lanes(__m128i) and, marked CAROMBLE_AVX2, Lanes(__m256i); the row walks
// below run it over whole registers and pass the last partial register through a small buffer, so
// nothing outside the row is read or written. The AVX2 walks run where CpuHasAVX2 answers true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#define CAROMBLE_LANES_INLINE __attribute__((always_inline)) inline
#define CAROMBLE_AVX2 __attribute__((target("avx2")))

// The first `bytes` (under 16) bytes at `at` in the low lanes, the rest zero; and back.
CAROMBLE_LANES_INLINE __m128i LoadPartial128(const uint8_t* at, int bytes) {
    alignas(16) uint8_t buffer[16] = {};
    std::memcpy(buffer, at, static_cast<size_t>(bytes));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(buffer));
}

CAROMBLE_LANES_INLINE void StorePartial128(uint8_t* at, __m128i lanes, int bytes) {
    alignas(16) uint8_t buffer[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(buffer), lanes);
    std::memcpy(at, buffer, static_cast<size_t>(bytes));
}

CAROMBLE_LANES_INLINE __m128i Load128(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
CAROMBLE_LANES_INLINE void Store128(uint8_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
CAROMBLE_AVX2 CAROMBLE_LANES_INLINE __m256i Load256(const uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
CAROMBLE_AVX2 CAROMBLE_LANES_INLINE void Store256(uint8_t* at, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}

// Pixels x .. width - 1 of a 16-bit row, eight at a time, then the partial rest.
template <typename Op>
CAROMBLE_LANES_INLINE void MapRow16From(uint8_t* destination, const uint8_t* source, int x, int width, const Op& op) {
    for (; x + 8 <= width; x += 8) {
        Store128(destination + 2 * x, op.Lanes(Load128(source + 2 * x)));
    }
    if (x < width) {
        const int bytes = 2 * (width - x);
        StorePartial128(destination + 2 * x, op.Lanes(LoadPartial128(source + 2 * x, bytes)), bytes);
    }
}

// Rows of two 16-bit rectangles: start pointers, byte steps, and the width and height drawn.
struct RowPairs16 {
    uint8_t* to = nullptr;
    const uint8_t* from = nullptr;
    ptrdiff_t toStep = 0;
    ptrdiff_t fromStep = 0;
    int width = 0;
    int height = 0;
};

template <typename Op>
void MapRows16Sse2(RowPairs16 rows, const Op op) {
    for (int row = 0; row < rows.height; ++row, rows.from += rows.fromStep, rows.to += rows.toStep) {
        MapRow16From(rows.to, rows.from, 0, rows.width, op);
    }
}

template <typename Op>
CAROMBLE_AVX2 void MapRows16Avx2(RowPairs16 rows, const Op op) {
    for (int row = 0; row < rows.height; ++row, rows.from += rows.fromStep, rows.to += rows.toStep) {
        int x = 0;
        // Two registers a step: the loop's own counting then costs half as much per pixel.
        for (; x + 32 <= rows.width; x += 32) {
            const __m256i first = Load256(rows.from + 2 * x);
            const __m256i second = Load256(rows.from + 2 * x + 32);
            Store256(rows.to + 2 * x, op.Lanes(first));
            Store256(rows.to + 2 * x + 32, op.Lanes(second));
        }
        for (; x + 16 <= rows.width; x += 16) {
            Store256(rows.to + 2 * x, op.Lanes(Load256(rows.from + 2 * x)));
        }
        MapRow16From(rows.to, rows.from, x, rows.width, op);
    }
}
