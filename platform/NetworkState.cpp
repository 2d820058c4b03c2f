/*
 * Reports the computer as online over its network (NetworkLan) and offers no dial-up.
 */
#include "platform/NetworkState.h"

namespace platform {

bool GetNetworkConnectedState(bool* connected, uint32_t* flags) {
    if (connected != nullptr) {
        *connected = true;
    }
    if (flags != nullptr) {
        *flags = NetworkLan;
    }
    return true;
}

bool CanAutodial() { return false; }

bool Autodial() { return false; }

}  // namespace platform
