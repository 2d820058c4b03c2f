// Every span table, every run length: the kernels against the per-pixel formulas, with guard bytes
// around each run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/Blend565Lanes.h"
#include "engine/blit/pixel/SpanTables.h"
#include "platform/CpuFeatures.h"

namespace {

constexpr int kGuard = 16;
constexpr int kLongestRun = 63;
constexpr int kTrials = 3;

// What one pixel of a run is drawn from, as the reference rule sees it.
struct PixelInput {
    const uint8_t* source;  // the pixel's source value, or the fill value's bytes
    unsigned alpha;         // the pixel's alpha byte, or the low byte of the run's alpha argument
    int position;
    int count;
};
using PixelRule = std::function<void(uint8_t* pixel, const PixelInput& input)>;

template <typename Kernel>
struct TableCase {
    std::string name;
    const SpanTable<Kernel>* table;
    int destinationSize;
    int sourceSize;
    PixelRule rule;
};

template <typename Kernel>
constexpr bool kIsLiteral = std::is_same_v<Kernel, LiteralSpan> || std::is_same_v<Kernel, AlphaLiteralSpan>;

struct RunInputs {
    std::vector<uint8_t> source;  // exactly the run's source bytes, so a read past them is caught
    std::vector<uint8_t> alpha;   // exactly one byte per pixel
    uint32_t value = 0;
    uint32_t alphaArgument = 0;
};

uint8_t RandomAlpha(std::mt19937& rng) {
    switch (rng() % 8) {
        case 0: return 0;
        case 1: return 255;
        case 2: return 254;
        case 3: return 1;
        default: return static_cast<uint8_t>(rng());
    }
}

RunInputs RandomInputs(std::mt19937& rng, int count, int sourceSize) {
    RunInputs inputs;
    inputs.source.resize(static_cast<size_t>(count * sourceSize));
    for (uint8_t& byte : inputs.source) {
        byte = static_cast<uint8_t>(rng());
    }
    inputs.alpha.resize(static_cast<size_t>(count));
    for (uint8_t& byte : inputs.alpha) {
        byte = RandomAlpha(rng);
    }
    // The bytes above the pixel and above the alpha byte are noise the kernels must ignore.
    inputs.value = static_cast<uint32_t>(rng());
    inputs.alphaArgument = (static_cast<uint32_t>(rng()) & 0xFFFFFF00u) | RandomAlpha(rng);
    return inputs;
}

template <typename Kernel>
void Invoke(Kernel kernel, uint8_t* destination, const RunInputs& inputs, int count) {
    if constexpr (std::is_same_v<Kernel, LiteralSpan>) {
        kernel(destination, inputs.source.data(), count);
    } else if constexpr (std::is_same_v<Kernel, FillSpan>) {
        kernel(destination, inputs.value, count);
    } else if constexpr (std::is_same_v<Kernel, AlphaLiteralSpan>) {
        kernel(destination, inputs.source.data(), inputs.alpha.data(), count);
    } else {
        kernel(destination, inputs.value, inputs.alphaArgument, count);
    }
}

// Runs one kernel over a destination with guards on both sides: `drawn` pixels must follow the rule,
// every other byte must stay as it was.
template <typename Kernel>
::testing::AssertionResult DrawsRun(const TableCase<Kernel>& c, Kernel kernel, int drawn, int count,
                                    std::mt19937& rng) {
    const RunInputs inputs = RandomInputs(rng, std::max(drawn, count), c.sourceSize);
    std::vector<uint8_t> buffer(static_cast<size_t>(2 * kGuard + drawn * c.destinationSize));
    for (uint8_t& byte : buffer) {
        byte = static_cast<uint8_t>(rng());
    }
    std::vector<uint8_t> expected = buffer;
    uint8_t valueBytes[4];
    std::memcpy(valueBytes, &inputs.value, 4);
    for (int p = 0; p < drawn; ++p) {
        PixelInput input;
        if constexpr (kIsLiteral<Kernel>) {
            input.source = inputs.source.data() + p * c.sourceSize;
            input.alpha = inputs.alpha[static_cast<size_t>(p)];
        } else {
            input.source = valueBytes;
            input.alpha = inputs.alphaArgument & 0xFF;
        }
        input.position = p;
        input.count = drawn;
        c.rule(expected.data() + kGuard + p * c.destinationSize, input);
    }
    Invoke(kernel, buffer.data() + kGuard, inputs, count);
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] != expected[i]) {
            const int offset = static_cast<int>(i) - kGuard;
            return ::testing::AssertionFailure()
                   << c.name << ": " << drawn << " pixels, count argument " << count << ": byte " << offset
                   << (offset < 0 || offset >= drawn * c.destinationSize ? " (outside the run)" : "") << " is "
                   << int{buffer[i]} << ", expected " << int{expected[i]};
        }
    }
    return ::testing::AssertionSuccess();
}

// Entry n with count n and the general loop with every count follow the rule; entry 0 draws
// nothing and the length entries draw their own length whatever count they are given.
template <typename Kernel>
void ExpectTableFollowsRule(const TableCase<Kernel>& c, std::mt19937& rng) {
    const SpanTable<Kernel>& table = *c.table;
    for (int n = 0; n <= kLongestRun; ++n) {
        for (int trial = 0; trial < kTrials; ++trial) {
            EXPECT_TRUE(DrawsRun(c, table[n], n, n, rng)) << "entry " << n;
            EXPECT_TRUE(DrawsRun(c, table[kLongestRun], n, n, rng)) << "general loop";
        }
    }
}

