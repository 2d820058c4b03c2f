// The printf directive parser, the formatter and the length estimate that both walk it.
#include "engine/core/PrintfFormat.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/String.h"

namespace {

// Capping at 99999999 keeps value * 10 + digit inside int, so a long run of digits saturates
// instead of overflowing.
constexpr int kMaxWrittenNumber = 99999999;  // widths and precisions are capped here
// These are fixed allowances per directive that EstimateDirective adds for integers, floating
// values, pointers and the '#' prefix; they are not measured from the values.
constexpr uint64_t kIntegerEstimate = 32;
constexpr uint64_t kFloatEstimate = 64;
constexpr uint64_t kPointerEstimate = 10;
constexpr uint64_t kAlternateFormEstimate = 2;

// Reads decimal digits and leaves p on the first non-digit: "12x" gives 12 with p on 'x', and no
// digits gives 0 with p unmoved.
int ReadNumber(const char*& p) {
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = std::min(value * 10 + (*p - '0'), kMaxWrittenNumber);
    }
    return value;
}

// Appends the flag to the terminated text only if it is absent and there is room for it plus a
// terminator, so with 8 bytes all five distinct flags always fit.
void AddFlag(char* flags, size_t size, char flag) {
    const size_t n = std::strlen(flags);
    if (std::memchr(flags, flag, n) == nullptr && n + 1 < size) {
        flags[n] = flag;
        flags[n + 1] = 0;
    }
}

// One directive through the C library, straight into the sink.
template <typename T>
void PrintDirective(CFormatSink& sink, const char* spec, T value) {
    // The first try prints into the remaining room, and snprintf returns the full length even when
    // it cuts the output.
    int n = std::snprintf(sink.Tail(), sink.Room(), spec, value);
    if (n <= 0) {
        return;
    }
    // n at or above Room means the output was cut. Ensure(n) leaves more than n bytes free, so the
    // repeat prints everything and its terminator.
    if (static_cast<size_t>(n) >= sink.Room()) {
        sink.Ensure(static_cast<size_t>(n));
        n = std::snprintf(sink.Tail(), sink.Room(), spec, value);
    }
    sink.Advance(static_cast<size_t>(n));
}

// Codes 0-255 become the byte of the same value; larger codes become '?'.
char WideToByte(uint32_t code) { return code > 255 ? '?' : static_cast<char>(code); }

std::string WideToBytes(const WideChar* text) {
    // A null wide text prints as "(null)"; otherwise each code becomes one byte through
    // WideToByte.
    if (text == nullptr) {
        return "(null)";
    }
    std::string bytes;
    for (; *text != 0; ++text) {
        bytes.push_back(WideToByte(*text));
    }
    return bytes;
}

// The estimate of one directive whose arguments are taken; text is the "%s" argument.
uint64_t EstimateDirective(const CPrintfDirective& directive, const char* text) {
    using Argument = CPrintfDirective::Argument;
    // The '#' allowance comes first, then the conversion's own allowance, and the width acts as a
    // floor at the end.
    uint64_t estimate = directive.HasFlag('#') ? kAlternateFormEstimate : 0;
    switch (directive.GetArgument()) {
        case Argument::Double:
        case Argument::LongDouble: estimate += kFloatEstimate; break;
        case Argument::Pointer: estimate += kPointerEstimate; break;
        case Argument::Code:
        case Argument::WideCode: estimate += 1; break;
        case Argument::Text:
            if (text == nullptr) {
                text = "(null)";
            }
            // With a precision only that many bytes count: "%.3s" of "hello" adds 3.
            estimate +=
                directive.precision >= 0 ? strnlen(text, static_cast<size_t>(directive.precision)) : std::strlen(text);
            break;
        case Argument::WideText:
        case Argument::Count: break;
        case Argument::None:
            // "%%" prints one character; an unknown conversion prints itself as written.
            estimate += directive.conversion == '%' ? 1 : static_cast<uint64_t>(directive.end - directive.start);
            break;
        // Every integer kind lands here and adds 32.
        default: estimate += kIntegerEstimate; break;
    }
    // The width is a minimum: "%5d" estimates max(32, 5) = 32, while "%40d" estimates 40.
    if (directive.width >= 0) {
        estimate = std::max<uint64_t>(estimate, static_cast<uint64_t>(directive.width));
    }
    return estimate;
}

}  // namespace

