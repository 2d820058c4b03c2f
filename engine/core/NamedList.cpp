// Named lists: shared searches, the not-found report, record tables, static tables and the adapter.
#include "engine/core/NamedList.h"

#include <cstring>
#include <string>

#include "engine/core/FileUtilities.h"
#include "engine/core/WideText.h"
#include "platform/MessageBox.h"

// The source named in every not-found report; it starts empty, which the report shows as an
// unknown source, and callers set it through the returned reference.
CString& LastFileOpened() {
    static CString text;
    return text;
}

// A null path gives the empty string instead of being passed on.
const char* GetFileNamePartOf(const char* path) { return path != nullptr ? GetFileNamePart(path) : ""; }

namespace {

// Scans back to the last '/' or '\\' and keeps what follows, so "a/b\\c.txt" gives "c.txt"; a path
// with neither separator comes back whole.
CString FileNamePartOf(const CString& path) {
    const int length = static_cast<int>(path.GetLength());
    for (int i = length - 1; i >= 0; --i) {
        const uint32_t code = path.GetCharAt(i);
        if (code == '/' || code == '\\') {
            return path.Mid(i + 1);
        }
    }
    return path;
}

// A null on either side counts as different, even when both are null.
bool NamesEqual(const char* a, const char* b) { return a != nullptr && b != nullptr && CompareNoCase(a, b) == 0; }

// Report texts are narrow; a 16-bit name shows '?' for codes above 255.
std::string NarrowText(const CString& text) {
    if (!text.IsWide()) {
        return text.GetText();
    }
    // One narrow byte per character, so the length matches the wide text.
    std::string narrow(text.GetLength(), '\0');
    WideToNarrowN(narrow.data(), text.GetWideText(), text.GetLength());
    return narrow;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CNamedList

CNamedList::~CNamedList() = default;

// Returns the index when found; otherwise the name, narrowed, goes to FailNotFound, which ends in
// platform::FatalExit.
int CNamedList::FindOrFailString(const CString& name, int hint) const {
    const int index = FindString(name, hint);
    if (index >= 0) {
        return index;
    }
    FailNotFound(NarrowText(name).c_str());
}

int CNamedList::FindOrFail(const char* name, int hint) const {
    const int index = Find(name, hint);
    if (index >= 0) {
        return index;
    }
    FailNotFound(name != nullptr ? name : "");
}

uint32_t CNamedList::GetObjectMemorySize(int i) {
    // Lists of objects live above this layer and answer their objects' sizes themselves.
    return 0;
}

// Case-insensitive binary search, so the names must be in CompareNoCase order; a null entry
// compares as empty. With 7 names and no hint the first probe is 3, and if that name sorts before
// the one sought, low becomes 4 and the next probe is 5.
int CNamedList::BinarySearch(const char* name, int hint) const {
    if (name == nullptr) {
        return -1;
    }
    // A name starting with '!' always probes index 0 first, whatever hint was given.
    if (name[0] == '!') {
        hint = 0;
    }
    int low = 0;
    int high = GetCount() - 1;
    // Only the first probe uses the hint, and only when it lies in range; every later probe is the
    // midpoint of low and high.
    int probe = (hint >= 0 && hint <= high) ? hint : high / 2;
    while (high >= low) {
        const char* entry = GetName(probe);
        const int order = CompareNoCase(entry != nullptr ? entry : "", name);
        if (order == 0) {
            return probe;
        }
        if (order < 0) {
            low = probe + 1;
        } else {
            high = probe - 1;
        }
        probe = (low + high) / 2;
    }
    return -1;
}

// The same search on CString names, comparing through CString::CompareNoCase.
int CNamedList::BinarySearchString(const CString& name, int hint) const {
    if (name.GetChar(0) == '!') {
        hint = 0;
    }
    int low = 0;
    int high = GetCount() - 1;
    int probe = (hint >= 0 && hint <= high) ? hint : high / 2;
    while (high >= low) {
        const int order = GetNameString(probe).CompareNoCase(name);
        if (order == 0) {
            return probe;
        }
        if (order < 0) {
            low = probe + 1;
        } else {
            high = probe - 1;
        }
        probe = (low + high) / 2;
    }
    return -1;
}

// When the sorted search misses, a linear file-name match follows, so "data/x.txt" can still find
// an entry named "other/X.TXT".
int CNamedList::FindSorted(const char* name, int hint) const {
    const int index = BinarySearch(name, hint);
    return index >= 0 ? index : FindByFileName(name);
}

int CNamedList::FindSortedString(const CString& name, int hint) const {
    const int index = BinarySearchString(name, hint);
    return index >= 0 ? index : FindByFileNameString(name);
}

// Compares only the part after the last separator on both sides; the first match in list order
// wins.
int CNamedList::FindByFileName(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    const char* part = GetFileNamePartOf(name);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const char* entry = GetName(i);
        if (entry != nullptr && CompareNoCase(GetFileNamePartOf(entry), part) == 0) {
            return i;
        }
    }
    return -1;
}

int CNamedList::FindByFileNameString(const CString& name) const {
    const CString part = FileNamePartOf(name);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (FileNamePartOf(GetNameString(i)).CompareNoCase(part) == 0) {
            return i;
        }
    }
    return -1;
}

