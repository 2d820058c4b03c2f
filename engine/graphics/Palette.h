// CPalette: RGB palettes, index remaps, 256 x 256 blend tables and inverse colour tables; the
// nearest-colour search, the table builders and the BMP palette reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CFrame;

// Table kinds and their sizes in bytes.
enum PaletteKind : uint32_t {
    kPaletteEmpty = 0,
    kPaletteRgb = 1,            // 768: 256 entries of blue, green, red
    kPaletteRemap = 2,          // 256: entry i replaces index i
    kPalette1024 = 3,           // 1024: size only
    kPaletteBlend = 4,          // 65536: byte i * 256 + j for the pair (i, j)
    kPaletteInverse15 = 5,      // 32768: 5-5-5 colour to index
    kPaletteInverse15Lazy = 6,  // 32768: as 5, looked up on demand (0 = not yet)
    kPaletteInverse16 = 7,      // 65536: 5-6-5 colour to index
};

class CPalette {
public:
    static uint32_t SizeOfKind(uint32_t kind);

    CPalette() = default;
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette&) = delete;
    ~CPalette();

    // A different kind (or 0) frees the table; then a missing table is made with every byte equal
    // to its offset modulo 256. A table of the same kind keeps its contents.
    void SetKind(uint32_t kind);
    // Nothing when the other is empty or this one; the source palette is not copied.
    void Copy(const CPalette& other);
    bool Differs(const CPalette& other) const;
    // A short file fills only the start of the table and still succeeds.
    [[nodiscard]] bool LoadFromFile(const char* fileName, uint32_t kind);
    [[nodiscard]] bool SaveToFile(const char* fileName, uint32_t extraOpenFlags) const;
    // Drops the table: kind 0, no data, no source palette.
    void Free();

    // Entries of an RGB table; other kinds are left alone (GetEntry answers black).
    void SetEntry(int index, int red, int green, int blue);
    void GetEntry(int index, int* red, int* green, int* blue) const;

    // The index of the nearest colour: searched over [first, end) in RGB tables, looked up in
    // inverse tables (the lazy kind searches its source over [1, 255) and remembers); 0 otherwise.
    int FindNearestColor(int red, int green, int blue, int first, int end);

    void BuildInverseTable(CPalette* source, uint32_t kind, int first, int end);
    // Kind 2: each entry of [first, end) maps to the colour with its lightness scaled by
    // percent / 128, searched over [searchFirst, searchEnd) in the inverse table or else the source.
    void BuildLightnessRemap(CPalette* source, int percent, int first, int end, int searchFirst, int searchEnd,
                             CPalette* inverse);
    void BuildBlendTable(CPalette* source, float level);
    void BuildAmplifyLightTable(CPalette* source);
    // An RGB table of black entries with white last, then count colours chosen by the quantiser
    // from the 64 x 64 x 64 histogram written from entry first on.
    void BuildFromHistogram(const uint32_t* histogram, int first, int count);
    void BuildLightTable(CPalette* source);

    uint8_t* GetData() { return data; }
    const uint8_t* GetData() const { return data; }
    uint32_t GetKind() const { return kind; }
    uint32_t GetSize() const { return SizeOfKind(kind); }
    bool HasData() const { return data != nullptr; }
    std::span<const uint8_t> GetBytes() const { return {data, data != nullptr ? GetSize() : 0}; }
    CPalette* GetSourcePalette() const { return sourcePalette; }

private:
    uint8_t* data = nullptr;
    uint32_t kind = kPaletteEmpty;
    CPalette* sourcePalette = nullptr;
};

// Colour conversion over channels 0..1; hue in degrees.
void RGBToHSL(float red, float green, float blue, float* hue, float* saturation, float* lightness);
float HSLComponent(float m1, float m2, float hue);
void HSLToRGB(float hue, float saturation, float lightness, float* red, float* green, float* blue);

// Takes the 256 entries of an 8-bit BMP file's colour table into the frame's own palette. False
// (nothing changed) for any other bit count and for files too short to hold the header or the table.
[[nodiscard]] bool LoadBMPPalette(CFrame* frame, std::span<const uint8_t> bytes);
