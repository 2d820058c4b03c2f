// The registry store: typed values under key paths in a machine hive and a user hive, kept as text
// files in the per-user configuration folder and shared by the game and the installer wrapper.
//
// Key paths and value names match ignoring ASCII case; "\" separates key names and empty names
// between separators are dropped. Each hive is one file ("registry-hklm.ini", "registry-hkcu.ini"),
// rewritten whole through a temporary file and a rename on every change, so a crash leaves either
// the old or the new store. Lines that do not parse are skipped: a damaged store reads as values
// not found, and the next write drops what could not be read.
//
// Writing the machine hive fails, as it would for an unprivileged user, while the environment holds
// CAROMBLE_REGISTRY_HKLM_READONLY with a value other than "" or "0" (CAROMBLE_REGISTRY_HKCU_READONLY
// likewise for the user hive), or while a test has called SetRegistryHiveReadOnlyForTests.
//
// A write waits for as long as another process (another copy, or the installer wrapper) holds the lock on
// the store's folder; a wait past 3 s says so once on standard error: "Waiting for another process to let
// go of the settings' lock on <folder> ...".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class RegistryHive { LocalMachine, CurrentUser };

// Value types, with the numbers the values' own format gives them.
enum RegistryType : uint32_t { RegistryString = 1, RegistryDword = 4 };

struct RegistryValue {
    uint32_t type = 0;
    // Raw bytes: a string holds its text and a terminating NUL, a DWORD 4 bytes little-endian.
    std::string data;
};

// Upper bounds of what the store accepts and reads back.
inline constexpr std::size_t kRegistryMaxKeyPath = 32767;
inline constexpr std::size_t kRegistryMaxKeyName = 255;
inline constexpr std::size_t kRegistryMaxValueName = 16383;
inline constexpr std::size_t kRegistryMaxData = 1u << 20;

std::optional<RegistryValue> RegistryQueryValue(RegistryHive hive, const std::string& keyPath,
                                                const std::string& valueName);

// Creates the key when needed and sets the value. False when the hive is read-only, a name or the
// data exceed the bounds, or the store cannot be read or written.
[[nodiscard]] bool RegistrySetValue(RegistryHive hive, const std::string& keyPath, const std::string& valueName,
                                    uint32_t type, std::string_view data);
[[nodiscard]] bool RegistrySetString(RegistryHive hive, const std::string& keyPath, const std::string& valueName,
                                     std::string_view text);  // RegistryString: the text and a NUL
[[nodiscard]] bool RegistrySetDword(RegistryHive hive, const std::string& keyPath, const std::string& valueName,
                                    uint32_t value);

std::string GetRegistryStorePath(RegistryHive hive);

bool IsRegistryHiveReadOnly(RegistryHive hive);
void SetRegistryHiveReadOnlyForTests(RegistryHive hive, bool readOnly);

}  // namespace platform
