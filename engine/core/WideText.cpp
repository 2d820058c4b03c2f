// 16-bit text helpers over zero-terminated texts.
#include "engine/core/WideText.h"

#include <cstddef>
#include <type_traits>

#include "engine/core/String.h"

void CopyWide(WideChar* dst, const WideChar* src) {
    // The terminator is copied too, so dst must hold WideLength(src) + 1 codes.
    while ((*dst++ = *src++) != 0) {
    }
}

void CopyWideN(WideChar* dst, const WideChar* src, uint32_t n) {
    uint32_t i = 0;
    for (; i < n && src[i]; ++i) {
        dst[i] = src[i];
    }
    // The rest of dst up to n is zero-filled; a src of n codes or more leaves dst without a
    // terminator.
    for (; i < n; ++i) {
        dst[i] = 0;
    }
}

uint32_t WideLength(const WideChar* text) {
    uint32_t n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

namespace {

template <typename Needle>
const WideChar* FindCodes(const WideChar* text, const Needle* needle) {
    using Unsigned = std::make_unsigned_t<Needle>;
    // An empty needle matches at the start of text.
    if (!*needle) {
        return text;
    }
    for (; *text; ++text) {
        size_t k = 0;
        // Narrow needle bytes are compared as unsigned, so a char byte 0xE9 matches the code 233
        // rather than a negative value; the end of text ends a match because its 0 differs from
        // any needle code still pending.
        while (needle[k] && text[k] == static_cast<Unsigned>(needle[k])) {
            ++k;
        }
        if (!needle[k]) {
            return text;
        }
    }
    return nullptr;
}

template <typename Other, typename Fold>
int CompareCodes(const WideChar* a, const Other* b, Fold fold) {
    using Unsigned = std::make_unsigned_t<Other>;
    for (;; ++a, ++b) {
        const uint32_t ca = fold(*a);
        const uint32_t cb = fold(static_cast<Unsigned>(*b));
        if (ca != cb) {
            // The result is the difference of the first differing folded codes, so "ab" against
            // "ac" gives 'b' - 'c' = -1; equal texts end together at 0.
            return static_cast<int>(ca) - static_cast<int>(cb);
        }
        if (!ca) {
            return 0;
        }
    }
}

uint32_t SameCode(uint32_t code) { return code; }

}  // namespace

const WideChar* FindWide(const WideChar* text, const WideChar* needle) { return FindCodes(text, needle); }
const WideChar* FindNarrowInWide(const WideChar* text, const char* needle) { return FindCodes(text, needle); }
int CompareWide(const WideChar* a, const WideChar* b) { return CompareCodes(a, b, SameCode); }
int CompareWideNarrow(const WideChar* a, const char* b) { return CompareCodes(a, b, SameCode); }
int CompareWideNoCase(const WideChar* a, const WideChar* b) { return CompareCodes(a, b, FoldCase); }
int CompareWideNarrowNoCase(const WideChar* a, const char* b) { return CompareCodes(a, b, FoldCase); }

void WideToNarrowN(char* dst, const WideChar* src, uint32_t n) {
    for (uint32_t i = 0; i < n && src[i]; ++i) {
        // Only the low 8 bits of each code are kept.
        dst[i] = static_cast<char>(src[i] & 0xFF);
    }
}
