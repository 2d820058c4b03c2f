// The folder tree of a named list: entries filed into nested folders by the paths in their names,
// read by list boxes as a tree source.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/NamedList.h"
#include "engine/core/String.h"

// One folder of the tree. Sub-folders keep the order they were created in, entries ascend.
class CResourceFolder {
public:
    CResourceFolder(const char* folderName, uint32_t folderNameLength, CResourceFolder* parentFolder, int32_t nodeId);
    CResourceFolder(const CResourceFolder&) = delete;
    CResourceFolder& operator=(const CResourceFolder&) = delete;

    // The sub-folder of that name (same length, case-insensitive), or null.
    CResourceFolder* FindSubFolder(const char* folderName, uint32_t length) const;

    CString name;
    std::vector<std::unique_ptr<CResourceFolder>> subFolders;
    std::vector<int32_t> entries;
    CResourceFolder* parent;
    int32_t id;  // index in the tree's node table
};

// Items below the entry count are entries of the list; the items from the entry count on are folder
// nodes, numbered in the order they were created (the root first).
class CResourceFolderTree : public CTreeSource {
public:
    // Files every entry of the list (not owned) by its name's folder path.
    explicit CResourceFolderTree(CNamedList* list);
    ~CResourceFolderTree() override;

    TreeItem GetRoot() const override;
    // A folder's parent (-1 for the root); an entry's folder node.
    TreeItem GetParent(TreeItem item) const override;
    // A folder's name; an entry's file-name part.
    const char* GetItemText(TreeItem item) const override;
    // Entries and sub-folders of a folder; 0 for an entry.
    int GetChildCount(TreeItem item) const override;
    // A folder's entries first, then its sub-folders; 0 for an entry, -1 past the children.
    TreeItem GetChild(TreeItem item, int i) const override;
    CNamedList* GetList() const override { return list; }

    // The node of an item, null for an entry or an unknown item.
    const CResourceFolder* GetFolder(TreeItem item) const;
    const CResourceFolder& GetRootFolder() const { return root; }
    int GetEntryCount() const { return entryCount; }

private:
    // Finds or creates the folder path (components separated by "/") under the node.
    CResourceFolder* FindOrCreatePath(CResourceFolder* node, const char* path, uint32_t length) const;
    // The folder that files an entry, by its name's folder part.
    CResourceFolder* FolderOfEntry(int entry) const;
    TreeItem ItemOf(const CResourceFolder* node) const { return entryCount + node->id; }

    CNamedList* list;
    int entryCount;
    CResourceFolder root;
    // Every node by id, for turning items back into nodes; a look-up may add nodes.
    mutable std::vector<CResourceFolder*> nodes;
};
