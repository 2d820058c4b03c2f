// Frame classes: registration, storage and row tables, the palette value, the blit entry and the
// hotspot-relative drawing helpers of the interface.
#include "engine/graphics/Frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/core/FileStream.h"
#include "engine/object/ObjectProperties.h"

CAROMBLE_REGISTER_ABSTRACT_CLASS(CFrameInterface, CObject, 1.0f)
void CFrameInterface::BuildPropertyList() {}

CAROMBLE_REGISTER_CLASS(CFrame, CFrameInterface, 2.0f)
void CFrame::BuildPropertyList() {}

CAROMBLE_REGISTER_CLASS(CPaletteHolder, CObject, 1.0f)
void CPaletteHolder::BuildPropertyList() {}

// Runs the lambda only on the first call, through a function-local static. It both creates the
// property and attaches it to CFrame's class descriptor. Later calls return that same object, so
// the attach happens only once.
COwnedObjectProperty* CFrame::GetPaletteProperty() {
    static COwnedObjectProperty* const property = [] {
        auto* made = new COwnedObjectProperty("Palette", StorageField<CObject*>(),
                                              CPaletteHolder::GetStaticClassDescriptor(), 3, nullptr, nullptr, nullptr);
        AddPropertyToClass(made, CFrame::GetStaticClassDescriptor(), "");
        return made;
    }();
    return property;
}

namespace {

// Calling GetPaletteProperty during this file's static initialisation attaches the "Palette"
// property to CFrame's descriptor even if no frame ever asks for its palette.
[[maybe_unused]] const bool paletteAttached = CFrame::GetPaletteProperty() != nullptr;

// Computes floor(log2 n) by counting halvings until n drops below 2. For example, 100 → 50, 25,
// 12, 6, 3, 1 gives 6. An input of 0, 1 or a negative number gives 0.
int Log2Of(int n) {
    int log = 0;
    while (n >= 2) {
        n >>= 1;
        ++log;
    }
    return log;
}

}  // namespace

// A result of 0 means an unsupported depth. SetLayout turns that into "no storage", and
// SetPixelFormat turns it into clearing the format bits.
uint32_t FormatFlagsForBits(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 8: return kFrame8Bit;
        case 16: return kFrame16Bit;
        case 24: return kFrame24Bit;
        case 32: return kFrame32Bit;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// CFrameInterface helpers

bool CFrameInterface::BlitAt(CFrameInterface* source, int x, int y, CBlitType* type) {
    // The source rectangle is the source's whole bounds in its hotspot coordinates. The
    // destination is that same rectangle moved by (x, y), so the source's hotspot lands on (x, y).
    if (source == nullptr) {
        return false;
    }
    CRect bounds;
    source->GetBounds(&bounds);
    return Blit(source, bounds, bounds.Moved(x, y), type);
}

// An outline is a bevel whose two colours are the same.
void CFrameInterface::DrawRectOutline(const CRect& r, const CColor& color) { DrawBevel(r, color, color); }

// Right and bottom are exclusive, so the edges are drawn at right - 1 and bottom - 1. The four
// lines share corner pixels, so where DrawLine covers its end points, the later line decides a
// shared corner's colour.
void CFrameInterface::DrawBevel(const CRect& r, const CColor& topLeft, const CColor& bottomRight) {
    DrawLine(r.left, r.top, r.right - 1, r.top, topLeft);
    DrawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, bottomRight);
    DrawLine(r.left, r.top, r.left, r.bottom - 1, topLeft);
    DrawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1, bottomRight);
}

void CFrameInterface::FillBox(int x1, int y1, int x2, int y2, const CColor& color) {
    FillRect(CRect(x1, y1, x2, y2), color);
}

void CFrameInterface::DrawLineF(const CPointF& p1, const CPointF& p2, const CColor& color) {
    DrawAntiAliasedLine(p1.x, p1.y, p2.x, p2.y, color);
}

// Boxes with x2 < x1 or y2 < y1 are dropped here. A box with x1 == x2 or y1 == y2 still reaches
// RemapRect as an empty rectangle.
void CFrameInterface::RemapBox(int x1, int y1, int x2, int y2, const uint8_t* table) {
    if (x2 < x1 || y2 < y1) {
        return;
    }
    RemapRect(CRect(x1, y1, x2, y2), table);
}

// ---------------------------------------------------------------------------------------------
// CPaletteHolder

