/*
 * Tests CFileStream: where Open finds a name (the data folder first, then the name itself),
 * literal names, case-insensitive path parts and the create and write flags. They also cover
 * whole-file and compressed modes, little-endian typed readers and writers, length-prefixed
 * strings, line readers, the indenting text writer, and copying, comparing and moving bytes, plus
 * the free helpers built on streams. Memory streams come from attaching a CMemoryFileBuf, which
 * the stream then holds. A compressed block, as built by Block, is one marker byte, a 32-bit
 * little-endian compressed size, a 32-bit raw size, then zlib data.
 */
#include "engine/core/FileStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileBuf.h"
#include "engine/core/String.h"
#include "platform/Process.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class FileStreamTest : public ::testing::Test {
protected:
    // SetDataFolder is shared state, so TearDown restores "." for the next test.
    void SetUp() override { SetDataFolder("Data"); }
    void TearDown() override { SetDataFolder("."); }
};

// The string is sized from GetSize, then cut down to the count Read actually returned. The stream
// is left at its end.
std::string ReadAll(CFileStream& stream) {
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0);
    text.resize(stream.Read(text.data(), static_cast<uint32_t>(text.size())));
    return text;
}

// The whole content of the name opened with the flags, or "<fail>".
std::string OpenAndRead(const char* name, uint32_t flags) {
    CFileStream stream;
    if (!stream.Open(name, flags)) {
        return "<fail>";
    }
    return ReadAll(stream);
}

// Reads the whole stream from offset 0 by way of ReadAll.
std::string Bytes(CFileStream& stream) { return ReadAll(stream); }

// Writes the lowest byte first: 5 becomes 05 00 00 00.
std::string LittleEndian32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

// Produces the 9-byte block header followed by the data. Sizes are signed so that tests can write
// negative values: -1 is written as FF FF FF FF.
std::string Block(uint8_t marker, int32_t compressed, int32_t raw, const std::string& data) {
    return std::string(1, static_cast<char>(marker)) + LittleEndian32(static_cast<uint32_t>(compressed)) +
           LittleEndian32(static_cast<uint32_t>(raw)) + data;
}

// Compresses with zlib at level 6 into a buffer of compressBound size, trimmed to the size
// compress2 reports. The tests compare this with what the stream writes.
std::string Deflate(const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
              6);
    packed.resize(size);
    return packed;
}

// Yields deterministic, non-constant bytes so that a misplaced byte shows up in comparisons. For
// example, i = 7 gives 7 * 31 + 1 = 218.
std::string Pattern(size_t n) {
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char>((i * 31 + i / 7) & 0xFF);
    }
    return text;
}

// Records every fraction passed to the CopyTo progress callback. Tests clear it before each copy.
std::vector<float> g_progress;
void RecordProgress(float done) { g_progress.push_back(done); }

}  // namespace

// On a stream that was never opened, every call returns a neutral value and leaves its outputs
// alone. ReadInt32 keeps 7. Open rejects a null or empty name, and Attach rejects a null buffer.
TEST_F(FileStreamTest, ClosedStreamGivesNeutralValues) {
    CFileStream stream;
    char data[4] = {'k', 'e', 'e', 'p'};
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Read(data, 4), 0u);
    EXPECT_EQ(stream.Write(data, 4), 0u);
    EXPECT_FALSE(stream.Seek(0));
    EXPECT_FALSE(stream.SeekRelative(1));
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.Skip(1), nullptr);
    EXPECT_EQ(stream.GetMemory(), nullptr);
    EXPECT_FALSE(stream.ReadLine(data, 4));
    EXPECT_FALSE(stream.ReadNonBlankLine(data, 4));
    int32_t value = 7;
    stream.ReadInt32(value);
    EXPECT_EQ(value, 7);
    char* text = nullptr;
    EXPECT_FALSE(stream.ReadAllocString(&text));
    EXPECT_FALSE(stream.MoveBytes(0, 1, 1));
    CFileStream other;
    EXPECT_FALSE(stream.CopyTo(other));
    EXPECT_FALSE(stream.ContentEquals(other));
    stream.Close();
    EXPECT_FALSE(stream.Open(nullptr, kOpenRead));
    EXPECT_FALSE(stream.Open("", kOpenRead));
    EXPECT_FALSE(stream.Attach(nullptr, kOpenRead));
}

// Data/x.txt wins over x.txt in the current folder, and a name found only in the current folder is
// reached by the fallback. kOpenLiteral skips the data folder. kOpenArchivesOnly ignores both disk
// files. kOpenOwnHandle does not change which file opens.
TEST_F(FileStreamTest, ReadLooksUnderTheDataFolderThenAtTheNameItself) {
    testenv::WriteFile("Data/x.txt", "data");
    testenv::WriteFile("x.txt", "plain");
    testenv::WriteFile("only.txt", "only");
    EXPECT_EQ(OpenAndRead("x.txt", kOpenRead), "data");
    EXPECT_EQ(OpenAndRead("only.txt", kOpenRead), "only");
    EXPECT_EQ(OpenAndRead("x.txt", kOpenRead | kOpenLiteral), "plain");
    EXPECT_EQ(OpenAndRead("x.txt", kOpenRead | kOpenArchivesOnly), "<fail>");
    EXPECT_EQ(OpenAndRead("x.txt", kOpenRead | kOpenOwnHandle), "data");
    EXPECT_EQ(OpenAndRead("missing.txt", kOpenRead), "<fail>");
    // Without kOpenRead, or with kOpenCreate but no kOpenWrite, the open fails.
    EXPECT_EQ(OpenAndRead("x.txt", 0), "<fail>");
    EXPECT_EQ(OpenAndRead("x.txt", kOpenCreate), "<fail>");
    // Once the data-folder copy is gone, the fallback finds the current-folder file.
    fs::remove(testenv::TestFolder() / "Data/x.txt");
    EXPECT_EQ(OpenAndRead("x.txt", kOpenRead), "plain");
}

