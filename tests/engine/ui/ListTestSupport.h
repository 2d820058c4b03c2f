// Item sources for the list tests: a static named list built from texts, and a small tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/NamedList.h"

namespace uitest {

// Owns its texts and the static table over them.
class CTextList {
public:
    // Each entry points into a string held in texts, which is not changed after this loop, so the
    // pointers stay valid; texts is declared first, so it is destroyed after entries and table.
    explicit CTextList(const std::vector<std::string>& names) : texts(names) {
        for (const std::string& text : texts) {
            entries.push_back(CStaticNameEntry{text.c_str(), nullptr, 0});
        }
        // An entry with a null name ends the table.
        entries.push_back(CStaticNameEntry{nullptr, nullptr, 0});
        // The table is built over entries.data(), so entries must not grow after this line.
        table = std::make_unique<CStaticNameTable>(entries.data());
    }
    CNamedList* Get() const { return table.get(); }

private:
    std::vector<std::string> texts;
    std::vector<CStaticNameEntry> entries;
    std::unique_ptr<CStaticNameTable> table;
};

// A tree of texts: node 0 is the root; items are node indexes.
class CTreeOfTexts : public CTreeSource {
public:
    // Node 0 is the root and has parent -1.
    CTreeOfTexts() { nodes.push_back(Node{"root", -1, {}}); }
    // parent must be an existing item, since it is not checked; the new item is its index in
    // nodes.
    TreeItem Add(TreeItem parent, const char* text) {
        nodes.push_back(Node{text, parent, {}});
        const TreeItem item = static_cast<TreeItem>(nodes.size() - 1);
        nodes[static_cast<size_t>(parent)].children.push_back(item);
        return item;
    }
    TreeItem GetRoot() const override { return 0; }
    TreeItem GetParent(TreeItem item) const override {
        return Valid(item) ? nodes[static_cast<size_t>(item)].parent : -1;
    }
    const char* GetItemText(TreeItem item) const override {
        return Valid(item) ? nodes[static_cast<size_t>(item)].text.c_str() : "";
    }
    int GetChildCount(TreeItem item) const override {
        return Valid(item) ? static_cast<int>(nodes[static_cast<size_t>(item)].children.size()) : 0;
    }
    // i must be below GetChildCount(item); only item is checked.
    TreeItem GetChild(TreeItem item, int i) const override {
        return Valid(item) ? nodes[static_cast<size_t>(item)].children[static_cast<size_t>(i)] : -1;
    }
    CNamedList* GetList() const override { return nullptr; }

private:
    struct Node {
        std::string text;
        TreeItem parent;
        std::vector<TreeItem> children;
    };
    // For items outside the nodes, the getters return -1, "" or 0.
    bool Valid(TreeItem item) const { return item >= 0 && static_cast<size_t>(item) < nodes.size(); }
    std::vector<Node> nodes;
};

}  // namespace uitest
