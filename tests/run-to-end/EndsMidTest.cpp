// A test program whose one test ends the process with exit code 0 in its middle, as code under test
// that calls _exit would: ctest has to fail it all the same.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(RunToEndProbe, EndsTheProcessWithExitCodeZeroMidTest) { std::_Exit(0); }
