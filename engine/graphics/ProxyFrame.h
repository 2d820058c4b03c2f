// Proxy frames: drawing surfaces without pixels of their own that pass every call on to a target
// frame, unchanged, confined to a clip rectangle, or moved by an offset and then confined.
#pragma once

#include "engine/graphics/Frame.h"

// Forwards every call to the target. The target is not owned and must outlive the calls; without
// one the proxy draws nothing and answers 0.
class CProxyFrame : public CFrameInterface {
    CAROMBLE_OBJECT_CLASS(CProxyFrame)

public:
    explicit CProxyFrame(CFrameInterface* target = nullptr);
    ~CProxyFrame() override;

    // The target's plus 4.
    uint32_t GetMemorySize() override;

    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override;
    void ClearRect(const CRect& rect) override;
    void Clear() override;
    void Fill(const CColor& color) override;
    void FillWithByte(uint8_t value) override;
    void FillRect(const CRect& rect, const CColor& color) override;
    int GetBitsPerPixel() const override;
    int GetBytesPerPixel() const override;
    uint8_t* GetPixels() const override;
    uint8_t* GetLayer1Pixels() const override;
    uint8_t* GetLayer2Pixels() const override;
    uint8_t* GetLayer3Pixels() const override;
    uint8_t* GetLayer4Pixels() const override;
    void GetBounds(CRect* bounds) const override;
    CFrameInterface* GetRealFrame() override;
    uint32_t GetFlags() const override;
    int GetHeight() const override;
    int GetPitch() const override;
    int GetWidthLog2() const override;
    int GetHeightLog2() const override;
    int GetOffsetX() const override;
    int GetOffsetY() const override;
    int GetWidth() const override;
    int32_t* GetRowOffsets() const override;
    int32_t* GetLayer1RowOffsets() const override;
    int32_t* GetLayer2RowOffsets() const override;
    int32_t* GetLayer3RowOffsets() const override;
    int32_t* GetLayer4RowOffsets() const override;
    void DrawLine(int x1, int y1, int x2, int y2, const CColor& color) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) override;
    bool GetPixelColor(int x, int y, CColor* color) override;
    uint32_t GetPixelValue(int x, int y) override;
    void SetPixelColor(int x, int y, const CColor& color) override;
    bool HitTest(int x, int y) override;
    void RemapRect(const CRect& rect, const uint8_t* table) override;

    virtual void SetFrame(CFrameInterface* target);
    CFrameInterface* GetFrame() const { return target; }

protected:
    CFrameInterface* target = nullptr;
};

// Confines fills, lines, pixel accesses and blits to a clip rectangle in the target's coordinates.
// Not registered on its own: it reports CProxyFrame's class.
class CClippedProxyFrame : public CProxyFrame {
public:
    // The clip rectangle starts as the target's bounds.
    explicit CClippedProxyFrame(CFrameInterface* target = nullptr);
    ~CClippedProxyFrame() override;

    uint32_t GetMemorySize() override;
    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override;
    void ClearRect(const CRect& rect) override;
    void FillRect(const CRect& rect, const CColor& color) override;
    // The clip rectangle cut to the target; when they do not meet, empty at the clip's top-left.
    void GetBounds(CRect* bounds) const override;
    int GetHeight() const override;
    int GetWidth() const override;
    void DrawLine(int x1, int y1, int x2, int y2, const CColor& color) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) override;
    bool GetPixelColor(int x, int y, CColor* color) override;
    uint32_t GetPixelValue(int x, int y) override;
    void SetPixelColor(int x, int y, const CColor& color) override;
    bool HitTest(int x, int y) override;
    void RemapRect(const CRect& rect, const uint8_t* table) override;
    // The clip rectangle becomes the new target's bounds.
    void SetFrame(CFrameInterface* target) override;

    // Taken as it is, not cut to the target.
    void SetClipRect(const CRect& rect) { clip = rect; }
    const CRect& GetClipRect() const { return clip; }

private:
    bool Inside(int x, int y) const { return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom; }

    CRect clip;
};

// Coordinates given to this proxy are its own: its point (x, y) is the target's (x - offset x,
// y - offset y). Set the offset before the clip rectangle, which is converted when it is set.
class COffsetClippedProxyFrame : public CProxyFrame {
    CAROMBLE_OBJECT_CLASS(COffsetClippedProxyFrame)

public:
    explicit COffsetClippedProxyFrame(CFrameInterface* target = nullptr);
    ~COffsetClippedProxyFrame() override;

    uint32_t GetMemorySize() override;
    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override;
    void ClearRect(const CRect& rect) override;
    void FillRect(const CRect& rect, const CColor& color) override;
    void GetBounds(CRect* bounds) const override;
    int GetHeight() const override;
    int GetOffsetX() const override;
    int GetOffsetY() const override;
    int GetWidth() const override;
    void DrawLine(int x1, int y1, int x2, int y2, const CColor& color) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) override;
    bool GetPixelColor(int x, int y, CColor* color) override;
    uint32_t GetPixelValue(int x, int y) override;
    void SetPixelColor(int x, int y, const CColor& color) override;
    bool HitTest(int x, int y) override;
    void RemapRect(const CRect& rect, const uint8_t* table) override;
    void SetFrame(CFrameInterface* target) override;

    void SetOffset(int x, int y) {
        offsetX = x;
        offsetY = y;
    }
    // The rectangle is in this proxy's coordinates.
    void SetClipRect(const CRect& rect) { inner.SetClipRect(rect.Moved(-offsetX, -offsetY)); }
    // The clip rectangle as set, in this proxy's coordinates.
    CRect GetClipRect() const { return inner.GetClipRect().Moved(offsetX, offsetY); }
    int GetOffsetPartX() const { return offsetX; }
    int GetOffsetPartY() const { return offsetY; }

private:
    // The inner proxy's bounds, in the target's coordinates.
    CRect InnerBounds() const;
    bool Inside(int x, int y) const;

    int offsetX = 0;
    int offsetY = 0;
    CClippedProxyFrame inner;
};
