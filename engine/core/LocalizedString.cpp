// CLocalizedString: the English text until the localisation table translates it.
#include "engine/core/LocalizedString.h"

CLocalizedString::CLocalizedString(const char* englishText, const char* comment, int flag)
    : text(englishText), english(englishText) {}
