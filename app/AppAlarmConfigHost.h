#pragma once
// What the alarm configuration dialogs are given of the program: the application context's
// engine, organisation and device-logic library, and the alarm centre's task and plan lists.

#include "alarm/engine/dialogs/AlarmConfigHost.h"

// The one host, over the context of the running program.
IAlarmConfigHost& GetAlarmConfigHost();