template <typename Kernel>
void ExpectFixedEntriesIgnoreCount(const TableCase<Kernel>& c, std::mt19937& rng) {
    const SpanTable<Kernel>& table = *c.table;
    EXPECT_TRUE(DrawsRun(c, table[0], 0, 5, rng)) << "entry 0";
    for (int n = 1; n <= kFixedSpanLengths; ++n) {
        EXPECT_TRUE(DrawsRun(c, table[n], n, 0, rng)) << "entry " << n;
    }
}

// Every case of every list follows its rule, and with fixedEntriesToo its fixed-length entries
// ignore the count.
template <typename... Lists>
void ExpectCasesFollowRules(std::mt19937& rng, bool fixedEntriesToo, const Lists&... lists) {
    const auto check = [&](const auto& list) {
        for (const auto& c : list) {
            ExpectTableFollowsRule(c, rng);
            if (fixedEntriesToo) {
                ExpectFixedEntriesIgnoreCount(c, rng);
            }
        }
    };
    (check(lists), ...);
}

// ---- Reference formulas ----

uint32_t Get16(const uint8_t* at) { return static_cast<uint32_t>(at[0] | at[1] << 8); }

void Put16(uint8_t* at, uint32_t pixel) {
    at[0] = static_cast<uint8_t>(pixel);
    at[1] = static_cast<uint8_t>(pixel >> 8);
}

// Arithmetic shift of the difference product: rounds toward minus infinity.
int ShiftedChannel(int d, int s, int level, int bits) {
    const int product = (s - d) * level;
    const int divisor = 1 << bits;
    const int floored = product >= 0 ? product / divisor : -((-product + divisor - 1) / divisor);
    return d + floored;
}

uint32_t Shifted565(uint32_t d, uint32_t s, unsigned a) {
    const int b = static_cast<int>(a >> 3);
    const int g = static_cast<int>(a >> 2);
    const int red = ShiftedChannel(static_cast<int>(d >> 11), static_cast<int>(s >> 11), b, 5);
    const int green = ShiftedChannel(static_cast<int>(d >> 5) & 63, static_cast<int>(s >> 5) & 63, g, 6);
    const int blue = ShiftedChannel(static_cast<int>(d & 31), static_cast<int>(s & 31), b, 5);
    return static_cast<uint32_t>(red << 11 | green << 5 | blue);
}

// The integer nearest to (S x level + D x (max - level)) / max; the quotient is never a half.
int NearestChannel(int d, int s, int level, int max) {
    const int sum = s * level + d * (max - level);
    return (2 * sum + max) / (2 * max);
}

uint32_t Nearest565(uint32_t d, uint32_t s, unsigned a) {
    const int b = static_cast<int>(a >> 3);
    const int g = static_cast<int>(a >> 2);
    const int red = NearestChannel(static_cast<int>(d >> 11), static_cast<int>(s >> 11), b, 31);
    const int green = NearestChannel(static_cast<int>(d >> 5) & 63, static_cast<int>(s >> 5) & 63, g, 63);
    const int blue = NearestChannel(static_cast<int>(d & 31), static_cast<int>(s & 31), b, 31);
    return static_cast<uint32_t>(red << 11 | green << 5 | blue);
}

unsigned ScaleByGlobal(unsigned global, unsigned k) { return global * k / 255; }

// d + (s - d) x a / 256 with the division truncating toward zero.
uint8_t Channel24(int d, int s, unsigned a) {
    const int product = (s - d) * static_cast<int>(a);
    const int quotient = product >= 0 ? product / 256 : -(-product / 256);
    return static_cast<uint8_t>(d + quotient);
}

void Blend24(uint8_t* pixel, const uint8_t* source, unsigned a) {
    for (int i = 0; i < 3; ++i) {
        pixel[i] = Channel24(pixel[i], source[i], a);
    }
}

void Expand565(uint8_t* pixel, uint32_t p) {
    pixel[0] = static_cast<uint8_t>((p & 31) << 3);
    pixel[1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    pixel[2] = static_cast<uint8_t>((p >> 11) << 3);
}

using LevelOf = std::function<unsigned(const PixelInput&)>;

// Plain blend at one level for every pixel.
PixelRule ShiftedRule(const LevelOf& level) {
    return [level](uint8_t* pixel, const PixelInput& in) {
        Put16(pixel, Shifted565(Get16(pixel), Get16(in.source), level(in)));
    };
}

// Blocks of four rounded to nearest at the block level, the count mod 4 last pixels plain.
PixelRule BlockRule(const LevelOf& blockLevel, const LevelOf& singleLevel) {
    return [blockLevel, singleLevel](uint8_t* pixel, const PixelInput& in) {
        const bool inBlock = in.position < in.count / 4 * 4;
        const uint32_t d = Get16(pixel);
        const uint32_t s = Get16(in.source);
        Put16(pixel, inBlock ? Nearest565(d, s, blockLevel(in)) : Shifted565(d, s, singleLevel(in)));
    };
}

class SpanKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAlphaTables();
        std::mt19937 setup(7);
        for (auto* table : {&table20_80, &table40_60}) {
            table->resize(256 * 256);
            for (uint8_t& entry : *table) {
                entry = static_cast<uint8_t>(setup());
            }
        }
        Alpha20_80Table = table20_80.data();
        Alpha40_60Table = table40_60.data();
        for (uint32_t& entry : GamePalette565) {
            entry = static_cast<uint32_t>(setup());
        }
        GamePalette565[0] = 0;
    }

    void TearDown() override {
        Alpha20_80Table = nullptr;
        Alpha40_60Table = nullptr;
        CurrentAlphaRow = AlphaScaleTable[255];
    }

    static void SetGlobalAlpha(unsigned alpha) { CurrentAlphaRow = AlphaScaleTable[alpha]; }

    std::vector<uint8_t> table20_80;
    std::vector<uint8_t> table40_60;
    std::mt19937 rng{12345};
};

