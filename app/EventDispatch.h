#pragma once
// The one dispatch function of the event window: acts on an event record by its code, on the GUI
// thread. Codes without an entry are dropped.

#include "corvex/Corvex.h"
#include "mfc/CString.h"

#include <atomic>
#include <cstdint>

// Set by every device-list event; the alarm engine's worker idles until it is set.
extern std::atomic<std::uint8_t> deviceListReceived;
// Set by the first device-list event after start, which runs the once-only steps.
extern std::int32_t initialDeviceListDone;

void DispatchLogicEvent(LogicCommand& record);
// The records the dispatcher answers with a rebuild of the organisation cache.
bool IsOrganizationNotice(const LogicCommand& record);

class CDeviceTreeDlg;
// The device tree panel of the main window, when it has a window.
CDeviceTreeDlg* DeviceTree();

// Display names of a device, alarm host or iDms node and of one of its channels (nodeKind is one of
// ORG_NAMES_*) from the organisation cache; an output is left unchanged when its
// node is not found.
void GetDeviceChannelNames(CString& deviceName, const char* nodeId, CString& channelName, int channel, int nodeKind);

// The operation-log records the dispatcher writes for recording, talk and arming events.
LogicCommand BuildRecordLogEntry(const LogicCommand& event, int logCode);
LogicCommand BuildTalkLogEntry(const LogicCommand& event, int logCode);
LogicCommand BuildArmStateLogEntry(const LogicCommand& event);
