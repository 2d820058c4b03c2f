// Line helpers shared by the object readers: bounded line reads, name=value splitting, skipping of
// values with their blocks, and bounds for counts read from binary data.
#pragma once

#include <cstdint>

class CFileStream;

// Lines of object text are read into buffers of this size; longer lines end the read.
constexpr uint32_t kTextLineSize = 1024;

// The next non-blank line with its leading tabs, blanks, CR and LF skipped; null at the end. Where
// the reads stop at damage, a line other than a closing one that the end of the text cuts short
// (it lacks its line end), and any line holding a NUL, is damage: the read stops and the line is
// not used.
const char* ReadTrimmedLine(CFileStream& stream, char* buffer, uint32_t size);

// A line split at its first "=": nothing is trimmed around it.
class CNameValueLine {
public:
    explicit CNameValueLine(const char* line);
    CNameValueLine(const CNameValueLine&) = delete;
    CNameValueLine& operator=(const CNameValueLine&) = delete;

    bool IsValid() const { return value != nullptr; }
    const char* Name() const { return name; }
    const char* Value() const { return value; }

private:
    char text[kTextLineSize];
    const char* name = text;
    const char* value = nullptr;
};

// Reads the line that opens the block of a value's lines (an array's, the extension values'); false
// when the block's lines do not follow. Where the reads report, whatever line comes stands for the
// "{"; where they stop at damage, anything but "{" is damage.
bool ReadBlockOpening(CFileStream& stream);
// The end of the text inside such a block: damage where the reads stop at it (false), elsewhere the
// value keeps what it read (true).
bool EndBlockAtEndOfText(CFileStream& stream);

// Skips what may follow a value that nobody reads: an optional class-name line, then a brace block
// with its nested blocks. Without a block the stream goes back to where it was. False when the
// stream ends inside the block.
bool SkipValueBlock(CFileStream& stream);

// Whether count elements of at least minBytes each can still be in the stream (false when negative).
bool IsCountInStream(CFileStream& stream, int64_t count, uint32_t minBytes);

// Counts the objects being read inside each other, so that data nested without end cannot exhaust
// the stack: readers give up (false) beyond kMaxObjectNesting.
constexpr int kMaxObjectNesting = 64;
class CObjectNestingGuard {
public:
    CObjectNestingGuard() { ++depth; }
    ~CObjectNestingGuard() { --depth; }
    CObjectNestingGuard(const CObjectNestingGuard&) = delete;
    CObjectNestingGuard& operator=(const CObjectNestingGuard&) = delete;
    bool IsTooDeep() const { return depth > kMaxObjectNesting; }

private:
    static inline int depth = 0;
};