// Global alpha bytes the 16- and 24-bit tables are run under.
constexpr unsigned kGlobalAlphas[] = {0, 1, 77, 128, 200, 254, 255};

TEST_F(SpanKernelTest, EightBitTablesCopyFillAndLookUpBlends) {
    const SpanKernelTables& t = GetSpanKernelTable();
    const auto& t20 = table20_80;
    const auto& t40 = table40_60;
    // Row is the colour that keeps the table's level: the destination for 20/80 and 40/60.
    const auto destinationRow = [](const std::vector<uint8_t>& table) {
        return [&table](uint8_t* pixel, const PixelInput& in) { *pixel = table[*pixel * 256 + in.source[0]]; };
    };
    const auto sourceRow = [](const std::vector<uint8_t>& table) {
        return [&table](uint8_t* pixel, const PixelInput& in) { *pixel = table[in.source[0] * 256 + *pixel]; };
    };
    const PixelRule copy = [](uint8_t* pixel, const PixelInput& in) { *pixel = in.source[0]; };

    const std::vector<TableCase<LiteralSpan>> literals = {
        {"SpanCopy8", &t.SpanCopy8, 1, 1, copy},
        {"SpanBlend20_80", &t.SpanBlend20_80, 1, 1, destinationRow(t20)},
        {"SpanBlend40_60", &t.SpanBlend40_60, 1, 1, destinationRow(t40)},
        {"SpanBlend60_40", &t.SpanBlend60_40, 1, 1, sourceRow(t40)},
        {"SpanBlend80_20", &t.SpanBlend80_20, 1, 1, sourceRow(t20)},
    };
    const std::vector<TableCase<FillSpan>> fills = {
        {"SpanFill8", &t.SpanFill8, 1, 1, copy},
        {"SpanBlendFill20_80", &t.SpanBlendFill20_80, 1, 1, destinationRow(t20)},
        {"SpanBlendFill40_60", &t.SpanBlendFill40_60, 1, 1, destinationRow(t40)},
        {"SpanBlendFill60_40", &t.SpanBlendFill60_40, 1, 1, sourceRow(t40)},
        {"SpanBlendFill80_20", &t.SpanBlendFill80_20, 1, 1, sourceRow(t20)},
    };
    ExpectCasesFollowRules(rng, true, literals, fills);
}

TEST_F(SpanKernelTest, SixteenBitTablesFollowTheirFormulas) {
    const SpanKernelTables& t = GetSpanKernelTable();
    const PixelRule copy = [](uint8_t* pixel, const PixelInput& in) { Put16(pixel, Get16(in.source)); };
    const LevelOf own = [](const PixelInput& in) { return in.alpha; };
    for (const unsigned global : kGlobalAlphas) {
        SCOPED_TRACE("global alpha " + std::to_string(global));
        SetGlobalAlpha(global);
        const LevelOf atGlobal = [global](const PixelInput&) { return global; };
        const LevelOf scaled = [global](const PixelInput& in) { return ScaleByGlobal(global, in.alpha); };
        const LevelOf blockScaled = [global](const PixelInput& in) { return (in.alpha * global) >> 8; };

        const std::vector<TableCase<LiteralSpan>> literals = {
            {"SpanCopy16", &t.SpanCopy16, 2, 2, copy},
            {"SpanGlobal16", &t.SpanGlobal16, 2, 2, ShiftedRule(atGlobal)},
            {"SpanGlobal16MMX", &t.SpanGlobal16MMX, 2, 2, BlockRule(atGlobal, atGlobal)},
        };
        const std::vector<TableCase<FillSpan>> fills = {
            {"SpanFill16", &t.SpanFill16, 2, 2, copy},
            {"SpanGlobalFill16", &t.SpanGlobalFill16, 2, 2, ShiftedRule(atGlobal)},
            {"SpanGlobalFill16MMX", &t.SpanGlobalFill16MMX, 2, 2, BlockRule(atGlobal, atGlobal)},
        };
        const std::vector<TableCase<AlphaLiteralSpan>> alphaLiterals = {
            {"SpanAlpha16", &t.SpanAlpha16, 2, 2, ShiftedRule(own)},
            {"SpanAlphaGlobal16", &t.SpanAlphaGlobal16, 2, 2, ShiftedRule(scaled)},
            {"SpanAlpha16MMX", &t.SpanAlpha16MMX, 2, 2, BlockRule(own, own)},
            {"SpanAlphaGlobal16MMX", &t.SpanAlphaGlobal16MMX, 2, 2, BlockRule(blockScaled, scaled)},
        };
        const std::vector<TableCase<AlphaFillSpan>> alphaFills = {
            {"SpanAlphaFill16", &t.SpanAlphaFill16, 2, 2, ShiftedRule(own)},
            {"SpanAlphaGlobalFill16", &t.SpanAlphaGlobalFill16, 2, 2, ShiftedRule(scaled)},
            {"SpanAlphaFill16MMX", &t.SpanAlphaFill16MMX, 2, 2, BlockRule(own, own)},
            {"SpanAlphaGlobalFill16MMX", &t.SpanAlphaGlobalFill16MMX, 2, 2, BlockRule(scaled, scaled)},
        };
        ExpectCasesFollowRules(rng, true, literals, fills, alphaLiterals, alphaFills);
    }
}

