// Screen shots into the program folder.
#include "shell/ScreenShot.h"

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "platform/EndRequestWatch.h"

CString MakeScreenShotName() {
    CString name;
    MakeUniqueFileName(&name, kScreenShotPattern, kOpenLiteral);
    return name;
}

CString SaveScreenShot(CFrame& frame) {
    // The search for a free name is the save's first look at the disk: from there on it is one step,
    // which the end of the program waits for however slow the disk.
    const platform::SaveStepUnderWay saving;
    CString name = MakeScreenShotName();
    if (name.IsEmpty() || !frame.SaveTGA(name.GetText(), kOpenLiteral)) {
        name.Empty();
    }
    return name;
}
