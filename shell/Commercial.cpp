// Commercials and their list.
#include "shell/Commercial.h"

#include "engine/object/ClassRegistration.h"

CAROMBLE_REGISTER_CLASS(CCommercial, CObject, 0.0f)

void CCommercial::BuildPropertyList() {}

CAROMBLE_RESOURCE_LIST(GetCommercialList, CCommercial, "Commercial", nullptr)

int FillCommercialList() { return GetCommercialList().Init("Commercial", "Resources", 0); }

void CCommercial::Start(CFrameInterface* /*target*/) {}

void CCommercial::Advance(float /*seconds*/) {}

void ShowDemo() {}
