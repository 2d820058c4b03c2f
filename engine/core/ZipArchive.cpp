// Zip archive reading and writing.
#include "engine/core/ZipArchive.h"

CFileBuf* OpenZipAppender(const char* archiveFileName, const char* entryName) {
    // Appending to archives is not available yet.
    return nullptr;
}
