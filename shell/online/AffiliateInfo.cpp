// The distribution partner's values, read once per run.
#include "shell/online/AffiliateInfo.h"

#include "engine/core/FileStream.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/Settings.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/StringProperties.h"

CAROMBLE_REGISTER_CLASS(CAffiliateInfo, CObject, 0.0f)

void CAffiliateInfo::BuildPropertyList() {
    // Each property registered here is filled from the matching line of the affiliate text file
    // when LoadFromTextFile reads it; identifier defaults to 0 and name to an empty text.
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CUIntProperty>("Affiliate Identifier Number", FieldOf(&CAffiliateInfo::identifier),
                                                   0, 0, nullptr, 0, 0));
    d->AddProperty(
        std::make_unique<CCStringProperty>("Affiliate Name", FieldOf(&CAffiliateInfo::name), 0, "", nullptr));
}

namespace {

const CLocalizedString kDistributedBy("Distributed by", nullptr);

struct ChannelInfo {
    bool read = false;
    uint32_t identifier = 0;
    CString name;
    CString distributedBy;
};

// A function-local static keeps one record for the whole run, shared by ReadChannelInfo, both
// getters and the test reset.
ChannelInfo& GetChannelInfo() {
    static ChannelInfo info;
    return info;
}

}  // namespace

void ReadChannelInfo() {
    ChannelInfo& info = GetChannelInfo();
    if (info.read) {
        return;
    }
    // The flag is set before anything is read, so a run with neither registry values nor a
    // readable file still reads only once and keeps 0 and an empty name.
    info.read = true;
    bool idFound = false;
    bool nameFound = false;
    uint32_t identifier = static_cast<uint32_t>(RegReadDword(kAffiliateKeyPath, "ChannelID", &idFound));
    CString name = RegReadString(kAffiliateKeyPath, "ChannelName", &nameFound);
    // Each value falls back to the file on its own: an identifier found in the registry stays even
    // when the name comes from the file, and the file is opened only when at least one value is
    // missing.
    if (!idFound || !nameFound) {
        CAffiliateInfo file;
        // A file that cannot be read leaves the defaults.
        (void)file.LoadFromTextFile(kAffiliateFileName, kOpenWholeFile);
        if (!idFound) {
            identifier = file.identifier;
        }
        if (!nameFound) {
            // The file's name is null when the file gave none, which becomes an empty name.
            name = file.name != nullptr ? file.name : "";
        }
    }
    info.identifier = identifier;
    // The name is shown in one dialog row.
    info.name = name.GetLength() > kAffiliateNameMaxLength ? name.Left(kAffiliateNameMaxLength) : name;
    info.distributedBy.Empty();
    // For the name Arcade the text becomes "Distributed by Arcade" in English; an empty name
    // leaves the text empty.
    if (info.name.IsNotEmpty()) {
        info.distributedBy = kDistributedBy.GetText();
        info.distributedBy += " ";
        info.distributedBy += info.name;
    }
}

uint32_t GetChannelId() {
    ReadChannelInfo();
    return GetChannelInfo().identifier;
}

CString GetDistributedByText() {
    ReadChannelInfo();
    return GetChannelInfo().distributedBy;
}

void ResetChannelInfoForTests() { GetChannelInfo() = ChannelInfo(); }