// ---- Directive ---------------------------------------------------------------------------------

CPrintfDirective ParsePrintfDirective(const char* text) {
    CPrintfDirective directive;
    directive.start = text;
    const char* p = text + 1;
    // The parts are read in printf's order: flags, width, precision, up to two length letters and
    // the conversion.
    for (; *p != 0 && std::strchr("-+ #0", *p) != nullptr; ++p) {
        AddFlag(directive.flags, sizeof directive.flags, *p);
    }
    if (*p == '*') {
        ++p;
        directive.widthFromArgument = true;
    } else if (*p >= '1' && *p <= '9') {
        directive.width = ReadNumber(p);
    }
    if (*p == '.') {
        ++p;
        // A "." with no digits means precision 0, as in "%.f".
        directive.precision = 0;
        if (*p == '*') {
            ++p;
            directive.precisionFromArgument = true;
        } else {
            directive.precision = ReadNumber(p);
        }
    }
    size_t lengthCount = 0;
    for (; *p != 0 && std::strchr("hlLqjzt", *p) != nullptr; ++p) {
        // Longer runs of length letters are consumed but only the first two are kept, so "hhh" is
        // stored as "hh".
        if (lengthCount < 2) {
            directive.length[lengthCount++] = *p;
        }
    }
    directive.conversion = *p;
    // At the end of the format the conversion is 0 and end stays on the terminator, so callers
    // never step past it.
    directive.end = *p != 0 ? p + 1 : p;
    return directive;
}

bool CPrintfDirective::HasFlag(char flag) const { return std::strchr(flags, flag) != nullptr; }

void CPrintfDirective::SetWidthArgument(int value) {
    // A negative width means left alignment with its magnitude. INT_MIN has no positive negation
    // in int, so it becomes INT_MAX.
    if (value < 0) {
        AddFlag(flags, sizeof flags, '-');
        width = value == INT_MIN ? INT_MAX : -value;
    } else {
        width = value;
    }
}

CPrintfDirective::Argument CPrintfDirective::GetArgument() const {
    // 'h' and 'hh' leave size 0 because char and short arguments arrive promoted to int. For
    // example, "%zu" gives size 4, which is Size, and "%lld" gives size 2, which is LongLong.
    const bool longForm = length[0] == 'l' && length[1] == 0;
    const bool longLong = (length[0] == 'l' && length[1] == 'l') || length[0] == 'q';
    // Integer sizes in the order of the tables below: int, long, long long, intmax_t, size_t.
    int size = 0;
    if (longLong) {
        size = 2;
    } else if (longForm) {
        size = 1;
    } else if (length[0] == 'j') {
        size = 3;
    } else if (length[0] == 'z' || length[0] == 't') {
        size = 4;
    }
    static constexpr Argument kSigned[] = {Argument::Int, Argument::Long, Argument::LongLong, Argument::IntMax,
                                           Argument::PtrDiff};
    static constexpr Argument kUnsigned[] = {Argument::Unsigned, Argument::UnsignedLong, Argument::UnsignedLongLong,
                                             Argument::UnsignedMax, Argument::Size};
    switch (conversion) {
        case 'd':
        case 'i': return kSigned[size];
        case 'u':
        case 'o':
        case 'x':
        case 'X': return kUnsigned[size];
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        // Only 'L' selects long double; 'l' on a floating conversion still means double.
        case 'A': return length[0] == 'L' ? Argument::LongDouble : Argument::Double;
        case 'c': return longForm ? Argument::WideCode : Argument::Code;
        case 'C': return Argument::WideCode;
        case 's': return longForm ? Argument::WideText : Argument::Text;
        case 'S': return Argument::WideText;
        case 'p': return Argument::Pointer;
        case 'n': return Argument::Count;
        default: return Argument::None;
    }
}