// The hint is tried first, then every whole name in order, and last the file-name parts.
int CNamedList::GenericFind(const char* name, int hint) const {
    if (name == nullptr) {
        return -1;
    }
    const int count = GetCount();
    if (hint >= 0 && hint < count && NamesEqual(GetName(hint), name)) {
        return hint;
    }
    for (int i = 0; i < count; ++i) {
        if (NamesEqual(GetName(i), name)) {
            return i;
        }
    }
    return FindByFileName(name);
}

// Builds the text: the item, where it should be, up to ten of the list's names, the source from
// LastFileOpened and two likely causes.
CString BuildNotFoundReport(const CNamedList& list, const char* name) {
    const char* item = name != nullptr ? name : "";
    CString report;
    report.Format(
        "The game is looking for some data or a file but can not find it.  "
        "The item we are looking for is \"%s\"",
        item);

    const char* listName = list.GetListName();
    const char* folderName = list.GetFolderName();
    const bool hasFolder = folderName != nullptr && folderName[0] != 0;
    if (listName != nullptr) {
        report.AppendFormat(" which should be in the \"%s\" list", listName);
        // The folder is named only when it differs from the list name, ignoring case.
        if (hasFolder && CompareNoCase(folderName, listName) != 0) {
            report.AppendFormat(" located in the \"%s\" folder", folderName);
        }
    } else if (hasFolder) {
        report.AppendFormat(" which should be in the \"%s\" folder", folderName);
    }

    const int count = list.GetCount();
    if (count > 0) {
        report.AppendFormat("\r\n\r\nThat list does contain the following items but \"%s\" is missing:", item);
        for (int i = 0; i < count; ++i) {
            // Names are numbered from 0; with 12 entries, entries 0 to 9 are listed and then "
            // ...".
            if (i == 10) {
                report += "\r\n ...";
                break;
            }
            const char* entry = list.GetName(i);
            report.AppendFormat("\r\n %d) %s", i, entry != nullptr ? entry : "");
        }
    } else {
        report += "\r\n\r\n***List contains no items*** ";
    }

    const std::string source = NarrowText(LastFileOpened());
    const char* from = source.c_str();
    // With no source known, from is the empty string in both explanations below.
    if (source.empty()) {
        report += "\r\n\r\nThe item was referenced by an unknown source";
    } else {
        report.AppendFormat("\r\n\r\nThe item was referenced by \"%s\"", from);
    }
    report += "\r\n\r\nThis could mean:";
    report.AppendFormat(
        "\r\n\r\n   A) You recently got a new file, some art or a new proram EXE, possible \"%s\", and the new "
        "file requires some other new file, \"%s\", to make them work.  You should be able to get these "
        "other files by doing a get.  It is also possable that someone else did not check these files in "
        "yet.  If doing a get doesn't fix the problem them find out who changed \"%s\" and ask them to add "
        "the new \"%s\" files.",
        from, item, from, item);
    report += "\r\n\r\n or";
    report.AppendFormat(
        "\r\n\r\n   B) You (or someone else) deleted \"%s\" but it is being used by \"%s\".  You need to "
        "un-delete \"%s\" or manually edit the text for \"%s\" to make it no longer reference \"%s\"",
        item, from, item, from, item);
    return report;
}

void CNamedList::FailNotFound(const char* name) const {
    const CString report = BuildNotFoundReport(*this, name);
    platform::FatalExit("Fatal Not Found Error", report.GetText());
}