TEST_F(FileStreamTest, PartsResolveIgnoringCaseWithBackslashes) {
    // The data folder is named "DATA" but exists on disk as "Data". Every path part is matched
    // ignoring case, and backslashes separate parts like slashes.
    SetDataFolder("DATA");
    testenv::WriteFile("Data/Sub Folder/File.Txt", "found");
    EXPECT_EQ(OpenAndRead("sub folder\\FILE.TXT", kOpenRead), "found");
    EXPECT_EQ(OpenAndRead("data\\SUB FOLDER/file.txt", kOpenRead | kOpenLiteral), "found");

    CFileStream stream;
    // Creating through a differently cased name reuses the existing File.Txt instead of making a
    // second file.
    ASSERT_TRUE(stream.Open("SUB FOLDER\\file.TXT", kOpenCreate | kOpenWrite));
    stream.Write("rewritten", 9);
    stream.Close();
    EXPECT_EQ(testenv::ReadFile("Data/Sub Folder/File.Txt"), "rewritten");  // no second file beside it
}

TEST_F(FileStreamTest, LiteralNamesBypassTheDataFolder) {
    struct Case {
        const char* name;
        bool literal;
    };
    // Names starting with a slash or backslash, or with a letter and a colon, are literal. One
    // character alone, "/" included, is not, and neither is an empty or null name.
    const Case cases[] = {
        {"/x", true}, {"\\x", true}, {"c:x", true},  {"C:\\x", true}, {"x", false},
        {"/", false}, {"ab", false}, {"a/b", false}, {"", false},     {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLiteralFileName(c.name), c.literal) << (c.name != nullptr ? c.name : "null");
    }

    testenv::WriteFile("Data/x", "under data");
    EXPECT_EQ(OpenAndRead("x", kOpenRead), "under data");  // one character is never literal
    // "c:x" looks only in the current folder, so it fails until x is written there.
    EXPECT_EQ(OpenAndRead("c:x", kOpenRead), "<fail>");    // the current folder holds no x
    testenv::WriteFile("x", "current");
    EXPECT_EQ(OpenAndRead("c:x", kOpenRead), "current");

    const std::string absolute = (testenv::TestFolder() / "x").string();
    EXPECT_EQ(OpenAndRead(absolute.c_str(), kOpenRead), "current");
    std::string backslashed = absolute;
    for (char& c : backslashed) {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(OpenAndRead(backslashed.c_str(), kOpenRead), "current");
    // A drive prefix before an absolute path with backslashes still opens the same file.
    EXPECT_EQ(OpenAndRead(("C:" + backslashed).c_str(), kOpenRead), "current");
    // "1" is not a letter, so "1:x" is not literal and is searched for as an ordinary name, where
    // no such file exists.
    EXPECT_EQ(OpenAndRead("1:x", kOpenRead), "<fail>");  // no drive letter

    CFileStream stream;
    // Opening a literal name records kOpenLiteral in the stream's flags. The file is made in the
    // current folder, not under Data.
    ASSERT_TRUE(stream.Open("c:made.txt", kOpenCreate | kOpenWrite));
    EXPECT_NE(stream.GetFlags() & kOpenLiteral, 0u);
    stream.Close();
    EXPECT_TRUE(fs::exists(testenv::TestFolder() / "made.txt"));
}

TEST_F(FileStreamTest, CreateWritesUnderTheDataFolder) {
    CFileStream stream;
    // Creating a file does not make the data folder itself, so the open fails and the stream stays
    // closed.
    EXPECT_FALSE(stream.Open("new.txt", kOpenCreate | kOpenWrite));  // no Data folder yet
    EXPECT_FALSE(stream.IsOpen());
    fs::create_directories(testenv::TestFolder() / "Data");
    ASSERT_TRUE(stream.Open("new.txt", kOpenCreate | kOpenWrite));
    EXPECT_EQ(stream.Write("12345", 5), 5u);
    stream.Close();
    EXPECT_EQ(testenv::ReadFile("Data/new.txt"), "12345");

    // Creating over an existing file truncates it: "12345" becomes "ab".
    ASSERT_TRUE(stream.Open("new.txt", kOpenCreate | kOpenWrite));  // truncates
    stream.Write("ab", 2);
    stream.Close();
    EXPECT_EQ(testenv::ReadFile("Data/new.txt"), "ab");

    // Missing intermediate folders are made only with kOpenCreateFolders.
    EXPECT_FALSE(stream.Open("deep/er/file.txt", kOpenCreate | kOpenWrite));
    ASSERT_TRUE(stream.Open("deep/er/file.txt", kOpenCreate | kOpenWrite | kOpenCreateFolders));
    stream.Close();
    EXPECT_TRUE(fs::exists(testenv::TestFolder() / "Data/deep/er/file.txt"));

    ASSERT_TRUE(stream.Open("plain.txt", kOpenCreate | kOpenWrite | kOpenLiteral));
    stream.Close();
    EXPECT_TRUE(fs::exists(testenv::TestFolder() / "plain.txt"));

    // A "name;entry" name writes into an archive, and with no archive present it fails.
    // kOpenArchivesOnly cannot create a disk file either.
    EXPECT_FALSE(stream.Open("a.zip;entry.txt", kOpenCreate | kOpenWrite));  // appending needs an archive
    EXPECT_FALSE(stream.Open("new.txt", kOpenCreate | kOpenWrite | kOpenArchivesOnly));
}

// kOpenWrite without kOpenCreate needs an existing file and keeps its bytes. Writing "XY" at 2
// overwrites "cd", reading continues at "ef", and SetSize(3) cuts the file to "abX".
TEST_F(FileStreamTest, WriteWithoutCreateUpdatesInPlace) {
    testenv::WriteFile("Data/u.bin", "abcdef");
    CFileStream stream;
    EXPECT_FALSE(stream.Open("missing.bin", kOpenWrite));
    ASSERT_TRUE(stream.Open("u.bin", kOpenWrite | kOpenRead));
    ASSERT_TRUE(stream.Seek(2));
    stream.Write("XY", 2);
    char rest[2];
    EXPECT_EQ(stream.Read(rest, 2), 2u);
    EXPECT_EQ(std::string(rest, 2), "ef");
    stream.SetSize(3);
    EXPECT_EQ(stream.GetSize(), 3);
    stream.Close();
    EXPECT_EQ(testenv::ReadFile("Data/u.bin"), "abX");
}

TEST_F(FileStreamTest, ReadOnlyFilesAndFoldersRefuseCreation) {
    testenv::WriteFile("Data/locked.txt", "old");
    // With owner write permission removed, both creating and plain writing refuse, and the content
    // stays "old".
    fs::permissions(testenv::TestFolder() / "Data/locked.txt", fs::perms::owner_write, fs::perm_options::remove);
    CFileStream stream;
    EXPECT_FALSE(stream.Open("locked.txt", kOpenCreate | kOpenWrite | kOpenCreateFolders));
    EXPECT_FALSE(stream.Open("locked.txt", kOpenWrite));
    EXPECT_EQ(testenv::ReadFile("Data/locked.txt"), "old");

    // With the Data folder itself unwritable, creation fails even with kOpenCreateFolders, and no
    // sub folder is left behind.
    fs::permissions(testenv::TestFolder() / "Data", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(stream.Open("fresh.txt", kOpenCreate | kOpenWrite | kOpenCreateFolders));
    EXPECT_FALSE(stream.Open("sub/fresh.txt", kOpenCreate | kOpenWrite | kOpenCreateFolders));
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/sub"));
    fs::permissions(testenv::TestFolder() / "Data", fs::perms::owner_write, fs::perm_options::add);

    // Marks the test folder as unwritable for the platform layer, so the literal create fails. The
    // mark is removed right after so later tests are unaffected.
    platform::SetFolderNotWritableForTests(testenv::TestFolder().string(), true);
    EXPECT_FALSE(stream.Open("TestDestinationReadibility.txt", kOpenCreate | kOpenWrite | kOpenLiteral));
    platform::SetFolderNotWritableForTests(testenv::TestFolder().string(), false);
}

TEST_F(FileStreamTest, StartupWriteTestCreatesAndDeletesItsFile) {
    fs::create_directories(testenv::TestFolder() / "Data");
    CFileStream stream;
    ASSERT_TRUE(stream.Open("TestDestinationReadibility.txt", kOpenCreate | kOpenWrite | kOpenLiteral));
    stream.Close();
    EXPECT_TRUE(fs::exists(testenv::TestFolder() / "TestDestinationReadibility.txt"));
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/TestDestinationReadibility.txt"));
    // With kOpenLiteral the current-folder file is deleted, and deleting it again returns false.
    EXPECT_TRUE(DeleteDataFile("TestDestinationReadibility.txt", kOpenLiteral));
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "TestDestinationReadibility.txt"));
    EXPECT_FALSE(DeleteDataFile("TestDestinationReadibility.txt", kOpenLiteral));

    testenv::WriteFile("Data/gone.txt", "x");
    testenv::WriteFile("gone.txt", "x");
    // Without the flag, "GONE.TXT" resolves under Data ignoring case, and only that copy is
    // removed.
    EXPECT_TRUE(DeleteDataFile("GONE.TXT", 0));
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/gone.txt"));
    EXPECT_TRUE(fs::exists(testenv::TestFolder() / "gone.txt"));
    EXPECT_FALSE(DeleteDataFile(nullptr, 0));
}