TEST_F(SpanKernelTest, TwentyFourBitTablesFollowTheirFormulas) {
    const SpanKernelTables& t = GetSpanKernelTable();
    const PixelRule copy = [](uint8_t* pixel, const PixelInput& in) { std::memcpy(pixel, in.source, 3); };
    const auto blend = [](const LevelOf& level) {
        return [level](uint8_t* pixel, const PixelInput& in) { Blend24(pixel, in.source, level(in)); };
    };
    const LevelOf own = [](const PixelInput& in) { return in.alpha; };
    for (const unsigned global : kGlobalAlphas) {
        SCOPED_TRACE("global alpha " + std::to_string(global));
        SetGlobalAlpha(global);
        const LevelOf atGlobal = [global](const PixelInput&) { return global; };
        const LevelOf scaled = [global](const PixelInput& in) { return ScaleByGlobal(global, in.alpha); };

        const std::vector<TableCase<LiteralSpan>> literals = {
            {"SpanCopy24", &t.SpanCopy24, 3, 3, copy},
            {"SpanGlobal24", &t.SpanGlobal24, 3, 3, blend(atGlobal)},
        };
        const std::vector<TableCase<FillSpan>> fills = {
            {"SpanFill24", &t.SpanFill24, 3, 3, copy},
            {"SpanGlobalFill24", &t.SpanGlobalFill24, 3, 3, blend(atGlobal)},
        };
        const std::vector<TableCase<AlphaLiteralSpan>> alphaLiterals = {
            {"SpanAlpha24", &t.SpanAlpha24, 3, 3, blend(own)},
            {"SpanAlphaGlobal24", &t.SpanAlphaGlobal24, 3, 3, blend(scaled)},
        };
        const std::vector<TableCase<AlphaFillSpan>> alphaFills = {
            {"SpanAlphaFill24", &t.SpanAlphaFill24, 3, 3, blend(own)},
            {"SpanAlphaGlobalFill24", &t.SpanAlphaGlobalFill24, 3, 3, blend(scaled)},
        };
        ExpectCasesFollowRules(rng, true, literals, fills, alphaLiterals, alphaFills);
    }
}

TEST_F(SpanKernelTest, ConversionTablesWidenEveryPixel) {
    const SpanConvertTables& t = GetSpanConvertTables();
    const PixelRule fromPalette = [](uint8_t* pixel, const PixelInput& in) {
        Put16(pixel, GamePalette565[in.source[0]] & 0xFFFF);
    };
    const PixelRule to24 = [](uint8_t* pixel, const PixelInput& in) { Expand565(pixel, Get16(in.source)); };
    const PixelRule to32Opaque = [](uint8_t* pixel, const PixelInput& in) {
        Expand565(pixel, Get16(in.source));
        pixel[3] = 255;
    };
    const PixelRule to32Alpha = [](uint8_t* pixel, const PixelInput& in) {
        Expand565(pixel, Get16(in.source));
        pixel[3] = static_cast<uint8_t>(in.alpha);
    };
    const std::vector<TableCase<LiteralSpan>> literals = {
        {"SpanConvert8To16", &t.SpanConvert8To16, 2, 1, fromPalette},
        {"SpanConvert16To24", &t.SpanConvert16To24, 3, 2, to24},
        {"SpanConvert16To32", &t.SpanConvert16To32, 4, 2, to32Opaque},
    };
    const std::vector<TableCase<FillSpan>> fills = {
        {"SpanConvertFill8To16", &t.SpanConvertFill8To16, 2, 1, fromPalette},
        {"SpanConvertFill16To24", &t.SpanConvertFill16To24, 3, 2, to24},
        {"SpanConvertFill16To32", &t.SpanConvertFill16To32, 4, 2, to32Opaque},
    };
    const std::vector<TableCase<AlphaLiteralSpan>> alphaLiterals = {
        {"SpanConvertAlpha16To24", &t.SpanConvertAlpha16To24, 3, 2, to24},
        {"SpanConvertAlpha16To32", &t.SpanConvertAlpha16To32, 4, 2, to32Alpha},
    };
    const std::vector<TableCase<AlphaFillSpan>> alphaFills = {
        {"SpanConvertAlphaFill16To24", &t.SpanConvertAlphaFill16To24, 3, 2, to24},
        {"SpanConvertAlphaFill16To32", &t.SpanConvertAlphaFill16To32, 4, 2, to32Alpha},
    };
    ExpectCasesFollowRules(rng, false, literals, fills, alphaLiterals, alphaFills);
}

