// Frame cache files and frame loaders: the compression switch, the extension the frame lists
// search for, and how many cache files this process has written.
#pragma once

#include <cstdint>

// While frame compression is on (the default), caches are checked against their ".Frame" sources
// and rebuilt when stale; while it is off an existing cache is always used.
void SetFrameCompression(bool on);
bool GetFrameCompression();
// "FRAME" while compression is on (the sources are listed), else the cache extension of the
// screen's depth ("frm", "frm16", "frm24", "frm32"); null for other depths.
const char* GetFrameCacheExtension();
// Cache files written whole since the process started.
uint32_t GetFrameCacheWriteCount();
