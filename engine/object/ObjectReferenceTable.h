// CObjectReferenceTable: the per-stream table of referenced objects. Every stream of the program has
// references off; then only the text list of referenced ids is ever read.
#pragma once

#include <cstdint>
#include <vector>

class CFileStream;
class CObject;

class CObjectReferenceTable {
public:
    enum Mode : uint8_t { kText = 0, kBinary = 1, kBeforeFirstObject = 2 };

    // Makes the table active for the stream, with no list position.
    void Begin(CFileStream* stream, uint32_t openFlags, bool referencesOff);
    // At the offset the value names: "Referenced Objects", "{", the count, one id per line, "}". The
    // stream returns to where it was; only the first call per stream reads.
    void ReadTextList(const char* value);
    void RegisterLoadedObject(int32_t id, CObject* object);
    void Finish();

    bool IsActive() const { return active; }
    bool IsListRead() const { return listRead; }
    int32_t GetListPosition() const { return listPosition; }
    const std::vector<int32_t>& GetIds() const { return ids; }

private:
    bool active = false;
    int32_t listPosition = -1;
    bool listRead = false;
    Mode mode = kBeforeFirstObject;
    uint32_t openFlags = 0;
    CFileStream* stream = nullptr;
    bool referencesOff = true;
    std::vector<int32_t> ids;
};

// Parses a signed 32-bit number with the base taken from its prefix ("0x" hexadecimal, "0" octal).
int32_t ParsePrefixedInt32(const char* text);
