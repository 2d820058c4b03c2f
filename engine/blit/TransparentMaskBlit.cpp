// The "Transparent Mask" blit type.
#include "engine/blit/TransparentMaskBlit.h"

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/SpanTables.h"
#include "engine/core/Cpu.h"

CTransparentMaskBlit::CTransparentMaskBlit() {
    FillSpanTables();
    // The routines it shares with the default type; its keyed copies join them in their places.
    RegisterBlitter(24, kStoragePlain, 24, kStoragePlain, &Blit24To24);
    RegisterBlitter(24, kStoragePlain, 32, kStoragePlain, &Blit24To32);
    RegisterBlitter(32, kStoragePlain, 24, kStoragePlain, &Blit32To24);
    RegisterBlitter(32, kStoragePlain, 32, kStoragePlain, &Blit32To32);
    RegisterBlitter(8, kStorageBanded, 8, kStoragePlain, &BlitRle8To8);
    RegisterBlitter(8, kStorageBanded, 16, kStoragePlain, &BlitRle8To16);
    RegisterBlitter(16, kStorageLayered, 16, kStoragePlain, CpuHasMMX() ? &BlitRle16To16MMX : &BlitRle16To16);
}

CTransparentMaskBlit::~CTransparentMaskBlit() = default;
