// Resource folder tree: building the nested folders and answering the tree-source questions.
#include "engine/core/ResourceFolderTree.h"

#include <cstring>

namespace {

// The length of the folder part of a name (up to its last "/"), 0 when it holds none.
uint32_t FolderPartLength(const char* name) {
    // strrchr finds the last slash, so only the final component is left out. For example,
    // "sfx/ui/click.wav" has its last slash at offset 6 and gives 6, which is the folder part
    // "sfx/ui". A name with no slash gives 0 and is filed directly under the root.
    const char* slash = std::strrchr(name, '/');
    return slash != nullptr ? static_cast<uint32_t>(slash - name) : 0;
}

}  // namespace

CResourceFolder::CResourceFolder(const char* folderName, uint32_t folderNameLength, CResourceFolder* parentFolder,
                                 int32_t nodeId)
    : parent(parentFolder), id(nodeId) {
    // A null name becomes an empty name of length 0. The tree's root is built this way before the
    // constructor gives it the list's name.
    name.SetText(folderName != nullptr ? folderName : "", folderName != nullptr ? folderNameLength : 0);
}

// The search is linear over sub-folders in creation order. The length test comes first, so
// CompareNoCaseN only runs when both names have exactly the length being matched; "Abc" therefore
// never matches "Ab".
CResourceFolder* CResourceFolder::FindSubFolder(const char* folderName, uint32_t length) const {
    for (const auto& folder : subFolders) {
        if (folder->name.GetLength() == length && CompareNoCaseN(folder->name.GetText(), folderName, length) == 0) {
            return folder.get();
        }
    }
    return nullptr;
}

CResourceFolderTree::CResourceFolderTree(CNamedList* namedList)
    : list(namedList), entryCount(namedList != nullptr ? namedList->GetCount() : 0), root(nullptr, 0, nullptr, 0) {
    // The root goes into the node table first, so it gets id 0 and its item is entryCount. Later
    // nodes take ids from the table's size when they are created, so each id equals its index in
    // the table.
    nodes.push_back(&root);
    if (list == nullptr) {
        return;
    }
    const char* listName = list->GetListName();
    root.name = listName != nullptr ? listName : "";
    // Entries are filed in ascending index order, which is why every folder's entries list
    // ascends.
    for (int i = 0; i < entryCount; ++i) {
        FolderOfEntry(i)->entries.push_back(i);
    }
}

CResourceFolderTree::~CResourceFolderTree() = default;

// The path is walked one component at a time and a folder is created for any component not yet
// present. For example, "a/b" with length 3 gives part "a", then moves past the slash with length
// 1, then part "b" with no slash and stops. Created nodes are also recorded in the mutable node
// table, which is how a const method can grow the tree.
CResourceFolder* CResourceFolderTree::FindOrCreatePath(CResourceFolder* node, const char* path, uint32_t length) const {
    while (length > 0) {
        const char* slash = static_cast<const char*>(std::memchr(path, '/', length));
        const uint32_t part = slash != nullptr ? static_cast<uint32_t>(slash - path) : length;
        CResourceFolder* next = node->FindSubFolder(path, part);
        if (next == nullptr) {
            auto created = std::make_unique<CResourceFolder>(path, part, node, static_cast<int32_t>(nodes.size()));
            next = created.get();
            node->subFolders.push_back(std::move(created));
            nodes.push_back(next);
        }
        node = next;
        if (slash == nullptr) {
            break;
        }
        path += part + 1;
        length -= part + 1;
    }
    return node;
}

// GetParent calls this again for an entry. It walks the same folder part and finds the folders the
// constructor made for that name.
CResourceFolder* CResourceFolderTree::FolderOfEntry(int entry) const {
    const char* name = list->GetName(entry);
    CResourceFolder* top = const_cast<CResourceFolder*>(&root);
    if (name == nullptr) {
        return top;
    }
    return FindOrCreatePath(top, name, FolderPartLength(name));
}

const CResourceFolder* CResourceFolderTree::GetFolder(TreeItem item) const {
    // Every item below entryCount, including negative ones, is an entry or invalid, so it has no
    // folder.
    if (item < entryCount) {
        return nullptr;
    }
    // The subtraction is done in 64 bits so it cannot overflow. For example, with 10 entries, item
    // 12 is node 2.
    const int64_t id = static_cast<int64_t>(item) - entryCount;
    return id < static_cast<int64_t>(nodes.size()) ? nodes[static_cast<size_t>(id)] : nullptr;
}

TreeItem CResourceFolderTree::GetRoot() const { return ItemOf(&root); }

TreeItem CResourceFolderTree::GetParent(TreeItem item) const {
    if (item >= 0 && item < entryCount) {
        return ItemOf(FolderOfEntry(item));
    }
    const CResourceFolder* folder = GetFolder(item);
    // The root has no parent, so its parent is -1, as is the parent of an unknown item.
    return folder != nullptr && folder->parent != nullptr ? ItemOf(folder->parent) : -1;
}

const char* CResourceFolderTree::GetItemText(TreeItem item) const {
    if (item >= 0 && item < entryCount) {
        // An entry shows only the file-name part of its list name, without the folders above it.
        return GetFileNamePartOf(list->GetName(item));
    }
    const CResourceFolder* folder = GetFolder(item);
    return folder != nullptr ? folder->name.GetText() : nullptr;
}

int CResourceFolderTree::GetChildCount(TreeItem item) const {
    const CResourceFolder* folder = GetFolder(item);
    if (folder == nullptr) {
        return 0;
    }
    return static_cast<int>(folder->entries.size() + folder->subFolders.size());
}

// Children are numbered with entries first, then sub-folders. For example, in a folder with 3
// entries and 2 sub-folders, i = 3 gives the first sub-folder and i = 5 gives -1.
TreeItem CResourceFolderTree::GetChild(TreeItem item, int i) const {
    if (item >= 0 && item < entryCount) {
        return 0;
    }
    const CResourceFolder* folder = GetFolder(item);
    if (folder == nullptr || i < 0) {
        return -1;
    }
    const size_t child = static_cast<size_t>(i);
    if (child < folder->entries.size()) {
        return folder->entries[child];
    }
    const size_t sub = child - folder->entries.size();
    return sub < folder->subFolders.size() ? ItemOf(folder->subFolders[sub].get()) : -1;
}
