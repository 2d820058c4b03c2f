// The fuzz target registry: every reader of stored bytes has one entry function that takes hostile
// bytes, and a seed maker that writes a few good inputs for it. libFuzzer and the replay driver call
// the same entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Entry = void (*)(const uint8_t* data, size_t size);
using SeedMaker = std::vector<std::string> (*)();

struct Target {
    const char* name;  // lower-case words joined by "-": the folder name of its corpus and regressions
    Entry entry;
    SeedMaker seeds;
};

bool Register(const Target& target);
const std::vector<Target>& Targets();
const Target* FindTarget(const std::string& name);

// Makes a fresh working folder current (settings, registry store and instance lock moved into it),
// starts SDL's dummy drivers and turns fatal reports into exceptions. Called once per process.
void EnterEnvironment();

// Runs one input. A fatal report is a handled outcome: the exception it throws stops here.
void RunOne(const Target& target, const uint8_t* data, size_t size);

// The working folder, and a file in it holding the bytes (replaced on every call); returns its path.
const std::string& WorkFolder();
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteFile(const std::string& name, const std::string& bytes);

// For readers of downloaded bytes and of the player's own statistics, which must never end the
// program: while one lives, a fatal report aborts the run as a finding instead of counting as handled.
class FatalIsFinding {
public:
    FatalIsFinding();
    ~FatalIsFinding();
    FatalIsFinding(const FatalIsFinding&) = delete;
    FatalIsFinding& operator=(const FatalIsFinding&) = delete;
};

// Splits an input into parts at a marker line, so that one input can hold several files.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size);
std::string JoinParts(const std::vector<std::string>& parts);

}  // namespace fuzz

// Registers the target at start-up; each target source names exactly one.
#define CAROMBLE_FUZZ_TARGET(name, entry, seeds) \
    [[maybe_unused]] static const bool fuzzTargetRegistered = ::fuzz::Register({name, entry, seeds})