// kOpenWholeFile reads the file into memory at open time, so removing it from disk afterwards does
// not disturb the stream.
TEST_F(FileStreamTest, WholeFileIsServedFromMemory) {
    testenv::WriteFile("Data/whole.bin", "0123456789");
    CFileStream stream;
    ASSERT_TRUE(stream.Open("whole.bin", kOpenRead | kOpenWholeFile));
    EXPECT_EQ(stream.GetFlags(), kOpenRead | kOpenWholeFile);
    fs::remove(testenv::TestFolder() / "Data/whole.bin");
    stream.SetReadInPlace(true);
    // In read-in-place mode, Skip returns a pointer into the image and advances. With 7 bytes
    // left, Skip(8) returns null.
    uint8_t* at = stream.Skip(3);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::memcmp(at, "012", 3), 0);
    EXPECT_EQ(stream.Skip(8), nullptr);
    // GetMemory hands the image to the caller, who frees it with free. The stream stays open with
    // size 0, and the file on disk is gone.
    uint8_t* image = stream.GetMemory();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::memcmp(image, "0123456789", 10), 0);
    std::free(image);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(OpenAndRead("whole.bin", kOpenRead | kOpenWholeFile), "<fail>");

    // A failed open also clears the read-in-place setting.
    EXPECT_FALSE(stream.Open("x", kOpenRead | kOpenWholeFile));
    EXPECT_FALSE(stream.IsReadInPlace());
}

