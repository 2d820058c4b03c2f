// The installed module descriptions (".modinfo" under "Resources"): the game's own file and an
// add-on's, one part each (an empty part is a missing file), listed and loaded as the version check
// loads them, the game's module given the program's build, the texts drawn and each module written
// back and read again.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/graphics/Frame.h"
#include "shell/online/ModuleInfo.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The files of the parts, in order.
constexpr const char* kModuleFiles[] = {"Resources/TheGame.modinfo", "Resources/Add Ons/Space Pack.modinfo"};

std::filesystem::path ModuleFolder() { return std::filesystem::path(fuzz::WorkFolder()) / "Module Data"; }

// The list emptied and the data folder given back, however the entry is left.
struct ListScope {
    std::string dataFolder = GetDataFolder();
    ~ListScope() {
        GetModuleInfoList().Clear();
        SetDataFolder(dataFolder.c_str());
    }
};

void FuzzModuleFiles(const uint8_t* data, size_t size) {
    ListScope scope;
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    const std::filesystem::path folder = ModuleFolder();
    std::filesystem::remove_all(folder);
    for (size_t i = 0; i < parts.size() && i < std::size(kModuleFiles); ++i) {
        if (!parts[i].empty()) {
            const std::filesystem::path path = folder / kModuleFiles[i];
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary).write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
        }
    }
    std::filesystem::create_directories(folder / "Resources");
    SetDataFolder(folder.string().c_str());
    const int count = FillModuleInfoList();
    CFrame picture;
    picture.Create(96, 12, 16);
    int64_t sum = 0;
    CResourceFolderList<CModuleInfo>& list = GetModuleInfoList();
    for (int i = 0; i < count; ++i) {
        CModuleInfo* module = list.GetItem(i);
        if (module == nullptr) {
            continue;
        }
        sum += module->buildNumber;
        for (const CString* text : {&module->displayName, &module->displayVersion}) {
            sum += fuzz::BoxFont().GetWideTextWidth(*text);
            fuzz::BoxFont().DrawString(&picture, 1, 1, *text);
        }
        fuzz::RoundTripObject(*module);
    }
    (void)sum;
    ApplyGameModuleVersion();
}

std::vector<std::string> ModuleFilesSeeds() {
    CModuleInfo game;
    game.ResetProperties();
    game.displayName = "Caromble";
    game.buildNumber = 67;
    game.displayVersion = "1.4 Build 67";
    CModuleInfo pack;
    pack.ResetProperties();
    pack.displayName = "Space Pack";
    pack.buildNumber = 3;
    pack.displayVersion = "1.1";
    const std::string gameText = WriteObjectText(game);
    const std::string packText = WriteObjectText(pack);
    return {gameText, fuzz::JoinParts({gameText, packText}), fuzz::JoinParts({"", packText}),
            fuzz::JoinParts({gameText, "CModuleInfo\nno block here\n"})};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("module-files", FuzzModuleFiles, ModuleFilesSeeds);
