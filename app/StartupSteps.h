#pragma once
// The start-up's visible steps: the splash texts and the registration of the two ActiveX
// control files.

#include "win/Types.h"

#include <string>

// Steps 0..9: the step's translated text on the splash and one tenth more progress. Other step
// numbers do nothing.
void ShowSplashStep(int step);

// Loads the control file and calls its "DllRegisterServer", on any thread. What to tell the
// operator when the file cannot be loaded, has no such entry or its entry fails; empty when the
// file's controls are registered.
std::wstring RegisterOcxFile(const wchar_t* path);
// Tells the operator in a message box what RegisterOcxFile gave; nothing for an empty text.
void ShowOcxFailure(const std::wstring& text);
