// CString: the engine's reference-counted, copy-on-write string on a pooled buffer.
// Content is narrow (Windows-1252 bytes) until a code of 256 or more is stored, then 16-bit.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/WideText.h"

class CString {
public:
    CString();
    CString(const char* text);  // NOLINT: implicit on purpose, as callers pass C texts freely
    CString(const WideChar* text);
    CString(const char* a, uint32_t na, const char* b, uint32_t nb);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    void Reset();
    void Empty();

    // Assignment
    void Set(const char* text);
    CString& operator=(const char* text);
    void SetText(const char* text, uint32_t n);
    void Assign(const CString& other);
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    void AssignLeft(const CString& other, uint32_t n);
    void SetInt(int value, int radix);
    void SetHex(const uint8_t* bytes, uint32_t n);

    // Access
    const char* GetText() const;          // first character; 16-bit strings point at 16-bit codes
    const WideChar* GetWideText() const;  // the codes of a 16-bit string (2-byte aligned)
    operator const char*() const { return GetText(); }
    uint32_t GetLength() const;
    bool IsEmpty() const;
    bool IsNotEmpty() const { return !IsEmpty(); }
    bool IsWide() const;
    uint32_t GetCapacity() const;
    uint32_t GetChar(int i) const;  // 0 for an empty string
    uint32_t GetCharAt(int i) const;
    uint8_t GetByte(int i) const;
    void SetAt(int i, uint32_t code);
    CString Mid(int start) const;
    CString MidCount(uint32_t start, uint32_t n) const;
    CString Left(uint32_t n) const;

    // Appending
    void Append(const char* text);
    CString& operator+=(const char* text);
    CString& operator+=(const CString& other);
    void AppendText(const char* text, uint32_t n);
    void AppendString(const CString& other, uint32_t n);
    void AppendRepeated(uint32_t code, uint32_t count);
    void AppendInt(int value, int pad, int width);
    void Reserve(uint32_t n);

    // Searching, replacing and substituting
    int Find(uint32_t code, uint32_t start = 0) const;
    int FindString(const CString& needle, uint32_t start = 0) const;
    bool ReplaceFirst(const char* needle, const CString& with, uint32_t start = 0);
    bool ReplaceFirst(const CString& needle, const CString& with, uint32_t start = 0);
    void ReplaceAt(int pos, int count, const CString& with);
    int ReplaceAll(const CString& needle, const CString& with, uint32_t start = 0);
    bool SubstituteText(const CString& text);
    bool SubstituteInt(int value, int pad, int width);

    // Comparing: below 0, 0, above 0. Case-insensitive compares fold ASCII letters to lower case.
    int Compare(const CString& other) const;
    int CompareText(const char* text) const;
    int CompareNoCase(const CString& other) const;
    int CompareTextNoCase(const char* text) const;
    bool operator==(const CString& other) const { return Compare(other) == 0; }
    bool operator==(const char* text) const { return CompareText(text) == 0; }

    // Trimming and case
    void TrimLeft();
    void TrimRight();
    void KeepOnly(const char* set);
    void MakeUpper();

    // Formatting. "%S" takes 16-bit text (const WideChar*) and "%C" a 16-bit code; codes above 255
    // print as '?'. The compiler's printf check expects wchar_t for them: such calls go through FormatV.
    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int FormatV(const char* format, va_list args);
    int AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int AppendFormatV(const char* format, va_list args);
    void FormatMinutesSeconds(const char* format, float seconds);
    void FormatDuration(float seconds);
    void FormatThousands(int value);

    // Paths: "/" is inserted, "\" is also recognised when splitting.
    void AppendPath(const char* part);
    void SetPath(const char* folder, const char* name);
    void SetFilePath(const char* folder, const char* name, const char* extension);
    void SetCompanionPath(const char* folder, const char* file, const char* extension);
    void SetCompanionFolderPath(const char* folder, const char* file, const char* part, const char* extension);

    // Direct buffer access
    void PrepareWrite(uint32_t n);
    char* GetWritableBuffer(uint32_t n);
    char* GetEmptyBuffer(uint32_t n);
    void ReleaseBuffer(int length = -1);
    void Widen();

    // Reads 16-bit code i of a wide string without an unaligned access.
    WideChar GetWideAt(uint32_t i) const { return static_cast<WideChar>(GetCharAt(static_cast<int>(i))); }

    // Handles sharing this buffer (the shared empty buffer counts one more); for tests and debugging.
    int32_t GetReferenceCount() const;

private:
    struct Buffer;
    Buffer* buffer;
};

// Quick estimate of the formatted length: 1 per plain character, 32 per integer, 64 per floating-point
// value, the text's length per "%s", raised to the width. Not a bound for large floating-point values
// or "%S", so formatting measures the real length instead. Reads only the arguments the format names
// and leaves args untouched.
uint32_t EstimateFormattedLength(const char* format, va_list args);

void SplitPath(const CString& path, CString* directory, CString* name);
void SplitPath(const char* path, CString* directory, CString* name);

// ASCII case fold shared by every case-insensitive compare, narrow or 16-bit.
inline uint32_t FoldCase(uint32_t code) { return (code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code; }
int CompareNoCase(const char* a, const char* b);  // strcmpi with the ASCII fold; null sorts first
int CompareNoCaseN(const char* a, const char* b, uint32_t n);
