// A disk slow to answer the lookups of one file, for the test program that links SlowLookups.cpp: every
// stat, lstat and fstatat of a path whose last part is the file's name, and every fstat of a descriptor
// open on such a file, waits before it is made, whichever thread or library makes it (std::filesystem's
// calls too), as on a slow network folder or a stalled disk.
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

    // How many lookups have begun to wait since the object was made.
    static int Waited();
};

}  // namespace testenv
