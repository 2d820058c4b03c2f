// Sound list.
#include "engine/sound/SoundList.h"

void CSoundList::Load(const char*, const char*, const char*, const char*) {}

void CSoundList::ReloadAll() {}

void CSoundList::LoadSound(const char*) {}

void CSoundList::PlaySound(const char*) {}
