// Installed module descriptions and their list.
#include "shell/ModuleInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
    d->AddProperty(
        new CStringProperty("Module Display Name", FieldOf(&CModuleInfo::displayName), 0, "The Game", nullptr));
    d->AddProperty(new CUIntProperty("Build Number", FieldOf(&CModuleInfo::buildNumber), 0, 1, nullptr, 0, 0));
    d->AddProperty(
        new CStringProperty("Display Version Number", FieldOf(&CModuleInfo::displayVersion), 0, "1.0", nullptr));
}

namespace {

const CLocalizedString kDefaultDownloadUrl("https://updates.caromble.example/modules/game.zip", "Download URL");

}  // namespace

const char* GetDefaultDownloadUrl() { return kDefaultDownloadUrl.GetText().GetText(); }

CAROMBLE_REGISTER_CLASS(CModuleVersionInfo, CObject, 0.0f)

void CModuleVersionInfo::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(new CCStringProperty("Module Name", FieldOf(&CModuleVersionInfo::moduleName), 0, "game", nullptr));
    d->AddProperty(new CCStringProperty("Download URL", FieldOf(&CModuleVersionInfo::downloadUrl), 0,
                                        kDefaultDownloadUrl.GetEnglish(), nullptr));
    d->AddProperty(new CEmbeddedObjectProperty("Module Info", FieldOf(&CModuleVersionInfo::moduleInfo), 0));
}

CAROMBLE_REGISTER_CLASS(CDownloadableModuleList, CObject, 0.0f)

void CDownloadableModuleList::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(new CCStringProperty("Last Updated Date", FieldOf(&CDownloadableModuleList::lastUpdated), 0,
                                        "Sep 26, 2001", nullptr));
    d->AddProperty(new CObjectArrayProperty("Version Info",
                                            CArrayFields{FieldOf(&CDownloadableModuleList::versionInfoCount),
                                                         FieldOf(&CDownloadableModuleList::versionInfoCapacity),
                                                         FieldOf(&CDownloadableModuleList::versionInfo)},
                                            CModuleVersionInfo::GetStaticClassDescriptor(), 0, nullptr));
}

CAROMBLE_RESOURCE_LIST(GetModuleInfoList, CModuleInfo, "modinfo", nullptr)

int FillModuleInfoList() { return GetModuleInfoList().Init("Module Info", "Resources", 0); }

void ApplyGameModuleVersion() {
    CModuleInfo* game = GetModuleInfoList().GetItemByName(kGameModuleName);
    if (game == nullptr) {
        return;
    }
    game->buildNumber = static_cast<uint32_t>(GetBuildNumber());
    GetVersionBuildText(&game->displayVersion);
}

