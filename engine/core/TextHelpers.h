// Text helpers on C strings. Blanks are tab, blank, CR and LF.
#pragma once

#include <cstdint>

bool IsBlankChar(char c);  // the terminator counts as blank too
bool IsBlankText(const char* text);
char* SkipBlanks(char* text);
const char* SkipBlanks(const char* text);
const char* FindBlank(const char* text);  // the first blank, else the terminator
void KeepOnlyChars(char* text, const char* set);
void ToUpperAscii(char* text);
char* DuplicateText(const char* text);  // C heap (free); null stays null
char* FindTextNoCase(char* text, const char* part);
const char* FindTextNoCase(const char* text, const char* part);
void StripPrefixNoCase(char* text, const char* prefix);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);
// Two upper-case digits per byte and a terminator: out holds 2 * n + 1 characters.
void HexEncode(char* out, const uint8_t* data, int n);
// min(length / 2, maxBytes) bytes, high digit first; digits are not validated.
void HexDecode(uint8_t* out, const char* text, unsigned maxBytes);
