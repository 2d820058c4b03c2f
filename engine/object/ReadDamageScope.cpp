// The thread's innermost read-damage scope.
#include "engine/object/ReadDamageScope.h"

namespace {

// Scopes form a per-thread stack: each constructor pushes itself, each destructor restores the
// outer one, and Mark flags only the innermost.
thread_local CReadDamageScope* g_innermost = nullptr;

}  // namespace

CReadDamageScope::CReadDamageScope() : outer(g_innermost) { g_innermost = this; }

CReadDamageScope::~CReadDamageScope() { g_innermost = outer; }

bool CReadDamageScope::Mark() {
    if (g_innermost == nullptr) {
        return false;
    }
    g_innermost->damaged = true;
    return true;
}
