// Localisation table.
#include "engine/core/LocalizationTable.h"

bool CLocalizationTable::Load(const char*, bool) { return false; }
