// Archive mounting, lookups through the mount trees, and the data-file helpers.
#include "engine/core/ArchiveManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/String.h"
#include "engine/core/ZipArchive.h"
#include "platform/AtomicFile.h"
#include "platform/BackgroundWriter.h"
#include "platform/EndRequestWatch.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

namespace {

constexpr uint32_t kPackageSlotSize = 80;
constexpr size_t kZipSuffixLength = 4;  // ".zip"

bool g_archivesMounted = false;
std::string g_programFileForTests;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool EqualNoCaseN(const char* a, const char* b, size_t n) {
    return CompareNoCaseN(a, b, static_cast<uint32_t>(n)) == 0;
}

// Calls visit(component, length) for each component of a path until it returns false; empty
// components are handed over too, so callers decide about "a//b".
template <typename Visit>
void ForEachComponent(const char* path, Visit visit) {
    const char* at = path;
    while (*at != 0) {
        const char* end = at;
        while (*end != 0 && !IsSeparator(*end)) {
            ++end;
        }
        if (!visit(at, static_cast<size_t>(end - at))) {
            return;
        }
        at = *end != 0 ? end + 1 : end;
    }
}

// The folder node of a mount path: the root for a null or empty path or one that begins with "/".
CArchiveFolder* FindFolderNode(CArchiveFolder* root, const char* path) {
    if (path == nullptr || *path == 0 || *path == '/') {
        return root;
    }
    CArchiveFolder* node = root;
    ForEachComponent(path, [&node](const char* name, size_t length) {
        node = length == 0 ? nullptr : node->FindChild(name, length);
        return node != nullptr;
    });
    return node;
}

// The deepest node along the path that holds an archive (the root counts), or null.
CArchiveFolder* FindArchiveFolder(CArchiveFolder* root, const char* path) {
    CArchiveFolder* found = root->archive != nullptr ? root : nullptr;
    if (path == nullptr || *path == '/') {
        return found;
    }
    CArchiveFolder* node = root;
    ForEachComponent(path, [&](const char* name, size_t length) {
        node = length == 0 ? nullptr : node->FindChild(name, length);
        if (node != nullptr && node->archive != nullptr) {
            found = node;
        }
        return node != nullptr;
    });
    return found;
}

// The archive that would hold the file: the one of its folder part.
CZipArchive* FindArchiveForName(CArchiveFolder* root, const char* name) {
    const char* slash = std::strrchr(name, '/');
    const char* backslash = std::strrchr(name, '\\');
    const char* last = slash == nullptr ? backslash : (backslash == nullptr ? slash : std::max(slash, backslash));
    const std::string folder =
        last != nullptr ? std::string(name, static_cast<size_t>(last - name) + 1) : std::string();
    CArchiveFolder* node = FindArchiveFolder(root, folder.c_str());
    return node != nullptr ? node->archive.get() : nullptr;
}

// The node's path from the tree's first named folder, names joined with "/".
std::string FolderPath(const CArchiveFolder* node) {
    std::string path;
    for (; node != nullptr && node->parent != nullptr; node = node->parent) {
        path.insert(0, node->name.empty() || path.empty() ? node->name : node->name + "/");
    }
    return path;
}

// Whether the two folder texts agree over the shorter of their lengths.
bool FoldersAgree(const std::string& a, const char* b) {
    const size_t n = std::min(a.size(), std::strlen(b));
    return EqualNoCaseN(a.c_str(), b, n);
}

void ListFolder(CArchiveFolder* node, CFileSearchSink* sink, const CFileSearchSpec& spec) {
    const char* specFolder = spec.GetFolder();
    const char* prefix = spec.GetNamePrefix();
    const size_t prefixLength = std::strlen(prefix);
    const size_t specFolderLength = std::strlen(specFolder);
    for (const auto& child : node->children) {
        const std::string path = FolderPath(child.get());
        // A search that starts at an archive above its folder meets nodes beside that folder too.
        if (!FoldersAgree(path + "/", specFolder)) {
            continue;
        }
        const int32_t mode = spec.GetRecursive();
        const bool descend = mode == kSearchAllSubfolders || (mode == kSearchSkipDashFolders && child->name[0] != '-');
        if (descend) {
            ListFolder(child.get(), sink, spec);
        }
        if (spec.WantsFolders() && path.size() + 1 > specFolderLength && child->name.size() >= prefixLength &&
            EqualNoCaseN(child->name.c_str(), prefix, prefixLength)) {
            sink->AddIfNew(spec.GetBareNames() != 0 ? child->name.c_str() : path.c_str(), CFoundFileValue{});
        }
    }
    if (node->archive != nullptr) {
        node->archive->ListEntries(sink, spec);
    }
}

std::string ProgramFile() { return g_programFileForTests.empty() ? platform::GetProgramPath() : g_programFileForTests; }

// The disk path of a data file name.
bool TakesArchives(const char* name, uint32_t flags) {
    return g_archivesMounted && (flags & kOpenLiteral) == 0 && !IsLiteralFileName(name);
}

// Whether the archive entry holds exactly these bytes.
bool EntryHolds(const char* name, uint32_t flags, const void* data, uint32_t n) {
    CFileStream entry;
    if (!entry.Open(name, (flags & ~(kOpenWrite | kOpenCreate | kOpenCreateFolders)) | kOpenRead | kOpenArchivesOnly) ||
        entry.GetSize() != static_cast<int32_t>(n)) {
        return false;
    }
    std::vector<uint8_t> stored(n);
    return n == 0 || (entry.Read(stored.data(), n) == n && std::memcmp(stored.data(), data, n) == 0);
}

}  // namespace

