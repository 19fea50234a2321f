#pragma once
// The video grid's control file, registered as the program registers it at start.

#include "../../ui/tests/RegisterControlFile.h"

inline void RegisterGridControl() { RegisterControlFile(L"Panelux.ocx"); }
