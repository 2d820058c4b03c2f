// The typed stream readers: the input is its own script, each byte read choosing the next reader
// (integers, doubles, length-prefixed strings in every form, lines, skips and seeks), over a
// memory image and over the same bytes as a disk file read whole.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// op % 13 picks the reader: cases 0 to 11 are explicit and 12 falls to the default. Results are
// ignored; each read only has to stay inside the stream.
void ReadOne(CFileStream& stream, uint8_t op) {
    switch (op % 13) {
        case 0: {
            int32_t value = 0;
            stream.ReadInt32(value);
            break;
        }
        case 1: {
            int64_t value = 0;
            stream.ReadInt64(value);
            break;
        }
        case 2: {
            double value = 0;
            stream.ReadDouble(value);
            break;
        }
        case 3: {
            // The fixed buffers of 16, 32 and 8 bytes are shorter than many length prefixes or
            // lines, so cutting to the buffer size is exercised.
            char text[16];
            stream.ReadString(text, sizeof text);
            break;
        }
        case 4: {
            CString text;
            (void)stream.ReadString(&text);
            break;
        }
        case 5: {
            char* text = nullptr;
            (void)stream.ReadAllocString(&text);
            std::free(text);
            break;
        }
        case 6: {
            char line[32];
            (void)stream.ReadLine(line, sizeof line);
            break;
        }
        case 7: {
            char line[8];
            (void)stream.ReadNonBlankLine(line, sizeof line);
            break;
        }
        case 8: {
            // The count is a single byte, so a skip moves at most 255 bytes.
            uint8_t count = 0;
            stream.ReadInt8(count);
            (void)stream.Skip(count);
            break;
        }
        case 9: {
            int32_t offset = 0;
            stream.ReadInt32(offset);
            (void)stream.SeekRelative(offset % 64);
            break;
        }
        case 10: {
            uint8_t buffer[7];
            (void)stream.Read(buffer, sizeof buffer);
            break;
        }
        case 11: {
            int8_t value = 0;
            stream.ReadInt8(value);
            break;
        }
        default: {
            uint32_t value = 0;
            stream.ReadInt32(value);
            break;
        }
    }
}

// Each step uses one byte as the op and then runs that reader. The loop stops at the end of the
// stream or after 256 steps, whichever comes first.
void RunScript(CFileStream& stream) {
    for (int steps = 0; steps < 256 && stream.Tell() < stream.GetSize(); ++steps) {
        uint8_t op = 0;
        stream.ReadInt8(op);
        ReadOne(stream, op);
    }
}

void FuzzStreamReaders(const uint8_t* data, size_t size) {
    for (bool inPlace : {false, true}) {
        // The extra byte keeps malloc from being asked for zero. The copy is skipped for empty
        // input.
        auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
        if (size != 0) {
            std::memcpy(copy, data, size);
        }
        CFileStream stream;
        (void)stream.Attach(std::make_unique<CMemoryFileBuf>(copy, static_cast<uint32_t>(size)), kOpenRead);
        // The same script runs once copying and once with in-place reading.
        stream.SetReadInPlace(inPlace);
        RunScript(stream);
    }
    const std::string path = fuzz::WriteFile("stream.bin", data, size);
    // The file is read twice, once plainly and once with kOpenWholeFile.
    for (uint32_t extra : {0u, kOpenWholeFile}) {
        CFileStream file;
        if (file.Open(path.c_str(), kOpenRead | kOpenLiteral | extra)) {
            RunScript(file);
        }
    }
}

std::vector<std::string> StreamReadersSeeds() {
    std::string strings;
    // Ops 3, 4 and 5 each get a four-byte length of 5 followed by "hello", so all three string
    // forms read the same prefixed text.
    for (uint8_t op : {3, 4, 5}) {
        strings += static_cast<char>(op);
        strings += std::string("\x05\x00\x00\x00hello", 9);
    }
    // In the last seed, op 8 skips "abc" and op 9 reads -4, which moves Tell from 10 back to 6.
    // The byte 0xfc there becomes the next op (252 % 13 = 5), so the script reads itself again.
    return {
        std::string("\x00\x01\x02\x03\x04", 5),
        strings,
        "\x06line one\r\n\x07\r\n\r\nline two\n",
        std::string("\x0c\xff\xff\xff\x7f\x01\x00\x00\x00\x00\x00\x00\xf0\x3f", 14),
        std::string("\x08\x03"
                    "abc\x09\xfc\xff\xff\xff\x0a",
                    11),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("stream-readers", FuzzStreamReaders, StreamReadersSeeds);
