// Per-test folders and environment.
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testenv {
namespace {
// Empty between tests; set by EnterFreshFolder, or in a death test's child on the first TestFolder
// call.
std::filesystem::path g_folder;
}

// A death test's child gets no test events: it works in its parent's folder, which the parent
// made current and named in the environment.
const std::filesystem::path& TestFolder() {
    // Reads the environment only while empty; once set, the folder stays until LeaveFolder clears
    // it.
    if (g_folder.empty()) {
        if (const char* inherited = std::getenv("CAROMBLE_PROGRAM_FOLDER")) {
            g_folder = inherited;
        }
    }
    return g_folder;
}

std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::string& bytes) {
    // Relative paths land below the test folder, absolute ones are used as given; missing parent
    // folders are made first.
    std::filesystem::path full = relative.is_absolute() ? relative : TestFolder() / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, as nothing is read.
    std::ifstream in(path.is_absolute() ? path : TestFolder() / path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void EnterFreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "caromble-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable buffer of a string.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_folder = pattern;
    std::filesystem::create_directories(g_folder / "config");
    // Naming the folder in the environment is what lets death-test children find it again.
    setenv("CAROMBLE_PROGRAM_FOLDER", g_folder.c_str(), 1);
    setenv("CAROMBLE_CONFIG_DIR", (g_folder / "config").c_str(), 1);
    setenv("CAROMBLE_LOCK_DIR", g_folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(g_folder.c_str()) != 0) {
        std::abort();
    }
}

void EnterParentFolder() {
    const std::filesystem::path& folder = TestFolder();
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        std::abort();
    }
}

void LeaveFolder() {
    if (g_folder.empty()) {
        return;
    }
    // Leaves the folder before removing it, so the process does not stand in a removed folder.
    if (chdir("/") != 0) {
        std::abort();
    }
    // Any value of the variable keeps the folder; removal errors are ignored.
    if (std::getenv("CAROMBLE_KEEP_TEST_FOLDERS") == nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    }
    g_folder.clear();
}

std::string UnusedXDisplay() {
    // Counts up from 400 past each number with a lock file or socket: with /tmp/.X400-lock present
    // it returns ":401".
    int number = 400;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
        ++number;
    }
    return ":" + std::to_string(number);
}

}  // namespace testenv
