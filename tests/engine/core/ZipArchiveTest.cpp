// Zip archives: reading the directory, entry buffers, in-place rewrites, appending, listings and
// damaged archives.
#include "engine/core/ZipAppendFileBuf.h"
#include "engine/core/ZipArchive.h"
#include "engine/core/ZipEntryFileBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "platform/FileSystem.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using ziptest::Entry;

// TearDown unmounts archives and resets the data folder to ".", so the mounts and the "Data"
// folder set by a test do not carry into later tests.
class ZipArchiveTest : public ::testing::Test {
protected:
    void TearDown() override {
        UnmountArchives();
        SetDataFolder(".");
    }
};

// The string is sized from GetSize, clamped to 0 when the size is negative, for example -1 on a
// stream whose archive is gone. It is then cut down to the bytes Read actually returned.
std::string ReadAll(CFileStream& stream) {
    std::string text(static_cast<size_t>(std::max(stream.GetSize(), 0)), '\0');
    stream.Seek(0);
    text.resize(stream.Read(text.data(), static_cast<uint32_t>(text.size())));
    return text;
}

// The entry's content, or "<fail>" when the archive does not open it.
std::string ReadEntry(CZipArchive& archive, const char* name, uint32_t flags = kOpenRead) {
    CFileStream stream;
    // A refused open gives no buffer, so Attach fails and the helper returns "<fail>".
    if (!stream.Attach(archive.OpenEntry(name, flags), flags)) {
        return "<fail>";
    }
    return ReadAll(stream);
}

// Three stored entries in this file order. The last holds bytes that include zero, so its content
// can't be handled as a C string.
std::vector<Entry> ThreeEntries() {
    return {{"a.txt", "first entry"},
            {"Sub/B.txt", "second entry, a little longer"},
            {"c.bin", std::string("\0\1\2\3", 4)}};
}

// Opens with the mount prefix "/" and kOpenLiteral, read-only unless writable is passed.
bool OpenLiteral(CZipArchive& archive, const char* file, bool writable = false) {
    return archive.Open(file, writable, "/", false, kOpenLiteral);
}

TEST_F(ZipArchiveTest, ReadsStoredEntriesByCaseInsensitiveName) {
    testenv::WriteFile("a.zip", ziptest::Build(ThreeEntries()));
    CZipArchive archive;
    ASSERT_TRUE(OpenLiteral(archive, "a.zip"));
    // The entry count matches the three stored entries.
    EXPECT_EQ(archive.GetEntryCount(), 3u);
    EXPECT_EQ(archive.GetEndSignature(), kZipEndRecordSignature);
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "first entry");
    // Lookup folds letter case, and a backslash matches a slash.
    EXPECT_EQ(ReadEntry(archive, "SUB/b.TXT"), "second entry, a little longer");
    EXPECT_EQ(ReadEntry(archive, "sub\\b.txt"), "second entry, a little longer");
    EXPECT_EQ(ReadEntry(archive, "c.bin"), std::string("\0\1\2\3", 4));
    EXPECT_EQ(ReadEntry(archive, "missing.txt"), "<fail>");
    // An empty name never opens.
    EXPECT_EQ(ReadEntry(archive, ""), "<fail>");
    // Listed-only opens need the mark of a listing.
    EXPECT_EQ(ReadEntry(archive, "a.txt", kOpenRead | kOpenListedOnly), "<fail>");

    // When the name is missing, lower receives the position the name would take in the
    // case-insensitive order of entry names.
    int lower = -1;
    EXPECT_EQ(archive.FindEntry("b", &lower), nullptr);
    EXPECT_EQ(lower, 1);  // a.txt < b < c.bin < Sub/B.txt
    // Index 2 is the last of the sorted names, not the third entry in the file.
    EXPECT_STREQ(archive.GetEntryByName(2)->fullName.c_str(), "Sub/B.txt");
}

TEST_F(ZipArchiveTest, EndRecordSignatures) {
    // Both the standard end-record signature and kZipOwnEndRecordSignature open; any other value
    // refuses the archive.
    struct Case {
        uint32_t signature;
        bool opens;
    } cases[] = {{kZipEndRecordSignature, true}, {kZipOwnEndRecordSignature, true}, {0x06054B51, false}};
    for (const Case& c : cases) {
        testenv::WriteFile("sig.zip", ziptest::Build(ThreeEntries(), ziptest::WithSignature(c.signature)));
        CZipArchive archive;
        EXPECT_EQ(OpenLiteral(archive, "sig.zip"), c.opens) << std::hex << c.signature;
        if (c.opens) {
            EXPECT_EQ(archive.GetEndSignature(), c.signature);
            EXPECT_EQ(ReadEntry(archive, "a.txt"), "first entry");
        }
    }
}

