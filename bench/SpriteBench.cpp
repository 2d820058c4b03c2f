// A 64 x 64 run-length 16-bit sprite (an opaque disc in bands of equal colour, a translucent rim,
// transparent corners) drawn through BlitAt at 70 positions across a 640 x 480 5-6-5 frame, many
// of them cut by its edges, against SDL's run-length blits of the same pixels: the per-pixel alpha
// blit of an ARGB sprite, and, for the sprite without its alpha plane, the colour-key blit. Each
// sprite comes encoded by hand (/hand: fill runs wherever four or more pixels are equal) and as the
// game's own encoder writes it (/encoder). The colour-keyed sprite is also timed against its copy
// floor: a memcpy of each of the sprite's rows, cut by the frame's edges as the blit cuts them.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/ReferenceTiming.h"
#include "bench/RunLengthBlocks.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "platform/PixelConversion.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSide = 64;
constexpr uint16_t kKey = 0xF81F;

struct SpritePixel {
    uint16_t colour = 0;
    uint8_t alpha = 0;  // 0 transparent, 255 opaque, else the rim
};

SpritePixel SpriteAt(int x, int y) {
    const int dx = 2 * x + 1 - kSide;
    const int dy = 2 * y + 1 - kSide;
    const int d2 = dx * dx + dy * dy;
    // Bands of eight equal pixels, so the opaque plane holds fill runs beside its literal ones.
    auto colour = static_cast<uint16_t>(((y * 2) << 11) | ((x / 8 * 7) << 5) | (31 - y / 2));
    if (colour == kKey) {
        colour ^= 1;
    }
    if (d2 < 48 * 48) {
        return {colour, 255};
    }
    if (d2 < 60 * 60) {
        return {colour, static_cast<uint8_t>(60 + (x * 13 + y * 7) % 150)};
    }
    return {0, 0};
}

// Run-length rows of one plane: pixels for which `wanted` holds become runs (a fill where four or
// more neighbours are equal in colour and alpha), all others skips.
struct PlaneWriter {
    std::vector<uint8_t> codes{0, 0, 0, 0};
    std::vector<uint8_t> alphas{0, 0, 0, 0};
    std::vector<int32_t> rows;
    std::vector<int32_t> alphaRows;

    template <typename Wanted>
    void AddRow(int y, Wanted wanted) {
        rows.push_back(static_cast<int32_t>(codes.size()));
        alphaRows.push_back(static_cast<int32_t>(alphas.size()));
        int x = 0;
        while (x < kSide) {
            int n = 0;
            while (x + n < kSide && n < 127 && !wanted(SpriteAt(x + n, y))) {
                ++n;
            }
            if (n > 0) {
                codes.push_back(static_cast<uint8_t>(0x80 | n));
                x += n;
                continue;
            }
            const SpritePixel first = SpriteAt(x, y);
            const auto same = [&](int at) {
                const SpritePixel p = SpriteAt(at, y);
                return at < kSide && wanted(p) && p.colour == first.colour && p.alpha == first.alpha;
            };
            while (n < 63 && same(x + n)) {
                ++n;
            }
            if (n >= 4) {
                codes.push_back(static_cast<uint8_t>(n));
                codes.push_back(static_cast<uint8_t>(first.colour));
                codes.push_back(static_cast<uint8_t>(first.colour >> 8));
                alphas.push_back(first.alpha);
                x += n;
                continue;
            }
            n = 0;
            while (x + n < kSide && n < 63 && wanted(SpriteAt(x + n, y))) {
                ++n;
            }
            codes.push_back(static_cast<uint8_t>(0x40 | n));
            for (int p = 0; p < n; ++p) {
                const SpritePixel pixel = SpriteAt(x + p, y);
                codes.push_back(static_cast<uint8_t>(pixel.colour));
                codes.push_back(static_cast<uint8_t>(pixel.colour >> 8));
                alphas.push_back(pixel.alpha);
            }
            x += n;
        }
    }
};

// The sprite as a layered run-length frame; without the rim's alpha plane every pixel of the disc
// and the rim is opaque.
std::unique_ptr<CFrame> SpriteFrame(bool withAlphaPlane) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(kSide, kSide, 16);
    PlaneWriter opaque;
    PlaneWriter rim;
    for (int y = 0; y < kSide; ++y) {
        if (withAlphaPlane) {
            opaque.AddRow(y, [](const SpritePixel& p) { return p.alpha == 255; });
            rim.AddRow(y, [](const SpritePixel& p) { return p.alpha != 0 && p.alpha != 255; });
        } else {
            opaque.AddRow(y, [](const SpritePixel& p) { return p.alpha != 0; });
        }
    }
    InstallRunLengthBlock(*frame, 0, opaque.codes, opaque.rows);
    if (withAlphaPlane) {
        InstallRunLengthBlock(*frame, 4, rim.codes, rim.rows);
        InstallRunLengthBlock(*frame, 3, rim.alphas, rim.alphaRows);
    }
    frame->SetFlags(frame->GetFlags() | kFrameStorageLayered | kFrameRunLength);
    return frame;
}

