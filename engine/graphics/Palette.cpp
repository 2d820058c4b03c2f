// CPalette tables: kinds, copies, files, the nearest-colour search, inverse, remap, blend and
// light tables, colour-space conversion, and the BMP colour-table reader.
#include "engine/graphics/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/ColorQuantizer.h"
#include "engine/graphics/Frame.h"

namespace {

// Squares of every channel difference from 0 to 255, so the nearest-colour search uses lookups;
// the channels are clamped first, so the absolute difference of two of them always falls in this
// range.
constexpr std::array<int32_t, 256> kSquares = [] {
    std::array<int32_t, 256> squares{};
    for (int i = 0; i < 256; ++i) {
        squares[static_cast<size_t>(i)] = i * i;
    }
    return squares;
}();

// Keeps a channel in 0..255 so that differences index the square table safely.
int ClampChannel(int value) { return std::clamp(value, 0, 255); }

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Reads one entry as a struct; for a table that is not RGB this gives black, as GetEntry does.
Rgb EntryOf(const CPalette& palette, int i) {
    Rgb c;
    palette.GetEntry(i, &c.red, &c.green, &c.blue);
    return c;
}

// A unit channel (0..1) as a byte: x 255 truncated, clamped.
int UnitToByte(float value) {
    const float scaled = value * 255.0f;
    // The negated test also sends NaN to 0. Example: 0.5 becomes 127.5 and truncates to 127.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<int>(scaled);
}

}  // namespace

// Kinds with no size (empty or unknown) give 0. SetKind uses this to skip allocation, and GetBytes
// uses it to return an empty span.
uint32_t CPalette::SizeOfKind(uint32_t kind) {
    switch (kind) {
        case kPaletteRgb: return 768;
        case kPaletteRemap: return 256;
        case kPalette1024: return 1024;
        case kPaletteBlend: return 65536;
        case kPaletteInverse15: return 32768;
        case kPaletteInverse15Lazy: return 32768;
        case kPaletteInverse16: return 65536;
        default: return 0;
    }
}

// Released with free to match the malloc in SetKind and Copy.
CPalette::~CPalette() { std::free(data); }

void CPalette::Free() {
    std::free(data);
    data = nullptr;
    kind = kPaletteEmpty;
    sourcePalette = nullptr;
}

// Because a same-kind call keeps the old bytes, builders that need a fresh table reset it
// themselves. A new table gets byte i set to i modulo 256 by the cast, so a remap starts as
// identity. If allocation fails, the kind falls back to empty and data stays null.
void CPalette::SetKind(uint32_t newKind) {
    if (newKind != kind || newKind == kPaletteEmpty) {
        std::free(data);
        data = nullptr;
    }
    kind = newKind;
    const uint32_t size = SizeOfKind(newKind);
    if (data == nullptr && size > 0) {
        data = static_cast<uint8_t*>(std::malloc(size));
        if (data == nullptr) {
            kind = kPaletteEmpty;
            return;
        }
        for (uint32_t i = 0; i < size; ++i) {
            data[i] = static_cast<uint8_t>(i);
        }
    }
}

// The new buffer is allocated before the old one is freed, so a failed malloc leaves this palette
// unchanged. The size is raised to 1 only for a zero-size kind, where memcpy then copies nothing.
void CPalette::Copy(const CPalette& other) {
    if (&other == this || other.data == nullptr || other.kind == kPaletteEmpty) {
        return;
    }
    const uint32_t size = SizeOfKind(other.kind);
    auto* copy = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, other.data, size);
    std::free(data);
    data = copy;
    kind = other.kind;
}

// Two tables of the same zero-size kind compare equal. When only one side has data, they differ.
bool CPalette::Differs(const CPalette& other) const {
    if (kind != other.kind) {
        return true;
    }
    const uint32_t size = GetSize();
    if (size == 0) {
        return false;
    }
    if (data == nullptr || other.data == nullptr) {
        return data != other.data;
    }
    return std::memcmp(data, other.data, size) != 0;
}

// SetKind runs before the open, so a failed open still leaves the table resized to the new kind,
// or untouched if the kind is the same. The result of Read is not checked.
bool CPalette::LoadFromFile(const char* fileName, uint32_t newKind) {
    SetKind(newKind);
    CFileStream stream;
    if (!stream.Open(fileName, kOpenRead)) {
        return false;
    }
    if (data != nullptr) {
        stream.Read(data, GetSize());
    }
    stream.Close();
    return true;
}

