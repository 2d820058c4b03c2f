// CString: reference-counted buffers on the small-block pool, copied before every change.
#include "engine/core/String.h"
#include "engine/core/WideText.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/core/FileUtilities.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/PrintfFormat.h"
#include "engine/core/SmallBlockPool.h"

namespace {

// Shown between the parts of a duration; translators may change them.
CLocalizedString g_hoursMinutesSeparator(":", "Hours:Minutes separator");
// Both separators are used only by FormatDuration, and each is substituted as text between two
// numbers.
CLocalizedString g_minutesSecondsSeparator(":", "Minutes:Seconds separator");

// Only tab, space, CR and LF count as blanks for TrimLeft and TrimRight; other spacing characters
// are kept.
bool IsBlank(uint32_t code) { return code == '\t' || code == ' ' || code == '\r' || code == '\n'; }

uint32_t NarrowLength(const char* text) { return static_cast<uint32_t>(std::strlen(text)); }

// Length of a text that may lack its terminator within max bytes.
size_t BoundedLength(const char* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n]) {
        ++n;
    }
    return n;
}

// These are built on first call. SubstituteText and SubstituteInt use them to turn the first "%%"
// into "%" before substituting.
const CString& PercentPair() {
    static const CString text("%%");
    return text;
}

const CString& Percent() {
    static const CString text("%");
    return text;
}

}  // namespace

// In memory: count, capacity, wide flag, one pad byte that puts 16-bit text on a 2-byte boundary,
// then the characters and their terminator. The block size is always capacity + 11.
struct CString::Buffer {
    // The header is 4 + 4 + 1 + 1 = 10 bytes. The static_assert in Allocate checks that the
    // characters start there.
    static constexpr uint32_t kHeaderBytes = 10;

    int32_t references;
    // For example, 5 wide characters give a capacity of 11 bytes, and CharCapacity gives 11 / 2 =
    // 5.
    int32_t capacity;  // narrow: characters; 16-bit: 2 x characters + 1
    uint8_t wide;
    uint8_t pad;
    // Chars() points at this field. In the shared empty buffer it is the terminator of both
    // widths, because it reads 0 as a byte and as a 16-bit code.
    uint16_t firstCode;  // where the characters begin; the empty buffer's terminator

    static Buffer empty;

    // The block holds the 10-byte header, capacity bytes and one more. For 5 narrow characters
    // that is 16 bytes: 5 characters and a NUL. For 5 wide characters it is 11 + 11 = 22 bytes: 10
    // characters and a 2-byte terminator.
    static uint32_t BlockBytes(int32_t capacity) { return static_cast<uint32_t>(capacity) + kHeaderBytes + 1; }

    char* Chars() { return reinterpret_cast<char*>(this) + kHeaderBytes; }
    const char* Chars() const { return reinterpret_cast<const char*>(this) + kHeaderBytes; }
    WideChar* Wide() { return reinterpret_cast<WideChar*>(Chars()); }
    const WideChar* Wide() const { return reinterpret_cast<const WideChar*>(Chars()); }

    // A buffer with more than one reference is shared, and every writer copies it first, so other
    // strings keep their text.
    bool Shared() const { return references > 1; }
    uint32_t CharCapacity() const {
        return wide ? static_cast<uint32_t>(capacity) / 2 : static_cast<uint32_t>(capacity);
    }
    // The length is not stored. It is found by scanning to the terminator on each call.
    uint32_t Length() const { return wide ? WideLength(Wide()) : NarrowLength(Chars()); }
    // Narrow bytes are read unsigned, so codes 128 to 255 stay positive and compare above ASCII.
    uint32_t CodeAt(uint32_t i) const { return wide ? Wide()[i] : static_cast<uint8_t>(Chars()[i]); }
    void SetCode(uint32_t i, uint32_t code) {
        if (wide) {
            Wide()[i] = static_cast<WideChar>(code);
        } else {
            Chars()[i] = static_cast<char>(code);
        }
    }

    static Buffer* Allocate(uint32_t n, bool wideText) {
        static_assert(offsetof(Buffer, firstCode) == kHeaderBytes);
        // For example, Allocate(0, false) gives capacity 0, an 11-byte block and an immediate
        // terminator.
        const int32_t capacity = static_cast<int32_t>(wideText ? 2 * n + 1 : n);
        auto* buffer = static_cast<Buffer*>(PoolAlloc(BlockBytes(capacity)));
        buffer->references = 1;
        buffer->capacity = capacity;
        buffer->wide = wideText ? 1 : 0;
        buffer->pad = 0;
        buffer->SetCode(0, 0);
        return buffer;
    }

    static Buffer* ShareEmpty() {
        // The empty buffer starts with one reference that is never released. Balanced share and
        // release calls therefore never bring it to 0, and it is never handed to PoolFree.
        ++empty.references;
        return &empty;
    }

