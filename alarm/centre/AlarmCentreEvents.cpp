/*
 * Routes event records to the alarm dialog: the record's code picks the handler, and the fields
 * are cut, range-checked or converted on the way. Apart from record search results, nothing is
 * handled unless the dialog has a window. DispatchAlarmCentreEvent tells its caller by the return
 * value whether the record was taken. iDms alarms have two entry points of their own, one for the
 * alarm with its data block and one for its linkage, which needs a key that is not empty.
 */
#include "AlarmCentreEvents.h"

#include "AlarmDlg.h"
#include "alarm/engine/AlarmJob.h"
#include "alarm/engine/AlarmRecords.h"
#include "corvex/EventRecords.h"
#include "corvex/LogicCommand.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The record's device id, cut to the 31 characters of an organisation id and always terminated,
// whatever the sender put into the 256-byte field.
struct RecordId {
    explicit RecordId(const LogicCommand& record)
    {
        // The member's initializer has zeroed text before this runs, so copying at most 31 bytes
        // leaves a terminator behind them.
        std::memcpy(text, record.deviceId, strnlen(record.deviceId, sizeof text - 1));
    }
    char text[32] = {};
};

// Takes 64 bits so that a number is judged before it is cut to int: 4294967299 is refused here,
// where a cut would turn it into channel 3.
bool NumberInRange(std::int64_t number)
{
    return number >= 0 && number <= 255;
}

}  // namespace

