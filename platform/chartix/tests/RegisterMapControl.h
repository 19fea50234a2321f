#pragma once
// The map's control file, registered as the program registers it at start.

#include "../../ui/tests/RegisterControlFile.h"

inline void RegisterMapControl() { RegisterControlFile(L"Chartix.ocx"); }
