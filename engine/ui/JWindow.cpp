// The staged base window.
#include "engine/ui/JWindow.h"

#include <algorithm>

CJWindow::CJWindow(CJWindow* parentWindow, const char* windowText) : parent(parentWindow) {
    SetText(windowText);
    if (parent != nullptr) {
        parent->children.emplace_back(this);
    }
}

CJWindow::~CJWindow() {
    // Children unlink themselves from this window as they go.
    while (!children.empty()) {
        std::unique_ptr<CJWindow> child = std::move(children.back());
        children.pop_back();
        child->parent = nullptr;
    }
    if (parent != nullptr) {
        auto& siblings = parent->children;
        const auto it =
            std::find_if(siblings.begin(), siblings.end(), [this](const auto& w) { return w.get() == this; });
        if (it != siblings.end()) {
            (void)it->release();
            siblings.erase(it);
        }
    }
}

void CJWindow::SetText(const char* windowText) { text = windowText != nullptr ? windowText : ""; }

void CJWindow::SetSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
}

bool CJWindow::ShowToolTip(const char* tip, int x, int y) {
    CJWindow* root = this;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root->IsScreenWindow() && root->ShowToolTipFor(this, tip, x, y);
}

bool CJWindow::UpdateToolTip(const CWindowPoint& point) { return parent != nullptr && parent->UpdateToolTip(point); }

void CJWindow::Update(float seconds) {
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->Update(seconds);
    }
}

void CJWindow::Draw(CFrameInterface* surface) {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Draw(surface);
    }
}
