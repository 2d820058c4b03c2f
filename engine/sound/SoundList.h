// The global sound list: every loaded sound by name.
#pragma once

class CSoundList {
public:
    // Rebuilds the global list from the folder's files with either extension.
    static void Load(const char* folder, const char* listName, const char* extension, const char* secondExtension);
    static void ReloadAll();
    // Loads the named sound (relative to "Sounds", with its extension) and keeps it loaded.
    static void LoadSound(const char* name);
    // Starts the named sound.
    static void PlaySound(const char* name);
};
