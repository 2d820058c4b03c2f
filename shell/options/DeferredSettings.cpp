// Settings kept and written together.
#include "shell/options/DeferredSettings.h"

#include <utility>

#include "engine/core/Settings.h"

// A destroyed set still writes what it kept, so an owner that never flushes loses nothing.
CDeferredSettings::~CDeferredSettings() { Flush(); }

// Matches the exact key text; an unknown key is appended with default values, so each key has one
// entry and the list keeps first-change order.
CDeferredSettings::Entry& CDeferredSettings::Find(const char* key) {
    for (Entry& entry : entries) {
        if (entry.key == key) {
            return entry;
        }
    }
    entries.push_back(Entry{key});
    return entries.back();
}

void CDeferredSettings::SetInt(const char* key, int value) {
    Entry& entry = Find(key);
    entry.isFloat = false;
    entry.intValue = value;
}

void CDeferredSettings::SetFloat(const char* key, float value) {
    Entry& entry = Find(key);
    entry.isFloat = true;
    entry.floatValue = value;
}

void CDeferredSettings::Flush() {
    // Taken out first: a write never sees a half-flushed list.
    std::vector<Entry> pending = std::move(entries);
    // Leaves the member in a known empty state, so a Set made during the writes starts a fresh
    // list.
    entries.clear();
    const char* file = SettingsLocation.fileName;
    const char* section = SettingsLocation.section;
    for (const Entry& entry : pending) {
        if (entry.isFloat) {
            WriteIniFloat(file, section, entry.key.c_str(), entry.floatValue);
        } else {
            WriteIniInt(file, section, entry.key.c_str(), entry.intValue);
        }
    }
}
