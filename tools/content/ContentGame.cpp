// The game object's sample content.
#include "tools/content/ContentGame.h"

#include <cstring>

#include "engine/core/SystemHelpers.h"
#include "shell/ModuleInfo.h"
#include "tools/content/ContentLists.h"

namespace content {

bool IsGameEntry(const ManifestEntry& entry) { return std::strcmp(entry.list, "Module Info") == 0; }

std::vector<uint8_t> MakeGameModuleInfo() {
    CModuleInfo module;
    module.ResetProperties();
    module.displayName = "Caromble";
    module.buildNumber = static_cast<uint32_t>(GetBuildNumber());
    GetVersionBuildText(&module.displayVersion);
    return TextOf(module);
}

bool BuildGameEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    return Store(data / entry.file, MakeGameModuleInfo(), report);
}

}  // namespace content