// An archive carrying a trailing comment is refused and left unloaded.
TEST_F(ZipArchiveTest, ArchiveCommentIsRefused) {
    testenv::WriteFile("comment.zip", ziptest::Build(ThreeEntries(), ziptest::WithComment("made by hand")));
    CZipArchive archive;
    EXPECT_FALSE(OpenLiteral(archive, "comment.zip"));
    EXPECT_FALSE(archive.IsLoaded());
}

// An archive made only of an end record opens with zero entries.
TEST_F(ZipArchiveTest, EmptyArchiveOpensWithNoEntries) {
    testenv::WriteFile("empty.zip", ziptest::Build({}));
    CZipArchive archive;
    ASSERT_TRUE(OpenLiteral(archive, "empty.zip"));
    EXPECT_EQ(archive.GetEntryCount(), 0u);
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "<fail>");
}

// The second entry's method is set to 8. The process must end with code 255 and this message; the
// regex escapes each dot.
TEST_F(ZipArchiveTest, CompressedEntryStopsTheProgram) {
    auto entries = ThreeEntries();
    entries[1].method = 8;
    testenv::WriteFile("packed.zip", ziptest::Build(entries));
    EXPECT_EXIT(
        {
            CZipArchive archive;
            (void)OpenLiteral(archive, "packed.zip");
        },
        ::testing::ExitedWithCode(255),
        "Compressed Zip File Found: packed\\.zip has been created using an unsupported type of compression\\.  "
        "All zip archives must be created with compression set to none or a type of compression supported by "
        "the game engine\\.");
}

// Only a local signature and filler: the death statement reaches OpenEntry only if Open succeeds,
// and either way the process must end with code 255 and this message.
TEST_F(ZipArchiveTest, DamagedDeferredArchiveStopsAtFirstUse) {
    testenv::WriteFile("broken.zip", "PK\3\4 this is no archive at all, only some bytes");
    EXPECT_EXIT(
        {
            CZipArchive archive;
            if (archive.Open("broken.zip", true, "Music/", true, kOpenLiteral)) {
                (void)archive.OpenEntry("Music/a.ogg", kOpenRead);
            }
        },
        ::testing::ExitedWithCode(255),
        "FATAL ERROR IN ZIP: There is something wrong with broken\\.zip\\.  It may be an empty archive\\.");
}

// Every field the directory reader trusts, broken one at a time: each archive is refused cleanly.
TEST_F(ZipArchiveTest, DamagedDirectoriesAreRefused) {
    // end is the offset of the end record, and central is the directory offset stored at end + 16.
    const std::string good = ziptest::Build(ThreeEntries());
    const size_t end = good.size() - kZipEndRecordSize;
    const size_t central = ziptest::Get32(good, end + 16);
    // Both helpers copy the good archive and overwrite one little-endian field of 4 or 2 bytes.
    auto with32 = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
        return bytes;
    };
    auto with16 = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(value);
        bytes[at + 1] = static_cast<char>(value >> 8);
        return bytes;
    };
    // Offsets used below: in the end record, +10 is the entry count and +16 the directory offset.
    // In the first central header, +20 and +24 hold the two sizes, +28, +30 and +32 the name,
    // extra and comment lengths, and +42 the local header offset. The "sizes past the directory"
    // case joins two copies so both sizes become 0x7FFFFFFF. The count of 4 names one header more
    // than the three present.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than an end record", good.substr(good.size() - 21)},
        {"empty file", ""},
        {"cut inside the directory", good.substr(0, central + 20)},
        {"cut end record", good.substr(0, good.size() - 1)},
        {"entry count beyond the file", with16(end + 10, 0xFFFF)},
        {"entry count beyond the directory", with16(end + 10, 4)},
        {"directory offset past the end", with32(end + 16, static_cast<uint32_t>(good.size()))},
        {"directory offset 0xFFFFFFFF", with32(end + 16, 0xFFFFFFFFu)},
        {"directory offset into the data", with32(end + 16, 10)},
        {"name length past the end", with16(central + 28, 0xFFFF)},
        {"extra length past the end", with16(central + 30, 0xFFFF)},
        {"comment length past the end", with16(central + 32, 0xFFFF)},
        {"local offset past the directory", with32(central + 42, static_cast<uint32_t>(central))},
        {"local offset 0xFFFFFFFF", with32(central + 42, 0xFFFFFFFFu)},
        {"sizes past the directory", with32(central + 20, 0x7FFFFFFF).substr(0, central + 24) +
                                         with32(central + 24, 0x7FFFFFFF).substr(central + 24)},
        {"sizes that differ", with32(central + 20, 3)},
        {"broken central signature", with32(central, 0x02014B51)},
    };
    // Each refused archive must also end unloaded with no entries, so nothing half-read stays
    // behind.
    for (const Case& c : cases) {
        testenv::WriteFile("damaged.zip", c.bytes);
        CZipArchive archive;
        EXPECT_FALSE(OpenLiteral(archive, "damaged.zip")) << c.what;
        EXPECT_FALSE(archive.IsLoaded()) << c.what;
        EXPECT_EQ(archive.GetEntryCount(), 0u) << c.what;
    }
}

