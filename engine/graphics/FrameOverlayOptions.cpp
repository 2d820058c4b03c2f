// Frame overlay options. The texts are drawn with the bitmap fonts; until the fonts and the option
// files exist there is nothing to draw.
#include "engine/graphics/FrameOverlayOptions.h"

void CFrameOverlayOptions::Draw(CFrameInterface*, const CStringPairArray*) {}
