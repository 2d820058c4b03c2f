// The update check as the menus start it: from the reminder of the main menu or from the options.
#pragma once

#include <cstdint>

class CJDialog;

// The main menu asks once more in this many starts after a reminder or a check.
inline constexpr uint32_t kLaunchesBetweenUpdateReminders = 10;

// Sets the statistics' launch counter back and opens the connect dialog in place of the dialog;
// once connected, the online version check replaces it.
void OpenUpdateCheck(CJDialog* inPlaceOf);