// Rebuilds the directive with any "*" replaced by its resolved number, because snprintf receives
// just one value. Wide text and codes drop their length prefix and use plain 's' or 'c', since
// FormatPrintf turns them into bytes first. For example, "%-*ls" with width argument -6 becomes
// "%-6s".
void CPrintfDirective::BuildNarrowSpec(char* spec, size_t size) const {
    const Argument argument = GetArgument();
    const bool wide = argument == Argument::WideText || argument == Argument::WideCode;
    char conversionChar = conversion;
    if (wide) {
        conversionChar = argument == Argument::WideText ? 's' : 'c';
    }
    char widthText[16] = "";
    char precisionText[16] = "";
    if (width >= 0) {
        std::snprintf(widthText, sizeof widthText, "%d", width);
    }
    if (precision >= 0) {
        std::snprintf(precisionText, sizeof precisionText, ".%d", precision);
    }
    std::snprintf(spec, size, "%%%s%s%s%s%c", flags, widthText, precisionText, wide ? "" : length, conversionChar);
}

// ---- Sink --------------------------------------------------------------------------------------

void CFormatSink::Append(const char* text, size_t n) {
    // Ensure runs first, so the copy stays inside the capacity. No terminator is written.
    Ensure(n);
    std::memcpy(Tail(), text, n);
    size += n;
}

void CFormatSink::Ensure(size_t n) {
    // The test is strictly greater, so one byte past n always stays free for snprintf's
    // terminator.
    if (Room() > n) {
        return;
    }
    // For example, capacity 256, size 250 and n 600 give max(512, 851) = 851.
    const size_t grown = std::max(capacity * 2, size + n + 1);
    auto bigger = std::make_unique<char[]>(grown);
    // Only the used bytes move, and the local buffer goes unused once the heap takes over.
    std::memcpy(bigger.get(), Data(), size);
    heap = std::move(bigger);
    capacity = grown;
}

// ---- Formatting and estimating -----------------------------------------------------------------

void FormatPrintf(CFormatSink& sink, const char* format, va_list args) {
    using Argument = CPrintfDirective::Argument;
    const char* p = format;
    while (*p != 0) {
        if (*p != '%') {
            // A literal run up to the next "%" is copied with one Append.
            const char* next = std::strchr(p, '%');
            const size_t n = next != nullptr ? static_cast<size_t>(next - p) : std::strlen(p);
            sink.Append(p, n);
            p += n;
            continue;
        }
        CPrintfDirective directive = ParsePrintfDirective(p);
        // "*" arguments come before the converted value in the argument list, so they are read
        // first.
        if (directive.widthFromArgument) {
            directive.SetWidthArgument(va_arg(args, int));
        }
        if (directive.precisionFromArgument) {
            directive.SetPrecisionArgument(va_arg(args, int));
        }
        if (directive.conversion == 0) {  // unfinished directive at the end: shown as written
            sink.Append(directive.start, std::strlen(directive.start));
            break;
        }
        // p moves past the directive before its value is printed.
        p = directive.end;
        // The built spec needs at most 33 bytes: '%', 7 flags, 10 width digits, "." and 10
        // precision digits, 2 length letters, the conversion and a terminator.
        char spec[48];
        directive.BuildNarrowSpec(spec, sizeof spec);
        switch (directive.GetArgument()) {
            case Argument::Int: PrintDirective(sink, spec, va_arg(args, int)); break;
            case Argument::Long: PrintDirective(sink, spec, va_arg(args, long)); break;
            case Argument::LongLong: PrintDirective(sink, spec, va_arg(args, long long)); break;
            case Argument::IntMax: PrintDirective(sink, spec, va_arg(args, intmax_t)); break;
            case Argument::PtrDiff: PrintDirective(sink, spec, va_arg(args, ptrdiff_t)); break;
            case Argument::Unsigned: PrintDirective(sink, spec, va_arg(args, unsigned)); break;
            case Argument::UnsignedLong: PrintDirective(sink, spec, va_arg(args, unsigned long)); break;
            case Argument::UnsignedLongLong: PrintDirective(sink, spec, va_arg(args, unsigned long long)); break;
            case Argument::UnsignedMax: PrintDirective(sink, spec, va_arg(args, uintmax_t)); break;
            case Argument::Size: PrintDirective(sink, spec, va_arg(args, size_t)); break;
            case Argument::Double: PrintDirective(sink, spec, va_arg(args, double)); break;
            case Argument::LongDouble: PrintDirective(sink, spec, va_arg(args, long double)); break;
            case Argument::Pointer: PrintDirective(sink, spec, va_arg(args, void*)); break;
            case Argument::Text: PrintDirective(sink, spec, va_arg(args, const char*)); break;
            case Argument::WideText:
                // The converted byte text lives until the end of this full expression, which
                // covers both snprintf calls.
                PrintDirective(sink, spec, WideToBytes(va_arg(args, const WideChar*)).c_str());
                break;
            // A char argument arrives promoted to int.
            case Argument::Code: PrintDirective(sink, spec, va_arg(args, int)); break;
            case Argument::WideCode:
                // A wide code arrives as unsigned, and any code above 255 prints as '?'.
                PrintDirective(sink, spec, static_cast<int>(WideToByte(va_arg(args, unsigned))));
                break;
            case Argument::Count:
                // Writing the count back through a pointer is never needed; the argument is skipped.
                (void)va_arg(args, void*);
                break;
            case Argument::None:
                if (directive.conversion == '%') {
                    sink.Append("%", 1);
                } else {  // unknown conversion: shown as written, no argument taken
                    sink.Append(directive.start, static_cast<size_t>(directive.end - directive.start));
                }
                break;
        }
    }
}

