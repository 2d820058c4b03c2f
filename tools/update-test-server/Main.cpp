// update-test-server: serves a module list on 127.0.0.1, so that the game's update check can be
// tried without the maker's server. It is the tests' scripted server: the list at
// /modules/versions.txt, the redirect script at /redirect. It prints (or writes) the "Local.txt"
// that points the game at it, and runs until interrupted, an hour at most.
//
//   update-test-server LIST-FILE [--local-txt FILE] [--silent]
//
// --silent answers the list with its headers and then nothing, to watch the wait dialog, its
// Cancel, and the time-out.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/TestHttpServer.h"

namespace {

constexpr auto kLifetime = std::chrono::hours(1);

std::string LocalText(const std::string& base) {
    return "ENGLISH: https://updates.caromble.example/redirect?[END] (ReDirect Url)\r\n"
           "LOCALIZED: " +
           base +
           "/redirect?[END]\r\n"
           "ENGLISH: https://updates.caromble.example/modules/versions.txt[END] (Version Check Url)\r\n"
           "LOCALIZED: " +
           base + "/modules/versions.txt[END]\r\n";
}

int Usage() {
    std::cerr << "usage: update-test-server LIST-FILE [--local-txt FILE] [--silent]\n"
                 "Serves LIST-FILE as the module list on 127.0.0.1 and prints the Local.txt that points\n"
                 "the game at it (or writes it to FILE). --silent sends the list's headers, then nothing.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string listFile;
    std::string localFile;
    bool silent = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0) {
            silent = true;
        } else if (std::strcmp(argv[i], "--local-txt") == 0 && i + 1 < argc) {
            localFile = argv[++i];
        } else if (argv[i][0] != '-' && listFile.empty()) {
            listFile = argv[i];
        } else {
            return Usage();
        }
    }
    if (listFile.empty()) {
        return Usage();
    }
    std::ifstream in(listFile, std::ios::binary);
    if (!in) {
        std::cerr << "update-test-server: cannot read " << listFile << "\n";
        return 1;
    }
    std::ostringstream list;
    list << in.rdbuf();

    // Interrupts are taken by the wait below, on this thread alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    testhttp::TestHttpServer server(std::chrono::duration_cast<std::chrono::seconds>(kLifetime));
    server.SetListReply(list.str());
    server.SetListSilent(silent);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    const std::string local = LocalText(base);
    if (localFile.empty()) {
        std::cout << "Save these lines as Local.txt in the game's folder:\n\n" << local << "\n";
    } else {
        std::ofstream out(localFile, std::ios::binary);
        out << local;
        if (!out) {
            std::cerr << "update-test-server: cannot write " << localFile << "\n";
            return 1;
        }
        std::cout << "Wrote " << localFile << "\n";
    }
    std::cout << "Serving " << listFile << " at " << base << "/modules/versions.txt; Ctrl-C stops." << std::endl;

    timespec wait{};
    wait.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(kLifetime).count();
    (void)sigtimedwait(&stopSignals, nullptr, &wait);
    for (const testhttp::RecordedRequest& request : server.Requests()) {
        std::cout << request.method << " " << request.target << "\n";
    }
    server.Stop();
    return 0;
}
