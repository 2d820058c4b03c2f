// Settings changed by controls that can move many times a second (a dragged slider, a held arrow
// key): each change is kept and written once, when its owner flushes.
#pragma once

#include <string>
#include <vector>

class CDeferredSettings {
public:
    CDeferredSettings() = default;
    CDeferredSettings(const CDeferredSettings&) = delete;
    CDeferredSettings& operator=(const CDeferredSettings&) = delete;
    // Whatever is still kept is written.
    ~CDeferredSettings();

    // A later value of the same key replaces the kept one. Keys lie in the settings file's section.
    void SetInt(const char* key, int value);
    void SetFloat(const char* key, float value);
    // Writes every kept key once, in the order of their first change.
    void Flush();
    bool IsEmpty() const { return entries.empty(); }

private:
    struct Entry {
        std::string key;
        bool isFloat = false;
        int intValue = 0;
        float floatValue = 0.0f;
    };
    Entry& Find(const char* key);

    std::vector<Entry> entries;
};
