// The mounted archives and the data-file helpers that apply the file layer's name rules.
#pragma once

#include <cstdint>

class CFileBuf;

// The tree of mounted archives, searched from the newest mount to the first.
class CArchiveManager {
public:
    static CArchiveManager* Get();

    // A new buffer on the entry of that name in the newest archive that serves it, or null.
    // Flag 1 rewrites the entry in place; flag 0x8000 admits only entries a file listing reported.
    CFileBuf* OpenFile(const char* name, uint32_t flags);
};

// Start-up mounting under the data folder name ("Data"), and its undoing at shutdown.
void MountArchives(const char* dataFolder);
void UnmountArchives();

// Whether archives are mounted; every archive lookup of the file layer depends on it.
bool AreArchivesMounted();

// Whether a stream opens the name for reading (archives included); flag 0x20 takes it literally.
bool DataFileExists(const char* name, uint32_t flags);

// Deletes the disk file (the archives take no part): the name under the data folder, or the name
// itself when it is literal or flag 0x20 is given. True on success.
bool DeleteDataFile(const char* name, uint32_t flags);
