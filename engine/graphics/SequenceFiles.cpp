// Sequence files: the ".Sequence" source (compressed header object and one packed image record),
// the per-depth caches (the binary object form with the frames' cache records), "Properties.txt"
// and the "Sequences" list.
#include <cstdlib>
#include <cstring>

#include "engine/blit/BlitType.h"
#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/String.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/ObjectProperties.h"
#include "engine/object/ScalarProperties.h"
#include "platform/MessageBox.h"

namespace {

// The open mode of each read here: the cache, the ".Sequence" source and Properties.txt are all
// opened with it.
constexpr uint32_t kReadWhole = kOpenRead | kOpenWholeFile;

// Set by BuildPropertyList and used by Append to grow the entry array, so Append works only once
// the class's properties are built.
CValueArrayProperty* g_infoArray = nullptr;

// A memory stream for building a file before it is stored whole.
void OpenMemory(CFileStream& stream) {
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
}

// Valid only for a stream whose buffer is a CMemoryFileBuf, as every stream built here with
// OpenMemory or AttachMemoryStream is; pair the bytes with that stream's GetSize.
const uint8_t* MemoryBytes(CFileStream& stream) { return static_cast<CMemoryFileBuf*>(stream.GetBuffer())->GetData(); }

// The rectangle lies inside the packed image and holds pixels.
bool FitsImage(const CFrameInfo& info, const CFrame& image) {
    // Left and top are inclusive, right and bottom exclusive: in a 30 by 12 image, 10..30 by 0..12
    // fits, while 10..10 (no width) or 10..31 is refused.
    return info.left >= 0 && info.top >= 0 && info.left < info.right && info.top < info.bottom &&
           info.right <= image.GetWidth() && info.bottom <= image.GetHeight();
}

}  // namespace

// ---- Header object ---------------------------------------------------------------------------

CAROMBLE_REGISTER_CLASS(CSequenceFrameInfoList, CObject, 2.0f)

void CSequenceFrameInfoList::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // The array property holds the entries through infoCount, infoCapacity and infos, so the text
    // form reads and writes each CFrameInfo, or an absent one, through these three fields.
    g_infoArray = d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Frame Infos",
        CArrayFields{FieldOf(&CSequenceFrameInfoList::infoCount), FieldOf(&CSequenceFrameInfoList::infoCapacity),
                     FieldOf(&CSequenceFrameInfoList::infos)},
        false,
        std::make_unique<COwnedObjectProperty>("Frame Info", StorageField<CObject*>(),
                                               CFrameInfo::GetStaticClassDescriptor(), 0, nullptr, nullptr, nullptr),
        0, nullptr));
    d->AddProperty(std::make_unique<CBoolProperty>("WasRLE", FieldOf(&CSequenceFrameInfoList::wasRLE), 0, 0, nullptr));
    d->AddProperty(
        std::make_unique<CUIntProperty>("Flags", FieldOf(&CSequenceFrameInfoList::flags), 0, 0, nullptr, 0, 0));
    d->AddProperty(
        std::make_unique<CUIntProperty>("BlitType", FieldOf(&CSequenceFrameInfoList::blitType), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CFloatProperty>("FPS", FieldOf(&CSequenceFrameInfoList::framesPerSecond), 0, 0.0f,
                                                    nullptr, 0.0f, 0.0f, 1.0f));
}

void CSequenceFrameInfoList::Append(CFrameInfo* info) {
    // Resizing through the property raises infoCount by one, so the new entry goes into the last
    // slot; when the resize fails the entry is deleted rather than leaked.
    if (!g_infoArray->Resize(this, infoCount + 1)) {
        delete info;
        return;
    }
    infos[infoCount - 1] = info;
}

// ---- Paths -----------------------------------------------------------------------------------

