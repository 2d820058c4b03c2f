// Localisation table: the "Local.txt" reader, the sorted pairs and the lookup.
#include "engine/core/LocalizationTable.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/GrowArray.h"
#include "engine/core/LocalizedString.h"

namespace {

constexpr std::string_view kEnglishPrefix = "ENGLISH: ";
constexpr size_t kLocalizedPrefixLength = 11;  // "LOCALIZED: ", skipped unchecked
constexpr std::string_view kEndMark = "[END]";
// Larger files are refused as unreadable rather than read whole into memory.
constexpr int32_t kMaxFileBytes = 64 * 1024 * 1024;

struct Table {
    CString fileName;
    std::vector<CStringPair> pairs;
};

// Created on first use and freed at exit, after every string that used it.
Table& TheTable() {
    static Table table;
    return table;
}

bool HoldsEndMark(std::string_view text) { return text.find(kEndMark) != std::string_view::npos; }

// Splits the file into lines; CR, LF, CR LF and LF CR each end one line, and a last line without a
// line end counts too.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        lines.push_back(bytes.substr(start, end - start));
        if (end < bytes.size()) {
            const char c = bytes[end++];
            if (end < bytes.size() && (bytes[end] == '\r' || bytes[end] == '\n') && bytes[end] != c) {
                ++end;
            }
        }
        start = end;
    }
    return lines;
}

// Appends the following lines, each after a line feed, up to and including the first that holds
// "[END]"; false when the lines run out first.
bool TakeUntilEndMark(const std::vector<std::string_view>& lines, size_t* next, std::string* value) {
    while (*next < lines.size()) {
        const std::string_view line = lines[(*next)++];
        value->push_back('\n');
        value->append(line);
        if (HoldsEndMark(line)) {
            return true;
        }
    }
    return false;
}

CString ToCString(const std::string& text) {
    CString result;
    result.SetText(text.data(), static_cast<uint32_t>(text.size()));
    return result;
}

bool KeyBefore(const CStringPair& a, const CStringPair& b) { return a.first.Compare(b.first) < 0; }

// The pairs in file order; the caller sorts them once.
void ParsePairs(std::string_view bytes, std::vector<CStringPair>* pairs) {
    const std::vector<std::string_view> lines = SplitLines(bytes);
    size_t next = 0;
    while (next < lines.size()) {
        const std::string_view line = lines[next++];
        if (line.substr(0, kEnglishPrefix.size()) != kEnglishPrefix) {
            continue;
        }
        std::string english(line.substr(kEnglishPrefix.size()));
        if (!HoldsEndMark(english) && !TakeUntilEndMark(lines, &next, &english)) {
            return;
        }
        // A mark at the very end closes the text; one followed by more keeps the commented form.
        const size_t mark = english.find(kEndMark);
        if (mark + kEndMark.size() == english.size()) {
            english.resize(mark);
        }
        if (next >= lines.size()) {
            return;
        }
        const std::string_view localizedLine = lines[next++];
        // A line shorter than the prefix has no value on it.
        std::string localized;
        if (localizedLine.size() > kLocalizedPrefixLength) {
            localized.assign(localizedLine.substr(kLocalizedPrefixLength));
        }
        if (!HoldsEndMark(localized)) {
            TakeUntilEndMark(lines, &next, &localized);  // the end of the file also ends the value
        }
        const size_t end = localized.find(kEndMark);
        if (end != std::string::npos) {
            localized.resize(end);
        }
        pairs->push_back(CStringPair{ToCString(english), ToCString(localized)});
    }
}

// The whole file, taken literally first and then by the data lookup.
bool ReadLocalizationFile(const char* fileName, std::string* bytes) {
    CFileStream stream;
    if (!stream.Open(fileName, kOpenRead | kOpenLiteral) && !stream.Open(fileName, kOpenRead)) {
        return false;
    }
    const int32_t size = stream.GetSize();
    if (size > kMaxFileBytes) {
        return false;
    }
    bytes->resize(size > 0 ? static_cast<size_t>(size) : 0);
    const uint32_t got = bytes->empty() ? 0 : stream.Read(bytes->data(), static_cast<uint32_t>(bytes->size()));
    bytes->resize(got);
    stream.Close();
    return true;
}

}  // namespace

bool CLocalizationTable::Load(const char* fileName, bool) {
    Table& table = TheTable();
    table.fileName = fileName;
    std::string bytes;
    if (fileName == nullptr || *fileName == 0 || !ReadLocalizationFile(fileName, &bytes)) {
        CLocalizedString::TranslateRegistered();
        return false;
    }
    // One stable sort: of equal keys the first in the file stays first, as with Add.
    std::vector<CStringPair> pairs;
    ParsePairs(bytes, &pairs);
    std::stable_sort(pairs.begin(), pairs.end(), KeyBefore);
    table.pairs = std::move(pairs);
    CLocalizedString::TranslateRegistered();
    return true;
}

CString CLocalizationTable::MakeKey(const CString& text, const char* comment) {
    if (comment == nullptr || *comment == 0) {
        return text;
    }
    CString key = text;
    key.Append("[END] (");
    key.Append(comment);
    key.Append(")");
    return key;
}

void CLocalizationTable::Lookup(CString* text, const char* comment, int) {
    const std::vector<CStringPair>& pairs = TheTable().pairs;
    if (text == nullptr || text->IsEmpty() || pairs.empty()) {
        return;
    }
    const CString key = MakeKey(*text, comment);
    int low = 0;
    int high = static_cast<int>(pairs.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = pairs[static_cast<size_t>(middle)].first.Compare(key);
        if (order == 0) {
            *text = pairs[static_cast<size_t>(middle)].second;
            return;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
}

void CLocalizationTable::Add(const CString& key, const CString& value) {
    std::vector<CStringPair>& pairs = TheTable().pairs;
    CStringPair pair{key, value};
    pairs.insert(std::upper_bound(pairs.begin(), pairs.end(), pair, KeyBefore), std::move(pair));
}

void CLocalizationTable::Clear() { TheTable().pairs.clear(); }

uint32_t CLocalizationTable::GetCount() { return static_cast<uint32_t>(TheTable().pairs.size()); }

const CStringPair& CLocalizationTable::GetPair(uint32_t i) { return TheTable().pairs.at(i); }

const CString& CLocalizationTable::GetFileName() { return TheTable().fileName; }
