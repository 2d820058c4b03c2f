// Shared pieces of the online dialog tests: a fresh toolkit with a root window, the web spinner in
// the "Sequences" list, a scripted server on 127.0.0.1 that every address reaches, and stepping
// the window tree frame by frame until a condition holds; a module list as the server holds it and
// the rows of the version check; a completion that counts its calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/JCallback.h"
#include "platform/http/HttpTransfer.h"
#include "shell/online/InternetClient.h"
#include "shell/online/VersionCheck.h"
#include "shell/online/WinInetClient.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHttpServer.h"
#include "tools/content/ContentLists.h"

namespace onlinetest {

inline const std::string kHost = std::string("http://") + testhttp::kTestHostName;

// A dialog's completion that counts how often it ran.
class CCountingCallback : public CJCallback {
public:
    explicit CCountingCallback(int* count) : count(count) {}
    void Invoke() override { ++*count; }

private:
    int* count;
};

// A stream over memory, as a transfer writes it.
struct CMemoryStreamHolder {
    CFileStream stream;
    CMemoryStreamHolder() { EXPECT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite)); }
};

// The first child of w of class T, or null.
template <typename T>
T* FindChildOf(CJWindow* w) {
    for (CJWindow* child = w->GetFrontChild(); child != nullptr; child = child->GetNext()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

// The first window under w (w included) whose text is the given one, or null.
inline CJWindow* FindText(CJWindow* w, const char* text) {
    if (w == nullptr) {
        return nullptr;
    }
    if (std::string(w->GetText()) == text) {
        return w;
    }
    for (CJWindow* child = w->GetFrontChild(); child != nullptr; child = child->GetNext()) {
        if (CJWindow* found = FindText(child, text)) {
            return found;
        }
    }
    return nullptr;
}

// A module as the server's list names it.
struct ServerModule {
    const char* name;
    const char* displayName;
    uint32_t build;
    const char* version;
    const char* url;
};

// The list's text in the object writer's form.
inline std::string ListText(const std::vector<ServerModule>& modules) {
    std::string text =
        "CDownloadableModuleList\r\n{\r\n\tLast Updated Date=Dec 15, 2026\r\n\tVersion Info=Array\r\n\t{\r\n";
    text += "\t\tItem Count=" + std::to_string(modules.size()) + "\r\n";
    for (const ServerModule& m : modules) {
        text += "\t\tCModuleVersionInfo=CModuleVersionInfo\r\n\t\t{\r\n";
        text += std::string("\t\t\tModule Name=") + m.name + "\r\n";
        text += std::string("\t\t\tDownload URL=") + m.url + "\r\n";
        text += "\t\t\tModule Info=CModuleInfo\r\n\t\t\t{\r\n";
        text += std::string("\t\t\t\tModule Display Name=") + m.displayName + "\r\n";
        text += "\t\t\t\tBuild Number=" + std::to_string(m.build) + "\r\n";
        text += std::string("\t\t\t\tDisplay Version Number=") + m.version + "\r\n";
        text += "\t\t\t}\r\n\t\t}\r\n";
    }
    text += "\t}\r\n}\r\n";
    return text;
}

// Against the game as built (build 67) with "Space Pack" 3 installed: current, an update, an add-on.
inline const std::vector<ServerModule> kServerList = {
    {"TheGame", "Caromble", 67, "1.4 Build 67", "https://updates.caromble.example/get/game.zip"},
    {"space pack", "Space Pack", 4, "1.2", "https://updates.caromble.example/get/space.zip"},
    {"Moon Pack", "Moon Pack", 1, "1.0", "https://updates.caromble.example/get/moon.zip"},
};

// A ".modinfo" file's text.
inline std::string ModuleText(const char* name, int build, const char* version) {
    return std::string("CModuleInfo\r\n{\r\n\tModule Display Name=") + name +
           "\r\n\tBuild Number=" + std::to_string(build) + "\r\n\tDisplay Version Number=" + version + "\r\n}\r\n";
}

// The texts of one row of the version check's list, left to right: name, version and state or
// button.
inline std::vector<std::string> RowOf(CVersionCheckDialog* dialog, const char* name) {
    CJWindow* cell = FindText(dialog->GetListWindow(), name);
    std::vector<std::pair<int, std::string>> cells;
    for (CJWindow* w = dialog->GetListWindow()->GetFrontChild(); cell != nullptr && w != nullptr; w = w->GetNext()) {
        if (w->GetRect().top == cell->GetRect().top) {
            cells.emplace_back(w->GetRect().left, w->GetText());
        }
    }
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> texts;
    for (const auto& c : cells) {
        texts.push_back(c.second);
    }
    return texts;
}

class OnlineDialogTest : public uitest::WindowTest {
protected:
    void SetUp() override {
        uitest::WindowTest::SetUp();
        const std::vector<uint8_t> spinner = content::MakeSequenceFile("Interface/WebSpinner");
        ASSERT_FALSE(spinner.empty());
        testenv::WriteFile("Data/Cache/Resources/Interface/WebSpinner.Sequence",
                           std::string(spinner.begin(), spinner.end()));
        dataFolder = std::make_unique<content::CDataFolderScope>(testenv::TestFolder() / "Data");
        ASSERT_GT(FillSequenceList(), 0);
        root = std::make_unique<CJWindow>(nullptr, "root");
        root->SetRect(CRect{0, 0, 800, 600});
        ResetInternetStatusForTests();
        SetInternetConnectionWorking();
    }
    void TearDown() override {
        GetWinInetClient().Cancel();
        (void)GetWinInetClient().Poll();
        root.reset();
        platform::SetHttpTestPort(0);
        platform::SetHttpTimeoutsForTests(platform::kHttpTimeouts);
        GetSequenceList().Clear();
        dataFolder.reset();
        uitest::WindowTest::TearDown();
    }

    void UseServer(const testhttp::TestHttpServer& server) { platform::SetHttpTestPort(server.Port()); }

    // Steps the window tree a frame at a time (as the game loop does) until done holds, letting the
    // transfer's thread run between frames. The transfer's own time limits end it; a hang is the
    // test's time limit's to catch, so a loaded machine only makes this take longer.
    bool StepUntil(const std::function<bool()>& done) {
        while (!done()) {
            root->Update(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::unique_ptr<content::CDataFolderScope> dataFolder;
    std::unique_ptr<CJWindow> root;
};

}  // namespace onlinetest
