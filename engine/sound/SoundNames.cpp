// Names of sound and music files.
#include "engine/sound/SoundNames.h"

#include <cstring>

#include "engine/core/NamedList.h"
#include "engine/core/String.h"

namespace {

// The extension of a name with its ".", or null.
const char* ExtensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    const char* file = GetFileNamePartOf(name);
    return dot != nullptr && dot >= file ? dot : nullptr;
}

}  // namespace

// The other of ".wav" and ".ogg" for the same stem; empty when the name has neither.
std::string SwapSoundExtension(const char* name) {
    const char* extension = ExtensionOf(name);
    if (extension == nullptr) {
        return {};
    }
    const char* other = nullptr;
    if (CompareNoCase(extension, ".wav") == 0) {
        other = ".ogg";
    } else if (CompareNoCase(extension, ".ogg") == 0) {
        other = ".wav";
    } else {
        return {};
    }
    return std::string(name, extension) + other;
}
