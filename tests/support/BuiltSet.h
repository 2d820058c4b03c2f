// The sample set the game-level tests start from, built once per build folder and copied into each
// test's own folder, which the test may then change as it likes.
#pragma once

#include <filesystem>

namespace testenv {

enum class SetCaches {
    None,      // as the content builder writes it: the first start still has every cache to make
    OfAStart,  // with the caches a start at 16 bits writes under "Data/" (nothing else it writes)
};

// Copies the set into the folder (none: the test folder), the files' times kept so that caches stay current. The set is
// made on first use (the content builder's program; for the caches, the game started once with /exit)
// under a lock shared by every test process of the build, and made again when either program was
// built again. False, with the failure reported, when it cannot be made.
[[nodiscard]] bool CopyBuiltSet(SetCaches caches = SetCaches::None, const std::filesystem::path& into = {});

// Where the set lives: "<build>/tests/built-set".
std::filesystem::path BuiltSetFolder();

}  // namespace testenv
