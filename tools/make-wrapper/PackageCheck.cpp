// The package checks, through the wrapper's settings reader, picture readers and splash sizing.
#include "tools/make-wrapper/PackageCheck.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/TextHelpers.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "wrapper/InstallerRun.h"
#include "wrapper/SplashImages.h"
#include "wrapper/SplashWindow.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/WrapperStart.h"
#include "wrapper/ZipLiteEntryList.h"
#include "wrapper/ZipLiteFormat.h"

namespace ziplite {
namespace {

// A text that only the wrapper program carries.
constexpr const char* kWrapperMark = "Couldn't open this file as a ZipLite archive.";
// Files read whole (the settings, the pictures, the wrapper program) are far smaller than this; the
// installer is only ever read at its start.
constexpr uint64_t kMaxWholeRead = uint64_t{256} << 20;
// The kernel reads a "#!" line within its first 256 bytes; an ELF header is 64.
constexpr size_t kInstallerStart = 256;
// The smallest screen a player is expected to have.
constexpr platform::DesktopSize kSmallScreen = {1024, 768};

constexpr uint16_t kElfMachineX86 = 3;
constexpr uint16_t kElfMachineX86_64 = 62;
constexpr uint16_t kElfTypeExecutable = 2;
constexpr uint16_t kElfTypeShared = 3;
constexpr uint32_t kElfSectionSymbols = 2;
constexpr uint32_t kElfSegmentLoad = 1;
constexpr uint32_t kElfSegmentDynamic = 2;
constexpr uint32_t kElfSegmentInterpreter = 3;
constexpr uint64_t kElfDynamicFlags1 = 0x6ffffffb;
constexpr uint64_t kElfFlag1Pie = 0x08000000;
// The program headers and the dynamic section of any program are far smaller than this.
constexpr uint64_t kMaxElfTableRead = 64 << 10;
// A text that only make-wrapper carries: its usage line.
constexpr const char* kToolMark = "usage: make-wrapper <parcelo>";

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// Up to limit bytes from the start of the file; false, naming the file, when it cannot be read.
bool ReadStart(const std::string& path, uint64_t limit, std::string* bytes, std::string* error) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(error, "cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "unreadable"));
    }
    bytes->assign(limit, '\0');
    in.read(bytes->data(), static_cast<std::streamsize>(limit));
    if (in.bad()) {
        return Fail(error, "cannot read " + path);
    }
    bytes->resize(static_cast<size_t>(in.gcount()));
    return true;
}

bool ReadWhole(const std::string& path, const PackageFile& file, std::string* bytes, std::string* error) {
    if (file.size > kMaxWholeRead) {
        return Fail(error, path + " is " + std::to_string(file.size >> 20) + " MiB: far larger than the wrapper reads");
    }
    return ReadStart(path, file.size, bytes, error);
}

// The file of that name, case ignored as the wrapper looks it up; null when there is none.
const PackageFile* Find(const std::vector<PackageFile>& files, const char* name) {
    for (const PackageFile& file : files) {
        if (CompareNoCase(file.name.c_str(), name) == 0) {
            return &file;
        }
    }
    return nullptr;
}

// A read stream over the bytes, as the wrapper reads an entry it copied into memory.
bool Attach(const std::string& bytes, CFileStream& stream) {
    auto buffer = std::make_unique<CMemoryFileBuf>();
    if (buffer->Write(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) {
        return false;
    }
    buffer->Seek(0);
    return stream.Attach(std::move(buffer), kOpenRead);
}

struct ElfHeader {
    uint8_t elfClass = 0;
    uint8_t byteOrder = 0;
    uint16_t type = 0;
    uint16_t machine = 0;
};

// A field of an ELF file in the file's own byte order.
uint64_t ElfField(const std::string& bytes, size_t offset, size_t size, bool little) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[offset + (little ? size - 1 - i : i)]);
        value = (value << 8) | byte;
    }
    return value;
}

// Up to size bytes of the file from offset; empty when they cannot be read.
std::string ReadAt(const std::string& path, uint64_t offset, uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.seekg(static_cast<std::streamoff>(offset)) || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return std::string();
    }
    return bytes;
}

