// The sample sequences, fonts and splash overlays of the content builder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/ContentBuilder.h"

class CFileStream;
class CFrame;
class CObject;
class CSequence;

namespace content {

// The bytes of a memory stream, and an object's text form.
std::vector<uint8_t> BytesOf(CFileStream& stream);
// A "<entry>.Frame" cache file: the frame's hotspot offsets, then its image record.
std::vector<uint8_t> FrameFileOf(CFrame& frame, int quality, bool lossless);
std::vector<uint8_t> TextOf(CObject& object);
// Writes the bytes unless the file holds them already, counting the file in the report.
bool Store(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, BuildReport* report);

// Makes the data folder current for the engine's relative names while it lives.
class CDataFolderScope {
public:
    explicit CDataFolderScope(const std::filesystem::path& folder);
    ~CDataFolderScope();
    CDataFolderScope(const CDataFolderScope&) = delete;
    CDataFolderScope& operator=(const CDataFolderScope&) = delete;

private:
    std::string previous;
};

// A sequence's source file with its frames packed losslessly; empty when it cannot be written.
std::vector<uint8_t> SequenceFileOf(CSequence& sequence);
// "Cache/Resources/<entry>.Sequence": "!None" (no frames) or "Spinner" (eight frames with soft edges).
std::vector<uint8_t> MakeSequenceFile(const char* entry);
// Writes "Fonts/-<name>/<name>.tga", "Fonts/-<name>/Properties.txt" and "Cache/Fonts/<name>.Sequence"
// (the glyphs cut from the sheet by the engine) under the data folder.
bool BuildFont(const std::filesystem::path& data, const char* name, BuildReport* report);
// The overlay options of the entry: "Splash" (two texts in two fonts, without macros) or "Completed Game" (texts with
// "%name", "%difficulty" and "%score"). The fonts must be built first.
std::vector<uint8_t> MakeOverlayOptions(const std::filesystem::path& data, const char* entry);

}  // namespace content
