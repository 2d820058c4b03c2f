// libFuzzer's entry points over the one target linked into this executable.
#include "tests/fuzz/FuzzTarget.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (fuzz::Targets().size() != 1) {
        std::abort();
    }
    fuzz::EnterEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunOne(fuzz::Targets().front(), data, size);
    return 0;
}