// Up to size bytes of the file from offset, read by the caller's means.
using ElfReader = std::function<std::string(uint64_t offset, uint64_t size)>;

enum class ElfFit { Whole, Cut, Damaged };

// Whether every part of an ELF file lies within it, as its header states where they lie: the
// header, the program header table and each loadable segment's bytes (the system maps them from
// the file when it starts the program: a program cut within them dies at its start, without a
// word). Cut: *part says what ends past the file's end. Damaged: the table cannot be read as one.
ElfFit FitElfParts(const std::string& start, uint64_t fileSize, const ElfReader& readAt, std::string* part) {
    const bool wide = start.size() > 4 && start[4] == 2;
    const bool little = start.size() > 5 && start[5] == 1;
    const uint64_t headerSize = wide ? 64 : 52;
    const auto beyond = [fileSize, part](const std::string& what, uint64_t from, uint64_t size) {
        *part = what + " (bytes " + std::to_string(from) + " to " + std::to_string(from + size) +
                ") ends past the file's end (" + std::to_string(fileSize) + " bytes)";
        return ElfFit::Cut;
    };
    if (start.size() < headerSize || fileSize < headerSize) {
        return beyond("its ELF header", 0, headerSize);
    }
    const uint64_t tableOffset = ElfField(start, wide ? 32 : 28, wide ? 8 : 4, little);
    const uint64_t entrySize = ElfField(start, wide ? 54 : 42, 2, little);
    const uint64_t count = ElfField(start, wide ? 56 : 44, 2, little);
    if (count == 0) {
        return ElfFit::Whole;
    }
    const uint64_t tableSize = entrySize * count;
    if (tableOffset > fileSize || tableSize > fileSize - tableOffset) {
        return beyond("its program header table", tableOffset, tableSize);
    }
    if (entrySize < (wide ? 56u : 32u) || tableSize > kMaxElfTableRead) {
        return ElfFit::Damaged;
    }
    const std::string table = readAt(tableOffset, tableSize);
    if (table.size() != tableSize) {
        return ElfFit::Damaged;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i * entrySize);
        if (ElfField(table, at, 4, little) != kElfSegmentLoad) {
            continue;
        }
        const uint64_t offset = ElfField(table, at + (wide ? 8 : 4), wide ? 8 : 4, little);
        const uint64_t size = ElfField(table, at + (wide ? 32 : 16), wide ? 8 : 4, little);
        if (offset > fileSize || size > fileSize - offset) {
            return beyond("its loadable segment " + std::to_string(i + 1), offset, size);
        }
    }
    return ElfFit::Whole;
}

// How a position-independent ELF file (type 3) shows what it is: its interpreter and its flags.
struct ElfDynamicShape {
    bool readable = false;  // the program headers and the dynamic section lie within the file
    bool hasInterpreter = false;
    bool markedPie = false;  // DF_1_PIE in DT_FLAGS_1: linked as a program
    uint64_t entry = 0;
};

ElfDynamicShape ReadDynamicShape(const std::string& path, const std::string& start) {
    ElfDynamicShape shape;
    const bool wide = start[4] == 2;
    const bool little = start[5] == 1;
    if (start.size() < (wide ? 64u : 52u)) {
        return shape;
    }
    shape.entry = ElfField(start, 24, wide ? 8 : 4, little);
    const uint64_t tableOffset = ElfField(start, wide ? 32 : 28, wide ? 8 : 4, little);
    const uint64_t entrySize = ElfField(start, wide ? 54 : 42, 2, little);
    const uint64_t count = ElfField(start, wide ? 56 : 44, 2, little);
    const uint64_t minimumEntry = wide ? 56 : 32;
    if (entrySize < minimumEntry || entrySize * count > kMaxElfTableRead) {
        return shape;
    }
    const std::string table = ReadAt(path, tableOffset, entrySize * count);
    if (table.empty() && count != 0) {
        return shape;
    }
    uint64_t dynamicOffset = 0;
    uint64_t dynamicSize = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i * entrySize);
        const uint64_t type = ElfField(table, at, 4, little);
        if (type == kElfSegmentInterpreter) {
            shape.hasInterpreter = true;
        } else if (type == kElfSegmentDynamic) {
            dynamicOffset = ElfField(table, at + (wide ? 8 : 4), wide ? 8 : 4, little);
            dynamicSize = ElfField(table, at + (wide ? 32 : 16), wide ? 8 : 4, little);
        }
    }
    const uint64_t pairSize = wide ? 16 : 8;
    dynamicSize = std::min(dynamicSize, kMaxElfTableRead) / pairSize * pairSize;
    const std::string dynamic = dynamicSize != 0 ? ReadAt(path, dynamicOffset, dynamicSize) : std::string();
    if (dynamicSize != 0 && dynamic.empty()) {
        return shape;
    }
    for (size_t at = 0; at < dynamic.size(); at += pairSize) {
        const uint64_t tag = ElfField(dynamic, at, pairSize / 2, little);
        if (tag == 0) {
            break;
        }
        if (tag == kElfDynamicFlags1) {
            shape.markedPie = (ElfField(dynamic, at + pairSize / 2, pairSize / 2, little) & kElfFlag1Pie) != 0;
        }
    }
    shape.readable = true;
    return shape;
}