// ---- Folder nodes ------------------------------------------------------------------------------

CArchiveFolder::CArchiveFolder(CArchiveFolder* parentFolder, const char* folderName)
    : parent(parentFolder), name(folderName != nullptr ? folderName : "") {}

CArchiveFolder::~CArchiveFolder() = default;

CArchiveFolder* CArchiveFolder::FindChild(const char* childName, size_t length) const {
    for (const auto& child : children) {
        if (child->name.size() == length && EqualNoCaseN(child->name.c_str(), childName, length)) {
            return child.get();
        }
    }
    return nullptr;
}

CArchiveFolder* CArchiveFolder::AddChild(const char* childName, size_t length) {
    children.push_back(std::make_unique<CArchiveFolder>(this, std::string(childName, length).c_str()));
    return children.back().get();
}

// ---- Manager -----------------------------------------------------------------------------------

CArchiveManager* CArchiveManager::Get() {
    static CArchiveManager manager;
    return &manager;
}

CArchiveManager::~CArchiveManager() { CloseAll(); }

bool CArchiveManager::Mount(const char* zipFileName, bool newTree, bool writable, const char* mountPath, bool deferred,
                            uint32_t fileFlags) {
    if (zipFileName == nullptr || (!newTree && trees.empty())) {
        return false;
    }
    // Mount paths name folders: one given without its closing "/" is taken as if it had it.
    std::string path = mountPath != nullptr ? mountPath : "";
    if (!path.empty() && path != "/" && !IsSeparator(path.back())) {
        path += '/';
    }
    std::unique_ptr<CArchiveFolder> createdRoot;
    CArchiveFolder* root = nullptr;
    if (newTree) {
        createdRoot = std::make_unique<CArchiveFolder>(nullptr, "");
        root = createdRoot.get();
    } else {
        root = trees.back().get();
    }
    CArchiveFolder* folder = root;
    CArchiveFolder* firstCreated = nullptr;
    ForEachComponent(path.c_str(), [&](const char* name, size_t length) {
        if (length > 0) {
            CArchiveFolder* child = folder->FindChild(name, length);
            if (child == nullptr) {
                child = folder->AddChild(name, length);
                if (firstCreated == nullptr) {
                    firstCreated = child;
                }
            }
            folder = child;
        }
        return true;
    });

    std::unique_ptr<CZipArchive> previous = std::move(folder->archive);
    folder->archive = std::make_unique<CZipArchive>();
    if (!folder->archive->Open(zipFileName, writable, path.c_str(), deferred, fileFlags)) {
        // A failed mount leaves the tree as it was.
        folder->archive = std::move(previous);
        if (firstCreated != nullptr && !newTree) {
            std::erase_if(firstCreated->parent->children,
                          [firstCreated](const auto& child) { return child.get() == firstCreated; });
        }
        return false;
    }
    if (createdRoot != nullptr) {
        trees.push_back(std::move(createdRoot));
    }
    return true;
}