void CPaletteHolder::CopyPropertiesFrom(const CObject& other) {
    // The base properties are copied first, even when the palette step below is skipped for a
    // self-copy or for an object that is not a CPaletteHolder.
    CObject::CopyPropertiesFrom(other);
    if (&other == this || !other.IsKindOf(GetStaticClassDescriptor())) {
        return;
    }
    // The const_cast is there only because GetPalette is non-const; the source palette is just
    // read.
    const CPalette& from = const_cast<CPaletteHolder&>(static_cast<const CPaletteHolder&>(other)).GetPalette();
    // An empty source palette frees this one, so a copy never keeps colours the source does not
    // have.
    if (from.HasData()) {
        palette.Copy(from);
    } else {
        palette.Free();
    }
}

// ---------------------------------------------------------------------------------------------
// CFrame: construction and storage

CFrame::CFrame() {
    // Height is still 0 here, so BuildRowOffsets only zeroes the hotspot and the log2 fields and
    // allocates no row table.
    ConstructOwnProperties();
    BuildRowOffsets(0, 1);
}

CFrame::~CFrame() {
    // The palette value is removed while the frame's extension values are still in place, before
    // DestructOwnProperties runs.
    DropPalette();
    FreeStorage();
    DestructOwnProperties();
}

// Asking for at least one byte gives a zero-byte request its own zeroed block that FreeBlock can
// release like any other.
uint8_t* CFrame::AllocateBlock(size_t bytes) { return static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 1, 1)); }

int32_t* CFrame::AllocateRowTable(size_t entries) {
    return static_cast<int32_t*>(std::calloc(entries > 0 ? entries : 1, sizeof(int32_t)));
}

void CFrame::FreeBlock(void* block) { std::free(block); }

void CFrame::ReleaseBlock(int layer) {
    // A borrowed block is only forgotten, never freed. The borrowed bit is cleared either way, so
    // a later owned block in this layer will be freed.
    if ((borrowedMask & (1u << layer)) == 0) {
        FreeBlock(blocks[layer]);
    }
    blocks[layer] = nullptr;
    borrowedMask &= ~(1u << layer);
}

void CFrame::ReleaseRowTable(int layer) {
    // Row tables are always owned, so they are freed unconditionally.
    FreeBlock(rowTables[layer]);
    rowTables[layer] = nullptr;
}

// Out-of-range layers are ignored. Re-installing the pointer a layer already holds does not free
// it. In that case the layer's existing borrowed bit stays as it was, unless blockBorrowed sets
// it.
void CFrame::SetBlock(int layer, uint8_t* block, int32_t* rows, bool blockBorrowed) {
    if (layer < 0 || layer >= kBlockCount) {
        return;
    }
    if (blocks[layer] != block) {
        ReleaseBlock(layer);
    }
    if (rowTables[layer] != rows) {
        ReleaseRowTable(layer);
    }
    blocks[layer] = block;
    rowTables[layer] = rows;
    // A null block is never marked borrowed, so a null layer always has its bit clear.
    if (blockBorrowed && block != nullptr) {
        borrowedMask |= 1u << layer;
    }
}

void CFrame::SetSize(int w, int h) {
    // Clamping keeps the 16-bit fields in range: 70000 becomes 65535 and -5 becomes 0. The log2
    // fields come from the clamped values.
    width = static_cast<uint16_t>(std::clamp(w, 0, 0xFFFF));
    height = static_cast<uint16_t>(std::clamp(h, 0, 0xFFFF));
    log2Width = static_cast<uint8_t>(Log2Of(width));
    log2Height = static_cast<uint8_t>(Log2Of(height));
}

int CFrame::SetLayout(int w, int h, int bitsPerPixel) {
    // An existing raw block of exactly this size and depth is reused without being zeroed. The
    // pitch then comes from the row table (entry 1), or is the width when there is no table.
    if (w == width && h == height && bitsPerPixel == GetBitsPerPixel() && blocks[0] != nullptr &&
        (flags & kFrameStorageBits) == 0) {
        return rowTables[0] != nullptr ? GetPitch() : width;
    }
    // Everything is freed before validation, so a rejected layout leaves the frame empty, with
    // width and height 0.
    FreeStorage();
    const uint32_t format = FormatFlagsForBits(bitsPerPixel);
    // Sizes beyond the 16-bit fields, or whose pixel indexes would not fit the 32-bit row
    // table, get no storage, like a failed allocation.
    if (format == 0 || w < 0 || h < 0 || w > 0xFFFF || h > 0xFFFF ||
        static_cast<int64_t>(w) * h > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    flags |= format;
    // For example, 100 x 50 at 24 bits gives 100 * 50 * 3 = 15000 bytes. A zero-area frame keeps
    // blocks[0] null.
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bitsPerPixel / 8);
    if (bytes != 0) {
        blocks[0] = AllocateBlock(bytes);
    }
    // Raw rows are never padded here, so the pitch in pixels equals the width.
    return w;
}

