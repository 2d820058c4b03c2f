// The vector instruction sets the processor offers the pixel routines beyond the SSE2 baseline of
// every 64-bit x86 processor, detected once.
#pragma once

namespace platform {

// True when the processor runs AVX2, unless the baseline has been forced.
bool CpuHasAvx2();

// Makes CpuHasAvx2 answer false, so that the SSE2 forms can be run and compared on any machine.
void SetForceBaselineVectors(bool force);

}  // namespace platform
