// The version check's rows as data: the state of each downloaded module against the installed
// ones, the installed modules the list does not hold, offline rows, and loading on first use.
#include "shell/online/ModuleRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/online/ModuleInfo.h"
#include "tests/shell/online/OnlineDialogTestSupport.h"

namespace {

using onlinetest::ListText;
using onlinetest::ServerModule;

// Installed modules by entry name; a null module's file does not load. Records what is loaded.
struct Installed {
    // Entry names, in the order whose indexes the loader is called with.
    std::vector<const char*> names;
    std::vector<CModuleInfo*> modules;
    // Each index the loader was called with, in call order, kept across calls to ClassifyModules.
    std::vector<int> loaded;

    // The lambda captures this, so the Installed must outlive every ClassifyModules call that uses
    // it; a null entry in modules stands for a file that does not load.
    InstalledModuleLoader Loader() {
        return [this](int i) {
            loaded.push_back(i);
            return modules[static_cast<size_t>(i)];
        };
    }
};

void Describe(CModuleInfo* module, const char* name, uint32_t build, const char* version) {
    // Resets first so that any property not set below keeps its default.
    module->ResetProperties();
    module->displayName = name;
    module->buildNumber = build;
    module->displayVersion = version;
}

void Download(const std::vector<ServerModule>& modules, CDownloadableModuleList* list) {
    const std::string text = ListText(modules);
    // ASSERT_TRUE in a void helper ends only this helper, not the test, which then goes on with
    // whatever was read.
    ASSERT_TRUE(ReadDownloadableModuleList(text.data(), text.size(), list));
}

TEST(ModuleRowsTest, TheStateComparesTheBuilds) {
    // An installed build at or above the offered one stays Current; only a higher offered build,
    // as 67 against 68, gives UpdateAvailable; 0 against 0 is Current.
    const struct {
        uint32_t installed;
        uint32_t offered;
        ModuleState state;
    } cases[] = {
        {67, 66, ModuleState::Current},
        {67, 67, ModuleState::Current},
        {67, 68, ModuleState::UpdateAvailable},
        {0, 0, ModuleState::Current},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.installed) + " installed, " + std::to_string(c.offered) + " offered");
        CModuleInfo game;
        Describe(&game, "Caromble", c.installed, "1.4");
        Installed installed{{"TheGame"}, {&game}, {}};
        CDownloadableModuleList list;
        Download({{"TheGame", "Caromble", c.offered, "1.5", "https://a.example/"}}, &list);
        const std::vector<ModuleRow> rows = ClassifyModules(&list, installed.names, installed.Loader());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].state, c.state);
        // An update shows the server's description beside the installed version.
        EXPECT_EQ(rows[0].module, c.state == ModuleState::Current ? &game : &list.GetModule(0).moduleInfo);
        EXPECT_EQ(rows[0].installed, &game);
    }
}

TEST(ModuleRowsTest, OnlineEveryDownloadedModuleThenTheInstalledOnesItLacks) {
    CModuleInfo game;
    CModuleInfo space;
    CModuleInfo old;
    Describe(&game, "Caromble", 67, "1.4 Build 67");
    Describe(&space, "Space Pack", 3, "1.1");
    Describe(&old, "Old Pack", 1, "0.1");
    // "Broken" is installed but its loader returns null, and "Add Ons/Old Pack" is not on the
    // server's list.
    Installed installed{
        {"TheGame", "Add Ons/Space Pack", "Add Ons/Old Pack", "Broken"}, {&game, &space, &old, nullptr}, {}};
    CDownloadableModuleList list;
    Download(
        {
            {"thegame", "Caromble", 67, "1.4 Build 67", "https://a.example/game.zip"},
            {"SPACE PACK", "Space Pack", 4, "1.2", "https://a.example/space.zip"},  // the name's last part, any case
            {"Moon Pack", "Moon Pack", 1, "1.0", "https://a.example/moon.zip"},
            {"Add Ons/Broken", "Broken", 2, "2.0", "https://a.example/broken.zip"},  // installed, but does not load
        },
        &list);
    // Rows follow the downloaded list's order, then the installed modules it lacks; "Broken" fails
    // to load, so it counts as not installed and is offered as an add-on, while Old Pack is marked
    // PreInitialRelease.
    const std::vector<ModuleRow> expected = {
        {&game, &game, ModuleState::Current},
        {&list.GetModule(1).moduleInfo, &space, ModuleState::UpdateAvailable},
        {&list.GetModule(2).moduleInfo, nullptr, ModuleState::AddOnAvailable},
        {&list.GetModule(3).moduleInfo, nullptr, ModuleState::AddOnAvailable},
        {&old, &old, ModuleState::PreInitialRelease},
    };
    EXPECT_EQ(ClassifyModules(&list, installed.names, installed.Loader()), expected);
    // Indexes 0, 1 and 3 are loaded while matching the downloaded names, then only 2, the one
    // entry left unmatched.
    EXPECT_EQ(installed.loaded, (std::vector<int>{0, 1, 3, 2})) << "the listed modules are not loaded again";
}

TEST(ModuleRowsTest, OfflineTheInstalledModulesThatLoadWithoutAState) {
    CModuleInfo game;
    CModuleInfo old;
    Describe(&game, "Caromble", 67, "1.4 Build 67");
    Describe(&old, "Old Pack", 1, "0.1");
    Installed installed{{"TheGame", "Broken", "Add Ons/Old Pack"}, {&game, nullptr, &old}, {}};
    const std::vector<ModuleRow> expected = {
        {&game, &game, ModuleState::None},
        {&old, &old, ModuleState::None},
    };
    // A null list means offline: only the installed modules that load, each with state None, and
    // "Broken" is dropped.
    EXPECT_EQ(ClassifyModules(nullptr, installed.names, installed.Loader()), expected);
    // An empty download lists the installed modules as released before it.
    CDownloadableModuleList empty;
    empty.ResetProperties();
    // The loader is reused here, so loaded keeps growing from the call above; rows[1] is Old Pack.
    const std::vector<ModuleRow> rows = ClassifyModules(&empty, installed.names, installed.Loader());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].state, ModuleState::PreInitialRelease);
}

}  // namespace
