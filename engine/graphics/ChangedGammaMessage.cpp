// The gamma message and its type id.
#include "engine/graphics/ChangedGammaMessage.h"

#include "engine/core/SystemHelpers.h"

int CChangedGammaMessage::GetTypeId() {
    static const int id = FindOrAddMessageName("CChangedGammaMessage");
    return id;
}

namespace {

// The id is registered during start-up, before any message is sent.
[[maybe_unused]] const int g_registeredTypeId = CChangedGammaMessage::GetTypeId();

}  // namespace

CChangedGammaMessage::CChangedGammaMessage(float newValue) : typeId(GetTypeId()), value(newValue) {}
