// Frame overlay options: the texts drawn over a full-screen picture, such as a splash's captions.
#pragma once

class CFrameInterface;
class CStringPairArray;

class CFrameOverlayOptions {
public:
    // Draws every text overlay onto the frame, each text passed through the substitutions when
    // they are given.
    void Draw(CFrameInterface* frame, const CStringPairArray* substitutions);
};
