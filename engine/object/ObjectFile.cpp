// Object streams, object file loading and saving.
#include "engine/object/ObjectFile.h"

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileBuf.h"
#include "engine/core/NamedList.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/Object.h"
#include "engine/object/TextLines.h"
#include "platform/EndRequestWatch.h"

// ---------------------------------------------------------------------------------------------
// CObjectFileStream

CObjectFileStream::CObjectFileStream() : referenceTable(std::make_unique<CObjectReferenceTable>()) {}

CObjectFileStream::~CObjectFileStream() { CObjectFileStream::Close(); }

bool CObjectFileStream::Open(const char* path, uint32_t flags, bool referencesOff) {
    if (!CFileStream::Open(path, flags)) {
        return false;
    }
    closed = false;
    referenceTable->Begin(this, flags, referencesOff);
    return true;
}

bool CObjectFileStream::AttachMemoryStream(std::unique_ptr<CMemoryFileBuf> memory, uint32_t flags, bool referencesOff) {
    if (!Attach(std::move(memory), flags)) {
        return false;
    }
    closed = false;
    referenceTable->Begin(this, flags, referencesOff);
    return true;
}

void CObjectFileStream::Close() {
    if (!closed) {
        closed = true;
        referenceTable->Finish();
    }
    CFileStream::Close();
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

namespace {

// Whether anything but blanks and line ends follows in the stream.
bool HasTextLeft(CFileStream& stream) {
    char chunk[256];
    uint32_t got = 0;
    while ((got = stream.Read(chunk, sizeof chunk)) > 0) {
        for (uint32_t i = 0; i < got; ++i) {
            if (chunk[i] != ' ' && chunk[i] != '\t' && chunk[i] != '\r' && chunk[i] != '\n') {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

CObject* LoadObjectFromFile(const char* path, uint32_t flags, bool resave, CObject** outSlot) {
    CObjectFileStream stream;
    if (!stream.Open(path, flags | kOpenWholeFile | kOpenRead)) {
        return nullptr;
    }
    CLastFileOpenedScope scope(path);

    char line[kTextLineSize];
    const char* className = stream.ReadNonBlankLine(line, sizeof line) ? line : "";
    CObject* object = CClassRegistry::Get().CreateObject(className, 0, -1);
    if (outSlot != nullptr) {
        *outSlot = object;
    }
    if (object == nullptr) {
        return nullptr;
    }

    object->OnBeforeLoad();
    object->ResetProperties();
    const bool read = object->ReadText(stream);
    if (read) {
        CNullReferenceResolver resolver;
        object->OnAfterLoad(&resolver);
    }
    stream.Close();

    if (read && resave) {
        (void)SaveObjectToFile(object, path, 0);
    }
    if (!read) {
        delete object;
        if (outSlot != nullptr) {
            *outSlot = nullptr;
        }
        return nullptr;
    }
    return object;
}

bool CObject::LoadFromTextFile(const char* path, uint32_t flags, ReadDamage damage) {
    CObjectFileStream stream;
    if (damage == ReadDamage::Stop) {
        stream.StopAtDamage();
    }
    if (!stream.Open(path, flags | kOpenRead)) {
        ResetProperties();
        return false;
    }
    bool read = false;
    {
        CLastFileOpenedScope scope(path);
        OnBeforeLoad();
        ResetProperties();
        read = ReadText(stream);
        if (read && damage == ReadDamage::Stop) {
            // A "}" too many closes the block early, leaving the rest of the file behind it.
            read = !HasTextLeft(stream);
        }
        if (read) {
            CNullReferenceResolver resolver;
            OnAfterLoad(&resolver);
        }
    }
    stream.Close();
    return read;
}

bool CObject::ReadFromStream(CFileStream& stream) {
    OnBeforeLoad();
    ResetProperties();
    if (!ReadText(stream)) {
        return false;
    }
    CNullReferenceResolver resolver;
    OnAfterLoad(&resolver);
    return true;
}

namespace {

using ReplaceFunction = bool (*)(const char* name, const void* data, uint32_t n, uint32_t flags);

// The whole file is made in memory first: the save then either leaves the old file or puts the new
// one in its place, and writes nothing when the bytes are those already stored.
bool SaveObjectThrough(CObject* object, const char* path, uint32_t flags, ReplaceFunction replace) {
    // One step of the save, from the writable check's first look at the file to the replacement (or its
    // hand-over to the background writer): the end of the program waits for it, however slow the disk.
    const platform::SaveStepUnderWay underWay;
    if (object == nullptr || !IsDataFileWritable(path, flags)) {
        return false;
    }
    const uint32_t fileFlags = flags & ~kOpenCompressed;
    CObjectFileStream text;
    text.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), fileFlags | kOpenCreate | kOpenWrite);
    object->WriteText(text);
    auto* image = static_cast<CMemoryFileBuf*>(text.GetBuffer());
    if ((flags & kOpenCompressed) == 0) {
        return replace(path, image->GetData(), static_cast<uint32_t>(image->GetSize()), fileFlags);
    }
    CFileStream packed;
    packed.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    if (!WriteCompressedBlock(packed, image->GetData(), static_cast<uint32_t>(image->GetSize()), 6)) {
        return false;
    }
    auto* block = static_cast<CMemoryFileBuf*>(packed.GetBuffer());
    return replace(path, block->GetData(), static_cast<uint32_t>(block->GetSize()), fileFlags);
}

}  // namespace

bool SaveObjectToFile(CObject* object, const char* path, uint32_t flags) {
    return SaveObjectThrough(object, path, flags, ReplaceDataFile);
}

bool SaveObjectToFileInBackground(CObject* object, const char* path, uint32_t flags) {
    return SaveObjectThrough(object, path, flags, ReplaceDataFileInBackground);
}
