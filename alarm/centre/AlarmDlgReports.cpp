// What the alarm engine's linkage reports do in the alarm centre: linked cameras open in the four
// panes, a linked alarm takes its place in the display queue and runs the operator-side and
// TV-wall linkage once, the end of an alarm's video job closes its videos and gives the panes to
// the next queued alarm. The first queue item that is not done owns the panes.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/centre/AlarmLinkageText.h"
#include "alarm/engine/AlarmEngine.h"
#include "model/OrganizationCache.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

template <std::size_t N>
std::string Text(const char (&field)[N])
{
    return std::string(FieldText(field));
}

bool SameText(const char* a, std::size_t size, const char* b)
{
    return FieldText(a, size) == FieldText(b, size);
}

// Only plain digits count, and at most nine of them, so the value fits an int: "12" gives 12,
// while "", "-3", "1a" and a ten-digit text give 0.
int PresetNumber(const char (&point)[32])
{
    const std::string text = Text(point);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(text.c_str());
}

}  // namespace

// Takes the alarm's identity from deviceId, wide32, value, part2 and thirdText, and the camera to
// show from secondText and wide40. The open step and the linkedVideos record are made together,
// because OnLinkageAction finds the pane to close from that record alone.
void CAlarmDlg::OpenLinkedVideo(const LogicCommand& event)
{
    char deviceId[32] = {};
    CopyFixedText(deviceId, FieldText(event.deviceId));
    char timeText[32] = {};
    CopyFixedText(timeText, FieldText(event.thirdText));
    const int cameraId = event.word24;
    if (cameraId < 1 || cameraId > 4)
        return;
    // A placeholder of a queued report refuses every camera: it is never the same alarm.
    if (!linkedVideos.empty() && linkedVideos.front().finished == 1)
        return;
    const int channel = static_cast<int>(event.wide32);
    // The pane depends on the whole identity of the alarm as well as on the camera position. A
    // result of 0 ends the report before anything is recorded or posted.
    const long window = FindFreePaneForLinkedVideo(deviceId, channel, event.value, event.part2, timeText, cameraId);
    if (window == 0)
        return;
    tagLinkedVideo video;
    std::memcpy(video.devid, deviceId, sizeof video.devid);
    video.channel = channel;
    video.alarmType = event.value;
    video.value = event.part2;
    std::memcpy(video.timeText, timeText, sizeof video.timeText);
    CopyFixedText(video.linkDevid, FieldText(event.secondText));
    video.linkChannel = static_cast<std::int32_t>(event.wide40);
    video.window = window;
    tagTaskStep step =
        AlarmPaneStep(TASK_ACTION_OPEN, static_cast<std::int32_t>(window), video.linkDevid, video.linkChannel);
    step.preset = event.part1;
    PostPaneStep(taskSteps, step);
    linkedVideos.push_back(video);
    RefreshRightPanel();
}

// Gives the panes to an item that waited in the queue. No free pane is searched for: the camera
// with id 3 goes to pane index 2 directly, which works because OnLinkageAction calls this only
// when linkedVideos is empty.
void CAlarmDlg::OpenQueueItemCameras(const tagAlarmQueueItem& item)
{
    for (const tagRelateChannel& camera : item.channels) {
        const long window = panelux::GridPaneWindow(videoGrid, camera.id - 1);
        if (camera.id < 1 || camera.id > 4 || window == 0)
            continue;
        tagLinkedVideo video;
        // These fields repeat the item's identity, so that the report ending the alarm matches the
        // videos and the queue item by the same five values.
        std::memcpy(video.devid, item.devid, sizeof video.devid);
        video.channel = item.chlindex;
        video.alarmType = item.kind;
        video.value = item.devtype;
        std::memcpy(video.timeText, item.timeansi, sizeof video.timeText);
        CopyFixedText(video.linkDevid, FieldText(camera.devid));
        video.linkChannel = camera.chlindex;
        video.window = window;
        tagTaskStep step =
            AlarmPaneStep(TASK_ACTION_OPEN, static_cast<std::int32_t>(window), video.linkDevid, camera.chlindex);
        // The preset is text in the relation, unlike the number a report carries, and text that is
        // not a number becomes 0.
        step.preset = PresetNumber(camera.point);
        PostPaneStep(taskSteps, step);
        linkedVideos.push_back(video);
    }
}

