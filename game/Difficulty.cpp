// The difficulties' localised names.
#include "game/Difficulty.h"

#include <cstring>

#include "engine/core/LocalizedString.h"

namespace {

const CLocalizedString kEasy("Easy", "");
const CLocalizedString kNormal("Normal", "");
const CLocalizedString kHard("Hard", "");
const CLocalizedString kInsane("Insane", "");

// Indexed by the stored number, so the order must follow the enum's values.
const CLocalizedString* const kNames[kDifficultyCount] = {&kEasy, &kNormal, &kHard, &kInsane};

}  // namespace

const char* GetDifficultyName(Difficulty difficulty) {
    // The round trip through the stored number turns any value that is no difficulty into Normal
    // before indexing, e.g. 7 becomes 1.
    return kNames[StoredDifficulty(DifficultyFromStored(StoredDifficulty(difficulty)))]->GetText().GetText();
}

Difficulty DifficultyFromName(const char* text) {
    for (uint32_t i = 0; i < kDifficultyCount; ++i) {
        // Null text matches no name and so gives Normal.
        if (text != nullptr && std::strcmp(kNames[i]->GetText().GetText(), text) == 0) {
            return static_cast<Difficulty>(i);
        }
    }
    return Difficulty::Normal;
}
