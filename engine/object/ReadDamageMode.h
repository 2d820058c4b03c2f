// The damage mode of a read of object text: the caller that opens the stream chooses it for text that
// is not the program's own (downloaded bytes, the player's statistics).
#pragma once

#include <cstdint>

class CFileStream;
class CString;

// What a read does where the text is damaged.
enum class ReadDamage {
    // The reader's own reports: a "{" where a line belongs or an owned object of a class that cannot
    // be used ends the program with its report; a block that does not read is its reader's false,
    // and the readers around it go on.
    Report,
    // The read stops at the first damage of any kind (those above, a block that does not open or
    // close, a count the text cannot hold, objects nested too deep, a line cut short by the end of
    // the text, a NUL inside a line): every reader returns false, nothing after the damage is read,
    // and the objects keep what was read before it.
    Stop,
};

// Held by the object stream; off until the caller turns it on.
class CReadDamageMode {
public:
    static constexpr uint32_t kAnyArrayObjects = UINT32_MAX;

    // Reads of this stream stop at damage from now on. The objects of arrays are bounded over the
    // whole read: at most maxArrayObjects in all, a larger stated count taken as that many.
    void StopAtDamage(uint32_t maxArrayObjects = kAnyArrayObjects);
    bool StopsAtDamage() const { return stops; }
    // Whether a read of this stream met damage and stopped.
    bool IsDamaged() const { return damaged; }
    // Stops the read; nothing when the mode is off.
    void MarkDamaged() { damaged = damaged || stops; }
    // A stated array count as the mode allows it.
    uint32_t BoundArrayCount(uint32_t count) const { return count > maxArrayObjects ? maxArrayObjects : count; }
    // Takes one array object from the allowance; false (the read damaged) when none is left.
    bool TakeArrayObject();

protected:
    CReadDamageMode() = default;
    ~CReadDamageMode() = default;
    CReadDamageMode(const CReadDamageMode&) = default;
    CReadDamageMode& operator=(const CReadDamageMode&) = default;

private:
    bool stops = false;
    bool damaged = false;
    uint32_t maxArrayObjects = kAnyArrayObjects;
    uint32_t arrayObjectsLeft = kAnyArrayObjects;
};

// The mode of a stream whose reads stop at damage; null when they report (any other stream).
CReadDamageMode* StoppingModeOf(CFileStream* stream);
// Whether the read of the stream met damage and stopped: every reader returns at once.
bool IsReadDamaged(CFileStream* stream);
// Damage that is its reader's false alone where the reads report: where they stop, the read stops.
void MarkReadDamaged(CFileStream* stream);
// A fault the reads that report end the program with (the fatal report with the caption and text);
// returns only where the reads stop, the read then stopped.
void ReportTextFault(CFileStream* stream, const char* caption, const CString& text);