void CAlarmDlg::ClearAlarmListSelection()
{
    for (int row = alarmList.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = alarmList.GetNextItem(row, LVNI_SELECTED))
        alarmList.SetItemState(row, 0, LVIS_SELECTED);
}

// Finds the row by the alarm key kept as item data, since row indexes shift as the list changes.
// Rows already selected stay selected, so a caller that wants a single selection clears the list
// first. False means the key is not listed and nothing was touched.
bool CAlarmDlg::SelectAlarmRow(int key)
{
    for (int row = 0; row < alarmList.GetItemCount(); ++row) {
        if (static_cast<int>(alarmList.GetItemData(row)) != key)
            continue;
        alarmList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        alarmList.EnsureVisible(row, FALSE);
        alarmList.SetMarkedRow(row, 0);
        return true;
    }
    return false;
}

// The order matters: HoldPreviewAlarm resets the whole record, so it has to run before the time is
// set and the two linkages fill their lists, and the time has to be parsed before the operator
// linkage takes it.
void CAlarmDlg::RunPreviewLinkage(const char* sourceId, int channel, int sourceKind, int alarmCode,
                                  const char* timeText)
{
    HoldPreviewAlarm(sourceId, channel, sourceKind, alarmCode, timeText);
    previewAlarm.time = ParseAlarmTime(timeText);
    RunOperatorLinkage(previewAlarm.cds, sourceId, channel, sourceKind, alarmCode, previewAlarm.time);
    RunTvWallLinkage(previewAlarm.tvwnds, alarmCode, sourceId, channel, sourceKind, timeText);
}

// Starts from an empty record, so the lists of the preview before are dropped. The strings passed
// in must not point into previewAlarm, which is reset before they are copied.
void CAlarmDlg::HoldPreviewAlarm(const char* sourceId, int channel, int sourceKind, int alarmCode, const char* timeText)
{
    previewAlarm = tagPreviewAlarm{};
    CopyFixedText(previewAlarm.devid, sourceId);
    CopyFixedText(previewAlarm.timeText, timeText);
    previewAlarm.channel = channel;
    previewAlarm.alarmType = alarmCode;
    previewAlarm.sourceKind = sourceKind;
    previewAlarm.state = 0;
}

// Empties both lists first, so that they hold what this run opened and nothing older. Setting
// relate to 1 keeps OnAlarmEvent from running the linkage again for the same entry, until
// OnLinkageAction puts it back to 0.
void CAlarmDlg::RunEntryLinkage(tagAlarmInfo& entry, const char* sourceId, int channel, int sourceKind, int alarmCode,
                                const char* timeText)
{
    entry.cds.clear();
    entry.tvwnds.clear();
    RunOperatorLinkage(entry.cds, sourceId, channel, sourceKind, alarmCode, entry.time);
    RunTvWallLinkage(entry.tvwnds, alarmCode, sourceId, channel, sourceKind, timeText);
    entry.relate = 1;
}

// The detail text of the alarm the panes take: its kind and the description of its source. The
// text stays when the source is gone from the organisation.
static CString SourceDetail(IAlarmCentreHost& host, const char* sourceId, int sourceKind, bool& found)
{
    // The flag tells a source that is gone from one whose text is empty, as both give an empty
    // string.
    found = false;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return {};
    if (sourceKind == 3) {
        if (CFLiDms* idms = cache->FindIDms(sourceId)) {
            found = true;
            return FieldCString(idms->extraText);
        }
    } else if (sourceKind == 2) {
        if (CFLAlarmHost* alarmHost = cache->FindAlarmHost(sourceId)) {
            found = true;
            return FieldCString(alarmHost->extraText);
        }
    } else if (CFLDevice* device = cache->FindDevice(sourceId)) {
        found = true;
        return FieldCString(device->description);
    }
    return {};
}

