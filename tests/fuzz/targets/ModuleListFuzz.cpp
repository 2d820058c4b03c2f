// The server's list of downloadable modules ("versions.txt"), read from the reply's bytes as the
// version check reads it: every module matched against the installed ones by its file-name part,
// its texts measured and drawn, its address made a redirect, and the list written back and read
// again. Downloaded bytes must never end the program.
#include <string>
#include <vector>

#include "engine/core/FileUtilities.h"
#include "engine/graphics/Frame.h"
#include "shell/online/ModuleInfo.h"
#include "shell/online/WinInetClient.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Installed names the server's names are compared with.
constexpr const char* kInstalled[] = {"TheGame", "Add Ons/Space Pack", "space pack", ""};

void UseList(CDownloadableModuleList& list) {
    CFrame picture;
    picture.Create(96, 12, 16);
    int64_t sum = 0;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        CModuleVersionInfo& module = list.GetModule(i);
        const char* name = GetFileNamePart(module.moduleName != nullptr ? module.moduleName : "");
        for (const char* installed : kInstalled) {
            sum += CompareNoCase(GetFileNamePart(installed), name);
        }
        const CModuleInfo& info = module.moduleInfo;
        sum += info.buildNumber;
        for (const CString* text : {&info.displayName, &info.displayVersion}) {
            sum += fuzz::BoxFont().GetWideTextWidth(*text);
            fuzz::BoxFont().DrawString(&picture, 1, 1, *text);
        }
        const CString redirect =
            GetWinInetClient().MakeRedirectUrl(module.downloadUrl != nullptr ? module.downloadUrl : "");
        sum += redirect.GetLength();
    }
    (void)sum;
}

void FuzzModuleList(const uint8_t* data, size_t size) {
    fuzz::FatalIsFinding fatalIsFinding;
    CDownloadableModuleList list;
    (void)ReadDownloadableModuleList(reinterpret_cast<const char*>(data), size, &list);
    UseList(list);
    // What the reader kept, in the writer's form, reads back.
    const std::string text = WriteObjectText(list);
    CDownloadableModuleList again;
    (void)ReadDownloadableModuleList(text.data(), text.size(), &again);
    UseList(again);
}

std::vector<std::string> ModuleListSeeds() {
    const std::string server =
        "CDownloadableModuleList\r\n{\r\n\tLast Updated Date=Dec 15, 2026\r\n\tVersion Info=Array\r\n\t{\r\n"
        "\t\tItem Count=2\r\n"
        "\t\tCModuleVersionInfo=CModuleVersionInfo\r\n\t\t{\r\n\t\t\tModule Name=TheGame\r\n"
        "\t\t\tDownload URL=https://updates.caromble.example/get/game.zip\r\n"
        "\t\t\tModule Info=CModuleInfo\r\n\t\t\t{\r\n\t\t\t\tModule Display Name=Caromble\r\n"
        "\t\t\t\tBuild Number=67\r\n\t\t\t\tDisplay Version Number=1.4 Build 67\r\n\t\t\t}\r\n\t\t}\r\n"
        "\t\tCModuleVersionInfo=CModuleVersionInfo\r\n\t\t{\r\n\t\t\tModule Name=Add Ons/space pack\r\n"
        "\t\t\tDownload URL=https://updates.caromble.example/get/space.zip\r\n"
        "\t\t\tModule Info=CModuleInfo\r\n\t\t\t{\r\n\t\t\t\tModule Display Name=Space Pack\r\n"
        "\t\t\t\tBuild Number=4\r\n\t\t\t\tDisplay Version Number=1.2\r\n\t\t\t}\r\n\t\t}\r\n"
        "\t}\r\n}\r\n";
    std::vector<std::string> seeds = {server};
    // The same list and an empty one as the object writer writes them.
    CDownloadableModuleList list;
    (void)ReadDownloadableModuleList(server.data(), server.size(), &list);
    seeds.push_back(WriteObjectText(list));
    CDownloadableModuleList empty;
    empty.ResetProperties();
    seeds.push_back(WriteObjectText(empty));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("module-list", FuzzModuleList, ModuleListSeeds);
