// The package checks, through the wrapper's settings reader and picture readers.
#include "tools/make-wrapper/PackageCheck.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/TextHelpers.h"
#include "wrapper/InstallerRun.h"
#include "wrapper/SplashImages.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteEntryList.h"
#include "wrapper/ZipLiteFormat.h"

namespace ziplite {
namespace {

// A text that only the wrapper program carries.
constexpr const char* kWrapperMark = "Couldn't open this file as a ZipLite archive.";

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

bool ReadWhole(const std::string& path, std::string* bytes, std::string* error) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(error, "cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "unreadable"));
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        return Fail(error, "cannot read " + path);
    }
    *bytes = all.str();
    return true;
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

bool CheckInstaller(const std::string& folder, const std::vector<PackageFile>& files, PackageReport* report,
                    std::string* error) {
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
    std::string bytes;
    if (!ReadWhole(folder + "/" + name, &bytes, error)) {
        return false;
    }
    if (bytes.empty()) {
        return Fail(error, "the installer " + name + " is empty");
    }
    if (bytes.compare(0, 2, "MZ") == 0) {
        return Fail(error, "the installer " + name +
                               " is a Windows program; the wrapper starts a Linux program or a \"#!\" script");
    }
    if (bytes.compare(0, 4,
                      "\x7f"
                      "ELF") != 0 &&
        bytes.compare(0, 2, "#!") != 0) {
        return Fail(error, "the installer " + name +
                               " is neither a Linux program nor a script starting with \"#!\": it cannot be started");
    }
    return true;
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

bool CheckPicture(const std::string& folder, const PackageFile& file, bool jpeg, PackageReport* report,
                  std::string* error) {
    std::string bytes;
    if (!ReadWhole(folder + "/" + file.name, &bytes, error)) {
        return false;
    }
    CFileStream stream;
    std::unique_ptr<CSplashBitmap> bitmap;
    if (Attach(bytes, stream)) {
        bitmap = jpeg ? JpegToDibSection(stream) : ReadBmpAsBitmap(stream);
        stream.Close();
    }
    if (bitmap == nullptr) {
        const std::string forms = jpeg ? "a colour baseline JPEG" : "an uncompressed BMP of 1, 4, 8 or 24 bits";
        return Fail(error, file.name + " cannot be shown by the wrapper" + PictureKind(bytes) + ": it reads " + forms +
                               " of at most " + std::to_string(kMaxSplashSide) + " pixels a side");
    }
    if (report->splash.empty()) {
        report->splash = file.name;
        report->splashWidth = bitmap->width;
        report->splashHeight = bitmap->height;
    }
    return true;
}

bool CheckSettings(const std::string& folder, const std::vector<PackageFile>& files, PackageReport* report,
                   std::string* error) {
    const PackageFile* file = Find(files, "settings.txt");
    if (file == nullptr) {
        report->warnings.push_back("no settings.txt: the wrapper keeps its defaults and records no partner");
        return true;
    }
    std::string bytes;
    if (!ReadWhole(folder + "/" + file->name, &bytes, error)) {
        return false;
    }
    CFileStream stream;
    if (!Attach(bytes, stream)) {
        return Fail(error, "cannot read " + file->name);
    }
    CWrapperSettings settings;
    std::vector<std::string> unknown;
    ParseWrapperSettings(settings, stream, &unknown);
    stream.Close();
    for (const std::string& key : unknown) {
        report->warnings.push_back(file->name + ": the wrapper does not know the key \"" + key +
                                   "\" and ignores the line");
    }
    return true;
}

}  // namespace

bool CheckWrapperProgram(const std::string& program, std::string* error) {
    std::string bytes;
    if (!ReadWhole(program, &bytes, error)) {
        return false;
    }
    if (bytes.compare(0, 4,
                      "\x7f"
                      "ELF") != 0 ||
        bytes.find(kWrapperMark) == std::string::npos) {
        return Fail(error, program + " is not the wrapper program (build the parcelo target)");
    }
    if (bytes.size() >= kZipLiteTrailerSize && le::Get32(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() -
                                                         kZipLiteTrailerSize) == kZipLiteTrailerMagic) {
        return Fail(error, program + " already carries a package: wrap the plain program");
    }
    return true;
}

bool CheckPackage(const std::string& folder, const std::vector<PackageFile>& files, PackageReport* report,
                  std::string* error) {
    if (files.empty()) {
        return Fail(error, "the folder " + folder + " is empty");
    }
    if (!CheckInstaller(folder, files, report, error) || !CheckSettings(folder, files, report, error)) {
        return false;
    }
    const PackageFile* jpeg = Find(files, "splash.jpg");
    const PackageFile* bmp = Find(files, "splash.bmp");
    if ((jpeg != nullptr && !CheckPicture(folder, *jpeg, true, report, error)) ||
        (bmp != nullptr && !CheckPicture(folder, *bmp, false, report, error))) {
        return false;
    }
    if (jpeg != nullptr && bmp != nullptr) {
        report->warnings.push_back(bmp->name + " is not shown: " + jpeg->name + " comes first");
    }
    if (Find(files, "Channel.dat") == nullptr) {
        report->warnings.push_back("no Channel.dat: no partner file is installed");
    }
    return true;
}

}  // namespace ziplite
