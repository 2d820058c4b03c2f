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

}  // namespace

const char* ReadTrimmedLine(CFileStream& stream, char* buffer, uint32_t size) {
    if (!stream.ReadNonBlankLine(buffer, size)) {
        return nullptr;
    }
    const char* line = SkipBlanks(buffer);
    if (line[0] != '}' && StoppingModeOf(&stream) != nullptr && IsCutShort(stream)) {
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