// The hotspot reset and the log2 refresh happen even when no table is built.
void CFrame::BuildRowOffsets(int pitch, int build) {
    offsetX = 0;
    offsetY = 0;
    log2Width = static_cast<uint8_t>(Log2Of(width));
    log2Height = static_cast<uint8_t>(Log2Of(height));
    if (height == 0 || build != 1) {
        return;
    }
    ReleaseRowTable(0);
    // At least two entries are kept so that GetPitch's read of entry 1 stays in bounds for a
    // one-row frame.
    const size_t entries = std::max<size_t>(height, 2);
    int32_t* rows = AllocateRowTable(entries);
    if (rows == nullptr) {
        return;
    }
    for (size_t i = 0; i < entries; ++i) {
        // Entries are pixel indexes, not bytes: with pitch 640 they run 0, 640, 1280 and so on.
        // The int64_t product avoids int overflow, and SetLayout's w * h limit keeps each raw
        // frame's entries within int32_t.
        rows[i] = static_cast<int32_t>(static_cast<int64_t>(i) * pitch);
    }
    rowTables[0] = rows;
}

// When SetLayout rejects a layout or gets a height of 0, the height is 0 afterwards, so
// BuildRowOffsets builds no table.
void CFrame::Create(int w, int h, int bitsPerPixel) { BuildRowOffsets(SetLayout(w, h, bitsPerPixel), 1); }

void CFrame::FreeStorage() {
    width = 0;
    height = 0;
    for (int i = 0; i < kBlockCount; ++i) {
        ReleaseBlock(i);
        ReleaseRowTable(i);
    }
    borrowedMask = 0;
    // Only the format and storage bits are cleared; the own-palette flag and the hotspot survive.
    flags &= ~static_cast<uint32_t>(kFrameFormatAndStorageMask);
    // The run-length forms were made from the blocks just freed, so they go too.
    DiscardRunLengthForms();
}

// The refusal markers are cleared as well, so a block that later sits at the same address is tried
// again.
void CFrame::DiscardRunLengthForms() {
    opaqueSpans.reset();
    opaqueSpansRefused = nullptr;
    translucentBlend[0].reset();
    translucentBlend[1].reset();
    translucentBlendRefused = nullptr;
}

// Width, height, flags and the run-length forms are left untouched. Only the row tables beside
// borrowed blocks are the frame's own to free.
void CFrame::DetachStorage() {
    for (int i = 0; i < kBlockCount; ++i) {
        // The row table beside a borrowed block is the frame's own copy, known to nobody else.
        if ((borrowedMask & (1u << i)) != 0) {
            FreeBlock(rowTables[i]);
        }
        blocks[i] = nullptr;
        rowTables[i] = nullptr;
    }
    borrowedMask = 0;
}

void CFrame::SetPixelFormat(int bitsPerPixel) {
    // Only the format bits are replaced, so the storage bits survive. An unsupported depth leaves
    // no format bit set.
    flags = (flags & ~static_cast<uint32_t>(kFrameFormatMask)) | FormatFlagsForBits(bitsPerPixel);
}

// A raw frame counts width x height pixels. For example, 320 x 200 at 16 bits adds 128000 bytes.
uint32_t CFrame::GetMemorySize() {
    uint32_t size = GetClassDescriptor()->GetObjectSize();
    if ((flags & kFrameStorageBits) == 0) {
        return size + static_cast<uint32_t>(GetBytesPerPixel()) * height * width;
    }
    for (uint8_t* block : blocks) {
        if (block == nullptr) {
            continue;
        }
        uint32_t length = 0;
        // For run-length storage, the first four bytes of each present block are taken as its byte
        // length. memcpy reads them whatever the block's alignment.
        std::memcpy(&length, block, sizeof length);
        size += length;
    }
    // The 4 bytes a row account for one int32_t row-table entry per row.
    return size + 4u * height;
}

