// Resource lists over folders of object files: filling, lookups, first-use loading, marks,
// unloading, the not-found report, the registry and the application's shutdown unloading.
#include "engine/object/ResourceList.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FileStream.h"
#include "engine/core/ResourceFolderTree.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceListRegistry.h"
#include "engine/object/ScalarProperties.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/TestEnvironment.h"

// A definition class for the tests: a power that tags it, and the index of a partner gadget that its
// preload marks used.
class CReslistGadget : public CObject {
    CAROMBLE_OBJECT_CLASS(CReslistGadget)
public:
    CReslistGadget() { ConstructOwnProperties(); }
    ~CReslistGadget() override;

    void OnAfterLoad(CReferenceResolver* resolver) override;
    void PreloadReferencedResources() override;

    // Read from the object file. The allowed range is -1000 to 1000.
    int32_t power = 0;
    // -1 means no partner, so PreloadReferencedResources marks nothing.
    int32_t partner = -1;
    // Set only by OnAfterLoad. The destructor therefore records gadgets loaded through a list, and
    // not stack objects such as `stranger`.
    bool loaded = false;
};

// Another class, which the gadget list refuses.
class CReslistWidget : public CObject {
    CAROMBLE_OBJECT_CLASS(CReslistWidget)
public:
    CReslistWidget() { ConstructOwnProperties(); }
    ~CReslistWidget() override { DestructOwnProperties(); }
    int32_t size = 0;
};

// The third argument is the file extension. Judging by the tool list and the cache-folder test,
// the fourth is the extension searched in the Cache folder. "xxx" matches no file there.
CAROMBLE_RESOURCE_LIST(GetGadgetList, CReslistGadget, "Gadget", "xxx")
CAROMBLE_RESOURCE_LIST(GetToolList, CReslistGadget, ".Tool", "property")

namespace {

// Plain counters: gadgets may die at exit after any library object.
int g_loads = 0;
// Counts every PreloadReferencedResources call.
int g_preloads = 0;
// Powers of destroyed loaded gadgets in destruction order. A fixed array keeps it valid at exit,
// and destructions past 64 are dropped.
std::array<int32_t, 64> g_destroyed{};
size_t g_destroyedCount = 0;

// Copies only the filled prefix, so tests compare exact destruction order.
std::vector<int32_t> Destroyed() { return {g_destroyed.begin(), g_destroyed.begin() + g_destroyedCount}; }

}  // namespace

CAROMBLE_REGISTER_CLASS(CReslistGadget, CObject, 1.0f)
void CReslistGadget::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Power accepts -1000 to 1000 with default 0.
    d->AddProperty(
        std::make_unique<CIntProperty>("Power", FieldOf(&CReslistGadget::power), 0, 0, nullptr, -1000, 1000));
    // Partner defaults to -1 and accepts -1 to 1000.
    d->AddProperty(
        std::make_unique<CIntProperty>("Partner", FieldOf(&CReslistGadget::partner), 0, -1, nullptr, -1, 1000));
}

CReslistGadget::~CReslistGadget() {
    // The bound check keeps a long run from writing past the array.
    if (loaded && g_destroyedCount < g_destroyed.size()) {
        g_destroyed[g_destroyedCount++] = power;
    }
    DestructOwnProperties();
}

// A gadget of this power abandons its load by an exception, once its object is made and read.
constexpr int32_t kAbandoningPower = -13;
struct LoadAbandoned {};

// `loaded` and the count are set before the throw. A gadget whose load is abandoned is therefore
// still recorded when the list deletes it.
void CReslistGadget::OnAfterLoad(CReferenceResolver*) {
    loaded = true;
    ++g_loads;
    if (power == kAbandoningPower) {
        throw LoadAbandoned{};
    }
}

void CReslistGadget::PreloadReferencedResources() {
    ++g_preloads;
    // Marking the partner can load it and run its own preload. That is how the marks reach across
    // references.
    if (partner >= 0) {
        GetGadgetList().MarkUsed(partner);
    }
}

