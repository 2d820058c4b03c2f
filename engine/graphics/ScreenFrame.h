// The screen frame: display mode, locking, presenting and fades.
#pragma once

#include <cstdint>

class CScreenFrame {
public:
    CScreenFrame();
    virtual ~CScreenFrame();

    bool SetVideoMode(int bits, int width, int height, int requestedBits);
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetBitDepth() const { return bitDepth; }
    bool Present();
    void UpdateFade(float seconds);
    void SetBrightness(float brightness) { this->brightness = brightness; }

private:
    int width = 640;
    int height = 480;
    int bitDepth = 16;
    float brightness = 1.0f;
};

bool IsScreenFullScreen();
