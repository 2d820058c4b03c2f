// The demo stream from hand-built bytes: bit order across bytes, byte boundaries of commands and raw
// fields, reads past the end, quantised points, colours, the command table, cached names with their
// counts and first-use names, and the corrupt counts, indexes and cut-off names that end a clip.
#include "game/DemoStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/NamedList.h"
#include "engine/graphics/Color.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"
#include "game/StreamBlockReader.h"
#include "tests/support/TestEnvironment.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

// Entries of a list the cached-name tests look names up in.
class CDemoTestItem : public CObject {
    // A property-less object type, so the test lists have real entries to resolve cached names
    // against.
    CAROMBLE_OBJECT_CLASS(CDemoTestItem)
public:
    CDemoTestItem() { ConstructOwnProperties(); }
    ~CDemoTestItem() override { DestructOwnProperties(); }
};

CAROMBLE_REGISTER_CLASS(CDemoTestItem, CObject, 1.0f)
void CDemoTestItem::BuildPropertyList() {}

// Two resource lists, found by the DemoItem and DemoSingle extensions, that the cached-name
// readers look names up in.
CAROMBLE_RESOURCE_LIST(GetDemoTestItems, CDemoTestItem, "DemoItem", nullptr)
CAROMBLE_RESOURCE_LIST(GetDemoTestSingles, CDemoTestItem, "DemoSingle", nullptr)