// 150000 bytes: 100000 patterned bytes followed by 50000 'z' characters.
TEST_F(FileStreamTest, CompressedImageRoundTrip) {
    fs::create_directories(testenv::TestFolder() / "Data");
    const std::string content = Pattern(100000) + std::string(50000, 'z');
    CFileStream stream;
    ASSERT_TRUE(stream.Open("packed.bin", kOpenCompressed | kOpenCreate | kOpenWrite));
    EXPECT_EQ(stream.Write(content.data(), static_cast<uint32_t>(content.size())),
              static_cast<uint32_t>(content.size()));
    // A compressed write collects content in memory and writes the file only on Close.
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/packed.bin"));  // only in memory until closed
    stream.Close();

    const std::string file = testenv::ReadFile("Data/packed.bin");
    ASSERT_GT(file.size(), 9u);
    // The file is one block. The marker is 1, the compressed size is the file size minus the
    // 9-byte header, and the raw size is 150000.
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file.substr(1, 4), LittleEndian32(static_cast<uint32_t>(file.size() - 9)));
    EXPECT_EQ(file.substr(5, 4), LittleEndian32(static_cast<uint32_t>(content.size())));
    std::string inflated(content.size(), '\0');
    uLongf inflatedSize = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                         reinterpret_cast<const Bytef*>(file.data() + 9), file.size() - 9),
              Z_OK);
    EXPECT_EQ(inflated, content);
    // The data equals compress2 at level 6 on the same content.
    EXPECT_EQ(file.substr(9), Deflate(content));  // level 6

    ASSERT_TRUE(stream.Open("packed.bin", kOpenCompressed | kOpenRead));
    // Reading a well-formed block keeps kOpenCompressed in the flags and starts at position 0 of
    // the inflated content.
    EXPECT_EQ(stream.GetFlags(), kOpenCompressed | kOpenRead);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(Bytes(stream), content);
}

TEST_F(FileStreamTest, CompressedWriteIsFinishedWhenTheStreamIsReopened) {
    fs::create_directories(testenv::TestFolder() / "Data");
    CFileStream stream;
    ASSERT_TRUE(stream.Open("first.bin", kOpenCompressed | kOpenCreate | kOpenWrite));
    stream.WriteText("first");
    // Opening another file on the same stream first finishes the pending compressed write, so
    // first.bin is complete.
    ASSERT_TRUE(stream.Open("second.bin", kOpenCompressed | kOpenCreate | kOpenWrite));
    stream.WriteText("second");
    stream.Close();
    EXPECT_EQ(OpenAndRead("first.bin", kOpenCompressed | kOpenRead), "first");
    EXPECT_EQ(OpenAndRead("second.bin", kOpenCompressed | kOpenRead), "second");

    ASSERT_TRUE(stream.Open("empty.bin", kOpenCompressed | kOpenCreate | kOpenWrite));
    stream.Close();
    // Even empty content is written, as a header followed by the deflate of nothing.
    EXPECT_EQ(testenv::ReadFile("Data/empty.bin").size(), 9u + Deflate("").size());
    EXPECT_EQ(OpenAndRead("empty.bin", kOpenCompressed | kOpenRead), "");

    ASSERT_TRUE(stream.Open("nowhere/lost.bin", kOpenCompressed | kOpenCreate | kOpenWrite));
    stream.WriteText("dropped");
    stream.Close();  // the target cannot be created: the content is dropped quietly
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/nowhere"));
}

