// The clipboard: bytes by format name ("Text" is plain text) and the holder of the last paste.
#pragma once

#include <cstdint>

// Empties the clipboard and puts n bytes under the format ("Text", any case, is plain text and
// ends at its first zero).
void SetClipboardBytes(const char* format, const void* data, unsigned n);
// A C-heap copy (free) of the clipboard's data of that format; for "Text" the text and its
// terminator. Null when there is none.
void* GetClipboardBytes(const char* format, unsigned* size);

class CClipboardBuffer {
public:
    CClipboardBuffer() = default;
    ~CClipboardBuffer();
    CClipboardBuffer(const CClipboardBuffer&) = delete;
    CClipboardBuffer& operator=(const CClipboardBuffer&) = delete;

    // Puts the first n characters of text (fewer when it ends sooner) on the clipboard as text.
    void Copy(const char* text, unsigned n);
    // The clipboard's text, held until the next Paste; null when the clipboard holds no text.
    const char* Paste();

private:
    char* pasted = nullptr;
};

extern CClipboardBuffer TheClipboardBuffer;
