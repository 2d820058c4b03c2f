// Starting programs from an argument vector (never through a shell), asking whether they still
// run, and opening documents or web addresses with the desktop's handler.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Names one started process; 0 names none. A finished process keeps its handle (and exit code)
// until CloseProcessHandle, so a reused process id is never mistaken for it.
using ProcessHandle = uint64_t;

// Starts arguments[0] (looked up on PATH when it holds no "/") with the whole vector as its
// argv, in folder (null: the current one). Only standard input, output and error are inherited.
// When handle is null the child is reaped in the background. On failure errno says why (E2BIG:
// the arguments are longer than the system lets a program be given).
[[nodiscard]] bool SpawnProcess(const std::vector<std::string>& arguments, const char* folder, ProcessHandle* handle);

// True while the process has not ended; false for unknown handles.
bool IsProcessRunning(ProcessHandle handle);

// Blocks until the process ends; false for unknown handles. The exit code is the program's
// status, or 128 plus the signal number when a signal ended it.
bool WaitForProcess(ProcessHandle handle, int* exitCode);

// Asks a running process to end with the signal (SIGTERM when none is named, or the one the
// caller was sent, passed on); false for unknown or finished handles.
bool StopProcess(ProcessHandle handle, int signalNumber = SIGTERM);

// Whether the running process is in this process's process group, where a signal the terminal
// sends to the group reaches it too; false for unknown or finished handles.
bool SharesProcessGroup(ProcessHandle handle);

// Whether this process leads its session (a terminal's own program, "ssh -t", a launcher's "run in
// terminal"): the hang-up of its terminal then reaches it alone, not its process group.
bool LeadsSession();

// Forgets the handle; a process still running is reaped in the background.
void CloseProcessHandle(ProcessHandle handle);

// Whether OpenDocument would hand the text on: an http, https or file address made only of
// characters an address may hold, or the name of an existing local file or folder.
bool IsOpenableDocument(std::string_view fileOrAddress);

// What OpenDocument hands on for the text: an address as it stands, a local file by its absolute
// path; empty for what it refuses.
std::string DocumentTarget(const char* fileOrAddress);

// Whether a desktop opener (xdg-open on PATH, or the tests' hook) is there to hand documents to.
bool HasDocumentOpener();

// Opens an address or an existing local file with xdg-open, the target passed as one argument;
// anything else is refused.
[[nodiscard]] bool OpenDocument(const char* fileOrAddress);

// Tests: what OpenDocument accepts (the address, or the local file's absolute path) goes to the
// hook instead of a started program, and the hook's answer is returned. Null restores xdg-open.
using OpenDocumentHook = std::function<bool(const std::string& target)>;
void SetOpenDocumentHook(OpenDocumentHook hook);

}  // namespace platform
