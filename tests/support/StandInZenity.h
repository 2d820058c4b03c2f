// The zenity the video system shows a box through where its own could not come, as a folder to put alone
// on PATH: none at all, one that fails as zenity does without a display, or one that shows its box and
// waits for the test to answer it. A test that starts boxes so does not depend on whether the machine has
// a zenity of its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "tests/support/TestEnvironment.h"

namespace testenv {

enum class Zenity {
    Missing,
    CannotOpenDisplay,  // says so on standard error and ends with 1, no button chosen
    Waits,              // shown until AnswerZenity; the stand-in gives up after a minute
};

inline const char* ZenityName(Zenity zenity) {
    switch (zenity) {
        case Zenity::Missing: return "no zenity";
        case Zenity::CannotOpenDisplay: return "a zenity that cannot open the display";
        case Zenity::Waits: return "a zenity that shows its box";
    }
    return "";
}

// The folder, made afresh in the test folder, with the zenity asked for; "PATH=" and it to put in a child's
// environment.
inline std::filesystem::path MakeZenityFolder(Zenity zenity) {
    std::filesystem::path folder = TestFolder() / "zenity";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string at = folder.string();
    std::string script;
    switch (zenity) {
        case Zenity::Missing: return folder;
        case Zenity::CannotOpenDisplay:
            script =
                "echo \"(zenity:$$): Gtk-WARNING **: cannot open display: $DISPLAY\" >&2\n"
                "exit 1\n";
            break;
        case Zenity::Waits:
            // Its arguments one a line, then the button the test chose, as zenity prints an extra button's.
            script = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + at + "/shown.part'\n" + "/bin/mv '" + at +
                     "/shown.part' '" + at + "/shown'\n" +
                     "i=0\n"
                     "while [ ! -e '" +
                     at +
                     "/answer' ]; do\n"
                     "  i=$((i + 1))\n"
                     "  if [ $i -gt 600 ]; then : > '" +
                     at +
                     "/unanswered'; exit 5; fi\n"
                     "  /bin/sleep 0.1\n"
                     "done\n"
                     "/bin/cat '" +
                     at +
                     "/answer'\n"
                     "exit 1\n";
            break;
    }
    const std::filesystem::path program = folder / "zenity";
    std::ofstream(program) << "#!/bin/sh\n" << script;
    chmod(program.c_str(), 0700);
    return folder;
}

inline std::string ZenityPath(Zenity zenity) { return "PATH=" + MakeZenityFolder(zenity).string(); }

// The arguments of the box the waiting stand-in shows, one a line, once it shows; empty until then.
inline std::string ZenityShown(const std::filesystem::path& folder) { return ReadFile(folder / "shown"); }

// Chooses the button of that text in the waiting stand-in's box once it shows; false when it does not
// show within the limit (a hang guard only).
inline bool AnswerZenity(const std::filesystem::path& folder, const std::string& button,
                         std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(folder / "shown")) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ofstream(folder / "answer.part") << button << "\n";
    std::filesystem::rename(folder / "answer.part", folder / "answer");
    return true;
}

}  // namespace testenv
