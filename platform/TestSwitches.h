// Switches that only a test build reads from its environment: a fault at a chosen step of a file's
// save, short splash waits, the update check's local server and its certificate. Other builds never
// look at them, and no player's file sets them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class SaveFaultKind {
    Kill,      // the process sends itself SIGKILL
    DiskFull,  // the step fails with ENOSPC
    ReadOnly,  // the step fails with EROFS
    Hold,      // the step waits, as on a slowed disk, until a termination request has come
};

// CAROMBLE_SAVE_FAULT="<file name>:<step>:<kill|enospc|erofs|hold>": the step-th step (counted from 1
// over every save of files of that name in the process: opening the temporary, each write, the sync,
// the rename, the folder's sync) meets the fault. A kill ends the process there; a full disk or a
// read-only file system stays so, failing that step and every later one of files of that name; a
// held step goes on once the process has a termination request. The name compares case-insensitively.
struct SaveFault {
    std::string fileName;
    unsigned step = 0;
    SaveFaultKind kind = SaveFaultKind::Kill;
};

// Whether this build honours the switches at all.
bool AreTestSwitchesBuiltIn();
std::optional<SaveFault> GetSaveFaultForTests();
// CAROMBLE_SAVE_VERSIONS=<folder>: every version a save puts in a file's place is also kept there,
// as "<n>-<file name>" (n counting the saves of the process from 1). Empty when unset.
std::string GetSavedVersionsFolderForTests();
// CAROMBLE_SHORT_SPLASH=1: the logo and splash pictures skip their minimum times and fades.
bool AreSplashWaitsShortForTests();
// CAROMBLE_WINDOW_SHOW_LIMIT=<milliseconds>: the limit of a request to show a window left unread
// (WindowShowWatch.h) in place of its 60 s. 0 when unset or not a number up to an hour.
uint32_t GetWindowShowLimitForTests();
// The threads of a window-show watch (WindowShowWatch.h): the one that counts the request's time, and
// the asker's, made on X only.
// The watches' threads: the end request watch's, and the counter and asker of every window-show watch.
enum class WatchThread { None, End, ShowCounter, ShowAsker };
// CAROMBLE_UNMADE_WATCH_THREAD=<end|counter|asker>: that thread cannot be made, as at a limit of
// processes. None when unset or another word.
WatchThread GetUnmadeWatchThreadForTests();
// CAROMBLE_HELD_SPLASH=1: the logo's and the splash's minimum waits last until a key or a newly pressed
// mouse button ends them, the messages pumped meanwhile: a test holds the start there.
bool IsSplashHeldForTests();
// CAROMBLE_HTTP_TEST_PORT=<port>: every HTTP connection goes to that port of 127.0.0.1 whatever the
// address names. 0 when unset or not a port from 1 to 65535.
uint16_t GetHttpTestPortForTests();
// CAROMBLE_HTTP_TEST_CA_FILE=<file>: the certificates trusted in place of the system's. Empty when unset.
std::string GetHttpCaFileForTests();
// CAROMBLE_COPY_PAUSE=<file>: the installer's copy out of the wrapper appends the number of each chunk
// it has copied to the file, one a line, and holds after the first until a termination request.
// Empty when unset.
std::string GetCopyPauseFileForTests();
// CAROMBLE_BAD_SPOT=<offset>: the wrapper's reads of its package that reach the byte at that offset
// fail with EIO, as on a failing disk or disc. -1 when unset or not a number.
int64_t GetBadSpotForTests();
// The kinds of call on a file that tests fail (FailFileCallForTests): its opening, a query of its status or
// size, a seek and a read.
enum class FileCall { Open, Size, Seek, Read };
inline constexpr FileCall kFileCalls[] = {FileCall::Open, FileCall::Size, FileCall::Seek, FileCall::Read};
// CAROMBLE_FAILED_OPEN, CAROMBLE_FAILED_SIZE, CAROMBLE_FAILED_SEEK and CAROMBLE_FAILED_READ=<n>: the
// wrapper's nth call of that kind on its package fails once with EIO and the later ones answer, as on a
// scratched disc or a network share that drops one call. 0 when unset or not a number from 1.
int64_t GetFailedCallForTests(FileCall call);
// CAROMBLE_ENDED_READ=<n>: the wrapper's nth read of its package answers no bytes, as at an end the file
// does not have (one cut short while it is read), in place of any failed read asked for. 0 when unset or
// not a number from 1.
int64_t GetEndedReadForTests();
// CAROMBLE_NOTE_FIRST_PRESENT=1: the window's first present writes "first present <ms>" (wall clock,
// milliseconds since the epoch) on the error stream, for the idle script's start-up time.
bool IsFirstPresentNotedForTests();
// CAROMBLE_PRESENT_GAPS=<file>: every frame's end writes a line there (the present-gap log, for the
// stall bench). Empty when unset.
std::string GetPresentGapLogPathForTests();

}  // namespace platform
