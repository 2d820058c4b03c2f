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

// 16-bit pixels copied inline: moves of 16 bytes, the last one overlapping the one before, so no
// byte outside the pixels is read or written; long rows go through the library's copy.
template <int Bytes>
CAROMBLE_LANES_INLINE void MoveBytes(uint8_t* destination, const uint8_t* source) {
    uint8_t bytes[Bytes];
    std::memcpy(bytes, source, Bytes);
    std::memcpy(destination, bytes, Bytes);
}

CAROMBLE_LANES_INLINE void CopyPixels16(uint8_t* destination, const uint8_t* source, int count) {
    const int bytes = 2 * count;
    if (bytes > 256) {
        std::memcpy(destination, source, static_cast<size_t>(bytes));
    } else if (bytes >= 32) {
        // Two registers a step, in registers (a byte loop here would become a call to memmove).
        int i = 0;
        for (; i + 32 < bytes; i += 32) {
            const __m128i first = Load128(source + i);
            const __m128i second = Load128(source + i + 16);
            Store128(destination + i, first);
            Store128(destination + i + 16, second);
        }
        const __m128i first = Load128(source + bytes - 32);
        const __m128i second = Load128(source + bytes - 16);
        Store128(destination + bytes - 32, first);
        Store128(destination + bytes - 16, second);
    } else if (bytes >= 16) {
        const __m128i first = Load128(source);
        const __m128i last = Load128(source + bytes - 16);
        Store128(destination, first);
        Store128(destination + bytes - 16, last);
    } else if (bytes >= 8) {
        MoveBytes<8>(destination, source);
        MoveBytes<8>(destination + bytes - 8, source + bytes - 8);
    } else if (bytes >= 4) {
        MoveBytes<4>(destination, source);
        MoveBytes<4>(destination + bytes - 4, source + bytes - 4);
    } else if (bytes == 2) {
        MoveBytes<2>(destination, source);
    }
}

// The operations of one register width, 128 or 256 bits, on 16-bit lanes unless named otherwise.
template <int Bits>
struct VectorOps;

template <>
struct VectorOps<128> {
    using V = __m128i;
    static constexpr int kLanes = 8;
    static V Set(short v) { return _mm_set1_epi16(v); }
    static V Load(const uint8_t* at) { return Load128(at); }
    static void Store(uint8_t* at, V v) { Store128(at, v); }
    // kLanes alpha bytes widened to lanes.
    static V LoadBytes(const uint8_t* at) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
    }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V MulLow16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MulHigh16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V SubtractSaturated16(V a, V b) { return _mm_subs_epu16(a, b); }
    static V AddSaturated8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V SubtractSaturated8(V a, V b) { return _mm_subs_epu8(a, b); }
    static V Min8(V a, V b) { return _mm_min_epu8(a, b); }
    template <int N>
    static V ShiftRight(V a) {
        return _mm_srli_epi16(a, N);
    }
    template <int N>
    static V ShiftRightSigned(V a) {
        return _mm_srai_epi16(a, N);
    }
    template <int N>
    static V ShiftLeft(V a) {
        return _mm_slli_epi16(a, N);
    }
    // Lanes where mask is all ones from a, the others from b.
    static V Select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    // All ones in lanes 0 .. n - 1.
    static V FirstLanes(int n) {
        return _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(n)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    }
};

template <>
struct VectorOps<256> {
    using V = __m256i;
    static constexpr int kLanes = 16;
    CAROMBLE_AVX2 static V Set(short v) { return _mm256_set1_epi16(v); }
    CAROMBLE_AVX2 static V Load(const uint8_t* at) { return Load256(at); }
    CAROMBLE_AVX2 static void Store(uint8_t* at, V v) { Store256(at, v); }
    CAROMBLE_AVX2 static V LoadBytes(const uint8_t* at) { return _mm256_cvtepu8_epi16(Load128(at)); }
    CAROMBLE_AVX2 static V And(V a, V b) { return _mm256_and_si256(a, b); }
    CAROMBLE_AVX2 static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    CAROMBLE_AVX2 static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    CAROMBLE_AVX2 static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    CAROMBLE_AVX2 static V MulLow16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    CAROMBLE_AVX2 static V MulHigh16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    CAROMBLE_AVX2 static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    CAROMBLE_AVX2 static V SubtractSaturated16(V a, V b) { return _mm256_subs_epu16(a, b); }
    CAROMBLE_AVX2 static V AddSaturated8(V a, V b) { return _mm256_adds_epu8(a, b); }
    CAROMBLE_AVX2 static V SubtractSaturated8(V a, V b) { return _mm256_subs_epu8(a, b); }
    CAROMBLE_AVX2 static V Min8(V a, V b) { return _mm256_min_epu8(a, b); }
    template <int N>
    CAROMBLE_AVX2 static V ShiftRight(V a) {
        return _mm256_srli_epi16(a, N);
    }
    template <int N>
    CAROMBLE_AVX2 static V ShiftRightSigned(V a) {
        return _mm256_srai_epi16(a, N);
    }
    template <int N>
    CAROMBLE_AVX2 static V ShiftLeft(V a) {
        return _mm256_slli_epi16(a, N);
    }
    CAROMBLE_AVX2 static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    CAROMBLE_AVX2 static V FirstLanes(int n) {
        return _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(n)),
                                  _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
};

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
