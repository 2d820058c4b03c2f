// Message boxes (OK button) and the desktop around the game window.
#pragma once

void ShowMessageBox(const char* caption, const char* text);
void ShowPlainMessageBox(const char* caption, const char* text);
void BringDesktopToFront();
void PostCloseMessage();
int GetDesktopBitDepth();
