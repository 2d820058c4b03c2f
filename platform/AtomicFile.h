// Whole-file reads with a size bound, and whole-file replacement that a crash cannot leave half written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class FileReadResult { Ok, Missing, Failed };

// Reads the whole file into bytes. Failed covers read errors, files above maxBytes and anything but
// a regular file (folders, FIFOs, devices), which is never opened in a way that could block.
[[nodiscard]] FileReadResult ReadFileBounded(const std::string& path, std::size_t maxBytes, std::string* bytes);

// Writes the bytes to a temporary file beside path, flushes it to disk and renames it over path.
// An existing file keeps its permission bits (a symbolic link keeps pointing at the replaced file);
// a new one gets the usual 0666 less the umask. The folder must exist.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