// ---------------------------------------------------------------------------------------------
// CNamedRecordTable

CNamedRecordTable::CNamedRecordTable(bool isSorted, uint32_t size, int n, const void* table,
                                     const char* const* alternates) {
    Set(isSorted, size, n, table, alternates);
}

void CNamedRecordTable::Set(bool isSorted, uint32_t size, int n, const void* table, const char* const* alternates) {
    sorted = isSorted;
    recordSize = size;
    // A negative count is clamped to 0; size is the byte stride between records.
    count = n < 0 ? 0 : n;
    records = static_cast<const uint8_t*>(table);
    alternateNames = alternates;
}

const char* CNamedRecordTable::RecordName(int i) const {
    // Each record begins with its name, so record i starts i*recordSize bytes in: with size 16,
    // record 3 starts at byte 48.
    return reinterpret_cast<const char*>(records + static_cast<size_t>(i) * recordSize);
}

const char* CNamedRecordTable::GetName(int i) const {
    // Index count reaches the closing record, whose name is empty.
    if (records == nullptr || i < 0 || i > count) {
        return nullptr;
    }
    const char* name = RecordName(i);
    // An empty name gives null, the same as an index out of range.
    return name[0] != 0 ? name : nullptr;
}

CString CNamedRecordTable::GetNameString(int i) const { return CString(GetName(i)); }

const char* CNamedRecordTable::GetAlternateName(int i) const {
    if (alternateNames == nullptr || i < 0 || i >= count) {
        return nullptr;
    }
    // alternates runs parallel to the records, one entry per record index.
    return alternateNames[i];
}

// Wide names are narrowed first, showing '?' for codes above 255.
int CNamedRecordTable::FindString(const CString& name, int hint) const { return Find(NarrowText(name).c_str(), hint); }

int CNamedRecordTable::Find(const char* name, int hint) const {
    if (records == nullptr || name == nullptr) {
        return -1;
    }
    if (sorted) {
        return FindSorted(name, hint);
    }
    // The hint is compared by whole name before the scan.
    if (hint >= 0 && hint < count && CompareNoCase(RecordName(hint), name) == 0) {
        return hint;
    }
    // The scan stops at count or at the first record with an empty name, whichever comes first.
    for (int i = 0; i < count && RecordName(i)[0] != 0; ++i) {
        if (CompareNoCase(RecordName(i), name) == 0) {
            return i;
        }
    }
    return FindByFileName(name);
}

// ---------------------------------------------------------------------------------------------
// CStaticNameTable

CStaticNameTable::CStaticNameTable(const CStaticNameEntry* entries) : table(entries) {
    if (table == nullptr) {
        return;
    }
    // Entries are counted up to the first one whose name is null, which ends the table and is not
    // counted.
    while (table[count].name != nullptr) {
        ++count;
    }
}

const char* CStaticNameTable::GetName(int i) const {
    if (i < 0 || i >= count) {
        return nullptr;
    }
    return table[i].name;
}

CString CStaticNameTable::GetNameString(int i) const { return CString(GetName(i)); }

// Search order: the hint, every primary name, every alternate name, then file-name parts, so a
// primary match anywhere wins over an alternate.
int CStaticNameTable::Find(const char* name, int hint) const {
    if (name == nullptr) {
        return -1;
    }
    if (hint >= 0 && hint < count && CompareNoCase(table[hint].name, name) == 0) {
        return hint;
    }
    for (int i = 0; i < count; ++i) {
        if (CompareNoCase(table[i].name, name) == 0) {
            return i;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (table[i].alternateName != nullptr && CompareNoCase(table[i].alternateName, name) == 0) {
            return i;
        }
    }
    return FindByFileName(name);
}

// ---------------------------------------------------------------------------------------------
// Tree sources

CTreeSource::~CTreeSource() = default;

// Item -1 is the root and shows the list's name; any other item is an index into the list.
const char* CNamedListAdapter::GetItemText(TreeItem item) const {
    if (item == -1) {
        return list->GetListName();
    }
    return list->GetName(item);
}

// Only the root has children, one per list entry; entries are leaves.
int CNamedListAdapter::GetChildCount(TreeItem item) const { return item == -1 ? list->GetCount() : 0; }