// Handles one report in three stages: it looks up the global setting and the relation, queues the
// alarm and runs its linkage if a relation exists and the alarm is not queued yet, then brings the
// panel and the list up to date. With preview at 1 the linkage runs on previewAlarm instead of an
// entry of alarms.
void CAlarmDlg::OnAlarmEvent(const LogicCommand& event, int queued, int preview)
{
    char deviceId[32] = {};
    CopyFixedText(deviceId, FieldText(event.deviceId));
    char timeText[32] = {};
    CopyFixedText(timeText, FieldText(event.secondText));
    const int alarmCode = event.value;
    const int sourceKind = event.channel;
    const int channel = static_cast<int>(event.wide32);
    const int kind = ReportKind(alarmCode);
    // Only the global lookup uses the changed number: source kind 2 with kind 4 asks for global 6,
    // while the relation and the queue item keep kind 4.
    const int globalKind = sourceKind == 2 && kind == 4 ? 6 : kind;

    // Added only to an empty list, so the placeholder stands at the front, where OpenLinkedVideo
    // looks for it. The next call of OnLinkageAction removes it.
    if (queued == 1 && linkedVideos.empty()) {
        tagLinkedVideo placeholder;
        placeholder.finished = 1;
        linkedVideos.push_back(placeholder);
    }

    CAlarmEngine* engine = host.AlarmEngine();
    tagAlarmGlobal foundGlobal;
    tagAlarmRelate foundRelate;
    const tagAlarmGlobal* global =
        engine != nullptr && engine->FindGlobal(globalKind, foundGlobal) ? &foundGlobal : nullptr;
    // A non-null global implies that the engine exists, which is what allows the engine to be
    // dereferenced here.
    const tagAlarmRelate* relate =
        global != nullptr && FindLinkageRelate(*engine, deviceId, channel, sourceKind, kind, foundRelate) ? &foundRelate
                                                                                                          : nullptr;
    const bool already = IsQueued(displayQueue, deviceId, channel, kind, sourceKind);

    if (relate != nullptr && !already) {
        const bool video = (global->switchBits & 0x2) != 0;
        tagAlarmQueueItem item = AlarmQueueItem(deviceId, timeText, kind, channel, sourceKind);
        if (video)
            item.channels = relate->channels;
        if (alarmFilter != 7)
            FilterAlarmList(7);
        // Read before the item is pushed, as the queue is not empty afterwards. An alarm that
        // finds others waiting leaves the selection and the detail text to them.
        const bool takesPanes = displayQueue.empty();
        if (takesPanes) {
            ClearAlarmListSelection();
            currentAlarmKey = -1;
            bool found = false;
            const CString detail = SourceDetail(host, deviceId, sourceKind, found);
            if (found)
                SetDlgItemText(IDC_ALARM_DETAIL, AlarmKindText(kind, sourceKind) + L"\r\n" + detail);
        }
        if (preview == 1) {
            RunPreviewLinkage(deviceId, channel, sourceKind, alarmCode, timeText);
        } else {
            // Looked up after FilterAlarmList, because a refill may remove entries and a pointer
            // taken earlier could dangle.
            tagAlarmInfo* entry = EntryOfReport(deviceId, channel, alarmCode, sourceKind, timeText);
            if (entry != nullptr && entry->relate != 1) {
                RunEntryLinkage(*entry, deviceId, channel, sourceKind, alarmCode, timeText);
                item.key = entry->key;
                lastLinkedKey = entry->key;
                lastLinked = tagLastLinkedAlarm{};
                std::memcpy(lastLinked.devid, deviceId, sizeof lastLinked.devid);
                lastLinked.alarmType = alarmCode;
                lastLinked.channel = channel;
                lastLinked.sourceKind = sourceKind;
                if (video) {
                    // Keeps the first four cameras at most, so a relation with six leaves out the
                    // last two.
                    for (const tagRelateChannel& camera : item.channels) {
                        if (lastLinked.count == 4)
                            break;
                        lastLinked.cameras[lastLinked.count++] = camera;
                    }
                }
                // The row has to be in the list before SelectAlarmRow searches for its key.
                if (alarmFilter == 7)
                    InsertAlarmRow(*entry);
                if (takesPanes) {
                    if (SelectAlarmRow(entry->key))
                        entry->select = 1;
                    currentAlarmKey = entry->key;
                }
            }
        }
        displayQueue.push_back(std::move(item));
    }
    // A report with queued at 0 shows the panel even when no relation was found. With queued at 1
    // and an empty queue the layout stays as it is.
    if (!displayQueue.empty() || queued == 0) {
        videosChosen = true;
        if (GetSafeHwnd() != nullptr) {
            LayoutAlarmArea();
            ShowRightPanel();
        }
    }
    if (preview != 1)
        if (tagAlarmInfo* entry = EntryOfReport(deviceId, channel, alarmCode, sourceKind, timeText))
            ShowRaisingAlarm(*entry);
}

