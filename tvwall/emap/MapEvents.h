#pragma once
// The dispatcher's routes to the electronic map window: which device-logic events and alarm-engine
// reports reach it, and through which of its operations.

#include "corvex/Corvex.h"

class CPictureDlg;

// Hands the record to the window when it is one of the map's; false when the map takes no part.
bool DispatchMapEvent(CPictureDlg* window, const LogicCommand& record);
