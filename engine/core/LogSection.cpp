// Log section depth and lines.
#include "engine/core/LogSection.h"

#include <cstdio>

#include "engine/core/FileStream.h"

namespace {

// Count of Begin calls not yet ended; it changes whether or not a stream is set.
int g_depth = 0;
CFileStream* g_log = nullptr;

void WriteSectionLine(const char* text) {
    if (g_log == nullptr || !g_log->IsOpen()) {
        return;
    }
    // A title too long for the buffer is cut short by snprintf, which can lose the closing stars
    // and line feed.
    char line[300];
    std::snprintf(line, sizeof line, "*** %s ***\n", text != nullptr ? text : "");
    g_log->WriteText(line);
}

}  // namespace

void BeginLogSection(const char* title) {
    WriteSectionLine(title);
    ++g_depth;
}

void EndLogSection() {
    // before is the depth being closed: going from 1 to 0 writes the all-sections line, and deeper
    // sections write "section done".
    const int before = g_depth--;
    WriteSectionLine(before == 1 ? "END of all active section" : "section done");
}

int GetLogSectionDepth() { return g_depth; }

void SetLogStream(CFileStream* stream) { g_log = stream; }
