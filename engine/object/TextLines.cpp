// Line helpers of the object readers.
#include "engine/object/TextLines.h"

#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/TextHelpers.h"
#include "engine/object/ReadDamageMode.h"

namespace {

// Whether the line just read ends the text without its line end.
bool IsCutShort(CFileStream& stream) {
    const int32_t end = stream.Tell();
    if (end <= 0 || end != stream.GetSize()) {
        return false;
    }
    char last = 0;
    (void)stream.Seek(end - 1);
    (void)stream.Read(&last, 1);
    return last != '\r' && last != '\n';
}

// The next non-blank line, as ReadNonBlankLine reads it; *heldNul tells whether a NUL cut it short.
bool ReadNonBlankLineSeeingNul(CFileStream& stream, char* buffer, uint32_t size, bool* heldNul) {
    for (;;) {
        const int32_t start = stream.Tell();
        if (!stream.ReadLine(buffer, size)) {
            return false;
        }
        const int32_t end = stream.Tell();
        const auto length = static_cast<int32_t>(std::strlen(buffer));
        // The line's text ends at its line end, or at the end of the stream: anything else is a NUL.
        if (start >= 0 && start + length < end) {
            char next = 0;
            (void)stream.Seek(start + length);
            (void)stream.Read(&next, 1);
            (void)stream.Seek(end);
            *heldNul = next != '\r' && next != '\n';
        }
        if (*heldNul || !IsBlankText(buffer)) {
            return true;
        }
    }
}

}  // namespace

const char* ReadTrimmedLine(CFileStream& stream, char* buffer, uint32_t size) {
    if (StoppingModeOf(&stream) == nullptr) {
        return stream.ReadNonBlankLine(buffer, size) ? SkipBlanks(buffer) : nullptr;
    }
    bool heldNul = false;
    if (!ReadNonBlankLineSeeingNul(stream, buffer, size, &heldNul)) {
        return nullptr;
    }
    const char* line = SkipBlanks(buffer);
    // A NUL would cut the value it sits in short, and the next save would keep only that part.
    if (heldNul || (line[0] != '}' && IsCutShort(stream))) {
        MarkReadDamaged(&stream);
        return nullptr;
    }
    return line;
}

CNameValueLine::CNameValueLine(const char* line) {
    const size_t length = line != nullptr ? std::strlen(line) : 0;
    const size_t kept = length < sizeof text ? length : sizeof text - 1;
    if (kept > 0) {
        std::memcpy(text, line, kept);
    }
    text[kept] = 0;
    if (char* equals = std::strchr(text, '=')) {
        *equals = 0;
        value = equals + 1;
    }
}

bool ReadBlockOpening(CFileStream& stream) {
    char line[kTextLineSize];
    if (StoppingModeOf(&stream) == nullptr) {
        return stream.ReadLine(line, sizeof line);
    }
    const char* read = ReadTrimmedLine(stream, line, sizeof line);
    if (read == nullptr || std::strcmp(read, "{") != 0) {
        MarkReadDamaged(&stream);
        return false;
    }
    return true;
}

bool EndBlockAtEndOfText(CFileStream& stream) {
    MarkReadDamaged(&stream);
    return !IsReadDamaged(&stream);
}

bool SkipValueBlock(CFileStream& stream) {
    const int32_t start = stream.Tell();
    char line[kTextLineSize];
    const char* read = ReadTrimmedLine(stream, line, sizeof line);
    if (read != nullptr && read[0] == 'C' && std::strchr(read, '=') == nullptr) {
        read = ReadTrimmedLine(stream, line, sizeof line);
    }
    if (read == nullptr || read[0] != '{') {
        stream.Seek(start);
        return true;
    }
    int64_t depth = 1;
    while ((read = ReadTrimmedLine(stream, line, sizeof line)) != nullptr) {
        if (read[0] == '{') {
            ++depth;
        }
        if (read[0] == '}') {
            --depth;
        }
        if (depth == 0) {
            return true;
        }
    }
    return false;
}

bool IsCountInStream(CFileStream& stream, int64_t count, uint32_t minBytes) {
    if (count < 0) {
        return false;
    }
    const int64_t left = static_cast<int64_t>(stream.GetSize()) - stream.Tell();
    return count * minBytes <= (left > 0 ? left : 0);
}