bool ReadElfHeader(const std::string& bytes, ElfHeader* header) {
    if (bytes.size() < 20 || bytes.compare(0, 4,
                                           "\x7f"
                                           "ELF") != 0) {
        return false;
    }
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    header->elfClass = raw[4];
    header->byteOrder = raw[5];
    // Both fields in the file's own byte order.
    const bool little = header->byteOrder == 1;
    header->type = little ? le::Get16(raw + 16) : static_cast<uint16_t>((raw[16] << 8) | raw[17]);
    header->machine = little ? le::Get16(raw + 18) : static_cast<uint16_t>((raw[18] << 8) | raw[19]);
    return true;
}

std::string MachineName(uint16_t machine) {
    switch (machine) {
        case kElfMachineX86: return "x86";
        case kElfMachineX86_64: return "64-bit x86";
        case 40: return "ARM";
        case 183: return "64-bit ARM";
        case 243: return "RISC-V";
        default: return "ELF machine " + std::to_string(machine);
    }
}

// A 64-bit little-endian program with a symbol table section was not stripped.
bool HasSymbolTable(const std::string& bytes) {
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 64 || raw[4] != 2 || raw[5] != 1) {
        return false;
    }
    const uint64_t offset = le::Get32(raw + 0x28) | (uint64_t{le::Get32(raw + 0x2C)} << 32);
    const uint32_t entrySize = le::Get16(raw + 0x3A);
    const uint32_t count = le::Get16(raw + 0x3C);
    if (entrySize < 8 || offset > bytes.size() || uint64_t{entrySize} * count > bytes.size() - offset) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (le::Get32(raw + offset + uint64_t{i} * entrySize + 4) == kElfSectionSymbols) {
            return true;
        }
    }
    return false;
}

// A script saved with Windows line ends asks for an interpreter whose name ends in a carriage return.
bool CheckScript(const std::string& name, const std::string& start, std::string* error) {
    const size_t end = start.find('\n');
    if (end != std::string::npos && end > 0 && start[end - 1] == '\r') {
        return Fail(error, "the installer " + name +
                               " is a script whose \"#!\" line ends in a carriage return (it was saved with "
                               "Windows line ends): no interpreter of that name exists and the player would be "
                               "told the file is corrupted; save it with Unix line ends");
    }
    return true;
}

// A position-independent file is a program when it was linked as one (the PIE flag, which a static
// PIE has without an interpreter), or names an interpreter to start it without the flag (as older
// linkers made them); a shared library has neither.
bool CheckPositionIndependent(const std::string& name, const std::string& path, const std::string& start,
                              std::string* error) {
    const ElfDynamicShape shape = ReadDynamicShape(path, start);
    if (!shape.readable) {
        return Fail(error, "the installer " + name + " has damaged program headers: it cannot be started");
    }
    if (shape.entry == 0 || (!shape.markedPie && !shape.hasInterpreter)) {
        return Fail(error, "the installer " + name + " is a shared library, not a program: it cannot be started");
    }
    return true;
}

