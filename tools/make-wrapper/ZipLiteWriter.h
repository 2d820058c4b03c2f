// Writes ZipLite archives: in memory for tests and fuzz seeds, and appended to a copy of the
// wrapper program from a folder of plain files (the make-wrapper tool).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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
// The same with the checks entry that make-wrapper adds (first in the directory, its bytes after the
// other entries'), holding the program's length and CRC-32 too.
std::string BuildCheckedWrapped(const std::string& program, const std::vector<Entry>& entries);
// As make-wrapper wrote packages before its checks held the program: the plain checks form.
std::string BuildPlainCheckedWrapped(const std::string& program, const std::vector<Entry>& entries);
// The size of the checks entry for files of these names.
uint64_t GetChecksEntrySize(const std::vector<std::pair<std::string, uint64_t>>& files);

// The folder's plain files in name order (case folded, then by bytes), as MakeWrapper packs them.
// Refuses subfolders and anything but plain files, names holding "\" or ":", names that differ only
// in case and more entries than the wrapper reads; false with the reason.
bool ListPackageFolder(const std::string& folder, std::vector<std::pair<std::string, uint64_t>>* files,
                       std::string* error);

// False, with the reason, when the program and the files (as ListPackageFolder gives them) would
// make a wrapped file of 2 GiB or more. Looks at sizes only.
bool CheckWrappedSize(const std::string& program, const std::vector<std::pair<std::string, uint64_t>>& files,
                      std::string* error);

// Copies the program to output and appends the folder's plain files in name order, streamed, with
// the checks entry; the output may be run by everyone who may read it. Refuses what
// ListPackageFolder refuses, an output inside the folder (a later run would pack it) and a result of
// 2 GiB or more. False with a message in error (naming a file that cannot be read as such). The
// output is written beside, under GetPartialOutputName, and takes its name once whole: a failed run
// leaves an earlier output as it was, and no part.
bool MakeWrapper(const std::string& program, const std::string& folder, const std::string& output, std::string* error);

// The name the output is written under until it is whole: beside it, with this process's number.
std::string GetPartialOutputName(const std::string& output);

}  // namespace ziplite
