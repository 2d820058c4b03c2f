// The replay driver: every target's entry over its generated seeds and its saved inputs, with the
// same entries libFuzzer calls. It also writes the seed corpora and lists the targets.
//   fuzz-replay list
//   fuzz-replay seeds <folder> [target...]      writes <folder>/<target>/seed-NNN
//   fuzz-replay replay <target> [file|folder...] the seeds, then every file given or below a folder
//   fuzz-replay check <regressions folder>       every subfolder names a target
// With CAROMBLE_FUZZ_SHOW_FATAL set, each fatal report an input causes is printed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
    std::fputs("usage: fuzz-replay list | seeds <folder> [target...] | replay <target> [path...] | check <folder>\n",
               stderr);
    return 2;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Replay(const fuzz::Target& target, const std::string& bytes) {
    fuzz::RunOne(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Files in name order, so that a replay always runs the same way.
std::vector<fs::path> FilesUnder(const fs::path& path) {
    std::vector<fs::path> files;
    if (fs::is_regular_file(path)) {
        files.push_back(path);
    } else if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            if (entry.is_regular_file() && entry.path().filename() != "README.md") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

int WriteSeeds(const fs::path& folder, std::vector<std::string> names) {
    if (names.empty()) {
        for (const fuzz::Target& target : fuzz::Targets()) {
            names.push_back(target.name);
        }
    }
    for (const std::string& name : names) {
        const fuzz::Target* target = fuzz::FindTarget(name);
        if (target == nullptr) {
            std::fprintf(stderr, "no target %s\n", name.c_str());
            return 1;
        }
        const std::vector<std::string> seeds = target->seeds();
        fs::create_directories(folder / name);
        for (size_t i = 0; i < seeds.size(); ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "seed-%03zu", i);
            std::ofstream out(folder / name / file, std::ios::binary | std::ios::trunc);
            out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        }
        std::printf("%s: %zu seeds\n", name.c_str(), seeds.size());
    }
    return 0;
}

int ReplayTarget(const std::string& name, const std::vector<std::string>& paths) {
    const fuzz::Target* target = fuzz::FindTarget(name);
    if (target == nullptr) {
        std::fprintf(stderr, "no target %s\n", name.c_str());
        return 1;
    }
    size_t seeds = 0;
    for (const std::string& seed : target->seeds()) {
        Replay(*target, seed);
        ++seeds;
    }
    size_t saved = 0;
    for (const std::string& path : paths) {
        for (const fs::path& file : FilesUnder(path)) {
            std::printf("%s\n", file.string().c_str());
            std::fflush(stdout);
            Replay(*target, ReadBytes(file));
            ++saved;
        }
    }
    std::printf("%s: %zu seeds and %zu saved inputs replayed\n", name.c_str(), seeds, saved);
    return seeds == 0 ? 1 : 0;
}

int CheckFolders(const fs::path& folder) {
    int bad = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory() && fuzz::FindTarget(entry.path().filename().string()) == nullptr) {
            std::fprintf(stderr, "%s names no fuzz target\n", entry.path().string().c_str());
            bad = 1;
        }
    }
    return bad;
}

// The driver's run has reached its end: the file that stands for the run goes, as GoogleTest's main
// loop removes it (tests/support/run-to-end.sh, which starts the driver under ctest, fails a run that
// leaves it).
void EndTheRun() {
    const char* marker = std::getenv("TEST_PREMATURE_EXIT_FILE");
    if (marker != nullptr && marker[0] != 0) {
        std::error_code ignored;
        fs::remove(marker, ignored);
    }
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string mode = argv[1];
    std::vector<std::string> rest(argv + 2, argv + argc);
    // Paths are taken from where the driver started, before the working folder is entered.
    for (size_t i = 0; i < rest.size(); ++i) {
        const bool path = mode == "replay" ? i > 0 : i == 0;
        if (path) {
            rest[i] = fs::absolute(rest[i]).string();
        }
    }
    fuzz::EnterEnvironment();
    if (mode == "list") {
        for (const fuzz::Target& target : fuzz::Targets()) {
            std::printf("%s\n", target.name);
        }
        return 0;
    }
    if (mode == "seeds" && !rest.empty()) {
        return WriteSeeds(rest.front(), {rest.begin() + 1, rest.end()});
    }
    if (mode == "replay" && !rest.empty()) {
        return ReplayTarget(rest.front(), {rest.begin() + 1, rest.end()});
    }
    if (mode == "check" && rest.size() == 1) {
        return CheckFolders(rest.front());
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    const int result = Run(argc, argv);
    EndTheRun();
    return result;
}
