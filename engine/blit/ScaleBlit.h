// The scaling blit types: "Normal Scale" (nearest pixel, 16.16 steps) and the filtered scale
// (separable cubic resampling through 16-bit frames), with the resampler they share.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/graphics/Frame.h"

class CFilteredScaleBlit : public CBlitType {
public:
    CFilteredScaleBlit();
    ~CFilteredScaleBlit() override;
    bool IsUnscaled() const override { return false; }
};

class CNormalScaleBlit : public CBlitType {
public:
    CNormalScaleBlit();
    ~CNormalScaleBlit() override;
    bool IsUnscaled() const override { return false; }
};

// Nearest-pixel scaling of the source rectangle onto the destination rectangle (sizes may differ);
// every destination pixel is written, index 0 included. 24 -> 32 leaves the fourth byte.
void NormalScale8To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                     const CRect& destinationRect, CBlitType& type);
void NormalScale8To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                      const CRect& destinationRect, CBlitType& type);
void NormalScale16To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                       const CRect& destinationRect, CBlitType& type);
void NormalScale24To24(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                       const CRect& destinationRect, CBlitType& type);
void NormalScale24To32(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                       const CRect& destinationRect, CBlitType& type);

// The 16.16 step of one axis: floor(source x 65536 / destination), lowered by 2 while destination
// steps would pass the source's end.
uint32_t NormalScaleStep(int sourceSize, int destinationSize);

// Filtered scaling: the source rectangle is copied into a 16-bit frame with the screen's brightness
// at 0, resampled to the destination's size and drawn with the default type (8-bit destinations
// get the result converted to 8 bits first).
void FilteredScale8To8(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                       const CRect& destinationRect, CBlitType& type);
void FilteredScale16To16(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                         const CRect& destinationRect, CBlitType& type);

// The Mitchell-Netravali cubic (B = C = 1/3, support 2).
double MitchellFilter(double x);

// Separable resampler of 5-6-5 frames. Its own pixels hold the horizontally resampled image.
class CScaleResampler : public CFrame {
public:
    struct Weight {
        int32_t index;
        float weight;
    };
    // The weights of one axis: a list per destination position, and what they were built for.
    struct AxisWeights {
        std::vector<std::vector<Weight>> lists;
        float scale = 0.0f;
        int sourceSize = -1;
        int destinationSize = -1;
    };

    CScaleResampler();
    ~CScaleResampler() override;

    // Fills destination (16-bit, its own size) from source (16-bit): columns, then rows. Nothing
    // for an empty source or destination.
    void Resample(CFrame& destination, CFrame& source);
    void BuildColumnWeights(int sourceSize, int destinationSize);
    void BuildRowWeights(int sourceSize, int destinationSize);
    const AxisWeights& GetColumnWeights() const { return columns; }
    const AxisWeights& GetRowWeights() const { return rows; }

    // The packed 5-6-5 pixel of channel sums (0..255 scale), rounded and clamped through the
    // packing tables.
    static uint32_t Pack(double blue, double green, double red);

private:
    AxisWeights columns;
    AxisWeights rows;
};

// The one resampler, made on first use and kept until exit.
CScaleResampler& GetScaleResampler();