namespace {

// The pixels' worth of forms the current frame may still make; below 0 once a form took more than
// was left. Unlimited until the frame loop renews it.
bool g_formBudgetRenewed = false;
int64_t g_formPixelsLeft = 0;

// Whether a form of width x height pixels may be made now, taking it from the frame's budget.
bool TakeFormBudget(int formWidth, int formHeight) {
    if (!g_formBudgetRenewed) {
        return true;
    }
    const int64_t cost = static_cast<int64_t>(formWidth) * formHeight;
    if (g_formPixelsLeft < CFrame::kFormPixelsPerFrame && cost > g_formPixelsLeft) {
        return false;
    }
    // With the full budget of 163840, a first 400 x 500 form costs 200000 and leaves -36160. After
    // that, every positive cost is refused, and so is a zero-area one, because 0 > -36160.
    g_formPixelsLeft -= cost;
    return true;
}

}  // namespace

void CFrame::RenewFormBudget() {
    g_formBudgetRenewed = true;
    g_formPixelsLeft = kFormPixelsPerFrame;
}

void CFrame::EndFormBudget() { g_formBudgetRenewed = false; }

const RunLengthSpans16* CFrame::MakeOpaqueSpans16() {
    // Forms are made only for 16-bit layered run-length frames whose block 0 and row table both
    // exist. A block recorded as refused is not retried until the forms are discarded or block 0
    // is another.
    const RunLengthPlane plane{blocks[0], rowTables[0]};
    if ((flags & kFrameStorageBits) != kFrameStorageLayered || GetBitsPerPixel() != 16 || plane.block == nullptr ||
        plane.rows == nullptr || plane.block == opaqueSpansRefused) {
        return nullptr;
    }
    // A kept form that still matches block 0 is returned without touching the budget; only a new
    // build pays for it.
    if (opaqueSpans != nullptr && opaqueSpans->IsFormOf(plane)) {
        return opaqueSpans.get();
    }
    if (!TakeFormBudget(width, height)) {
        return nullptr;
    }
    if (opaqueSpans == nullptr) {
        opaqueSpans = std::make_unique<RunLengthSpans16>();
    }
    if (!opaqueSpans->Build(plane, width, height)) {
        // The failing block is recorded and the partial form dropped, so later draws of this block
        // return null at once.
        opaqueSpansRefused = plane.block;
        opaqueSpans.reset();
        return nullptr;
    }
    if (width <= 8) {
        // Glyphs: no narrow rows where the translucent planes cannot be read; the spans still serve.
        (void)opaqueSpans->BuildNarrowRows({blocks[4], rowTables[4]}, {blocks[3], rowTables[3]});
    }
    return opaqueSpans.get();
}

// The plain and the rounded sets are kept in separate slots, indexed 0 and 1. They share one
// refusal marker, so a failure while building either set blocks both for that block 4.
const RunLengthBlend16* CFrame::GetTranslucentBlend16(bool rounded) {
    const RunLengthPlane translucent{blocks[4], rowTables[4]};
    const RunLengthPlane alphaPlane{blocks[3], rowTables[3]};
    if ((flags & kFrameStorageBits) != kFrameStorageLayered || GetBitsPerPixel() != 16 ||
        translucent.block == nullptr || translucent.rows == nullptr || alphaPlane.block == nullptr ||
        alphaPlane.rows == nullptr || translucent.block == translucentBlendRefused) {
        return nullptr;
    }
    std::unique_ptr<RunLengthBlend16>& form = translucentBlend[rounded ? 1 : 0];
    if (form != nullptr && form->IsFormOf(translucent, alphaPlane)) {
        return form.get();
    }
    if (!TakeFormBudget(width, height)) {
        return nullptr;
    }
    if (form == nullptr) {
        form = std::make_unique<RunLengthBlend16>();
    }
    if (!form->Build(translucent, alphaPlane, width, height, rounded)) {
        translucentBlendRefused = translucent.block;
        form.reset();
        return nullptr;
    }
    return form.get();
}

void CFrame::SetOffset(int x, int y) {
    // The hotspot is stored in 16 bits, so values outside -32768..32767 do not keep their value.
    offsetX = static_cast<int16_t>(x);
    offsetY = static_cast<int16_t>(y);
}