CAROMBLE_REGISTER_CLASS(CReslistWidget, CObject, 1.0f)
void CReslistWidget::BuildPropertyList() {
    GetStaticClassDescriptor()->AddProperty(
        std::make_unique<CIntProperty>("Size", FieldOf(&CReslistWidget::size), 0, 0, nullptr, 0, 100));
}

namespace {

// The object file text: class name, then tab-indented properties in braces, with CRLF line ends.
std::string GadgetText(int power, int partner = -1) {
    return "CReslistGadget\r\n{\r\n\tPower=" + std::to_string(power) + "\r\n\tPartner=" + std::to_string(partner) +
           "\r\n}\r\n";
}

void WriteGadget(const std::string& path, int power, int partner = -1) {
    // SetUp makes "Data" the data folder, so list paths are relative to it.
    testenv::WriteFile("Data/" + path, GadgetText(power, partner));
}

class ResourceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counters and lists are globals, so every test starts from zero.
        SetProgramFileForTests("no-such-program");
        SetDataFolder("Data");
        g_loads = 0;
        g_preloads = 0;
        g_destroyedCount = 0;
    }
    void TearDown() override {
        // Clearing both global lists deletes their loaded gadgets and entries before the next test
        // fills them again.
        GetGadgetList().Clear();
        GetToolList().Clear();
        UnmountArchives();
        SetDataFolder(".");
        SetProgramFileForTests(nullptr);
    }

    static std::vector<std::string> EntryNames(const CResourceList& list) {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            names.emplace_back(list.GetName(i));
        }
        return names;
    }

    // Space/Nebula, Nebula and Ships/Cruiser (a "-" file), plus files the search must pass over.
    static void WriteSampleFolder() {
        WriteGadget("Resources/Space/Nebula.Gadget", 1);
        WriteGadget("Resources/Nebula.gadget", 2);
        WriteGadget("Resources/Ships/-Cruiser.GADGET", 3);
        // The "-" here is on a folder, and this file is not listed by the gadget list.
        WriteGadget("Resources/-Cache/Hidden.Gadget", 4);
        // A gadget list skips this file, and the tool list finds only this one.
        WriteGadget("Resources/Space/Nebula.Tool", 5);
        testenv::WriteFile("Data/Elsewhere/Stray.Gadget", GadgetText(6));
    }
};

using Names = std::vector<std::string>;

TEST_F(ResourceListTest, InitListsTheFolderSortedWithoutLoadingAnything) {
    WriteSampleFolder();
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    // Three entries, sorted by name. The "-" is dropped from "-Cruiser", and the ".gadget" and
    // ".GADGET" files count alike.
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 3);
    EXPECT_EQ(EntryNames(list), (Names{"Nebula", "Ships/Cruiser", "Space/Nebula"}));
    EXPECT_STREQ(list.GetListName(), "Gadgets");
    EXPECT_STREQ(list.GetFolderName(), "Resources");
    EXPECT_TRUE(list.HasObjects());
    EXPECT_EQ(list.GetItemClass(), CReslistGadget::GetStaticClassDescriptor());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(list.IsLoaded(i));
        EXPECT_FALSE(list.IsUsed(i));
        EXPECT_EQ(list.GetObjectMemorySize(i), 0u);  // answering does not load
    }
    EXPECT_EQ(g_loads, 0);

    // The extension is added with its "." whether or not the list's text brings one.
    CString path;
    list.GetEntryPath(2, &path);
    EXPECT_STREQ(path.GetText(), "Resources/Space/Nebula.Gadget");
    CResourceFolderList<CReslistGadget>& tools = GetToolList();
    // ".Tool" already starts with a dot, yet the path gets no second one.
    ASSERT_EQ(tools.Init("Tools", "Resources", 0), 1);
    tools.GetEntryPath(0, &path);
    EXPECT_STREQ(path.GetText(), "Resources/Space/Nebula.Tool");
}

