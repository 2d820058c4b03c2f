// Error diffusion with the Floyd-Steinberg weights over a ring buffer of one row.
#include "engine/graphics/ErrorDiffusionDither.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Palette.h"

void CErrorDiffusionDither::Init(int rowWidth, float limit, CPalette* outputPalette, CPalette* lookupTable) {
    width = std::max(rowWidth, 1);
    // One slot more than a row: after a pixel, the slots ahead hold its right neighbour and the
    // three pixels below it, the farthest being the slot just used.
    ringSize = width + 1;
    position = 0;
    column = 0;
    currentColumn = 0;
    for (std::vector<float>& ring : errors) {
        ring.assign(static_cast<size_t>(ringSize), 0.0f);
    }
    threshold = limit;
    thresholdSquared = limit * limit;
    retried = false;
    palette = outputPalette;
    // Without its own table, the nearest colour is searched in the output palette.
    lookup = lookupTable != nullptr ? lookupTable : outputPalette;
}

void CErrorDiffusionDither::PrepareColor(float* red, float* green, float* blue) {
    // A dither used before Init is set up here from its stored settings.
    if (errors[0].empty()) {
        Init(width, threshold, palette, lookup);
    }
    float* channels[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        // incoming keeps the colour before any error, for the distance test in DiffuseError.
        incoming[c] = *channels[c];
        *channels[c] -= errors[c][static_cast<size_t>(position)];
        errors[c][static_cast<size_t>(position)] = 0.0f;
    }
    currentColumn = column;
    position = (position + 1) % ringSize;
    // column wraps at width, so currentColumn tells the first and last columns, where no error is
    // spread past the edge.
    column = (column + 1) % width;
    for (int c = 0; c < 3; ++c) {
        *channels[c] = std::clamp(*channels[c], 0.0f, 1.0f);
        adjusted[c] = *channels[c];
    }
    retried = false;
}

bool CErrorDiffusionDither::DiffuseError(float* red, float* green, float* blue) {
    float* channels[3] = {red, green, blue};
    if (!retried) {
        float distance = 0.0f;
        for (int c = 0; c < 3; ++c) {
            distance += (incoming[c] - *channels[c]) * (incoming[c] - *channels[c]);
        }
        // Squares avoid a root: a threshold of 0.1 compares against 0.01. A chosen colour that far
        // from the undithered one makes the pixel retry once from incoming, spreading no error.
        if (distance > thresholdSquared) {
            retried = true;
            for (int c = 0; c < 3; ++c) {
                *channels[c] = incoming[c];
                adjusted[c] = incoming[c];
            }
            return true;
        }
    }
    // Offsets count from the next pixel's slot: 0 is the right neighbour, width - 1 the pixel
    // below, width - 2 below-left, and width below-right, which wraps onto the slot just zeroed.
    // Adding ringSize keeps width - 2 non-negative when width is 1.
    const auto slot = [&](int offset) { return static_cast<size_t>((position + offset) % ringSize); };
    for (int c = 0; c < 3; ++c) {
        const float error = *channels[c] - adjusted[c];
        std::vector<float>& ring = errors[c];
        ring[slot(0)] += error * (7.0f / 16.0f);
        if (currentColumn != 0) {
            ring[slot(width - 2 + ringSize)] += error * (3.0f / 16.0f);
        }
        ring[slot(width - 1)] += error * (5.0f / 16.0f);
        if (currentColumn != width - 1) {
            ring[slot(width)] += error * (1.0f / 16.0f);
        }
    }
    return false;
}

int CErrorDiffusionDither::DitherToPalette(float red, float green, float blue) {
    PrepareColor(&red, &green, &blue);
    // Runs at most twice: retried is reset only in PrepareColor, so DiffuseError asks for one
    // retry per pixel.
    for (;;) {
        // Channels in 0..1 are scaled to 0..255 and rounded; 0.5 becomes 128.
        const auto toByte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
        const int index =
            lookup != nullptr ? lookup->FindNearestColor(toByte(red), toByte(green), toByte(blue), 1, 256) : 0;
        int r = 0;
        int g = 0;
        int b = 0;
        if (palette != nullptr) {
            palette->GetEntry(index, &r, &g, &b);
        }
        float chosenRed = static_cast<float>(r) / 255.0f;
        float chosenGreen = static_cast<float>(g) / 255.0f;
        float chosenBlue = static_cast<float>(b) / 255.0f;
        if (!DiffuseError(&chosenRed, &chosenGreen, &chosenBlue)) {
            return index;
        }
        red = chosenRed;
        green = chosenGreen;
        blue = chosenBlue;
    }
}