// Local headers are checked per entry at OpenEntry, so breaking a.txt's signature at offset 0
// fails only a.txt while the directory still opens.
TEST_F(ZipArchiveTest, BrokenLocalHeaderFailsOnlyThatEntry) {
    std::string bytes = ziptest::Build(ThreeEntries());
    bytes[0] = 'X';  // a.txt's local header signature
    testenv::WriteFile("local.zip", bytes);
    CZipArchive archive;
    ASSERT_TRUE(OpenLiteral(archive, "local.zip"));
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "<fail>");
    EXPECT_EQ(ReadEntry(archive, "c.bin"), std::string("\0\1\2\3", 4));

    // A local extra length that pushes the data past the end of the file.
    std::string longExtra = ziptest::Build(ThreeEntries());
    // Offset 28 is the first local header's extra length; 0xFFFF moves a.txt's data start past the
    // end of the file.
    longExtra[28] = static_cast<char>(0xFF);
    longExtra[29] = static_cast<char>(0xFF);
    testenv::WriteFile("extra.zip", longExtra);
    CZipArchive other;
    ASSERT_TRUE(OpenLiteral(other, "extra.zip"));
    EXPECT_EQ(ReadEntry(other, "a.txt"), "<fail>");
}

// Truncations at every length and random byte changes never crash the reader (the sanitizers watch).
TEST_F(ZipArchiveTest, MangledArchivesNeverCrash) {
    // A local extra field and an entry comment put those fields among the bytes that get mangled.
    auto entries = ThreeEntries();
    entries[0].localExtra = std::string(8, 'x');
    entries[2].comment = "note";
    const std::string good = ziptest::Build(entries);
    // The end record sits at the very end, so every shorter prefix, including the empty one, must
    // be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        testenv::WriteFile("cut.zip", good.substr(0, cut));
        CZipArchive archive;
        EXPECT_FALSE(OpenLiteral(archive, "cut.zip")) << cut;
    }
    const size_t central = ziptest::Get32(good, good.size() - kZipEndRecordSize + 16);
    // A fixed seed makes the 400 rounds repeatable.
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        for (int flips = 0; flips < 3; ++flips) {
            const size_t at = random() % bytes.size();
            bytes[at] = static_cast<char>(random());
        }
        // The compression method is fatal by design; keep it stored.
        for (size_t header = central; header + 12 <= bytes.size(); ++header) {
            if (ziptest::Get32(bytes, header) == kZipCentralHeaderSignature) {
                bytes[header + 10] = 0;
                bytes[header + 11] = 0;
            }
        }
        testenv::WriteFile("mangled.zip", bytes);
        CZipArchive archive;
        // When a mangled archive still opens, no entry may read more bytes than the whole file
        // holds.
        if (OpenLiteral(archive, "mangled.zip")) {
            for (const char* name : {"a.txt", "Sub/B.txt", "c.bin"}) {
                const std::string content = ReadEntry(archive, name);
                EXPECT_LE(content.size(), bytes.size());
            }
        }
    }
}

// The local extra fields differ in length from the central ones. Reading the right content shows
// the data start is measured with the local header's own lengths.
TEST_F(ZipArchiveTest, LocalExtraFieldThatDiffersFromTheCentralOne) {
    auto entries = ThreeEntries();
    entries[0].localExtra = std::string("UT\x05\x00\x01\x11\x22\x33\x44", 9);
    entries[0].centralExtra = "ux";
    entries[1].localExtra = "";
    entries[1].centralExtra = std::string(20, 'z');
    testenv::WriteFile("extras.zip", ziptest::Build(entries));
    CZipArchive archive;
    ASSERT_TRUE(OpenLiteral(archive, "extras.zip"));
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "first entry");
    EXPECT_EQ(ReadEntry(archive, "sub/b.txt"), "second entry, a little longer");
}

TEST_F(ZipArchiveTest, EntryBufferSeeksAndLines) {
    testenv::WriteFile("lines.zip", ziptest::Build({{"l.txt", "one\r\ntwo\nlast"}}));
    CZipArchive archive;
    ASSERT_TRUE(OpenLiteral(archive, "lines.zip"));
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(archive.OpenEntry("l.txt", kOpenRead), kOpenRead));
    // "one\r\ntwo\nlast" is 13 bytes.
    EXPECT_EQ(stream.GetSize(), 13);
    char line[32];
    // ReadLine drops both CRLF and LF line ends.
    ASSERT_TRUE(stream.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "one");
    ASSERT_TRUE(stream.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "two");
    EXPECT_FALSE(stream.ReadLine(line, sizeof line));  // no line end after the last line
    // The failed third ReadLine leaves the position at 9, the start of "last" (5 bytes for
    // "one\r\n" plus 4 for "two\n").
    EXPECT_EQ(stream.Tell(), 9);

    // Seeking to the size itself is allowed; one byte beyond is not.
    EXPECT_TRUE(stream.Seek(13));
    EXPECT_FALSE(stream.Seek(14));
    EXPECT_TRUE(stream.Seek(10));
    // From 10, a step of +3 lands exactly on 13. SeekRelative refuses that although Seek(13)
    // succeeded, while +2 reaches 12.
    EXPECT_FALSE(stream.SeekRelative(3));  // exactly the end
    EXPECT_TRUE(stream.SeekRelative(2));
    // From 12, -13 would give -1.
    EXPECT_FALSE(stream.SeekRelative(-13));
    char byte = 0;
    // Position 12 is the final 't' of "last"; the next read is at the end and returns 0.
    EXPECT_EQ(stream.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 't');
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    // A reader never writes into the archive.
    EXPECT_EQ(stream.Write("x", 1), 0u);
}