TEST_F(ResourceListTest, AListWithoutExtensionListsTheDashFolders) {
    testenv::WriteFile("Data/Resources/Ships/-Cruiser/Frame1.tga", "x");
    testenv::WriteFile("Data/Resources/-Probe/Frame1.tga", "x");
    testenv::WriteFile("Data/Resources/Plain/Frame1.tga", "x");
    testenv::WriteFile("Data/Resources/-Probe/-Nested/Frame1.tga", "x");
    CResourceFolderList<CReslistGadget> sequences(nullptr, nullptr);
    // A null extension lists folders whose names start with "-", without the dash. Plain is
    // skipped, and -Nested inside -Probe is not a separate entry, so the count is 2.
    ASSERT_EQ(sequences.Init("Folders", "Resources", 0), 2);
    EXPECT_EQ(EntryNames(sequences), (Names{"Probe", "Ships/Cruiser"}));
    CString path;
    sequences.GetEntryPath(1, &path);
    EXPECT_STREQ(path.GetText(), "Resources/Ships/Cruiser");
}

TEST_F(ResourceListTest, ANameLongerThanTheListingTakesIsFatal) {
    const std::string name(120, 'n');
    WriteGadget("Resources/" + name + ".Gadget", 1);
    // The child process exits with code 255. The pattern is a regular expression, so "n+" stands
    // for the 120 n's.
    EXPECT_EXIT(GetGadgetList().Init("Gadgets", "Resources", 0), ::testing::ExitedWithCode(255),
                "Illegal file name: \"Resources/n+\\.Gadget\" is an illegal file name because it is more than 127 "
                "characters long");
    // 127 characters fit, and the entry keeps its whole name (here 120 characters, in a list over the
    // data folder itself).
    std::filesystem::remove_all(testenv::TestFolder() / "Data");
    // "Deep/" plus 115 characters plus ".Gadget" is exactly 127 characters (5 + 115 + 7). The
    // entry name without the extension is 120 characters.
    const std::string fits = "Deep/" + std::string(127 - std::strlen("Deep/.Gadget"), 'f');
    WriteGadget(fits + ".Gadget", 2);
    ASSERT_EQ(GetGadgetList().Init("Gadgets", "", 0), 1);
    EXPECT_EQ(std::string(GetGadgetList().GetName(0)), fits);
    CReslistGadget* gadget = GetGadgetList().GetItem(0);
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->power, 2);
}

TEST_F(ResourceListTest, LookupsAreCaseInsensitiveAndFallBackToTheFileName) {
    WriteSampleFolder();
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 3);
    struct Case {
        const char* name;
        int index;
    };
    // A name that matches no entry falls back to its last part after '/' or '\'. "other/Nebula"
    // finds entry 0, the first whose file name is Nebula, and "Space\Cruiser" finds Ships/Cruiser.
    // An empty or unknown name gives -1.
    for (const Case& c : {Case{"nebula", 0}, Case{"SPACE/NEBULA", 2}, Case{"ships/cruiser", 1}, Case{"other/Nebula", 0},
                          Case{"Cruiser", 1}, Case{"Space\\Cruiser", 1}, Case{"Comet", -1}, Case{"", -1}}) {
        EXPECT_EQ(list.Find(c.name, -1), c.index) << c.name;
        EXPECT_EQ(list.FindString(CString(c.name), 1), c.index) << c.name;
    }
    // Aliases answer after the names, and never with an entry that does not exist.
    list.AddAlias("Home", 2);
    // Alias 7 points past the three entries, so "Gone" still answers -1.
    list.AddAlias("Gone", 7);
    EXPECT_EQ(list.Find("HOME", -1), 2);
    EXPECT_EQ(list.Find("Gone", -1), -1);
    EXPECT_EQ(list.FindOrFail("home", -1), 2);
}

