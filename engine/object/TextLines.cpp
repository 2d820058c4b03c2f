// Line helpers of the object readers.
#include "engine/object/TextLines.h"

#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "engine/core/TextHelpers.h"
#include "engine/object/ObjectFile.h"
#include "platform/MessageBox.h"

const char* ReadTrimmedLine(CFileStream& stream, char* buffer, uint32_t size) {
    if (!stream.ReadNonBlankLine(buffer, size)) {
        return nullptr;
    }
    return SkipBlanks(buffer);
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

CObjectFileStream* RefusingStreamOf(CFileStream* stream) {
    auto* objectStream = dynamic_cast<CObjectFileStream*>(stream);
    return objectStream != nullptr && objectStream->RefusesFaults() ? objectStream : nullptr;
}

void ReportTextFault(CFileStream* stream, const char* caption, const CString& text) {
    CObjectFileStream* refusing = RefusingStreamOf(stream);
    if (refusing == nullptr) {
        platform::FatalExit(caption, text.GetText());
    }
    refusing->Refuse();
}

void RefuseText(CFileStream* stream) {
    if (CObjectFileStream* refusing = RefusingStreamOf(stream)) {
        refusing->Refuse();
    }
}

bool IsTextRefused(CFileStream* stream) {
    const CObjectFileStream* refusing = RefusingStreamOf(stream);
    return refusing != nullptr && refusing->IsRefused();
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
