// 16-bit text: the code type of wide strings and helpers over zero-terminated 16-bit texts.
#pragma once

#include <cstdint>

using WideChar = char16_t;

void CopyWide(WideChar* dst, const WideChar* src);
void CopyWideN(WideChar* dst, const WideChar* src, uint32_t n);
uint32_t WideLength(const WideChar* text);
const WideChar* FindWide(const WideChar* text, const WideChar* needle);
const WideChar* FindNarrowInWide(const WideChar* text, const char* needle);
int CompareWide(const WideChar* a, const WideChar* b);
int CompareWideNarrow(const WideChar* a, const char* b);
int CompareWideNoCase(const WideChar* a, const WideChar* b);
int CompareWideNarrowNoCase(const WideChar* a, const char* b);
void WideToNarrowN(char* dst, const WideChar* src, uint32_t n);