    static void Release(Buffer* buffer) {
        if (buffer && --buffer->references == 0) {
            // The freed size is recomputed from the capacity with the same BlockBytes formula, so
            // it matches the size Allocate requested from the pool. A null buffer is ignored.
            PoolFree(buffer, BlockBytes(buffer->capacity));
        }
    }

    static void Replace(Buffer*& handle, Buffer* fresh) {
        // The handle takes the new buffer before the old one is released, so it never points at a
        // freed block.
        Buffer* old = handle;
        handle = fresh;
        Release(old);
    }

    // Copies n codes between buffers of either width (narrow bytes widen to 0..255).
    static void CopyCodes(Buffer* dst, uint32_t at, const Buffer* src, uint32_t from, uint32_t n) {
        if (n == 0) {
            return;
        }
        // Same-width copies use memmove because source and destination may overlap inside one
        // buffer.
        if (dst->wide == src->wide) {
            const uint32_t size = dst->wide ? 2 : 1;
            std::memmove(dst->Chars() + at * size, src->Chars() + from * size, size_t{n} * size);
        } else {
            for (uint32_t k = 0; k < n; ++k) {
                dst->SetCode(at + k, src->CodeAt(from + k));
            }
        }
    }

    // Makes the handle's buffer unshared with room for n characters, keeping width and text.
    // Returns the old reference for the caller to drop once it has read what it needs from it.
    static Buffer* Detach(Buffer*& handle, uint32_t n) {
        // An unshared buffer that is already large enough is kept. The caller then gets null,
        // which Release ignores.
        if (!handle->Shared() && handle->CharCapacity() >= n) {
            return nullptr;
        }
        Buffer* fresh = Allocate(n, handle->wide != 0);
        // Only what fits is kept. For example, a 10-character text detached to n = 4 keeps its
        // first 4 characters.
        const uint32_t keep = std::min(handle->Length(), n);
        CopyCodes(fresh, 0, handle, 0, keep);
        fresh->SetCode(keep, 0);
        Buffer* old = handle;
        handle = fresh;
        return old;
    }
};

// Constant-initialised, so strings built during static initialisation can share it; never freed.
constinit CString::Buffer CString::Buffer::empty = {1, 0, 0, 0, 0};

// ---------------------------------------------------------------------------------------------
// Construction and assignment

CString::CString() : buffer(Buffer::ShareEmpty()) {}

CString::CString(const char* text) {
    if (!text) {
        buffer = Buffer::ShareEmpty();
        return;
    }
    // The text is always narrow. Capacity equals its length, so there is no spare room.
    const uint32_t n = NarrowLength(text);
    buffer = Buffer::Allocate(n, false);
    std::memcpy(buffer->Chars(), text, n);
    buffer->Chars()[n] = 0;
}

CString::CString(const WideChar* text) {
    if (!text) {
        buffer = Buffer::ShareEmpty();
        return;
    }
    const uint32_t n = WideLength(text);
    buffer = Buffer::Allocate(n, true);
    std::memcpy(buffer->Wide(), text, size_t{n} * 2);
    buffer->Wide()[n] = 0;
}

CString::CString(const char* a, uint32_t na, const char* b, uint32_t nb) {
    // The two parts are joined into one narrow buffer. A part with count 0 is never read, so its
    // pointer may be null.
    buffer = Buffer::Allocate(na + nb, false);
    if (na) {
        std::memcpy(buffer->Chars(), a, na);
    }
    if (nb) {
        std::memcpy(buffer->Chars() + na, b, nb);
    }
    buffer->Chars()[na + nb] = 0;
}

// Copies share the buffer and only add a reference. Characters are duplicated on the first write.
CString::CString(const CString& other) : buffer(other.buffer) { ++buffer->references; }

// The moved-from string is left holding the shared empty buffer, so it stays usable.
CString::CString(CString&& other) noexcept : buffer(other.buffer) { other.buffer = Buffer::ShareEmpty(); }

CString::~CString() {
    Buffer::Release(buffer);
    // The null handle tells Reset that the string is already destroyed.
    buffer = nullptr;
}

void CString::Reset() {
    // Reset differs from Empty in two cases: it does nothing on a destroyed (null) handle, and it
    // does nothing when the string already holds the empty buffer.
    if (!buffer || buffer == &Buffer::empty) {
        return;
    }
    Buffer::Replace(buffer, Buffer::ShareEmpty());
}

void CString::Empty() { Buffer::Replace(buffer, Buffer::ShareEmpty()); }