TEST_F(ResourceListTest, ObjectsLoadOnFirstUseOnly) {
    WriteSampleFolder();
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 3);
    // Set so the test can check that a load restores the caller's last-opened file.
    LastFileOpened() = "outer";

    CReslistGadget* nebula = list.GetItemByName("space/nebula");
    ASSERT_NE(nebula, nullptr);
    EXPECT_EQ(nebula->power, 1);
    EXPECT_EQ(g_loads, 1);
    EXPECT_STREQ(LastFileOpened().GetText(), "outer");
    EXPECT_TRUE(list.IsLoaded(2));
    EXPECT_FALSE(list.IsLoading(2));
    EXPECT_FALSE(list.IsLoaded(0));

    EXPECT_EQ(list.GetItemByName("Space/Nebula"), nebula);
    EXPECT_EQ(list.GetItem(2), nebula);
    EXPECT_EQ(list.GetObject(2), nebula);
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(list.GetObjectMemorySize(2), nebula->GetMemorySize());

    // An index outside the entries reads entry 0.
    CReslistGadget* first = list.GetItem(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->power, 2);
    EXPECT_EQ(list.GetItem(3), first);
    EXPECT_EQ(list.GetItem(1000), first);
    EXPECT_EQ(g_loads, 2);

    // The entry that holds an object gives its file back.
    CString path;
    EXPECT_TRUE(list.GetObjectPath(nebula, &path));
    EXPECT_STREQ(path.GetText(), "Resources/Space/Nebula.Gadget");
    CReslistGadget stranger;
    // Both the unlisted gadget and the object of another class get false.
    EXPECT_FALSE(list.GetObjectPath(&stranger, &path));
    CReslistWidget widget;
    EXPECT_FALSE(list.GetObjectPath(&widget, &path));
}

TEST_F(ResourceListTest, AFailedLoadLeavesTheEntryEmptyAndIsTriedAgain) {
    // No closing brace, so reading fails.
    testenv::WriteFile("Data/Resources/Broken.Gadget", "CReslistGadget\r\n{\r\n\tPower=9\r\n");
    testenv::WriteFile("Data/Resources/Foreign.Gadget", "CReslistWidget\r\n{\r\n\tSize=4\r\n}\r\n");
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 2);
    EXPECT_EQ(EntryNames(list), (Names{"Broken", "Foreign"}));

    // A failed load leaves the entry neither loaded nor loading. Rewriting the file then lets the
    // next lookup succeed.
    EXPECT_EQ(list.GetItemByName("Broken"), nullptr);
    EXPECT_FALSE(list.IsLoaded(0));
    EXPECT_FALSE(list.IsLoading(0));
    // An object of another class is never handed out as a gadget.
    EXPECT_EQ(list.GetItemByName("Foreign"), nullptr);
    EXPECT_FALSE(list.IsLoaded(1));

    WriteGadget("Resources/Broken.Gadget", 9);
    CReslistGadget* mended = list.GetItemByName("Broken");
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->power, 9);
    EXPECT_EQ(list.LoadEntry(0), mended);
    // Index 5 is outside the two entries. Unlike GetItem, LoadEntry is expected to return null
    // here.
    EXPECT_EQ(list.LoadEntry(5), nullptr);
}

TEST_F(ResourceListTest, ALoadLeftByAnExceptionLeavesTheEntryEmptyAndIsTriedAgain) {
    // A fatal report whose hook throws (as the fuzz targets' does) leaves before the object is made;
    // an exception after it was read leaves with the object made.
    struct Reported {};
    platform::SetFatalExitHook([](const char*, const char*) { throw Reported{}; });
    testenv::WriteFile("Data/Resources/Empty.Gadget", "");
    WriteGadget("Resources/Thrown.Gadget", kAbandoningPower);
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 2);
    // The empty file triggers a fatal report, and the hook turns it into a throw. The Thrown file
    // throws from OnAfterLoad after its object is read.
    EXPECT_THROW(list.GetItemByName("Empty"), Reported);
    EXPECT_THROW(list.GetItemByName("Thrown"), LoadAbandoned);
    platform::SetFatalExitHook(nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(list.IsLoading(i));
        EXPECT_FALSE(list.IsLoaded(i));
    }
    // Only the object that got as far as OnAfterLoad exists to be deleted, so only -13 is
    // recorded.
    EXPECT_EQ(Destroyed(), (std::vector<int32_t>{kAbandoningPower}));

    WriteGadget("Resources/Empty.Gadget", 3);
    WriteGadget("Resources/Thrown.Gadget", 4);
    for (const auto& [name, power] : {std::pair{"Empty", 3}, std::pair{"Thrown", 4}}) {
        CReslistGadget* mended = list.GetItemByName(name);
        ASSERT_NE(mended, nullptr) << name;
        EXPECT_EQ(mended->power, power);
    }
}

