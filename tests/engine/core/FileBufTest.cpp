/*
 * Exercises the two buffer kinds. CMemoryFileBuf holds an image in malloc'd memory that it takes
 * over, and CFileBuf reads a file opened from disk; both sit behind the same read, seek, line and
 * checksum calls. The tests cover the memory growth rule, reads and writes around the end, handing
 * the image in and out, and the two line readers, which split endings differently. They also cover
 * the whole-content CRC-32 and the registry that maps a buffer to a text name and back.
 */
#include "engine/core/FileBuf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "tests/support/TestEnvironment.h"

namespace {

uint8_t* HeapCopy(const std::string& bytes) {
    // malloc is used because detached images are released with std::free. The spare byte keeps the
    // request above zero for empty input.
    auto* data = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(data, bytes.data(), bytes.size());
    return data;
}

// Every line a reader gives, then "<end>" and the position where it stopped.
std::vector<std::string> ReadAllLines(CFileBuf& buffer, uint32_t size = 64) {
    std::vector<std::string> lines;
    // A line longer than the buffer makes ReadLine fail, which ends the loop just as the end of
    // data does.
    std::vector<char> line(size);
    while (buffer.ReadLine(line.data(), size)) {
        lines.emplace_back(line.data());
    }
    lines.push_back("<end at " + std::to_string(buffer.Tell()) + ">");
    return lines;
}

}  // namespace

TEST(FileBufTest, MemoryBufferGrowsByHalfAtLeastFourBytes) {
    CMemoryFileBuf buffer;
    EXPECT_EQ(buffer.Write("a", 1), 1u);
    // Only one byte is needed, yet four are allocated.
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    EXPECT_EQ(buffer.Write("bcde", 4), 4u);
    EXPECT_EQ(buffer.GetCapacity(), 8u);  // largest of 5, 4 + 2 and 4 + 4
    EXPECT_EQ(buffer.GetSize(), 5);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "abcde", 5), 0);  // the bytes written before a growth stay

    CMemoryFileBuf hundred;
    ASSERT_TRUE(hundred.Reserve(100));
    EXPECT_EQ(hundred.GetCapacity(), 100u);
    // 101 needs growth: 100 + 50 beats both 101 and 100 + 4, giving 150. For 1000, the request
    // itself is the largest.
    ASSERT_TRUE(hundred.Reserve(101));
    EXPECT_EQ(hundred.GetCapacity(), 150u);
    ASSERT_TRUE(hundred.Reserve(1000));
    EXPECT_EQ(hundred.GetCapacity(), 1000u);
}

TEST(FileBufTest, MemoryReadsStopAtTheEndAndWritesPastItFillWithZeros) {
    CMemoryFileBuf buffer;
    buffer.Write("abc", 3);
    char out[8] = {};
    EXPECT_EQ(buffer.Read(out, 8), 0u);  // at the end
    ASSERT_TRUE(buffer.Seek(1));
    EXPECT_EQ(buffer.Read(out, 8), 2u);
    EXPECT_EQ(std::string(out, 2), "bc");
    // Seeking past the end is allowed. Reads there give nothing, and a write first fills the gap
    // with zeros.
    ASSERT_TRUE(buffer.Seek(10));
    EXPECT_EQ(buffer.Read(out, 8), 0u);  // past the end
    EXPECT_EQ(buffer.Write("z", 1), 1u);
    ASSERT_EQ(buffer.GetSize(), 11);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "abc\0\0\0\0\0\0\0z", 11), 0);
    EXPECT_FALSE(buffer.Seek(-1));
    // A seek before the start fails and leaves the position at 11.
    EXPECT_FALSE(buffer.SeekRelative(-12));
    EXPECT_EQ(buffer.Tell(), 11);
    EXPECT_TRUE(buffer.SeekRelative(-11));
    EXPECT_EQ(buffer.Tell(), 0);
}

TEST(FileBufTest, SkipAndDetachHandOutTheImage) {
    CMemoryFileBuf buffer(HeapCopy("0123456789"), 10);
    // Skip returns a pointer to the bytes at the position and moves past them.
    uint8_t* at = buffer.Skip(4);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::memcmp(at, "0123", 4), 0);
    EXPECT_EQ(buffer.Tell(), 4);
    EXPECT_EQ(buffer.Skip(7), nullptr);  // more than is left: no pointer, no move
    EXPECT_EQ(buffer.Tell(), 4);
    // Asking for exactly the six remaining bytes is allowed.
    EXPECT_NE(buffer.Skip(6), nullptr);
    EXPECT_EQ(buffer.Tell(), 10);

    // The caller now owns the image and frees it. The buffer is left empty, so a second detach
    // gives null.
    uint8_t* bytes = buffer.DetachMemory();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "0123456789", 10), 0);
    std::free(bytes);
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.DetachMemory(), nullptr);

    // An unopened disk buffer has no image and reports position -1.
    CFileBuf disk;
    EXPECT_EQ(disk.Skip(1), nullptr);
    EXPECT_EQ(disk.DetachMemory(), nullptr);
    EXPECT_EQ(disk.Tell(), -1);
    EXPECT_EQ(disk.GetSize(), 0);
}

