// The class registry: run-time class descriptors by name.
#pragma once

class CClassRegistry {
public:
    static CClassRegistry& Get();

    // Sorts the descriptors by name so that later look-ups can use binary search.
    void SortByName();
};
