// The installer's run: found by its ".exe" name, copied into a fresh private folder, started with
// the wrapper's command line as its one argument, waited for, and removed with its folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/String.h"

class CZipLiteArchive;
class CZipLiteEntryList;
struct CWrapperSettings;

// The first entry whose name ends in ".exe" (case ignored; a shorter name is compared whole);
// false when there is none.
bool FindInstallerEntry(const CZipLiteEntryList& entries, CString* name);

// Whether the name can become a file name inside a folder: not empty, no "/", "\" or ":", not "..".
bool IsPlainEntryName(const char* name);

// The copy's file name: the entry's name with the number inserted before its last four characters.
CString MakeInstallerCopyName(const char* entryName, int number);

// The longest installer entry name, in bytes, that a copy can be made of: the copy's name (a number
// of up to five digits inserted) and the temporary name it is written under beside it (".tmp", a
// process number and a count) must still be a file name. make-wrapper refuses longer names too.
uint32_t GetMaxInstallerNameLength();

enum class InstallerResult {
    Finished,
    Cancelled,  // a termination signal came: nothing started, or the installer was asked to end
    CopyFailed,
    LaunchFailed
};

// Copies the entry out (reporting progress to the splash), waits out the splash, starts the copy
// and waits for it to end. The copy goes to the private temporary folder, else to the wrapper's
// folder in the per-user runtime folder when the first cannot take it or cannot run programs;
// *reason then says which step failed where, the system's reason and what to do (empty for a
// damaged entry), as it does for a package whose own file cannot be read and for a command line too
// long to pass on. A termination request stops the copy, or is passed on to the
// installer (unless the terminal sent it to the process group they share, so that the installer has
// it once), which then has up to 10 seconds to end. The copy and its folder are gone when this
// returns, on every path, and also when the process exits on the way (a lost display ends it with
// exit).
InstallerResult RunInstaller(CZipLiteArchive& archive, const char* entryName, CWrapperSettings& settings,
                             CString* reason);

// What to tell the player when a read of the package's own file failed (a failing disk or disc):
// the file, the system's reason and what to do, which is no other folder for the copy; empty when
// no read of it has failed.
std::string DescribeUnreadablePackage(const CZipLiteArchive& archive);
// What to tell the player when the system would not say where the program's own file is (errno error
// of the look at /proc/self/exe): where /proc is not mounted, and what to do.
std::string DescribeUnknownProgramPath(int error);

// The points of a run at which tests may act on the folder the copy goes to, named as it was
// checked: once it is held (before the run's folder is made in it), and once the copy in it is
// runnable (before it is started).
enum class InstallerRunPoint { FolderHeld, CopyReady };
using InstallerRunHookForTests = std::function<void(InstallerRunPoint point, const std::string& folder)>;
// Tests: the hook is called at each point of every later run; null takes it away.
void SetInstallerRunHookForTests(InstallerRunHookForTests hook);

// Removes the private run folders that earlier runs of this user could not clean up (their process
// is gone), in the wrapper's own folders only, and only where they are already there: none is made.
void RemoveAbandonedInstallerCopies();