namespace {

// Where the reader stands in the list's text: the blocks it is inside.
enum class Block { List, Module, Description, Array };

// The reply as the reader should see it: one line per text line, blank lines dropped and leading
// blanks skipped (as the reader skips them), every line short enough for the reader's buffer. It
// ends before a line with a control character, an overlong line or a 0 byte. Then the lines are
// walked as the object reader walks them, and the text ends before the first line that would
// end the program there (a "{" inside a block where a property is expected) or before anything
// else the list does not hold; an "Item Count" is capped and so are the modules.
// Whether the reader takes the line as the class line of the block's object.
bool NamesClassOf(const std::string& line, Block block) {
    const CClassDescriptor* descriptor = block == Block::List     ? CDownloadableModuleList::GetStaticClassDescriptor()
                                         : block == Block::Module ? CModuleVersionInfo::GetStaticClassDescriptor()
                                                                  : CModuleInfo::GetStaticClassDescriptor();
    const CClassDescriptor* named = CClassRegistry::Get().FindClass(line.c_str());
    return named != nullptr && descriptor->IsDerivedFrom(named);
}

std::string SafeModuleListText(const char* bytes, size_t size, bool* whole) {
    *whole = true;
    if (size > kModuleListReplyLimit) {
        size = kModuleListReplyLimit;
        *whole = false;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        const bool end = i == size || bytes[i] == '\0';
        if (!end && bytes[i] != '\n' && bytes[i] != '\r') {
            continue;
        }
        std::string line(bytes + start, i - start);
        start = i + 1;
        const char* text = SkipBlanks(line.c_str());
        const std::string kept = text;
        bool bad = kept.size() >= kTextLineSize - 24;
        for (const char c : kept) {
            bad = bad || (static_cast<unsigned char>(c) < 0x20 && c != '\t');
        }
        if (bad) {
            *whole = false;
            break;
        }
        if (!IsBlankText(kept.c_str())) {
            lines.push_back(kept);
        }
        if (end) {
            *whole = *whole && i == size;
            break;
        }
    }

    std::vector<Block> open;
    // The block the next lines must open: a class line may come first, then "{".
    bool pending = true;
    bool pendingClassSeen = false;
    Block pendingBlock = Block::List;
    uint32_t modules = 0;
    std::string text;
    for (std::string& line : lines) {
        if (pending) {
            const bool isArray = pendingBlock == Block::Array;
            if (isArray || line == "{") {
                open.push_back(pendingBlock);  // the array takes any line as its "{"
                pending = false;
                text += line + "\r\n";
                continue;
            }
            if (!pendingClassSeen && NamesClassOf(line, pendingBlock)) {
                pendingClassSeen = true;  // a class line; any other line fails the object's read
                text += line + "\r\n";
                continue;
            }
            *whole = false;
            break;
        }
        if (open.empty()) {
            break;  // the list has been read
        }
        const Block block = open.back();
        if (line[0] == '}') {
            open.pop_back();
            text += line + "\r\n";
            if (open.empty()) {
                break;
            }
            continue;
        }
        if (line[0] == '{' && block != Block::Array) {
            *whole = false;
            break;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            text += line + "\r\n";  // not a property: passed over
            continue;
        }
        std::string name = line.substr(0, equals);
        if (block == Block::Array) {
            if (CompareNoCase(name.c_str(), "Item Count") == 0 || CompareNoCase(name.c_str(), "Array Count") == 0) {
                const int32_t count = ParseInt32(line.c_str() + equals + 1);
                line = name + "=" + std::to_string(count < 0 ? 0 : std::min<uint32_t>(count, kModuleListMaxModules));
            } else {
                if (++modules > kModuleListMaxModules) {
                    *whole = false;
                    break;
                }
                pending = true;
                pendingClassSeen = false;
                pendingBlock = Block::Module;
            }
            text += line + "\r\n";
            continue;
        }
        const size_t colons = name.find("::");
        if (colons != std::string::npos) {
            name = name.substr(colons + 2);
        }
        if (block == Block::List && CompareNoCase(name.c_str(), "Version Info") == 0) {
            pending = true;
            pendingClassSeen = false;
            pendingBlock = Block::Array;
        } else if (block == Block::Module && CompareNoCase(name.c_str(), "Module Info") == 0) {
            pending = true;
            pendingClassSeen = false;
            pendingBlock = Block::Description;
        }
        text += line + "\r\n";
    }
    if (pending || !open.empty()) {
        *whole = false;
    }
    return text;
}

void CutText(char* text, uint32_t limit) {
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
    list->ResetProperties();
    if (bytes == nullptr) {
        return false;
    }
    bool whole = true;
    const std::string text = SafeModuleListText(bytes, size, &whole);
    auto buffer = std::make_unique<CMemoryFileBuf>();
    CObjectFileStream stream;
    bool read = stream.AttachMemoryStream(std::move(buffer), kOpenCreate | kOpenWrite | kOpenRead);
    if (read) {
        (void)stream.Write(text.data(), static_cast<uint32_t>(text.size()));
        (void)stream.Seek(0);
        read = list->ReadFromStream(stream);
    }
    CutText(list->lastUpdated, kModuleListMaxText);
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        CModuleVersionInfo& module = list->GetModule(i);
        CutText(module.moduleName, kModuleListMaxText);
        CutText(module.downloadUrl, kModuleListMaxAddress);
        CutText(&module.moduleInfo.displayName, kModuleListMaxText);
        CutText(&module.moduleInfo.displayVersion, kModuleListMaxText);
    }
    return read && whole;
}
