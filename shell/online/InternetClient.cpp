// The Internet connection state the connect dialog watches, and the one client.
#include "shell/online/InternetClient.h"

#include "shell/online/WinInetClient.h"

namespace {

// Main thread only: transfers report their end through the client's polls.
bool connectedFlag = false;
bool connectionLostFlag = false;
CInternetClient* clientForTests = nullptr;

}  // namespace

CInternetClient* GetInternetClient() {
    if (clientForTests != nullptr) {
        return clientForTests;
    }
    return &GetWinInetClient();
}

void SetInternetClientForTests(CInternetClient* client) { clientForTests = client; }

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
