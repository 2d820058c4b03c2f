// Blank tests, in-place edits, case-insensitive search and hex digits on C strings.
#include "engine/core/TextHelpers.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/String.h"

namespace {

// Only these four count as blanks here; the terminator does not, which is what lets SkipBlanks
// stop at the end of the text.
bool IsBlank(char c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

// Maps a hexadecimal digit by its ASCII range without checking it: bytes above 96 are taken as
// lower-case letters ('a', 97, gives 10), bytes up to 64 as decimal digits ('7', 55, gives 7), and
// the rest as upper-case letters ('A', 65, gives 10).
int UncheckedHexDigitValue(unsigned char d) {
    if (d > 96) {
        return d - 87;
    }
    if (d <= 64) {
        return d - 48;
    }
    return d - 55;
}

}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsBlankChar(char c) { return c == '\0' || IsBlank(c); }

// Null and empty texts both count as blank.
bool IsBlankText(const char* text) {
    if (text == nullptr) {
        return true;
    }
    for (; *text != '\0'; ++text) {
        if (!IsBlank(*text)) {
            return false;
        }
    }
    return true;
}

const char* SkipBlanks(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    while (IsBlank(*text)) {
        ++text;
    }
    return text;
}

char* SkipBlanks(char* text) { return const_cast<char*>(SkipBlanks(static_cast<const char*>(text))); }

const char* FindBlank(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    while (*text != '\0' && !IsBlank(*text)) {
        ++text;
    }
    return text;
}

// Compacts in place: out never gets ahead of in, so kept characters are only copied over ones
// already read. A null set keeps nothing and leaves an empty text.
void KeepOnlyChars(char* text, const char* set) {
    if (text == nullptr) {
        return;
    }
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (set != nullptr && std::strchr(set, *in) != nullptr) {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void ToUpperAscii(char* text) {
    if (text == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = static_cast<char>(*text - ('a' - 'A'));
        }
    }
}

char* DuplicateText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // The +1 copies the terminator as well.
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr) {
        std::memcpy(copy, text, n);
    }
    return copy;
}

const char* FindTextNoCase(const char* text, const char* part) {
    if (text == nullptr || part == nullptr) {
        return nullptr;
    }
    const size_t n = std::strlen(part);
    // Each start position is compared over the length of part, the position of the terminator
    // included, and the search gives up only after that last try.
    for (const char* p = text;; ++p) {
        if (CompareNoCaseN(p, part, static_cast<uint32_t>(n)) == 0) {
            return p;
        }
        if (*p == '\0') {
            return nullptr;
        }
    }
}

char* FindTextNoCase(char* text, const char* part) {
    return const_cast<char*>(FindTextNoCase(static_cast<const char*>(text), part));
}

void StripPrefixNoCase(char* text, const char* prefix) {
    if (text == nullptr || prefix == nullptr) {
        return;
    }
    const size_t n = std::strlen(prefix);
    // An empty prefix removes nothing. The move takes the rest of the text with its terminator:
    // "data/map.txt" with prefix "data/" becomes "map.txt".
    if (n > 0 && CompareNoCaseN(text, prefix, static_cast<uint32_t>(n)) == 0) {
        std::memmove(text, text + n, std::strlen(text + n) + 1);
    }
}

void HexEncode(char* out, const uint8_t* data, int n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (out == nullptr) {
        return;
    }
    // High digit first: a byte 0xA5 gives "A5". With n of 0 or less only the terminator is
    // written.
    for (int i = 0; i < n; ++i) {
        *out++ = kDigits[data[i] >> 4];
        *out++ = kDigits[data[i] & 15];
    }
    *out = '\0';
}

void HexDecode(uint8_t* out, const char* text, unsigned maxBytes) {
    if (out == nullptr || text == nullptr) {
        return;
    }
    // An odd final digit is dropped: "1F3" decodes to the single byte 0x1F, and bytes of out
    // beyond count are left untouched.
    size_t count = std::strlen(text) / 2;
    if (count > maxBytes) {
        count = maxBytes;
    }
    for (size_t i = 0; i < count; ++i) {
        int high = UncheckedHexDigitValue(static_cast<unsigned char>(text[2 * i]));
        int low = UncheckedHexDigitValue(static_cast<unsigned char>(text[2 * i + 1]));
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
}