TEST_F(ResourceListTest, UsedMarksPreloadOnceUntilCleared) {
    // Alpha refers to Beta, Beta back to Alpha, Gamma to nothing.
    WriteGadget("Resources/Alpha.Gadget", 10, 1);
    WriteGadget("Resources/Beta.Gadget", 11, 0);
    WriteGadget("Resources/Gamma.Gadget", 12);
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 3);

    // Alpha loads and preloads, marking Beta. Beta loads and preloads and tries to mark Alpha,
    // which is already used. That gives two preloads.
    list.MarkUsed(0);
    EXPECT_TRUE(list.IsUsed(0));
    EXPECT_TRUE(list.IsUsed(1));
    EXPECT_FALSE(list.IsUsed(2));
    EXPECT_TRUE(list.IsLoaded(1));
    EXPECT_EQ(g_preloads, 2);  // the way back to Alpha stops there
    list.MarkUsed(0);
    list.MarkUsed(1);
    EXPECT_EQ(g_preloads, 2);

    // Out of range marks entry 0, like the loads.
    list.MarkUsed(99);
    EXPECT_EQ(g_preloads, 2);

    CResourceListRegistry::Get().ClearUsedMarks();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(list.IsUsed(i)) << i;
    }
    EXPECT_TRUE(list.IsLoaded(0));  // clearing marks unloads nothing
    // After clearing, Beta preloads again and marks Alpha, which preloads too: 4 preloads in all.
    // Both were still loaded, so the load count stays 2.
    list.MarkUsed(1);
    EXPECT_EQ(g_preloads, 4);
    EXPECT_EQ(g_loads, 2);
}

TEST_F(ResourceListTest, UnloadDeletesTheObjectAndTheNextUseLoadsItAgain) {
    WriteGadget("Resources/Alpha.Gadget", 10);
    WriteGadget("Resources/Beta.Gadget", 11);
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 2);
    list.MarkUsed(0);
    list.SetUserByte(0, 7);
    EXPECT_EQ(list.GetUserByte(0), 7);
    // Out-of-range reads give 0.
    EXPECT_EQ(list.GetUserByte(9), 0);
    list.SetUserByte(9, 1);  // ignored

    list.Unload(1);  // not loaded: nothing happens
    // Unloading deletes Alpha (power 10) and also clears its used mark and user byte.
    list.Unload(0);
    EXPECT_EQ(Destroyed(), (std::vector<int32_t>{10}));
    EXPECT_FALSE(list.IsLoaded(0));
    EXPECT_FALSE(list.IsUsed(0));
    EXPECT_EQ(list.GetUserByte(0), 0);

    WriteGadget("Resources/Alpha.Gadget", 20);
    // The next use reads the rewritten file, so power is 20 and this is only the second load.
    CReslistGadget* again = list.GetItem(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->power, 20);
    EXPECT_EQ(g_loads, 2);

    list.EnsureLoaded(1);
    EXPECT_TRUE(list.IsLoaded(1));
    // Clear deletes the loaded objects in index order, Alpha (20) then Beta (11), and drops every
    // entry.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Find("Alpha", -1), -1);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(Destroyed(), (std::vector<int32_t>{10, 20, 11}));
}

