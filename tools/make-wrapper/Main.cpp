// make-wrapper: packs a folder of plain files into a copy of the installer wrapper program, after
// checking that the wrapper can run what it carries.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "tools/make-wrapper/PackageCheck.h"
#include "tools/make-wrapper/ZipLiteWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: make-wrapper <parcelo> <folder> -o <output>\n"
    "Copies the wrapper program to output and appends the folder's plain files to it: the\n"
    "installer (a Linux program or \"#!\" script whose name ends in \".exe\"), settings.txt,\n"
    "splash.jpg or splash.bmp, and Channel.dat. Pack the release build of parcelo, stripped\n"
    "before it is wrapped. Check the result with: <output> /i\n";

// The output's part being written, removed when a signal ends the run on the way: set before the
// handlers are, never changed after.
std::string g_partial;

void OnStopSignal(int signal) {
    unlink(g_partial.c_str());
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Ctrl+C, SIGTERM or a closed terminal end the run as they would, without leaving the part behind.
// A write past the file size limit ("ulimit -f") fails instead of ending the run, as a full disk's
// does: the part then goes and the reason is told.
void RemovePartOnStopSignals(const std::string& output) {
    g_partial = ziplite::GetPartialOutputName(output);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    action.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &action, nullptr);
}

int Refuse(const std::string& error) {
    std::fprintf(stderr, "make-wrapper: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 5 || std::strcmp(argv[3], "-o") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string program = argv[1];
    const std::string folder = argv[2];
    const std::string output = argv[4];
    std::string error;
    std::vector<std::pair<std::string, uint64_t>> listed;
    ziplite::ProgramTarget target;
    ziplite::PackageReport report;
    // Sizes first: nothing is read of a package that could not be packed.
    if (!ziplite::ListPackageFolder(folder, &listed, &error) || !ziplite::CheckWrappedSize(program, listed, &error) ||
        !ziplite::CheckWrapperProgram(program, &target, &report.warnings, &error)) {
        return Refuse(error);
    }
    std::vector<ziplite::PackageFile> files;
    for (const auto& [name, size] : listed) {
        files.push_back({name, size});
    }
    if (!ziplite::CheckPackage(folder, files, target, &report, &error)) {
        return Refuse(error);
    }
    for (const std::string& warning : report.warnings) {
        std::fprintf(stderr, "make-wrapper: warning: %s\n", warning.c_str());
    }
    RemovePartOnStopSignals(output);
    if (!ziplite::MakeWrapper(program, folder, output, &error)) {
        return Refuse(error);
    }
    std::printf("%s: installer %s", output.c_str(), report.installer.c_str());
    if (report.splash.empty()) {
        std::printf(", no splash picture (a blank 480 x 360 area)\n");
    } else {
        std::printf(", splash %s %d x %d\n", report.splash.c_str(), report.splashWidth, report.splashHeight);
    }
    for (const ziplite::PackageFile& file : files) {
        std::printf("  %-24s %12llu bytes\n", file.name.c_str(), static_cast<unsigned long long>(file.size));
    }
    return 0;
}
