// Object files: the object stream with its reference table and its damage mode, loading an
// object whose class the file names, and saving that rewrites a file only when its text changes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/FileStream.h"
#include "engine/object/ObjectReferenceTable.h"
#include "engine/object/ReadDamageMode.h"

class CMemoryFileBuf;
class CObject;

// The stream the object readers read: its damage mode (StopAtDamage) is off until the caller turns it on.
class CObjectFileStream : public CFileStream, public CReadDamageMode {
public:
    CObjectFileStream();
    ~CObjectFileStream() override;

    // Every stream of the program is opened with references off.
    [[nodiscard]] bool Open(const char* path, uint32_t flags, bool referencesOff = true);
    // Takes the memory buffer over.
    bool AttachMemoryStream(std::unique_ptr<CMemoryFileBuf> buffer, uint32_t flags, bool referencesOff = true);
    // Finishes the table and closes the file; closing twice is harmless.
    void Close() override;

    CObjectReferenceTable& GetReferenceTable() { return *referenceTable; }

private:
    std::unique_ptr<CObjectReferenceTable> referenceTable;
    bool closed = true;
};

// Reads the file's class line, creates the object (fatal for an unknown or abstract class), resets
// it and reads its block; the out slot sees the object before its block is read. With resave a loose
// file whose text differs from the writer's form is rewritten. Null when the file does not open or
// the block does not read.
CObject* LoadObjectFromFile(const char* path, uint32_t flags, bool resave, CObject** outSlot = nullptr);

// True when the file holds the object's text afterwards; an unchanged file is not written. False for
// archive entries and read-only files.
bool SaveObjectToFile(CObject* object, const char* path, uint32_t flags);
// The same bytes made now and written by the background writer (ReplaceDataFileInBackground): true
// when they were handed over.
bool SaveObjectToFileInBackground(CObject* object, const char* path, uint32_t flags);