// Any file that is not one well-formed block opens as a plain read. kOpenCompressed is dropped
// from the flags and the raw bytes are returned from position 0.
TEST_F(FileStreamTest, CompressedReadOfAnythingElseReadsTheFileUnchanged) {
    const std::string packed = Deflate("hello");
    const std::string good = Block(1, static_cast<int32_t>(packed.size()), 5, packed);
    std::string corrupt = good;
    // Byte 12 is the fourth byte of zlib data after the 9-byte header. Flipping bits there damages
    // the stream.
    corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
    struct Case {
        const char* what;
        std::string file;
    };
    // Each case breaks one check: a header that is too short, sizes that are zero, negative or
    // past the end, a raw size that differs from the inflated size, or data that does not inflate.
    const Case cases[] = {
        {"plain text", "plain text, not a block"},
        {"marker only", std::string(1, '\1')},
        {"short header", good.substr(0, 6)},
        {"truncated data", good.substr(0, good.size() - 3)},
        {"compressed size past the end", Block(1, 1000, 5, packed)},
        {"negative compressed size", Block(1, -5, 5, packed)},
        {"zero compressed size", Block(1, 0, 5, "")},
        {"huge raw size", Block(1, static_cast<int32_t>(packed.size()), 0x7FFFFFFF, packed)},
        {"negative raw size", Block(1, static_cast<int32_t>(packed.size()), -1, packed)},
        {"raw size too small", Block(1, static_cast<int32_t>(packed.size()), 4, packed)},
        {"raw size too large", Block(1, static_cast<int32_t>(packed.size()), 6, packed)},
        {"damaged data", corrupt},
    };
    for (const Case& c : cases) {
        testenv::WriteFile("Data/block.bin", c.file);
        CFileStream stream;
        ASSERT_TRUE(stream.Open("block.bin", kOpenCompressed | kOpenRead)) << c.what;
        EXPECT_EQ(stream.GetFlags(), kOpenRead) << c.what;
        EXPECT_EQ(stream.Tell(), 0) << c.what;
        EXPECT_EQ(Bytes(stream), c.file) << c.what;
    }
    testenv::WriteFile("Data/block.bin", good);
    EXPECT_EQ(OpenAndRead("block.bin", kOpenCompressed | kOpenRead), "hello");
    // A good block also reads correctly in whole-file mode.
    EXPECT_EQ(OpenAndRead("block.bin", kOpenCompressed | kOpenRead | kOpenWholeFile), "hello");
    EXPECT_EQ(OpenAndRead("missing.bin", kOpenCompressed | kOpenRead), "<fail>");
}

TEST_F(FileStreamTest, CompressedBlockFunctionsOnMemoryStreams) {
    // Round trips at levels 6 and 9. ReadCompressedBlock returns a malloc'd buffer and stores its
    // length in rawSize.
    for (int level : {6, 9}) {
        CFileStream stream;
        ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
        const std::string content = Pattern(70000);
        ASSERT_TRUE(WriteCompressedBlock(stream, content.data(), static_cast<uint32_t>(content.size()), level));
        stream.WriteText("after");
        stream.Seek(0);
        uint32_t rawSize = 0;
        uint8_t* raw = ReadCompressedBlock(stream, &rawSize);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), rawSize), content);
        std::free(raw);
        char after[5];
        // The reader stops right after the block's data, so the bytes written after the block
        // follow directly.
        EXPECT_EQ(stream.Read(after, 5), 5u);  // the block ends where its data ends
        EXPECT_EQ(std::string(after, 5), "after");
    }
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    // With level 42, WriteCompressedBlock returns false but still writes a header claiming 0
    // compressed bytes and 1 raw byte, with no data.
    EXPECT_FALSE(WriteCompressedBlock(stream, "x", 1, 42));  // a level zlib refuses: an empty block
    EXPECT_EQ(Bytes(stream), Block(1, 0, 1, ""));
    stream.Seek(0);
    uint32_t rawSize = 99;
    // Reading that block back returns null and leaves rawSize at 99.
    EXPECT_EQ(ReadCompressedBlock(stream, &rawSize), nullptr);
    EXPECT_EQ(rawSize, 99u);
}

// Indent writes a tab at once and raises the level. WriteLine writes its text, a CRLF, then one
// tab per level for the next line. Unindent lowers the level and steps back over one tab, so the
// next text replaces it. At level 0 Unindent does nothing, which Tell confirms.
TEST_F(FileStreamTest, TextWriterUsesCrLfAndTabs) {
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenWrite));
    stream.Unindent();  // level 0: nothing written, nothing moved
    EXPECT_EQ(stream.Tell(), 0);
    stream.Indent();
    stream.WriteLine("a");
    stream.Unindent();
    stream.WriteLine("b");
    EXPECT_EQ(Bytes(stream), "\ta\r\nb\r\n");

    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenWrite));
    // Traced: "Object {" plus Indent's tab, CRLF and one tab, "Name = x" plus a tab, CRLF and two
    // tabs, then "deep". Two Unindents back over both tabs before "}".
    stream.WriteText("Object {");
    stream.Indent();
    stream.WriteLine(nullptr);
    stream.WriteText("Name = x");
    stream.Indent();
    stream.WriteLine(nullptr);
    stream.WriteLine("deep");
    stream.Unindent();
    stream.Unindent();
    stream.WriteLine("}");
    EXPECT_EQ(stream.GetIndentLevel(), 0u);
    EXPECT_EQ(Bytes(stream), "Object {\t\r\n\tName = x\t\r\n\t\tdeep\r\n}\r\n");
}

// The indent level belongs to the stream, so Attach keeps it. WriteLine therefore ends "x" with
// CRLF and one tab.
TEST_F(FileStreamTest, IndentLevelIsKeptAcrossOpens) {
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenWrite));
    stream.Indent();
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenWrite));
    stream.WriteLine("x");
    EXPECT_EQ(Bytes(stream), "x\r\n\t");
}

