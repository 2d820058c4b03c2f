// Palette blend tables.
#include "engine/blit/PaletteBlendTables.h"

int32_t AlphaScaleTable[256][256];
int32_t AlphaStepTable[256];
uint32_t GamePalette565[256];
const uint8_t* Alpha20_80Table = nullptr;
const uint8_t* Alpha40_60Table = nullptr;

bool BuildPaletteBlendTables(const char*, const char*) {
    BuildAlphaTables();
    return false;
}

void BuildAlphaTables() {
    for (int a = 0; a < 256; ++a) {
        for (int k = 0; k < 256; ++k) {
            AlphaScaleTable[a][k] = a * k / 255;
        }
    }
    if (AlphaStepTable[128] == 0) {
        for (int i = 0; i < 256; ++i) {
            AlphaStepTable[i] = 5 - 6 * i / 256;
        }
    }
}
