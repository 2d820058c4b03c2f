// Builds the routines of one span table from one drawing operation, and the unaligned pixel
// access the kernels share.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/blit/pixel/SpanKernels.h"

static_assert(std::endian::native == std::endian::little, "pixels are stored little-endian");

// Rows of 16- and 24-bit pixels start at any byte, so every multi-byte access goes through memcpy.
inline uint32_t LoadPixel16(const uint8_t* at) {
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void StorePixel16(uint8_t* at, uint32_t value) {
    const auto pixel = static_cast<uint16_t>(value);
    std::memcpy(at, &pixel, sizeof pixel);
}

inline uint32_t LoadWord(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void StoreWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// Op::Draw(arguments..., count) draws count pixels. The fixed-length routines pass the count as a
// std::integral_constant, so each one is the operation compiled for a constant length.
template <typename Op, typename Form>
struct SpanKernelGenerator;

template <typename Op, typename... Args>
struct SpanKernelGenerator<Op, SpanForm<Args...>> {
    using Kernel = typename SpanForm<Args...>::Kernel;

    static void Empty(Args..., int) {}

    template <int N>
    static void Fixed(Args... args, int) {
        Op::Draw(args..., std::integral_constant<int, N>{});
    }

    static void Loop(Args... args, int count) { Op::Draw(args..., count); }

    static constexpr SpanKernelSet<Kernel> MakeSet() {
        return MakeSetOf(std::make_integer_sequence<int, kFixedSpanLengths>{});
    }

private:
    template <int... I>
    static constexpr SpanKernelSet<Kernel> MakeSetOf(std::integer_sequence<int, I...>) {
        return {{&Empty, &Fixed<I + 1>...}, &Loop};
    }
};

// The table of one operation in each of the four span forms.
template <typename Op>
inline constexpr auto LiteralSet = SpanKernelGenerator<Op, LiteralForm>::MakeSet();
template <typename Op>
inline constexpr auto FillSet = SpanKernelGenerator<Op, FillForm>::MakeSet();
template <typename Op>
inline constexpr auto AlphaLiteralSet = SpanKernelGenerator<Op, AlphaLiteralForm>::MakeSet();
template <typename Op>
inline constexpr auto AlphaFillSet = SpanKernelGenerator<Op, AlphaFillForm>::MakeSet();
