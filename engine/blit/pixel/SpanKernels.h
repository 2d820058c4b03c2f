// Span kernels: the routines that draw one run of a run-length row, their argument forms, and the
// kernels behind every span table (an empty entry, one routine per length 1 to 16, a general loop).
#pragma once

#include <array>
#include <cstdint>

// An argument form: the leading arguments of a kernel; every kernel ends with the pixel count.
template <typename... Args>
struct SpanForm {
    using Kernel = void (*)(Args..., int count);
};

// (destination, n source values in a row)
using LiteralForm = SpanForm<uint8_t*, const uint8_t*>;
// (destination, value in the low 1, 2 or 3 bytes; the higher bytes are ignored)
using FillForm = SpanForm<uint8_t*, uint32_t>;
// (destination, n source values, n alpha bytes one per pixel)
using AlphaLiteralForm = SpanForm<uint8_t*, const uint8_t*, const uint8_t*>;
// (destination, value, alpha byte in the low byte)
using AlphaFillForm = SpanForm<uint8_t*, uint32_t, uint32_t>;

using LiteralSpan = LiteralForm::Kernel;
using FillSpan = FillForm::Kernel;
using AlphaLiteralSpan = AlphaLiteralForm::Kernel;
using AlphaFillSpan = AlphaFillForm::Kernel;

// A span table: one routine per run length 0 to 63, called as table[n](arguments, n).
inline constexpr int kSpanTableSize = 64;
// Entries 1 to this many are routines for exactly that length; the rest hold the general loop.
inline constexpr int kFixedSpanLengths = 16;

template <typename Kernel>
using SpanTable = std::array<Kernel, kSpanTableSize>;

// The routines of one same-depth table: lengths[0] draws nothing, lengths[n] exactly n pixels
// (ignoring its count argument), loop as many as the count says.
template <typename Kernel>
struct SpanKernelSet {
    std::array<Kernel, kFixedSpanLengths + 1> lengths;
    Kernel loop;
};

// 8-bit destinations: copy, and the palette blend tables at 20/80, 40/60, 60/40 and 80/20
// (destination's share first).
extern const SpanKernelSet<LiteralSpan> SpanCopy8Kernels;
extern const SpanKernelSet<FillSpan> SpanFill8Kernels;
extern const SpanKernelSet<LiteralSpan> SpanBlend20_80Kernels;
extern const SpanKernelSet<FillSpan> SpanBlendFill20_80Kernels;
extern const SpanKernelSet<LiteralSpan> SpanBlend40_60Kernels;
extern const SpanKernelSet<FillSpan> SpanBlendFill40_60Kernels;
extern const SpanKernelSet<LiteralSpan> SpanBlend60_40Kernels;
extern const SpanKernelSet<FillSpan> SpanBlendFill60_40Kernels;
extern const SpanKernelSet<LiteralSpan> SpanBlend80_20Kernels;
extern const SpanKernelSet<FillSpan> SpanBlendFill80_20Kernels;

// 16-bit 5-6-5 destinations: copy; per-pixel, global and per-pixel-times-global alpha with the
// shift-rounded blend; the same with four-pixel blocks rounded to nearest (the accelerated set).
extern const SpanKernelSet<LiteralSpan> SpanCopy16Kernels;
extern const SpanKernelSet<FillSpan> SpanFill16Kernels;
extern const SpanKernelSet<AlphaLiteralSpan> SpanAlpha16Kernels;
extern const SpanKernelSet<AlphaFillSpan> SpanAlphaFill16Kernels;
extern const SpanKernelSet<LiteralSpan> SpanGlobal16Kernels;
extern const SpanKernelSet<FillSpan> SpanGlobalFill16Kernels;
extern const SpanKernelSet<AlphaLiteralSpan> SpanAlphaGlobal16Kernels;
extern const SpanKernelSet<AlphaFillSpan> SpanAlphaGlobalFill16Kernels;
extern const SpanKernelSet<AlphaLiteralSpan> SpanAlpha16MMXKernels;
extern const SpanKernelSet<AlphaFillSpan> SpanAlphaFill16MMXKernels;
extern const SpanKernelSet<LiteralSpan> SpanGlobal16MMXKernels;
extern const SpanKernelSet<FillSpan> SpanGlobalFill16MMXKernels;
extern const SpanKernelSet<AlphaLiteralSpan> SpanAlphaGlobal16MMXKernels;
extern const SpanKernelSet<AlphaFillSpan> SpanAlphaGlobalFill16MMXKernels;

// 24-bit destinations (blue, green, red): copy, per-pixel, global and per-pixel-times-global alpha.
extern const SpanKernelSet<LiteralSpan> SpanCopy24Kernels;
extern const SpanKernelSet<FillSpan> SpanFill24Kernels;
extern const SpanKernelSet<AlphaLiteralSpan> SpanAlpha24Kernels;
extern const SpanKernelSet<AlphaFillSpan> SpanAlphaFill24Kernels;
extern const SpanKernelSet<LiteralSpan> SpanGlobal24Kernels;
extern const SpanKernelSet<FillSpan> SpanGlobalFill24Kernels;
extern const SpanKernelSet<AlphaLiteralSpan> SpanAlphaGlobal24Kernels;
extern const SpanKernelSet<AlphaFillSpan> SpanAlphaGlobalFill24Kernels;

// A whole 16-bit row blended at the global level (entry 255 of CurrentAlphaRow) as the global
// loops draw it: SpanGlobal16's blend, or (rounded) SpanGlobal16MMX's blocks and remainder.
// Registers as wide as the processor allows; the same pixels as the loops.
void BlendRowGlobal16(uint8_t* destination, const uint8_t* source, int count, bool rounded);

// Conversion loops for run-length sources drawn into a deeper destination; a count of 0 draws
// nothing. 8-bit indexes become GamePalette565 pixels; 5-6-5 pixels become blue, green, red with
// zero low bits (and alpha 255, or the pixel's or run's alpha byte, on 32-bit destinations).
void SpanConvert8To16Loop(uint8_t* destination, const uint8_t* source, int count);
void SpanConvertFill8To16Loop(uint8_t* destination, uint32_t value, int count);
void SpanConvert16To24Loop(uint8_t* destination, const uint8_t* source, int count);
void SpanConvertFill16To24Loop(uint8_t* destination, uint32_t value, int count);
void SpanConvertAlpha16To24Loop(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int count);
void SpanConvertAlphaFill16To24Loop(uint8_t* destination, uint32_t value, uint32_t alpha, int count);
void SpanConvert16To32Loop(uint8_t* destination, const uint8_t* source, int count);
void SpanConvertFill16To32Loop(uint8_t* destination, uint32_t value, int count);
void SpanConvertAlpha16To32Loop(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int count);
void SpanConvertAlphaFill16To32Loop(uint8_t* destination, uint32_t value, uint32_t alpha, int count);
