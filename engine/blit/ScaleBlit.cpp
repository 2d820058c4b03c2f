// The scaling blit types: nearest-pixel steps in 16.16 fixed point, and the filtered scale through
// the separable cubic resampler.
#include "engine/blit/ScaleBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/PixelRows.h"
#include "engine/blit/pixel/SpanKernelGenerator.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/ScreenFrame.h"

// The shift is done in 64 bits so large sizes do not overflow, and destinationSize must be above
// 0. Example: source 320, destination 640 gives 32768, half a pixel per step; destination pixel
// 639 reads 639 x 32768 >> 16 = 319, the source's last pixel.
uint32_t NormalScaleStep(int sourceSize, int destinationSize) {
    auto step =
        static_cast<uint32_t>((static_cast<uint64_t>(sourceSize) << 16) / static_cast<uint32_t>(destinationSize));
    while (step >= 2 && ((static_cast<uint32_t>(destinationSize) * step) >> 16) > static_cast<uint32_t>(sourceSize)) {
        step -= 2;
    }
    return step;
}

namespace {

// put(destination pixel, source pixel) for every destination pixel, the source pixel the nearest
// one by the 16.16 steps.
template <int SourceSize, int DestinationSize, typename Put>
void ScaleNearest(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                  CBlitType& type, Put put) {
    SelectAlphaRow(type);
    const int wd = dr.Width();
    const int hd = dr.Height();
    if (wd <= 0 || hd <= 0 || sr.IsEmpty() || source.GetPixels() == nullptr || destination.GetPixels() == nullptr) {
        return;
    }
    const uint32_t stepX = NormalScaleStep(sr.Width(), wd);
    const uint32_t stepY = NormalScaleStep(sr.Height(), hd);
    // Source positions are kept in 16.16: with stepY 32768, destination rows 0, 1, 2, 3 read
    // source rows 0, 0, 1, 1.
    uint32_t y = 0;
    for (int k = 0; k < hd; ++k, y += stepY) {
        const uint8_t* from = PixelAt(source, sr.left, sr.top + static_cast<int>(y >> 16));
        uint8_t* to = PixelAt(destination, dr.left, dr.top + k);
        uint32_t x = 0;
        // Source pixel x >> 16 is SourceSize bytes wide and each destination pixel DestinationSize
        // bytes, so mixed depths step correctly along a row.
        for (int j = 0; j < wd; ++j, x += stepX, to += DestinationSize) {
            put(to, from + (x >> 16) * SourceSize);
        }
    }
}

}  // namespace

void NormalScale8To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                     CBlitType& type) {
    ScaleNearest<1, 1>(source, sr, destination, dr, type, [](uint8_t* d, const uint8_t* s) { *d = *s; });
}

void NormalScale8To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                      CBlitType& type) {
    ScaleNearest<1, 2>(source, sr, destination, dr, type,
                       [](uint8_t* d, const uint8_t* s) { StorePixel16(d, GamePalette565[*s]); });
}

void NormalScale16To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                       CBlitType& type) {
    ScaleNearest<2, 2>(source, sr, destination, dr, type, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); });
}

void NormalScale24To24(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                       CBlitType& type) {
    ScaleNearest<3, 3>(source, sr, destination, dr, type, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); });
}

void NormalScale24To32(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                       CBlitType& type) {
    ScaleNearest<3, 4>(source, sr, destination, dr, type, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); });
}

