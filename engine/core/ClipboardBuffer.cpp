// Clipboard bytes over the platform clipboard.
#include "engine/core/ClipboardBuffer.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "platform/Clipboard.h"

// The holder of the last paste; its destructor frees that block at static destruction.
CClipboardBuffer TheClipboardBuffer;

namespace {

bool IsTextFormat(const char* format) { return CompareNoCase(format, "Text") == 0; }

// Asks for at least one byte, so that an empty clipboard format still gives a non-null block that
// the caller can free(), unlike "no data".
void* CopyToHeap(const void* data, size_t n) {
    void* block = std::malloc(n > 0 ? n : 1);
    if (block != nullptr && n > 0) {
        std::memcpy(block, data, n);
    }
    return block;
}

}  // namespace

void SetClipboardBytes(const char* format, const void* data, unsigned n) {
    // A null format, or null data with a nonzero count, is ignored. Null data with n of 0 stores
    // an empty value.
    if (format == nullptr || (data == nullptr && n > 0)) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (IsTextFormat(format)) {
        // The string takes all n bytes, so the count, not a terminator, bounds the read of data.
        platform::SetClipboardText(std::string(reinterpret_cast<const char*>(bytes), n));
    } else {
        platform::SetClipboardData(format, std::span<const uint8_t>(bytes, n));
    }
}

void* GetClipboardBytes(const char* format, unsigned* size) {
    // Zeroed first so that every failing path leaves the size at 0.
    if (size != nullptr) {
        *size = 0;
    }
    if (format == nullptr) {
        return nullptr;
    }
    if (IsTextFormat(format)) {
        std::string text;
        if (!platform::GetClipboardText(&text)) {
            return nullptr;
        }
        // The terminator is included in the block and the count: for "abc" the block and *size are
        // both 4.
        void* block = CopyToHeap(text.c_str(), text.size() + 1);
        if (block != nullptr && size != nullptr) {
            *size = static_cast<unsigned>(text.size() + 1);
        }
        return block;
    }
    std::vector<uint8_t> bytes;
    if (!platform::GetClipboardData(format, &bytes)) {
        return nullptr;
    }
    void* block = CopyToHeap(bytes.data(), bytes.size());
    if (block != nullptr && size != nullptr) {
        *size = static_cast<unsigned>(bytes.size());
    }
    return block;
}

CClipboardBuffer::~CClipboardBuffer() { std::free(pasted); }

void CClipboardBuffer::Copy(const char* text, unsigned n) {
    if (text == nullptr) {
        return;
    }
    // Never read past the text's own end, whatever count the caller gives.
    size_t length = 0;
    while (length < n && text[length] != '\0') {
        ++length;
    }
    std::string copy(text, length);
    // The count covers the copy's terminator: Copy("hello", 3) stores "hel" and a zero, 4 bytes.
    SetClipboardBytes("Text", copy.c_str(), static_cast<unsigned>(length + 1));
}

const char* CClipboardBuffer::Paste() {
    // Frees the previous paste first, so the pointer that the last Paste returned is no longer
    // valid after this call.
    std::free(pasted);
    pasted = static_cast<char*>(GetClipboardBytes("Text", nullptr));
    return pasted;
}