namespace {

using demostream::Encoder;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

// Clearing first means every load starts reading at byte 0 with nothing left from the previous
// one.
void Load(CDemoStream& stream, const std::vector<uint8_t>& bytes) {
    stream.Clear();
    stream.AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TEST(DemoStreamTest, BitFieldsRunFromEachBytesLowBitAcrossBytes) {
    CDemoStream stream;
    Load(stream, Bytes({0x75, 0x55}));
    // 0x75 is 0111 0101: the low three bits give 5, the next two give 2, and the last three (011,
    // value 3) begin the 10-bit field.
    EXPECT_EQ(stream.ReadBits(3), 5u);
    EXPECT_EQ(stream.ReadBits(2), 2u);
    // Adding the low seven bits of 0x55, which are 85, gives 3 + 85 × 8 = 683; bit 7 of the second
    // byte is the one left.
    EXPECT_EQ(stream.ReadBits(10), 683u);
    EXPECT_EQ(stream.GetReadPosition(), 2u);
    EXPECT_EQ(stream.GetBitsLeft(), 1u);

    Encoder encoder;
    encoder.Bits(5, 3).Bits(2, 2).Bits(683, 10);
    EXPECT_EQ(encoder.bytes, Bytes({0x75, 0x55}));

    // Wide fields: whole bytes in the middle, a partial byte at either end.
    Encoder wide;
    // 1 + 20 + 32 + 10 = 63 bits fill eight bytes, so the ReadBool at the end reads the encoder's
    // zero padding.
    wide.Bits(1, 1).Bits(0xABCDE, 20).Bits(0x12345678, 32).Bits(0x3FF, 10);
    Load(stream, wide.bytes);
    EXPECT_EQ(stream.ReadBits(1), 1u);
    EXPECT_EQ(stream.ReadBits(20), 0xABCDEu);
    EXPECT_EQ(stream.ReadBits(32), 0x12345678u);
    EXPECT_EQ(stream.ReadBits(10), 0x3FFu);
    EXPECT_TRUE(stream.ReadBool() == false);
}

// Byte, Int32, Float and Name drop any partly read byte and start at the next one; a bit read
// after a raw field also starts a new byte.
TEST(DemoStreamTest, RawFieldsStartAtTheNextByte) {
    Encoder encoder;
    encoder.Bits(2, 2).Byte(0xA7).Bits(1, 1).Int32(-2).Float(2.5f).Name("Ship/Hull").Bits(6, 3);
    CDemoStream stream;
    Load(stream, encoder.bytes);
    EXPECT_EQ(stream.ReadBits(2), 2u);
    uint8_t byte = 0;
    // After 2 bits the byte comes from byte 1, leaving the position at 2.
    ASSERT_TRUE(stream.ReadByte(byte));
    EXPECT_EQ(byte, 0xA7);
    EXPECT_EQ(stream.GetReadPosition(), 2u);
    EXPECT_TRUE(stream.ReadBool());
    int32_t value = 0;
    ASSERT_TRUE(stream.ReadInt32(value));
    EXPECT_EQ(value, -2);
    float number = 0;
    ASSERT_TRUE(stream.ReadFloat(number));
    EXPECT_EQ(number, 2.5f);
    const char* name = nullptr;
    ASSERT_TRUE(stream.ReadName(name));
    EXPECT_STREQ(name, "Ship/Hull");
    EXPECT_EQ(stream.ReadBits(3), 6u);
    EXPECT_FALSE(stream.HasBytes(1));
}

TEST(DemoStreamTest, ReadsPastTheEndGiveTheFillByteAndLeaveTargetsAlone) {
    CDemoStream stream;
    Load(stream, Bytes({0x01}));
    EXPECT_EQ(stream.ReadBits(8), 1u);
    // Past the end each read gets 0xCF; 12 bits take all of one fill byte and the low four bits of
    // another, 0xCF | 0xF << 8 = 0xFCF, and the position stays at 1.
    EXPECT_EQ(stream.ReadBits(8), 0xCFu);
    EXPECT_EQ(stream.ReadBits(12), 0xFCFu);
    EXPECT_EQ(stream.GetReadPosition(), 1u);

    Load(stream, Bytes({0x11, 0x22, 0x33}));
    int32_t value = 77;
    // With three bytes an Int32 fails, leaving the target as it was; Read8Bytes likewise leaves
    // both words untouched.
    EXPECT_FALSE(stream.ReadInt32(value));
    EXPECT_EQ(value, 77);
    uint32_t words[2] = {5, 6};
    stream.Read8Bytes(words);
    EXPECT_EQ(words[0], 5u);
    EXPECT_EQ(words[1], 6u);
    const char* name = nullptr;
    EXPECT_FALSE(stream.ReadName(name));  // no terminator
    EXPECT_STREQ(name, "");
    // None of the failed reads moved the position, so the next byte read still gets 0x11.
    EXPECT_EQ(stream.GetReadPosition(), 0u);
    uint8_t byte = 0;
    ASSERT_TRUE(stream.ReadByte(byte));
    EXPECT_EQ(byte, 0x11);

    Encoder eight;
    eight.Int32(1).Int32(2);
    Load(stream, eight.bytes);
    stream.Read8Bytes(words);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);

    // An empty stream: no bytes, and a bit read still has a byte to take its leftover bits from.
    CDemoStream empty;
    EXPECT_FALSE(empty.HasBytes(1));
    // Bits come out of the fill byte low first: 0xCF gives 111 = 7, then 0xCF >> 3 = 0x19.
    EXPECT_EQ(empty.ReadBits(3), 7u);
    EXPECT_EQ(empty.ReadBits(5), 0x19u);
}

// Two points take 20 bits each and the colour 16, 56 bits in 7 bytes.
TEST(DemoStreamTest, PointsAndColours) {
    Encoder encoder;
    encoder.Point(-190, 830).Point(400, 0).Bits(0xF81F, 16);
    CDemoStream stream;
    Load(stream, encoder.bytes);
    ASSERT_EQ(encoder.bytes.size(), 7u);  // 40 bits of points, then 16 of colour
    CVector2D p = stream.ReadPoint(-190, 830, 0, 0);
    EXPECT_EQ(p, CVector2D(-190, 830));
    p = stream.ReadPoint(-190, 830, -190, 830);
    EXPECT_EQ(p, CVector2D(400, 0));
    CColor color;
    // 0xF81F as 5-6-5 has red and blue all set and green clear; the five set bits expand to 0xF8
    // with no low bits filled, and alpha is opaque.
    stream.ReadColor16(color);
    EXPECT_EQ(color.GetRed(), 0xF8);
    EXPECT_EQ(color.GetGreen(), 0);
    EXPECT_EQ(color.GetBlue(), 0xF8);
    EXPECT_EQ(color.GetAlpha(), 255);
}

// A table of readers built by hand: each records what its command read.
struct Recorded {
    // One log shared by every handler, cleared in SetUp.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
};

class DemoStreamTable : public ::testing::Test {
protected:
    static void Nothing(CDemoStream&) { Recorded::Log().push_back("nothing"); }
    static void OneBit(CDemoStream& s) { Recorded::Log().push_back("bit " + std::to_string(s.ReadBits(1))); }
    static void TwoBitsAndByte(CDemoStream& s) {
        const uint32_t bits = s.ReadBits(2);
        uint8_t byte = 0;
        (void)s.ReadByte(byte);
        Recorded::Log().push_back("bits " + std::to_string(bits) + " byte " + std::to_string(byte));
    }
    static void Item(CDemoStream& s) {
        Recorded::Log().push_back("item " + std::to_string(s.ReadCachedString(GetDemoTestItems())));
    }
    static void Single(CDemoStream& s) {
        Recorded::Log().push_back("single " + std::to_string(s.ReadCachedString(GetDemoTestSingles())));
    }

