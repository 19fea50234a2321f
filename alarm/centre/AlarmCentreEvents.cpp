#include "AlarmCentreEvents.h"

#include "AlarmDlg.h"

#include <cstring>

namespace {

// The record's device id, cut to the 31 characters of an organisation id and always terminated,
// whatever the sender put into the 256-byte field.
struct RecordId {
    explicit RecordId(const LogicCommand& record)
    {
        std::memcpy(text, record.deviceId, strnlen(record.deviceId, sizeof text - 1));
    }
    char text[32] = {};
};

bool NumberInRange(std::int64_t number)
{
    return number >= 0 && number <= 255;
}

}  // namespace

bool DispatchAlarmCentreEvent(CAlarmDlg* dialog, const LogicCommand& record, std::int64_t receiveTime)
{
    if (record.code == ALARM_CENTRE_EVENT_RECORD_SEARCH)
        return CAlarmDlg::OnRecordSearchResult(record);
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr)
        return false;
    const RecordId id(record);
    switch (record.code) {
    case ALARM_CENTRE_EVENT_DEVICE_LIST:
        dialog->OnDeviceListEvent();
        return true;
    case ALARM_CENTRE_EVENT_DEVICE_STATE:
        if (record.value == 1)
            dialog->OnDeviceStateChanged(id.text);
        else
            dialog->RefreshAllDeviceStates();
        return true;
    case ALARM_CENTRE_EVENT_HOST_STATE:
        if (record.value == 1)
            dialog->OnAlarmHostStateChanged(id.text);
        else
            dialog->RefreshAllAlarmHostStates();
        return true;
    case ALARM_CENTRE_EVENT_IDMS_STATE:
        if (record.value == 1)
            dialog->OnIDmsStateChanged(id.text, record.channel);
        else
            dialog->RefreshAllIDmsStates();
        return true;
    case ALARM_CENTRE_EVENT_HOST_ZONES: {
        if (record.channel == 0) {
            dialog->RefreshAlarmHostZones();
            return true;
        }
        const std::int64_t zone = static_cast<std::int32_t>(record.wide32);
        if (zone != -1 && !NumberInRange(zone))
            return true;
        dialog->OnAlarmHostAlarm(id.text, static_cast<int>(zone), static_cast<std::int32_t>(record.wide40));
        return true;
    }
    case ALARM_CENTRE_EVENT_DEVICE_ALARM: {
        const int alarmType = record.value;
        const std::int64_t channel = record.wide32;
        if (!NumberInRange(channel) && !(alarmType == 7 && channel == -1))
            return true;
        if (alarmType != 7)
            dialog->UpdateDeviceAlarmState(id.text, static_cast<int>(channel), record.channel, alarmType,
                                           static_cast<int>(record.wide40));
        LogicCommand event = record;
        std::memset(event.deviceId, 0, sizeof event.deviceId);
        std::memcpy(event.deviceId, id.text, sizeof id.text);
        dialog->OnDeviceAlarm(&event, receiveTime);
        return true;
    }
    case ALARM_CENTRE_REPORT_ALARM:
        if (record.channel == 3)
            dialog->PopUpOnAlarm();
        return true;
    case ALARM_CENTRE_REPORT_LINKAGE:
    case ALARM_CENTRE_REPORT_LAST_LINKAGE:
        // The linkage display itself comes with the linkage handling of the alarm centre.
        dialog->PopUpOnAlarm();
        return true;
    case ALARM_CENTRE_REPORT_ARMING:
        dialog->RefreshAllAlarmStates();
        return true;
    case ALARM_CENTRE_REPORT_TASKS:
        dialog->ReloadTasksAndPlans();
        return true;
    default:
        return false;
    }
}