// The rounded blocks against the nearest-integer definition, for every pair of channel values and
// every alpha byte; a = 0 keeps the destination and a = 255 reaches the source exactly.
// Whole rows at the global level in SSE2 and AVX2 registers: random pixels and alpha bytes, every
// width from 1 to 70, rows starting at odd and even pixel offsets, guard pixels on both sides.
TEST_F(SpanKernelTest, GlobalRowsInEveryRegisterWidthFollowTheFormulas) {
    for (bool sse2 : {true, false}) {
        platform::SetForceBaselineVectors(sse2);
        for (bool rounded : {false, true}) {
            for (int width = 1; width <= 70; ++width) {
                for (int offset = 0; offset < 4; ++offset) {
                    const unsigned alpha = width % 7 == 0 ? 255u : static_cast<unsigned>(rng() & 0xFF);
                    SetGlobalAlpha(alpha);
                    std::vector<uint8_t> destination(static_cast<size_t>(2 * (width + offset + 2)));
                    std::vector<uint8_t> source(static_cast<size_t>(2 * (width + offset)));
                    for (uint8_t& byte : destination) {
                        byte = static_cast<uint8_t>(rng());
                    }
                    for (uint8_t& byte : source) {
                        byte = static_cast<uint8_t>(rng());
                    }
                    const std::vector<uint8_t> before = destination;
                    BlendRowGlobal16(destination.data() + 2 * offset, source.data() + 2 * offset, width, rounded);
                    for (int x = 0; x < width + offset + 2; ++x) {
                        const uint32_t d = Get16(before.data() + 2 * x);
                        uint32_t expected = d;
                        if (x >= offset && x < offset + width) {
                            const int p = x - offset;
                            const uint32_t s = Get16(source.data() + 2 * x);
                            const bool inBlock = rounded && p < width / 4 * 4;
                            expected = inBlock ? Nearest565(d, s, alpha) : Shifted565(d, s, alpha);
                        }
                        ASSERT_EQ(Get16(destination.data() + 2 * x), expected)
                            << "width " << width << " offset " << offset << " x " << x << " alpha " << alpha
                            << " rounded " << rounded << " sse2 " << sse2;
                    }
                }
            }
        }
    }
    platform::SetForceBaselineVectors(false);
}

// Every pair of channel values, as 64 x 64 source and destination pixels.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> ChannelPairs() {
    constexpr int kPairs = 64 * 64;
    std::vector<uint8_t> source(2 * kPairs);
    std::vector<uint8_t> before(2 * kPairs);
    for (int i = 0; i < kPairs; ++i) {
        const int first = i / 64;
        const int second = i % 64;
        Put16(before.data() + 2 * i, static_cast<uint32_t>((first % 32) << 11 | first << 5 | second % 32));
        Put16(source.data() + 2 * i, static_cast<uint32_t>((second % 32) << 11 | second << 5 | first % 32));
    }
    return {source, before};
}

// The register forms of both blends against the formulas for every pair of channel values at every
// alpha byte, in SSE2 and AVX2 registers.
TEST_F(SpanKernelTest, RegisterBlendsFollowTheFormulasForEveryChannelPairAndLevel) {
    constexpr int kPairs = 64 * 64;
    const auto [source, before] = ChannelPairs();
    for (bool sse2 : {true, false}) {
        platform::SetForceBaselineVectors(sse2);
        for (bool rounded : {false, true}) {
            for (unsigned alpha = 0; alpha < 256; ++alpha) {
                SetGlobalAlpha(alpha);
                std::vector<uint8_t> destination = before;
                BlendRowGlobal16(destination.data(), source.data(), kPairs, rounded);
                for (int i = 0; i < kPairs; ++i) {
                    const uint32_t d = Get16(before.data() + 2 * i);
                    const uint32_t s = Get16(source.data() + 2 * i);
                    ASSERT_EQ(Get16(destination.data() + 2 * i),
                              rounded ? Nearest565(d, s, alpha) : Shifted565(d, s, alpha))
                        << std::hex << "d 0x" << d << " s 0x" << s << std::dec << " alpha " << alpha << " sse2 "
                        << sse2;
                }
            }
        }
    }
    platform::SetForceBaselineVectors(false);
}