TEST_F(FileStreamTest, TypedHelpersAreLittleEndian) {
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    // The writers chain. WriteInt8(0x1AB) keeps only the low byte, AB. 1.0 is the IEEE double
    // 3FF0000000000000 stored low byte first. 0xFFFFFFFFu writes the same bytes as -1.
    stream.WriteInt32(0x12345678).WriteInt32(-2).WriteInt8(0x1AB).WriteInt64(0x0102030405060708LL);
    stream.WriteDouble(1.0).WriteInt32(0xFFFFFFFFu);
    stream.WriteByte(0x80);
    const std::string expected = std::string("\x78\x56\x34\x12", 4) + std::string("\xFE\xFF\xFF\xFF", 4) + "\xAB" +
                                 std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) +
                                 std::string("\0\0\0\0\0\0\xF0\x3F", 8) + std::string("\xFF\xFF\xFF\xFF", 4) + "\x80";
    EXPECT_EQ(Bytes(stream), expected);

    stream.Seek(0);
    int32_t a = 0;
    int32_t b = 0;
    uint8_t c = 0;
    int64_t d = 0;
    double e = 0;
    uint32_t f = 0;
    int8_t g = 0;
    // ReadInt8 into an int8_t turns 0x80 into -128.
    stream.ReadInt32(a).ReadInt32(b).ReadInt8(c).ReadInt64(d).ReadDouble(e).ReadInt32(f).ReadInt8(g);
    EXPECT_EQ(a, 0x12345678);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0xAB);
    EXPECT_EQ(d, 0x0102030405060708LL);
    EXPECT_EQ(e, 1.0);
    EXPECT_EQ(f, 0xFFFFFFFFu);
    EXPECT_EQ(g, -128);

    // With 3 bytes left, ReadInt32 cannot read a whole value and leaves the variable at 5.
    stream.Seek(stream.GetSize() - 3);
    int32_t untouched = 5;
    stream.ReadInt32(untouched);  // only 3 bytes left
    EXPECT_EQ(untouched, 5);
}

TEST_F(FileStreamTest, LengthPrefixedStrings) {
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    // Each string is a 32-bit count followed by its bytes, with no terminator. Null and "" both
    // write a count of 0, giving 17 bytes in all.
    stream.WriteString("hello");
    stream.WriteString(nullptr);
    stream.WriteString("");
    EXPECT_EQ(Bytes(stream), std::string("\5\0\0\0hello\0\0\0\0\0\0\0\0", 17));

    stream.Seek(0);
    char text[16] = "untouched";
    // A successful ReadString sets errno to 0.
    stream.ReadString(text, sizeof text);
    EXPECT_EQ(errno, 0);
    EXPECT_STREQ(text, "hello");
    stream.ReadString(text, sizeof text);
    EXPECT_EQ(errno, 0);
    EXPECT_STREQ(text, "");

    stream.Seek(0);
    char small[5] = "keep";
    // "hello" needs 6 bytes with its terminator, but the buffer has 5. The result is ERANGE and an
    // untouched buffer.
    stream.ReadString(small, sizeof small);  // "hello" needs 6 bytes
    EXPECT_EQ(errno, ERANGE);
    EXPECT_STREQ(small, "keep");

    stream.Seek(0);
    CString string;
    EXPECT_TRUE(stream.ReadString(&string));
    EXPECT_STREQ(string.GetText(), "hello");

    stream.Seek(0);
    // ReadAllocString takes a malloc'd pointer, here 3 bytes, too small for "hello". It leaves a
    // pointer the caller frees once, here at the end.
    char* alloc = static_cast<char*>(std::malloc(3));
    EXPECT_TRUE(stream.ReadAllocString(&alloc));
    EXPECT_STREQ(alloc, "hello");
    EXPECT_TRUE(stream.ReadAllocString(&alloc));
    EXPECT_STREQ(alloc, "");
    std::free(alloc);
}

TEST_F(FileStreamTest, AbsurdStringCountsAreRefused) {
    // Only 5 bytes follow each count, so 6 is too many, and the larger and negative counts are
    // refused too. errno becomes ERANGE and the buffer is untouched.
    for (int32_t count : {6, 1000000, 0x7FFFFFFF, -1, static_cast<int32_t>(0x80000000u)}) {
        CFileStream stream;
        ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
        stream.WriteInt32(count);
        stream.WriteText("abcde");
        stream.Seek(0);
        char text[16] = "untouched";
        stream.ReadString(text, sizeof text);
        EXPECT_EQ(errno, ERANGE) << count;
        EXPECT_STREQ(text, "untouched") << count;
        // The position stays just past the 4-byte count, so none of the text is consumed.
        EXPECT_EQ(stream.Tell(), 4) << count;  // nothing read after the count

        stream.Seek(0);
        CString string("old");
        EXPECT_FALSE(stream.ReadString(&string));
        EXPECT_EQ(errno, ERANGE);

        stream.Seek(0);
        char* alloc = nullptr;
        // ReadAllocString returns false but still leaves an allocated empty string that must be
        // freed.
        EXPECT_FALSE(stream.ReadAllocString(&alloc)) << count;
        EXPECT_EQ(errno, ERANGE);
        ASSERT_NE(alloc, nullptr);
        EXPECT_STREQ(alloc, "");
        std::free(alloc);
    }
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    // Two bytes cannot form a count, which is also reported as ERANGE.
    stream.WriteText("ab");  // not even a whole count
    stream.Seek(0);
    char text[4] = "old";
    stream.ReadString(text, sizeof text);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_STREQ(text, "old");
}