TEST(FileBufTest, EqualsCopyFromAndTakeOver) {
    CMemoryFileBuf a(HeapCopy("same"), 4);
    CMemoryFileBuf b;
    EXPECT_FALSE(a.Equals(b));  // b holds no bytes
    b.CopyFrom(a);
    EXPECT_TRUE(a.Equals(b));
    // CopyFrom leaves the copy positioned at the end of the copied bytes.
    EXPECT_EQ(b.Tell(), 4);
    b.TakeOver(HeapCopy("other"), 5);
    EXPECT_FALSE(a.Equals(b));
    // TakeOver adopts the new malloc'd image and rewinds to position 0.
    EXPECT_EQ(b.Tell(), 0);
    EXPECT_EQ(b.GetSize(), 5);
    CMemoryFileBuf empty1;
    CMemoryFileBuf empty2;
    // Even two empty buffers compare unequal.
    EXPECT_FALSE(empty1.Equals(empty2));
}

TEST(FileBufTest, LineReadersOnMemoryAndDisk) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> memoryLines;
        std::vector<std::string> fileLines;
    };
    // Each case lists both readers' lines and stop position. The memory reader returns a final
    // unterminated line and gives an empty line for LF CR, CR CR LF and CR LF LF. The file reader
    // drops an unterminated last line and reads those pairs as one ending.
    const Case cases[] = {
        {"CR LF then unterminated", "a\r\nb", {"a", "b", "<end at 4>"}, {"a", "<end at 3>"}},
        {"CR alone", "a\rb\r", {"a", "b", "<end at 4>"}, {"a", "b", "<end at 4>"}},
        {"LF alone", "a\nb\n", {"a", "b", "<end at 4>"}, {"a", "b", "<end at 4>"}},
        {"LF CR", "a\n\rb\n", {"a", "", "b", "<end at 5>"}, {"a", "b", "<end at 5>"}},
        {"CR CR LF", "x\r\r\ny\n", {"x", "", "y", "<end at 6>"}, {"x", "y", "<end at 6>"}},
        {"CR LF LF", "x\r\n\ny\n", {"x", "", "y", "<end at 6>"}, {"x", "y", "<end at 6>"}},
        {"LF LF", "x\n\ny", {"x", "", "y", "<end at 4>"}, {"x", "", "<end at 3>"}},
        {"LF LF terminated", "x\n\ny\r\n", {"x", "", "y", "<end at 6>"}, {"x", "", "y", "<end at 6>"}},
        {"empty", "", {"<end at 0>"}, {"<end at 0>"}},
    };
    for (const Case& c : cases) {
        CMemoryFileBuf memory(HeapCopy(c.bytes), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(ReadAllLines(memory), c.memoryLines) << c.name;

        testenv::WriteFile("lines.txt", c.bytes);
        CFileBuf file;
        ASSERT_TRUE(file.Open("lines.txt", kOpenRead | kOpenLiteral));
        EXPECT_EQ(ReadAllLines(file), c.fileLines) << c.name;
    }
}

TEST(FileBufTest, LineThatDoesNotFitFailsWithoutMoving) {
    const std::string bytes = "12345678\r\nab\r\n";
    // A buffer of 10 holds lines of up to 8 characters in both readers.
    CMemoryFileBuf memory(HeapCopy(bytes), static_cast<uint32_t>(bytes.size()));
    char line[16];
    // 9 bytes cannot hold 8 characters, so the read fails and leaves position 0, allowing a retry
    // with a larger buffer.
    EXPECT_FALSE(memory.ReadLine(line, 9));
    EXPECT_EQ(memory.Tell(), 0);
    EXPECT_TRUE(memory.ReadLine(line, 10));
    EXPECT_STREQ(line, "12345678");

    testenv::WriteFile("long.txt", "123456789\r\nab\r\n");
    CFileBuf file;
    ASSERT_TRUE(file.Open("long.txt", kOpenRead));
    // By the same rule, the 9-character line needs 11 bytes in the disk reader, so 10 fails
    // without moving.
    EXPECT_FALSE(file.ReadLine(line, 10));
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_TRUE(file.ReadLine(line, 12));
    EXPECT_STREQ(line, "123456789");
    // A zero size or a null buffer also fails.
    EXPECT_FALSE(file.ReadLine(line, 0));
    EXPECT_FALSE(file.ReadLine(nullptr, 10));
}

