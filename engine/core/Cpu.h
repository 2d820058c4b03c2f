// Processor detection: the CPUID signature, the machine class the display defaults use, and
// whether the blit types may pick their accelerated routines.
#pragma once

#include <cstdint>

// True when the accelerated (packed-integer) routines may be used. Detected on the first call and
// cached; false while SetForcePlainRoutines(true) is in effect.
bool CpuHasMMX();

// Makes CpuHasMMX answer false, so that the plain routines can be built and compared.
void SetForcePlainRoutines(bool force);

// CPUID leaf 1, EAX AND 0x3FFF (stepping, model, family, type); 0 when unknown.
uint32_t GetCpuSignature();

// Machine class 1 to 9 from the cached signature.
int GetCpuClass();
int CpuClassFromSignature(uint32_t signature);
