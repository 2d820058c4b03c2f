// The whole sample set for the benchmarks that run the game object: built once into a fresh
// folder made current, program and configuration folder as for a test; the folder goes at exit.
#pragma once

#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"

namespace bench {

class BuiltSet {
public:
    BuiltSet() {
        testenv::EnterFreshFolder();
        ok = content::BuildContent(testenv::TestFolder()).errors.empty();
    }
    ~BuiltSet() { testenv::LeaveFolder(); }
    BuiltSet(const BuiltSet&) = delete;
    BuiltSet& operator=(const BuiltSet&) = delete;

    bool IsBuilt() const { return ok; }

private:
    bool ok = false;
};

inline BuiltSet& Set() {
    static BuiltSet set;
    return set;
}

}  // namespace bench