// f(0) = 8/9 and f(1) = 1/18, so the weights at whole distances sum to 1; both pieces meet at 1
// and reach 0 at 2.
double MitchellFilter(double x) {
    const double t = std::fabs(x);
    if (t < 1.0) {
        return (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0;
    }
    if (t < 2.0) {
        return (-7.0 / 3.0 * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
    }
    return 0.0;
}

namespace {

// Packing tables for channel sums -128 .. 383 (entry k + 128).
struct PackingTables {
    uint32_t blue5[512];
    uint32_t green6[512];
    uint32_t red5[512];

    // Each sum is scaled to 5 or 6 bits, rounded, raised to 0 below zero and capped at 31 or 63;
    // red and green are stored already shifted so Pack can add all three. Example: k = 128 gives
    // 15.56, rounded to 16.
    PackingTables() {
        for (int k = -128; k < 384; ++k) {
            const float product5 = std::max(0.0f, static_cast<float>(k) * 0.12156863f);
            const float product6 = std::max(0.0f, static_cast<float>(k) * 0.24705882f);
            const auto five = static_cast<uint32_t>(std::min(31.0f, std::floor(product5 + 0.5f)));
            const auto six = static_cast<uint32_t>(std::min(63.0f, std::floor(product6 + 0.5f)));
            blue5[k + 128] = five;
            red5[k + 128] = five << 11;
            green6[k + 128] = six << 5;
        }
    }
};

// Built once on first call; the resampler's constructor calls this so the tables exist before any
// pixel is packed.
const PackingTables& Packing() {
    static const PackingTables tables;
    return tables;
}

// Rounds half up and clamps to the table range: a sum of 15.5 gives 16, stored at index 144; 500
// clamps to 383, index 511.
int PackIndex(double sum) {
    const double n = std::floor(sum + 128.5) - 128.0;
    return static_cast<int>(std::clamp(n, -128.0, 383.0)) + 128;
}

// The stored index of source position j: mirrored at both edges, then kept inside sources too
// narrow for one mirror.
int32_t MirrorIndex(int j, int size) {
    // Size 4: j = -1 gives 1, j = 4 gives 3, j = 5 gives 2; for size 1, j = -2 mirrors to 2 and is
    // clamped to 0.
    int m = j < 0 ? -j : (j >= size ? 2 * size - j - 1 : j);
    return std::clamp(m, 0, size - 1);
}

void BuildAxis(CScaleResampler::AxisWeights& axis, int sourceSize, int destinationSize) {
    const float scale = static_cast<float>(destinationSize) / static_cast<float>(sourceSize);
    // Lists are rebuilt only when the scale or either size changed, so repeated blits at one size
    // reuse them.
    if (axis.scale == scale && axis.sourceSize == sourceSize && axis.destinationSize == destinationSize) {
        return;
    }
    axis.scale = scale;
    axis.sourceSize = sourceSize;
    axis.destinationSize = destinationSize;
    axis.lists.assign(static_cast<size_t>(destinationSize), {});
    // c is source pixels per destination pixel, and destination pixel i is centred at c x i. When
    // shrinking, the filter is stretched by 1/scale, widening its reach to 2c, and its values are
    // multiplied by scale.
    const float c = 1.0f / scale;
    const float w = 2.0f * c;
    for (int i = 0; i < destinationSize; ++i) {
        const float centre = c * static_cast<float>(i);
        std::vector<CScaleResampler::Weight>& list = axis.lists[static_cast<size_t>(i)];
        const bool shrinking = scale < 1.0f;
        const float reach = shrinking ? w : 2.0f;
        // Enlarging 2 to 4: scale 2, c 0.5; i = 1 is centred at 0.5 and takes j = -1..2 with
        // weights f(1.5), f(0.5), f(-0.5), f(-1.5), at stored indexes 1, 0, 1, 1.
        const int first = static_cast<int>(std::ceil(centre - reach));
        const int last = static_cast<int>(std::floor(centre + reach));
        for (int j = first; j <= last; ++j) {
            const double distance = static_cast<double>(centre) - j;
            const double weight = shrinking ? scale * MitchellFilter(scale * distance) : MitchellFilter(distance);
            list.push_back({MirrorIndex(j, sourceSize), static_cast<float>(weight)});
        }
    }
}

struct Channels {
    double blue = 0;
    double green = 0;
    double red = 0;

    // Each field is widened to the 0..255 scale by shifting (31 becomes 248, 63 becomes 252); sums
    // are doubles because the cubic's negative lobes can push them outside 0..255, which the
    // packing tables cap.
    void Add(uint32_t pixel, double weight) {
        blue += ((pixel & 0x1F) << 3) * weight;
        green += (((pixel >> 5) & 0x3F) << 2) * weight;
        red += ((pixel >> 11) << 3) * weight;
    }
};

// One pass: for each of count lines, output position i of the line gets the weighted sum of the
// input positions its list names. at(line, position) addresses a pixel of the input or output.
template <typename In, typename Out>
void ResamplePass(const CScaleResampler::AxisWeights& axis, int lineCount, In in, Out out) {
    // The accessors choose the orientation: in the first pass a line is a row and positions run
    // along x, in the second a line is a column and positions run along y.
    for (int line = 0; line < lineCount; ++line) {
        for (size_t i = 0; i < axis.lists.size(); ++i) {
            Channels sum;
            for (const CScaleResampler::Weight& w : axis.lists[i]) {
                sum.Add(LoadPixel16(in(line, w.index)), w.weight);
            }
            StorePixel16(out(line, static_cast<int>(i)), CScaleResampler::Pack(sum.blue, sum.green, sum.red));
        }
    }
}

}  // namespace

uint32_t CScaleResampler::Pack(double blue, double green, double red) {
    const PackingTables& t = Packing();
    // The three entries occupy separate bits, so adding them packs the pixel.
    return t.blue5[PackIndex(blue)] + t.green6[PackIndex(green)] + t.red5[PackIndex(red)];
}

CScaleResampler::CScaleResampler() { Packing(); }

CScaleResampler::~CScaleResampler() = default;

void CScaleResampler::BuildColumnWeights(int sourceSize, int destinationSize) {
    BuildAxis(columns, sourceSize, destinationSize);
}

void CScaleResampler::BuildRowWeights(int sourceSize, int destinationSize) {
    BuildAxis(rows, sourceSize, destinationSize);
}

void CScaleResampler::Resample(CFrame& destination, CFrame& source) {
    const int ws = source.GetWidth();
    const int hs = source.GetHeight();
    const int wd = destination.GetWidth();
    const int hd = destination.GetHeight();
    if (ws <= 0 || hs <= 0 || wd <= 0 || hd <= 0 || source.GetBitsPerPixel() != 16 ||
        destination.GetBitsPerPixel() != 16 || source.GetPixels() == nullptr || destination.GetPixels() == nullptr) {
        return;
    }
    // The resampler itself is the wd x hs intermediate, remade only when its size or depth
    // differs.
    if (GetWidth() != wd || GetHeight() != hs || GetBitsPerPixel() != 16) {
        Create(wd, hs, 16);
    }
    // Columns first: each of the hs source rows goes from ws to wd pixels into the intermediate;
    // then each of its wd columns goes from hs to hd into the destination.
    BuildColumnWeights(ws, wd);
    ResamplePass(
        columns, hs, [&](int y, int x) { return PixelAt(source, x, y); },
        [&](int y, int x) { return PixelAt(*this, x, y); });
    BuildRowWeights(hs, hd);
    ResamplePass(
        rows, wd, [&](int x, int y) { return PixelAt(*this, x, y); },
        [&](int x, int y) { return PixelAt(destination, x, y); });
}

CScaleResampler& GetScaleResampler() {
    static const std::unique_ptr<CScaleResampler> resampler = std::make_unique<CScaleResampler>();
    return *resampler;
}

namespace {

// The main screen has its brightness at 0 for the life of the holder, so an 8-bit
// screen's colour arrays hold the palette's own colours.
class CUnbrightenedScreen {
public:
    // A null main screen is left alone; otherwise its brightness is saved and the destructor
    // restores it, even when drawing throws. Copying is deleted so the restore happens once.
    CUnbrightenedScreen() : screen(GetMainScreen()) {
        if (screen != nullptr) {
            saved = screen->GetBrightness();
            screen->SetBrightness(0.0f);
        }
    }
    ~CUnbrightenedScreen() {
        if (screen != nullptr) {
            screen->SetBrightness(saved);
        }
    }
    CUnbrightenedScreen(const CUnbrightenedScreen&) = delete;
    CUnbrightenedScreen& operator=(const CUnbrightenedScreen&) = delete;

private:
    CScreenFrame* screen;
    float saved = 1.0f;
};

// The resampled destination rectangle as a 16-bit frame, or nothing when either rectangle is empty.
std::unique_ptr<CFrame> ResampleRect(CFrameInterface& source, const CRect& sr, const CRect& dr) {
    if (sr.IsEmpty() || dr.IsEmpty()) {
        return nullptr;
    }
    // The default blit converts the source rectangle into a 16-bit copy at the origin; brightness
    // returns as soon as the inner block ends, before resampling.
    CFrame copy;
    copy.Create(sr.Width(), sr.Height(), 16);
    {
        const CUnbrightenedScreen unbrightened;
        DrawWithType(GetDefaultBlit(), source, sr, copy, CRect(0, 0, sr.Width(), sr.Height()));
    }
    auto resampled = std::make_unique<CFrame>();
    resampled->Create(dr.Width(), dr.Height(), 16);
    GetScaleResampler().Resample(*resampled, copy);
    return resampled;
}

}  // namespace

void FilteredScale8To8(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                       CBlitType& type) {
    SelectAlphaRow(type);
    std::unique_ptr<CFrame> resampled = ResampleRect(source, sr, dr);
    if (resampled == nullptr) {
        return;
    }
    // The resampled picture becomes palette indexes through the dithered convert step, then is copied.
    const CRect whole(0, 0, dr.Width(), dr.Height());
    // The convert step works in place on the resampled frame, which is then drawn whole onto the
    // destination rectangle.
    CFrameConvertDepthStep(true, 8).Apply(*resampled, whole);
    DrawWithType(GetDefaultBlit(), *resampled, whole, destination, dr);
}

void FilteredScale16To16(CFrameInterface& source, const CRect& sr, CFrameInterface& destination, const CRect& dr,
                         CBlitType& type) {
    SelectAlphaRow(type);
    std::unique_ptr<CFrame> resampled = ResampleRect(source, sr, dr);
    if (resampled != nullptr) {
        DrawWithType(GetDefaultBlit(), *resampled, CRect(0, 0, dr.Width(), dr.Height()), destination, dr);
    }
}

// Blitters are keyed by source depth and storage, then destination depth and storage; this type
// registers 8 to 8 and 16 to 16.
CFilteredScaleBlit::CFilteredScaleBlit() {
    RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &FilteredScale8To8);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &FilteredScale16To16);
}

CFilteredScaleBlit::~CFilteredScaleBlit() = default;

// Nearest scaling registers five pairs, including 8-bit sources onto 16-bit destinations through
// the palette.
CNormalScaleBlit::CNormalScaleBlit() {
    RegisterBlitter(8, kStoragePlain, 8, kStoragePlain, &NormalScale8To8);
    RegisterBlitter(8, kStoragePlain, 16, kStoragePlain, &NormalScale8To16);
    RegisterBlitter(16, kStoragePlain, 16, kStoragePlain, &NormalScale16To16);
    RegisterBlitter(24, kStoragePlain, 24, kStoragePlain, &NormalScale24To24);
    RegisterBlitter(24, kStoragePlain, 32, kStoragePlain, &NormalScale24To32);
}

CNormalScaleBlit::~CNormalScaleBlit() = default;
