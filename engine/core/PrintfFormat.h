// printf-style formatting for CString: one directive parser that both the formatter and the length
// estimate walk, and the growable output the formatter prints into.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>

// One "%" directive: flags, width, precision, length prefix and conversion, as written.
struct CPrintfDirective {
    // The argument the conversion takes.
    enum class Argument {
        None,  // "%%" and unknown conversions
        Int,
        Long,
        LongLong,
        IntMax,
        PtrDiff,  // "z" and "t" on "d" and "i"
        Unsigned,
        UnsignedLong,
        UnsignedLongLong,
        UnsignedMax,
        Size,  // "z" and "t" on "u", "o", "x" and "X"
        Double,
        LongDouble,
        Pointer,
        Text,
        WideText,  // "%S", "%ls"
        Code,
        WideCode,  // "%C", "%lc"
        Count,     // "%n": a pointer
    };

    const char* start = nullptr;  // the "%"
    const char* end = nullptr;    // just past the conversion, or the terminator of an unfinished directive
    char flags[8] = {};           // "-+ #0", each at most once, terminated
    bool widthFromArgument = false;
    bool precisionFromArgument = false;
    int width = -1;      // -1 without a width
    int precision = -1;  // -1 without a precision
    char length[3] = {};
    char conversion = 0;  // 0 for an unfinished directive at the end of the format

    bool HasFlag(char flag) const;
    Argument GetArgument() const;
    // A "*" width from its argument: a negative one aligns left.
    void SetWidthArgument(int value);
    void SetPrecisionArgument(int value) { precision = value < 0 ? -1 : value; }
    // The directive for one snprintf call: 16-bit text and codes become their narrow forms.
    void BuildNarrowSpec(char* spec, size_t size) const;
};

// Parses the directive whose "%" is at text.
CPrintfDirective ParsePrintfDirective(const char* text);

// Growable output of the formatter; short results never touch the heap.
class CFormatSink {
public:
    char* Tail() { return Data() + size; }
    size_t Room() const { return capacity - size; }
    void Advance(size_t n) { size += n; }
    const char* Data() const { return heap ? heap.get() : local; }
    char* Data() { return heap ? heap.get() : local; }
    size_t Size() const { return size; }

    void Append(const char* text, size_t n);
    void Ensure(size_t n);

private:
    char local[256];
    std::unique_ptr<char[]> heap;
    size_t size = 0;
    size_t capacity = sizeof local;
};

// Prints the format into the sink. Every directive goes through snprintf, except that 16-bit text
// and codes are turned into bytes first (codes above 255 as '?'); "%n" writes nothing back.
void FormatPrintf(CFormatSink& sink, const char* format, va_list args);