TEST_F(FileStreamTest, StreamLineReaders) {
    // ReadLine strips the CRLF. ReadNonBlankLine skips empty lines and lines of only spaces and
    // tabs, and returns false at the end.
    testenv::WriteFile("Data/lines.txt", "first\r\n\t \r\n\r\nsecond\r\n  \r\n");
    CFileStream stream;
    ASSERT_TRUE(stream.Open("lines.txt", kOpenRead));
    char line[32];
    ASSERT_TRUE(stream.ReadLine(line, sizeof line));
    EXPECT_STREQ(line, "first");
    ASSERT_TRUE(stream.ReadNonBlankLine(line, sizeof line));
    EXPECT_STREQ(line, "second");
    EXPECT_FALSE(stream.ReadNonBlankLine(line, sizeof line));

    // The same lines read the same way from a whole-file image.
    ASSERT_TRUE(stream.Open("lines.txt", kOpenRead | kOpenWholeFile));
    ASSERT_TRUE(stream.ReadNonBlankLine(line, sizeof line));
    EXPECT_STREQ(line, "first");
    ASSERT_TRUE(stream.ReadNonBlankLine(line, sizeof line));
    EXPECT_STREQ(line, "second");
    EXPECT_FALSE(stream.ReadNonBlankLine(line, sizeof line));
}

TEST_F(FileStreamTest, CopyToAndContentEquals) {
    fs::create_directories(testenv::TestFolder() / "Data");
    const std::string content = Pattern(1200000);
    CFileStream source;
    ASSERT_TRUE(source.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    source.Write(content.data(), static_cast<uint32_t>(content.size()));
    CFileStream target;
    ASSERT_TRUE(target.Open("copy.bin", kOpenCreate | kOpenWrite | kOpenRead));
    g_progress.clear();
    // 1,200,000 bytes are copied. The callback receives 0 and 0, then 524288 and 1048576 as
    // fractions of 1200000, then 1.
    EXPECT_TRUE(source.CopyTo(target, RecordProgress));
    const std::vector<float> expected = {0.0f, 0.0f, 524288.0f / 1200000.0f, 1048576.0f / 1200000.0f, 1.0f};
    EXPECT_EQ(g_progress, expected);
    EXPECT_TRUE(source.ContentEquals(target));
    EXPECT_TRUE(target.ContentEquals(source));

    // Changing one byte at 1100000 makes the contents differ. A shorter target differs as well.
    target.Seek(1100000);
    target.WriteByte(static_cast<uint8_t>(content[1100000] ^ 1));
    EXPECT_FALSE(source.ContentEquals(target));
    target.SetSize(10);
    EXPECT_FALSE(source.ContentEquals(target));
    target.Close();
    // SetSize(10) truncated the file on disk to the first 10 bytes.
    EXPECT_EQ(testenv::ReadFile("Data/copy.bin"), content.substr(0, 10));

    CFileStream empty1;
    CFileStream empty2;
    ASSERT_TRUE(empty1.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead));
    ASSERT_TRUE(empty2.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead));
    EXPECT_TRUE(empty1.ContentEquals(empty2));
    g_progress.clear();
    EXPECT_TRUE(empty1.CopyTo(empty2, RecordProgress));
    // An empty copy reports only 0 and 1.
    EXPECT_EQ(g_progress, (std::vector<float>{0.0f, 1.0f}));
}

// Source and target names each resolve by the open rules under their own flags. A missing source
// fails without creating the target, and so does a target folder that does not exist.
TEST_F(FileStreamTest, CopyDataFileCopiesByTheNameRules) {
    testenv::WriteFile("Data/from.txt", "copied text");
    EXPECT_TRUE(CopyDataFile("from.txt", 0, "to.txt", 0));
    EXPECT_EQ(testenv::ReadFile("Data/to.txt"), "copied text");
    EXPECT_TRUE(CopyDataFile("from.txt", 0, "literal.txt", kOpenLiteral));
    EXPECT_EQ(testenv::ReadFile("literal.txt"), "copied text");
    EXPECT_FALSE(CopyDataFile("missing.txt", 0, "to2.txt", 0));
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/to2.txt"));
    EXPECT_FALSE(CopyDataFile("from.txt", 0, "no/folder/to.txt", 0));
}