void GetSequenceCachePath(CString* path, const char* folder, const char* name, const CFrameLoadStep* steps) {
    CString base;
    base.Format("%s/%s", GetCacheFolderName(), folder);
    // A chain's target depth wins, so the list can name caches for a depth other than the
    // screen's; without steps the screen's depth is used.
    const int depth = steps != nullptr ? steps->GetTargetDepth() : GetScreenBitDepth();
    switch (depth) {
        // For folder "Ships" and name "Boat" at 8 bits this gives "<cache folder>/Ships/Boat.seq".
        case 8: path->Format("%s/%s.seq", base.GetText(), name); break;
        case 16: path->Format(GetFrameCompression() ? "%s/-%s.seq16" : "%s/%s.seq16", base.GetText(), name); break;
        case 24: path->SetCompanionPath(base.GetText(), name, ".seq24"); break;
        case 32: path->SetCompanionPath(base.GetText(), name, ".seq32"); break;
        // An empty path means no cache for this depth: LoadCache then fails and WriteScreenCache
        // writes nothing.
        default: path->Empty(); break;
    }
}

const char* GetSequenceCacheExtension() {
    if (GetFrameCompression()) {
        return "SEQUENCE";
    }
    // These cases follow GetSequenceCachePath's depths, so the search finds the files LoadCache
    // opens.
    switch (GetScreenBitDepth()) {
        case 8: return "seq";
        case 16: return "seq16";
        case 24: return "seq24";
        case 32: return "seq32";
        default: return nullptr;
    }
}

// ---- Caches ----------------------------------------------------------------------------------

void CSequence::WriteCustomBinary(CFileStream& stream) {
    // The four bound edges go first as 32-bit values in the order ReadCustomBinary decodes them:
    // left, top, right, bottom.
    stream.WriteInt32(bounds.left).WriteInt32(bounds.top).WriteInt32(bounds.right).WriteInt32(bounds.bottom);
    // The loop runs to frameCount, and each entry is a presence byte followed, for a frame with
    // nonzero width and height, by its cache record; null or empty frames are written as 0 and
    // read back as null.
    for (uint32_t i = 0; i < frameCount; ++i) {
        CFrame* frame = GetFrame(static_cast<int>(i));
        const bool present = frame != nullptr && frame->GetWidth() != 0 && frame->GetHeight() != 0;
        stream.WriteByte(present ? 1 : 0);
        if (present) {
            frame->WriteCacheRecord(stream);
        }
    }
}

bool CSequence::ReadCustomBinary(CFileStream& stream) {
    // The count is taken before frameCount is zeroed; frameCount is restored only after every
    // frame reads, so a failed read leaves it 0 and the bounds unchanged.
    const uint32_t count = frameCount;
    frames.clear();
    frameCount = 0;
    uint8_t box[16] = {};
    if (stream.Read(box, sizeof(box)) != sizeof(box)) {
        return false;
    }
    // Every frame takes at least its presence byte: a count past the stream's end is damage.
    if (count > static_cast<uint32_t>(stream.GetSize() - stream.Tell())) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t present = 0;
        // A presence byte other than 0 or 1 is damage, as is a frame whose cache record does not
        // read; frames read so far stay in the list until the caller clears them.
        if (stream.Read(&present, 1) != 1 || present > 1) {
            return false;
        }
        std::unique_ptr<CFrame> frame;
        if (present != 0) {
            frame = std::make_unique<CFrame>();
            if (!frame->ReadCacheRecord(stream)) {
                return false;
            }
        }
        frames.push_back(std::move(frame));
    }
    frameCount = count;
    // Each edge is a little-endian 32-bit value at offset 4 times its index, so edge(2), the right
    // edge, is bytes 8 to 11 of the box.
    const auto edge = [&box](int i) { return static_cast<int32_t>(le::Get32(box + 4 * i)); };
    bounds = CRect(edge(0), edge(1), edge(2), edge(3));
    return true;
}

