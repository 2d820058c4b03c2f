// The cycling advertisement in the score board: 108 x 108 pixels at (524, 337).
#pragma once

class CFrameInterface;

class CAdvertisementPanel {
public:
    CAdvertisementPanel();
    ~CAdvertisementPanel();
    CAdvertisementPanel(const CAdvertisementPanel&) = delete;
    CAdvertisementPanel& operator=(const CAdvertisementPanel&) = delete;

    // Timer and transition.
    void Update(float seconds);
    // Switches to the next picture at once.
    void ShowNext();
    void Draw(CFrameInterface* surface);
};
