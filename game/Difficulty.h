// The four difficulties a game is played at, and how they are stored and named. Records and
// settings keep a difficulty as its number (0 Easy to 3 Insane); a stored number that is no
// difficulty reads as Normal.
#pragma once

#include <cstdint>

enum class Difficulty : uint32_t { Easy = 0, Normal = 1, Hard = 2, Insane = 3 };

inline constexpr uint32_t kDifficultyCount = 4;

constexpr Difficulty DifficultyFromStored(uint32_t stored) {
    return stored < kDifficultyCount ? static_cast<Difficulty>(stored) : Difficulty::Normal;
}

constexpr uint32_t StoredDifficulty(Difficulty difficulty) { return static_cast<uint32_t>(difficulty); }

// "Easy", "Normal", "Hard" or "Insane", localised.
const char* GetDifficultyName(Difficulty difficulty);
// The difficulty whose localised name the text is (compared case-sensitively); Normal for any
// other text.
Difficulty DifficultyFromName(const char* text);