    // Three item files and one single are written so the lists hold exactly 3 and 1 entries, then
    // twelve readers are appended as commands.
    void SetUp() override {
        SetProgramFileForTests("no-such-program");
        SetDataFolder("Data");
        Recorded::Log().clear();
        for (const char* name : {"Bounce.wav", "Laser.wav", "UI/Click.wav"}) {
            testenv::WriteFile(std::string("Data/Items/") + name + ".DemoItem", "CDemoTestItem\r\n{\r\n}\r\n");
        }
        testenv::WriteFile("Data/Singles/Only.DemoSingle", "CDemoTestItem\r\n{\r\n}\r\n");
        ASSERT_EQ(GetDemoTestItems().Init("Demo Test Items", "Items", 0), 3);
        ASSERT_EQ(GetDemoTestSingles().Init("Demo Test Singles", "Singles", 0), 1);
        // Twelve commands (4 index bits): 0 nothing, 1 one bit, 2 two bits and a byte, 3 a single,
        // 11 an item.
        for (int i = 0; i < 12; ++i) {
            CFunctionBlockReader::Handler handler = &Nothing;
            if (i == 1) {
                handler = &OneBit;
            } else if (i == 2) {
                handler = &TwoBitsAndByte;
            } else if (i == 3) {
                handler = &Single;
            } else if (i == 11) {
                handler = &Item;
            }
            // The stream holds raw pointers to readers owned by the vector; stream is declared
            // after readers, so it is destroyed first.
            readers.push_back(
                std::make_unique<CFunctionBlockReader>(handler, "test", 3, CStreamBlockReader::Unregistered{}));
            stream.AppendCommand(readers.back().get());
        }
    }
    void TearDown() override {
        GetDemoTestItems().Clear();
        GetDemoTestSingles().Clear();
        SetDataFolder(".");
        SetProgramFileForTests(nullptr);
    }

    // Commands run until no whole byte is left, so padding in a final partial byte is never taken
    // for a command.
    void Play(const std::vector<uint8_t>& bytes) {
        Load(stream, bytes);
        while (stream.HasBytes(1)) {
            stream.ReadCommand();
        }
    }