TEST_F(ResourceListTest, AnEmptyFolderFallsBackToTheCacheFolder) {
    WriteGadget("Cache/Resources/-Bolt.property", 1);
    WriteGadget("Cache/Resources/Sub/Nut.property", 2);
    CResourceFolderList<CReslistGadget>& tools = GetToolList();
    // There is no Data/Resources, so the tool list reads Cache/Resources with the "property"
    // extension. The dash is dropped from "-Bolt".
    ASSERT_EQ(tools.Init("Tools", "Resources", 0), 2);
    EXPECT_EQ(EntryNames(tools), (Names{"Bolt", "Sub/Nut"}));
    // "xxx" matches nothing: the list stays empty.
    EXPECT_EQ(GetGadgetList().Init("Gadgets", "Resources", 0), 0);
    EXPECT_EQ(GetGadgetList().GetItem(0), nullptr);
    // On an empty list MarkUsed changes nothing.
    GetGadgetList().MarkUsed(0);
    EXPECT_FALSE(GetGadgetList().IsUsed(0));
}

TEST_F(ResourceListTest, FilesInArchivesJoinTheDiskFiles) {
    WriteGadget("Resources/Disk.Gadget", 1);
    WriteGadget("Resources/Pack/Twice.Gadget", 2);
    testenv::WriteFile("Data/Resources/Pack.zip", ziptest::Build({{"Zipped.Gadget", GadgetText(3)},
                                                                  {"Deep/Inner.Gadget", GadgetText(4)},
                                                                  {"Twice.Gadget", GadgetText(5)}}));
    // Pack.zip is mounted. Its files are listed under "Pack/" as if it were a folder, beside the
    // disk files.
    MountArchives("Data");
    ASSERT_TRUE(AreArchivesMounted());
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 4);
    // Twice.Gadget exists both on disk under Pack and in the archive, yet it is listed only once.
    EXPECT_EQ(EntryNames(list), (Names{"Disk", "Pack/Deep/Inner", "Pack/Twice", "Pack/Zipped"}));
    CReslistGadget* zipped = list.GetItemByName("Pack/Zipped");
    ASSERT_NE(zipped, nullptr);
    EXPECT_EQ(zipped->power, 3);
    // "inner" has no entry of its own, so it falls back to the last part of the name and finds
    // Pack/Deep/Inner.
    CReslistGadget* inner = list.GetItemByName("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->power, 4);
    EXPECT_EQ(g_loads, 2);
}

TEST_F(ResourceListTest, TheFolderTreeFilesTheEntriesByTheirFolders) {
    WriteGadget("Resources/Alien.Gadget", 1);
    WriteGadget("Resources/Space/Nebula.Gadget", 2);
    WriteGadget("Resources/Space/Deep/Hole.Gadget", 3);
    WriteGadget("Resources/Space/Comet.Gadget", 4);
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 4);
    EXPECT_EQ(EntryNames(list), (Names{"Alien", "Space/Comet", "Space/Deep/Hole", "Space/Nebula"}));

    auto* tree = dynamic_cast<CResourceFolderTree*>(list.GetFolderTree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetList(), &list);
    const TreeItem root = tree->GetRoot();
    EXPECT_STREQ(tree->GetItemText(root), "Gadgets");
    ASSERT_EQ(tree->GetChildCount(root), 2);
    // The tree's items for entries are the entry indexes themselves: 0 is Alien, and 2 below is
    // Space/Deep/Hole. Folders get their own items.
    EXPECT_EQ(tree->GetChild(root, 0), 0);
    const TreeItem space = tree->GetChild(root, 1);
    EXPECT_STREQ(tree->GetItemText(space), "Space");
    ASSERT_EQ(tree->GetChildCount(space), 3);
    // Within a folder, entries come before subfolders. Comet and Nebula precede Deep, although the
    // list sorts Space/Deep/Hole between them.
    EXPECT_STREQ(tree->GetItemText(tree->GetChild(space, 0)), "Comet");
    EXPECT_STREQ(tree->GetItemText(tree->GetChild(space, 1)), "Nebula");
    const TreeItem deep = tree->GetChild(space, 2);
    EXPECT_STREQ(tree->GetItemText(deep), "Deep");
    EXPECT_EQ(tree->GetParent(2), deep);
    EXPECT_EQ(tree->GetParent(deep), space);
    EXPECT_EQ(tree->GetParent(space), root);
    EXPECT_EQ(tree->GetParent(0), root);
    EXPECT_EQ(g_loads, 0);
}

