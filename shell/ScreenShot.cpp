// Screen shots into the program folder.
#include "shell/ScreenShot.h"

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"

CString MakeScreenShotName() {
    CString name;
    MakeUniqueFileName(&name, kScreenShotPattern, kOpenLiteral);
    return name;
}

CString SaveScreenShot(CFrame& frame) {
    CString name = MakeScreenShotName();
    if (name.IsEmpty() || !frame.SaveTGA(name.GetText(), kOpenLiteral)) {
        name.Empty();
    }
    return name;
}