// The same sprite as a raw 32-bit frame (without its alpha plane: the rim opaque) converted to 16
// bits and run-length encoded as the frame list loads sprites for a 16-bit screen.
std::unique_ptr<CFrame> EncodedSpriteFrame(bool withAlphaPlane) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(kSide, kSide, 32);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const SpritePixel p = SpriteAt(x, y);
            const uint32_t argb = platform::Argb16(p.colour, platform::Layout16::Rgb565);
            uint8_t* to = frame->PixelAddress(x, y);
            to[0] = static_cast<uint8_t>(argb);
            to[1] = static_cast<uint8_t>(argb >> 8);
            to[2] = static_cast<uint8_t>(argb >> 16);
            to[3] = withAlphaPlane || p.alpha == 0 ? p.alpha : 255;
        }
    }
    CFrameLoadStep chain(kStepHead);
    chain.AddStep(kStepConvertDepth);
    static_cast<CFrameConvertDepthStep*>(chain.FindStep(kStepConvertDepth))->SetDepth(16);
    chain.AddStep(kStepRunLengthEncode);
    chain.ApplyAll(*frame);
    return frame;
}

std::unique_ptr<CFrame> MakeSprite(bool encoder, bool withAlphaPlane) {
    return encoder ? EncodedSpriteFrame(withAlphaPlane) : SpriteFrame(withAlphaPlane);
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface AlphaSprite() {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSide; ++x) {
            const SpritePixel p = SpriteAt(x, y);
            row[x] = (platform::Argb16(p.colour, platform::Layout16::Rgb565) & 0xFFFFFF) | uint32_t{p.alpha} << 24;
        }
    }
    SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(surface.get(), 1);
    return surface;
}

Surface KeyedSprite() {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 16, SDL_PIXELFORMAT_RGB565));
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSide; ++x) {
            const SpritePixel p = SpriteAt(x, y);
            row[x] = p.alpha != 0 ? p.colour : kKey;
        }
    }
    SDL_SetColorKey(surface.get(), SDL_TRUE, kKey);
    SDL_SetSurfaceRLE(surface.get(), 1);
    return surface;
}

// A 640 x 480 5-6-5 frame and an SDL surface over the same random pixels.
struct Targets {
    CFrame frame;
    Surface surface;

    Targets() {
        frame.Create(kWidth, kHeight, 16);
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565));
        std::mt19937 rng(5);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto pixel = static_cast<uint16_t>(rng());
                std::memcpy(frame.PixelAddress(x, y), &pixel, 2);
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + 2 * x, &pixel, 2);
            }
        }
    }
};

// 10 x 7 positions from 40 pixels left of and above the frame to past its right and bottom edges.
std::vector<SDL_Point> Positions() {
    std::vector<SDL_Point> points;
    for (int j = 0; j < 7; ++j) {
        for (int i = 0; i < 10; ++i) {
            points.push_back({-40 + i * 71, -40 + j * 79});
        }
    }
    return points;
}

// One row copy of the floor: a whole sprite row at one position, cut by the frame.
struct RowCopy {
    uint8_t* to;
    const uint8_t* from;
    size_t bytes;
};

std::vector<RowCopy> FloorCopies(CFrame& target, const std::vector<uint16_t>& pixels,
                                 const std::vector<SDL_Point>& points) {
    std::vector<RowCopy> copies;
    for (const SDL_Point& at : points) {
        for (int y = 0; y < kSide; ++y) {
            const int first = 0;
            const int last = kSide - 1;
            const int row = at.y + y;
            const int left = std::max(at.x + first, 0);
            const int right = std::min(at.x + last + 1, kWidth);
            if (row < 0 || row >= kHeight || left >= right) {
                continue;
            }
            copies.push_back({target.PixelAddress(left, row),
                              reinterpret_cast<const uint8_t*>(pixels.data() + y * kSide + (left - at.x)),
                              static_cast<size_t>(right - left) * 2});
        }
    }
    return copies;
}

