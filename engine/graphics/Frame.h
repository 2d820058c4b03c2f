// CFrameInterface, the abstract drawing surface, and CFrame, the one concrete image: raw or
// run-length pixels of 8, 16, 24 or 32 bits with a hotspot, row tables and an optional palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/RunLengthBlend16.h"
#include "engine/blit/pixel/RunLengthSpans16.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Palette.h"
#include "engine/object/Object.h"

class CBlitType;
class CString;
class CFileStream;
class CFrameLoadStep;
class COwnedObjectProperty;

// The flags word of a frame.
enum FrameFlags : uint32_t {
    kFrame8Bit = 0x20,    // palette indexes
    kFrame16Bit = 0x40,   // 5-6-5 pixels
    kFrame24Bit = 0x80,   // blue, green, red bytes
    kFrame32Bit = 0x100,  // blue, green, red, alpha bytes
    kFrameFormatMask = 0x1E0,
    kFrameStorageBits = 0x6,  // the storage kind (the blit lookup masks 0xE)
    kFrameStorageRaw = 0,
    kFrameStorageBanded = 2,   // run-length with five alpha bands
    kFrameStorageLayered = 4,  // run-length: an opaque block and one translucent layer
    kFrameFormatAndStorageMask = 0x1E6,
    kFrameRunLength = 0x2000,  // set by the encoders beside the storage bits; nothing tests it
    kFrameOwnPalette = 0x4000,
};

// The format bits for a depth (0 for anything but 8, 16, 24 and 32), and back.
uint32_t FormatFlagsForBits(int bitsPerPixel);
inline int BitsForFormatFlags(uint32_t flags) {
    if ((flags & kFrame8Bit) != 0) {
        return 8;
    }
    if ((flags & kFrame16Bit) != 0) {
        return 16;
    }
    if ((flags & kFrame24Bit) != 0) {
        return 24;
    }
    if ((flags & kFrame32Bit) != 0) {
        return 32;
    }
    return 0;
}

class CFrame;

// Every drawing surface: images, the back buffer, the dirty-region frame, the proxies. Drawing
// coordinates are relative to the surface's hotspot. The virtual operations are in table order.
class CFrameInterface : public CObject {
    CAROMBLE_OBJECT_CLASS(CFrameInterface)

public:
    CFrameInterface() { ConstructOwnProperties(); }
    ~CFrameInterface() override { DestructOwnProperties(); }

    // Draws the source rectangle (source hotspot coordinates) of the source into the destination
    // rectangle (this frame's hotspot coordinates); false when nothing could be drawn.
    virtual bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) = 0;
    virtual void ClearRect(const CRect& rect) = 0;
    virtual void Clear() = 0;
    virtual void Fill(const CColor& color) = 0;
    virtual void FillWithByte(uint8_t value) = 0;
    virtual void FillRect(const CRect& rect, const CColor& color) = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual int GetBytesPerPixel() const = 0;
    virtual uint8_t* GetPixels() const = 0;
    virtual uint8_t* GetLayer1Pixels() const = 0;
    virtual uint8_t* GetLayer2Pixels() const = 0;
    virtual uint8_t* GetLayer3Pixels() const = 0;
    virtual uint8_t* GetLayer4Pixels() const = 0;
    // (offset x, offset y, offset x + width, offset y + height).
    virtual void GetBounds(CRect* bounds) const = 0;
    // The frame that holds the pixels: this one, or a proxy's target.
    virtual CFrameInterface* GetRealFrame() { return this; }
    virtual uint32_t GetFlags() const = 0;
    virtual int GetHeight() const = 0;
    // Pixels from one row to the next (raw frames only).
    virtual int GetPitch() const = 0;
    virtual int GetWidthLog2() const = 0;
    virtual int GetHeightLog2() const = 0;
    virtual int GetOffsetX() const = 0;
    virtual int GetOffsetY() const = 0;
    virtual int GetWidth() const = 0;
    // Raw frames: pixel index of each row's first pixel; run-length blocks: byte offset of its codes.
    virtual int32_t* GetRowOffsets() const = 0;
    virtual int32_t* GetLayer1RowOffsets() const = 0;
    virtual int32_t* GetLayer2RowOffsets() const = 0;
    virtual int32_t* GetLayer3RowOffsets() const = 0;
    virtual int32_t* GetLayer4RowOffsets() const = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, const CColor& color) = 0;
    virtual void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) = 0;
    virtual bool GetPixelColor(int x, int y, CColor* color) = 0;
    virtual uint32_t GetPixelValue(int x, int y) = 0;
    virtual void SetPixelColor(int x, int y, const CColor& color) = 0;
    virtual bool HitTest(int x, int y) = 0;
    // Replaces every 8-bit index i in the rectangle by table[i] (256 entries).
    virtual void RemapRect(const CRect& rect, const uint8_t* table) = 0;
    virtual CPalette* GetPalette() { return nullptr; }
    virtual bool HasOwnPalette() const { return false; }
    virtual intptr_t Reserved1(intptr_t) { return 0; }
    virtual intptr_t Reserved2(intptr_t) { return 0; }
    // The opaque plane of a 16-bit layered run-length frame as spans of written-out pixels, made on
    // first use and kept in memory only; null where there is none.
    virtual const RunLengthSpans16* GetOpaqueSpans16() { return nullptr; }
    // Its translucent plane with the alpha plane as groups blended with per-lane words, for the
    // plain set or (rounded) the accelerated set; made on first use, in memory only; null where
    // there is none.
    virtual const RunLengthBlend16* GetTranslucentBlend16(bool) { return nullptr; }
    // Drops the in-memory forms above: the planes' values have been rewritten in place.
    virtual void DiscardRunLengthForms() {}
    // This surface as a CFrame when it is one: its pixels, geometry and format are then plain
    // members the blit path reads through CFrame's final getters, one call instead of one a fact.
    // Null for the surfaces that answer through the virtual operations (the proxies).
    virtual CFrame* AsFrame() { return nullptr; }

    // Helpers over the virtual operations.
    // Draws the whole source with its hotspot at (x, y) of this frame's hotspot coordinates.
    bool BlitAt(CFrameInterface* source, int x, int y, CBlitType* type);
    void DrawRectOutline(const CRect& rect, const CColor& color);
    void DrawBevel(const CRect& rect, const CColor& topLeft, const CColor& bottomRight);
    void FillBox(int x1, int y1, int x2, int y2, const CColor& color);
    void DrawLineF(const CPointF& p1, const CPointF& p2, const CColor& color);
    void RemapBox(int x1, int y1, int x2, int y2, const uint8_t* table);
};

