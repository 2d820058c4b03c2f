// append-zip: packs a stored zip into a built program so that the game mounts it as its own archive.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/append-zip/AppendZip.h"

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "-o") == 0)) {
        std::fprintf(stderr,
                     "usage: append-zip <program> <archive.zip> [-o <output>]\n"
                     "Appends a zip of stored entries (zip -0) to the program, or to a copy named output.\n");
        return 2;
    }
    const std::string target = argc == 5 ? argv[4] : argv[1];
    std::string error;
    if (!appendzip::AppendZip(argv[1], argv[2], target, &error)) {
        std::fprintf(stderr, "append-zip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
