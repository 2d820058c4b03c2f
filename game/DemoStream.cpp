// Demo stream reading: bit fields, raw fields, points, colours and cached names.
#include "game/DemoStream.h"

#include <cstring>

#include "engine/core/FastMath.h"
#include "engine/core/NamedList.h"
#include "engine/graphics/Color.h"
#include "engine/object/ResourceList.h"
#include "engine/object/ResourceListRegistry.h"
#include "game/StreamBlockReader.h"

// Slots exist for the lists registered now; CreateTable grows the vector for any list registered
// later.
CDemoStreamListRemap::CDemoStreamListRemap() {
    tables.resize(static_cast<size_t>(CResourceListRegistry::Get().GetCount()));
}

// Null both for an index beyond the slots and for a list whose table has not been created yet;
// ReadCachedString reads a count in either case.
std::vector<int32_t>* CDemoStreamListRemap::GetTable(int listIndex) {
    if (listIndex < 0 || static_cast<size_t>(listIndex) >= tables.size()) {
        return nullptr;
    }
    return tables[static_cast<size_t>(listIndex)].get();
}

std::vector<int32_t>& CDemoStreamListRemap::CreateTable(int listIndex, uint32_t entries) {
    if (static_cast<size_t>(listIndex) >= tables.size()) {
        tables.resize(static_cast<size_t>(listIndex) + 1);
    }
    auto& slot = tables[static_cast<size_t>(listIndex)];
    // Replaces any table the slot held; every entry starts at -1, meaning no name received.
    slot = std::make_unique<std::vector<int32_t>>(entries, -1);
    return *slot;
}

CDemoStream::CDemoStream() : cache(std::make_unique<CDemoStreamListRemap>()) {}

CDemoStream::~CDemoStream() = default;

// Sorted first, because a reader's position in this table is the index the data names.
void CDemoStream::BuildCommandTable(int32_t mask) {
    CStreamBlockReader::SortRegistry();
    for (CStreamBlockReader* reader : CStreamBlockReader::Registry()) {
        if ((reader->GetTypeMask() & mask) == mask) {
            AppendCommand(reader);
        }
    }
}

void CDemoStream::AppendCommand(CStreamBlockReader* reader) {
    commands.push_back(reader);
    // Recomputed on each append from the highest index, so the width only grows as readers are
    // added.
    indexWidth = static_cast<uint32_t>(BitLength(static_cast<uint32_t>(commands.size() - 1)));
}

void CDemoStream::ReadCommand() {
    // Bits left over from the previous command's last byte are dropped.
    AlignToByte();
    const uint32_t index = ReadBits(indexWidth);
    if (index < commands.size()) {
        commands[index]->Read(*this);
    }
}

// Past the data or once exhausted this returns the filler byte without advancing, so bit reads
// never fail; callers check HasBytes or IsExhausted.
uint8_t CDemoStream::NextByte() {
    if (exhausted || readPosition >= data.size()) {
        return kPastEndByte;
    }
    return data[readPosition++];
}

// Example: partialByte 0xB4 with bitsLeft 3 and ReadBits(5): its top three bits give 5, then the
// two low bits of the next byte 0x02 give 2, shifted by 3, so the result is 21 and 6 bits stay.
uint32_t CDemoStream::ReadBits(uint32_t n) {
    if (n > 32) {
        n = 32;
    }
    // The 32 case is kept apart because shifting 1u by 32 is undefined.
    auto low = [](uint32_t value, uint32_t bits) { return bits >= 32 ? value : value & ((1u << bits) - 1u); };
    uint32_t result = 0;
    uint32_t got = 0;
    if (bitsLeft > 0 && n > 0) {
        const uint32_t take = bitsLeft < n ? bitsLeft : n;
        result = low(static_cast<uint32_t>(partialByte) >> (8 - bitsLeft), take);
        bitsLeft -= take;
        got = take;
    }
    while (n - got >= 8) {
        result |= static_cast<uint32_t>(NextByte()) << got;
        got += 8;
    }
    const uint32_t rest = n - got;
    if (rest > 0) {
        partialByte = NextByte();
        result |= low(partialByte, rest) << got;
        bitsLeft = 8 - rest;
    }
    return result;
}

// Raw fields read data directly and fail without consuming anything when too few bytes remain.
bool CDemoStream::ReadByte(uint8_t& value) {
    AlignToByte();
    if (!HasBytes(1)) {
        return false;
    }
    value = data[readPosition++];
    return true;
}

bool CDemoStream::ReadInt32(int32_t& value) {
    AlignToByte();
    if (!HasBytes(4)) {
        return false;
    }
    const uint8_t* p = data.data() + readPosition;
    // Bytes 01 02 03 04 give 0x04030201.
    value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    readPosition += 4;
    return true;
}