// The sum is computed in int before SetOffset narrows it again.
void CFrame::MoveOffset(int dx, int dy) { SetOffset(offsetX + dx, offsetY + dy); }

uint8_t* CFrame::PixelAddress(int x, int y) const {
    // Only raw frames with both block 0 and its row table answer.
    if (blocks[0] == nullptr || rowTables[0] == nullptr || (flags & kFrameStorageBits) != 0) {
        return nullptr;
    }
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    // The row table gives a pixel index, which is scaled to bytes. For example, at pitch 640 and
    // 16 bits, (3, 2) gives index 1283 and byte 2566.
    const int64_t index = static_cast<int64_t>(rowTables[0][y]) + x;
    return blocks[0] + index * GetBytesPerPixel();
}

// ---------------------------------------------------------------------------------------------
// Copies

void CFrame::CopyFrom(CFrameInterface* source) {
    if (source == nullptr) {
        return;
    }
    CRect bounds;
    // GetBounds takes the source's bounds override when one is set, so a copy can cover a
    // different rectangle than the pixels.
    source->GetBounds(&bounds);
    CreateFromRect(source, bounds);
    // Taking the source's hotspot makes the copy answer to the same coordinates as its source.
    SetOffset(source->GetOffsetX(), source->GetOffsetY());
}

