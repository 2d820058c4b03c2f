// The Internet connection state the connect dialog watches. The one client is made beside its class,
// in WinInetClient.cpp.
#include "shell/online/InternetClient.h"

namespace {

// Main thread only: transfers report their end through the client's polls.
bool connectedFlag = false;
bool connectionLostFlag = false;

}  // namespace

void SetInternetConnectionFailed() {
    connectedFlag = false;
    connectionLostFlag = true;
}

void SetInternetConnectionWorking() {
    connectedFlag = true;
    connectionLostFlag = false;
}

bool IsInternetConnected() { return connectedFlag; }

void SetInternetConnected(bool connected) { connectedFlag = connected; }

bool IsInternetConnectionLost() { return connectionLostFlag; }

void SetInternetConnectionLost(bool lost) { connectionLostFlag = lost; }
