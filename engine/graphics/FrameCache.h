// Frame cache files and frame loaders.
#pragma once

void SetFrameCompression(bool on);
bool GetFrameCompression();
