// Installed module descriptions and their list.
#include "shell/ModuleInfo.h"

#include "engine/core/SystemHelpers.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/StringProperties.h"

CAROMBLE_REGISTER_CLASS(CModuleInfo, CObject, 0.0f)

void CModuleInfo::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(
        new CStringProperty("Module Display Name", FieldOf(&CModuleInfo::displayName), 0, "The Game", nullptr));
    d->AddProperty(new CUIntProperty("Build Number", FieldOf(&CModuleInfo::buildNumber), 0, 1, nullptr, 0, 0));
    d->AddProperty(
        new CStringProperty("Display Version Number", FieldOf(&CModuleInfo::displayVersion), 0, "1.0", nullptr));
}

CAROMBLE_RESOURCE_LIST(GetModuleInfoList, CModuleInfo, "modinfo", nullptr)

int FillModuleInfoList() { return GetModuleInfoList().Init("Module Info", "Resources", 0); }

void ApplyGameModuleVersion() {
    CModuleInfo* game = GetModuleInfoList().GetItemByName(kGameModuleName);
    if (game == nullptr) {
        return;
    }
    game->buildNumber = static_cast<uint32_t>(GetBuildNumber());
    GetVersionBuildText(&game->displayVersion);
}
