// File searches over the disk (Windows find-pattern rules) and the mounted archives.
#include "engine/core/FileSearch.h"

#include <cstring>
#include <string>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/LocalizedString.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace {

// Caption of the fatal report that IllegalFileName raises for either name error below.
CLocalizedString g_illegalNameCaption("Illegal file name", "Caption of the error shown for a bad data file name");
// IllegalFileName replaces the %d with the longest allowed length; the text is never passed to a
// format call.
CLocalizedString g_nameTooLong(" is an illegal file name because it is more than %d characters long",
                               "Follows a quoted file name; %d is the longest name allowed");
CLocalizedString g_nameHasTilde(" is an illegal file name because it contains a tilde character",
                                "Follows a quoted file name");

// The quoted name, then the explanation. The explanation is never used as a format, so a translation
// holding other "%" sequences cannot misread the arguments.
[[noreturn]] void IllegalFileName(const char* name, const CString& explanation, int limit = 0) {
    CString text;
    text.Format("\"%s\"", name);
    CString tail = explanation;
    CString number;
    // With limit 63, the first "%d" of the explanation becomes "63". The tilde message has no "%d"
    // and ignores the default 0.
    number.SetInt(limit, 10);
    tail.ReplaceFirst("%d", number);
    text += tail;
    // This call never returns, so no search goes on past a bad name.
    platform::FatalExit(g_illegalNameCaption, text);
}

bool EndsWithSeparator(const std::string& text) { return !text.empty() && (text.back() == '/' || text.back() == '\\'); }

// The text up to and including the last "/" or "\", empty when there is none.
std::string FolderPart(const std::string& text) {
    const size_t cut = text.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
}

}  // namespace

// ---- CFileSearchSpec --------------------------------------------------------------------------------

void CFileSearchSpec::AddExtension(const char* extension) {
    // Only kMaxExtensions (5) fit. Later calls change nothing and report nothing.
    if (extensionCount >= kMaxExtensions) {
        return;
    }
    // One leading dot is dropped, so ".txt" and "txt" both lead to the pattern "*.txt".
    if (extension != nullptr && *extension == '.') {
        ++extension;
    }
    extensions[extensionCount++] = extension;
}

void CFileSearchSpec::ClearExtensions() {
    for (CString& extension : extensions) {
        extension.Empty();
    }
    extensionCount = 0;
}

void CFileSearchSpec::SetFolderAndExtension(const char* text, const char* extension) {
    // Prefix and extension list are reset, while the sub-folder mode and the bare-name setting are
    // kept.
    kind = kSearchFiles;
    folder = text;
    namePrefix.Empty();
    ClearExtensions();
    AddExtension(extension);
}

void CFileSearchSpec::SetFoldersOnly(const char* text, bool dashPrefix) {
    kind = kSearchFolders;
    folder = text;
    namePrefix = dashPrefix ? "-" : "";
    ClearExtensions();
    // One empty extension makes FindDiskFiles run exactly one pattern, ending in "*.*".
    AddExtension("");
}

// ---- Sinks ------------------------------------------------------------------------------------------

bool CFileSearchSink::AddIfNew(const char* name, const CFoundFileValue& value) {
    // Disk results are reported before archive results, so for sinks whose Contains compares
    // names, a disk name hides an archive name that differs only in case.
    if (Contains(name)) {
        return false;
    }
    Add(name, value);
    return true;
}

void CFileSlotSink::Add(const char* name, const CFoundFileValue&) {
    if (count >= maxCount || slots == nullptr) {
        return;
    }
    const size_t length = std::strlen(name);
    // A slot holds the name and its terminator, so with slotSize 64 a 63-character name fits and a
    // 64-character one ends the program. A zero slotSize also ends it, before slotSize - 1 could
    // wrap.
    if (slotSize == 0 || length > slotSize - 1) {
        IllegalFileName(name, g_nameTooLong.GetText(), static_cast<int>(slotSize) - 1);
    }
    // Slot i starts at i * slotSize, and the terminator is copied with the name.
    std::memcpy(slots + static_cast<size_t>(count) * slotSize, name, length + 1);
    ++count;
}

bool CFileSlotSink::Contains(const char* name) const {
    for (uint32_t i = 0; i < count; ++i) {
        // This is a linear scan, so listing n names costs on the order of n squared comparisons.
        if (CompareNoCase(slots + static_cast<size_t>(i) * slotSize, name) == 0) {
            return true;
        }
    }
    return false;
}

void CFoundFileList::Add(const char* name, const CFoundFileValue& value) {
    records.push_back(Record{CString(name), value.size, value.writeTime});
}

bool CFoundFileList::Contains(const char* name) const {
    for (const Record& record : records) {
        if (record.name.CompareTextNoCase(name) == 0) {
            return true;
        }
    }
    return false;
}