TEST_F(ResourceListTest, AMissingNameIsTheFatalNotFoundReport) {
    WriteSampleFolder();
    CResourceFolderList<CReslistGadget>& list = GetGadgetList();
    ASSERT_EQ(list.Init("Gadgets", "Resources", 0), 3);
    const auto lookup = [&list] {
        // Sets the file that the report names as having referenced the missing item.
        CLastFileOpenedScope source("Resources/Rounds/One.Round");
        list.GetItemByName("Space/Comet");
    };
    // Each EXPECT_EXIT runs the lookup again in a child process and checks one piece of the
    // report. Parentheses in the listing are escaped because the patterns are regular expressions.
    EXPECT_EXIT(lookup(), ::testing::ExitedWithCode(255),
                "Fatal Not Found Error: The game is looking for some data or a file but can not find it.  The item "
                "we are looking for is \"Space/Comet\" which should be in the \"Gadgets\" list located in the "
                "\"Resources\" folder");
    EXPECT_EXIT(lookup(), ::testing::ExitedWithCode(255),
                "That list does contain the following items but \"Space/Comet\" is missing:");
    EXPECT_EXIT(lookup(), ::testing::ExitedWithCode(255), " 0\\) Nebula\r\n 1\\) Ships/Cruiser\r\n 2\\) Space/Nebula");
    EXPECT_EXIT(lookup(), ::testing::ExitedWithCode(255), "The item was referenced by \"Resources/Rounds/One.Round\"");

    GetToolList().Init("Tools", "Resources", 0);
    // Init then Clear leaves a list with a name but no entries. Its report says so in place of the
    // item listing.
    GetToolList().Clear();
    EXPECT_EXIT(GetToolList().GetByName("Anything"), ::testing::ExitedWithCode(255),
                "\\*\\*\\*List contains no items\\*\\*\\* ");
}

TEST_F(ResourceListTest, TheRegistryKeepsListsInRegistrationOrder) {
    WriteGadget("Resources/Alpha.Gadget", 1);
    WriteGadget("Resources/Beta.Tool", 2);
    CResourceListRegistry& registry = CResourceListRegistry::Get();
    const int before = registry.GetCount();
    // Records are never removed and a name finds its first record: each run of this test in the
    // process names its lists anew.
    static int run = 0;
    ++run;
    const std::string firstName = "First" + std::to_string(run);
    const std::string secondName = "Second" + std::to_string(run);
    {
        CResourceFolderList<CReslistGadget> first("Gadget", nullptr);
        CResourceFolderList<CReslistGadget> second("Tool", nullptr);
        // A list has no record until its first Init.
        EXPECT_EQ(first.GetRegistryIndex(), -1);
        first.Init(firstName.c_str(), "Resources", 0);
        second.Init(secondName.c_str(), "Resources", 0);
        EXPECT_EQ(first.GetRegistryIndex(), before);
        EXPECT_EQ(second.GetRegistryIndex(), before + 1);
        EXPECT_EQ(registry.GetList(before), &first);
        EXPECT_STREQ(registry.GetName(before + 1), secondName.c_str());
        // Registry lookups ignore case.
        EXPECT_EQ(registry.Find(("SECOND" + std::to_string(run)).c_str(), -1), before + 1);
        EXPECT_EQ(registry.FindString(CString(("first" + std::to_string(run)).c_str()), -1), before);
        EXPECT_EQ(registry.GetName(registry.GetCount()), nullptr);
        EXPECT_EQ(registry.GetList(-1), nullptr);

        // Filling a list again keeps its one record.
        first.Init(firstName.c_str(), "Resources", 0);
        EXPECT_EQ(first.GetRegistryIndex(), before);
        EXPECT_EQ(registry.GetCount(), before + 2);
        // Loads Alpha (power 1), which is deleted when `first` leaves the scope.
        first.GetItem(0);
    }
    // A list that goes away leaves its record, without the list.
    EXPECT_EQ(registry.GetCount(), before + 2);
    EXPECT_EQ(registry.GetList(before), nullptr);
    EXPECT_STREQ(registry.GetName(before), firstName.c_str());
    EXPECT_EQ(Destroyed(), (std::vector<int32_t>{1}));
    // Both calls now run over records whose lists are gone.
    registry.UnloadAll();
    registry.ClearUsedMarks();
}

