/*
 * Reads CPUID leaf 1 once into a cached record that holds the masked signature and whether MMX and
 * SSE2 are both reported. CpuHasMMX and the signature and class queries read that record, and a
 * separate atomic flag lets callers force the plain routines without detecting again. The AVX2
 * query and its override go straight to the platform layer. On builds without cpuid the record
 * stays zeroed, so CpuHasMMX is false and the class comes out as 6.
 */
#include "engine/core/Cpu.h"

#include <atomic>

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define CAROMBLE_HAVE_CPUID 1
#endif

namespace {

struct CpuInfo {
    uint32_t signature = 0;
    bool packedInteger = false;
};

// Keeps bits 0 to 13 of EAX: stepping, model, family and processor type.
constexpr uint32_t kSignatureMask = 0x3FFF;
constexpr uint32_t kEdxMmx = 1u << 23;
constexpr uint32_t kEdxSse2 = 1u << 26;

CpuInfo Detect() {
    CpuInfo info;
#ifdef CAROMBLE_HAVE_CPUID
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    // __get_cpuid returns 0 when leaf 1 is not supported, and the record then keeps its zero
    // defaults.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        info.signature = eax & kSignatureMask;
        // Our accelerated kernels are written with SSE2 integer operations, so both must be there.
        info.packedInteger = (edx & kEdxMmx) != 0 && (edx & kEdxSse2) != 0;
    }
#endif
    return info;
}

const CpuInfo& Cached() {
    // The language makes this initialisation run once, even when the first calls come from several
    // threads.
    static const CpuInfo info = Detect();
    return info;
}

std::atomic<bool> forcePlainRoutines{false};

}  // namespace

bool CpuHasMMX() {
    const bool detected = Cached().packedInteger;
    return detected && !forcePlainRoutines.load(std::memory_order_relaxed);
}

void SetForcePlainRoutines(bool force) { forcePlainRoutines.store(force, std::memory_order_relaxed); }

bool CpuHasAVX2() { return platform::CpuHasAvx2(); }

void SetForceSse2Routines(bool force) { platform::SetForceBaselineVectors(force); }

uint32_t GetCpuSignature() { return Cached().signature; }

int GetCpuClass() { return CpuClassFromSignature(Cached().signature); }

int CpuClassFromSignature(uint32_t signature) {
    // The family is taken from bits 8-11 and the model from bits 4-7. For example, 0x0673 is
    // family 6, model 7, which gives class 5, and 0x0F24 is family 15, model 2, which gives class
    // 9.
    const uint32_t family = (signature >> 8) & 0xF;
    const uint32_t model = (signature >> 4) & 0xF;
    if (family >= 1 && family <= 5) {
        return 1;
    }
    if (family == 6) {
        switch (model) {
            case 1: return 2;
            case 3: return 3;
            case 5: return 4;
            case 7: return 5;
            default: return 6;
        }
    }
    if (family == 15) {
        switch (model) {
            case 0: return 8;
            case 2: return 9;
            default: return 7;
        }
    }
    return 6;
}
