// The localisation table: (English key, localised text) pairs loaded from "Local.txt", which
// translates every registered CLocalizedString in place.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

struct CStringPair;

// One table for the process; its operations act on it.
class CLocalizationTable {
public:
    // Reads the file (literal path first, then the data lookup), replaces the pairs and translates
    // every registered string. False when the file cannot be opened or is larger than 64 MiB: the pairs
    // then stay as they were.
    // The second argument is not used.
    static bool Load(const char* fileName, bool unused);

    // Replaces the text by its translation when the table holds its key (the text, with "[END] (comment)"
    // when the comment is not empty). The flag is not used.
    static void Lookup(CString* text, const char* comment, int flag = 0);

    // Adds a pair, keeping the pairs sorted by key (case-sensitive); of equal keys the first added
    // stays first.
    static void Add(const CString& key, const CString& value);

    // The key under which a text with that comment is translated.
    static CString MakeKey(const CString& text, const char* comment);

    static void Clear();
    static uint32_t GetCount();
    static const CStringPair& GetPair(uint32_t i);
    static const CString& GetFileName();  // the name last given to Load
};
