#pragma once
// What the electronic map window is given of the program: the application context, the local
// settings, the monitors, the main working window and the windows of other subsystems.

#include "tvwall/emap/MapHost.h"

// The one host, over the application object and context of the running program.
IMapHost& GetMapHost();