void CString::Set(const char* text) {
    if (!text || !*text) {
        Empty();
        return;
    }
    const uint32_t n = NarrowLength(text);
    // The text is rewritten in place only when the buffer is narrow, unshared and large enough.
    // Any other case gets a fresh narrow buffer, so a wide string becomes narrow.
    if (!buffer->wide && !buffer->Shared() && buffer->CharCapacity() >= n) {
        std::memmove(buffer->Chars(), text, n);  // the text may come from this very buffer
        buffer->Chars()[n] = 0;
        return;
    }
    Buffer* fresh = Buffer::Allocate(n, false);
    std::memcpy(fresh->Chars(), text, n);
    fresh->Chars()[n] = 0;
    Buffer::Replace(buffer, fresh);
}

CString& CString::operator=(const char* text) {
    Set(text);
    return *this;
}

void CString::SetText(const char* text, uint32_t n) {
    if (!text || n == 0) {
        Empty();
        return;
    }
    // Never reads past a terminator inside the first n bytes.
    const auto copy = static_cast<uint32_t>(BoundedLength(text, n));
    // Room is judged by n, not by the copied length. For example, "ab\0cd" with n = 5 copies 2
    // characters into a buffer sized for 5.
    if (!buffer->wide && !buffer->Shared() && buffer->CharCapacity() >= n) {
        std::memmove(buffer->Chars(), text, copy);
        buffer->Chars()[copy] = 0;
        return;
    }
    Buffer* fresh = Buffer::Allocate(n, false);
    std::memcpy(fresh->Chars(), text, copy);
    fresh->Chars()[copy] = 0;
    Buffer::Replace(buffer, fresh);
}

void CString::Assign(const CString& other) {
    if (buffer == other.buffer) {
        return;
    }
    // The new reference is taken before the old buffer is released, and the buffers are known to
    // differ.
    ++other.buffer->references;
    Buffer::Replace(buffer, other.buffer);
}

// Assign returns at once when both share one buffer, as a self-assignment always does.
CString& CString::operator=(const CString& other) {  // NOLINT(bugprone-unhandled-self-assignment)
    Assign(other);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    // A self-move is a no-op. Otherwise the old buffer is released only after the other string
    // holds the shared empty buffer.
    if (this != &other) {
        Buffer* old = buffer;
        buffer = other.buffer;
        other.buffer = Buffer::ShareEmpty();
        Buffer::Release(old);
    }
    return *this;
}

void CString::AssignLeft(const CString& other, uint32_t n) { *this = other.Left(n); }

void CString::SetInt(int value, int radix) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (radix < 2 || radix > 36) {
        radix = 10;
    }
    // Like itoa: only base 10 shows a sign; other bases print the two's complement bits.
    const bool negative = radix == 10 && value < 0;
    // Unsigned negation handles INT_MIN too: -2147483648 becomes 2147483648 and prints as
    // "-2147483648". In other bases the bits print as they are. For example, SetInt(-255, 16)
    // gives "ffffff01".
    uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Forty bytes hold the longest result: 32 binary digits plus a sign and a NUL.
    char text[40];
    char* p = text + sizeof text;
    *--p = 0;
    do {
        *--p = kDigits[rest % static_cast<uint32_t>(radix)];
        rest /= static_cast<uint32_t>(radix);
    } while (rest);
    if (negative) {
        *--p = '-';
    }
    Set(p);
}

void CString::SetHex(const uint8_t* bytes, uint32_t n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (!bytes || n == 0) {
        Empty();
        return;
    }
    // Each byte gives two uppercase digits, high nibble first. For example, {0x1F, 0xA0} gives
    // "1FA0".
    Buffer* fresh = Buffer::Allocate(2 * n, false);
    char* out = fresh->Chars();
    for (uint32_t i = 0; i < n; ++i) {
        *out++ = kHex[bytes[i] >> 4];
        *out++ = kHex[bytes[i] & 15];
    }
    *out = 0;
    Buffer::Replace(buffer, fresh);
}

// ---------------------------------------------------------------------------------------------
// Access

const char* CString::GetText() const { return buffer->Chars(); }
const WideChar* CString::GetWideText() const { return buffer->Wide(); }
uint32_t CString::GetLength() const { return buffer->Length(); }
// Only the first code is checked, which works for both widths and for the shared empty buffer.
bool CString::IsEmpty() const { return buffer->CodeAt(0) == 0; }
bool CString::IsWide() const { return buffer->wide != 0; }
uint32_t CString::GetCapacity() const { return buffer->CharCapacity(); }
int32_t CString::GetReferenceCount() const { return buffer->references; }

// An empty string gives 0 for any index. GetCharAt itself does no range check.
uint32_t CString::GetChar(int i) const { return IsEmpty() ? 0 : GetCharAt(i); }
uint32_t CString::GetCharAt(int i) const { return buffer->CodeAt(static_cast<uint32_t>(i)); }
// The raw byte is read, so on a wide string each 16-bit code is seen as two bytes.
uint8_t CString::GetByte(int i) const { return static_cast<uint8_t>(buffer->Chars()[i]); }

