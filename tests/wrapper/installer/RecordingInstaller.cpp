// A stand-in installer for the wrapper's end-to-end tests: writes its argument count, arguments and
// current folder, one per line, to "installer-record.txt" in its current folder, then ends with 7.
// Its own path is written as the file it leads to, links resolved: the wrapper starts it through
// the descriptor of the folder it holds, and the tests look at the folder under its name.
#include <filesystem>
#include <fstream>
#include <system_error>

int main(int argc, char** argv) {
    std::ofstream out("installer-record.txt", std::ios::binary | std::ios::trunc);
    out << argc << '\n';
    for (int i = 0; i < argc; ++i) {
        std::error_code ec;
        const std::filesystem::path file = i == 0 ? std::filesystem::canonical(argv[i], ec) : argv[i];
        out << (ec ? argv[i] : file.string()) << '\n';
    }
    out << std::filesystem::current_path().string() << '\n';
    return 7;
}
