// Writes ZipLite archives: in memory for tests and fuzz seeds, and appended to a copy of the
// wrapper program from a folder of plain files (the make-wrapper tool).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ziplite {

struct Entry {
    std::string name;
    std::string bytes;
};

// The archive's three areas for entries that start `offset` bytes into the carrying file: the
// entry blocks in the given order, the directory and the trailer. No name is checked here.
std::string BuildArchive(const std::vector<Entry>& entries, uint64_t offset);
// The program's bytes followed by its archive.
std::string BuildWrapped(const std::string& program, const std::vector<Entry>& entries);

// Copies the program to output (keeping its permissions) and appends the folder's plain files in
// name order. Refuses subfolders and anything but plain files, names holding "\" or ":", names
// that differ only in case, more entries than the wrapper reads and a result of 2 GiB or more.
// False with a message in error; a failed run leaves no output.
bool MakeWrapper(const std::string& program, const std::string& folder, const std::string& output, std::string* error);

}  // namespace ziplite