// Walks the entries and compares five fields. The type is compared with the raw alarm code, not
// with the kind ReportKind makes of it. The result points into alarms, so it must not be kept
// across anything that removes entries.
tagAlarmInfo* CAlarmDlg::EntryOfReport(const char* deviceId, int channel, int alarmCode, int sourceKind,
                                       const char* timeText)
{
    for (auto& [key, candidate] : alarms)
        if (SameId(candidate.devid, deviceId) && candidate.chlindex == channel && candidate.alarmtype == alarmCode &&
            candidate.devtype == sourceKind && SameText(candidate.timeansi, sizeof candidate.timeansi, timeText))
            return &candidate;
    return nullptr;
}

void CAlarmDlg::ShowRaisingAlarm(const tagAlarmInfo& entry)
{
    // A linked alarm is on the "Linkage" tab with the alarm of the panes selected. Another one (the
    // centre found no relation for it, or its source's alarm already waits) is shown selected on
    // the tab of its kind, or "All".
    if (alarmList.GetSafeHwnd() == nullptr)
        return;
    // The refill may drop entries whose sources are gone.
    const int key = entry.key;
    const int kind = entry.kind;
    bool listed = false;
    for (int row = 0; row < alarmList.GetItemCount() && !listed; ++row)
        listed = static_cast<int>(alarmList.GetItemData(row)) == key;
    if (listed && entry.relate == 1)
        return;
    // Kinds 1 to 6 are filter numbers themselves; another kind, say 9, falls back to 0.
    if (!listed)
        FilterAlarmList(kind >= 1 && kind <= 6 ? kind : 0);
    // After a refill the entry reference may be dead, so from here on only the copied key is used.
    ClearAlarmListSelection();
    if (SelectAlarmRow(key))
        ShowSelectedAlarm(0, 1);
}

