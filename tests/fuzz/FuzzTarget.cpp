// The target registry, the fuzzing environment and the fatal-report catch.
#include "tests/fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/MessageBox.h"

namespace fuzz {
namespace {

// Marks the boundary between the files of a multi-part input.
constexpr const char kPartMarker[] = "\n--8<--\n";

// A function-local static is built on first use, so targets registered from other files' static
// initialisers find the vector ready whatever the order of initialisation.
std::vector<Target>& Registry() {
    static std::vector<Target> targets;
    return targets;
}

// Empty until EnterEnvironment runs; an empty value is what tells EnterEnvironment it has not yet
// run.
std::string g_folder;

// A type of its own, so RunOne catches fatal reports only and any other exception still escapes.
struct FatalReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void ThrowFatal(const char* caption, const char* text) { throw FatalReport(std::string(caption) + ": " + text); }

void AbortOnFatal(const char* caption, const char* text) {
    std::fprintf(stderr, "fatal report from downloaded bytes: %s: %s\n", caption, text);
    std::abort();
}

}  // namespace

// While an instance lives, a fatal report prints the caption and text and aborts. The destructor
// always puts back ThrowFatal rather than whatever hook was installed before, so when nested
// instances are left, the first one to end already restores throwing.
FatalIsFinding::FatalIsFinding() { platform::SetFatalExitHook(AbortOnFatal); }

FatalIsFinding::~FatalIsFinding() { platform::SetFatalExitHook(ThrowFatal); }

bool Register(const Target& target) {
    Registry().push_back(target);
    return true;
}

const std::vector<Target>& Targets() { return Registry(); }

// Linear search by exact name. The first match wins, and an unknown name gives nullptr.
const Target* FindTarget(const std::string& name) {
    for (const Target& target : Registry()) {
        if (name == target.name) {
            return &target;
        }
    }
    return nullptr;
}

void EnterEnvironment() {
    if (!g_folder.empty()) {
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "caromble-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the string in place, which is why pattern holds the real
    // folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_folder = pattern;
    std::filesystem::create_directories(std::filesystem::path(g_folder) / "config");
    setenv("CAROMBLE_PROGRAM_FOLDER", g_folder.c_str(), 1);
    setenv("CAROMBLE_CONFIG_DIR", (g_folder + "/config").c_str(), 1);
    setenv("CAROMBLE_LOCK_DIR", g_folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::current_path(g_folder);
    platform::SetFatalExitHook(ThrowFatal);
    // The folder goes with the process, however it ends.
    std::atexit([] {
        std::error_code ignored;
        // Leaves the folder before removing it. Errors are ignored so exit never throws.
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(g_folder, ignored);
    });
}

void RunOne(const Target& target, const uint8_t* data, size_t size) {
    try {
        target.entry(data, size);
    } catch (const FatalReport& report) {
        // The reader reported the damage through the fatal-error call, which the fuzz build turns
        // into this exception instead of an exit; the replay driver can say so.
        if (std::getenv("CAROMBLE_FUZZ_SHOW_FATAL") != nullptr) {
            std::fprintf(stderr, "fatal report: %s\n", report.what());
        }
    }
}

const std::string& WorkFolder() { return g_folder; }

// Parent folders are created as needed, and the file is truncated, so each call replaces earlier
// bytes.
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(g_folder) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    return WriteFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// "a\n--8<--\nb" gives {"a", "b"}. Input without the marker gives one part, empty input one empty
// part, and a trailing marker a final empty part.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size) {
    std::vector<std::string> parts;
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    for (;;) {
        const size_t at = all.find(kPartMarker, from);
        if (at == std::string::npos) {
            parts.push_back(all.substr(from));
            return parts;
        }
        parts.push_back(all.substr(from, at - from));
        from = at + std::strlen(kPartMarker);
    }
}

// Puts markers only between parts, so splitting the result gives back the parts unless one of them
// itself contains the marker.
std::string JoinParts(const std::vector<std::string>& parts) {
    std::string all;
    for (size_t i = 0; i < parts.size(); ++i) {
        all += (i == 0 ? "" : kPartMarker) + parts[i];
    }
    return all;
}

}  // namespace fuzz
