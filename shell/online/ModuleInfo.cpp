// Installed module descriptions and their list.
#include "shell/online/ModuleInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/FileBuf.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/SystemHelpers.h"
#include "engine/core/TextHelpers.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/ObjectProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/object/StringProperties.h"
#include "engine/object/TextLines.h"

CAROMBLE_REGISTER_CLASS(CModuleInfo, CObject, 0.0f)

void CModuleInfo::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // The default values given here are what a module description keeps when its file leaves a
    // property out.
    d->AddProperty(std::make_unique<CStringProperty>("Module Display Name", FieldOf(&CModuleInfo::displayName), 0,
                                                     "The Game", nullptr));
    d->AddProperty(
        std::make_unique<CUIntProperty>("Build Number", FieldOf(&CModuleInfo::buildNumber), 0, 1, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CStringProperty>("Display Version Number", FieldOf(&CModuleInfo::displayVersion), 0,
                                                     "1.0", nullptr));
}

namespace {

const CLocalizedString kDefaultDownloadUrl("https://updates.caromble.example/modules/game.zip", "Download URL");

}  // namespace

const char* GetDefaultDownloadUrl() { return kDefaultDownloadUrl.GetText().GetText(); }

CAROMBLE_REGISTER_CLASS(CModuleVersionInfo, CObject, 0.0f)

void CModuleVersionInfo::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CCStringProperty>("Module Name", FieldOf(&CModuleVersionInfo::moduleName), 0,
                                                      "game", nullptr));
    // The property's default is the English address, while GetDefaultDownloadUrl returns the
    // localized text.
    d->AddProperty(std::make_unique<CCStringProperty>("Download URL", FieldOf(&CModuleVersionInfo::downloadUrl), 0,
                                                      kDefaultDownloadUrl.GetEnglish(), nullptr));
    d->AddProperty(
        std::make_unique<CEmbeddedObjectProperty>("Module Info", FieldOf(&CModuleVersionInfo::moduleInfo), 0));
}

CAROMBLE_REGISTER_CLASS(CDownloadableModuleList, CObject, 0.0f)

void CDownloadableModuleList::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CCStringProperty>(
        "Last Updated Date", FieldOf(&CDownloadableModuleList::lastUpdated), 0, "Sep 26, 2001", nullptr));
    // The array property fills the count, the capacity and the element pointer together, one
    // CModuleVersionInfo per element.
    d->AddProperty(
        std::make_unique<CObjectArrayProperty>("Version Info",
                                               CArrayFields{FieldOf(&CDownloadableModuleList::versionInfoCount),
                                                            FieldOf(&CDownloadableModuleList::versionInfoCapacity),
                                                            FieldOf(&CDownloadableModuleList::versionInfo)},
                                               CModuleVersionInfo::GetStaticClassDescriptor(), 0, nullptr));
}

CAROMBLE_RESOURCE_LIST(GetModuleInfoList, CModuleInfo, "modinfo", nullptr)

int FillModuleInfoList() { return GetModuleInfoList().Init("Module Info", "Resources", 0); }

// The game module's build number and version text always come from the running build, replacing
// whatever its description file held; without a module of that name nothing changes.
void ApplyGameModuleVersion() {
    CModuleInfo* game = GetModuleInfoList().GetItemByName(kGameModuleName);
    if (game == nullptr) {
        return;
    }
    game->buildNumber = static_cast<uint32_t>(GetBuildNumber());
    GetVersionBuildText(&game->displayVersion);
}

namespace {

// The longest line the reply may hold, well inside the reader's line buffer.
constexpr size_t kLongestReplyLine = kTextLineSize - 24;

// The reply as the object reader takes it: up to the reply limit or a 0 byte, one line per text
// line with its leading blanks skipped and blank lines dropped (an array's "{" is whatever line
// comes next), ending before a line with a control character or one too long for the reader.
// False when the text ends before the reply does.
bool ReplyText(const char* bytes, size_t size, std::string* text) {
    // A reply longer than the limit is cut to the limit and can then only yield false.
    const bool whole = size <= kModuleListReplyLimit;
    size = std::min<size_t>(size, kModuleListReplyLimit);
    size_t start = 0;
    // The loop runs to i == size so that a last line without a line break is still taken; bytes[i]
    // is read only while i < size.
    for (size_t i = 0; i <= size; ++i) {
        const bool end = i == size || bytes[i] == '\0';
        if (!end && bytes[i] != '\n' && bytes[i] != '\r') {
            continue;
        }
        // A "\r\n" pair yields an empty line between its two bytes, which is dropped below.
        std::string_view line(bytes + start, i - start);
        // For a line of blanks only find_first_not_of returns npos, so min removes the whole line.
        line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        start = i + 1;
        // A line of kLongestReplyLine characters or more, or one holding a control character other
        // than a tab, stops the text; the lines kept before it stay in text.
        const bool bad = line.size() >= kLongestReplyLine || std::ranges::any_of(line, [](char c) {
                             return static_cast<unsigned char>(c) < 0x20 && c != '\t';
                         });
        if (bad) {
            return false;
        }
        if (!line.empty()) {
            // Every kept line ends with "\r\n" in the text handed to the object reader.
            text->append(line).append("\r\n");
        }
        if (end) {
            // A 0 byte before the end gives false: with size 10 and a 0 at index 6, text holds the
            // lines before index 6 and the result is false.
            return whole && i == size;
        }
    }
    return whole;
}

void CutText(char* text, uint32_t limit) {
    // Cut in place by writing a terminator: "abcdef" with limit 3 becomes "abc".
    if (text != nullptr && std::strlen(text) > limit) {
        text[limit] = '\0';
    }
}

void CutText(CString* text, uint32_t limit) {
    if (text->GetLength() > limit) {
        *text = text->Left(limit);
    }
}

}  // namespace

bool ReadDownloadableModuleList(const char* bytes, size_t size, CDownloadableModuleList* list) {
    // Reset first so a failed or partial read never keeps values from an earlier list.
    list->ResetProperties();
    if (bytes == nullptr) {
        return false;
    }
    std::string text;
    const bool whole = ReplyText(bytes, size, &text);
    CObjectFileStream stream;
    stream.StopAtDamage(kModuleListMaxModules);
    // The cleaned text is written into a memory stream and rewound to its start, so the object
    // reader parses it as if it came from a file.
    bool read = stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    if (read) {
        (void)stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        (void)stream.Seek(0);
        read = list->ReadFromStream(stream);
    }
    // Cutting runs even after a failed read, on whatever fields were filled.
    CutText(list->lastUpdated, kModuleListMaxText);
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        CModuleVersionInfo& module = list->GetModule(i);
        CutText(module.moduleName, kModuleListMaxText);
        CutText(module.downloadUrl, kModuleListMaxAddress);
        CutText(&module.moduleInfo.displayName, kModuleListMaxText);
        CutText(&module.moduleInfo.displayVersion, kModuleListMaxText);
    }
    // True only when the object reader succeeded and the whole reply passed ReplyText.
    return read && whole;
}
