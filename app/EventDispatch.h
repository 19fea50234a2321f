#pragma once
// The one dispatch function of the event window: acts on an event record by its code, on the GUI
// thread. Codes without an entry are dropped.

#include "corvex/Corvex.h"

void DispatchLogicEvent(LogicCommand& record);
