// CLocalizedString: a user-visible built-in text, shown in English until a translation replaces it.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

struct CStringPair;

class CLocalizedString {
public:
    // Built as a rule during static initialisation; english and comment must outlive the object.
    // A non-empty text registers itself for translation; the flag is not used.
    CLocalizedString(const char* english, const char* comment, int flag = 0);
    ~CLocalizedString();
    CLocalizedString(const CLocalizedString&) = delete;
    CLocalizedString& operator=(const CLocalizedString&) = delete;

    const CString& GetText() const { return text; }
    operator const char*() const { return text.GetText(); }
    const char* GetEnglish() const { return english; }

    // first keeps its text; second receives the translation of it (or the same text).
    static void Translate(CStringPair* pair);

    // Looks every registered string's English text up in the localisation table, in registration order.
    static void TranslateRegistered();

    // The registration list, in registration order (for tests and diagnostics).
    static uint32_t GetRegisteredCount();
    static const CLocalizedString* GetRegistered(uint32_t i, const char** comment);

private:
    CString text;
    const char* english;
    bool registered = false;
};