// Works in three steps that depend on each other: it closes the panes of the ended alarm, settles
// its queue item according to what was closed, and opens the cameras of the next waiting item once
// no linked video is left. With ended at 1 it also ends the TV-wall linkage and sends the
// verification.
void CAlarmDlg::OnLinkageAction(const LogicCommand& event, int ended)
{
    char deviceId[32] = {};
    CopyFixedText(deviceId, FieldText(event.deviceId));
    char timeText[32] = {};
    CopyFixedText(timeText, FieldText(event.secondText));
    const int kind = event.value;
    const int sourceKind = event.part1;
    const int jobMode = event.part2;
    const std::int64_t channel = event.wide32;

    std::string talkDevice;
    int talkChannel = 0;
    const bool talking = talkFlag == 1 && host.MainTalkChannel(talkDevice, talkChannel);
    bool seen = false;
    // Cleared by each video that stays, also by one of another alarm, so after the loop it says
    // that linkedVideos is empty.
    bool allClosed = true;
    for (auto it = linkedVideos.begin(); it != linkedVideos.end();) {
        if (it->finished == 1) {
            it = linkedVideos.erase(it);
            continue;
        }
        const bool ofAlarm = SameId(it->devid, deviceId) && it->channel == channel && it->alarmType == kind &&
                             it->value == sourceKind && SameText(it->timeText, sizeof it->timeText, timeText);
        if (!ofAlarm) {
            allClosed = false;
            ++it;
            continue;
        }
        seen = true;
        // A camera the operator is talking through keeps its pane unless the job mode is 2. Its
        // record stays too, so the panes still count as taken.
        if (talking && jobMode != 2 && FieldText(it->linkDevid) == talkDevice && it->linkChannel == talkChannel) {
            allClosed = false;
            ++it;
            continue;
        }
        PostPaneStep(taskSteps, AlarmPaneStep(TASK_ACTION_CLOSE, static_cast<std::int32_t>(it->window), it->linkDevid,
                                              it->linkChannel));
        it = linkedVideos.erase(it);
    }

    // The TV-wall windows are moved out of the entry, which leaves it an empty list, so a second
    // end cannot close them again.
    auto endLinkage = [&](tagAlarmInfo& entry) {
        if (ended == 1) {
            EndTvWallLinkage(std::exchange(entry.tvwnds, {}));
            SendAlarmVerification(entry.devid, entry.chlindex, entry.devtype, entry.alarmtype, entry.time, entry.cds);
        }
        entry.relate = 0;
    };
    // Runs from the last row to the first, so a deletion does not shift rows still to be checked.
    auto deleteRow = [&](int key) {
        for (int row = alarmList.GetItemCount() - 1; row >= 0; --row)
            if (static_cast<int>(alarmList.GetItemData(row)) == key)
                DeleteAlarmRow(row);
    };

    for (auto it = displayQueue.begin(); it != displayQueue.end();) {
        tagAlarmQueueItem& item = *it;
        if (!(SameId(item.devid, deviceId) && item.chlindex == channel && item.kind == kind &&
              item.devtype == sourceKind && SameText(item.timeansi, sizeof item.timeansi, timeText))) {
            ++it;
            continue;
        }
        auto entry = alarms.find(item.key);
        // True when videos of this alarm were found but some linked video is still open. The item
        // is then marked done and stays in the queue instead of being erased.
        const bool third = seen && !allClosed;
        if (!seen) {
            if (entry != alarms.end()) {
                endLinkage(entry->second);
                if (alarmFilter == 7)
                    deleteRow(item.key);
            }
        } else if (allClosed) {
            if (entry != alarms.end()) {
                endLinkage(entry->second);
                entry->second.select = 0;
                ClearAlarmListSelection();
                if (alarmFilter == 7)
                    deleteRow(item.key);
                else
                    for (int row = 0; row < alarmList.GetItemCount(); ++row)
                        if (static_cast<int>(alarmList.GetItemData(row)) == item.key)
                            alarmList.SetMarkedRow(row, 1);
            } else {
                ClearAlarmListSelection();
            }
            currentAlarmKey = -1;
        }
        // An item finished by an earlier report is passed over, and the search goes on to a later
        // one with the same identity.
        if (item.done == 1) {
            ++it;
            continue;
        }
        item.done = 1;
        if (third)
            break;
        // Erasing invalidates both the iterator and the item reference, so the loop has to end
        // right here.
        displayQueue.erase(it);
        break;
    }

    // Done items are skipped, so the first waiting one is next in arrival order. It gets nothing
    // while a linked video is open; a later end report tries again.
    auto next = std::find_if(displayQueue.begin(), displayQueue.end(),
                             [](const tagAlarmQueueItem& item) { return item.done == 0; });
    if (next == displayQueue.end() || !linkedVideos.empty()) {
        RefreshRightPanel();
        return;
    }
    if (alarmFilter != 7)
        FilterAlarmList(7);
    if (SelectAlarmRow(next->key)) {
        if (auto entry = alarms.find(next->key); entry != alarms.end())
            entry->second.select = 1;
        currentAlarmKey = next->key;
    }
    bool found = false;
    const CString detail = SourceDetail(host, next->devid, next->devtype, found);
    if (found)
        SetDlgItemText(IDC_ALARM_DETAIL, AlarmKindText(next->kind, next->devtype) + L"\r\n" + detail);
    OpenQueueItemCameras(*next);
    RefreshRightPanel();
}

// Placeholders own no pane and get no close step. The queue is left alone, so a caller that wants
// the waiting alarms gone as well uses CloseLinkedVideos.
void CAlarmDlg::ClosePanesOfLinkedVideos()
{
    for (const tagLinkedVideo& video : linkedVideos)
        if (video.finished != 1)
            PostPaneStep(taskSteps, AlarmPaneStep(TASK_ACTION_CLOSE, static_cast<std::int32_t>(video.window),
                                                  video.linkDevid, video.linkChannel));
    linkedVideos.clear();
    if (talkFlag == 1) {
        host.EndMainTalk();
        talkFlag = 0;
    }
}

void CAlarmDlg::CloseLinkedVideos()
{
    ClosePanesOfLinkedVideos();
    displayQueue.clear();
    currentAlarmKey = -1;
    // The queue and the current key are cleared before this test, so they are reset even without a
    // window; only the controls below need one.
    if (GetSafeHwnd() == nullptr)
        return;
    SetDlgItemText(IDC_ALARM_DETAIL, L"");
    LayoutAlarmArea();
    ShowRightPanel();
}