// The case, the copy floor and SDL's blit in turns: ratio and reference_us against the floor,
// sdl_ratio and sdl_us against SDL. The floor writes the case's own frame and SDL its own surface
// (the two pass the second-level cache together), so what one finds in the cache depends on which
// ran just before it: the one after the case or the floor finds the frame's lines, the one after
// SDL's blit finds them pushed out. The order alternates between case, floor, SDL and case, SDL,
// floor, so that each of the three follows each of the other two equally often.
template <typename Case, typename Floor, typename Sdl>
void RunAgainstFloorAndSdl(benchmark::State& state, Case&& work, Floor&& floor, Sdl&& sdl) {
    using Clock = std::chrono::steady_clock;
    double seconds[3] = {};
    const auto timed = [&](int which) {
        const auto start = Clock::now();
        switch (which) {
            case 0: work(); break;
            case 1: floor(); break;
            default: sdl(); break;
        }
        benchmark::ClobberMemory();
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        seconds[which] += spent;
        return spent;
    };
    constexpr int kOrders[2][3] = {{0, 1, 2}, {0, 2, 1}};
    int turn = 0;
    for (auto _ : state) {
        double caseSeconds = 0.0;
        for (const int which : kOrders[turn]) {
            const double spent = timed(which);
            if (which == 0) {
                caseSeconds = spent;
            }
        }
        turn ^= 1;
        state.SetIterationTime(caseSeconds);
    }
    if (seconds[0] > 0.0 && state.iterations() > 0) {
        const double perUs = 1e6 / static_cast<double>(state.iterations());
        state.counters["ratio"] = seconds[1] / seconds[0];
        state.counters["reference_us"] = seconds[1] * perUs;
        state.counters["sdl_ratio"] = seconds[2] / seconds[0];
        state.counters["sdl_us"] = seconds[2] * perUs;
    }
}

// keyedFloor: the reference is the copy floor, SDL's blit is timed as a second reference
// (sdl_ratio, sdl_us).
void RunSprite(benchmark::State& state, CFrame& sprite, CBlitType& type, SDL_Surface* reference, bool keyedFloor) {
    FillSpanTables();
    Targets targets;
    const std::vector<SDL_Point> points = Positions();
    std::vector<uint16_t> spritePixels(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i) {
        spritePixels[static_cast<size_t>(i)] = SpriteAt(i % kSide, i / kSide).colour;
    }
    const std::vector<RowCopy> copies = FloorCopies(targets.frame, spritePixels, points);
    const auto ours = [&] {
        for (const SDL_Point& at : points) {
            targets.frame.BlitAt(&sprite, at.x, at.y, &type);
        }
    };
    const auto theirs = [&] {
        for (const SDL_Point& at : points) {
            SDL_Rect to{at.x, at.y, kSide, kSide};
            SDL_BlitSurface(reference, nullptr, targets.surface.get(), &to);
        }
    };
    const auto floor = [&] {
        for (const RowCopy& copy : copies) {
            std::memcpy(copy.to, copy.from, copy.bytes);
        }
    };
    theirs();  // SDL encodes its runs on the first blit
    if (!keyedFloor) {
        bench::RunAgainstReference(state, ours, theirs);
    } else {
        RunAgainstFloorAndSdl(state, ours, floor, theirs);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_SpriteTranslucentRimVsSdlRleAlpha(benchmark::State& state) {
    auto sprite = MakeSprite(state.range(0) != 0, true);
    Surface reference = AlphaSprite();
    RunSprite(state, *sprite, GetDefaultBlit(), reference.get(), false);
}
BENCHMARK(BM_SpriteTranslucentRimVsSdlRleAlpha)->ArgName("encoder")->Arg(0)->Arg(1)->Apply(bench::ReferenceCase);

void BM_SpriteColourKeyedVsSdlRleColourKey(benchmark::State& state) {
    auto sprite = MakeSprite(state.range(0) != 0, false);
    Surface reference = KeyedSprite();
    RunSprite(state, *sprite, *GetBlitTypes().transparentMask, reference.get(), false);
}
BENCHMARK(BM_SpriteColourKeyedVsSdlRleColourKey)->ArgName("encoder")->Arg(0)->Arg(1)->Apply(bench::ReferenceCase);

// The same blits against the copy floor (ratio, reference_us), SDL's colour-key blit beside it.
void BM_SpriteColourKeyedVsCopyFloor(benchmark::State& state) {
    auto sprite = MakeSprite(state.range(0) != 0, false);
    Surface reference = KeyedSprite();
    RunSprite(state, *sprite, *GetBlitTypes().transparentMask, reference.get(), true);
}
BENCHMARK(BM_SpriteColourKeyedVsCopyFloor)->ArgName("encoder")->Arg(0)->Arg(1)->Apply(bench::ReferenceCase);

}  // namespace
