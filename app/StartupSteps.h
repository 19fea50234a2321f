#pragma once
// The start-up's visible steps: the splash texts and the registration of the two ActiveX
// control files.

#include "win/Types.h"

// Steps 0..9: the step's translated text on the splash and one tenth more progress. Other step
// numbers do nothing.
void ShowSplashStep(int step);

// Loads the control file and calls its "DllRegisterServer"; a file that cannot be loaded, has no
// such entry or whose entry fails is reported in a message box. True when registered.
bool RegisterOcxFile(const wchar_t* path);