TEST_F(ResourceListTest, UnloadAllGoesFromTheLastRegisteredListToTheFirst) {
    WriteGadget("Resources/Alpha.Gadget", 1);
    WriteGadget("Resources/Beta.Gadget", 2);
    WriteGadget("Resources/Gamma.Gadget", 3);
    WriteGadget("Resources/Delta.Tool", 4);
    WriteGadget("Resources/Epsilon.Tool", 5);
    GetGadgetList().Init("Gadgets", "Resources", 0);
    GetToolList().Init("Tools", "Resources", 0);
    ASSERT_LT(GetGadgetList().GetRegistryIndex(), GetToolList().GetRegistryIndex());
    // Loads happen in the order Gamma, Alpha, Epsilon, Delta. Unloading still goes tools first,
    // then gadgets, and by index within each list: 4,5,1,3.
    GetGadgetList().GetItem(2);  // Gamma
    GetGadgetList().GetItem(0);  // Alpha
    GetToolList().GetItem(1);    // Epsilon
    GetToolList().GetItem(0);    // Delta

    CResourceListRegistry::Get().UnloadAll();
    EXPECT_EQ(Destroyed(), (std::vector<int32_t>{4, 5, 1, 3}));
    EXPECT_FALSE(GetGadgetList().IsLoaded(0));
    // Unloading keeps the entries. Only the objects go.
    EXPECT_EQ(GetGadgetList().GetCount(), 3);
}

class MarkingApplication : public CApplication {
public:
    // IsInMainMenu returns false, and the base class gets fixed timing arguments and null for the
    // rest.
    MarkingApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

TEST_F(ResourceListTest, TheApplicationClearsMarksAndUnloadsEveryListWhenItEnds) {
    // The clock is driven for this test and released at its end.
    platform::DriveClock(120000, 0);
    SetCommandLine("");
    WriteGadget("Resources/Alpha.Gadget", 1);
    WriteGadget("Resources/Beta.Gadget", 2);
    WriteGadget("Resources/Delta.Tool", 4);
    {
        MarkingApplication app;
        GetGadgetList().Init("Gadgets", "Resources", 0);
        GetToolList().Init("Tools", "Resources", 0);
        GetGadgetList().MarkUsed(1);
        GetGadgetList().MarkUsed(0);
        GetToolList().MarkUsed(0);
        // Clears every list's marks without unloading, so nothing is destroyed yet.
        app.ClearResourceUsedMarks(0, 0);
        EXPECT_FALSE(GetGadgetList().IsUsed(0));
        EXPECT_FALSE(GetToolList().IsUsed(0));
        EXPECT_TRUE(GetToolList().IsLoaded(0));
        EXPECT_TRUE(Destroyed().empty());
    }
    // Ending the application unloads the tool list before the gadget list, and each list by index.
    // Beta was loaded before Alpha, yet Alpha's 1 comes before Beta's 2. The entries themselves
    // remain.
    EXPECT_EQ(Destroyed(), (std::vector<int32_t>{4, 1, 2}));
    EXPECT_EQ(GetGadgetList().GetCount(), 2);
    platform::ReleaseClock();
}

}  // namespace