bool CheckProgram(const std::string& name, const std::string& path, uint64_t size, const std::string& start,
                  const ProgramTarget& target, PackageReport* report, std::string* error) {
    std::string cut;
    const ElfFit fit = FitElfParts(
        start, size, [&path](uint64_t offset, uint64_t n) { return ReadAt(path, offset, n); }, &cut);
    if (fit == ElfFit::Damaged) {
        return Fail(error, "the installer " + name + " has damaged program headers: it cannot be started");
    }
    if (fit == ElfFit::Cut) {
        return Fail(error,
                    "the installer " + name + " is cut short: " + cut + "; it cannot be started: pack the whole file");
    }
    ElfHeader header;
    if (!ReadElfHeader(start, &header)) {
        return Fail(error, "the installer " + name + " has a damaged ELF header");
    }
    if (header.type != kElfTypeExecutable && header.type != kElfTypeShared) {
        return Fail(error, "the installer " + name + " is an ELF file but no program (type " +
                               std::to_string(header.type) + "); it cannot be started");
    }
    const bool x86On64 = header.machine == kElfMachineX86 && target.machine == kElfMachineX86_64;
    if ((header.machine != target.machine && !x86On64) || header.byteOrder != target.byteOrder) {
        return Fail(error, "the installer " + name + " is a program for " + MachineName(header.machine) +
                               ", but the wrapper runs on " + MachineName(target.machine) +
                               ": it cannot be started there");
    }
    if (header.elfClass != target.elfClass) {
        const std::string bits = header.elfClass == 1 ? "32" : "64";
        report->warnings.push_back("the installer " + name + " is a " + bits + "-bit " + MachineName(header.machine) +
                                   " program: a " + MachineName(target.machine) +
                                   " player's machine starts it only when it has the " + bits +
                                   "-bit libraries the installer needs");
    }
    return header.type == kElfTypeExecutable || CheckPositionIndependent(name, path, start, error);
}

bool CheckInstaller(const std::string& folder, const std::vector<PackageFile>& files, const ProgramTarget& target,
                    PackageReport* report, std::string* error) {
    CZipLiteEntryList entries;
    for (const PackageFile& file : files) {
        auto* info = new ZipLiteEntryInfo;
        info->name = file.name.c_str();
        info->size = static_cast<uint32_t>(file.size);
        entries.Add(info);
    }
    CString chosen;
    if (!FindInstallerEntry(entries, &chosen)) {
        return Fail(error, "no installer: no file name in " + folder + " ends in \".exe\"");
    }
    report->installer = chosen.GetText();
    const std::string& name = report->installer;
    if (!IsPlainEntryName(name.c_str())) {
        return Fail(error, "the installer's name cannot be a file name: " + name);
    }
    // The wrapper refuses the same names, before it does anything.
    if (name.size() > GetMaxInstallerNameLength()) {
        return Fail(error, "the installer's name is " + std::to_string(name.size()) +
                               " bytes long: the wrapper's copy of it (with a number and a temporary "
                               "ending) would be longer than a file name may be; keep it to " +
                               std::to_string(GetMaxInstallerNameLength()) + " bytes");
    }
    if (Find(files, name.c_str())->size == 0) {
        return Fail(error, "the installer " + name + " is empty");
    }
    std::string start;
    if (!ReadStart(folder + "/" + name, kInstallerStart, &start, error)) {
        return false;
    }
    if (start.compare(0, 2, "MZ") == 0) {
        return Fail(error, "the installer " + name +
                               " is a Windows program; the wrapper starts a Linux program or a \"#!\" script");
    }
    if (start.compare(0, 2, "#!") == 0) {
        return CheckScript(name, start, error);
    }
    if (start.compare(0, 4,
                      "\x7f"
                      "ELF") == 0) {
        return CheckProgram(name, folder + "/" + name, Find(files, name.c_str())->size, start, target, report, error);
    }
    return Fail(error, "the installer " + name +
                           " is neither a Linux program nor a script starting with \"#!\": it cannot be started");
}