void CString::SetAt(int i, uint32_t code) {
    const uint32_t length = GetLength();
    // Only existing characters can be changed. An index at or past the length, including the
    // terminator's index, is ignored.
    if (i < 0 || static_cast<uint32_t>(i) >= length) {
        return;  // would move or drop the terminator
    }
    // A code of 256 or above does not fit a byte, so a narrow string is widened first.
    // PrepareWrite then unshares the buffer so strings sharing it keep their text.
    if (code >= 256 && !buffer->wide) {
        Widen();
    }
    PrepareWrite(GetLength());
    buffer->SetCode(static_cast<uint32_t>(i), code);
}

CString CString::Mid(int start) const {
    // A negative start counts as 0.
    const uint32_t from = start < 0 ? 0 : static_cast<uint32_t>(start);
    const uint32_t length = GetLength();
    if (from >= length) {
        return CString();
    }
    return MidCount(from, length - from);
}

CString CString::MidCount(uint32_t start, uint32_t n) const {
    const uint32_t length = GetLength();
    if (start >= length || n == 0) {
        return CString();
    }
    // The count is clamped to what remains. For example, "abcdef".MidCount(4, 10) gives "ef". The
    // result keeps this string's width.
    n = std::min(n, length - start);
    CString result;
    Buffer* fresh = Buffer::Allocate(n, buffer->wide != 0);
    Buffer::CopyCodes(fresh, 0, buffer, start, n);
    fresh->SetCode(n, 0);
    Buffer::Replace(result.buffer, fresh);
    return result;
}

CString CString::Left(uint32_t n) const { return MidCount(0, n); }

// ---------------------------------------------------------------------------------------------
// Appending

void CString::Append(const char* text) {
    if (text) {
        AppendText(text, NarrowLength(text));
    }
}

CString& CString::operator+=(const char* text) {
    Append(text);
    return *this;
}

void CString::AppendText(const char* text, uint32_t n) {
    if (!text || n == 0) {
        return;
    }
    const uint32_t length = GetLength();
    // Detach may move the text to a new buffer. The old one is released only after copying,
    // because text may point into it.
    Buffer* old = Buffer::Detach(buffer, length + n);  // kept until copied: text may live in it
    if (buffer->wide) {
        for (uint32_t k = 0; k < n; ++k) {
            // A wide string widens each byte to a code from 0 to 255.
            buffer->Wide()[length + k] = static_cast<uint8_t>(text[k]);
        }
    } else {
        std::memmove(buffer->Chars() + length, text, n);
    }
    buffer->SetCode(length + n, 0);
    Buffer::Release(old);
}

CString& CString::operator+=(const CString& other) {
    // UINT32_MAX appends the whole of the other string, because AppendString clamps n to its
    // length.
    AppendString(other, UINT32_MAX);
    return *this;
}

void CString::AppendString(const CString& other, uint32_t n) {
    if (other.IsEmpty() || n == 0) {
        return;
    }
    n = std::min(n, other.GetLength());
    // A wide source forces this string wide first, so its codes are not cut to bytes.
    if (other.buffer->wide && !buffer->wide) {
        Widen();
    }
    Buffer* source = other.buffer;  // read before Detach: other may be this string
    // The extra reference keeps the source alive when other is this string and Detach swaps the
    // buffer. For example, s = "abc"; s += s gives "abcabc".
    ++source->references;
    const uint32_t length = GetLength();
    Buffer* old = Buffer::Detach(buffer, length + n);
    Buffer::CopyCodes(buffer, length, source, 0, n);
    buffer->SetCode(length + n, 0);
    Buffer::Release(old);
    Buffer::Release(source);
}

void CString::AppendRepeated(uint32_t code, uint32_t count) {
    if (count == 0) {
        return;
    }
    if (code >= 256 && !buffer->wide) {
        Widen();
    }
    const uint32_t length = GetLength();
    // PrepareWrite grows the buffer to hold the existing text plus all repeated codes. The
    // terminator is written after them.
    PrepareWrite(length + count);
    for (uint32_t k = 0; k < count; ++k) {
        buffer->SetCode(length + k, code);
    }
    buffer->SetCode(length + count, 0);
}

void CString::AppendInt(int value, int pad, int width) {
    // SubstituteInt replaces the first "%d", "%u" or "%i" anywhere in the string. It also first
    // turns the first "%%" into "%".
    Append("%d");
    SubstituteInt(value, pad, width);
}

void CString::Reserve(uint32_t n) {
    // Reserve only ever grows the buffer and keeps the text.
    if (GetCapacity() < n) {
        PrepareWrite(n);
    }
}

// ---------------------------------------------------------------------------------------------
// Searching, replacing and substituting

