#pragma once
// The outside splash-screen library as the program links it: one captionless window over the
// middle of the primary monitor showing the splash picture, the current step text and a progress
// bar. Every call is made on the GUI thread.

#include "win/Gdi.h"
#include "win/Types.h"

// Called whenever the splash has repainted itself, so that the program may look at its own
// messages during a long start; its result is not used.
using SplashMessageCallbackFunc = int (*)();

void RegisterMessageCallback(SplashMessageCallbackFunc callback);
// Copies the picture; x and y are its offset inside the window. 0 on success, -1 for a null or
// unreadable bitmap.
int SetSplashLogBmp(HBITMAP bitmap, int x, int y);
// The three pieces of the progress bar (copied); without them the bar is drawn flat.
int SetSplashProgressBmp(HBITMAP left, HBITMAP middle, HBITMAP right);
// Shows the window; -1 without a picture or when the window cannot be made.
int ShowSplash();
void CloseSplash();
// The step text, 8-bit (UTF-8 here), shown at once.
void SetSplashText(const char* text);
// Advances the bar by percent (each start-up step adds its share); the bar stops at 100.
void SetSplashProgress(int percent);
// The font of the step text, for a start that has its face found meanwhile.
LOGFONTW SplashTextFont();

// Inspection for tests and screenshots: the splash window (null while closed), its text and its
// progress in percent.
HWND GetSplashWindow();
const wchar_t* GetSplashText();
int GetSplashProgress();
