// The installed modules: CModuleInfo, the description a ".modinfo" file holds (the game itself and
// any add-on), and the "Module Info" list of those files under "Resources".
#pragma once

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

// The entry of the game's own module.
inline constexpr const char* kGameModuleName = "TheGame";

CResourceFolderList<CModuleInfo>& GetModuleInfoList();
// Registers the list as "Module Info" and fills it from "Resources"; returns the entry count.
int FillModuleInfoList();
// The game's module carries the program's build and version text, whatever its file says; a
// missing "TheGame" entry is the fatal not-found report.
void ApplyGameModuleVersion();