TEST_F(ZipArchiveTest, OwnHandleEntriesReadBesideSharedOnes) {
    testenv::WriteFile("own.zip", ziptest::Build(ThreeEntries()));
    CZipArchive archive;
    // Opened writable, so a rewrite is possible once no entry is open.
    ASSERT_TRUE(archive.Open("own.zip", true, "", true, kOpenLiteral));
    CFileStream shared;
    CFileStream own;
    ASSERT_TRUE(shared.Attach(archive.OpenEntry("a.txt", kOpenRead), kOpenRead));
    ASSERT_TRUE(own.Attach(archive.OpenEntry("Sub/B.txt", kOpenRead | kOpenOwnHandle), kOpenRead));
    // The test treats the own-handle stream's buffer as a CZipEntryFileBuf and checks it holds its
    // own file stream.
    EXPECT_TRUE(static_cast<CZipEntryFileBuf*>(own.GetBuffer())->HasOwnStream());
    char a[5] = {};
    char b[6] = {};
    // Interleaved reads through the shared and the own handle each return their own entry's bytes.
    EXPECT_EQ(shared.Read(a, 4), 4u);
    EXPECT_EQ(own.Read(b, 5), 5u);
    EXPECT_STREQ(a, "firs");
    EXPECT_STREQ(b, "secon");
    // Nothing is rewritten while entries are open.
    EXPECT_EQ(archive.OpenEntry("c.bin", kOpenCreate | kOpenWrite), nullptr);
    shared.Close();
    // Closing only the shared reader is not enough; the own-handle reader still blocks the
    // rewrite.
    EXPECT_EQ(archive.OpenEntry("c.bin", kOpenCreate | kOpenWrite), nullptr);
    own.Close();
    CFileStream rewrite;
    // With both readers closed, the same request opens for rewriting.
    EXPECT_TRUE(rewrite.Attach(archive.OpenEntry("c.bin", kOpenCreate | kOpenWrite), kOpenCreate | kOpenWrite));
}

TEST_F(ZipArchiveTest, EntriesOutlivingTheirArchiveReadNothing) {
    testenv::WriteFile("gone.zip", ziptest::Build(ThreeEntries()));
    CFileStream stream;
    {
        CZipArchive archive;
        ASSERT_TRUE(OpenLiteral(archive, "gone.zip"));
        // The stream keeps its own-handle buffer after the archive is destroyed; reads then return
        // 0 and GetSize gives -1.
        ASSERT_TRUE(stream.Attach(archive.OpenEntry("a.txt", kOpenRead | kOpenOwnHandle), kOpenRead));
    }
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.GetSize(), -1);
}

