// CErrorDiffusionDither: Floyd-Steinberg error diffusion over a one-row ring, which refuses to
// carry error into a pixel when that would move its colour too far from the incoming one.
#pragma once

#include <vector>

class CPalette;

class CErrorDiffusionDither {
public:
    // Rows of width pixels; colours whose choice lies more than threshold (channels 0..1) from the
    // incoming colour are chosen again without the carried error. The palette gives the output
    // colours, the lookup table (null: the palette itself) the nearest entry.
    void Init(int width, float threshold, CPalette* palette, CPalette* lookup);

    // Adds the error carried to the next pixel (pixels come in row order) and clamps to 0..1.
    void PrepareColor(float* red, float* green, float* blue);
    // Spreads the error of the chosen colour and returns false; or, the first time the choice lies
    // beyond the threshold, hands back the incoming colour to choose from again and returns true.
    bool DiffuseError(float* red, float* green, float* blue);
    // The whole step for one pixel with the palette: the index of the chosen entry (1 to 255).
    int DitherToPalette(float red, float green, float blue);

private:
    int width = 0;
    int ringSize = 1;
    int position = 0;
    int column = 0;
    int currentColumn = 0;
    std::vector<float> errors[3];
    float adjusted[3] = {};
    float incoming[3] = {};
    float threshold = 0.5f;
    float thresholdSquared = 0.25f;
    bool retried = false;
    CPalette* palette = nullptr;
    CPalette* lookup = nullptr;
};
