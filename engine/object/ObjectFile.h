// Object files: the object stream with its reference table and its way with faults, loading an
// object whose class the file names, and saving that rewrites a file only when its text changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/FileStream.h"
#include "engine/object/ObjectReferenceTable.h"

class CMemoryFileBuf;
class CObject;

class CObjectFileStream : public CFileStream {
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

    // For text that is not the program's own (downloaded bytes): where the text reader would end the
    // program (a "{" where a property belongs, an owned object of an unusable class) or an object's
    // block does not open, the whole read is refused instead, every reader returning false and
    // reading nothing after the fault. The objects of arrays are bounded too: at most
    // maxArrayObjects in all, a larger stated count taken as that many.
    void RefuseFaults(uint32_t maxArrayObjects);
    bool RefusesFaults() const { return refusal.has_value(); }
    // Whether a read of this stream met a fault and was refused.
    bool IsRefused() const { return refusal.has_value() && refusal->refused; }
    void Refuse();
    // A stated array count as this stream allows it.
    uint32_t BoundArrayCount(uint32_t count) const;
    // Takes one array object from the allowance; false (the read refused) when none is left.
    bool TakeArrayObject();

private:
    struct Refusal {
        uint32_t maxArrayObjects = 0;
        uint32_t arrayObjectsLeft = 0;
        bool refused = false;
    };

    std::unique_ptr<CObjectReferenceTable> referenceTable;
    std::optional<Refusal> refusal;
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