TEST_F(FileStreamTest, MoveBytesShiftsAStretchDown) {
    const std::string content = Pattern(150000);
    testenv::WriteFile("Data/move.bin", content);
    CFileStream stream;
    ASSERT_TRUE(stream.Open("move.bin", kOpenRead | kOpenWrite));
    // MoveBytes(to, from, count) copies count bytes from offset from down to offset to. A
    // destination above the source is refused. An equal offset or a zero count succeeds and leaves
    // the file unchanged.
    EXPECT_FALSE(stream.MoveBytes(10, 5, 3));  // upwards is refused
    EXPECT_TRUE(stream.MoveBytes(7, 7, 100));
    EXPECT_TRUE(stream.MoveBytes(0, 7, 0));
    EXPECT_EQ(testenv::ReadFile("Data/move.bin"), content);

    // 140000 bytes from offset 1000 move to offset 100. The rest of the file, size included, stays
    // as it was.
    EXPECT_TRUE(stream.MoveBytes(100, 1000, 140000));
    stream.Close();
    std::string expected = content;
    expected.replace(100, 140000, content.substr(1000, 140000));
    EXPECT_EQ(testenv::ReadFile("Data/move.bin"), expected);

    ASSERT_TRUE(stream.Open("move.bin", kOpenRead | kOpenWrite));
    // The range 149000 plus 5000 exceeds the 150000 bytes, so it is refused.
    EXPECT_FALSE(stream.MoveBytes(0, 149000, 5000));  // runs past the end
}

TEST_F(FileStreamTest, BufferOpenedByItsNameBelongsToTheStream) {
    auto* memory = new CMemoryFileBuf;
    memory->Write("in memory", 9);
    memory->Seek(0);
    CString name;
    // MakeName writes into name a name that stands for this memory buffer, the same name used when
    // opening it below.
    CFileBuf::MakeName(memory, &name, "sound.wav");
    {
        CFileStream stream;
        // Opening by that name hands the buffer itself to the stream, which deletes it when the
        // stream goes out of scope.
        ASSERT_TRUE(stream.Open(name, kOpenRead));
        EXPECT_EQ(stream.GetBuffer(), memory);
        EXPECT_EQ(Bytes(stream), "in memory");
        EXPECT_EQ(CFileBuf::FromName(name), nullptr);  // taken: the name works once
    }
    CFileBuf::DeleteNamed(name);  // the stream already deleted it; nothing happens

    // A real file whose path has that form is opened from disk like any other. The stale buffer
    // name fails once its buffer is gone.
    testenv::WriteFile("Data/~CFileBuf 0x12345678/x", "a file of that name");
    EXPECT_EQ(OpenAndRead("~CFileBuf 0x12345678/x", kOpenRead), "a file of that name");
    EXPECT_EQ(OpenAndRead(name, kOpenRead), "<fail>");
}

TEST_F(FileStreamTest, AttachTakesOverTheBuffer) {
    CFileStream stream;
    // Attach clears read-in-place and sets the flags exactly as given.
    stream.SetReadInPlace(true);
    auto owned = std::make_unique<CMemoryFileBuf>();
    CMemoryFileBuf* memory = owned.get();
    ASSERT_TRUE(stream.Attach(std::move(owned), kOpenRead | kOpenWrite));
    EXPECT_FALSE(stream.IsReadInPlace());
    EXPECT_EQ(stream.GetFlags(), kOpenRead | kOpenWrite);
    // The same buffer again is kept, not deleted.
    ASSERT_TRUE(stream.Attach(std::unique_ptr<CFileBuf>(memory), kOpenRead));
    EXPECT_EQ(stream.GetBuffer(), memory);
    stream.WriteText("ok");
    EXPECT_EQ(Bytes(stream), "ok");
    // A null buffer is refused and the stream keeps its current buffer, still open.
    EXPECT_FALSE(stream.Attach(nullptr, kOpenRead));
    EXPECT_TRUE(stream.IsOpen());
}

TEST_F(FileStreamTest, LoadFileToMemoryHoldsTheWholeFile) {
    testenv::WriteFile("Data/load.bin", "loaded");
    // The returned buffer holds the whole file and is positioned at 0. A missing file gives null.
    const std::unique_ptr<CMemoryFileBuf> memory = LoadFileToMemory("load.bin", kOpenRead);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->Tell(), 0);
    EXPECT_EQ(memory->GetSize(), 6);
    EXPECT_EQ(std::memcmp(memory->GetData(), "loaded", 6), 0);
    EXPECT_EQ(LoadFileToMemory("missing.bin", kOpenRead), nullptr);
}

TEST_F(FileStreamTest, StreamsLiveOnThePool) {
    testenv::WriteFile("Data/pool.txt", "pooled");
    // A stream made with new reads its file and is destroyed with delete while still open.
    auto* stream = new CFileStream;
    ASSERT_TRUE(stream->Open("pool.txt", kOpenRead));
    EXPECT_EQ(Bytes(*stream), "pooled");
    delete stream;
}

// This test has no fixture, so it uses a memory stream and touches no data folder.
TEST(FileStreamLineTest, NonBlankLinesIntoStringsOfAnyLength) {
    const std::string longLine(70000, 'L');
    // CRLF, LF, CR and LFCR each end a line, and lines of only whitespace are skipped. The
    // 70000-character line is longer than 65535 and comes back whole. "last" has no terminator and
    // is still returned.
    const std::string text = "\r\n  \t\r\nfirst\r\n\n\rsecond\n\rthird\r" + longLine + "\n \t \nlast";
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
    stream.Write(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_TRUE(stream.Seek(0));
    CString line;
    std::vector<std::string> lines;
    while (stream.ReadNonBlankLine(&line)) {
        lines.emplace_back(line.GetText());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", longLine, "last"}));
    CFileStream closed;
    // A closed stream yields no line.
    EXPECT_FALSE(closed.ReadNonBlankLine(&line));
}
