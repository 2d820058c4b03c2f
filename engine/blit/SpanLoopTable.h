// Span tables whose 64 entries all hold one general loop, for the effect types' own kernels.
#pragma once

#include "engine/blit/pixel/SpanKernels.h"

template <typename Kernel>
constexpr SpanTable<Kernel> LoopTable(Kernel loop) {
    SpanTable<Kernel> table{};
    for (Kernel& entry : table) {
        entry = loop;
    }
    return table;
}