// Rewrites the middle entry of a writable archive; the archive must read back whole.
TEST_F(ZipArchiveTest, RewriteOfAMiddleEntryMovesItToTheEnd) {
    auto entries = ThreeEntries();
    // These extras and the comment let the reread check what survives: the other entries keep
    // their central extra and comment, and the rewritten entry loses its central extra.
    entries[0].centralExtra = "keep";
    entries[1].localExtra = std::string(6, 'l');
    entries[1].centralExtra = "dropped";
    entries[2].comment = "a comment";
    testenv::WriteFile("rw.zip", ziptest::Build(entries));
    const std::string replacement(3000, 'R');
    {
        CZipArchive archive;
        ASSERT_TRUE(archive.Open("rw.zip", true, "Music/", true, kOpenLiteral));
        CFileStream stream;
        // The name carries the "Music/" mount prefix. A rewritten entry starts empty, whatever it
        // held before.
        ASSERT_TRUE(stream.Attach(archive.OpenEntry("Music/Sub/B.txt", kOpenCreate | kOpenWrite), 3));
        EXPECT_EQ(stream.GetSize(), 0);
        // Two writes of 1000 and 2000 bytes make the 3000-byte replacement.
        EXPECT_EQ(stream.Write(replacement.data(), 1000), 1000u);
        EXPECT_EQ(stream.Write(replacement.data(), 2000), 2000u);
        EXPECT_TRUE(archive.IsModified());
        // Another entry can still be read while the rewrite is open.
        EXPECT_EQ(ReadEntry(archive, "Music/a.txt"), "first entry");
        EXPECT_TRUE(archive.IsModified());
        // A reader still open when the rewrite ends keeps its stream.
        CFileStream reader;
        // This reader, opened before the rewrite closes, must still read c.bin's 4 bytes
        // afterwards.
        ASSERT_TRUE(reader.Attach(archive.OpenEntry("Music/c.bin", kOpenRead), kOpenRead));
        stream.Close();
        // Closing the rewrite clears the modified state.
        EXPECT_FALSE(archive.IsModified());
        EXPECT_EQ(ReadAll(reader), std::string("\0\1\2\3", 4));
    }
    // Reread from disk without a prefix, so the names are the archive's own.
    CZipArchive reread;
    ASSERT_TRUE(OpenLiteral(reread, "rw.zip"));
    ASSERT_EQ(reread.GetEntryCount(), 3u);
    EXPECT_EQ(ReadEntry(reread, "a.txt"), "first entry");
    EXPECT_EQ(ReadEntry(reread, "Sub/B.txt"), replacement);
    EXPECT_EQ(ReadEntry(reread, "c.bin"), std::string("\0\1\2\3", 4));
    const CZipEntryRecord* rewritten = reread.FindEntry("Sub/B.txt", nullptr);
    const CZipEntryRecord* first = reread.FindEntry("a.txt", nullptr);
    const CZipEntryRecord* last = reread.FindEntry("c.bin", nullptr);
    // The rewritten entry's local header now lies after c.bin's, so the entry moved to the end of
    // the data.
    EXPECT_GT(rewritten->GetLocalOffset(), last->GetLocalOffset());
    // The CRC is recomputed from the new bytes.
    EXPECT_EQ(rewritten->GetCrc(), Crc32Of(replacement.data(), replacement.size()));
    EXPECT_EQ(first->centralExtra, "keep");
    EXPECT_EQ(last->centralComment, "a comment");
    EXPECT_TRUE(rewritten->centralExtra.empty());
    // The file ends with the end record, nothing stale behind it.
    const std::string bytes = testenv::ReadFile("rw.zip");
    EXPECT_EQ(ziptest::Get32(bytes, bytes.size() - kZipEndRecordSize), kZipEndRecordSignature);
}

// However many entries change, the archive on disk stays as it was until the archive is closed: the
// changes go to a copy beside it, which then replaces it in one rename. A program killed before that
// leaves the old archive whole; its copy goes with the next rewrite.
TEST_F(ZipArchiveTest, RewritesGoToACopyThatReplacesTheArchiveWhenItCloses) {
    const std::string old = ziptest::Build(ThreeEntries());
    testenv::WriteFile("copy.zip", old);
    // A leftover copy named the way rewrites name theirs, as a killed run would leave it.
    testenv::WriteFile("copy.zip.tmp999999-1", "left by a killed run");
    {
        CZipArchive archive;
        ASSERT_TRUE(archive.Open("copy.zip", true, "", true, kOpenLiteral));
        // a.txt is rewritten twice, so repeated rewrites of one entry are covered.
        for (const char* name : {"a.txt", "c.bin", "a.txt"}) {
            CFileStream stream;
            ASSERT_TRUE(stream.Attach(archive.OpenEntry(name, kOpenCreate | kOpenWrite), 3));
            EXPECT_EQ(stream.Write("new", 3), 3u);
        }
        // Reads through the open archive see the new content, while the file on disk stays byte
        // for byte the old one.
        EXPECT_EQ(ReadEntry(archive, "c.bin"), "new");
        EXPECT_EQ(testenv::ReadFile("copy.zip"), old);
        // The stale copy is already gone while the archive is still open.
        EXPECT_FALSE(std::filesystem::exists("copy.zip.tmp999999-1"));
    }
    CZipArchive reread;
    ASSERT_TRUE(OpenLiteral(reread, "copy.zip"));
    EXPECT_EQ(ReadEntry(reread, "a.txt"), "new");
    EXPECT_EQ(ReadEntry(reread, "Sub/B.txt"), "second entry, a little longer");
    EXPECT_EQ(ReadEntry(reread, "c.bin"), "new");
    // After close, no file whose name contains "copy.zip.tmp" remains in the test folder.
    for (const auto& entry : std::filesystem::directory_iterator(testenv::TestFolder())) {
        EXPECT_EQ(entry.path().filename().string().find("copy.zip.tmp"), std::string::npos) << entry.path();
    }
}