std::unique_ptr<CFileBuf> CArchiveManager::OpenFile(const char* name, uint32_t flags) {
    if (name == nullptr || *name == 0) {
        return nullptr;
    }
    for (auto tree = trees.rbegin(); tree != trees.rend(); ++tree) {
        if (CZipArchive* archive = FindArchiveForName(tree->get(), name)) {
            if (auto entry = archive->OpenEntry(name, flags)) {
                return entry;
            }
        }
    }
    return nullptr;
}

bool CArchiveManager::GetAttributes(const char* name, bool* writable) {
    if (name == nullptr) {
        return false;
    }
    for (auto tree = trees.rbegin(); tree != trees.rend(); ++tree) {
        if (CZipArchive* archive = FindArchiveForName(tree->get(), name)) {
            return archive->GetEntryAttributes(name, writable);
        }
    }
    return false;
}

uint64_t CArchiveManager::GetFileTime(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    for (auto tree = trees.rbegin(); tree != trees.rend(); ++tree) {
        if (CZipArchive* archive = FindArchiveForName(tree->get(), name)) {
            return archive->GetEntryTime(name);
        }
    }
    return 0;
}

void CArchiveManager::ListFiles(CFileSearchSink* sink, const CFileSearchSpec& spec) {
    if (sink == nullptr) {
        return;
    }
    for (auto tree = trees.rbegin(); tree != trees.rend(); ++tree) {
        CArchiveFolder* start = FindArchiveFolder(tree->get(), spec.GetFolder());
        if (start == nullptr) {
            start = FindFolderNode(tree->get(), spec.GetFolder());
        }
        if (start != nullptr) {
            ListFolder(start, sink, spec);
        }
    }
}

void CArchiveManager::CloseAll() {
    // Newest first, the reverse of mounting.
    while (!trees.empty()) {
        trees.pop_back();
    }
}

// ---- Mounting ----------------------------------------------------------------------------------

void MountArchives(const char* dataFolder) {
    if (g_archivesMounted) {
        platform::ExitProcess(-1);
    }
    CArchiveManager* manager = CArchiveManager::Get();
    SetDataFolder(".");

    // Packages beside the program, mounted in name order.
    CFileSearchSpec packageSpec;
    packageSpec.SetFolderAndExtension("./", "QVD");
    packageSpec.SetRecursive(kSearchFolderOnly);
    const uint32_t packageLimit = CountFiles(packageSpec, 0);
    std::vector<char> slots((size_t{packageLimit} + 1) * kPackageSlotSize, 0);
    const uint32_t packageCount = ListFiles(packageSpec, slots.data(), kPackageSlotSize, packageLimit, 0);
    std::vector<const char*> packages;
    for (uint32_t i = 0; i < packageCount; ++i) {
        packages.push_back(slots.data() + size_t{i} * kPackageSlotSize);
    }
    std::sort(packages.begin(), packages.end(), [](const char* a, const char* b) { return CompareNoCase(a, b) < 0; });

    // The program's own archive, else the data folder's zip, else its ".DAT".
    const std::string base = dataFolder != nullptr ? dataFolder : "";
    for (const std::string& candidate : {ProgramFile(), base + ".ZIP", base + ".DAT"}) {
        if (manager->Mount(candidate.c_str(), true, false, "/", false, kOpenLiteral)) {
            g_archivesMounted = true;
            break;
        }
    }
    for (const char* package : packages) {
        if (manager->Mount(package, true, false, "/", false, kOpenLiteral)) {
            g_archivesMounted = true;
        }
    }

    SetDataFolder(base.c_str());

    // Every zip under the data folder becomes a writable folder of its own name, in one tree.
    CFileSearchSpec zipSpec;
    zipSpec.SetFolderAndExtension("", "zip");
    zipSpec.SetRecursive(kSearchAllSubfolders);
    CFoundFileList zips;
    zips.Fill(zipSpec);
    bool newTree = true;
    for (uint32_t i = 0; i < zips.GetCount(); ++i) {
        const CString name = zips.GetName(i);
        const char* text = name.GetText();
        const size_t length = std::strlen(text);
        // A zip whose own name is only its extension would be a folder containing itself.
        const char* fileName = GetFileNamePart(text);
        if (length <= kZipSuffixLength || std::strlen(fileName) <= kZipSuffixLength) {
            continue;
        }
        const std::string mountPath = std::string(text, length - kZipSuffixLength) + "/";
        if (manager->Mount(text, newTree, true, mountPath.c_str(), true, 0)) {
            newTree = false;
            g_archivesMounted = true;
        }
    }
}

