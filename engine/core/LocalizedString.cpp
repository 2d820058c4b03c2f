// CLocalizedString: the English text until the localisation table translates it.
#include "engine/core/LocalizedString.h"

#include <cstddef>
#include <vector>

#include "engine/core/GrowArray.h"
#include "engine/core/LocalizationTable.h"

namespace {

struct Registration {
    CLocalizedString* string;
    CString* text;
    const char* comment;
};

// Registrations arrive from constructors in many translation units before main, so the list is
// created on first use rather than relying on the order of static initialisation.
std::vector<Registration>& Registrations() {
    static std::vector<Registration> list;
    return list;
}

}  // namespace

CLocalizedString::CLocalizedString(const char* englishText, const char* comment, int)
    : text(englishText), english(englishText) {
    if (text.IsNotEmpty()) {
        Registrations().push_back({this, &text, comment});
        registered = true;
    }
}

// Registered strings are statics that live to the end of the process; one destroyed earlier still
// leaves the list, so a later load never reaches it.
CLocalizedString::~CLocalizedString() {
    if (!registered) {
        return;  // the list may not even exist
    }
    // Statics end in reverse order, so the entry is usually the last one.
    std::vector<Registration>& list = Registrations();
    for (size_t i = list.size(); i > 0; --i) {
        if (list[i - 1].string == this) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
            break;
        }
    }
}

void CLocalizedString::Translate(CStringPair* pair) {
    if (pair == nullptr) {
        return;
    }
    pair->second = pair->first;
    CLocalizationTable::Lookup(&pair->second, nullptr, 0);
}

// Each lookup starts from the English text, so a second table replaces the first one's translations
// and an empty table brings the English back.
void CLocalizedString::TranslateRegistered() {
    for (const Registration& entry : Registrations()) {
        *entry.text = entry.string->english;
        CLocalizationTable::Lookup(entry.text, entry.comment, 0);
    }
}

uint32_t CLocalizedString::GetRegisteredCount() { return static_cast<uint32_t>(Registrations().size()); }

const CLocalizedString* CLocalizedString::GetRegistered(uint32_t i, const char** comment) {
    const std::vector<Registration>& list = Registrations();
    if (i >= list.size()) {
        return nullptr;
    }
    if (comment != nullptr) {
        *comment = list[i].comment;
    }
    return list[i].string;
}
