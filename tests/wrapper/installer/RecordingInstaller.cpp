// A stand-in installer for the wrapper's end-to-end tests: writes its argument count, arguments and
// current folder, one per line, to "installer-record.txt" in its current folder, then ends with 7.
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    std::ofstream out("installer-record.txt", std::ios::binary | std::ios::trunc);
    out << argc << '\n';
    for (int i = 0; i < argc; ++i) {
        out << argv[i] << '\n';
    }
    out << std::filesystem::current_path().string() << '\n';
    return 7;
}