bool CSequence::LoadCache(const char* folder, const char* name) {
    // Clearing first drops the frames and cache block the sequence already holds before a new
    // block replaces it.
    Clear();
    CString path;
    GetSequenceCachePath(&path, folder, name, nullptr);
    if (path.IsEmpty()) {
        return false;
    }
    CObjectFileStream stream;
    if (!stream.Open(path.GetText(), kReadWhole)) {
        return false;
    }
    stream.SetReadInPlace(true);
    const bool read = ReadBinary(stream);
    // The frames' pixels point into the stream's memory, which the sequence now keeps.
    cacheBlock.reset(stream.GetMemory());
    // The block is taken even on failure, so this Clear frees it along with the partial frames.
    if (!read) {
        Clear();
    }
    return read;
}

// LoadWithCache reaches the cache through this virtual call, so a subclass override replaces the
// cache read there too.
bool CSequence::Load(const char* folder, const char* name) { return LoadCache(folder, name); }

bool CSequence::WriteCache(const char* path) {
    CObjectFileStream memory;
    (void)memory.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    WriteBinary(memory);
    // kOpenCreateFolders lets the first cache of a folder create that folder.
    return ReplaceDataFile(path, MemoryBytes(memory), static_cast<uint32_t>(memory.GetSize()), kOpenCreateFolders);
}

void CSequence::WriteScreenCache(const char* folder, const char* name) {
    CString path;
    GetSequenceCachePath(&path, folder, name, nullptr);
    // The write's result is dropped: a sequence read from its source stays loaded when its cache
    // cannot be written.
    if (path.IsNotEmpty()) {
        (void)WriteCache(path.GetText());
    }
}

bool CSequence::LoadWithCache(const char* folder, const char* name, const CFrameLoadStep* steps) {
    CString cache;
    GetSequenceCachePath(&cache, folder, name, steps);
    CString source;
    source.Format("%s/%s/%s.Sequence", GetCacheFolderName(), folder, name);
    // Without frame compression there is no source check: only the cache is read, and nothing is
    // rebuilt when it fails.
    if (!GetFrameCompression()) {
        return Load(folder, name);
    }
    const uint64_t sourceTime = GetDataFileTime(source.GetText(), 0, kFileTimeLastWrite);
    // The cache counts as current only when its last write time equals the source's exactly; any
    // difference, or a cache that will not load, falls through to the source.
    if (sourceTime == GetDataFileTime(cache.GetText(), 0, kFileTimeLastWrite) && Load(folder, name)) {
        return true;
    }
    // A stale or damaged cache is rebuilt from the source; it takes the source's time only once whole.
    if (!LoadSourceFile(folder, name)) {
        return false;
    }
    // LoadSourceFile has just written the cache; stamping it with the source's time, say source T
    // and cache written at T+5 set back to T, makes the next call's comparison match.
    if (cache.IsNotEmpty() && DataFileExists(cache.GetText(), 0)) {
        SetDataFileTime(cache.GetText(), sourceTime, 0, kSetLastWriteTime);
    }
    return true;
}

// ---- Source files ----------------------------------------------------------------------------

bool CSequence::WritePackedSource(CFileStream& stream, int quality, bool lossless, bool wasRLE) {
    CSequenceFrameInfoList list;
    // Frames are laid left to right in one strip: widths 10 and 20 with heights 8 and 12 give
    // rectangles 0..10 by 0..8 and 10..30 by 0..12 and an image 30 by 12.
    int32_t x = 0;
    int32_t maxHeight = 0;
    for (const auto& frame : frames) {
        if (frame == nullptr) {
            // A null frame keeps a null entry so the header's indices stay aligned with the
            // frames.
            list.Append(nullptr);
            continue;
        }
        auto* info = new CFrameInfo();
        info->left = x;
        info->right = x + frame->GetWidth();
        info->bottom = frame->GetHeight();
        info->offsetX = frame->GetOffsetX();
        info->offsetY = frame->GetOffsetY();
        x = info->right;
        maxHeight = std::max(maxHeight, frame->GetHeight());
        list.Append(info);
    }
    list.wasRLE = wasRLE ? 1 : 0;
    list.flags = flags;
    // An index of -1 is stored as 0xFFFFFFFF and comes back as -1 through ReadPackedSource's
    // signed cast.
    list.blitType = static_cast<uint32_t>(blitTypeIndex);
    list.framesPerSecond = GetFramesPerSecond();

    CObjectFileStream text;
    (void)text.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    list.WriteText(text);
    // The header's text goes first as one compressed block; ReadPackedSource reads it back the
    // same way before any image.
    if (!WriteCompressedBlock(stream, MemoryBytes(text), static_cast<uint32_t>(text.GetSize()), 9)) {
        return false;
    }
    // With no pixels at all the image record is left out and the header alone forms the file.
    if (x <= 0 || maxHeight <= 0) {
        return true;
    }
    CFrame image;
    image.Create(x, maxHeight, 32);
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const CFrameInfo* info = list.GetInfo(i);
        CFrame* frame = GetFrame(static_cast<int>(i));
        if (info != nullptr && frame != nullptr) {
            // The position is shifted by the frame's own offset, which the header keeps and
            // ReadPackedSource restores with SetOffset.
            image.BlitAt(frame, info->left - info->offsetX, -info->offsetY, &GetDefaultBlit());
        }
    }
    return CFrame::WriteImageRecord(image, stream, quality, lossless);
}

