// Sets what the file moves of the process meet for the life of a test's scope, then takes it away.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/FileSystem.h"
#include "tests/support/TestEnvironment.h"

namespace testenv {

class ScopedMoveSeam {
public:
    explicit ScopedMoveSeam(platform::MoveSeamForTests seam) { platform::SetMoveSeamForTests(std::move(seam)); }
    ~ScopedMoveSeam() { platform::SetMoveSeamForTests({}); }
    ScopedMoveSeam(const ScopedMoveSeam&) = delete;
    ScopedMoveSeam& operator=(const ScopedMoveSeam&) = delete;
};

// A seam that makes the new name, holding the bytes, at the start of the first move only (each move
// runs a copy of the seam, so the note that it was made is shared).
inline platform::MoveSeamForTests MakeNameDuringFirstMove(platform::MoveRefusal refusal, std::string bytes) {
    platform::MoveSeamForTests seam;
    seam.refusal = refusal;
    seam.beforeMove = [made = std::make_shared<bool>(false), bytes = std::move(bytes)](const std::string& to) {
        if (!std::exchange(*made, true)) {
            testenv::WriteFile(to, bytes);
        }
    };
    return seam;
}

}  // namespace testenv
