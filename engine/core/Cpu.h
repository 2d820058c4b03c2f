// Processor detection: the CPUID signature, the machine class the display defaults use, and
// whether the blit types may pick their accelerated routines.
#pragma once

#include <cstdint>

// True when the accelerated (packed-integer) routines may be used. Detected on the first call and
// cached; false while SetForcePlainRoutines(true) is in effect.
bool CpuHasMMX();

// Makes CpuHasMMX answer false, so that the plain routines can be built and compared.
void SetForcePlainRoutines(bool force);

// True when the vector kernels may use their AVX2 forms; their SSE2 forms run otherwise. The
// processor's features are read once; false while SetForceSse2Routines(true) is in effect.
bool CpuHasAVX2();

// Makes CpuHasAVX2 answer false, so that the SSE2 forms can be run and compared on any machine.
void SetForceSse2Routines(bool force);

// CPUID leaf 1, EAX AND 0x3FFF (stepping, model, family, type); 0 when unknown.
uint32_t GetCpuSignature();

// Machine class 1 to 9 from the cached signature.
int GetCpuClass();
int CpuClassFromSignature(uint32_t signature);
