// BMP palettes: the colour table of an 8-bit BMP taken as a frame's own palette, from bytes and
// from a file, then used for colour lookups and drawing.
#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void UsePalette(CFrame& frame) {
    CPalette* palette = frame.GetPalette();
    if (palette == nullptr) {
        return;
    }
    (void)palette->FindNearestColor(10, 200, 30, 0, 256);
    int red = 0;
    int green = 0;
    int blue = 0;
    palette->GetEntry(255, &red, &green, &blue);
    fuzz::ExerciseFrame(frame);
}

void FuzzBmpPalette(const uint8_t* data, size_t size) {
    {
        CFrame frame;
        frame.Create(4, 3, 8);
        if (LoadBMPPalette(&frame, {data, size})) {
            UsePalette(frame);
        }
    }
    const std::string path = fuzz::WriteFile("palette.bmp", data, size);
    CFrame frame;
    frame.Create(4, 3, 8);
    if (frame.LoadPaletteFromBMP(path.c_str())) {
        UsePalette(frame);
    }
}

void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A BMP of the given depth with a colour table of 256 entries and a few pixels.
std::string Bmp(uint32_t bits, uint32_t headerSize, uint32_t colorsUsed) {
    std::string info;
    Put32(info, headerSize);
    Put32(info, 2);
    Put32(info, 2);
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, colorsUsed);
    Put32(info, 0);
    info.resize(headerSize, '\0');
    std::string table;
    for (uint32_t i = 0; i < 256; ++i) {
        Put32(table, (i * 0x010203u) & 0xFFFFFFu);
    }
    const std::string pixels(8, '\x01');
    std::string out = "BM";
    Put32(out, static_cast<uint32_t>(14 + info.size() + table.size() + pixels.size()));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(14 + info.size() + table.size()));
    return out + info + table + pixels;
}

std::vector<std::string> BmpPaletteSeeds() {
    return {Bmp(8, 40, 0), Bmp(8, 40, 16), Bmp(8, 108, 0), Bmp(24, 40, 0), std::string("BM")};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("bmp-palette", FuzzBmpPalette, BmpPaletteSeeds);
