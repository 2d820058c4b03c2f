// The TGA loader of frames: one shared read buffer, uncompressed files turned into run-length ones
// on their first load, then the load steps.
#include <algorithm>
#include <memory>
#include <span>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/TgaImage.h"
#include "platform/MessageBox.h"

namespace {

constexpr uint32_t kLeastBuffer = 65536;

// The read buffer every TGA load uses; a load inside another would overwrite it.
struct TgaReadBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t capacity = 0;
    bool inUse = false;
};

TgaReadBuffer& ReadBuffer() {
    static TgaReadBuffer buffer;
    return buffer;
}

// Marks the buffer in use for one load.
class CReadBufferUse {
public:
    explicit CReadBufferUse(TgaReadBuffer& held) : buffer(held) { buffer.inUse = true; }
    ~CReadBufferUse() { buffer.inUse = false; }
    CReadBufferUse(const CReadBufferUse&) = delete;
    CReadBufferUse& operator=(const CReadBufferUse&) = delete;

private:
    TgaReadBuffer& buffer;
};

[[noreturn]] void ReportWriteProtected(const char* fileName) {
    CString text;
    text.Format("'%s' is an uncompressed TGA and is write protected.", fileName);
    text += "  The game automatically creates compressed TGAs when it finds uncompressed ones.";
    text += "  This TGA was checked into source safe without being run in the game.";
    text += "  You need to check it out and re-run the game.";
    platform::FatalExit("Fatal Error loading a frame", text.GetText());
}

}  // namespace

uint32_t CFrame::GetTGABufferCapacity() { return ReadBuffer().capacity; }

bool CFrame::LoadTGA(const char* fileName, CFrameLoadStep* steps, CPalette* palette, uint32_t openFlags) {
    CFrameLoadStep& chain = steps != nullptr ? *steps : GetDefaultLoadSteps();
    CFileStream stream;
    if (fileName == nullptr || !stream.Open(fileName, openFlags | kOpenRead)) {
        return false;
    }
    TgaReadBuffer& buffer = ReadBuffer();
    if (buffer.inUse) {
        platform::FatalExit("Fatal Error loading a Frame", "There was load recursion in the TGA loader");
    }
    const auto size = static_cast<uint32_t>(std::max(stream.GetSize(), 0));
    const uint32_t need = std::max(size, kLeastBuffer);
    if (buffer.capacity < need) {
        // Grown at least twice over, so a run of loads allocates only a few times.
        const uint32_t grown = buffer.capacity > UINT32_MAX / 2 ? need : std::max(need, buffer.capacity * 2);
        buffer.bytes = std::make_unique<uint8_t[]>(grown);
        buffer.capacity = grown;
    }
    CReadBufferUse use(buffer);
    const uint32_t got = stream.Read(buffer.bytes.get(), size);
    stream.Close();
    const std::span<const uint8_t> file(buffer.bytes.get(), got);

    DropPalette();
    const int bits = GetTGABitsPerPixel(fileName);
    if (bits != 0 && !IsTGARunLength(fileName)) {
        if (!IsDataFileWritable(fileName, 0)) {
            ReportWriteProtected(fileName);
        }
        CFrame packed;
        if (DecodeTGA(&packed, file, fileName, nullptr, bits) != 0) {
            (void)packed.SaveTGA(fileName, 0);
        }
    }
    const bool decoded = DecodeTGA(this, file, fileName, palette, bits) != 0;
    if (decoded) {
        (void)chain.ApplyAll(*this);
    }
    if (palette != nullptr) {
        GetPalette()->Copy(*palette);
    }
    return decoded && GetPixels() != nullptr;
}

bool CFrame::SaveTGA(const char* fileName, uint32_t openFlags) {
    if (GetBitsPerPixel() != 16) {
        return WriteTGA(this, fileName, openFlags);
    }
    // TGA has no 5-6-5 form: the pixels go through a 24-bit copy drawn from the frame's top-left.
    const int offsetX = GetOffsetX();
    const int offsetY = GetOffsetY();
    SetOffset(0, 0);
    CFrame wide;
    wide.Create(GetWidth(), GetHeight(), 24);
    wide.BlitAt(this, 0, 0, nullptr);
    SetOffset(offsetX, offsetY);
    return WriteTGA(&wide, fileName, openFlags);
}