uint32_t CFoundFileList::Fill(const CFileSearchSpec& spec) {
    records.clear();
    return FindFiles(this, spec, 0);
}

// ---- Searches ---------------------------------------------------------------------------------------

uint32_t FindFiles(CFileSearchSink* sink, const CFileSearchSpec& spec, uint32_t openFlags) {
    if (sink == nullptr) {
        return 0;
    }
    CFileSearchSpec diskSpec = spec;
    uint32_t baseLength = 0;
    if ((openFlags & kOpenLiteral) == 0) {
        // The data folder with the "/" that joining puts after it, cut from every relative name.
        CString folder = GetDataFolder();
        folder.AppendPath("");
        // For data folder "C:/Game" the joined text is "C:/Game/" and baseLength is 8, so
        // "C:/Game/maps/a.txt" is reported as "maps/a.txt". With kOpenLiteral, baseLength stays 0.
        baseLength = folder.GetLength();
        folder.Append(spec.GetFolder());
        diskSpec.SetFolder(folder);
    }
    FindDiskFiles(sink, diskSpec, baseLength);
    // The archives get the caller's unprefixed spec, and they are listed after the disk so
    // AddIfNew keeps disk entries.
    if (AreArchivesMounted()) {
        CArchiveManager::Get()->ListFiles(sink, spec);
    }
    return sink->GetCount();
}

void FindDiskFiles(CFileSearchSink* sink, const CFileSearchSpec& spec, uint32_t baseLength) {
    const std::string folder = spec.GetFolder();
    const std::string directory = FolderPart(folder);
    // Everything in the directory past the data folder. It is empty when the directory is no
    // longer than baseLength.
    const std::string relativeFolder = baseLength < directory.size() ? directory.substr(baseLength) : std::string();
    const bool wantFolders = spec.WantsFolders();

    for (uint32_t i = 0; i < spec.GetExtensionCount(); ++i) {
        const CString& extension = spec.GetExtension(i);
        // One pattern per extension: folder "C:/Game/maps/", prefix "-" and extension "txt" give
        // "C:/Game/maps/-*.txt".
        std::string pattern = folder;
        if (!folder.empty() && !EndsWithSeparator(folder)) {
            pattern += '/';
        }
        pattern += spec.GetNamePrefix();
        pattern += "*.";
        pattern += extension.IsEmpty() ? "*" : extension.GetText();
        for (const platform::FindEntry& entry : platform::FindEntries(pattern)) {
            // Entries of the unwanted kind are skipped, as are names starting with ".", which
            // covers "." and "..".
            if (entry.isFolder != wantFolders || entry.name[0] == '.') {
                continue;
            }
            if (entry.name.find('~') != std::string::npos) {
                IllegalFileName(entry.name.c_str(), g_nameHasTilde.GetText());
            }
            // Bare names drop the folder; otherwise the relative folder goes in front, as in
            // "maps/a.txt".
            const std::string name = spec.GetBareNames() != 0 ? entry.name : relativeFolder + entry.name;
            CFoundFileValue value;
            if (!entry.isFolder) {
                value.size = static_cast<uint32_t>(entry.size);
                value.writeTime = entry.writeTime;
            }
            sink->AddIfNew(name.c_str(), value);
        }
    }

    const int32_t mode = spec.GetRecursive();
    // kSearchFolderOnly, and any other value, stops after the folder itself.
    if (mode != kSearchAllSubfolders && mode != kSearchSkipDashFolders) {
        return;
    }
    const bool zipSearch =
        !wantFolders && spec.GetExtensionCount() == 1 && spec.GetExtension(0).CompareTextNoCase("zip") == 0;
    // "*." finds only names without a dot, so folders with a dot in their names are never searched.
    for (const platform::FindEntry& entry : platform::FindEntries(directory + "*.")) {
        if (!entry.isFolder || entry.name[0] == '.' || (mode == kSearchSkipDashFolders && entry.name[0] == '-') ||
            (zipSearch && CompareNoCase(entry.name.c_str(), "cache") == 0)) {
            continue;
        }
        // The copy keeps extensions, prefix, kind and mode, and baseLength is passed on, so deeper
        // names stay relative to the data folder.
        CFileSearchSpec sub = spec;
        sub.SetFolder((directory + entry.name + "/").c_str());
        FindDiskFiles(sink, sub, baseLength);
    }
}

uint32_t ListFiles(const CFileSearchSpec& spec, char* slots, uint32_t slotSize, uint32_t maxCount, uint32_t openFlags) {
    CFileSlotSink sink(slots, slotSize, maxCount);
    return FindFiles(&sink, spec, openFlags);
}

uint32_t CountFiles(const CFileSearchSpec& spec, uint32_t openFlags) {
    // Its Contains is always false, so duplicates between disk and archives are counted too.
    CFileCountSink sink;
    return FindFiles(&sink, spec, openFlags);
}