void CFrame::CreateFromRect(CFrameInterface* source, const CRect& rect) {
    if (source == nullptr) {
        return;
    }
    Create(rect.Width(), rect.Height(), source->GetBitsPerPixel());
    if (width != 0 && height != 0 && source->GetPixels() != nullptr) {
        // The rectangle is moved from hotspot coordinates into the source's pixel coordinates.
        // DoBlit is called directly because both rectangles are already in pixel coordinates.
        CRect from = rect.Moved(-source->GetOffsetX(), -source->GetOffsetY());
        CRect to(0, 0, width, height);
        // Only the part of the rectangle that lies on the source is read; the rest stays zero.
        if (ClipBlitRects(CRect(0, 0, source->GetWidth(), source->GetHeight()), to, from)) {
            DoBlit(source, from, to, &GetDefaultBlit());
        }
    }
    // Only CFrame sources pass on a palette; other surfaces leave this frame's palette as Create
    // left it.
    if (source->IsKindOf(CFrame::GetStaticClassDescriptor())) {
        // The copy's palette is the source's, never one left over from before.
        flags &= ~static_cast<uint32_t>(kFrameOwnPalette);
        CPalette* from = source->GetPalette();
        if (from == nullptr || !from->HasData()) {
            DropPalette();
            return;
        }
        CPalette* mine = GetPalette();
        if (mine == nullptr) {
            return;
        }
        mine->Copy(*from);
        if (mine->HasData()) {
            // The own-palette flag is set only when the copied palette actually holds data.
            flags |= kFrameOwnPalette;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Palette

bool CFrame::HasPaletteValue() const { return HasDynamicValue(GetPaletteProperty()); }

// Calling this on a frame without a value stores a new empty holder, so HasPaletteValue becomes
// true afterwards. A value of another class is replaced the same way.
CPalette* CFrame::GetPalette() {
    COwnedObjectProperty* property = GetPaletteProperty();
    CObject* held = property->GetDynamicPointer(this);
    if (held != nullptr && held->IsKindOf(CPaletteHolder::GetStaticClassDescriptor())) {
        return &static_cast<CPaletteHolder*>(held)->GetPalette();
    }
    // No value, or one that holds no palette: the frame gets a fresh, empty one.
    auto* holder = new CPaletteHolder();
    property->SetDynamicPointer(this, holder);
    return &holder->GetPalette();
}

// The own-palette flag is only ever set here, never cleared: copying in an empty palette keeps any
// earlier flag.
void CFrame::SetPalette(const CPalette& palette) {
    CPalette* mine = GetPalette();
    mine->Copy(palette);
    if (mine->HasData()) {
        flags |= kFrameOwnPalette;
    }
}

void CFrame::CreateOwnPalette() {
    // The flag is set even though the palette may hold no colours yet.
    GetPalette()->SetKind(kPaletteRgb);
    flags |= kFrameOwnPalette;
}

void CFrame::DropPalette() {
    RemoveDynamicValue(GetPaletteProperty());
    flags &= ~static_cast<uint32_t>(kFrameOwnPalette);
}

// ---------------------------------------------------------------------------------------------
// Blits

namespace {

// The source's facts the blit reads, through a CFrame's plain members where it is one.
template <typename Source>
bool ClipBlit(const Source& source, const CRect& bounds, const CRect& sourceRect, const CRect& destRect,
              const CBlitType* type, CRect& from, CRect& to) {
    // A source without pixels draws nothing. The template reads a CFrame's final getters directly
    // and a proxy's through virtual calls.
    if (source.GetPixels() == nullptr) {
        return false;
    }
    // Routines trust the source rectangle, so it is kept on the source as well. One-to-one blits (most
    // of them, many a frame) cut both rectangles here without asking the type twice, on copies written
    // out whole at the end.
    CRect s = sourceRect.Moved(-source.GetOffsetX(), -source.GetOffsetY());
    CRect d = destRect;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    if (type == nullptr || type->GetClipping() == BlitClipping::kOneToOne) {
        // One-to-one clipping cuts against this frame's bounds first, then against the source's
        // pixel box. Both results are written back only when neither cut empties them.
        if (!ClipBlitRects(bounds, s, d) || !ClipBlitRects(CRect(0, 0, width, height), d, s)) {
            return false;
        }
        from = s;
        to = d;
        return true;
    }
    // Other clipping modes hand the copies to the type's own destination and source clipping, in
    // that order.
    from = s;
    to = d;
    return ClipBlitDestination(type, bounds, from, to) && ClipBlitSource(type, CRect(0, 0, width, height), from, to);
}

}  // namespace

bool CFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) {
    // A destination without block 0 cannot be drawn into.
    if (blocks[0] == nullptr || source == nullptr) {
        return false;
    }
    CRect bounds;
    GetBounds(&bounds);
    CRect from;
    CRect to;
    const CFrame* frame = source->AsFrame();
    if (frame != nullptr ? !ClipBlit(*frame, bounds, sourceRect, destRect, type, from, to)
                         : !ClipBlit(*source, bounds, sourceRect, destRect, type, from, to)) {
        return false;
    }
    // Clipping happened in hotspot coordinates, so the destination moves into pixel coordinates
    // here. For example, with the hotspot at (-16, -16), a destination of (0, 0, 8, 8) becomes
    // (16, 16, 24, 24).
    to.Offset(-offsetX, -offsetY);
    DoBlit(source, from, to, type);
    return true;
}

void CFrame::DoBlit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) {
    if (source == nullptr) {
        return;
    }
    // A null type means the default blit.
    CBlitType& blitType = type != nullptr ? *type : GetDefaultBlit();
    // A frame's pair of formats asked before is answered from the type's cache without a call.
    BlitterRoutine routine = nullptr;
    const CFrame* frame = source->AsFrame();
    // The cache is keyed by the two flags words, so it is consulted only for CFrame sources.
    // Proxies always take the full lookup.
    if (frame == nullptr || !blitType.FindCachedBlitter(frame->GetFlags(), flags, &routine)) {
        routine = blitType.FindBlitter(*source, *this);
    }
    // When no routine exists for the pair, nothing is drawn and no failure is reported.
    if (routine != nullptr) {
        routine(*source, sourceRect, *this, destRect, blitType);
    }
}

// ---------------------------------------------------------------------------------------------
// Loaders

bool CFrame::LoadPaletteFromBMP(const char* fileName) {
    CFileStream stream;
    if (!stream.Open(fileName, kOpenRead)) {
        return false;
    }
    // The palette reader needs the headers and the colour table only.
    constexpr uint32_t kNeeded = 54 + 4 * 256;
    const int32_t size = stream.GetSize();
    // At most 54 + 1024 = 1078 bytes are read. A file size of 0 or below reads nothing and passes
    // an empty buffer.
    const uint32_t wanted = size > 0 ? std::min(static_cast<uint32_t>(size), kNeeded) : 0;
    std::vector<uint8_t> bytes(wanted);
    const uint32_t got = wanted > 0 ? stream.Read(bytes.data(), wanted) : 0;
    stream.Close();
    // A short read shrinks the buffer to the bytes actually read, so the palette reader never sees
    // unread zeros.
    bytes.resize(got);
    // The old palette is dropped once the file opens, before parsing, so a failed parse leaves the
    // frame with no palette value.
    DropPalette();
    return LoadBMPPalette(this, bytes);
}