// The one-pass form of both blends: each lane rounded or shifted as its mask says, for every pair of
// channel values at every alpha byte and every split of a register's lanes.
TEST_F(SpanKernelTest, MixedRegisterBlendPicksEachLanesFormula) {
    constexpr int kPairs = 64 * 64;
    const auto [source, before] = ChannelPairs();
    using O = VectorOps<128>;
    // The first n lanes rounded, and every other lane rounded (a mask that is not a prefix).
    std::vector<std::pair<std::string, std::array<uint16_t, 8>>> masks;
    for (int n = 0; n <= 8; ++n) {
        std::array<uint16_t, 8> lanes{};
        std::fill(lanes.begin(), lanes.begin() + n, uint16_t{0xFFFF});
        masks.emplace_back("first " + std::to_string(n), lanes);
    }
    masks.emplace_back("alternate", std::array<uint16_t, 8>{0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0});
    for (const auto& [name, rounded] : masks) {
        const __m128i mask = O::Load(reinterpret_cast<const uint8_t*>(rounded.data()));
        for (unsigned alpha = 0; alpha < 256; ++alpha) {
            const __m128i alphas = O::Set(static_cast<short>(alpha));
            for (int i = 0; i < kPairs; i += 8) {
                uint16_t drawn[8];
                const __m128i lanes =
                    BlendMixedLanes<128>(O::Load(before.data() + 2 * i), O::Load(source.data() + 2 * i), alphas, mask);
                std::memcpy(drawn, &lanes, sizeof drawn);
                for (int lane = 0; lane < 8; ++lane) {
                    const uint32_t d = Get16(before.data() + 2 * (i + lane));
                    const uint32_t s = Get16(source.data() + 2 * (i + lane));
                    ASSERT_EQ(drawn[lane], rounded[lane] != 0 ? Nearest565(d, s, alpha) : Shifted565(d, s, alpha))
                        << std::hex << "d 0x" << d << " s 0x" << s << std::dec << " alpha " << alpha << " mask " << name
                        << " lane " << lane;
                }
            }
        }
    }
}

// The blend from words made ahead: each lane rounded, shifted or (no pixel) left as it is, for every
// pair of channel values at every alpha byte, in both forms of the routine (with and without the
// rounding words).
TEST_F(SpanKernelTest, PresetRegisterBlendFollowsTheFormulasForEveryChannelPairAndLevel) {
    constexpr int kPairs = 64 * 64;
    const auto [source, before] = ChannelPairs();
    using O = VectorOps<128>;
    enum class Kind { Shifted, Rounded, Empty };
    // Lane l of a register takes kinds[l]; the second pattern puts every kind beside every other.
    const std::array<std::array<Kind, 8>, 2> patterns = {{
        {Kind::Rounded, Kind::Rounded, Kind::Rounded, Kind::Rounded, Kind::Shifted, Kind::Shifted, Kind::Empty,
         Kind::Empty},
        {Kind::Shifted, Kind::Rounded, Kind::Empty, Kind::Rounded, Kind::Shifted, Kind::Empty, Kind::Shifted,
         Kind::Rounded},
    }};
    for (bool roundedForm : {false, true}) {
        for (const auto& kinds : patterns) {
            for (unsigned alpha = 0; alpha < 256; ++alpha) {
                for (int i = 0; i < kPairs; i += 8) {
                    uint16_t words[6][8];
                    for (int lane = 0; lane < 8; ++lane) {
                        const Kind kind = !roundedForm && kinds[lane] == Kind::Rounded ? Kind::Shifted : kinds[lane];
                        const BlendPresetWords w =
                            kind == Kind::Empty ? MakeBlendPresetWords(0, 0, false)
                                                : MakeBlendPresetWords(Get16(source.data() + 2 * (i + lane)),
                                                                       static_cast<int>(alpha), kind == Kind::Rounded);
                        const uint16_t all[6] = {w.red, w.blue, w.rest5, w.green, w.rest6, w.roundedLane};
                        for (int f = 0; f < 6; ++f) {
                            words[f][lane] = all[f];
                        }
                    }
                    const auto field = [&words](int f) { return O::Load(reinterpret_cast<const uint8_t*>(words[f])); };
                    const __m128i d = O::Load(before.data() + 2 * i);
                    const __m128i lanes =
                        roundedForm
                            ? BlendPresetLanes<128, true>(d, field(0), field(1), field(2), field(3), field(4), field(5))
                            : BlendPresetLanes<128, false>(d, field(0), field(1), field(2), field(3), field(4),
                                                           _mm_setzero_si128());
                    uint16_t drawn[8];
                    std::memcpy(drawn, &lanes, sizeof drawn);
                    for (int lane = 0; lane < 8; ++lane) {
                        const uint32_t dp = Get16(before.data() + 2 * (i + lane));
                        const uint32_t sp = Get16(source.data() + 2 * (i + lane));
                        const Kind kind = !roundedForm && kinds[lane] == Kind::Rounded ? Kind::Shifted : kinds[lane];
                        const uint32_t expected = kind == Kind::Empty     ? dp
                                                  : kind == Kind::Rounded ? Nearest565(dp, sp, alpha)
                                                                          : Shifted565(dp, sp, alpha);
                        ASSERT_EQ(drawn[lane], expected)
                            << std::hex << "d 0x" << dp << " s 0x" << sp << std::dec << " alpha " << alpha << " lane "
                            << lane << " rounded form " << roundedForm;
                    }
                }
            }
        }
    }
}

