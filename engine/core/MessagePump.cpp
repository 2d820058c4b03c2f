// The message pump hook.
#include "engine/core/MessagePump.h"

namespace {

MessagePumpFunction g_pump = nullptr;

}  // namespace

void SetMessagePump(MessagePumpFunction pump) { g_pump = pump; }

void PumpMessages() {
    if (g_pump != nullptr) {
        g_pump();
    }
}