// A full disk while the rewrite goes on leaves the old archive whole and no copy.
TEST_F(ZipArchiveTest, AFullDiskDuringARewriteKeepsTheOldArchive) {
    const std::string old = ziptest::Build(ThreeEntries());
    testenv::WriteFile("full.zip", old);
    {
        CZipArchive archive;
        ASSERT_TRUE(archive.Open("full.zip", true, "", true, kOpenLiteral));
        CFileStream stream;
        ASSERT_TRUE(stream.Attach(archive.OpenEntry("a.txt", kOpenCreate | kOpenWrite), 3));
        // Disk space is limited only around the 100000-byte write and the close of that stream.
        platform::SetDiskSpaceForTests(10, false);
        const std::string big(100000, 'b');
        (void)stream.Write(big.data(), static_cast<uint32_t>(big.size()));
        stream.Close();
        platform::SetDiskSpaceForTests(-1, false);
    }
    // The old archive is unchanged and no copy is left.
    EXPECT_EQ(testenv::ReadFile("full.zip"), old);
    for (const auto& entry : std::filesystem::directory_iterator(testenv::TestFolder())) {
        EXPECT_EQ(entry.path().filename().string().find("full.zip.tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(ZipArchiveTest, RewriteShorterKeepsOwnSignatureAndCutsTheFile) {
    // The archive starts with the engine's own end signature, which the rewrite must keep.
    testenv::WriteFile("short.zip", ziptest::Build(ThreeEntries(), ziptest::WithSignature(kZipOwnEndRecordSignature)));
    const size_t before = testenv::ReadFile("short.zip").size();
    {
        CZipArchive archive;
        ASSERT_TRUE(archive.Open("short.zip", true, "", true, kOpenLiteral));
        CFileStream stream;
        ASSERT_TRUE(stream.Attach(archive.OpenEntry("a.txt", kOpenCreate | kOpenWrite), 3));
        stream.Write("1", 1);
    }
    const std::string bytes = testenv::ReadFile("short.zip");
    // "first entry" is 11 bytes and the replacement 1, so the file shrinks by 10: it is cut to
    // length, not left with old bytes at its end.
    EXPECT_EQ(bytes.size(), before - std::strlen("first entry") + 1);
    EXPECT_EQ(ziptest::Get32(bytes, bytes.size() - kZipEndRecordSize), kZipOwnEndRecordSignature);
    CZipArchive reread;
    ASSERT_TRUE(OpenLiteral(reread, "short.zip"));
    EXPECT_EQ(ReadEntry(reread, "a.txt"), "1");
    EXPECT_EQ(ReadEntry(reread, "Sub/B.txt"), "second entry, a little longer");
}

TEST_F(ZipArchiveTest, RewriteIsRefusedForReadOnlyArchives) {
    testenv::WriteFile("ro.zip", ziptest::Build(ThreeEntries()));
    CZipArchive archive;
    // Opened read-only: the rewrite is refused and the file stays as built.
    ASSERT_TRUE(OpenLiteral(archive, "ro.zip", false));
    EXPECT_EQ(archive.OpenEntry("a.txt", kOpenCreate | kOpenWrite), nullptr);
    EXPECT_EQ(testenv::ReadFile("ro.zip"), ziptest::Build(ThreeEntries()));
}

TEST_F(ZipArchiveTest, AppenderAddsAnEntryWithTheOwnSignature) {
    testenv::WriteFile("app.zip", ziptest::Build(ThreeEntries()));
    {
        CFileStream stream;
        // A name of the form "archive;entry" opens an appender that adds a new entry to an
        // existing archive.
        ASSERT_TRUE(stream.Open("app.zip;New/added.txt", kOpenCreate | kOpenWrite));
        stream.WriteText("appended");
        // Tell and GetSize count only the 8 bytes written.
        EXPECT_EQ(stream.Tell(), 8);
        EXPECT_EQ(stream.GetSize(), 8);
        // Short of the old directory: the entry is only what was written.
    }
    const std::string bytes = testenv::ReadFile("app.zip");
    // After appending, the end record carries the own signature, although the archive was built
    // with the standard one.
    EXPECT_EQ(ziptest::Get32(bytes, bytes.size() - kZipEndRecordSize), kZipOwnEndRecordSignature);
    CZipArchive archive;
    ASSERT_TRUE(OpenLiteral(archive, "app.zip"));
    // The added entry makes four, and its name is found without regard to case.
    EXPECT_EQ(archive.GetEntryCount(), 4u);
    EXPECT_EQ(ReadEntry(archive, "new/ADDED.txt"), "appended");
    EXPECT_EQ(ReadEntry(archive, "Sub/B.txt"), "second entry, a little longer");

    // A missing archive or one without an end record gets no appender.
    EXPECT_EQ(OpenZipAppender("missing.zip", "x"), nullptr);
    testenv::WriteFile("plain.txt", std::string(64, 'p'));
    // Neither a missing file nor a plain file without an end record gets an appender, and the
    // plain file is left untouched.
    EXPECT_EQ(OpenZipAppender("plain.txt", "x"), nullptr);
    EXPECT_EQ(testenv::ReadFile("plain.txt"), std::string(64, 'p'));
}

// The end record's directory size, which the reader never reads, once made appending copy only part
// of the directory and so lose the whole archive.
TEST_F(ZipArchiveTest, AppenderMeasuresTheDirectoryByItsHeaders) {
    std::string bytes = ziptest::Build(ThreeEntries());
    const size_t sizeField = bytes.size() - kZipEndRecordSize + zip_end::kDirectorySize;
    // The claimed size is one header's size, 0 or 0xFFFFFFFF; the archive opens with each of them.
    for (const uint32_t claimed : {uint32_t{kZipCentralHeaderSize}, uint32_t{0}, uint32_t{0xFFFFFFFF}}) {
        ziptest::Put32At(bytes, sizeField, claimed);
        testenv::WriteFile("short.zip", bytes);
        {
            CZipArchive before;
            ASSERT_TRUE(OpenLiteral(before, "short.zip")) << claimed;
        }
        {
            CFileStream stream;
            ASSERT_TRUE(stream.Open("short.zip;added.txt", kOpenCreate | kOpenWrite)) << claimed;
            stream.WriteText("appended");
        }
        const std::string after = testenv::ReadFile("short.zip");
        const size_t directorySize = ziptest::Get32(after, after.size() - kZipEndRecordSize + zip_end::kDirectorySize);
        const size_t directoryOffset =
            ziptest::Get32(after, after.size() - kZipEndRecordSize + zip_end::kDirectoryOffset);
        // Directory offset plus size ends exactly at the end record, so the stored size now
        // matches the headers actually copied.
        EXPECT_EQ(directoryOffset + directorySize, after.size() - kZipEndRecordSize) << claimed;
        CZipArchive archive;
        ASSERT_TRUE(OpenLiteral(archive, "short.zip")) << claimed;
        EXPECT_EQ(archive.GetEntryCount(), 4u);
        EXPECT_EQ(ReadEntry(archive, "a.txt"), "first entry");
        EXPECT_EQ(ReadEntry(archive, "c.bin"), std::string("\0\1\2\3", 4));
        EXPECT_EQ(ReadEntry(archive, "added.txt"), "appended");
    }

    // A directory whose headers do not fit before the end record gets no appender, and stays as it was.
    std::string cut = ziptest::Build(ThreeEntries());
    // Both entry counts claim 4 with only three headers present.
    ziptest::Put16At(cut, cut.size() - kZipEndRecordSize + zip_end::kEntries, 4);
    ziptest::Put16At(cut, cut.size() - kZipEndRecordSize + zip_end::kDiskEntries, 4);
    testenv::WriteFile("cut.zip", cut);
    EXPECT_EQ(OpenZipAppender("cut.zip", "x"), nullptr);
    EXPECT_EQ(testenv::ReadFile("cut.zip"), cut);
}

// Data measured with the local header's own lengths that runs into another entry or into the central
// directory: such entries never open, and no rewrite moves the archive's bytes around them.
TEST_F(ZipArchiveTest, EntriesOverlappingOtherDataNeverOpen) {
    const std::string good = ziptest::Build(ThreeEntries());
    // Two local headers, the names "a.txt" (5) and "Sub/B.txt" (9), and the data (11 and 29) come
    // before c.bin's header.
    const size_t cBin = kZipLocalHeaderSize + 5 + 11 + kZipLocalHeaderSize + 9 + 29;  // c.bin's local header
    struct Case {
        const char* what;
        size_t localExtraField;
        uint16_t extra;
        std::vector<const char*> damaged;
        std::vector<const char*> sound;
    } cases[] = {
        {"overlaps the next entry", zip_local::kExtraLength, 10, {"a.txt", "Sub/B.txt"}, {"c.bin"}},
        {"runs into the directory", cBin + zip_local::kExtraLength, 8, {"c.bin"}, {"a.txt", "Sub/B.txt"}},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        // A local extra of 10 moves a.txt's data into Sub/B.txt's header; an extra of 8 moves
        // c.bin's 4 bytes into the central directory.
        ziptest::Put16At(bytes, c.localExtraField, c.extra);
        testenv::WriteFile("overlap.zip", bytes);
        CZipArchive archive;
        ASSERT_TRUE(OpenLiteral(archive, "overlap.zip", true)) << c.what;
        for (const char* name : c.damaged) {
            EXPECT_EQ(ReadEntry(archive, name), "<fail>") << c.what << " " << name;
        }
        for (const char* name : c.sound) {
            EXPECT_NE(ReadEntry(archive, name), "<fail>") << c.what << " " << name;
            // Sound entries read, but none of them can be rewritten in an archive that holds an
            // overlap, and the file must stay as it was.
            EXPECT_EQ(archive.OpenEntry(name, kOpenCreate | kOpenWrite), nullptr) << c.what << " " << name;
        }
        EXPECT_EQ(testenv::ReadFile("overlap.zip"), bytes) << c.what;
    }
}

TEST_F(ZipArchiveTest, ListingReportsEntriesAndMarksThem) {
    testenv::WriteFile("Data/Music.zip", ziptest::Build({{"Sub/", ""},
                                                         {"Sub/a.wav", "a"},
                                                         {"Sub/-Cache/b.wav", "b"},
                                                         {"Sub/-c.wav", "c"},
                                                         {"Sub/Deep/d.ogg", "d"},
                                                         {"Sub/xwav", "x"},
                                                         {"top.wav", "t"}}));
    // The archive path is taken relative to the data folder, since kOpenLiteral is not passed.
    SetDataFolder("Data");
    CZipArchive archive;
    ASSERT_TRUE(archive.Open("Music.zip", true, "Music/", true, 0));

    // Builds a search for a folder, extension, recursion mode and bare-name choice, and returns
    // the found names joined with ';'.
    auto list = [&](const char* folder, int mode, const char* extension, bool bare = false) {
        CFileSearchSpec spec;
        spec.SetFolderAndExtension(folder, extension);
        spec.SetRecursive(mode);
        spec.SetBareNames(bare);
        CFoundFileList found;
        archive.ListEntries(&found, spec);
        std::string names;
        for (uint32_t i = 0; i < found.GetCount(); ++i) {
            names += std::string(found.GetName(i).GetText()) + ";";
        }
        return names;
    };
    // kSearchSkipDashFolders skips the "-Cache" folder but still reports the file "-c.wav". "xwav"
    // also matches "wav", so the extension is matched as a name ending without a dot.
    EXPECT_EQ(list("Music/Sub/", kSearchSkipDashFolders, "wav"), "Music/Sub/-c.wav;Music/Sub/a.wav;Music/Sub/xwav;");
    // With all subfolders, "-Cache" is searched too; names come in case-insensitive order of their
    // full paths.
    EXPECT_EQ(list("Music/Sub/", kSearchAllSubfolders, "wav"),
              "Music/Sub/-c.wav;Music/Sub/-Cache/b.wav;Music/Sub/a.wav;Music/Sub/xwav;");
    // Bare names drop the folders; the order still follows the full paths, so top.wav comes after
    // every Sub/ entry, and the "Sub/" folder entry itself is not listed.
    EXPECT_EQ(list("Music/", kSearchSkipDashFolders, "", true), "-c.wav;a.wav;d.ogg;xwav;top.wav;");
    // A folder outside the mount prefix lists nothing, while an empty folder searches the whole
    // archive.
    EXPECT_EQ(list("Other/", kSearchAllSubfolders, ""), "");
    EXPECT_EQ(list("", kSearchAllSubfolders, "ogg"), "Music/Sub/Deep/d.ogg;");

    CFileSearchSpec folders;
    folders.SetFoldersOnly("Music/", false);
    folders.SetRecursive(kSearchAllSubfolders);
    CFoundFileList found;
    archive.ListEntries(&found, folders);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < found.GetCount(); ++i) {
        names.emplace_back(found.GetName(i).GetText());
    }
    // Folder names are reported without a trailing slash, including the dash folder.
    EXPECT_EQ(names, (std::vector<std::string>{"Music/Sub", "Music/Sub/-Cache", "Music/Sub/Deep"}));

    // The listing marks what it reported, so that listed-only opens find it.
    EXPECT_EQ(ReadEntry(archive, "Music/Sub/a.wav", kOpenRead | kOpenListedOnly), "a");
    EXPECT_EQ(ReadEntry(archive, "Music/top.wav", kOpenRead | kOpenListedOnly), "t");
}

TEST_F(ZipArchiveTest, TimesAndAttributes) {
    testenv::WriteFile("t.zip", ziptest::Build(ThreeEntries()));
    CZipArchive archive;
    ASSERT_TRUE(archive.Open("t.zip", true, "Music/", false, kOpenLiteral));
    bool writable = false;
    // Attributes are found only under the mount prefix; the entry reports writable because the
    // archive was opened writable.
    EXPECT_TRUE(archive.GetEntryAttributes("Music/a.txt", &writable));
    EXPECT_TRUE(writable);
    EXPECT_FALSE(archive.GetEntryAttributes("a.txt", &writable));
    EXPECT_FALSE(archive.GetEntryAttributes("Music/none.txt", &writable));
    // The entry time equals DosDateTimeToFileTime of the pair the test builder stores, and is not
    // zero.
    EXPECT_EQ(archive.GetEntryTime("Music/a.txt"), DosDateTimeToFileTime(0x5A8F, 0x6000));
    EXPECT_NE(archive.GetEntryTime("Music/a.txt"), 0u);
    // A name outside the prefix gives time 0.
    EXPECT_EQ(archive.GetEntryTime("elsewhere.txt"), 0u);
    // A missing entry answers with the archive file's own time.
    EXPECT_EQ(archive.GetEntryTime("Music/none.txt"), GetFileTimeOfKind("t.zip", kFileTimeLastWrite));
}

}  // namespace