    std::vector<std::unique_ptr<CFunctionBlockReader>> readers;
    CDemoStream stream;
};

using Log = std::vector<std::string>;

// Command 1 uses 4 index bits plus 1 bit; the next command starts a new byte, so the five commands
// take bytes 0, 1 and 2 (the raw byte), 3, 4 and 5.
TEST_F(DemoStreamTable, CommandsStartAtByteBoundaries) {
    EXPECT_EQ(stream.GetIndexWidth(), 4u);
    Encoder encoder;
    encoder.Command(1).Bits(1, 1);            // 5 bits used, 3 skipped
    encoder.Command(2).Bits(3, 2).Byte(200);  // the byte after 2 bits starts afresh
    encoder.Command(0).Command(1).Bits(0, 1).Command(0);
    Play(encoder.bytes);
    EXPECT_EQ(Recorded::Log(), (Log{"bit 1", "bits 3 byte 200", "nothing", "bit 0", "nothing"}));
    EXPECT_EQ(encoder.bytes.size(), 6u);
}

// Three commands need 2 index bits; 0x07 holds index 3, past the table, so it is skipped with the
// rest of its byte, then 0x01 and 0x05 each run index 1, with bit 2 giving its bit.
TEST_F(DemoStreamTable, AnIndexPastTheTableIsSkipped) {
    CDemoStream small;
    for (int i = 0; i < 3; ++i) {
        small.AppendCommand(readers[static_cast<size_t>(i == 1 ? 1 : 0)].get());
    }
    EXPECT_EQ(small.GetIndexWidth(), 2u);
    Load(small,
         Bytes({0x03 | 0x04, 0x01, 0x05}));  // index 3 (junk bits after it), then 1 with bit 0, then 1 with bit 1
    while (small.HasBytes(1)) {
        small.ReadCommand();
    }
    EXPECT_EQ(Recorded::Log(), (Log{"bit 0", "bit 1"}));
}

// The first use sends command 0x0B, the remote count of 40 as a raw Int32, a 6-bit index (32 < 40
// ≤ 64) and the name; the local list resolves remote 7, Laser.wav, to 1 and remote 39,
// UI/Click.wav, to 2.
TEST_F(DemoStreamTable, ANameTravelsOnlyOnItsFirstUse) {
    Encoder encoder;
    encoder.Command(11).Int32(40).Bits(7, 6).Name("Laser.wav");
    EXPECT_EQ(encoder.bytes, (Bytes({0x0B, 0x28, 0, 0, 0, 0x07, 'L', 'a', 's', 'e', 'r', '.', 'w', 'a', 'v', 0})));
    encoder.Command(11).Bits(7, 6);
    // A repeat is just the command byte and one byte of index bits, 16 + 2 = 18.
    EXPECT_EQ(encoder.bytes.size(), 18u);
    encoder.Command(11).Bits(39, 6).Name("UI/Click.wav");
    encoder.Command(11).Bits(7, 6);
    Play(encoder.bytes);
    EXPECT_EQ(Recorded::Log(), (Log{"item 1", "item 1", "item 2", "item 1"}));
    ASSERT_NE(stream.GetCache().GetTable(GetDemoTestItems().GetRegistryIndex()), nullptr);
    // The cache table is sized by the remote count, 40, not by the local list's 3.
    EXPECT_EQ(stream.GetCache().GetTable(GetDemoTestItems().GetRegistryIndex())->size(), 40u);
}

// A count of 1 needs no index bits: 1 command + 4 count + 5 for "Only" and its terminator, then a
// bare command byte for the repeat and 1 for command 0.
TEST_F(DemoStreamTable, AOneEntryListSendsNoIndexBits) {
    Encoder encoder;
    encoder.Command(3).Int32(1).Name("Only").Command(3).Command(0);
    EXPECT_EQ(encoder.bytes.size(), 1u + 4u + 5u + 1u + 1u);
    Play(encoder.bytes);
    EXPECT_EQ(Recorded::Log(), (Log{"single 0", "single 0", "nothing"}));
}

// After the reset, remote index 2 gets a fresh count and name and now resolves to UI/Click.wav at
// 2 instead of Bounce.wav at 0.
TEST_F(DemoStreamTable, ResettingTheCachesMakesCountsAndNamesTravelAgain) {
    Encoder first;
    first.Command(11).Int32(3).Bits(2, 2).Name("Bounce.wav");
    Play(first.bytes);
    stream.ResetStringCaches();
    Encoder second;
    second.Command(11).Int32(3).Bits(2, 2).Name("UI/Click.wav").Command(11).Bits(2, 2);
    Play(second.bytes);
    EXPECT_EQ(Recorded::Log(), (Log{"item 0", "item 2", "item 2"}));
}

// Each corrupt input lets the first reader return, logged as item 0, then marks the stream
// exhausted with no bytes left, so command 0 never runs; only the cases that got past a valid
// count leave a cache table behind.
TEST_F(DemoStreamTable, CorruptCountsIndexesAndCutNamesEndTheClip) {
    struct Case {
        const char* what;
        Encoder encoder;
    };
    std::vector<Case> cases;
    // Index 3 equals the count of 3, outside 0 to 2.
    cases.push_back({"index at the count", Encoder().Command(11).Int32(3).Bits(3, 2).Name("Bounce.wav").Command(0)});
    cases.push_back({"count over the limit", Encoder().Command(11).Int32(65537).Bits(0, 17).Command(0)});
    cases.push_back({"negative count", Encoder().Command(11).Int32(-1).Command(0)});
    cases.push_back({"empty list", Encoder().Command(11).Int32(0).Command(0)});
    // Only one of the count's four bytes is present.
    cases.push_back({"cut count", Encoder().Command(11).Byte(3)});
    Encoder cut;
    cut.Command(11).Int32(3).Bits(1, 2);
    cut.bytes.push_back('L');
    cut.bytes.push_back('a');
    cases.push_back({"name cut off", cut});
    for (Case& c : cases) {
        Recorded::Log().clear();
        stream.ResetStringCaches();
        Play(c.encoder.bytes);
        EXPECT_EQ(Recorded::Log(), (Log{"item 0"})) << c.what;
        EXPECT_TRUE(stream.IsExhausted()) << c.what;
        EXPECT_FALSE(stream.HasBytes(1)) << c.what;
        EXPECT_EQ(stream.GetCache().GetTable(GetDemoTestItems().GetRegistryIndex()) != nullptr,
                  std::string(c.what) == "index at the count" || std::string(c.what) == "empty list" ||
                      std::string(c.what) == "name cut off")
            << c.what;
    }
    // Clearing for the next clip lifts the mark.
    stream.Clear();
    EXPECT_FALSE(stream.IsExhausted());
}

// EXPECT_EXIT runs the play in a child process, which must end with code 255 and a message
// matching the text shown.
TEST_F(DemoStreamTable, ANameTheLocalListLacksIsFatalAndNamesTheRemoteReferrer) {
    Encoder encoder;
    encoder.Command(11).Int32(3).Bits(0, 2).Name("Missing.wav");
    EXPECT_EXIT(Play(encoder.bytes), ::testing::ExitedWithCode(255), "Remote comuter");
}

// With mask 0 the stream takes all twelve program commands sorted by name, each with type mask 3;
// mask 3 keeps all twelve, and mask 4, sharing no bit with 3, keeps none.
TEST(DemoStreamRegistryTest, TheProgramsTwelveCommandsSortByName) {
    CDemoStream stream;
    stream.BuildCommandTable(0);
    const char* expected[] = {
        "CBrickLayout::ApplyBackgroundThemeFromStream",
        "CDemoRecorder::ReInitFromStream",
        "CPlayfield::AdjustClippingRectFromStream",
        "CPlayfield::DrawMidLayerFromStream",
        "CPlayfield::DrawSpriteListFromStream",
        "CPlayfield::SpawnAnimatedEffectSpriteFromStream",
        "CPlayfield::SpawnSparksFromStream",
        "CPlayfield::SpawnSparksFromStreamSmallFormat",
        "CSprite::DrawFromStream",
        "DrawElecticityFromStream",
        "EndOfFrameBlockReader",
        "PlaySoundFromStream",
    };
    ASSERT_EQ(stream.GetCommandCount(), 12u);
    EXPECT_EQ(stream.GetIndexWidth(), 4u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_STREQ(stream.GetCommand(i)->GetName(), expected[i]) << i;
        EXPECT_EQ(stream.GetCommand(i)->GetTypeMask(), 3) << i;
    }
    CDemoStream masked;
    masked.BuildCommandTable(3);
    EXPECT_EQ(masked.GetCommandCount(), 12u);
    CDemoStream none;
    none.BuildCommandTable(4);
    EXPECT_EQ(none.GetCommandCount(), 0u);
}

}  // namespace
