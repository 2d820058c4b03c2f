// Whether the computer is online, and dialling a connection, as the connect dialog asks.
#pragma once

#include <cstdint>

namespace platform {

// Kinds of connection, with the flags the desktop's Internet library gives them.
enum NetworkConnectionFlags : uint32_t {
    NetworkModem = 1,
    NetworkLan = 2,
    NetworkProxy = 4,
    NetworkModemBusy = 8,
};

// False when the state cannot be told. There is no dial-up here: the computer counts as online
// over its network (NetworkLan), and the transfers themselves report a connection that fails.
bool GetNetworkConnectedState(bool* connected, uint32_t* flags);
// No dial-up: false.
bool CanAutodial();
// No dial-up: does nothing and reports false.
bool Autodial();

}  // namespace platform
