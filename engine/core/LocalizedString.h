// CLocalizedString: a user-visible built-in text, shown in English until a translation replaces it.
#pragma once

#include "engine/core/String.h"

class CLocalizedString {
public:
    // Built as a rule during static initialisation; english must outlive the object.
    CLocalizedString(const char* english, const char* comment, int flag = 0);
    CLocalizedString(const CLocalizedString&) = delete;
    CLocalizedString& operator=(const CLocalizedString&) = delete;

    const CString& GetText() const { return text; }
    operator const char*() const { return text.GetText(); }
    const char* GetEnglish() const { return english; }

private:
    CString text;
    const char* english;
};
