// Demo clips: hostile bytes played through the program's command table, then read again as a
// script of every field reader (bits, raw fields, names, points, colours and cached names over a
// small list), with and without the name caches reset between commands.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Color.h"
#include "engine/object/ResourceList.h"
#include "game/DemoRecorder.h"
#include "game/DemoStream.h"
#include "game/StreamBlockReader.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

CAROMBLE_RESOURCE_LIST(GetFuzzDemoNames, CFuzzEveryKind, "FuzzDemo", nullptr)

namespace {

void Bits(CDemoStream& s) { (void)s.ReadBits(s.ReadBits(5) + 1); }
void Raw(CDemoStream& s) {
    uint8_t byte = 0;
    int32_t value = 0;
    float number = 0;
    uint32_t words[2] = {};
    (void)s.ReadByte(byte);
    (void)s.ReadInt32(value);
    (void)s.ReadFloat(number);
    s.Read8Bytes(words);
}
void Name(CDemoStream& s) {
    const char* name = nullptr;
    (void)s.ReadName(name);
}
void Point(CDemoStream& s) {
    (void)s.ReadPoint(-190, 830, 0, 0);
    (void)s.ReadPoint(0, 30, 0, 15);
}
void Colour(CDemoStream& s) {
    CColor color;
    s.ReadColor16(color);
}
void Cached(CDemoStream& s) { (void)s.ReadCachedString(GetFuzzDemoNames()); }
void Reset(CDemoStream& s) { s.ResetStringCaches(); }
void Flag(CDemoStream& s) { (void)s.ReadBool(); }

// The script table, kept out of the program's registry.
struct ScriptTable {
    std::vector<std::unique_ptr<CFunctionBlockReader>> readers;
    ScriptTable() {
        for (CFunctionBlockReader::Handler handler :
             {&Bits, &Raw, &Name, &Point, &Colour, &Cached, &Cached, &Reset, &Flag, &Cached, &Bits, &Point}) {
            readers.push_back(
                std::make_unique<CFunctionBlockReader>(handler, "fuzz", 3, CStreamBlockReader::Unregistered{}));
        }
    }
};

void EnsureNames() {
    static const bool filled = [] {
        for (const char* name : {"Bounce.wav", "Laser.wav", "UI/Click.wav"}) {
            fuzz::WriteFile(std::string("FuzzDemoNames/") + name + ".FuzzDemo", "CFuzzEveryKind\r\n{\r\n}\r\n");
        }
        return GetFuzzDemoNames().Init("Fuzz Demo Names", "FuzzDemoNames", 0) == 3;
    }();
    (void)filled;
}

void Play(CDemoStream& stream, const uint8_t* data, size_t size) {
    stream.Clear();
    stream.ResetStringCaches();
    stream.AppendBytes(data, static_cast<uint32_t>(size));
    for (int steps = 0; steps < 4096 && stream.HasBytes(1); ++steps) {
        stream.ReadCommand();
    }
}

void FuzzDemoStream(const uint8_t* data, size_t size) {
    EnsureNames();
    CDemoStream program;
    program.BuildCommandTable(0);
    Play(program, data, size);

    static ScriptTable table;
    CDemoStream script;
    for (const auto& reader : table.readers) {
        script.AppendCommand(reader.get());
    }
    Play(script, data, size);
}

std::vector<std::string> DemoStreamSeeds() {
    // Command 5 (a cached name) of a 40-entry list naming entry 1, the same entry again, then bits,
    // raw fields, a point, a colour and a reset.
    std::string clip("\x05\x28\x00\x00\x00\x01Laser.wav\x00\x05\x01", 17);
    clip += std::string("\x10\x0f\x01\x02\x03\x04\x00\x00\x20\x40\x01\x00\x00\x00\x02\x00\x00\x00", 18);
    clip += std::string("\x03\xff\x03\x0f\x04\x1f\xf8\x07", 8);
    return {
        clip,
        std::string("\x09\x01\x00\x00\x00"
                    "Bounce.wav\x00",
                    16),
        std::string("\x02UI/Click.wav\x00\x02", 15),
        std::string("\x0b\x00\x0a", 3),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("demo-stream", FuzzDemoStream, DemoStreamSeeds);