// What the picture is, when its start shows a kind the wrapper does not read.
std::string PictureKind(const std::string& bytes) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        return " (it is a PNG picture)";
    }
    if (bytes.compare(0, 3, "GIF") == 0) {
        return " (it is a GIF picture)";
    }
    return "";
}

// The decoder's warnings come as boxes; here they are taken down instead of shown.
class DecoderWarnings {
public:
    DecoderWarnings() {
        platform::SetMessageBoxHook([this](const char* caption, const char* text, int) {
            warnings.push_back(std::string(caption) + ": " + text);
            return static_cast<int>(platform::ResultOk);
        });
    }
    ~DecoderWarnings() { platform::SetMessageBoxHook(nullptr); }
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;

    std::vector<std::string> warnings;
};

bool CheckPicture(const std::string& folder, const PackageFile& file, bool jpeg, const CWrapperSettings& settings,
                  PackageReport* report, std::string* error) {
    std::string bytes;
    if (!ReadWhole(folder + "/" + file.name, file, &bytes, error)) {
        return false;
    }
    CFileStream stream;
    std::unique_ptr<CSplashBitmap> bitmap;
    DecoderWarnings boxes;
    if (Attach(bytes, stream)) {
        bitmap = jpeg ? JpegToDibSection(stream) : ReadBmpAsBitmap(stream);
        stream.Close();
    }
    if (bitmap == nullptr) {
        const std::string forms = jpeg ? "a colour baseline JPEG" : "an uncompressed BMP of 1, 4, 8 or 24 bits";
        return Fail(error, file.name + " cannot be shown by the wrapper" + PictureKind(bytes) + ": it reads " + forms +
                               " of at most " + std::to_string(kMaxSplashSide) + " pixels a side");
    }
    if (!boxes.warnings.empty()) {
        return Fail(error, file.name + " makes the decoder warn (\"" + boxes.warnings.front() +
                               "\"): the player would see that box and the install would wait for it");
    }
    if (!report->splash.empty()) {
        return true;
    }
    report->splash = file.name;
    report->splashWidth = bitmap->width;
    report->splashHeight = bitmap->height;
    CWrapperSettings sized;
    sized.borderStyle = settings.borderStyle;
    sized.showProgressBar = settings.showProgressBar;
    sized.progressBarHeight = settings.progressBarHeight;
    sized.splashWidth = bitmap->width;
    sized.splashHeight = bitmap->height;
    const platform::WindowPlacement window = ComputeSplashPlacement(sized, kSmallScreen);
    const std::string size = std::to_string(window.width) + " x " + std::to_string(window.height);
    if (window.width > platform::kMaxSurfaceSide || window.height > platform::kMaxSurfaceSide) {
        return Fail(error, "the splash window (" + file.name + " with its border and bar) is " + size +
                               ": the wrapper shows at most " + std::to_string(platform::kMaxSurfaceSide) +
                               " pixels a side");
    }
    if (window.width > kSmallScreen.width || window.height > kSmallScreen.height) {
        report->warnings.push_back("the splash window (" + file.name + " with its border and bar) is " + size +
                                   ": larger than a 1024 x 768 screen, where part of it is off the screen");
    }
    return true;
}

bool CheckSettings(const std::string& folder, const std::vector<PackageFile>& files, CWrapperSettings* settings,
                   PackageReport* report, std::string* error) {
    const PackageFile* file = Find(files, "settings.txt");
    if (file == nullptr) {
        report->warnings.push_back("no settings.txt: the wrapper keeps its defaults and records no partner");
        return true;
    }
    std::string bytes;
    if (!ReadWhole(folder + "/" + file->name, *file, &bytes, error)) {
        return false;
    }
    CFileStream stream;
    if (!Attach(bytes, stream)) {
        return Fail(error, "cannot read " + file->name);
    }
    std::vector<std::string> notes;
    ParseWrapperSettings(*settings, stream, &notes);
    stream.Close();
    for (const std::string& note : notes) {
        report->warnings.push_back(file->name + ": " + note);
    }
    return true;
}

