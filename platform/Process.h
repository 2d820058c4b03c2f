// The process: single-instance lock and its folders.
#pragma once

#include <string>

namespace platform {

// Takes the per-user lock of that name atomically; false when another process holds it.
// The lock lives until the process ends. Folder: $CAROMBLE_LOCK_DIR, else $XDG_RUNTIME_DIR, else /tmp.
bool AcquireInstanceLock(const char* name);

std::string GetProgramPath();    // the running executable
std::string GetProgramFolder();  // $CAROMBLE_PROGRAM_FOLDER, else the executable's folder
std::string GetCurrentFolder();
bool SetCurrentFolder(const std::string& folder);

// Per-user configuration folder shared by the game and the installer wrapper:
// $CAROMBLE_CONFIG_DIR, else $XDG_CONFIG_HOME/caromble, else ~/.config/caromble. Created on demand.
std::string GetConfigFolder();
// Per-user data folder of installed programs: $XDG_DATA_HOME when it is absolute, else
// ~/.local/share. Not created here.
std::string GetDataHomeFolder();

// Whether files may be created in the folder. Read-only means the owner's write bit is clear
// (checked explicitly: tests run as root); tests can mark a folder as not writable.
bool IsFolderWritable(const std::string& folder);
void SetFolderNotWritableForTests(const std::string& folder, bool notWritable);

}  // namespace platform
