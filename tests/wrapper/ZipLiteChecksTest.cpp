// The checks entry that make-wrapper adds: its reader's bounds, and the archive holding every entry
// to it before the entry's bytes are used.
#include "wrapper/ZipLiteChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Crc32.h"
#include "engine/core/FileBuf.h"
#include "platform/FileSystem.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/ZipLiteArchive.h"
#include "wrapper/ZipLiteFormat.h"

namespace {

namespace fs = std::filesystem;
using wrappertest::FlipData;
using wrappertest::Patch32;
using wrappertest::Read32;
using wrappertest::RecordOf;
using ziplite::Entry;

const std::string kProgram =
    "\x7f"
    "ELF pretend program bytes";

std::vector<Entry> Package() {
    return {{"settings.txt", "CHANNEL_ID=4\r\n"}, {"Setup.exe", std::string(3000, 'x')}, {"Channel.dat", "abc"}};
}

bool ReadChecks(const std::string& bytes, CZipLiteChecks* checks) {
    return checks->Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The bytes with their closing CRC-32 made anew, so that a test reaches the bounds behind it.
std::string Resealed(std::string bytes) {
    bytes.resize(bytes.size() - 4);
    wrappertest::Put32(bytes, Crc32Of(bytes.data(), bytes.size()));
    return bytes;
}

TEST(ZipLiteChecksTest, ReadsWhatItWroteAndFindsNamesExactly) {
    const std::string bytes = CZipLiteChecks::Write({{"Setup.exe", 3000, 0x12345678}, {"settings.txt", 14, 7}});
    CZipLiteChecks checks;
    ASSERT_TRUE(ReadChecks(bytes, &checks));
    EXPECT_EQ(checks.GetCount(), 2u);
    ASSERT_NE(checks.Find("Setup.exe"), nullptr);
    EXPECT_EQ(checks.Find("Setup.exe")->size, 3000u);
    EXPECT_EQ(checks.Find("Setup.exe")->crc, 0x12345678u);
    EXPECT_EQ(checks.Find("setup.exe"), nullptr);  // a changed letter is damage
    EXPECT_EQ(checks.Find(nullptr), nullptr);
    ASSERT_TRUE(ReadChecks(CZipLiteChecks::Write({}), &checks));
    EXPECT_EQ(checks.GetCount(), 0u);
}

TEST(ZipLiteChecksTest, RefusesAnythingButOneWholeEntry) {
    const std::string good = CZipLiteChecks::Write({{"Setup.exe", 3000, 1}, {"a", 0, 2}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[9] = static_cast<char>(flipped[9] ^ 1);
    std::string magic = good;
    Patch32(magic, 0, 0x314B435B);
    std::string count = good;
    Patch32(count, 4, 3);
    std::string hugeCount = good;
    Patch32(hugeCount, 4, 0xFFFFFFFF);
    std::string nameLength = good;
    Patch32(nameLength, 16, 0xFFFFFFF0);
    std::string emptyName = CZipLiteChecks::Write({{"", 0, 0}});
    std::string longName = CZipLiteChecks::Write({{std::string(256, 'n'), 0, 0}});
    std::string nul = CZipLiteChecks::Write({{std::string("a\0b", 3), 0, 0}});
    const Case cases[] = {
        {"empty", ""},
        {"shorter than its header and CRC", good.substr(0, 11)},
        {"one bit flipped", flipped},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte more", Resealed(good + "xxxx")},
        {"magic", Resealed(magic)},
        {"count above the records", Resealed(count)},
        {"count 0xFFFFFFFF", Resealed(hugeCount)},
        {"name length past the end", Resealed(nameLength)},
        {"an empty name", emptyName},
        {"a name longer than a file name", longName},
        {"a NUL inside a name", nul},
        {"the same name twice", CZipLiteChecks::Write({{"a", 1, 1}, {"a", 1, 1}})},
        {"larger than the most entries can need", std::string(CZipLiteChecks::kMaxBytes + 1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZipLiteChecks checks;
        EXPECT_FALSE(ReadChecks(c.bytes, &checks));
        EXPECT_EQ(checks.GetCount(), 0u);
    }
    CZipLiteChecks checks;
    EXPECT_FALSE(checks.Read(nullptr, 0));
    // The most entries, each with the longest name, still read.
    std::vector<ZipLiteEntryCheck> most;
    for (int i = 0; i < kZipLiteMaxEntries; ++i) {
        std::string name = std::to_string(i);
        most.push_back({name + std::string(kZipLiteChecksMaxName - name.size(), 'n'), 0, 0});
    }
    const ZipLiteProgramCheck program = {0xFFFFFFFF, 0xFFFFFFFF};
    const std::string largest = CZipLiteChecks::Write(most, &program);
    EXPECT_EQ(largest.size(), CZipLiteChecks::kMaxBytes);
    EXPECT_TRUE(ReadChecks(largest, &checks));
    EXPECT_EQ(CZipLiteChecks::Write({}).size(), CZipLiteChecks::kMinBytes);
}

// The program form holds the length and CRC-32 of the bytes before the archive; the plain form, as
// packages made before it carry, reads as before without them.
TEST(ZipLiteChecksTest, TheProgramFormHoldsTheProgramPart) {
    const ZipLiteProgramCheck program = {123456, 0xDEADBEEF};
    const std::string bytes = CZipLiteChecks::Write({{"Setup.exe", 3000, 1}}, &program);
    EXPECT_EQ(Read32(bytes, 0), kZipLiteChecksProgramMagic);
    CZipLiteChecks checks;
    ASSERT_TRUE(ReadChecks(bytes, &checks));
    ASSERT_NE(checks.GetProgram(), nullptr);
    EXPECT_EQ(checks.GetProgram()->size, 123456u);
    EXPECT_EQ(checks.GetProgram()->crc, 0xDEADBEEFu);
    EXPECT_EQ(checks.GetCount(), 1u);
    EXPECT_EQ(CZipLiteChecks::Write(checks.GetChecks(), checks.GetProgram()), bytes);
    ASSERT_TRUE(ReadChecks(CZipLiteChecks::Write({{"Setup.exe", 3000, 1}}), &checks));
    EXPECT_EQ(checks.GetProgram(), nullptr);
    // Cut inside the program check, or with the magics swapped, the bytes are no checks entry.
    std::string plainMagic = bytes;
    Patch32(plainMagic, 0, kZipLiteChecksMagic);
    std::string programMagic = CZipLiteChecks::Write({{"Setup.exe", 3000, 1}});
    Patch32(programMagic, 0, kZipLiteChecksProgramMagic);
    for (const std::string& damaged : {Resealed(bytes.substr(0, 14) + "crc!"), Resealed(plainMagic),
                                       Resealed(programMagic), Resealed(CZipLiteChecks::Write({}, &program) + "x")}) {
        EXPECT_FALSE(ReadChecks(damaged, &checks));
        EXPECT_EQ(checks.GetProgram(), nullptr);
    }
}

std::string Archive(const std::string& bytes, const char* name = "wrapped") {
    return testenv::WriteFile(name, bytes).string();
}

std::string Content(CZipLiteArchive& archive, const char* name) {
    CMemoryFileBuf buffer;
    if (!archive.CopyEntryToMemory(name, buffer)) {
        return "<refused>";
    }
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetSize()));
}

TEST(ZipLiteChecksTest, AWholeArchiveReadsAsBeforeWithItsChecksFirst) {
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(Archive(ziplite::BuildCheckedWrapped(kProgram, Package())).c_str()));
    CZipLiteEntryList list;
    ASSERT_EQ(archive.ListEntries(list), 4);
    EXPECT_STREQ(list.GetName(0).GetText(), kZipLiteChecksEntry);
    EXPECT_EQ(archive.GetChecks(), CZipLiteArchive::Checks::Whole);
    EXPECT_EQ(Content(archive, "settings.txt"), "CHANNEL_ID=4\r\n");
    ASSERT_TRUE(archive.CopyEntryToFile("Setup.exe", "out/Setup.exe", nullptr));
    EXPECT_EQ(testenv::ReadFile("out/Setup.exe"), std::string(3000, 'x'));
    EXPECT_TRUE(archive.VerifyEntries());
    EXPECT_FALSE(archive.IsDamaged());
}

// The checks entry rewritten with another program check, its own CRC-32 made right.
void RewriteProgramCheck(std::string& bytes, ZipLiteProgramCheck program) {
    const size_t record = RecordOf(bytes, kZipLiteChecksEntry);
    const size_t data = Read32(bytes, record + 4) + 4;
    CZipLiteChecks checks;
    ASSERT_TRUE(ReadChecks(bytes.substr(data, Read32(bytes, record + 8)), &checks));
    bytes.replace(data, Read32(bytes, record + 8), CZipLiteChecks::Write(checks.GetChecks(), &program));
}

// Damage to the program part (the bytes before the archive) shows when it is verified, which the
// wrapper does first; from then on nothing of the archive is used.
TEST(ZipLiteChecksTest, TheProgramPartIsCheckedBeforeAnyEntryIsUsed) {
    const std::string whole = ziplite::BuildCheckedWrapped(kProgram, Package());
    const uint32_t crc = Crc32Of(kProgram.data(), kProgram.size());
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    };
    std::string firstByte = whole;
    firstByte[0] = static_cast<char>(firstByte[0] ^ 0x01);
    std::string lastByte = whole;
    lastByte[kProgram.size() - 1] = static_cast<char>(lastByte[kProgram.size() - 1] ^ 0x80);
    std::string shorter = whole;
    RewriteProgramCheck(shorter,
                        {static_cast<uint32_t>(kProgram.size() - 1), Crc32Of(kProgram.data(), kProgram.size() - 1)});
    std::string longer = whole;
    RewriteProgramCheck(longer, {static_cast<uint32_t>(kProgram.size() + 4), crc});
    std::string pastTheFile = whole;
    RewriteProgramCheck(pastTheFile, {0xFFFFFFF0, crc});
    std::string otherCrc = whole;
    RewriteProgramCheck(otherCrc, {static_cast<uint32_t>(kProgram.size()), crc ^ 1});
    const Case cases[] = {
        {"whole", whole, true},
        {"the program's first byte", firstByte, false},
        {"the program's last byte", lastByte, false},
        {"a length one byte short", shorter, false},
        {"a length reaching into the archive", longer, false},
        {"a length past the file", pastTheFile, false},
        {"another CRC-32", otherCrc, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZipLiteArchive archive;
        ASSERT_TRUE(archive.Open(Archive(c.bytes).c_str()));
        CZipLiteEntryList list;
        EXPECT_EQ(archive.ListEntries(list), 4);
        EXPECT_TRUE(archive.HasProgramCheck());
        EXPECT_FALSE(archive.IsDamaged());  // the directory and the checks entry are whole
        EXPECT_EQ(archive.VerifyProgram(), c.whole);
        EXPECT_EQ(archive.VerifyProgram(), c.whole);  // read once, answered alike
        EXPECT_EQ(archive.IsDamaged(), !c.whole);
        EXPECT_EQ(Content(archive, "settings.txt"), c.whole ? "CHANNEL_ID=4\r\n" : "<refused>");
        EXPECT_EQ(archive.VerifyEntries(), c.whole);
    }
}

// A package made before the checks held the program reads as it did: its entries are checked, its
// program part cannot be.
TEST(ZipLiteChecksTest, APackageWithThePlainChecksReadsAsBefore) {
    std::string bytes = ziplite::BuildPlainCheckedWrapped(kProgram, Package());
    bytes[3] = static_cast<char>(bytes[3] ^ 0x10);
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
    CZipLiteEntryList list;
    ASSERT_EQ(archive.ListEntries(list), 4);
    EXPECT_EQ(archive.GetChecks(), CZipLiteArchive::Checks::Whole);
    EXPECT_FALSE(archive.HasProgramCheck());
    EXPECT_TRUE(archive.VerifyProgram());
    EXPECT_TRUE(archive.VerifyEntries());
    EXPECT_EQ(Content(archive, "settings.txt"), "CHANNEL_ID=4\r\n");
    FlipData(bytes, "Setup.exe", 7, 1);
    ASSERT_TRUE(archive.Open(Archive(bytes, "damaged").c_str()));
    EXPECT_FALSE(archive.VerifyEntries());
    EXPECT_TRUE(archive.IsDamaged());
}

// The checks entry is known by its place (first in the directory, its bytes last before the
// directory) and its content as well as by its name: a flipped bit in its name is damage, never an
// archive without checks, so that a second fault cannot run unchecked.
TEST(ZipLiteChecksTest, AChecksEntryUnderAnotherNameIsDamage) {
    const std::string whole = ziplite::BuildCheckedWrapped(kProgram, Package());
    const size_t name = RecordOf(whole, kZipLiteChecksEntry) + 12;
    const size_t length = std::char_traits<char>::length(kZipLiteChecksEntry);
    for (size_t i = 0; i < length; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE("name byte " + std::to_string(i) + ", bit " + std::to_string(bit));
            std::string bytes = whole;
            bytes[name + i] = static_cast<char>(bytes[name + i] ^ (1 << bit));
            FlipData(bytes, "Setup.exe", 100, 1);  // the second fault
            CZipLiteArchive archive;
            ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
            CZipLiteEntryList list;
            (void)archive.ListEntries(list);
            // Only a letter's case may change: the name still reads as the checks entry's.
            const bool sameName =
                CompareNoCase(reinterpret_cast<const char*>(bytes.data() + name), kZipLiteChecksEntry) == 0;
            EXPECT_EQ(archive.GetChecks(),
                      sameName ? CZipLiteArchive::Checks::Whole : CZipLiteArchive::Checks::Damaged);
            EXPECT_FALSE(archive.VerifyEntries());
            EXPECT_FALSE(archive.CopyEntryToFile("Setup.exe", "out/Setup.exe", nullptr));
            EXPECT_FALSE(fs::exists("out/Setup.exe"));
        }
    }
}

// Only the checks entry's places are read for it: a file whose bytes happen to be a checks entry,
// packed among the others, is an entry like any other; an archive of other tools whose first entry
// is one under another name is taken as damaged.
TEST(ZipLiteChecksTest, ChecksContentCountsOnlyWhereTheChecksEntryGoes) {
    const std::string lookalike = CZipLiteChecks::Write({{"x", 1, 2}});
    std::vector<Entry> entries = Package();
    entries.insert(entries.begin() + 1, {"copy-of-checks.bin", lookalike});
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        const std::string bytes =
            checked ? ziplite::BuildCheckedWrapped(kProgram, entries) : ziplite::BuildWrapped(kProgram, entries);
        CZipLiteArchive archive;
        ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
        EXPECT_EQ(archive.GetChecks(), checked ? CZipLiteArchive::Checks::Whole : CZipLiteArchive::Checks::Absent);
        EXPECT_EQ(Content(archive, "copy-of-checks.bin"), lookalike);
        EXPECT_TRUE(archive.VerifyEntries());
    }
    for (const bool first : {true, false}) {
        std::vector<Entry> placed = Package();
        placed.insert(first ? placed.begin() : placed.end(), {"checks.bin", lookalike});
        CZipLiteArchive archive;
        ASSERT_TRUE(archive.Open(Archive(ziplite::BuildWrapped(kProgram, placed)).c_str()));
        EXPECT_TRUE(archive.IsDamaged());
        EXPECT_EQ(Content(archive, "settings.txt"), "<refused>");
    }
}

// The pass over every entry, made before the first effect, reports after each chunk read (the
// wrapper keeps its splash up and hears a termination request there); a stop ends the pass without
// taking the archive for damaged.
TEST(ZipLiteChecksTest, ThePassOverEveryEntryReportsAndStops) {
    const std::string bytes = ziplite::BuildCheckedWrapped(
        kProgram, {{"Setup.exe", std::string(2 * CZipLiteArchive::kCopyChunk + 1, 's')}, {"settings.txt", "x"}});
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
    static int calls = 0;
    calls = 0;
    EXPECT_TRUE(archive.VerifyEntries([](float) {
        ++calls;
        return 0;
    }));
    EXPECT_EQ(calls, 5);  // the checks entry, three chunks of the installer, the settings
    calls = 0;
    EXPECT_FALSE(archive.VerifyEntries([](float) { return ++calls == 2 ? 1 : 0; }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(archive.IsDamaged());
    EXPECT_EQ(Content(archive, "settings.txt"), "x");
}

// The pass reports the share of all the entries' bytes still to be read, not of the entry under
// way: the splash's bar moves through the pass once, from the first chunk to the last.
TEST(ZipLiteChecksTest, ThePassReportsTheShareOfAllItsBytesToCome) {
    const std::vector<ziplite::Entry> entries = {{"Setup.exe", std::string(2 * CZipLiteArchive::kCopyChunk, 's')},
                                                 {"settings.txt", std::string(CZipLiteArchive::kCopyChunk, 'x')}};
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(Archive(ziplite::BuildCheckedWrapped(kProgram, entries)).c_str()));
    static std::vector<float> reported;
    reported.clear();
    EXPECT_TRUE(archive.VerifyEntries([](float remaining) {
        reported.push_back(remaining);
        return 0;
    }));
    // The checks entry, then one chunk after another of three.
    CZipLiteEntryList list;
    ASSERT_EQ(archive.ListEntries(list), 3);
    float pass = 0.0f;
    for (int i = 0; i < list.GetCount(); ++i) {
        pass += static_cast<float>(list.GetSize(i));
    }
    const float chunk = static_cast<float>(CZipLiteArchive::kCopyChunk);
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_FLOAT_EQ(reported[0], 3 * chunk / pass);
    EXPECT_FLOAT_EQ(reported[1], 2 * chunk / pass);
    EXPECT_FLOAT_EQ(reported[2], chunk / pass);
    EXPECT_FLOAT_EQ(reported[3], 0.0f);
}

TEST(ZipLiteChecksTest, AnArchiveWithoutChecksReadsUnchecked) {
    CZipLiteArchive archive;
    std::string bytes = ziplite::BuildWrapped(kProgram, Package());
    bytes[RecordOf(bytes, "Channel.dat") + 8] = 2;  // a size no check can catch here
    ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
    CZipLiteEntryList list;
    EXPECT_EQ(archive.ListEntries(list), 3);
    EXPECT_EQ(archive.GetChecks(), CZipLiteArchive::Checks::Absent);
    EXPECT_EQ(Content(archive, "Channel.dat"), "ab");
    EXPECT_TRUE(archive.VerifyEntries());
}

// Each damage to a checked archive, where it shows: in the directory (before any entry is read) or
// in the named entry's bytes (when that entry is read). Damage found once refuses every later read.
struct CheckedDamage {
    const char* what;
    void (*apply)(std::string& bytes);
    bool inDirectory;
    const char* entry;  // the entry whose read finds the damage
};

const CheckedDamage kCheckedDamages[] = {
    {"a size bit cleared", [](std::string& b) { b[RecordOf(b, "Setup.exe") + 9] ^= 0x08; }, true, "Setup.exe"},
    {"a size bit set", [](std::string& b) { b[RecordOf(b, "settings.txt") + 8] ^= 0x01; }, true, "settings.txt"},
    {"a name's letter changed", [](std::string& b) { b[RecordOf(b, "Channel.dat") + 12] = 'c'; }, true, "channel.dat"},
    {"the count one lower", [](std::string& b) { Patch32(b, b.size() - 8, 3); }, true, "settings.txt"},
    {"a bit of the checks entry", [](std::string& b) { FlipData(b, kZipLiteChecksEntry, 5, 1); }, true, "settings.txt"},
    {"the checks entry cut by its size", [](std::string& b) { b[RecordOf(b, kZipLiteChecksEntry) + 8] ^= 0x04; }, true,
     "settings.txt"},
    {"20 bytes of the installer's data", [](std::string& b) { FlipData(b, "Setup.exe", 100, 20); }, false, "Setup.exe"},
    {"one byte of the settings", [](std::string& b) { FlipData(b, "settings.txt", 11, 1); }, false, "settings.txt"},
    {"the partner file's last byte", [](std::string& b) { FlipData(b, "Channel.dat", 2, 1); }, false, "Channel.dat"},
};

TEST(ZipLiteChecksTest, DamageIsFoundBeforeTheEntryIsUsed) {
    for (const CheckedDamage& damage : kCheckedDamages) {
        SCOPED_TRACE(damage.what);
        fs::remove_all("out");
        testenv::WriteFile("out/kept.exe", "the file that was there");
        std::string bytes = ziplite::BuildCheckedWrapped(kProgram, Package());
        damage.apply(bytes);
        CZipLiteArchive archive;
        ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
        CZipLiteEntryList list;
        EXPECT_GT(archive.ListEntries(list), 0);
        EXPECT_EQ(archive.IsDamaged(), damage.inDirectory);
        // The damaged entry never leaves the reader: not into memory, not into a file, not over a file.
        EXPECT_EQ(Content(archive, damage.entry), "<refused>");
        EXPECT_FALSE(archive.CopyEntryToFile(damage.entry, "out/kept.exe", nullptr));
        EXPECT_EQ(testenv::ReadFile("out/kept.exe"), "the file that was there");
        EXPECT_TRUE(archive.IsDamaged());
        // Nor does anything else once the damage is known.
        EXPECT_EQ(Content(archive, "settings.txt"), "<refused>");
        EXPECT_FALSE(archive.CopyEntryToFile("Setup.exe", "out/Setup.exe", nullptr));
        char start[2];
        EXPECT_EQ(archive.ReadEntryStart("Setup.exe", start, 2), 0u);
        EXPECT_FALSE(archive.VerifyEntries());
        EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 1);
        // Opened afresh, the archive reads its checks again.
        ASSERT_TRUE(archive.Open(Archive(ziplite::BuildCheckedWrapped(kProgram, Package()), "whole").c_str()));
        EXPECT_EQ(Content(archive, "settings.txt"), "CHANNEL_ID=4\r\n");
    }
}

// The installer's check is made on the bytes as they are copied: a mismatch in the last chunk of a
// large entry still leaves no copy, after the progress has been reported.
TEST(ZipLiteChecksTest, AnInstallerDamagedInItsLastChunkLeavesNoCopy) {
    std::string bytes =
        ziplite::BuildCheckedWrapped(kProgram, {{"Setup.exe", std::string(CZipLiteArchive::kCopyChunk + 10, 's')}});
    FlipData(bytes, "Setup.exe", CZipLiteArchive::kCopyChunk + 5, 1);
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
    static int calls = 0;
    calls = 0;
    EXPECT_FALSE(archive.CopyEntryToFile("Setup.exe", "copy/Setup1.exe", [](float) {
        ++calls;
        return 0;
    }));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(archive.IsDamaged());
    EXPECT_FALSE(fs::exists("copy/Setup1.exe"));
    if (fs::exists("copy")) {
        EXPECT_TRUE(fs::is_empty("copy"));
    }
}

// A read the disk refuses (a failing disk or disc) is told from damage: the archive keeps the system's
// reason, is not marked damaged, and reads again once the disk does, still telling of the refused read.
TEST(ZipLiteChecksTest, AReadTheDiskRefusesIsToldFromDamage) {
    const std::string bytes = ziplite::BuildCheckedWrapped(kProgram, Package());
    const int64_t spot = static_cast<int64_t>(bytes.find(std::string(3000, 'x'))) + 1500;
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
    CZipLiteEntryList list;
    ASSERT_EQ(archive.ListEntries(list), 4);
    EXPECT_EQ(archive.GetPath(), (testenv::TestFolder() / "wrapped").string());
    platform::SetBadSpotForTests(spot);
    EXPECT_FALSE(archive.VerifyEntries());
    EXPECT_EQ(archive.GetReadError(), EIO);
    EXPECT_FALSE(archive.CopyEntryToFile("Setup.exe", "out/Setup.exe", nullptr));
    EXPECT_EQ(archive.GetReadError(), EIO);
    EXPECT_FALSE(fs::exists("out/Setup.exe"));
    EXPECT_FALSE(archive.IsDamaged());
    platform::SetBadSpotForTests(-1);
    EXPECT_TRUE(archive.VerifyEntries());
    EXPECT_EQ(archive.GetReadError(), EIO);
    EXPECT_TRUE(archive.CopyEntryToFile("Setup.exe", "out/Setup.exe", nullptr));
    EXPECT_EQ(testenv::ReadFile("out/Setup.exe"), std::string(3000, 'x'));
    EXPECT_EQ(archive.GetReadError(), EIO);
    ASSERT_TRUE(archive.Open(Archive(bytes).c_str()));
    EXPECT_EQ(archive.GetReadError(), 0);

    // Damage is no read error.
    std::string damaged = bytes;
    FlipData(damaged, "Setup.exe", 100, 1);
    ASSERT_TRUE(archive.Open(Archive(damaged, "damaged").c_str()));
    EXPECT_FALSE(archive.VerifyEntries());
    EXPECT_TRUE(archive.IsDamaged());
    EXPECT_EQ(archive.GetReadError(), 0);
}

// A call on the file that the disk refused while the directory or the checks entry is read (its
// opening, its size, a seek or a read) hides nothing: each failing once, the checks are never taken for
// absent (the archive is then unusable, as a damaged one), and the list is whole or empty, never a part
// that may lack the installer.
TEST(ZipLiteChecksTest, ACallTheDiskRefusesHidesNoCheckAndNoEntry) {
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "checked" : "without checks");
        const std::vector<Entry> entries = Package();
        const std::string path = Archive(checked ? ziplite::BuildCheckedWrapped(kProgram, entries)
                                                 : ziplite::BuildWrapped(kProgram, entries));
        for (const wrappertest::CallFailure& failure : wrappertest::kCallFailures) {
            SCOPED_TRACE(failure.name);
            const int checksCalls = wrappertest::SweepFailedCalls(
                path, failure, [](CZipLiteArchive& archive) { (void)archive.GetChecks(); },
                [&](CZipLiteArchive& archive, int ordinal) {
                    EXPECT_EQ(archive.GetChecks(), CZipLiteArchive::Checks::Damaged) << ordinal;
                    EXPECT_EQ(archive.GetReadError(), failure.ReadError()) << ordinal;
                });
            const int listed = static_cast<int>(entries.size()) + (checked ? 1 : 0);
            CZipLiteEntryList list;
            int count = 0;
            const int listCalls = wrappertest::SweepFailedCalls(
                path, failure, [&](CZipLiteArchive& archive) { count = archive.ListEntries(list); },
                [&](CZipLiteArchive& archive, int ordinal) {
                    EXPECT_EQ(archive.GetReadError(), failure.ReadError()) << ordinal;
                    EXPECT_TRUE(count == 0 || count == listed) << ordinal << ": " << count;
                    EXPECT_EQ(list.GetCount(), count) << ordinal;
                });
            switch (failure.call) {
                case platform::FileCall::Open:
                    EXPECT_EQ(checksCalls, 1);
                    EXPECT_EQ(listCalls, 1);
                    break;
                case platform::FileCall::Size:
                    // At the opening only: its look at what the file is, and the size every later read is
                    // held to.
                    EXPECT_EQ(checksCalls, 2);
                    EXPECT_EQ(listCalls, 2);
                    break;
                case platform::FileCall::Seek:
                case platform::FileCall::Read:
                    // The trailer and each record (a seek to each, a read of its length and of the rest);
                    // the walk of the list follows those of the checks.
                    EXPECT_GE(checksCalls,
                              static_cast<int>(entries.size()) * (failure.call == platform::FileCall::Read ? 2 : 1));
                    EXPECT_GT(listCalls, 3 * checksCalls / 2);
                    break;
            }
        }
    }
}

}  // namespace