TEST_F(SpanKernelTest, AcceleratedBlocksRoundToNearestForEveryChannelPair) {
    const AlphaLiteralSpan blocks16 = GetSpanKernelTable().SpanAlpha16MMX[16];
    // R takes the low five bits of s, B the high five of its six, G all six: every pair of
    // channel values occurs among the 64 x 64 (s, d).
    const auto pixelOf = [](uint32_t v) { return (v & 31) << 11 | v << 5 | v >> 1; };
    std::vector<uint8_t> source(64 * 64 * 2);
    std::vector<uint8_t> original(64 * 64 * 2);
    for (uint32_t s = 0; s < 64; ++s) {
        for (uint32_t d = 0; d < 64; ++d) {
            Put16(&source[(s * 64 + d) * 2], pixelOf(s));
            Put16(&original[(s * 64 + d) * 2], pixelOf(d));
        }
    }
    std::vector<uint8_t> alpha(64 * 64);
    for (unsigned a = 0; a < 256; ++a) {
        std::fill(alpha.begin(), alpha.end(), static_cast<uint8_t>(a));
        std::vector<uint8_t> destination = original;
        for (size_t p = 0; p < alpha.size(); p += 16) {
            blocks16(&destination[p * 2], &source[p * 2], &alpha[p], 16);
        }
        int mismatches = 0;
        for (size_t p = 0; p < alpha.size(); ++p) {
            const uint32_t s = Get16(&source[p * 2]);
            const uint32_t d = Get16(&original[p * 2]);
            const uint32_t drawn = Get16(&destination[p * 2]);
            if (drawn != Nearest565(d, s, a) && ++mismatches <= 3) {
                ADD_FAILURE() << "alpha " << a << " source " << s << " destination " << d << " gave " << drawn;
            }
            if (a == 0) {
                EXPECT_EQ(drawn, d);
            }
            if (a == 255) {
                EXPECT_EQ(drawn, s);
            }
        }
    }
}

template <typename Kernel, typename... Args>
std::vector<uint8_t> DrawOnto(std::vector<uint8_t> destination, Kernel kernel, Args... args) {
    kernel(destination.data(), args...);
    return destination;
}

std::vector<uint8_t> Pixels16(std::initializer_list<uint32_t> pixels) {
    std::vector<uint8_t> bytes;
    for (uint32_t pixel : pixels) {
        bytes.push_back(static_cast<uint8_t>(pixel));
        bytes.push_back(static_cast<uint8_t>(pixel >> 8));
    }
    return bytes;
}

TEST_F(SpanKernelTest, SixteenBitWorkedExamples) {
    const SpanKernelTables& t = GetSpanKernelTable();
    const std::vector<uint8_t> black = Pixels16({0, 0, 0, 0, 0, 0});
    const std::vector<uint8_t> white = Pixels16({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});

    // Alpha 128, white over black: the shifted blend gives 0x7BEF, the rounded one 0x8410.
    EXPECT_EQ(DrawOnto(Pixels16({0}), t.SpanAlphaFill16[1], 0xFFFFu, 128u, 1), Pixels16({0x7BEF}));
    EXPECT_EQ(DrawOnto(Pixels16({0, 0, 0, 0}), t.SpanAlphaFill16MMX[4], 0xFFFFu, 128u, 4),
              Pixels16({0x8410, 0x8410, 0x8410, 0x8410}));
    // Alpha 255: the shifted blend stops one step short of a brighter source, meets a darker one.
    EXPECT_EQ(DrawOnto(Pixels16({0}), t.SpanAlphaFill16[1], 0xFFFFu, 255u, 1), Pixels16({0xF7DE}));
    EXPECT_EQ(DrawOnto(Pixels16({0xFFFF}), t.SpanAlphaFill16[1], 0u, 255u, 1), Pixels16({0}));

    // Six pixels: the first four rounded, the last two shifted.
    const std::vector<uint8_t> halves(6, 128);
    EXPECT_EQ(DrawOnto(black, t.SpanAlpha16MMX[6], white.data(), halves.data(), 6),
              Pixels16({0x8410, 0x8410, 0x8410, 0x8410, 0x7BEF, 0x7BEF}));
    // Runs of 1 to 3 pixels are all shifted.
    EXPECT_EQ(DrawOnto(Pixels16({0, 0, 0}), t.SpanAlpha16MMX[3], white.data(), halves.data(), 3),
              Pixels16({0x7BEF, 0x7BEF, 0x7BEF}));

    // A global alpha byte of 0 leaves the destination unchanged.
    SetGlobalAlpha(0);
    const std::vector<uint8_t> mixed = Pixels16({0x1234, 0xFFFF, 0, 0x8001, 0x7BEF, 0x0841});
    EXPECT_EQ(DrawOnto(mixed, t.SpanGlobal16[6], white.data(), 6), mixed);
    EXPECT_EQ(DrawOnto(mixed, t.SpanGlobal16MMX[6], white.data(), 6), mixed);

    // Global 255 and pixel alpha 255: blocks blend at (255 x 255) >> 8 = 254, the rest at 255.
    // Alpha 8 tells the two apart: blocks at (8 x 255) >> 8 = 7, the rest at floor(8 x 255 / 255) = 8.
    SetGlobalAlpha(255);
    const std::vector<uint8_t> eights(5, 8);
    const std::vector<uint8_t> drawn =
        DrawOnto(Pixels16({0, 0, 0, 0, 0}), t.SpanAlphaGlobal16MMX[5], white.data(), eights.data(), 5);
    const uint32_t blockPixel = Nearest565(0, 0xFFFF, 7);
    const uint32_t singlePixel = Shifted565(0, 0xFFFF, 8);
    EXPECT_EQ(drawn, Pixels16({blockPixel, blockPixel, blockPixel, blockPixel, singlePixel}));
    EXPECT_NE(Nearest565(0, 0xFFFF, 7), Nearest565(0, 0xFFFF, 8));

    // Only the low 16 bits of the fill value and the low byte of the alpha argument count.
    EXPECT_EQ(DrawOnto(Pixels16({0, 0, 0}), t.SpanAlphaFill16[3], 0xABCDFFFFu, 0x7700FF80u, 3),
              DrawOnto(Pixels16({0, 0, 0}), t.SpanAlphaFill16[3], 0x0000FFFFu, 0x80u, 3));
    EXPECT_EQ(DrawOnto(Pixels16({0, 0, 0}), t.SpanFill16[3], 0x5555F00Du, 3), Pixels16({0xF00D, 0xF00D, 0xF00D}));

    // Index 0 converts to GamePalette565[0], which is 0.
    const uint8_t zero = 0;
    EXPECT_EQ(DrawOnto(Pixels16({0xFFFF}), GetSpanConvertTables().SpanConvert8To16[1], &zero, 1), Pixels16({0}));
}

