// Names of sound and music files: a ".wav" name also stands for the ".ogg" file of the same stem.
#pragma once

#include <string>

// The name with the other of ".wav" and ".ogg" (ignoring case); empty when it has neither.
std::string SwapSoundExtension(const char* name);
