#pragma once
// The alarm centre's entries of the event dispatcher: device and source state events, zone
// alarms, device alarms, the alarm engine's reports and the record-search replies made for the
// alarm centre. The dispatcher of the application hands every record here (on the GUI thread)
// after its own handling; records of other codes are left alone.

#include "corvex/Corvex.h"
#include "corvex/LogicCodes.h"
#include "mfc/CString.h"

#include <cstdint>

class CAlarmDlg;

// True when the record was one of the alarm centre's. receiveTime is the time the dispatcher
// took for the event (the same value goes into the engine's alarm item of an 801).
bool DispatchAlarmCentreEvent(CAlarmDlg* dialog, const LogicCommand& record, std::int64_t receiveTime);

// Event 807 in two steps around the freeing of its data block (part1, its size in part2): the
// record of the alarm, whose key is returned (empty without an alarm centre), and then the alarm
// list's entry when a linkage is configured for it.
CString DispatchIDmsAlarmRecord(CAlarmDlg* dialog, const LogicCommand& record, std::int64_t receiveTime);
void DispatchIDmsAlarmLinkage(CAlarmDlg* dialog, const LogicCommand& record, const CString& key,
                              std::int64_t receiveTime);
