// The sample content builder: draws the pictures the game loads and writes them, with the engine's
// own record writer, under a program folder's "Data/". One manifest lists every fixed name the
// game looks up; the tests check that each one resolves in a freshly built set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace content {

// One fixed name the game looks up: the list (or folder) it is found in, its name there, who looks
// it up, and the file below "Data/" that provides it (the program folder's own files start "../").
struct ManifestEntry {
    const char* list;
    const char* entry;
    const char* lookedUpBy;
    const char* file;
};

std::span<const ManifestEntry> GetManifest();

struct BuildReport {
    int written = 0;    // files created or changed
    int unchanged = 0;  // files whose bytes were already right
    std::vector<std::string> errors;
};

// Builds every manifest file under programFolder/Data. Deterministic: the same bytes every time,
// and a file is rewritten only when its bytes change, so caches built from it stay current.
BuildReport BuildContent(const std::filesystem::path& programFolder);

// The bytes of each file (the builder's pictures and their containers), for tests and the builder.
std::vector<uint8_t> MakeGamePaletteBmp();
std::vector<uint8_t> MakeFrameFile(const char* entry);

// Writes the bytes unless the file already holds exactly them; true when it then does.
bool WriteIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, bool* written);

}  // namespace content
