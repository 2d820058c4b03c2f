// The message pump of the game window. The window lives in the application, above every engine
// layer; it sets the pump at start, and the layers below call PumpMessages while they wait.
#pragma once

using MessagePumpFunction = void (*)();

// Makes pump the one PumpMessages runs; null leaves PumpMessages doing nothing.
void SetMessagePump(MessagePumpFunction pump);

// Removes and handles every waiting window message; a nested call returns at once.
void PumpMessages();
