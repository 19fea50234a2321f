#pragma once
// The alarm centre's entries of the event dispatcher: device and source state events, zone
// alarms, device alarms, the alarm engine's reports and the record-search replies made for the
// alarm centre. The dispatcher of the application hands every record here (on the GUI thread)
// after its own handling; records of other codes are left alone.

#include "corvex/Corvex.h"

#include <cstdint>

class CAlarmDlg;

// Event and report codes the alarm centre takes.
enum : int {
    ALARM_CENTRE_EVENT_RECORD_SEARCH = 501,
    ALARM_CENTRE_EVENT_DEVICE_LIST = 402,
    ALARM_CENTRE_EVENT_DEVICE_STATE = 403,
    ALARM_CENTRE_EVENT_HOST_STATE = 405,
    ALARM_CENTRE_EVENT_IDMS_STATE = 413,
    ALARM_CENTRE_EVENT_DEVICE_ALARM = 801,
    ALARM_CENTRE_EVENT_HOST_ZONES = 803,
    ALARM_CENTRE_REPORT_ALARM = 1536,
    ALARM_CENTRE_REPORT_ARMING = 1538,
    ALARM_CENTRE_REPORT_LINKAGE = 1545,
    ALARM_CENTRE_REPORT_TASKS = 1549,
    ALARM_CENTRE_REPORT_LAST_LINKAGE = 1552,
};

// True when the record was one of the alarm centre's. receiveTime is the time the dispatcher
// took for the event (the same value goes into the engine's alarm item of an 801).
bool DispatchAlarmCentreEvent(CAlarmDlg* dialog, const LogicCommand& record, std::int64_t receiveTime);
