// Integer scaling, message names, the 24-bit tick and the version texts.
#include "engine/core/SystemHelpers.h"

#include <climits>

#include "engine/core/LocalizedString.h"
#include "engine/core/String.h"
#include "engine/core/ValueNameList.h"
#include "platform/Clock.h"

namespace {

constexpr const char* kProductName = "Caromble";
constexpr const char* kVersion = "1.4";
constexpr int kBuildNumber = 67;

CLocalizedString g_versionWord("Version", "As in \"Vantor Demo VERSION 1.0 Build 345\"");
CLocalizedString g_buildWord("Build", "As in \"Vantor Demo Version 1.0 BUILD 345\"");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Numbers and time

int MulDiv(int number, int multiplier, int divisor) {
    // A zero divisor gives -1, the same value as an overflowing result, so callers cannot tell the
    // two apart.
    if (divisor == 0) {
        return -1;
    }
    // |product| <= 2^62, so the sign change and the rounding step cannot overflow 64 bits.
    int64_t product = static_cast<int64_t>(number) * multiplier;
    // A negative divisor is moved onto the product, so the rounding below only ever divides by a
    // positive d.
    int64_t d = divisor;
    if (d < 0) {
        d = -d;
        product = -product;
    }
    const int64_t half = d / 2;
    // Rounding moves the product half a divisor away from zero before the truncating division: 7 *
    // 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives (-7 - 1) / 2 = -4.
    const int64_t result = product >= 0 ? (product + half) / d : (product - half) / d;
    // As the system routine does, a magnitude of 2^31 counts as overflow even when negative.
    if (result > INT_MAX || result < -INT_MAX) {
        return -1;
    }
    return static_cast<int>(result);
}

CNamedValueList& GetMessageNameList() {
    // The list is built on the first call, so it exists even for callers that run during static
    // initialisation.
    static CNamedValueList names;
    return names;
}

int FindOrAddMessageName(const char* name) {
    CNamedValueList& names = GetMessageNameList();
    // A hint of -1 skips the hint test, and a name already present in any letter case keeps its
    // index, so registering it again adds no second pair.
    const int index = names.Find(name, -1);
    return index >= 0 ? index : names.Add(CString(name), 0);
}

int MulDivShift(int number, int denominator, int shift) {
    // The shift is taken modulo 32 and becomes a power-of-two multiplier: MulDivShift(3, 4, 2) is
    // MulDiv(3, 4, 4) = 3, and a shift of 33 scales like a shift of 1.
    return MulDiv(number, static_cast<int>(1u << (shift & 31)), denominator);
}

// Masking to 24 bits makes the value wrap to 0 every 2^24 ms, about 4.7 hours, so differences
// between two readings must be taken modulo 2^24.
uint32_t GetTickCount24() { return platform::TickCount() & 0xFFFFFFu; }

uint32_t GetTickCount32() { return platform::TickCount(); }

// ---------------------------------------------------------------------------------------------
// Version texts

int GetBuildNumber() { return kBuildNumber; }

void GetProductName(CString* out) {
    if (out != nullptr) {
        *out = kProductName;
    }
}

void GetVersionBuildText(CString* out) {
    if (out != nullptr) {
        out->Format("%s %s %d", kVersion, static_cast<const char*>(g_buildWord), kBuildNumber);
    }
}

void GetFullVersionText(CString* out) {
    if (out == nullptr) {
        return;
    }
    // The full text reuses the version-and-build text, so both carry the same build word and
    // number.
    CString versionBuild;
    GetVersionBuildText(&versionBuild);
    out->Format("%s %s %s", kProductName, static_cast<const char*>(g_versionWord), versionBuild.GetText());
}
