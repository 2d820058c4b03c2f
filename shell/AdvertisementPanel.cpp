// The score board's advertisement panel.
#include "shell/AdvertisementPanel.h"

CAdvertisementPanel::CAdvertisementPanel() = default;

CAdvertisementPanel::~CAdvertisementPanel() = default;

void CAdvertisementPanel::Update(float /*seconds*/) {}

void CAdvertisementPanel::ShowNext() {}

void CAdvertisementPanel::Draw(CFrameInterface* /*surface*/) {}
