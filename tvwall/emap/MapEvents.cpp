/*
 * Filters the dispatcher's records for the map window and answers whether the map took them. Map
 * and device records pass even without a window, pane records need one that exists, and an alarm
 * event for the map may make one.
 */
#include "MapEvents.h"

#include "PictureDlg.h"

#include "corvex/EventRecords.h"
#include "corvex/LogicCodes.h"

namespace {

constexpr int kMapWindowKind = 2;
constexpr int kDisconnectionSource = 7;

}  // namespace

bool DispatchMapEvent(CPictureDlg* window, const LogicCommand& record)
{
    if (window == nullptr)
        return false;
    // Before the window is made the map keeps its document; a pane's answers have no pane to go to.
    const bool made = window->GetSafeHwnd() != nullptr;
    switch (record.code) {
    case LOGIC_CMD_LOGIN:
    case LOGIC_CMD_ORGANIZATION_READY:
    case LOGIC_CMD_MAP_DOWNLOAD:
    case LOGIC_CMD_MAP_PICTURE:
    case LOGIC_CMD_MAP_RESULT:
    case LOGIC_CMD_DEVICE_LIST_CHANGED:
    case LOGIC_CMD_DEVICE_STATE:
    case LOGIC_CMD_ALARM_HOST_STATE:
    case LOGIC_CMD_IDMS_STATE:
        window->OnLogicMessage(record);
        return true;
    // An open result needs the map's window kind and a zero part1; any other is left to the caller
    // with false.
    case LOGIC_CMD_OPEN_VIDEO:
        if (!made || record.kind != kMapWindowKind || record.part1 != 0)
            return false;
        window->OnLogicMessage(record);
        return true;
    case LOGIC_CMD_CLOSE_VIDEO:
    case LOGIC_CMD_STREAM_STATUS:
        if (!made || record.kind != kMapWindowKind)
            return false;
        window->OnLogicMessage(record);
        return true;
    case LOGIC_CMD_DEVICE_ALARM:
        if (record.value == kDisconnectionSource)
            return false;
        window->OnLogicMessage(record);
        return true;
    // The channel test stands first, so that an alarm meant for another display does not make the
    // map window.
    case LOGIC_CMD_ALARM_EVENT:
        if (record.channel != ALARM_EVENT_MAP || !window->MakeWindow())
            return false;
        window->ShowAlarmOnMap(record);
        return true;
    // Clearing an alarm does not make a window, unlike showing one.
    case LOGIC_CMD_ALARM_LINKAGE_STEP:
    case LOGIC_CMD_ALARM_LINKAGE_DONE:
        if (record.channel != ALARM_EVENT_MAP)
            return false;
        window->ClearAlarmOnMap(record);
        return true;
    default:
        return false;
    }
}
