// Sound options.
#pragma once

// Reads the sound settings and applies them to the sound manager and the music volume.
void ApplySoundSettings();