TEST_F(SpanKernelTest, EightBitWorkedExamples) {
    const SpanKernelTables& t = GetSpanKernelTable();
    // A fill value whose low byte is 7 fills with index 7 whatever its other bytes hold.
    std::vector<uint8_t> row(9, 0xEE);
    t.SpanFill8[7](row.data() + 1, 0xFFFFFF07u, 7);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xEE, 7, 7, 7, 7, 7, 7, 7, 0xEE}));

    // 20/80 and 80/20 read the two transposed entries of one table.
    table20_80[3 * 256 + 9] = 40;
    table20_80[9 * 256 + 3] = 50;
    const uint8_t nine = 9;
    uint8_t pixel = 3;
    t.SpanBlend20_80[1](&pixel, &nine, 1);
    EXPECT_EQ(pixel, 40);
    pixel = 3;
    t.SpanBlend80_20[1](&pixel, &nine, 1);
    EXPECT_EQ(pixel, 50);

    // Equal indexes blend to the table's diagonal, which need not be the index itself.
    table40_60[5 * 256 + 5] = 77;
    pixel = 5;
    t.SpanBlendFill60_40[1](&pixel, 0x1234505u, 1);
    EXPECT_EQ(pixel, 77);
}

TEST_F(SpanKernelTest, TwentyFourAndThirtyTwoBitWorkedExamples) {
    const SpanKernelTables& t = GetSpanKernelTable();
    const SpanConvertTables& c = GetSpanConvertTables();
    const std::vector<uint8_t> white(3, 255);
    const std::vector<uint8_t> black(3, 0);

    SetGlobalAlpha(128);
    EXPECT_EQ(DrawOnto(black, t.SpanGlobal24[1], white.data(), 1), (std::vector<uint8_t>{127, 127, 127}));
    EXPECT_EQ(DrawOnto(white, t.SpanGlobal24[1], black.data(), 1), (std::vector<uint8_t>{128, 128, 128}));

    // Alpha 255 stops one step short of the source from above and from below.
    const uint8_t opaque = 255;
    EXPECT_EQ(DrawOnto(black, t.SpanAlpha24[1], white.data(), &opaque, 1), (std::vector<uint8_t>{254, 254, 254}));
    EXPECT_EQ(DrawOnto(white, t.SpanAlpha24[1], black.data(), &opaque, 1), (std::vector<uint8_t>{1, 1, 1}));
    const std::vector<uint8_t> partly = {0, 90, 255};
    EXPECT_EQ(DrawOnto(partly, t.SpanAlpha24[1], std::vector<uint8_t>{0, 200, 255}.data(), &opaque, 1),
              (std::vector<uint8_t>{0, 199, 255}));

    // The fill colour is the low three bytes; the byte after the run stays.
    std::vector<uint8_t> row(3 * 5 + 1, 0xEE);
    t.SpanFill24[5](row.data(), 0x99332211u, 5);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(row[3 * p], 0x11);
        EXPECT_EQ(row[3 * p + 1], 0x22);
        EXPECT_EQ(row[3 * p + 2], 0x33);
    }
    EXPECT_EQ(row[15], 0xEE);

    const std::vector<uint8_t> pixels = Pixels16({0xFFFF, 0xF800});
    EXPECT_EQ(DrawOnto(std::vector<uint8_t>(6), c.SpanConvert16To24[2], pixels.data(), 2),
              (std::vector<uint8_t>{248, 252, 248, 0, 0, 248}));
    const std::vector<uint8_t> alphas = {0, 200};
    EXPECT_EQ(DrawOnto(std::vector<uint8_t>(8, 1), c.SpanConvertAlpha16To32[2], pixels.data(), alphas.data(), 2),
              (std::vector<uint8_t>{248, 252, 248, 0, 0, 0, 248, 200}));
    EXPECT_EQ(DrawOnto(std::vector<uint8_t>(4, 1), c.SpanConvertAlphaFill16To32[1], 0x1234F800u, 0xAB00C8u, 1),
              (std::vector<uint8_t>{0, 0, 248, 200}));
}

}  // namespace
