// make-wrapper: packs a folder of plain files into a copy of the installer wrapper program.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/make-wrapper/ZipLiteWriter.h"

int main(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[3], "-o") != 0) {
        std::fprintf(stderr,
                     "usage: make-wrapper <parcelo> <folder> -o <output>\n"
                     "Copies the wrapper program to output and appends the folder's plain files to it: the\n"
                     "installer (a Linux program or \"#!\" script whose name ends in \".exe\"), settings.txt,\n"
                     "splash.jpg or splash.bmp, and Channel.dat.\n");
        return 2;
    }
    std::string error;
    if (!ziplite::MakeWrapper(argv[1], argv[2], argv[4], &error)) {
        std::fprintf(stderr, "make-wrapper: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
