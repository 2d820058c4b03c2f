// Appends a zip of stored entries to a program file, moving the archive's offsets so that they count
// from the start of the whole file, where the game looks for its own archive.
#pragma once

#include <string>

namespace appendzip {

// Appends the archive to the target file (created as a copy of the program when they differ). The
// archive comment is dropped, since the game only finds an end record that ends the file. False with
// a message in error for an unreadable or damaged archive, a compressed entry or a result of 2 GiB
// or more.
bool AppendZip(const std::string& program, const std::string& archive, const std::string& target, std::string* error);

}  // namespace appendzip
