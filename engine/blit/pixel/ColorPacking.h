// Packing 8-bit channels into 16-bit pixels, through channel tables once they are built.
#pragma once

#include <cstdint>

// Channel tables: ChannelTable5[i] = floor(i * 31 / 255 + 0.5), shifted into place for 5-5-5 and
// 5-6-5 pixels; GreenTable565 uses 63 steps. Zero until the 8-bit tables are built.
extern uint32_t ChannelTable5[256];
extern uint32_t GreenTable555[256];
extern uint32_t RedTable555[256];
extern uint32_t RedTable565[256];
extern uint32_t GreenTable565[256];

// Fills the channel tables.
void BuildChannelTables();

// 8-bit channels to a 16-bit pixel: through the channel tables once they are filled, else by
// rounding each channel to its nearest step.
uint32_t RgbTo555(int red, int green, int blue);
uint32_t RgbTo565(int red, int green, int blue);