// True means that the record was meant for the alarm centre, even if it was dropped for a number
// out of range. False leaves it to the caller.
bool DispatchAlarmCentreEvent(CAlarmDlg* dialog, const LogicCommand& record, std::int64_t receiveTime)
{
    // Comes before the dialog test because this handler is static and works without an open
    // dialog.
    if (record.code == LOGIC_CMD_QUERY_RECORDS)
        return CAlarmDlg::OnRecordSearchResult(record);
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr)
        return false;
    const RecordId id(record);
    switch (record.code) {
    case LOGIC_CMD_DEVICE_LIST_CHANGED:
        // The login's iDms records are read once, with the first device list.
        dialog->LoadIDmsAlarmRecords();
        dialog->OnDeviceListEvent();
        return true;
    case LOGIC_CMD_DEVICE_STATE:
        // A value of 1 names a single source; any other value refreshes all of them. The two state
        // events below work the same way.
        if (record.value == 1)
            dialog->OnDeviceStateChanged(id.text);
        else
            dialog->RefreshAllDeviceStates();
        return true;
    case LOGIC_CMD_ALARM_HOST_STATE:
        if (record.value == 1)
            dialog->OnAlarmHostStateChanged(id.text);
        else
            dialog->RefreshAllAlarmHostStates();
        return true;
    case LOGIC_CMD_IDMS_STATE:
        if (record.value == 1)
            dialog->OnIDmsStateChanged(id.text, record.channel);
        else
            dialog->RefreshAllIDmsStates();
        return true;
    case LOGIC_CMD_ALARM_HOST_ALARM: {
        if (record.channel == 0) {
            dialog->RefreshAlarmHostZones();
            return true;
        }
        // The cast to 32 bits lets a field holding 4294967295 read as -1. That value passes the
        // range test and reaches the handler as it is.
        const std::int64_t zone = static_cast<std::int32_t>(record.wide32);
        if (zone != -1 && !NumberInRange(zone))
            return true;
        dialog->OnAlarmHostAlarm(id.text, static_cast<int>(zone), static_cast<std::int32_t>(record.wide40));
        return true;
    }
    case LOGIC_CMD_DEVICE_ALARM: {
        const int alarmType = record.value;
        const std::int64_t channel = record.wide32;
        // Type 7 may come with channel -1, which other types may not. It also skips the state
        // update below and goes on as an event only.
        if (!NumberInRange(channel) && !(alarmType == 7 && channel == -1))
            return true;
        if (alarmType != 7)
            dialog->UpdateDeviceAlarmState(id.text, static_cast<int>(channel), record.channel, alarmType,
                                           static_cast<int>(record.wide40));
        // The record is const, so the cut id is put into a copy. Clearing the whole field first
        // removes whatever followed the id.
        LogicCommand event = record;
        std::memset(event.deviceId, 0, sizeof event.deviceId);
        std::memcpy(event.deviceId, id.text, sizeof id.text);
        dialog->OnDeviceAlarm(&event, receiveTime);
        return true;
    }
    case LOGIC_CMD_ALARM_EVENT:
        if (record.channel == ALARM_EVENT_PAGE)
            dialog->PopUpOnAlarm();
        else if (record.channel == ALARM_EVENT_LINKED_CAMERA)
            dialog->OpenLinkedVideo(record);
        return true;
    case LOGIC_CMD_ALARM_LINKAGE_STEP:
    case LOGIC_CMD_ALARM_LINKAGE_DONE:
        // Other job kinds are taken and ignored. The last argument tells the final record of a job
        // from a step.
        if (record.channel == ALARM_JOB_VIDEO)
            dialog->OnLinkageAction(record, record.code == LOGIC_CMD_ALARM_LINKAGE_DONE ? 1 : 0);
        return true;
    case LOGIC_CMD_ALARM_SOURCE_UPDATE:
        dialog->CloseLinkedVideos();
        return true;
    case LOGIC_CMD_ALARM_LINKAGE_REPORT:
    case LOGIC_CMD_ALARM_LINKAGE_LAST: {
        // The camera block stays the dispatcher's, which frees it after this call.
        dialog->PopUpOnAlarm();
        const std::string_view marker = FieldText(record.thirdText);
        if (marker == "Last") {
            const auto* items = static_cast<const tagRelateChannel*>(PeekHeapPart(record.part1));
            // The sender's count is limited to the entries that fit into the block. A count of 10
            // with room for 4 gives 4; a negative count, a missing block or a size of 0 gives 0.
            // Without this the handler could read past the block.
            std::int64_t count = items != nullptr ? record.wide40 : 0;
            const std::int64_t held =
                record.part2 > 0 ? record.part2 / static_cast<std::int64_t>(sizeof(tagRelateChannel)) : 0;
            count = std::clamp<std::int64_t>(count, 0, held);
            char timeText[32] = {};
            CopyFixedText(timeText, FieldText(record.secondText));
            dialog->OnLastLinkageReport(items, id.text, static_cast<int>(record.wide32), record.value, timeText,
                                        record.channel, static_cast<int>(count));
            return true;
        }
        const int preview = marker == "yuyan" ? 1 : 0;
        dialog->OnAlarmEvent(record, record.code == LOGIC_CMD_ALARM_LINKAGE_LAST ? 1 : 0, preview);
        // Reports with channel 3 go to the iDms handler as well, after the general one.
        if (record.code == LOGIC_CMD_ALARM_LINKAGE_REPORT && record.channel == 3) {
            char timeText[32] = {};
            CopyFixedText(timeText, FieldText(record.secondText));
            dialog->OnIDmsAlarmEvent(timeText, id.text, static_cast<int>(record.wide32), record.value, preview);
        }
        return true;
    }
    case LOGIC_CMD_ALARM_PACKAGE_IMPORTED:
        dialog->DeleteImportedConfigFiles();
        return true;
    case LOGIC_CMD_OPEN_VIDEO:
        // Only the answers for the alarm centre's own panes.
        if (record.wide40 == 0 || dialog->FindPaneByWindowHandle(static_cast<long>(record.wide40)) < 0)
            return false;
        dialog->OnVideoOpenResult(record);
        return true;
    case LOGIC_CMD_ALARM_STATE_CHANGED:
        dialog->RefreshAllAlarmStates();
        return true;
    case LOGIC_CMD_ALARM_RELATION_EVENT:
    case LOGIC_CMD_ALARM_TASKS_SAVED:
    case LOGIC_CMD_ALARM_PLANS_SAVED:
        dialog->ReloadTasksAndPlans();
        return true;
    case LOGIC_CMD_ALARM_CENTRE_NOTICE: {
        // The fields may be full and lack a terminator, so their length is bounded by their size
        // and the strings add the terminator for c_str.
        const std::string name(record.thirdText, strnlen(record.thirdText, sizeof record.thirdText));
        const std::string text(record.secondText, strnlen(record.secondText, sizeof record.secondText));
        dialog->RemovePendingIDmsAlarm(name.c_str(), text.c_str(), record.kind);
        return true;
    }
    default:
        return false;
    }
}

// Hands an iDms alarm with its data block to the dialog and returns the dialog's text. Without a
// window the result is empty, and DispatchIDmsAlarmLinkage does nothing for an empty key.
CString DispatchIDmsAlarmRecord(CAlarmDlg* dialog, const LogicCommand& record, std::int64_t receiveTime)
{
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr)
        return {};
    const RecordId id(record);
    const void* block = record.part1 != 0 ? PeekHeapPart(record.part1) : nullptr;
    // The size is 0 when there is no block or its length is not positive, so a negative length
    // cannot become a huge unsigned one.
    const std::size_t size = block != nullptr && record.part2 > 0 ? static_cast<std::size_t>(record.part2) : 0;
    return dialog->OnIDmsAlarm(id.text, static_cast<int>(record.wide32), record.value, receiveTime, block, size);
}

void DispatchIDmsAlarmLinkage(CAlarmDlg* dialog, const LogicCommand& record, const CString& key,
                              std::int64_t receiveTime)
{
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr || key.IsEmpty())
        return;
    dialog->OnIDmsAlarmLinkage(record, key, receiveTime);
}
