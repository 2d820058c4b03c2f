// The alpha tables.
#include "engine/blit/pixel/AlphaTables.h"

// Builds the alpha tables, the scale table on every call and the step table once.
int32_t AlphaScaleTable[256][256];
int32_t AlphaStepTable[256];

void BuildAlphaTables() {
    for (int a = 0; a < 256; ++a) {
        for (int k = 0; k < 256; ++k) {
            AlphaScaleTable[a][k] = a * k / 255;
        }
    }
    // Once filled, entry 128 holds 5 - 768 / 256 = 2, so later calls skip this loop.
    if (AlphaStepTable[128] == 0) {
        for (int i = 0; i < 256; ++i) {
            AlphaStepTable[i] = 5 - 6 * i / 256;
        }
    }
}
