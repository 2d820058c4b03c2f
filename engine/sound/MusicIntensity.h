// The three versions of a song the music mixer cross-fades between. The numbers are stored: the
// mixer's debug properties hold them.
#pragma once

#include <cstdint>

enum class MusicIntensity : uint32_t { FullMix = 0, MediumMix = 1, Ambient = 2 };
