// Object streams, object file loading and saving.
#include "engine/object/ObjectFile.h"

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileBuf.h"
#include "engine/core/NamedList.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/Object.h"
#include "engine/object/TextLines.h"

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

bool CObject::LoadFromTextFile(const char* path, uint32_t flags) {
    CObjectFileStream stream;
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

bool SaveObjectToFile(CObject* object, const char* path, uint32_t flags) {
    if (object == nullptr || !IsDataFileWritable(path, flags)) {
        return false;
    }
    if ((flags & kOpenCompressed) != 0) {
        CObjectFileStream stream;
        if (!stream.Open(path, flags | kOpenCreate | kOpenWrite)) {
            return false;
        }
        object->WriteText(stream);
        stream.Close();
        return true;
    }

    CObjectFileStream memory;
    memory.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), flags | kOpenCreate | kOpenWrite);
    object->WriteText(memory);

    bool equal = false;
    {
        CFileStream existing;
        if (existing.Open(path, flags | kOpenRead)) {
            equal = existing.ContentEquals(memory);
            existing.Close();
        }
    }
    bool saved = equal;
    if (!equal) {
        CFileStream target;
        if (target.Open(path, flags | kOpenCreate | kOpenWrite)) {
            // A short write is reported, not taken for a saved file.
            saved = memory.CopyTo(target);
            target.Close();
        }
    }
    memory.Close();
    return saved;
}