// With no data, a zero-length write is requested.
bool CPalette::SaveToFile(const char* fileName, uint32_t extraOpenFlags) const {
    return ReplaceDataFile(fileName, data, data != nullptr ? GetSize() : 0, extraOpenFlags);
}

// Bytes are stored blue first. The casts wrap values outside 0..255, so 256 becomes 0.
void CPalette::SetEntry(int index, int red, int green, int blue) {
    if (kind != kPaletteRgb || data == nullptr || index < 0 || index > 255) {
        return;
    }
    uint8_t* entry = data + 3 * index;
    entry[0] = static_cast<uint8_t>(blue);
    entry[1] = static_cast<uint8_t>(green);
    entry[2] = static_cast<uint8_t>(red);
}

// Each non-null output receives 0 when the entry cannot be read.
void CPalette::GetEntry(int index, int* red, int* green, int* blue) const {
    int r = 0, g = 0, b = 0;
    if (kind == kPaletteRgb && data != nullptr && index >= 0 && index <= 255) {
        const uint8_t* entry = data + 3 * index;
        b = entry[0];
        g = entry[1];
        r = entry[2];
    }
    if (red != nullptr) {
        *red = r;
    }
    if (green != nullptr) {
        *green = g;
    }
    if (blue != nullptr) {
        *blue = b;
    }
}

// For RGB tables this returns the entry with the least distance 30*dr² + 59*dg² + 11*db². The
// largest sum, 100 * 65025, fits in int32. The strict comparison keeps the lowest index on ties,
// and an exact match ends the scan early. If the clamped range is empty, 0 is returned. Example:
// red 255 against an entry's red 250 adds 30 * 25 = 750.
int CPalette::FindNearestColor(int red, int green, int blue, int first, int end) {
    if (data == nullptr) {
        return 0;
    }
    red = ClampChannel(red);
    green = ClampChannel(green);
    blue = ClampChannel(blue);
    switch (kind) {
        case kPaletteRgb: {
            first = std::max(first, 0);
            end = std::min(end, 256);
            int best = 0;
            int32_t bestDistance = INT32_MAX;
            for (int i = first; i < end; ++i) {
                const uint8_t* entry = data + 3 * i;
                const int32_t d = 30 * kSquares[static_cast<size_t>(std::abs(red - entry[2]))] +
                                  59 * kSquares[static_cast<size_t>(std::abs(green - entry[1]))] +
                                  11 * kSquares[static_cast<size_t>(std::abs(blue - entry[0]))];
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                    if (d == 0) {
                        break;
                    }
                }
            }
            return best;
        }
        case kPaletteInverse15: return data[RgbTo555(red, green, blue) & 0x7FFF];
        // Zero marks an empty slot. With an RGB source, a search over [1, 255) never yields 0, so
        // a filled slot stays filled. The check against this stops the table from searching
        // itself.
        case kPaletteInverse15Lazy: {
            uint8_t& slot = data[RgbTo555(red, green, blue) & 0x7FFF];
            if (slot == 0 && sourcePalette != nullptr && sourcePalette != this) {
                slot = static_cast<uint8_t>(sourcePalette->FindNearestColor(red, green, blue, 1, 255));
            }
            return slot;
        }
        case kPaletteInverse16: return data[RgbTo565(red, green, blue) & 0xFFFF];
        default: return 0;
    }
}