// An image: block 0 holds raw pixels or the first run-length block, blocks 1 to 4 the further
// run-length blocks, each with its row table. The palette lives in the "Palette" extension value.
class CFrame : public CFrameInterface {
    CAROMBLE_OBJECT_CLASS(CFrame)

public:
    CFrame();
    ~CFrame() override;

    uint32_t GetMemorySize() override;

    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override;
    void ClearRect(const CRect& rect) override;
    void Clear() override;
    void Fill(const CColor& color) override;
    void FillWithByte(uint8_t value) override;
    void FillRect(const CRect& rect, const CColor& color) override;
    // The getters are final: through a CFrame (AsFrame) they are plain reads of its members.
    int GetBitsPerPixel() const final { return BitsForFormatFlags(flags); }
    int GetBytesPerPixel() const final { return GetBitsPerPixel() / 8; }
    uint8_t* GetPixels() const final { return blocks[0]; }
    uint8_t* GetLayer1Pixels() const final { return blocks[1]; }
    uint8_t* GetLayer2Pixels() const final { return blocks[2]; }
    uint8_t* GetLayer3Pixels() const final { return blocks[3]; }
    uint8_t* GetLayer4Pixels() const final { return blocks[4]; }
    // The bounds override while one is set (SetBoundsOverride).
    void GetBounds(CRect* bounds) const final {
        if (bounds != nullptr) {
            *bounds = boundsOverride != nullptr ? *boundsOverride
                                                : CRect(offsetX, offsetY, offsetX + width, offsetY + height);
        }
    }
    uint32_t GetFlags() const final { return flags; }
    const RunLengthSpans16* GetOpaqueSpans16() final {
        if (opaqueSpans != nullptr && (flags & kFrameStorageBits) == kFrameStorageLayered && GetBitsPerPixel() == 16 &&
            opaqueSpans->IsFormOf({blocks[0], rowTables[0]})) {
            return opaqueSpans.get();
        }
        return MakeOpaqueSpans16();
    }
    const RunLengthBlend16* GetTranslucentBlend16(bool rounded) override;
    void DiscardRunLengthForms() override;
    // Spreads the making of the in-memory forms over the frames the loop draws, so that a new round's
    // pictures do not all pay for their forms inside one frame. The screen calls it at each present;
    // from then on the draws of one frame make at most kFormPixelsPerFrame pixels' worth of forms
    // (and always one); a draw past that uses the stored codes (the same pixels), and its form comes
    // in a later frame. Until the first call forms are made at first use, without a limit.
    static void RenewFormBudget();
    // Forms are made at first use again, without a limit, until the next renewal.
    static void EndFormBudget();
    static constexpr int64_t kFormPixelsPerFrame = 160 * 1024;
    CFrame* AsFrame() final { return this; }
    int GetHeight() const final { return height; }
    int GetPitch() const final { return rowTables[0] != nullptr ? rowTables[0][1] : 0; }
    int GetWidthLog2() const final { return log2Width; }
    int GetHeightLog2() const final { return log2Height; }
    int GetOffsetX() const final { return offsetX; }
    int GetOffsetY() const final { return offsetY; }
    int GetWidth() const final { return width; }
    int32_t* GetRowOffsets() const final { return rowTables[0]; }
    int32_t* GetLayer1RowOffsets() const final { return rowTables[1]; }
    int32_t* GetLayer2RowOffsets() const final { return rowTables[2]; }
    int32_t* GetLayer3RowOffsets() const final { return rowTables[3]; }
    int32_t* GetLayer4RowOffsets() const final { return rowTables[4]; }
    void DrawLine(int x1, int y1, int x2, int y2, const CColor& color) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) override;
    bool GetPixelColor(int x, int y, CColor* color) override;
    uint32_t GetPixelValue(int x, int y) override;
    void SetPixelColor(int x, int y, const CColor& color) override;
    bool HitTest(int x, int y) override;
    void RemapRect(const CRect& rect, const uint8_t* table) override;
    // The palette in the "Palette" extension value, made on first use; never sets the own-palette flag.
    CPalette* GetPalette() override;
    bool HasOwnPalette() const override { return (flags & kFrameOwnPalette) != 0; }

    // Operations CFrame appends to the table.
    // Source rectangle in the source's pixel coordinates, destination in this frame's, both
    // clipped; the blit type's routine for the two formats draws, or nothing does.
    virtual void DoBlit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type);
    virtual bool LoadTGA(const char* fileName, CFrameLoadStep* steps, CPalette* palette, uint32_t openFlags);
    virtual bool LoadFrame(const char* folder, const char* name, CFrameLoadStep* steps, bool inCacheFolder,
                           uint32_t openFlags);
    virtual intptr_t Reserved3(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }

    // Storage.
    // Frees and allocates zeroed raw storage of w x h (unless the frame already has exactly that);
    // returns the pitch in pixels, 0 for a depth other than 8, 16, 24 and 32. Builds no row table.
    int SetLayout(int w, int h, int bitsPerPixel);
    // Offsets to 0, log2 fields from the size; with build 1 (and a height) a raw row table.
    void BuildRowOffsets(int pitch, int build);
    // SetLayout, then a row table of its pitch.
    void Create(int w, int h, int bitsPerPixel);
    // Frees every owned block and row table, forgets borrowed ones; width, height, format and
    // storage bits become 0.
    void FreeStorage();
    // Forgets blocks and row tables without freeing them (they now belong to the caller); only
    // the frame's own copies of the row tables beside borrowed blocks are freed.
    void DetachStorage();
    void SetPixelFormat(int bitsPerPixel);
    // Installs a block and its row table (layer 0 is block 0, 1 to 4 the layer blocks), replacing
    // and freeing the previous ones. Row tables and owned blocks come from AllocateRowTable and
    // AllocateBlock; a borrowed block points into memory the frame never frees (a cache stream's).
    void SetBlock(int layer, uint8_t* block, int32_t* rows, bool blockBorrowed = false);
    bool IsStorageBorrowed() const { return borrowedMask != 0; }
    // Block 0 (the pixels) or layer block 1 to 4, with its row table; null outside 0 to 4.
    uint8_t* GetBlock(int layer) const { return layer >= 0 && layer < kBlockCount ? blocks[layer] : nullptr; }
    int32_t* GetBlockRowOffsets(int layer) const {
        return layer >= 0 && layer < kBlockCount ? rowTables[layer] : nullptr;
    }
    static constexpr int kBlockCount = 5;
    static uint8_t* AllocateBlock(size_t bytes);
    static int32_t* AllocateRowTable(size_t entries);
    static void FreeBlock(void* block);
    void SetFlags(uint32_t value) { flags = value; }
    // Width and height (0 to 65535) with their log2 fields; storage is not touched.
    void SetSize(int w, int h);

    void CopyFrom(CFrameInterface* source);
    // The rectangle is in the source's hotspot coordinates.
    void CreateFromRect(CFrameInterface* source, const CRect& rect);
    void SetOffset(int x, int y);
    void MoveOffset(int dx, int dy);
    void SetPalette(const CPalette& palette);
    void CreateOwnPalette();
    // Removes the "Palette" value and clears the own-palette flag (loaders start so).
    void DropPalette();
    // Whether the frame holds a "Palette" value at all.
    bool HasPaletteValue() const;

    // The frame as its cache record: a 36-byte header, then each present block with its row table.
    bool WriteCacheRecord(CFileStream& stream);
    // False (frame unchanged) for a wrong version marker; false (frame empty) for a record whose
    // blocks or row tables do not fit together. Read-in-place streams lend the blocks.
    [[nodiscard]] bool ReadCacheRecord(CFileStream& stream);

    // Image records. The writers take a raw 32-bit frame whose pitch is its width. WriteImageRecord
    // encodes both forms and keeps the lossless one unless it is clearly larger (or the flag asks
    // for it); EncodeImageRecord writes one form (mode 1 lossless, 0 lossy).
    static bool WriteImageRecord(CFrame& frame, CFileStream& out, int quality, bool lossless);
    static bool EncodeImageRecord(CFrame& frame, CFileStream& stream, int quality, int mode);
    // Reads one record as a raw 32-bit frame; false (frame empty) for a record that does not decode
    // or whose planes are not exactly its picture's.
    [[nodiscard]] bool ReadImageRecord(CFileStream& stream);
    // "Cache/<folder>/<name>.Frame": the offsets, then one record.
    [[nodiscard]] bool LoadSourceFrame(const char* folder, const char* name);

    // The per-depth cache file of a frame (empty for depths other than 8, 16, 24 and 32); the
    // depth is the chain's convert depth or the screen's. False for depth 32.
    static bool GetCachePath(CString* path, const char* folder, const char* name, const CFrameLoadStep* steps,
                             bool inCacheFolder);

    // Writes the frame as a run-length TGA file (a 16-bit frame through a 24-bit copy).
    [[nodiscard]] bool SaveTGA(const char* fileName, uint32_t openFlags);
    // Capacity of the read buffer the TGA loader shares between loads (it only grows).
    static uint32_t GetTGABufferCapacity();

    // Takes the palette of an 8-bit BMP file as this frame's own; false when the file cannot be
    // opened or holds no 8-bit colour table (the previous palette is dropped either way once opened).
    [[nodiscard]] bool LoadPaletteFromBMP(const char* fileName);

    // Takes the JPEG picture from the rest of the stream as its 24-bit pixels, hotspot at the top-left
    // pixel; false (frame unchanged) when it does not decode.
    [[nodiscard]] bool LoadJPEG(CFileStream& stream);
    // Writes the pixels as a colour JPEG of the quality (0..100). Other depths, run-length frames and
    // padded rows are drawn into a 24-bit copy first.
    [[nodiscard]] bool SaveJPEG(CFileStream& stream, int quality);

    // The smallest rectangle (pixel coordinates) holding every visible pixel of a raw frame: alpha not
    // 0 at 32 bits, a value not 0 otherwise; (0, 0, 0, 0) when there is none.
    void GetVisibleBounds(CRect* bounds) const;
    bool HasVisiblePixels() const;

    // Pixel (x, y) of a raw frame, in pixel coordinates; null outside.
    uint8_t* PixelAddress(int x, int y) const;

    // The "Palette" extension property shared by CFrame and its subclasses.
    static COwnedObjectProperty* GetPaletteProperty();