int CString::Find(uint32_t code, uint32_t start) const {
    // A start at or past the end gives -1.
    const uint32_t length = GetLength();
    for (uint32_t i = start; i < length; ++i) {
        if (buffer->CodeAt(i) == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CString::FindString(const CString& needle, uint32_t start) const {
    const uint32_t length = GetLength();
    // A start at or past the end gives -1 even for an empty needle. An empty needle otherwise
    // matches at start.
    if (start >= length) {
        return -1;
    }
    if (needle.IsEmpty()) {
        return static_cast<int>(start);
    }
    if (!buffer->wide && !needle.buffer->wide) {
        // Both strings are narrow, so strstr can search from start. The pointer difference is the
        // index in the whole string.
        const char* found = std::strstr(buffer->Chars() + start, needle.buffer->Chars());
        return found ? static_cast<int>(found - buffer->Chars()) : -1;
    }
    const uint32_t needleLength = needle.GetLength();
    // When either string is wide, matching goes code by code, so a narrow needle can be found in a
    // wide string.
    for (uint32_t i = start; i + needleLength <= length; ++i) {
        uint32_t k = 0;
        while (k < needleLength && buffer->CodeAt(i + k) == needle.buffer->CodeAt(k)) {
            ++k;
        }
        if (k == needleLength) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CString::ReplaceFirst(const char* needle, const CString& with, uint32_t start) {
    // A null or empty needle replaces nothing and gives false.
    if (!needle || !*needle) {
        return false;
    }
    return ReplaceFirst(CString(needle), with, start);
}

bool CString::ReplaceFirst(const CString& needle, const CString& with, uint32_t start) {
    const int pos = FindString(needle, start);
    if (pos < 0) {
        return false;
    }
    ReplaceAt(pos, static_cast<int>(needle.GetLength()), with);
    return true;
}

void CString::ReplaceAt(int pos, int count, const CString& with) {
    const uint32_t length = GetLength();
    // Position and count are clamped to the text. For example, "hello".ReplaceAt(3, 10, "p") gives
    // at 3, cut 2, total 4 and the result "help".
    const uint32_t at = std::min(pos < 0 ? 0u : static_cast<uint32_t>(pos), length);
    const uint32_t cut = std::min(count < 0 ? 0u : static_cast<uint32_t>(count), length - at);
    const uint32_t withLength = with.GetLength();
    const uint32_t total = length - cut + withLength;
    if (total == 0) {
        Empty();
        return;
    }
    // A fresh buffer is always built, wide if either side is wide, so with may be this very
    // string.
    Buffer* fresh = Buffer::Allocate(total, buffer->wide || with.buffer->wide);
    Buffer::CopyCodes(fresh, 0, buffer, 0, at);
    Buffer::CopyCodes(fresh, at, with.buffer, 0, withLength);
    Buffer::CopyCodes(fresh, at + withLength, buffer, at + cut, length - at - cut);
    fresh->SetCode(total, 0);
    Buffer::Replace(buffer, fresh);
}

int CString::ReplaceAll(const CString& needleText, const CString& withText, uint32_t start) {
    // Own copies: either argument may be this string, which changes below.
    const CString needle(needleText);
    const CString with(withText);
    if (needle.IsEmpty()) {
        return 0;
    }
    const uint32_t needleLength = needle.GetLength();
    const uint32_t withLength = with.GetLength();
    int replaced = 0;
    for (int pos = FindString(needle, start); pos >= 0;
         pos = FindString(needle, static_cast<uint32_t>(pos) + withLength)) {
        ReplaceAt(pos, static_cast<int>(needleLength), with);
        ++replaced;
    }
    return replaced;
}

bool CString::SubstituteText(const CString& text) {
    // A copy is taken because the first ReplaceFirst rewrites this string, and text may be this
    // string. The return value tells whether a "%s" was found.
    const CString replacement(text);
    ReplaceFirst(PercentPair(), Percent());
    return ReplaceFirst("%s", replacement);
}

bool CString::SubstituteInt(int value, int pad, int width) {
    ReplaceFirst(PercentPair(), Percent());
    char spec[32] = "%d";
    // The spec is built from pad and width. Pad 1 with width 2 gives "%02d". Any other pad with
    // width 3 gives "%3d". Both 0 keep "%d".
    if (pad != 0 || width != 0) {
        int k = 0;
        spec[k++] = '%';
        if (pad == 1) {
            spec[k++] = '0';
        }
        if (width != 0) {
            k += std::snprintf(spec + k, sizeof spec - static_cast<size_t>(k), "%d", width);
        }
        spec[k++] = 'd';
        spec[k] = 0;
    }
    // A null output measures the printed length before a buffer of that size is filled.
    const int n = std::snprintf(nullptr, 0, spec, value);
    if (n < 0) {
        return false;
    }
    std::string number(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(number.data(), number.size(), spec, value);
    const CString replacement(number.c_str());
    // The markers are tried in order, "%d", then "%u", then "%i", and only the first match is
    // replaced.
    return ReplaceFirst("%d", replacement) || ReplaceFirst("%u", replacement) || ReplaceFirst("%i", replacement);
}

// ---------------------------------------------------------------------------------------------
// Comparing

int CString::Compare(const CString& other) const {
    const bool empty = IsEmpty();
    const bool otherEmpty = other.IsEmpty();
    // An empty string sorts before any non-empty one, and two empty strings are equal.
    if (empty || otherEmpty) {
        return empty == otherEmpty ? 0 : (empty ? -1 : 1);
    }
    if (!buffer->wide && !other.buffer->wide) {
        const auto* a = reinterpret_cast<const uint8_t*>(buffer->Chars());
        const auto* b = reinterpret_cast<const uint8_t*>(other.buffer->Chars());
        for (;; ++a, ++b) {
            if (*a != *b) {
                // The narrow path gives only -1 or 1. The mixed-width path below gives the
                // difference of the first unequal codes.
                return *a < *b ? -1 : 1;
            }
            if (!*a) {
                return 0;
            }
        }
    }
    for (uint32_t i = 0;; ++i) {
        const uint32_t a = buffer->CodeAt(i);
        const uint32_t b = other.buffer->CodeAt(i);
        if (a != b) {
            return static_cast<int>(a) - static_cast<int>(b);
        }
        if (!a) {
            return 0;
        }
    }
}

int CString::CompareText(const char* text) const {
    const bool empty = IsEmpty();
    // Both a null text and "" count as empty.
    const bool otherEmpty = !text || !*text;
    if (empty || otherEmpty) {
        return empty == otherEmpty ? 0 : (empty ? -1 : 1);
    }
    if (buffer->wide) {
        return CompareWideNarrow(buffer->Wide(), text);
    }
    const int result = std::strcmp(buffer->Chars(), text);  // compares as unsigned bytes
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CString::CompareNoCase(const CString& other) const {
    const bool empty = IsEmpty();
    const bool otherEmpty = other.IsEmpty();
    if (empty || otherEmpty) {
        return empty == otherEmpty ? 0 : (empty ? -1 : 1);
    }
    if (!buffer->wide && !other.buffer->wide) {
        // Folded codes are compared. Their difference, not just its sign, is returned.
        return ::CompareNoCase(buffer->Chars(), other.buffer->Chars());
    }
    for (uint32_t i = 0;; ++i) {
        const uint32_t a = FoldCase(buffer->CodeAt(i));
        const uint32_t b = FoldCase(other.buffer->CodeAt(i));
        if (a != b) {
            return static_cast<int>(a) - static_cast<int>(b);
        }
        if (!a) {
            return 0;
        }
    }
}

int CString::CompareTextNoCase(const char* text) const {
    const bool empty = IsEmpty();
    const bool otherEmpty = !text || !*text;
    if (empty || otherEmpty) {
        return empty == otherEmpty ? 0 : (empty ? -1 : 1);
    }
    if (buffer->wide) {
        return CompareWideNarrowNoCase(buffer->Wide(), text);
    }
    return ::CompareNoCase(buffer->Chars(), text);
}

// ---------------------------------------------------------------------------------------------
// Trimming and case

void CString::TrimLeft() {
    const uint32_t length = GetLength();
    uint32_t skip = 0;
    while (skip < length && IsBlank(buffer->CodeAt(skip))) {
        ++skip;
    }
    // Mid builds a new buffer holding the text after the blanks, and the string then shares it.
    if (skip) {
        *this = Mid(static_cast<int>(skip));
    }
}

void CString::TrimRight() {
    const uint32_t length = GetLength();
    uint32_t end = length;
    // Blanks are counted from the end, and Left keeps the text before them.
    while (end > 0 && IsBlank(buffer->CodeAt(end - 1))) {
        --end;
    }
    if (end < length) {
        *this = Left(end);
    }
}

void CString::KeepOnly(const char* set) {
    const uint32_t length = GetLength();
    if (length == 0) {
        return;
    }
    // The buffer is unshared first, then filtered in place. Codes of 256 and above, or any code
    // when set is null, are dropped. For example, "a1b2" with "0123456789" keeps "12".
    PrepareWrite(length);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t code = buffer->CodeAt(i);
        if (set && code < 256 && std::strchr(set, static_cast<int>(code))) {
            buffer->SetCode(kept++, code);
        }
    }
    if (kept == 0) {
        // When nothing is kept, the string goes back to the shared empty buffer.
        Empty();
        return;
    }
    buffer->SetCode(kept, 0);
}

void CString::MakeUpper() {
    const uint32_t length = GetLength();
    if (length == 0) {
        return;
    }
    PrepareWrite(length);
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t code = buffer->CodeAt(i);
        // Only ASCII a to z change. Other codes, including those above 127, stay as they are.
        if (code >= 'a' && code <= 'z') {
            buffer->SetCode(i, code - ('a' - 'A'));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Formatting

int CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatV(format, args);
    va_end(args);
    return n;
}

int CString::FormatV(const char* format, va_list args) {
    // Printed into a side buffer first: arguments may point into this string's own buffer.
    CFormatSink sink;
    if (format) {
        FormatPrintf(sink, format, args);
    }
    const auto n = static_cast<uint32_t>(sink.Size());
    if (n == 0) {
        Empty();
        return 0;
    }
    // The buffer is reused in place only when it is narrow, unshared and large enough. Otherwise a
    // fresh narrow buffer replaces it, so formatting always leaves the string narrow.
    if (buffer->wide || buffer->Shared() || buffer->CharCapacity() < n) {
        Buffer::Replace(buffer, Buffer::Allocate(n, false));
    }
    std::memcpy(buffer->Chars(), sink.Data(), n);
    buffer->Chars()[n] = 0;
    return static_cast<int>(n);
}

int CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = AppendFormatV(format, args);
    va_end(args);
    return n;
}

int CString::AppendFormatV(const char* format, va_list args) {
    CFormatSink sink;
    if (format) {
        FormatPrintf(sink, format, args);
    }
    // AppendText widens the bytes when this string is wide.
    AppendText(sink.Data(), static_cast<uint32_t>(sink.Size()));
    return static_cast<int>(sink.Size());
}

void CString::FormatMinutesSeconds(const char* format, float seconds) {
    // The factor is about 1/60. For example, 125.5 seconds gives minutes 2, rest 5.5, whole 5 and
    // hundredths 50, passed to the format in that order.
    const int minutes = static_cast<int>(seconds * 0.016666668f);
    const float rest = seconds - 60.0f * static_cast<float>(minutes);
    const int whole = static_cast<int>(rest);
    const int hundredths = static_cast<int>((rest - static_cast<float>(whole)) * 100.0f);
    CString result;
    result.Format(format ? format : "", minutes, whole, hundredths);
    *this = std::move(result);
}

void CString::FormatDuration(float seconds) {
    // The factor is about 1/3600. For example, 3725 seconds gives 1 hour, leaves 125 seconds, then
    // 2 minutes and 5 seconds, which shows as "01:02:05" with the default separators.
    const int hours = static_cast<int>(seconds * 0.00027777778f);
    seconds -= 3600.0f * static_cast<float>(hours);
    const int minutes = static_cast<int>(seconds * 0.016666668f);
    const int secs = static_cast<int>(seconds - 60.0f * static_cast<float>(minutes));
    // The markers are filled left to right: each SubstituteInt takes the first remaining "%d", and
    // each SubstituteText takes the first "%s".
    Set("%d%s%d%s%d");
    SubstituteInt(hours, 1, 2);
    SubstituteText(g_hoursMinutesSeparator.GetText());
    SubstituteInt(minutes, 1, 2);
    SubstituteText(g_minutesSecondsSeparator.GetText());
    SubstituteInt(secs, 1, 2);
}

void CString::FormatThousands(int value) {
    Format("%d", value);
    // Digits only: a minus sign never gets a separator after it.
    const int firstDigit = value < 0 ? 1 : 0;
    // Commas are inserted from the right, so earlier positions do not shift. For example, -1234567
    // has length 8: a comma goes at 5, then at 2, giving "-1,234,567". For -123, i = 1 fails i >
    // 1, so no comma is added.
    for (int i = static_cast<int>(GetLength()) - 3; i > firstDigit; i -= 3) {
        ReplaceAt(i, 0, CString(","));
    }
}

// ---------------------------------------------------------------------------------------------
// Paths

void CString::AppendPath(const char* part) {
    const uint32_t length = GetLength();
    // A slash is added only when the string is non-empty and does not already end in '/'. An empty
    // string takes the part as it is.
    if (length > 0 && buffer->CodeAt(length - 1) != '/') {
        Append("/");
    }
    Append(part);
}

void CString::SetPath(const char* folder, const char* name) {
    // With a null folder the result starts empty.
    CString result(folder);  // built aside: folder or name may point into this string
    result.AppendPath(name);
    *this = std::move(result);
}

void CString::SetFilePath(const char* folder, const char* name, const char* extension) {
    CString result;
    result.SetPath(folder, name);
    result.Append(extension);
    *this = std::move(result);
}

void CString::SetCompanionPath(const char* folder, const char* file, const char* extension) {
    CString directory;
    CString name;
    // For example, folder "cache", file "levels/one.lvl" and extension ".dat" give
    // "cache/levels/-one.lvl.dat".
    SplitPath(file, &directory, &name);
    CString result(folder);
    result.AppendPath(directory);
    result.AppendPath(CString("-", 1, name.GetText(), name.GetLength()));
    result.Append(extension);
    *this = std::move(result);
}

void CString::SetCompanionFolderPath(const char* folder, const char* file, const char* part, const char* extension) {
    CString directory;
    CString name;
    SplitPath(file, &directory, &name);
    CString result(folder);
    result.AppendPath(directory);
    result.AppendPath(CString("-", 1, name.GetText(), name.GetLength()));
    result.AppendPath(part);
    result.Append(extension);
    *this = std::move(result);
}

void SplitPath(const CString& path, CString* directory, CString* name) {
    int separator = -1;
    // The last '/' or '\\' splits the path. With none, the whole path is the name. A separator at
    // index 0, as in "/x", gives an empty directory and the name "x".
    for (int i = static_cast<int>(path.GetLength()) - 1; i >= 0; --i) {
        const uint32_t code = path.GetCharAt(i);
        if (code == '/' || code == '\\') {
            separator = i;
            break;
        }
    }
    // Results built first: either output may be the path itself.
    CString nameResult = separator < 0 ? path : path.Mid(separator + 1);
    CString directoryResult = separator > 0 ? path.Left(static_cast<uint32_t>(separator)) : CString();
    if (directory) {
        *directory = std::move(directoryResult);
    }
    if (name) {
        *name = std::move(nameResult);
    }
}

void SplitPath(const char* path, CString* directory, CString* name) {
    if (!path) {
        // The file-name part of a missing path, as the file utilities report it.
        if (directory) {
            directory->Empty();
        }
        if (name) {
            name->Set(GetFileNamePart(nullptr));
        }
        return;
    }
    SplitPath(CString(path), directory, name);
}

// ---------------------------------------------------------------------------------------------
// Direct buffer access

void CString::PrepareWrite(uint32_t n) { Buffer::Release(Buffer::Detach(buffer, n)); }

char* CString::GetWritableBuffer(uint32_t n) {
    // The text is kept. The capacity becomes at least n and never shrinks.
    PrepareWrite(std::max(n, GetCapacity()));
    return buffer->Chars();
}

char* CString::GetEmptyBuffer(uint32_t n) {
    const uint32_t size = std::max(n, GetCapacity());
    // An unshared buffer keeps its old content. A new buffer is returned with its text unset
    // except for terminators at n and at its end.
    if (!buffer->Shared() && GetCapacity() >= size) {
        return buffer->Chars();
    }
    Buffer* fresh = Buffer::Allocate(size, buffer->wide != 0);
    fresh->SetCode(n, 0);
    fresh->SetCode(size, 0);
    Buffer::Replace(buffer, fresh);
    return buffer->Chars();
}

void CString::ReleaseBuffer(int length) {
    const uint32_t capacity = GetCapacity();
    uint32_t n;
    // A negative length means the text is measured up to the first 0. Either way the length is
    // capped at the capacity, and a terminator is written there.
    if (length < 0) {  // measured, but never past the buffer's end
        n = 0;
        while (n < capacity && buffer->CodeAt(n) != 0) {
            ++n;
        }
    } else {
        n = std::min(static_cast<uint32_t>(length), capacity);
    }
    PrepareWrite(n);
    buffer->SetCode(n, 0);
}

void CString::Widen() {
    if (buffer->wide) {
        return;
    }
    const uint32_t length = GetLength();
    // A wide copy of every narrow code, 0 to 255, replaces the buffer.
    Buffer* fresh = Buffer::Allocate(length, true);
    Buffer::CopyCodes(fresh, 0, buffer, 0, length);
    fresh->SetCode(length, 0);
    Buffer::Replace(buffer, fresh);
}

// ---------------------------------------------------------------------------------------------
// Case-insensitive compares

int CompareNoCase(const char* a, const char* b) {
    if (!a || !b) {
        // A null text sorts before any non-null one, and two nulls are equal.
        return a == b ? 0 : (a ? 1 : -1);
    }
    for (;; ++a, ++b) {
        const uint32_t ca = FoldCase(static_cast<uint8_t>(*a));
        const uint32_t cb = FoldCase(static_cast<uint8_t>(*b));
        if (ca != cb) {
            return static_cast<int>(ca) - static_cast<int>(cb);
        }
        if (!ca) {
            return 0;
        }
    }
}

int CompareNoCaseN(const char* a, const char* b, uint32_t n) {
    // A count of 0 gives equal before the pointers are checked. The comparison also stops early at
    // a NUL that both texts share.
    if (n == 0) {
        return 0;
    }
    if (!a || !b) {
        return a == b ? 0 : (a ? 1 : -1);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t ca = FoldCase(static_cast<uint8_t>(a[i]));
        const uint32_t cb = FoldCase(static_cast<uint8_t>(b[i]));
        if (ca != cb) {
            return static_cast<int>(ca) - static_cast<int>(cb);
        }
        if (!ca) {
            return 0;
        }
    }
    return 0;
}
