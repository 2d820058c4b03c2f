// Frame cache files and frame loaders.
#include "engine/graphics/FrameCache.h"

namespace {
bool g_frameCompression = true;
}

void SetFrameCompression(bool on) { g_frameCompression = on; }
bool GetFrameCompression() { return g_frameCompression; }
