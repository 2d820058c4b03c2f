// The localisation table loaded from "Local.txt".
#pragma once

class CLocalizationTable {
public:
    // Translates the built-in texts from the file; false when it cannot be opened.
    static bool Load(const char* fileName, bool unused);
};