// Every other file is copied as it is: it must open for reading now, not halfway through the output.
bool CheckReadable(const std::string& folder, const std::vector<PackageFile>& files, std::string* error) {
    for (const PackageFile& file : files) {
        std::string start;
        if (!ReadStart(folder + "/" + file.name, 1, &start, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckWrapperProgram(const std::string& program, ProgramTarget* target, std::vector<std::string>* warnings,
                         std::string* error) {
    std::string bytes;
    std::ifstream probe(program, std::ios::binary | std::ios::ate);
    const auto size = static_cast<uint64_t>(std::max<std::streamoff>(probe.tellg(), 0));
    if (!ReadWhole(program, {program, size}, &bytes, error)) {
        return false;
    }
    ElfHeader header;
    if (!ReadElfHeader(bytes, &header)) {
        return Fail(error, program + " is not the wrapper program (build the parcelo target)");
    }
    // A wrapper program cut short would crash at the start of every package made of it; the
    // package's checks cover the program as it was copied, cut or not.
    std::string cut;
    const ElfFit fit = FitElfParts(
        bytes, bytes.size(),
        [&bytes](uint64_t offset, uint64_t n) {
            return offset <= bytes.size() ? bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(n))
                                          : std::string();
        },
        &cut);
    if (fit != ElfFit::Whole) {
        return Fail(error,
                    program + " is " +
                        (fit == ElfFit::Cut ? "cut short: " + cut : "damaged: its program headers cannot be read") +
                        "; build the parcelo target again, or copy it whole");
    }
    if (bytes.find(kWrapperMark) == std::string::npos) {
        return Fail(error, program + " is not the wrapper program (build the parcelo target)");
    }
    // The tool carries the wrapper's readers, and so its texts, too.
    if (bytes.find(kToolMark) != std::string::npos) {
        return Fail(error,
                    program + " is make-wrapper itself, not the wrapper program (pack the parcelo built beside it)");
    }
    if (bytes.size() >= kZipLiteTrailerSize && le::Get32(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() -
                                                         kZipLiteTrailerSize) == kZipLiteTrailerMagic) {
        return Fail(error, program + " already carries a package: wrap the plain program");
    }
    // The checks this tool writes hold the program part; a wrapper that cannot read them would call
    // every package damaged.
    if (bytes.find(kProgramCheckedLine) == std::string::npos) {
        return Fail(error, program +
                               " is an older wrapper program, whose checks do not cover the program itself: it "
                               "would report every package this tool makes as damaged; build the parcelo target "
                               "from the same source as this tool");
    }
    *target = {header.elfClass, header.byteOrder, header.machine};
    for (const char* runtime : {"__asan_init", "__ubsan_handle_", "__tsan_init", "__msan_init"}) {
        if (bytes.find(runtime) != std::string::npos) {
            warnings->push_back(program +
                                " is built with sanitizers: it is large and slow, and a player's machine may lack "
                                "their libraries; pack the release build");
            break;
        }
    }
    if (HasSymbolTable(bytes)) {
        warnings->push_back(program +
                            " is not stripped: strip it before wrapping (stripping a wrapped file cuts off "
                            "its package)");
    }
    return true;
}

bool CheckPackage(const std::string& folder, const std::vector<PackageFile>& files, const ProgramTarget& target,
                  PackageReport* report, std::string* error) {
    if (files.empty()) {
        return Fail(error, "the folder " + folder + " is empty");
    }
    CWrapperSettings settings;
    if (!CheckInstaller(folder, files, target, report, error) ||
        !CheckSettings(folder, files, &settings, report, error)) {
        return false;
    }
    const PackageFile* jpeg = Find(files, "splash.jpg");
    const PackageFile* bmp = Find(files, "splash.bmp");
    if ((jpeg != nullptr && !CheckPicture(folder, *jpeg, true, settings, report, error)) ||
        (bmp != nullptr && !CheckPicture(folder, *bmp, false, settings, report, error))) {
        return false;
    }
    if (jpeg != nullptr && bmp != nullptr) {
        report->warnings.push_back(bmp->name + " is not shown: " + jpeg->name + " comes first");
    }
    if (Find(files, "Channel.dat") == nullptr) {
        report->warnings.push_back("no Channel.dat: no partner file is installed");
    }
    return CheckReadable(folder, files, error);
}

}  // namespace ziplite
