// A disk slow to answer the lookups of one file, or failing them, for the test program that links
// SlowLookups.cpp: every
// call of stat, lstat and fstatat on a path whose last part is the file's name, and of fstat on a
// descriptor open on such a file, waits before it is made, whichever thread or library calls those names
// (std::filesystem's status lookups do), as on a slow network folder or a stalled disk. Other names of a
// lookup are not slowed: stat64, lstat64, fstat64, fstatat64 and statx (libstdc++ calls fstat64, not
// fstat), nor a lookup the C library makes inside itself. In the clang ThreadSanitizer build
// (docs/testing.md), whose runtime is linked into the program, these names stand in front of the
// sanitizer's own interceptors of stat, lstat and fstat: they take their place and go on to the C
// library's, so the sanitizer does not see those calls.
#pragma once

#include <chrono>

namespace testenv {

// For the life of the object, the first lookup of a file named `name` waits `first`, every later one
// `later`. One at a time in a process.
class SlowLookups {
public:
    SlowLookups(const char* name, std::chrono::milliseconds first, std::chrono::milliseconds later);
    ~SlowLookups();
    SlowLookups(const SlowLookups&) = delete;
    SlowLookups& operator=(const SlowLookups&) = delete;

    // From now on each lookup of the file, once it has waited, is not made and fails with the error, as on
    // a failing disk; 0 makes them again.
    void FailWith(int error);

    // How many lookups have begun to wait since the object was made.
    static int Waited();
};

}  // namespace testenv
