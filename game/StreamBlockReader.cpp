// The registry of stream commands.
#include "game/StreamBlockReader.h"

#include <algorithm>
#include <cstring>

CStreamBlockReader::CStreamBlockReader(const char* name, int32_t typeMask) : name(name), typeMask(typeMask) {
    Registry().push_back(this);
}

CStreamBlockReader::CStreamBlockReader(const char* name, int32_t typeMask, Unregistered)
    : name(name), typeMask(typeMask) {}

std::vector<CStreamBlockReader*>& CStreamBlockReader::Registry() {
    // Function-local, so it exists for the first reader whatever the order of static initialisation.
    static std::vector<CStreamBlockReader*> readers;
    return readers;
}

void CStreamBlockReader::SortRegistry() {
    std::vector<CStreamBlockReader*>& readers = Registry();
    // strcmp compares as unsigned characters: upper case before lower case.
    std::stable_sort(readers.begin(), readers.end(), [](const CStreamBlockReader* a, const CStreamBlockReader* b) {
        return std::strcmp(a->GetName(), b->GetName()) < 0;
    });
}
