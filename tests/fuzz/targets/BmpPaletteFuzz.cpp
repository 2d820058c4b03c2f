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

std::vector<std::string> BmpPaletteSeeds() {
    return {fuzz::PaletteBmp(8, 40, 0), fuzz::PaletteBmp(8, 40, 16), fuzz::PaletteBmp(8, 108, 0),
            fuzz::PaletteBmp(24, 40, 0), std::string("BM")};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("bmp-palette", FuzzBmpPalette, BmpPaletteSeeds);
