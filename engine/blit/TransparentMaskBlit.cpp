// The "Transparent Mask" blit type.
#include "engine/blit/TransparentMaskBlit.h"

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/pixel/SpanTables.h"

CTransparentMaskBlit::CTransparentMaskBlit() {
    FillSpanTables();
    // The routines it shares with the default type; its keyed copies join them in their places.
    RegisterSharedBlitters(*this);
}

CTransparentMaskBlit::~CTransparentMaskBlit() = default;
