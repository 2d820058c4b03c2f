// The environment every test runs in: a fresh temporary folder as current and program folder, with
// the configuration folder, registry store and instance lock moved there, and SDL's dummy drivers.
#pragma once

#include <filesystem>
#include <string>

namespace testenv {

// The current test's folder (also the current folder and the program folder); a death test's
// child shares its parent's.
const std::filesystem::path& TestFolder();

// Writes a file below the test folder (folders created), returning its full path.
std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Sets up a fresh folder; called before every test by the test main.
void EnterFreshFolder();
void LeaveFolder();

// In a death test's child: makes the parent's folder (named in the environment) current.
void EnterParentFolder();

// An X display name (":N") that no server holds: neither its lock file nor its socket exists. It lies
// below the numbers the tests' virtual servers draw (from 1000) and above those a server left to
// itself takes (the lowest free), so none comes up there while a test uses it.
std::string UnusedXDisplay();

}  // namespace testenv
