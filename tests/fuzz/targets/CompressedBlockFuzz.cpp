// Compressed memory blocks: blocks read one after another from a memory stream, and a file opened
// as one compressed image.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzCompressedBlock(const uint8_t* data, size_t size) {
    {
        // Copying into a buffer of size + 1 bytes keeps the allocation request above zero even
        // when the input is empty.
        auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
        if (size != 0) {
            std::memcpy(copy, data, size);
        }
        CFileStream stream;
        (void)stream.Attach(std::make_unique<CMemoryFileBuf>(copy, static_cast<uint32_t>(size)), kOpenRead);
        // At most eight blocks are read back to back from the same stream, stopping at the first
        // null result. The two-block seed, for example, ends on the third read. Each block that is
        // returned is freed with std::free.
        for (int i = 0; i < 8; ++i) {
            uint32_t rawSize = 0;
            uint8_t* bytes = ReadCompressedBlock(stream, &rawSize);
            if (bytes == nullptr) {
                break;
            }
            std::free(bytes);
        }
    }
    // The same bytes are written to a file and opened as one compressed image.
    const std::string path = fuzz::WriteFile("image.z", data, size);
    CFileStream image;
    if (image.Open(path.c_str(), kOpenRead | kOpenCompressed | kOpenLiteral)) {
        uint8_t chunk[256];
        // Reading continues in 256-byte chunks until a read comes up short, which happens at the
        // end of the image or on a failure.
        while (image.Read(chunk, sizeof chunk) == sizeof chunk) {
        }
        char line[64];
        (void)image.Seek(0);
        (void)image.ReadLine(line, sizeof line);
    }
}

// Writes one block at the given level into an in-memory stream, then reads the whole stream back
// out as the seed's bytes.
std::string Compressed(const std::string& content, int level) {
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite);
    (void)WriteCompressedBlock(stream, content.data(), static_cast<uint32_t>(content.size()), level);
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The seeds are an empty block, text, 5000 repeated bytes at level 9, and two blocks joined at
// levels 1 and 0, so the read loop gets past the first block.
std::vector<std::string> CompressedBlockSeeds() {
    const std::string text = "a line of text\r\nanother line of text\r\n";
    return {
        Compressed("", 6),
        Compressed(text, 6),
        Compressed(std::string(5000, 'z'), 9),
        Compressed(text, 1) + Compressed("second block", 0),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("compressed-block", FuzzCompressedBlock, CompressedBlockSeeds);
