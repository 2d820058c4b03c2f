/*
 * Detects AVX2 once through the compiler's CPU builtins, and lets an atomic flag hide it so
 * callers take the SSE2 forms.
 */
#include "platform/CpuFeatures.h"

#include <atomic>

namespace platform {
namespace {

bool DetectAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

std::atomic<bool> forceBaseline{false};

}  // namespace

bool CpuHasAvx2() {
    // A function-local static, so detection runs only once, on the first call, even across
    // threads.
    static const bool detected = DetectAvx2();
    return detected && !forceBaseline.load(std::memory_order_relaxed);
}

void SetForceBaselineVectors(bool force) { forceBaseline.store(force, std::memory_order_relaxed); }

}  // namespace platform
