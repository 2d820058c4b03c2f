// The installed modules: CModuleInfo, the description a ".modinfo" file holds (the game itself and
// any add-on), and the "Module Info" list of those files under "Resources".
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/String.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CModuleInfo : public CObject {
    CAROMBLE_OBJECT_CLASS(CModuleInfo)

public:
    CModuleInfo() { ConstructOwnProperties(); }
    ~CModuleInfo() override { DestructOwnProperties(); }

    CString displayName;
    uint32_t buildNumber = 1;
    CString displayVersion;
};

// One module of the server's list: its name (the key into the installed list), the address of its
// archive and its description.
class CModuleVersionInfo : public CObject {
    CAROMBLE_OBJECT_CLASS(CModuleVersionInfo)

public:
    CModuleVersionInfo() { ConstructOwnProperties(); }
    ~CModuleVersionInfo() override { DestructOwnProperties(); }

    char* moduleName = nullptr;
    char* downloadUrl = nullptr;
    CModuleInfo moduleInfo;
};

// The server's list of the modules to download.
class CDownloadableModuleList : public CObject {
    CAROMBLE_OBJECT_CLASS(CDownloadableModuleList)

public:
    CDownloadableModuleList() { ConstructOwnProperties(); }
    ~CDownloadableModuleList() override { DestructOwnProperties(); }

    uint32_t GetCount() const { return versionInfoCount; }
    CModuleVersionInfo& GetModule(uint32_t i) { return versionInfo[i]; }

    char* lastUpdated = nullptr;
    uint32_t versionInfoCount = 0;
    uint32_t versionInfoCapacity = 0;
    CModuleVersionInfo* versionInfo = nullptr;
};

// What the server's list may hold: the reply's size, the modules, the texts and the addresses.
inline constexpr uint32_t kModuleListReplyLimit = 1u << 20;
inline constexpr uint32_t kModuleListMaxModules = 256;
inline constexpr uint32_t kModuleListMaxText = 255;
inline constexpr uint32_t kModuleListMaxAddress = 2048;

// Reads the server's list from the reply's bytes (at most the reply limit, up to a 0 byte) into the
// list, which keeps what could be read. The object reader reads it refusing faults: a fault (a stray
// "{", a block that does not open, a module past the 256th) ends the read there; a stated count is
// taken as 256 at most, and texts are cut to their limits. True when the whole reply read.
bool ReadDownloadableModuleList(const char* bytes, size_t size, CDownloadableModuleList* list);

// The built-in address of a module archive, which "Local.txt" can replace.
const char* GetDefaultDownloadUrl();

// The entry of the game's own module.
inline constexpr const char* kGameModuleName = "TheGame";

CResourceFolderList<CModuleInfo>& GetModuleInfoList();
// Registers the list as "Module Info" and fills it from "Resources"; returns the entry count.
int FillModuleInfoList();
// The game's module carries the program's build and version text, whatever its file says; a
// missing "TheGame" entry is the fatal not-found report.
void ApplyGameModuleVersion();
