// Shared pieces of the online dialog tests: a fresh toolkit with a root window, the web spinner in
// the "Sequences" list, a scripted server on 127.0.0.1 that every address reaches, and stepping
// the window tree frame by frame until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Sequence.h"
#include "platform/HttpTransfer.h"
#include "shell/InternetClient.h"
#include "shell/WinInetClient.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHttpServer.h"
#include "tools/content/ContentLists.h"

namespace onlinetest {

inline const std::string kHost = std::string("http://") + testhttp::kTestHostName;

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

    // Steps the window tree a frame at a time (as the game loop does) until done holds; 10 s at most.
    bool StepUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            root->Update(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The first window under w (w included) whose text is the given one, or null.
    static CJWindow* FindText(CJWindow* w, const char* text) {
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

    std::unique_ptr<content::CDataFolderScope> dataFolder;
    std::unique_ptr<CJWindow> root;
};

}  // namespace onlinetest