uint32_t EstimateFormattedLength(const char* format, va_list argsIn) {
    using Argument = CPrintfDirective::Argument;
    // A null format estimates 0 and reads no arguments.
    if (format == nullptr) {
        return 0;
    }
    va_list args;
    // Reading from a copy leaves argsIn where it was.
    va_copy(args, argsIn);
    // The total is 64-bit because a single width can reach INT_MAX, and the result is clamped to
    // UINT32_MAX on return.
    uint64_t total = 0;
    const char* p = format;
    while (*p != 0) {
        if (*p != '%') {
            // Each literal character counts one.
            ++total;
            ++p;
            continue;
        }
        CPrintfDirective directive = ParsePrintfDirective(p);
        if (directive.widthFromArgument) {
            directive.SetWidthArgument(va_arg(args, int));
        }
        if (directive.precisionFromArgument) {
            directive.SetPrecisionArgument(va_arg(args, int));
        }
        p = directive.end;
        if (directive.conversion == 0) {
            break;
        }
        const char* text = nullptr;
        switch (directive.GetArgument()) {
            // Each case reads one argument of the size the formatter reads for that kind, so later
            // directives stay matched to their own arguments. Same-sized signed and unsigned kinds
            // share a read.
            case Argument::Int:
            case Argument::Unsigned:
            case Argument::Code: (void)va_arg(args, int); break;
            case Argument::Long:
            case Argument::UnsignedLong: (void)va_arg(args, long); break;
            case Argument::LongLong:
            case Argument::UnsignedLongLong: (void)va_arg(args, long long); break;
            case Argument::IntMax:
            case Argument::UnsignedMax: (void)va_arg(args, intmax_t); break;
            case Argument::PtrDiff:
            case Argument::Size: (void)va_arg(args, ptrdiff_t); break;
            case Argument::WideCode: (void)va_arg(args, unsigned); break;
            case Argument::Double: (void)va_arg(args, double); break;
            case Argument::LongDouble: (void)va_arg(args, long double); break;
            case Argument::Pointer:
            case Argument::WideText:
            case Argument::Count: (void)va_arg(args, void*); break;
            case Argument::Text: text = va_arg(args, const char*); break;
            case Argument::None: break;
        }
        const uint64_t estimate = EstimateDirective(directive, text);
        total += estimate;
    }
    va_end(args);
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}
