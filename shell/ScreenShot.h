// Screen shots: the composed back buffer saved as a run-length TGA file under the first free
// "Caromble Screen Shot %02d.TGA" in the program folder.
#pragma once

#include "engine/core/String.h"

class CFrame;

inline constexpr const char* kScreenShotPattern = "Caromble Screen Shot %02d.TGA";

// The first name of the pattern, numbered from 0, that no file in the current folder has yet;
// numbers of three or more digits are written in full.
CString MakeScreenShotName();
// Saves the frame under the next free name. A shot that cannot be written is lost without a
// message; the name written, else empty.
CString SaveScreenShot(CFrame& frame);