void UnmountArchives() {
    if (g_archivesMounted) {
        CArchiveManager::Get()->CloseAll();
        g_archivesMounted = false;
    }
}

bool AreArchivesMounted() { return g_archivesMounted; }

const char* GetCacheFolderName() { return "Cache"; }

void SetProgramFileForTests(const char* path) { g_programFileForTests = path != nullptr ? path : ""; }

// ---- Data-file helpers -------------------------------------------------------------------------

std::string DataFileDiskPath(const char* name, uint32_t flags) {
    if ((flags & kOpenLiteral) != 0 || IsLiteralFileName(name)) {
        return name;
    }
    return JoinFilePath(GetDataFolder(), name);
}

bool ReadWholeFile(const char* name, void* buffer, uint32_t n) {
    CFileStream stream;
    if (buffer == nullptr || !stream.Open(name, kOpenRead)) {
        return false;
    }
    return stream.GetSize() == static_cast<int32_t>(n) && stream.Read(buffer, n) == n;
}

bool WriteWholeFile(const char* name, const void* data, uint32_t n) {
    CFileStream stream;
    if (!stream.Open(name, kOpenCreate | kOpenWrite)) {
        return false;
    }
    return n == 0 || (data != nullptr && stream.Write(data, n) == n);
}

bool DataFileExists(const char* name, uint32_t flags) {
    CFileStream stream;
    return stream.Open(name, kOpenRead | (flags & kOpenLiteral));
}

bool DeleteDataFile(const char* name, uint32_t flags) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    return platform::RemoveFile(DataFileDiskPath(name, flags));
}

