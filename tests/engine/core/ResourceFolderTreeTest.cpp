// The folder tree over a named list: nested folders by entry paths, children, parents and texts.
#include "engine/core/ResourceFolderTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A static table that also answers a list name, which the tree's root shows.
class NamedTable : public CStaticNameTable {
public:
    // The entry table is read up to the entry whose name is null, which gives four entries in the
    // first test.
    explicit NamedTable(const CStaticNameEntry* table) : CStaticNameTable(table) {}
    // The tree shows this name as the text of its root.
    const char* GetListName() const override { return "Things"; }
};

// Gathers the texts of an item's children in index order.
std::vector<std::string> ChildTexts(const CResourceFolderTree& tree, TreeItem item) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree.GetChildCount(item); ++i) {
        texts.emplace_back(tree.GetItemText(tree.GetChild(item, i)));
    }
    return texts;
}

using Texts = std::vector<std::string>;

TEST(ResourceFolderTreeTest, EntriesAreFiledIntoFoldersMatchedCaseInsensitively) {
    // "space/Comet" differs from "Space" only in case, so it joins the same folder, which keeps
    // the spelling it met first.
    static const CStaticNameEntry kEntries[] = {{"Alien", nullptr, 0},
                                                {"Space/Nebula", nullptr, 0},
                                                {"Space/Deep/Hole", nullptr, 0},
                                                {"space/Comet", nullptr, 0},
                                                {nullptr, nullptr, 0}};
    NamedTable list(kEntries);
    CResourceFolderTree tree(&list);
    EXPECT_EQ(tree.GetList(), &list);
    EXPECT_EQ(tree.GetEntryCount(), 4);

    const TreeItem root = tree.GetRoot();
    EXPECT_GE(root, 4);  // folder items lie above the entries
    EXPECT_STREQ(tree.GetItemText(root), "Things");
    EXPECT_EQ(tree.GetParent(root), -1);
    EXPECT_EQ(ChildTexts(tree, root), (Texts{"Alien", "Space"}));
    // Entry items are numbered by their index in the list, so the root's first child is entry 0
    // itself.
    EXPECT_EQ(tree.GetChild(root, 0), 0);

    const TreeItem space = tree.GetChild(root, 1);
    // A folder lists its entries before its subfolders, each group in list order: Nebula (1),
    // Comet (3), then Deep.
    EXPECT_EQ(ChildTexts(tree, space), (Texts{"Nebula", "Comet", "Deep"}));
    EXPECT_EQ(tree.GetChild(space, 0), 1);
    EXPECT_EQ(tree.GetChild(space, 1), 3);
    EXPECT_EQ(tree.GetParent(space), root);

    const TreeItem deep = tree.GetChild(space, 2);
    EXPECT_EQ(ChildTexts(tree, deep), (Texts{"Hole"}));
    EXPECT_EQ(tree.GetParent(2), deep);
    EXPECT_STREQ(tree.GetItemText(2), "Hole");
    EXPECT_EQ(tree.GetParent(deep), space);
    EXPECT_EQ(tree.GetParent(0), root);
    EXPECT_EQ(tree.GetParent(3), space);

    // Entries have no children; indexes past a folder's children and unknown items answer nothing.
    EXPECT_EQ(tree.GetChildCount(2), 0);
    EXPECT_EQ(tree.GetChild(2, 0), 0);
    EXPECT_EQ(tree.GetChild(space, 3), -1);
    EXPECT_EQ(tree.GetChild(space, -1), -1);
    EXPECT_EQ(tree.GetItemText(deep + 100), nullptr);
    EXPECT_EQ(tree.GetItemText(-5), nullptr);
    EXPECT_EQ(tree.GetChildCount(-5), 0);
    EXPECT_EQ(tree.GetParent(deep + 100), -1);
    EXPECT_TRUE(tree.IsItemAvailable(root));

    const CResourceFolder* folder = tree.GetFolder(space);
    ASSERT_NE(folder, nullptr);
    EXPECT_STREQ(folder->name.GetText(), "Space");  // the spelling first met
    // A folder records only the entries filed directly in it; Hole (2) sits in Deep rather than in
    // Space.
    EXPECT_EQ(folder->entries, (std::vector<int32_t>{1, 3}));
    // Entry items are not folders, so no folder record comes back for them.
    EXPECT_EQ(tree.GetFolder(1), nullptr);
}

TEST(ResourceFolderTreeTest, AListWithoutEntriesGivesABareRoot) {
    static const CStaticNameEntry kNone[] = {{nullptr, nullptr, 0}};
    CStaticNameTable list(kNone);
    CResourceFolderTree tree(&list);
    const TreeItem root = tree.GetRoot();
    // With no entries the root becomes item 0, and since the plain table gives no list name, its
    // text is empty.
    EXPECT_EQ(root, 0);
    EXPECT_STREQ(tree.GetItemText(root), "");
    EXPECT_EQ(tree.GetChildCount(root), 0);
    EXPECT_EQ(tree.GetChild(root, 0), -1);
}

}  // namespace
