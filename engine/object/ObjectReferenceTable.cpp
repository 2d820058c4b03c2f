// The reference table of object streams.
#include "engine/object/ObjectReferenceTable.h"

#include <cstdlib>

#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "engine/object/TextLines.h"

// Base 0 lets strtoll pick the base from the prefix; passing through uint32_t wraps rather than
// clamps, so "0xFFFFFFFF" (4294967295) becomes -1. Null or text with no number gives 0.
int32_t ParsePrefixedInt32(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(text, nullptr, 0)));
}

// Every field is reset, so a table reused for another file keeps no position, list or ids from the
// last one.
void CObjectReferenceTable::Begin(CFileStream* fileStream, uint32_t flags, bool off) {
    active = true;
    listPosition = -1;
    listRead = false;
    mode = kBeforeFirstObject;
    openFlags = flags;
    stream = fileStream;
    referencesOff = off;
    ids.clear();
}

void CObjectReferenceTable::ReadTextList(const char* value) {
    // The position saved at 680 is set even when the seek or header fails, so only the first call
    // per stream ever reads.
    if (listPosition != -1 || stream == nullptr) {
        return;
    }
    const int32_t offset = ParsePrefixedInt32(value);
    listPosition = stream->Tell();
    char line[200];
    const char* read = stream->Seek(offset) ? ReadTrimmedLine(*stream, line, sizeof line) : nullptr;
    if (read != nullptr && CompareNoCase(read, "Referenced Objects") == 0) {
        listRead = true;
        ReadTrimmedLine(*stream, line, sizeof line);  // the "{"
        ReadTrimmedLine(*stream, line, sizeof line);  // the count; the ids themselves end the list
        ids.clear();
        while ((read = ReadTrimmedLine(*stream, line, sizeof line)) != nullptr && read[0] != '}') {
            ids.push_back(ParsePrefixedInt32(read));
        }
    }
    // The stream returns to the line after the location pair, so the block reader continues as if
    // nothing was read.
    stream->Seek(listPosition);
}

void CObjectReferenceTable::RegisterLoadedObject(int32_t, CObject*) {
    // Object ids serve only streams with references on, which this program never opens.
}

void CObjectReferenceTable::Finish() { active = false; }
