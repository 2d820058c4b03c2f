// Small services the whole engine shares: integer scaling, registered message names, the 24-bit
// tick and the version texts.
#pragma once

#include <cstdint>

class CNamedValueList;
class CString;

// number * multiplier / divisor on a 64-bit product, rounded half away from zero; -1 when the
// divisor is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int multiplier, int divisor);
int MulDivShift(int number, int denominator, int shift);

// The index of a registered message name (case-insensitive), appended when absent.
int FindOrAddMessageName(const char* name);
// The registered message names with their indexes.
CNamedValueList& GetMessageNameList();

// The millisecond tick in its low 24 bits.
uint32_t GetTickCount24();
// The full 32-bit millisecond tick, as the installer wrapper times its splash.
uint32_t GetTickCount32();

// Version texts, built on demand so that a translation of "Version" or "Build" shows at once.
int GetBuildNumber();
void GetProductName(CString* out);
void GetVersionBuildText(CString* out);  // "1.4 Build 67"
void GetFullVersionText(CString* out);   // "Caromble Version 1.4 Build 67", also the HTTP user agent
