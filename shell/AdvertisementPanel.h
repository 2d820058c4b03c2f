// The cycling advertisement in the score board: 108 x 108 pixels at (524, 337). The pictures are
// the "Frames" entries whose names contain "Advertisement"; each shows for 10 s, and a change turns
// six vertical slats one after another.
#pragma once

#include <cstdint>
#include <vector>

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

    int32_t GetCurrent() const { return current; }
    int32_t GetPrevious() const { return previous; }
    float GetFade() const { return fade; }
    const std::vector<int32_t>& GetAdvertisements() const { return advertisements; }

private:
    void DrawColumns(CFrameInterface* surface);

    float fade = 0.0f;
    float timer = 10.0f;
    int32_t current = -1;
    int32_t previous = -1;
    std::vector<int32_t> advertisements;
    uint32_t position = 0;
};
