// The linkage reports of iDms sources, the replayed linkage of the last alarm ("Last") and the
// main view's "LastRelate", which brings the current alarm back or asks the engine to repeat the
// last alarm's linkage. They share the display queue with the device alarms.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/centre/AlarmLinkageText.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/iDmsAlarmKinds.h"
#include "model/OrganizationCache.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Turns linkage reports into items of displayQueue and brings the last linkage back on request.
// Both report handlers drop a source that is already queued with the same channel, kind and source
// kind, switch the list to filter 7, and let a report take over the detail text and the selection
// only when the queue was empty. RepeatLastLinkage depends on currentAlarmKey: at -1 it posts a
// command built from lastLinked to the engine, otherwise it selects the current alarm again and
// shows the panel.
void CAlarmDlg::OnIDmsAlarmEvent(const char* timeText, const char* sourceId, int channel, int code, int preview)
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (code < 100 || engine == nullptr || sourceId == nullptr || timeText == nullptr)
        return;
    // Relations and queue items are matched by this index, the entries in alarms by the raw code;
    // the two must not be swapped.
    const int kind = iDmsCodeToAlarmTypeIndex(code);
    tagAlarmGlobal global;
    // Without this bit the item is still queued, but the relation's cameras are not copied into
    // it.
    const bool video = engine->FindGlobal(7, global) && (global.switchBits & 0x2) != 0;
    tagAlarmRelate found;
    const bool related = engine->FindRelate(
        [&](const tagAlarmRelate& candidate) {
            return SameId(candidate.devid, sourceId) && candidate.chlindex == channel && candidate.alarmtype == kind &&
                   candidate.devtype == 8;
        },
        found);
    if (!related || IsQueued(displayQueue, sourceId, channel, kind, 3))
        return;
    const tagAlarmRelate* relate = &found;

    tagAlarmQueueItem item = AlarmQueueItem(sourceId, timeText, kind, channel, 3);
    if (video)
        item.channels = relate->channels;
    if (alarmFilter != 7)
        FilterAlarmList(7);
    // Read before the item is pushed, because the entry loop below still needs to know whether the
    // queue was empty.
    const bool first = displayQueue.empty();
    if (first) {
        COrganizationCache* cache = host.OrganizationCache();
        if (CFLiDms* idms = cache != nullptr ? cache->FindIDms(sourceId) : nullptr)
            SetDlgItemText(IDC_ALARM_DETAIL,
                           host.Translate(iDmsAlarmKeyByCode(code)) + L"\r\n" + FieldCString(idms->name));
        ClearAlarmListSelection();
        currentAlarmKey = -1;
    }
    // A preview is not looked up in alarms, so its item gets no entry's key here.
    if (preview == 1) {
        RunPreviewLinkage(sourceId, channel, 3, code, timeText);
    } else {
        for (auto& [key, entry] : alarms) {
            // Channel and code can repeat, so the time text decides which alarm is meant.
            if (!(SameId(entry.devid, sourceId) && entry.chlindex == channel && entry.alarmtype == code &&
                  entry.devtype == 3 && FieldText(entry.timeansi) == FieldText(timeText, 32)))
                continue;
            // An entry already linked does not run its linkage again; the item is still queued,
            // without this entry's key.
            if (entry.relate == 1)
                break;
            RunEntryLinkage(entry, sourceId, channel, 3, code, timeText);
            item.key = entry.key;
            // The filter change above may already have listed the entry, so the rows are searched
            // first to avoid a second one.
            bool listed = false;
            for (int row = 0; row < alarmList.GetItemCount(); ++row)
                listed = listed || static_cast<int>(alarmList.GetItemData(row)) == entry.key;
            if (alarmFilter == 7 && !listed)
                InsertAlarmRow(entry);
            // Only the first item in the queue moves the selection; later alarms leave the
            // operator's choice as it is.
            if (first) {
                entry.select = 1;
                SelectAlarmRow(entry.key);
                currentAlarmKey = entry.key;
            }
            break;
        }
    }
    displayQueue.push_back(std::move(item));
    videosChosen = true;
    LayoutAlarmArea();
    ShowRightPanel();
}