bool CSequence::ReadPackedSource(CFileStream& stream) {
    // Cleared first, so a failure below leaves no frames rather than a mix with earlier ones.
    Clear();
    uint32_t rawSize = 0;
    uint8_t* raw = ReadCompressedBlock(stream, &rawSize);
    if (raw == nullptr) {
        return false;
    }
    CSequenceFrameInfoList list;
    CObjectFileStream text;
    if (!text.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(raw, rawSize), kOpenRead) ||
        !list.ReadFromStream(text)) {
        return false;
    }
    blitTypeIndex = static_cast<int32_t>(list.blitType);
    flags = list.flags;
    framesPerSecond = list.framesPerSecond;

    bool anyPresent = false;
    // The image record is read only when some entry is present, matching the writer whenever the
    // strip holds pixels.
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        anyPresent = anyPresent || list.GetInfo(i) != nullptr;
    }
    CFrame image;
    const bool haveImage = anyPresent && image.ReadImageRecord(stream);
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const CFrameInfo* info = list.GetInfo(i);
        std::unique_ptr<CFrame> frame;
        // A frame is cut only from a rectangle inside the image; otherwise, or when the image did
        // not read, a null frame is added so indices still match the header, and the call still
        // returns true.
        if (haveImage && info != nullptr && FitsImage(*info, image)) {
            frame = std::make_unique<CFrame>();
            frame->CreateFromRect(&image, CRect(info->left, info->top, info->right, info->bottom));
            // Each frame gets its own chain: a depth conversion, dithered when the flags ask, then
            // run-length encoding when the source was saved with WasRLE.
            CFrameLoadStep chain(kStepHead);
            chain.AddStep((flags & kSequenceDither) != 0 ? kStepConvertDepthDithered : kStepConvertDepth);
            if (list.wasRLE != 0) {
                chain.AddStep(kStepRunLengthEncode);
            }
            chain.ApplyAll(*frame);
            frame->SetOffset(info->offsetX, info->offsetY);
        }
        // No crop or centring, since the saved offsets already place the picture; AddFrame
        // recomputes the bounds after each frame.
        AddFrame(std::move(frame), false, false);
    }
    return true;
}

bool CSequence::LoadSourceFile(const char* folder, const char* name) {
    CString path;
    path.Format("%s/%s/%s.Sequence", GetCacheFolderName(), folder, name);
    CFileStream stream;
    if (!stream.Open(path.GetText(), kReadWhole)) {
        return false;
    }
    if (!ReadPackedSource(stream)) {
        return false;
    }
    // The cache is written only after a whole read, so a damaged source never replaces a cache.
    WriteScreenCache(folder, name);
    return true;
}

