// The distribution partner: CAffiliateInfo as "Affiliate.txt" holds it, and the partner's
// identifier and "Distributed by" text, read once per run from the values the installer wrapper
// writes into the registry, with the file for a value the registry does not hold.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "engine/object/Object.h"

class CAffiliateInfo : public CObject {
    CAROMBLE_OBJECT_CLASS(CAffiliateInfo)

public:
    CAffiliateInfo() { ConstructOwnProperties(); }
    ~CAffiliateInfo() override { DestructOwnProperties(); }

    uint32_t identifier = 0;
    char* name = nullptr;  // heap text, owned through its property
};

// The registry key of the game's partner values ("SOFTWARE\QuillonArcade\2") and its values.
inline constexpr const char* kAffiliateKeyPath = "SOFTWARE\\QuillonArcade\\2";
inline constexpr const char* kAffiliateFileName = "Affiliate.txt";
// The most of the partner's name that is kept.
inline constexpr uint32_t kAffiliateNameMaxLength = 255;

// Reads the values at the first call of the run; later calls return at once.
void ReadChannelInfo();
uint32_t GetChannelId();
// "Distributed by", a blank and the partner's name; empty without a name.
CString GetDistributedByText();
// Forgets the values read, so that the next call reads again (for tests).
void ResetChannelInfoForTests();
