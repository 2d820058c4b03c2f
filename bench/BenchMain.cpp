// The benchmark program's main: the game's hooks connected, as in the game program, then the
// benchmarks.
#include <benchmark/benchmark.h>

#include "shell/ProgramHooks.h"

int main(int argc, char** argv) {
    ConnectProgramHooks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