// Other kinds are ignored and the table is left as it was. The source is recorded before the data
// check. The lazy kind, or a missing or self source, gets a zeroed table. Otherwise each cell is
// filled from its low corner colour: 5-bit level 31 becomes 248, and 6-bit green 63 becomes 252.
// This takes 32768 or 65536 searches.
void CPalette::BuildInverseTable(CPalette* source, uint32_t newKind, int first, int end) {
    if (newKind != kPaletteInverse15 && newKind != kPaletteInverse15Lazy && newKind != kPaletteInverse16) {
        return;
    }
    SetKind(newKind);
    sourcePalette = source;
    if (data == nullptr) {
        return;
    }
    if (newKind == kPaletteInverse15Lazy || source == nullptr || source == this) {
        std::memset(data, 0, GetSize());
        return;
    }
    if (newKind == kPaletteInverse15) {
        for (int r = 0; r < 32; ++r) {
            for (int g = 0; g < 32; ++g) {
                for (int b = 0; b < 32; ++b) {
                    // The cell index packs the levels. Example: r=1, g=2, b=3 gives 1024 + 64 + 3
                    // = 1091.
                    data[(r << 10) + (g << 5) + b] =
                        static_cast<uint8_t>(source->FindNearestColor(r << 3, g << 3, b << 3, first, end));
                }
            }
        }
    } else {
        for (int r = 0; r < 32; ++r) {
            for (int g = 0; g < 64; ++g) {
                for (int b = 0; b < 32; ++b) {
                    data[(r << 11) + (g << 5) + b] =
                        static_cast<uint8_t>(source->FindNearestColor(r << 3, g << 2, b << 3, first, end));
                }
            }
        }
    }
}

// Hue is 0 and saturation 0 for greys. Example: pure blue (0,0,1) gives l = 0.5, s = 1, and h = 4
// * 60 = 240.
void RGBToHSL(float red, float green, float blue, float* hue, float* saturation, float* lightness) {
    const float max = std::max({red, green, blue});
    const float min = std::min({red, green, blue});
    const float l = (max + min) / 2.0f;
    float h = 0.0f;
    float s = 0.0f;
    if (max != min) {
        const float delta = max - min;
        s = l <= 0.5f ? delta / (max + min) : delta / (2.0f - max - min);
        if (red == max) {
            h = (green - blue) / delta;
        } else if (green == max) {
            h = (blue - red) / delta + 2.0f;
        } else {
            h = (red - green) / delta + 4.0f;
        }
        h *= 60.0f;
        if (h < 0.0f) {
            h += 360.0f;
        }
    }
    *hue = h;
    *saturation = s;
    *lightness = l;
}

// Wraps the hue once into 0..360, then ramps from m1 to m2 over 0..60, holds m2 to 180, ramps back
// down to 240, and holds m1 after that. Example: m1 = 0, m2 = 1, hue 30 gives 0.5.
float HSLComponent(float m1, float m2, float hue) {
    if (hue < 0.0f) {
        hue += 360.0f;
    } else if (hue > 360.0f) {
        hue -= 360.0f;
    }
    if (hue < 60.0f) {
        return m1 + (m2 - m1) * hue / 60.0f;
    }
    if (hue < 180.0f) {
        return m2;
    }
    if (hue < 240.0f) {
        return m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
    }
    return m1;
}

// Example: hue 0, saturation 1, lightness 0.5 gives m2 = 1 and m1 = 0. Red samples hue 120 and
// gives 1, green samples 0 and gives 0, and blue samples 240 and gives 0, so the result is
// (1,0,0).
void HSLToRGB(float hue, float saturation, float lightness, float* red, float* green, float* blue) {
    if (saturation == 0.0f) {
        *red = *green = *blue = lightness;
        return;
    }
    const float m2 =
        lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float m1 = 2.0f * lightness - m2;
    *red = HSLComponent(m1, m2, hue + 120.0f);
    *green = HSLComponent(m1, m2, hue);
    *blue = HSLComponent(m1, m2, hue - 120.0f);
}

