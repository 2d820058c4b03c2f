// Archive manager and data-file helpers.
#include "engine/core/ArchiveManager.h"

#include <string>

#include "engine/core/FileStream.h"
#include "platform/FileSystem.h"

namespace {

bool g_archivesMounted = false;

}  // namespace

CArchiveManager* CArchiveManager::Get() {
    static CArchiveManager manager;
    return &manager;
}

CFileBuf* CArchiveManager::OpenFile(const char* name, uint32_t flags) {
    // Nothing is mounted yet, so no archive serves any name.
    return nullptr;
}

void MountArchives(const char* dataFolder) {
    // No archive kind exists yet: only the data folder is set, as mounting leaves it.
    SetDataFolder(".");
    SetDataFolder(dataFolder);
}

void UnmountArchives() { g_archivesMounted = false; }

bool AreArchivesMounted() { return g_archivesMounted; }

bool DataFileExists(const char* name, uint32_t flags) {
    CFileStream stream;
    return stream.Open(name, kOpenRead | (flags & kOpenLiteral));
}

bool DeleteDataFile(const char* name, uint32_t flags) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    std::string path = name;
    if ((flags & kOpenLiteral) == 0 && !IsLiteralFileName(name)) {
        path = JoinFilePath(GetDataFolder(), name);
    }
    return platform::RemoveFile(path);
}
