#pragma once
// What the alarm centre is given of the program: the application context, the settings and
// rights of the login, the login dialog's identity, the monitors and the main working window.

#include "alarm/centre/AlarmCentreHost.h"

// The one host, over the application object and context of the running program.
IAlarmCentreHost& GetAlarmCentreHost();