bool CSequence::SaveSourceFile(const char* folder, const char* name, int quality, bool lossless, bool wasRLE) {
    CString path;
    path.Format("%s/%s/%s.Sequence", GetCacheFolderName(), folder, name);
    CFileStream memory;
    // The bytes go to memory through the virtual WriteSource, so a subclass's extra fields land in
    // the same file, which is replaced only when all of them were written.
    OpenMemory(memory);
    if (!WriteSource(memory, quality, lossless, wasRLE)) {
        return false;
    }
    return ReplaceDataFile(path.GetText(), MemoryBytes(memory), static_cast<uint32_t>(memory.GetSize()),
                           kOpenCreateFolders);
}

bool CSequence::WriteSource(CFileStream& stream, int quality, bool lossless, bool wasRLE) {
    return WritePackedSource(stream, quality, lossless, wasRLE);
}

void CSequence::ReadOrCreateProperties(const char* folder, const char* name) {
    CString path;
    // Unlike the cache and source paths, this one has no cache folder prefix.
    path.Format("%s/-%s/Properties.txt", folder, name);
    {
        // The scope closes the read stream before the same path can be written below.
        CObjectFileStream stream;
        if (stream.Open(path.GetText(), kReadWhole)) {
            (void)ReadFromStream(stream);
            return;
        }
    }
    // Defaults are set before writing so the file holds the values the sequence now uses.
    ResetProperties();
    CObjectFileStream memory;
    (void)memory.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    WriteText(memory);
    // The folder is made too, so a sequence without one still gets its settings.
    if (ReplaceDataFile(path.GetText(), MemoryBytes(memory), static_cast<uint32_t>(memory.GetSize()),
                        kOpenCreateFolders)) {
        return;
    }
    CString text;
    text.Format(
        "The sequence \"%s/%s\" has no Properties.txt or it is unreadable and one cannot be created!\nIt has "
        "most likely been zipped without first being tested in the game.\nUnzip it and test it, then zip it "
        "back up.  Or delete the properties.txt and let the game build a new one.",
        folder, name);
    platform::FatalExit("Can't Read Or Save Properties", text.GetText());
}

// ---- The list --------------------------------------------------------------------------------

CSequenceResourceList::CSequenceResourceList() : CResourceList(nullptr, "SEQUENCE") {}

// Clear also drops the step chain, so destruction releases it with the entries.
CSequenceResourceList::~CSequenceResourceList() { Clear(); }

void CSequenceResourceList::Clear() {
    CResourceList::Clear();
    // The next CreateObject copies the default chain anew, so a refill picks up the defaults as
    // they are then.
    steps.reset();
}

CClassDescriptor* CSequenceResourceList::GetItemClass() const { return CSequence::GetStaticClassDescriptor(); }

CObject* CSequenceResourceList::CreateObject(const char* folder, const char* name, CObject** slot) {
    // The chain is copied once per fill from the shared default, which GetDefaultSequenceLoadSteps
    // refills on every call.
    if (steps == nullptr) {
        steps = std::make_unique<CFrameLoadStep>(kStepHead);
        GetDefaultSequenceLoadSteps().CopyInto(*steps);
    }
    auto* sequence = new CSequence();
    // The slot is filled before loading, so it holds the sequence even when the load fails; the
    // load's result is dropped and an empty sequence is returned.
    if (slot != nullptr) {
        *slot = sequence;
    }
    CFrameLoadStep chain(kStepHead);
    // Each sequence loads with its own copy of the list's chain.
    steps->CopyInto(chain);
    (void)sequence->LoadWithCache(folder, name, &chain);
    return sequence;
}

void CSequenceResourceList::GetEntryPath(int i, CString* path) const {
    const CResourceListEntry* entry = GetEntry(i);
    // A missing entry gives an empty name: "<folder>/-/Properties.txt".
    path->Format("%s/-%s/Properties.txt", GetFolderName(), entry != nullptr ? entry->name : "");
}

CSequenceResourceList& GetSequenceList() {
    // Built on first call and shared by every caller, FillSequenceList included.
    static CSequenceResourceList list;
    return list;
}

int FillSequenceList() { return GetSequenceList().Init("Sequences", "Resources", 0); }