TEST(FileBufTest, FileLineReaderStopsAtAZeroByte) {
    testenv::WriteFile("zero.txt", std::string("ab\0c\r\n", 6));
    CFileBuf file;
    ASSERT_TRUE(file.Open("zero.txt", kOpenRead));
    char line[16];
    // The zero byte comes before the line end, so the whole line fails and the position stays at
    // 0.
    EXPECT_FALSE(file.ReadLine(line, sizeof line));
    EXPECT_EQ(file.Tell(), 0);
}

TEST(FileBufTest, ComputeCrc32CoversTheWholeContent) {
    CMemoryFileBuf memory(HeapCopy("123456789"), 9);
    // The checksum covers all nine bytes even after seeking to 5, and leaves the position at the
    // end.
    memory.Seek(5);
    EXPECT_EQ(memory.ComputeCrc32(), 0xCBF43926u);
    EXPECT_EQ(memory.Tell(), 9);

    // 200000 bytes of a repeating i * 7 pattern are compared with the same image held in memory.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7);
    }
    testenv::WriteFile("big.bin", big);
    CFileBuf file;
    ASSERT_TRUE(file.Open("big.bin", kOpenRead));
    CMemoryFileBuf copy(HeapCopy(big), static_cast<uint32_t>(big.size()));
    EXPECT_EQ(file.ComputeCrc32(), copy.ComputeCrc32());
    EXPECT_EQ(file.Tell(), 200000);
    // An empty buffer gives 0, the CRC-32 of no bytes.
    EXPECT_EQ(CMemoryFileBuf().ComputeCrc32(), 0u);
}

TEST(FileBufTest, NamesFindLiveBuffersOnly) {
    auto* buffer = new CMemoryFileBuf;
    CString name;
    CFileBuf::MakeName(buffer, &name, "sound.wav");
    const std::string text = name.GetText();
    ASSERT_EQ(text.rfind("~CFileBuf 0x", 0), 0u);
    // The length is 12 for the prefix, 8 hex digits, the slash and the 9 characters of sound.wav;
    // the digits are uppercase.
    ASSERT_EQ(text.size(), 12u + 8u + 1u + 9u);
    EXPECT_EQ(text.substr(20), "/sound.wav");
    for (char c : text.substr(12, 8)) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
    }
    EXPECT_EQ(CFileBuf::FromName(text.c_str()), buffer);

    std::string lower = text;
    for (size_t i = 12; i < 20; ++i) {
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    }
    // FromName accepts the hex digits in lowercase too.
    EXPECT_EQ(CFileBuf::FromName(lower.c_str()), buffer);

    CString again;
    CFileBuf::MakeName(buffer, &again, "other");
    EXPECT_EQ(std::string(again.GetText()).substr(0, 20), text.substr(0, 20));  // one id per buffer

    EXPECT_EQ(CFileBuf::FromName("~CFileBuf 0x0000000"), nullptr);     // too short
    EXPECT_EQ(CFileBuf::FromName("~CFileBuf 0x00000000/x"), nullptr);  // id 0
    EXPECT_EQ(CFileBuf::FromName("~CFileBuf 0xFFFFFFFF/x"), nullptr);  // no such buffer
    EXPECT_EQ(CFileBuf::FromName("~CFileBuf 0xG0000000/x"), nullptr);  // not hexadecimal
    EXPECT_EQ(CFileBuf::FromName("sound.wav"), nullptr);
    EXPECT_EQ(CFileBuf::FromName(nullptr), nullptr);

    // DeleteNamed ignores text that is not a name. For a live name, it drops the buffer, so the
    // name no longer resolves.
    CFileBuf::DeleteNamed("not a name");
    CFileBuf::DeleteNamed(text.c_str());
    EXPECT_EQ(CFileBuf::FromName(text.c_str()), nullptr);
    CFileBuf::DeleteNamed(text.c_str());  // a stale name is ignored

    auto* dropped = new CMemoryFileBuf;
    CString droppedName;
    CFileBuf::MakeName(dropped, &droppedName, "x");
    // Deleting the buffer directly also makes its name stop resolving.
    delete dropped;
    EXPECT_EQ(CFileBuf::FromName(droppedName), nullptr);
}