protected:
    // While set (not owned), GetBounds answers this rectangle instead of the frame's own.
    void SetBoundsOverride(const CRect* rect) { boundsOverride = rect; }

private:
    void ReleaseBlock(int layer);
    void ReleaseRowTable(int layer);
    // GetOpaqueSpans16 where the kept form does not answer: makes it, or finds there is none.
    const RunLengthSpans16* MakeOpaqueSpans16();

    int16_t offsetX = 0;
    int16_t offsetY = 0;
    uint8_t log2Width = 0;
    uint8_t log2Height = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t flags = 0;
    uint8_t* blocks[kBlockCount] = {};
    int32_t* rowTables[kBlockCount] = {};
    // Bit i: block i is borrowed (a cache stream's memory); row tables are always owned.
    uint32_t borrowedMask = 0;
    // Made from block 0 when first drawn; remade when block 0 is another.
    std::unique_ptr<RunLengthSpans16> opaqueSpans;
    const uint8_t* opaqueSpansRefused = nullptr;  // a block 0 whose rows could not be read
    // Made from blocks 4 and 3 when first drawn, one for each set; remade when they are others.
    std::unique_ptr<RunLengthBlend16> translucentBlend[2];
    const uint8_t* translucentBlendRefused = nullptr;  // a block 4 whose groups could not be made
    const CRect* boundsOverride = nullptr;
};

// A CObject holding one palette: the value type of a frame's "Palette" extension property.
class CPaletteHolder : public CObject {
    CAROMBLE_OBJECT_CLASS(CPaletteHolder)

public:
    CPaletteHolder() { ConstructOwnProperties(); }
    ~CPaletteHolder() override { DestructOwnProperties(); }
    CPalette& GetPalette() { return palette; }
    // A copy (and so a clone) holds the same palette.
    void CopyPropertiesFrom(const CObject& other) override;

private:
    CPalette palette;
};