bool CDemoStream::ReadFloat(float& value) {
    int32_t bits = 0;
    if (!ReadInt32(bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// The check covers both words, so either both are read or words stays untouched.
void CDemoStream::Read8Bytes(uint32_t words[2]) {
    AlignToByte();
    if (!HasBytes(8)) {
        return;
    }
    int32_t first = 0, second = 0;
    (void)ReadInt32(first);
    (void)ReadInt32(second);
    words[0] = static_cast<uint32_t>(first);
    words[1] = static_cast<uint32_t>(second);
}

bool CDemoStream::ReadName(const char*& name) {
    AlignToByte();
    name = "";
    if (exhausted || readPosition >= data.size()) {
        return false;
    }
    const auto* start = data.data() + readPosition;
    const void* end = std::memchr(start, 0, data.size() - readPosition);
    if (end == nullptr) {
        return false;
    }
    // The name points into data, so AppendBytes reallocating the vector, or Clear, leaves it
    // dangling.
    name = reinterpret_cast<const char*>(start);
    // Moves past the terminator too: "abc" with its NUL advances 4.
    readPosition += static_cast<uint32_t>(static_cast<const uint8_t*>(end) - start) + 1;
    return true;
}

CVector2D CDemoStream::ReadPoint(int xLow, int xHigh, int yLow, int yHigh) {
    if (yLow == 0 && yHigh == 0) {
        yLow = xLow;
        yHigh = xHigh;
    }
    // Each coordinate is read in BitLength of its span bits and added to its low bound.
    const uint32_t xBits = static_cast<uint32_t>(BitLength(static_cast<uint32_t>(xHigh - xLow)));
    const uint32_t yBits = static_cast<uint32_t>(BitLength(static_cast<uint32_t>(yHigh - yLow)));
    const int x = xLow + static_cast<int>(ReadBits(xBits));
    const int y = yLow + static_cast<int>(ReadBits(yBits));
    return {static_cast<float>(x), static_cast<float>(y)};
}

void CDemoStream::ReadColor16(CColor& color) { color.SetFrom16Bit(static_cast<uint16_t>(ReadBits(16))); }

// A list's first reference carries an aligned 32-bit entry count; every reference is then an entry
// index of BitLength(entries - 1) bits, and an entry's first reference is followed by its name at
// the next byte boundary.
int CDemoStream::ReadCachedString(CResourceList& list) {
    const int listIndex = list.GetRegistryIndex();
    if (listIndex < 0) {
        // Only registered lists have a cache slot; the stream cannot be followed past this field.
        MarkExhausted();
        return 0;
    }
    std::vector<int32_t>* table = cache->GetTable(listIndex);
    if (table == nullptr) {
        int32_t count = 0;
        const bool read = ReadInt32(count);
        const auto entries = static_cast<uint32_t>(count);
        // A negative count casts to a huge value and fails this same limit.
        if (!read || entries > kMaxCachedListEntries) {
            MarkExhausted();
            return 0;
        }
        table = &cache->CreateTable(listIndex, entries);
    }
    const auto entries = static_cast<uint32_t>(table->size());
    // With one entry no bits are read and k is 0; with none, k is also 0 and the check below ends
    // the stream.
    const uint32_t k = entries >= 2 ? ReadBits(static_cast<uint32_t>(BitLength(entries - 1))) : 0;
    if (k >= entries) {
        MarkExhausted();
        return 0;
    }
    int32_t& local = (*table)[k];
    // A name FindOrFail cannot resolve leaves -1, so the next reference to that entry reads a name
    // again.
    if (local == -1) {
        const char* name = nullptr;
        if (!ReadName(name)) {
            // Cut off inside the name: the clip simply ends.
            MarkExhausted();
            return 0;
        }
        CLastFileOpenedScope referrer("Remote comuter");
        local = list.FindOrFail(name, -1);
    }
    return local == -1 ? 0 : local;
}

void CDemoStream::MarkExhausted() {
    exhausted = true;
    bitsLeft = 0;
}

// The read position and bit state stay, so appended data continues the current clip.
void CDemoStream::AppendBytes(const void* bytes, uint32_t n) {
    if (bytes == nullptr || n == 0) {
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + n);
}

// The command table and the name caches stay.
void CDemoStream::Clear() {
    data.clear();
    readPosition = 0;
    bitsLeft = 0;
    exhausted = false;
}

// The new remap takes one slot per list registered now; every received name mapping is dropped.
void CDemoStream::ResetStringCaches() { cache = std::make_unique<CDemoStreamListRemap>(); }