// Unlike OnIDmsAlarmEvent, it takes the cameras from the report itself and checks neither the
// global setting nor a relation. With null items the count is ignored and the item gets no cameras
// from the report.
void CAlarmDlg::OnLastLinkageReport(const tagRelateChannel* items, const char* sourceId, int channel, int alarmType,
                                    const char* timeText, int sourceKind, int count)
{
    if (sourceId == nullptr || timeText == nullptr)
        return;
    const int kind = ReportKind(alarmType);
    if (IsQueued(displayQueue, sourceId, channel, kind, sourceKind))
        return;
    tagAlarmQueueItem item = AlarmQueueItem(sourceId, timeText, kind, channel, sourceKind);
    for (int n = 0; items != nullptr && n < count; ++n)
        item.channels.push_back(items[n]);
    if (alarmFilter != 7)
        FilterAlarmList(7);
    if (displayQueue.empty()) {
        COrganizationCache* cache = host.OrganizationCache();
        CString name;
        // Tells a source missing from the cache from one with an empty name: only a source that
        // was found replaces the detail text and clears the selection.
        bool found = false;
        if (cache != nullptr && sourceKind == 3) {
            // The single = is meant: found is set only after the pointer has proved non-null.
            if (CFLiDms* idms = cache->FindIDms(sourceId); idms != nullptr && (found = true))
                name = FieldCString(idms->name);
        } else if (cache != nullptr && sourceKind == 2) {
            if (CFLAlarmHost* alarmHost = cache->FindAlarmHost(sourceId); alarmHost != nullptr && (found = true))
                name = FieldCString(alarmHost->name);
        } else if (cache != nullptr) {
            if (CFLDevice* device = cache->FindDevice(sourceId); device != nullptr && (found = true))
                name = FieldCString(device->name);
        }
        if (found) {
            SetDlgItemText(IDC_ALARM_DETAIL, AlarmKindText(kind, sourceKind) + L"\r\n" + name);
            ClearAlarmListSelection();
            currentAlarmKey = -1;
        }
    }
    // Gets the alarm type as it was reported, while the queue and the detail text use the
    // converted kind.
    HoldPreviewAlarm(sourceId, channel, sourceKind, alarmType, timeText);
    displayQueue.push_back(std::move(item));
    videosChosen = true;
    LayoutAlarmArea();
    ShowRightPanel();
}

// Returns 0 when there is nothing to repeat or no engine, 1 when the engine was asked, and 7 when
// the current alarm was brought back. A current key that is no longer in alarms skips the
// selection but still shows the panel and returns 7.
int CAlarmDlg::RepeatLastLinkage()
{
    if (currentAlarmKey == -1) {
        CAlarmEngine* engine = host.AlarmEngine();
        // An empty device id means that no linkage has been remembered yet.
        if (FieldText(lastLinked.devid).empty() || engine == nullptr)
            return 0;
        tagAlarmCmd item;
        item.type = 300;
        item.a = lastLinked.alarmType;
        item.b = lastLinked.count;
        CopyFixedText(item.firstText, FieldText(lastLinked.devid));
        std::tm now{};
        PlatformLocalTime(PlatformTime(), &now);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                      now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
        // The repeated linkage carries the present time, not that of the original alarm.
        CopyFixedText(item.secondText, stamp);
        CopyFixedText(item.thirdText, "Last");
        item.channel = lastLinked.channel;
        item.mode = 2;
        item.sourceKind = lastLinked.sourceKind;
        if (lastLinked.count > 0) {
            // The item holds only a pointer, so the cameras are copied into a block of their own:
            // three cameras take 3 * sizeof(tagRelateChannel) bytes. This method does not free the
            // block after posting.
            const int bytes = lastLinked.count * static_cast<int>(sizeof(tagRelateChannel));
            if (void* block = NewMemory(bytes)) {
                std::memcpy(block, lastLinked.cameras, static_cast<std::size_t>(bytes));
                item.list = block;
            }
        }
        engine->PostAlarmItem(item);
        return 1;
    }
    if (alarms.count(currentAlarmKey) != 0) {
        const int selected = alarmList.GetNextItem(-1, LVNI_SELECTED);
        // If the current alarm is already the selected row, nothing is touched and its details are
        // not loaded again.
        if (selected < 0 || static_cast<int>(alarmList.GetItemData(selected)) != currentAlarmKey) {
            for (int row = alarmList.GetItemCount() - 1; row >= 0; --row) {
                const int key = static_cast<int>(alarmList.GetItemData(row));
                // The entry's select flag is cleared along with the row's highlight, so that the
                // two agree.
                if (auto entry = alarms.find(key); entry != alarms.end() && entry->second.select == 1)
                    entry->second.select = 0;
                alarmList.SetItemState(row, 0, LVIS_SELECTED);
                if (key == currentAlarmKey) {
                    alarmList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                    alarmList.EnsureVisible(row, FALSE);
                }
            }
            ShowSelectedAlarm(1, 1);
        }
    }
    // A hidden window is brought up before the panel is refreshed.
    if (!IsWindowVisible())
        PopUpOnAlarm();
    videosChosen = true;
    RefreshRightPanel();
    if (alarmFilter != 7)
        FilterAlarmList(7);
    return 7;
}
