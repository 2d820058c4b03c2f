// CDemoStream: the bit-packed command stream of recorded clips: the command table and its index
// width, bit fields packed from each byte's low bit up, raw little-endian fields at byte boundaries,
// quantised points and per-list caches of the entry names that travel once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/Vector2D.h"

class CColor;
class CResourceList;
class CStreamBlockReader;

// One table per resource list (by its index in the resource-list registry): the recording side's
// entry index to the local one, -1 until the entry's name has arrived.
class CDemoStreamListRemap {
public:
    // One empty slot per list the registry holds now; later lists get theirs when first used.
    CDemoStreamListRemap();

    // Null until the list's table is created.
    std::vector<int32_t>* GetTable(int listIndex);
    std::vector<int32_t>& CreateTable(int listIndex, uint32_t entries);
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(tables.size()); }

private:
    std::vector<std::unique_ptr<std::vector<int32_t>>> tables;
};

class CDemoStream {
public:
    // More entries than this in a list is a corrupt count: no list of the program comes near it.
    static constexpr uint32_t kMaxCachedListEntries = 65536;
    // What a bit read gets for a byte beyond the data.
    static constexpr uint8_t kPastEndByte = 0xCF;

    CDemoStream();
    ~CDemoStream();
    CDemoStream(const CDemoStream&) = delete;
    CDemoStream& operator=(const CDemoStream&) = delete;

    // Appends every registered reader whose type mask holds all bits of the mask, in name order.
    void BuildCommandTable(int32_t mask);
    // Appends one reader (tables built by hand); the index width follows the count.
    void AppendCommand(CStreamBlockReader* reader);
    uint32_t GetCommandCount() const { return static_cast<uint32_t>(commands.size()); }
    CStreamBlockReader* GetCommand(uint32_t i) const { return commands[i]; }
    uint32_t GetIndexWidth() const { return indexWidth; }

    // From the next byte boundary: one command index, then that reader's fields. An index past the
    // table is skipped.
    void ReadCommand();

    // n bits (at most 32), least significant first.
    uint32_t ReadBits(uint32_t n);
    bool ReadBool() { return ReadBits(1) != 0; }
    // Raw fields at the next byte boundary; false (target unchanged) when they do not fit.
    bool ReadByte(uint8_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadFloat(float& value);
    void Read8Bytes(uint32_t words[2]);
    // A NUL-terminated name at the next byte boundary; false (name empty, nothing read) when its
    // terminator lies beyond the data.
    bool ReadName(const char*& name);
    // A point quantised over the ranges; a y range of (0, 0) takes the x range.
    CVector2D ReadPoint(int xLow, int xHigh, int yLow, int yHigh);
    // A 5-6-5 pixel.
    void ReadColor16(CColor& color);
    // The local index of the list entry the stream names (0 when it names none it could resolve).
    int ReadCachedString(CResourceList& list);

    // A corrupt stream ends here: nothing more is read from it until it is cleared.
    void MarkExhausted();
    bool IsExhausted() const { return exhausted; }
    bool HasBytes(uint32_t n) const { return !exhausted && data.size() >= static_cast<size_t>(readPosition) + n; }
    void AppendBytes(const void* bytes, uint32_t n);
    // Forgets the data (its memory stays) and the read position.
    void Clear();
    void ResetStringCaches();

    uint32_t GetLength() const { return static_cast<uint32_t>(data.size()); }
    uint32_t GetReadPosition() const { return readPosition; }
    uint32_t GetBitsLeft() const { return bitsLeft; }
    CDemoStreamListRemap& GetCache() { return *cache; }

private:
    uint8_t NextByte();
    void AlignToByte() { bitsLeft = 0; }

    std::vector<CStreamBlockReader*> commands;  // not owned
    uint32_t indexWidth = 0;
    std::vector<uint8_t> data;
    uint32_t readPosition = 0;
    uint32_t bitsLeft = 0;
    uint8_t partialByte = 0;  // the byte the bits left come from
    bool exhausted = false;
    std::unique_ptr<CDemoStreamListRemap> cache;
};
