// The program OVS200: its one application object; the framework's entry runs it.

#include "VelaVideoMonitorApp.h"

CVelaVideoMonitorApp theApplication;