namespace {

// Stores the bytes in a mounted archive's entry of the name. False when no archive holds the name;
// *stored then is untouched.
bool ReplaceArchiveEntry(const char* name, const void* data, uint32_t n, uint32_t flags, bool* stored) {
    bool writable = false;
    if (!TakesArchives(name, flags) || !CArchiveManager::Get()->GetAttributes(name, &writable)) {
        return false;
    }
    if (!writable) {
        *stored = false;
    } else if (EntryHolds(name, flags, data, n)) {
        *stored = true;  // an archive is rewritten only for a change
    } else {
        CFileStream stream;
        *stored = stream.Open(name, (flags & ~kOpenRead) | kOpenCreate | kOpenWrite) && stream.Write(data, n) == n;
        stream.Close();
    }
    return true;
}

// Whether the save puts a new file in place of a symbolic link at the resolved path.
bool ReplacesLink(const std::string& path, uint32_t flags) {
    std::error_code error;
    return (flags & kOpenReplaceLink) != 0 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

platform::LinkAtName LinkAtNameOf(uint32_t flags) {
    return (flags & kOpenReplaceLink) != 0 ? platform::LinkAtName::Replace : platform::LinkAtName::WriteTarget;
}

// A disk file's replacement goes through the save given, which stores the bytes at the path.
template <typename DiskSave>
bool ReplaceDataFileThrough(const char* name, const void* data, uint32_t n, uint32_t flags, DiskSave save) {
    if (name == nullptr || *name == 0 || (data == nullptr && n != 0)) {
        return false;
    }
    // The looks at the path before the save (and before its hand-over to the writer) are its step too:
    // the end of the program waits for them, however slow the disk.
    const platform::SaveStepUnderWay underWay;
    bool stored = false;
    if (ReplaceArchiveEntry(name, data, n, flags, &stored)) {
        return stored;
    }
    const std::string path = platform::ResolvePath(DataFileDiskPath(name, flags));
    if (path.empty() || (!ReplacesLink(path, flags) && platform::PathExists(path) && !platform::IsFileWritable(path))) {
        return false;
    }
    const size_t cut = path.find_last_of('/');
    if ((flags & kOpenCreateFolders) != 0 && cut != std::string::npos && cut > 0 &&
        !platform::IsFolder(path.substr(0, cut))) {
        platform::CreateFolders(path.substr(0, cut));
    }
    return save(path, std::string_view(static_cast<const char*>(data), n));
}

}  // namespace

bool ReplaceDataFile(const char* name, const void* data, uint32_t n, uint32_t flags) {
    return ReplaceDataFileThrough(name, data, n, flags, [flags](const std::string& path, std::string_view bytes) {
        return platform::WriteFileAtomically(path, bytes, LinkAtNameOf(flags));
    });
}

bool ReplaceDataFileInBackground(const char* name, const void* data, uint32_t n, uint32_t flags) {
    return ReplaceDataFileThrough(name, data, n, flags, [flags](const std::string& path, std::string_view bytes) {
        platform::SaveFileInBackground(path, std::string(bytes), LinkAtNameOf(flags));
        return true;
    });
}

bool IsDataFileWritable(const char* name, uint32_t flags) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    // Asked before a save: its looks at the disk are the save's step.
    const platform::SaveStepUnderWay underWay;
    if (TakesArchives(name, flags)) {
        bool writable = false;
        if (CArchiveManager::Get()->GetAttributes(name, &writable)) {
            return writable;
        }
    }
    const std::string path = DataFileDiskPath(name, flags);
    const std::string resolved = platform::ResolvePath(path);
    if (ReplacesLink(resolved, flags)) {
        // The link goes and a new file takes the name: only the folder has a say.
        const size_t cut = resolved.find_last_of('/');
        return platform::IsFolderWritable(cut == std::string::npos ? "." : (cut == 0 ? "/" : resolved.substr(0, cut)));
    }
    return IsPathWritable(path.c_str());
}

uint64_t GetDataFileTime(const char* name, uint32_t flags, int kind) {
    if (name == nullptr || *name == 0) {
        return 0;
    }
    const uint64_t time = GetFileTimeOfKind(DataFileDiskPath(name, flags).c_str(), kind);
    if (time != 0 || !TakesArchives(name, flags)) {
        return time;
    }
    return CArchiveManager::Get()->GetFileTime(name);
}

bool SetDataFileTime(const char* name, uint64_t time, uint32_t flags, uint32_t which) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    return SetFileTimes(DataFileDiskPath(name, flags).c_str(), time, which);
}

void MakeUniqueFileName(CString* out, const char* pattern, uint32_t flags) {
    if (out == nullptr) {
        return;
    }
    out->Empty();
    if (pattern == nullptr || *pattern == 0) {
        return;
    }
    const bool relative = (flags & kOpenLiteral) == 0 && !IsLiteralFileName(pattern);
    CString found;
    if (!MakeUniquePath(&found, DataFileDiskPath(pattern, flags).c_str())) {
        return;
    }
    const size_t cut = relative ? std::strlen(GetDataFolder()) + 1 : 0;
    const char* text = found.GetText();
    *out = std::strlen(text) >= cut ? text + cut : text;
}