void CPalette::BuildLightnessRemap(CPalette* source, int percent, int first, int end, int searchFirst, int searchEnd,
                                   CPalette* inverse) {
    SetKind(kPaletteRemap);
    if (data == nullptr) {
        return;
    }
    // Needed because SetKind keeps an existing remap's contents. Entries outside [first, end), and
    // every entry when percent is 128, stay mapped to themselves.
    for (int i = 0; i < 256; ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    if (percent == 128 || source == nullptr) {
        return;
    }
    // An inverse table answers by lookup, so searchFirst and searchEnd only restrict the search
    // when the source is used.
    CPalette* search = inverse != nullptr ? inverse : source;
    // Example: percent 64 halves the lightness and 256 doubles it. Lightness above 1 gives
    // channels beyond the unit range, which toByte clamps. toByte rounds, while UnitToByte
    // truncates.
    const float scale = static_cast<float>(percent) / 128.0f;
    for (int i = std::max(first, 0); i < std::min(end, 256); ++i) {
        const Rgb c = EntryOf(*source, i);
        float h = 0.0f, s = 0.0f, l = 0.0f;
        RGBToHSL(static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f,
                 static_cast<float>(c.blue) / 255.0f, &h, &s, &l);
        l *= scale;
        float r = 0.0f, g = 0.0f, b = 0.0f;
        HSLToRGB(h, s, l, &r, &g, &b);
        auto toByte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        data[i] =
            static_cast<uint8_t>(search->FindNearestColor(toByte(r), toByte(g), toByte(b), searchFirst, searchEnd));
    }
}

// Row i holds entry j mixed toward a blend colour by d, where d is level unless level is 0. Row 0
// always blends toward white. Searches cover [1, 255), so results are never index 0 from an RGB
// source.
void CPalette::BuildBlendTable(CPalette* source, float level) {
    SetKind(kPaletteBlend);
    if (data == nullptr || source == nullptr || source == this) {
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const Rgb ci = EntryOf(*source, i);
        Rgb blend = ci;
        float d = level;
        // With level 0, the entry is scaled until its brightest channel reaches 255, and d =
        // f^1.5. Example: (128,64,0) gives f ≈ 0.502, a blend colour of (255,128,0), and d ≈
        // 0.356. A black entry gets d = 0, so its row is each j's own nearest colour.
        if (level == 0.0f) {
            const float f = static_cast<float>(std::max({ci.red, ci.green, ci.blue})) / 255.0f;
            if (f > 0.0f) {
                auto lift = [f](int c) { return std::min(static_cast<int>(static_cast<float>(c) / f + 0.5f), 255); };
                blend = {lift(ci.red), lift(ci.green), lift(ci.blue)};
            } else {
                blend = {};
            }
            d = std::pow(f, 1.5f);
        }
        if (i == 0) {
            blend = {255, 255, 255};
        }
        for (int j = 0; j < 256; ++j) {
            const Rgb cj = EntryOf(*source, j);
            auto mix = [d](int a, int b) {
                return static_cast<int>(static_cast<float>(a) * (1.0f - d) + static_cast<float>(b) * d);
            };
            data[i * 256 + j] = static_cast<uint8_t>(source->FindNearestColor(
                mix(cj.red, blend.red), mix(cj.green, blend.green), mix(cj.blue, blend.blue), 1, 255));
        }
    }
}

// Each channel of entry j is scaled by 1 + light/255 from entry i and capped at 255. Example:
// channel 100 with light 51 becomes 120, and light 255 doubles it.
void CPalette::BuildAmplifyLightTable(CPalette* source) {
    SetKind(kPaletteBlend);
    if (data == nullptr || source == nullptr || source == this) {
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const Rgb ci = EntryOf(*source, i);
        for (int j = 0; j < 256; ++j) {
            const Rgb cj = EntryOf(*source, j);
            auto amplify = [](int c, int light) {
                const int v = static_cast<int>(static_cast<float>(c) * (1.0f + static_cast<float>(light) / 255.0f));
                return std::min(v, 255);
            };
            data[i * 256 + j] = static_cast<uint8_t>(source->FindNearestColor(
                amplify(cj.red, ci.red), amplify(cj.green, ci.green), amplify(cj.blue, ci.blue), 1, 255));
        }
    }
}

void CPalette::BuildLightTable(CPalette* source) {
    SetKind(kPaletteBlend);
    if (data == nullptr || source == nullptr || source == this) {
        return;
    }
    // When two hues lie more than kHalfTurn apart, the smaller one is raised by kTurn before
    // blending, and a result above kTurn is lowered by it.
    constexpr float kHalfTurn = 171.064f;
    constexpr float kTurn = 342.128f;
    struct Hsl {
        float h, s, l;
    };
    // Converting all 256 entries once avoids two conversions for each of the 65536 pairs.
    std::array<Hsl, 256> hsl{};
    for (int i = 0; i < 256; ++i) {
        const Rgb c = EntryOf(*source, i);
        Hsl& e = hsl[static_cast<size_t>(i)];
        RGBToHSL(static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f,
                 static_cast<float>(c.blue) / 255.0f, &e.h, &e.s, &e.l);
    }
    for (int i = 0; i < 256; ++i) {
        const Hsl& a = hsl[static_cast<size_t>(i)];
        // The light's pull on hue is its saturation, weighted by lightness up to a full weight at
        // 0.25. Example: l = 0.1, s = 0.8 gives k = 0.32.
        const float k = std::clamp(a.l * 4.0f, 0.0f, 1.0f) * a.s;
        for (int j = 0; j < 256; ++j) {
            const Hsl& b = hsl[static_cast<size_t>(j)];
            float u = a.h;
            float v = b.h;
            if (u - v > kHalfTurn) {
                v += kTurn;
            }
            if (v - u > kHalfTurn) {
                u += kTurn;
            }
            float h = v * (1.0f - k) + u * k;
            if (h > kTurn) {
                h -= kTurn;
            }
            // A third of the light's lightness is added to the base. A total above 1 is capped
            // with m2 = 1, which gives white.
            float l = a.l / 3.0f + b.l;
            const float s = std::max(b.s, a.s);
            float red = 0.0f, green = 0.0f, blue = 0.0f;
            if (l >= 0.0f) {
                float m2;
                if (l > 1.0f) {
                    m2 = 1.0f;
                    l = 1.0f;
                } else {
                    m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
                }
                if (s == 0.0f) {
                    red = green = blue = l;
                } else {
                    const float m1 = 2.0f * l - m2;
                    red = HSLComponent(m1, m2, h + 120.0f);
                    green = HSLComponent(m1, m2, h);
                    blue = HSLComponent(m1, m2, h - 120.0f);
                }
            }
            // UnitToByte truncates here, and negative lightness leaves black.
            data[i * 256 + j] = static_cast<uint8_t>(
                source->FindNearestColor(UnitToByte(red), UnitToByte(green), UnitToByte(blue), 1, 255));
        }
    }
}

bool LoadBMPPalette(CFrame* frame, std::span<const uint8_t> bytes) {
    // File header (14 bytes), information header (40 bytes) with the bit count at byte 28, then
    // the colour table of 256 quads (blue, green, red, unused).
    constexpr size_t kBitCountAt = 28;
    constexpr size_t kTableAt = 54;
    constexpr size_t kTableEnd = kTableAt + 4 * 256;
    // Only the bit-count bytes are required at first; the full table length is checked once the
    // bit count is known to be 8.
    if (frame == nullptr || bytes.size() < kBitCountAt + 2) {
        return false;
    }
    const int bitCount = bytes[kBitCountAt] | (bytes[kBitCountAt + 1] << 8);
    if (bitCount != 8 || bytes.size() < kTableEnd) {
        return false;
    }
    CPalette* palette = frame->GetPalette();
    // An existing palette is reused only if the frame owns it and it is RGB; on any other kind,
    // SetEntry would ignore the writes.
    if (!frame->HasOwnPalette() || palette == nullptr || palette->GetKind() != kPaletteRgb) {
        frame->CreateOwnPalette();
        palette = frame->GetPalette();
    }
    if (palette == nullptr) {
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t* quad = bytes.data() + kTableAt + 4 * static_cast<size_t>(i);
        // BMP quads are blue, green, red, so quad[2] is the red argument.
        palette->SetEntry(i, quad[2], quad[1], quad[0]);
    }
    return true;
}

// count is clamped so that first + count never passes 256. Example: first 10 and count 300 give
// 246 colours written to entries 10..255, which replaces the white entry. The vector holds at
// least one colour, so data() is usable even for count 0. A nonzero quantiser result leaves only
// black entries and white.
void CPalette::BuildFromHistogram(const uint32_t* histogram, int first, int count) {
    SetKind(kPaletteRgb);
    std::memset(data, 0, SizeOfKind(kPaletteRgb));
    SetEntry(255, 255, 255, 255);
    first = std::clamp(first, 0, 255);
    count = std::clamp(count, 0, 256 - first);
    std::vector<uint8_t> colours(3 * static_cast<size_t>(std::max(count, 1)));
    int made = 0;
    if (QuantizeColors(histogram, count, colours.data(), &made) != 0) {
        return;
    }
    // The quantiser's colours come in the histogram's byte order, which is the table's.
    std::memcpy(data + 3 * first, colours.data(), 3 * static_cast<size_t>(std::clamp(made, 0, count)));
}
