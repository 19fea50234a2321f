// The operator's side of the alarm panes and the alarm list: choosing the alarm the panes show
// (clicks, Up and Down), voice talk on a pane, sending the linked videos to the main view, the
// confirmations ("Confirm", "AlarmOK", "AllAlarmOK" and the alarm video window's), the sorting
// by the list's headers and its context menu. A confirmation ends what the system did for the
// alarm: TV-wall placements, a verification to the CDS servers, the engine's jobs, the log line
// and the library's alarm.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "model/OrganizationCache.h"
#include "win/Menus.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Command ids of this dialog's buttons, toolbar and context menu. They share one number space
// because OnCommand tests them all in a single switch, so two equal values would not compile
// there. The UINT base matches the id taken from wParam.
enum : UINT {
    kImportButton = 1106,
    kExportButton = 1107,
    kAlarmOkButton = 1108,
    kAllAlarmOkButton = 1166,
    kToolUp = 1190,
    kToolDown = 1191,
    kToolTalk = 1192,
    kToolMain = 1193,
    kToolVms = 1194,
    kToolConfirm = 1195,
    kShowVideoButton = 1203,
    kHideVideoButton = 1204,
    kSendCdsButton = 4711,
    kMenuAlarmOk = 10014,
    kMenuTalk = 32821,
    kMenuSendToRemote = 32811,
    kMenuMapToVms = 32797,
};

// The place of an alarm kind when the list is sorted by "Event Description": motion first,
// disconnections last, iDms and other kinds after them.
int KindRank(const tagAlarmInfo& entry)
{
    switch (entry.alarmtype) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 1:
        return 3;
    case 2:
        // Type 2 is split by source: an alarm host (devtype 2) ranks 5 and other sources rank 4,
        // so sorting keeps the two groups side by side without mixing them.
        return entry.devtype == 2 ? 5 : 4;
    case 7:
        return 6;
    default:
        return 7;
    }
}

// Builds the engine command that ends one alarm. Source id, type, time text, channel and source
// kind together say which alarm is meant, so a caller must pass the values exactly as the alarm
// holds them. List entries and the preview alarm both go through here.
tagAlarmCmd ConfirmationItem(const char* sourceId, int alarmType, const char* timeText, int channel, int sourceKind)
{
    tagAlarmCmd item;
    item.type = 100;
    item.a = alarmType;
    item.b = 3;
    // The texts arrive as plain pointers, which carry no array size, so the field length of 32 is
    // given explicitly to bound the read.
    CopyFixedText(item.firstText, FieldText(sourceId, 32));
    CopyFixedText(item.secondText, FieldText(timeText, 32));
    item.channel = channel;
    item.mode = 1;
    item.sourceKind = sourceKind;
    item.listValue = 0;
    item.lastValue = 0;
    return item;
}

}  // namespace

// Each handled id returns TRUE, which ends the routing. Ids not listed go to CDialog, which deals
// with the standard dialog commands, so the default branch must stay.
BOOL CAlarmDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case kImportButton:
        OnImportAlarmFile();
        return TRUE;
    case kExportButton:
        OnExportAlarmFile();
        return TRUE;
    case kAlarmOkButton:
        OnAlarmOk();
        return TRUE;
    case kMenuAlarmOk:
        OnMenuAlarmOk();
        return TRUE;
    case kAllAlarmOkButton:
        OnAllAlarmOk();
        return TRUE;
    case kSendCdsButton:
        OnSendCdsButton();
        return TRUE;
    case kShowVideoButton:
        ShowAlarmVideoPanel();
        return TRUE;
    case kHideVideoButton:
        HideAlarmVideoPanel();
        return TRUE;
    case kToolUp:
        SelectPreviousAlarm();
        return TRUE;
    case kToolDown:
        SelectNextAlarm();
        return TRUE;
    case kToolTalk:
        StartTalkOnCurrentPane();
        return TRUE;
    // The menu entry starts talk just as the toolbar button does, but also refreshes the video
    // menu afterwards.
    case kMenuTalk:
        StartTalkOnCurrentPane();
        UpdateVideoMenu();
        return TRUE;
    case kToolMain:
    case kMenuSendToRemote:
        SendLinkedVideosToMainView();
        return TRUE;
    case kToolVms:
    case kMenuMapToVms:
        host.ShowSendToVmsDlg(0);
        return TRUE;
    case kToolConfirm:
        ConfirmCurrentAlarm();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CAlarmDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Notifications can arrive while the dialog is still being built, so the list's window must
    // exist before its header is asked for.
    if (header != nullptr && alarmList.GetSafeHwnd() != nullptr) {
        CHeaderCtrl* listHeader = alarmList.GetHeaderCtrl();
        // The header is a control of its own inside the list, so its clicks are recognised by
        // window handle and not by the list's id.
        if (header->code == HDN_ITEMCLICKW && listHeader != nullptr && header->hwndFrom == listHeader->GetSafeHwnd()) {
            OnAlarmListHeaderClick(header, result);
            return TRUE;
        }
        if (header->idFrom == IDC_ALARM_LIST && header->code == NM_CLICK) {
            OnAlarmListClick(header, result);
            return TRUE;
        }
        if (header->idFrom == IDC_ALARM_LIST && header->code == NM_RCLICK) {
            OnAlarmListRightClick(header, result);
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// Works in two stages for the first selected row: the detail text, then the videos. With
// openVideos 0 it stops after the text and leaves currentAlarmKey alone. A nonzero force rebuilds
// the text even when the row is already the current alarm. A click passes (0, 1), a double click
// (1, 1), Up and Down (1, 0).
void CAlarmDlg::ShowSelectedAlarm(int openVideos, int force)
{
    const int row = alarmList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    const int key = static_cast<int>(alarmList.GetItemData(row));
    if (key != currentAlarmKey || force != 0) {
        auto found = alarms.find(key);
        if (found != alarms.end()) {
            const tagAlarmInfo& entry = found->second;
            const CString kind = EntryKindText(entry);
            COrganizationCache* cache = host.OrganizationCache();
            bool haveSource = false;
            CString detail;
            // devtype picks the cache to search: 3 for iDms, 2 for alarm hosts, anything else for
            // devices.
            if (cache != nullptr && entry.devtype == 3) {
                // The assignment inside the condition runs after the null test has passed, so
                // haveSource becomes true only for a source that was found. If none is found, the
                // detail box keeps its previous text.
                if (CFLiDms* idms = cache->FindIDms(entry.devid); idms != nullptr && (haveSource = true))
                    detail = FieldCString(idms->extraText);
            } else if (cache != nullptr && entry.devtype == 2) {
                if (CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.devid);
                    alarmHost != nullptr && (haveSource = true))
                    detail = FieldCString(alarmHost->extraText);
            } else if (cache != nullptr) {
                if (CFLDevice* device = cache->FindDevice(entry.devid); device != nullptr && (haveSource = true))
                    detail = FieldCString(device->description);
            }
            if (haveSource)
                SetDlgItemText(IDC_ALARM_DETAIL, kind + L"\r\n" + detail);
        }
    }
    if (openVideos == 0)
        return;
    // Videos are opened from the queue item, not from the alarm entry. An alarm that is no longer
    // queued gets its text but changes neither the panes nor the current alarm.
    auto item = std::find_if(displayQueue.begin(), displayQueue.end(),
                             [key](const tagAlarmQueueItem& queued) { return queued.key == key; });
    if (item == displayQueue.end())
        return;
    // The old mark is cleared everywhere before the new one is set, leaving at most one entry with
    // select 1. ConfirmCurrentAlarm relies on this mark to find the alarm it ends.
    for (auto& [entryKey, entry] : alarms)
        if (entry.select == 1)
            entry.select = 0;
    currentAlarmKey = key;
    if (auto shown = alarms.find(key); shown != alarms.end())
        shown->second.select = 1;
    alarmList.SetMarkedRow(row, 0);
    // The old panes are closed before the new cameras are opened. The iterator item still points
    // into displayQueue here, so closing panes must not add or remove queue items.
    ClosePanesOfLinkedVideos();
    OpenQueueItemCameras(*item);
}

// Moves the selection one row up from the current alarm. With keys 10, 11, 12 and 11 current, row
// 0 is selected, rows 1 and 2 are cleared, and ShowSelectedAlarm then opens key 10. If the current
// alarm is in the top row or not listed, nothing is opened.
void CAlarmDlg::SelectPreviousAlarm()
{
    // Filter 7 lists the entries whose relate is 1, so stepping takes place among those. The
    // switch must come first because it changes the rows that the loop walks.
    if (alarmFilter != 7)
        FilterAlarmList(7);
    bool moved = false;
    const int count = alarmList.GetItemCount();
    for (int row = 0; row + 1 < count; ++row) {
        const int below = static_cast<int>(alarmList.GetItemData(row + 1));
        if (below == currentAlarmKey && !moved) {
            alarmList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            alarmList.EnsureVisible(row, FALSE);
            moved = true;
        }
        // Each step clears the row below the one it may select, and later steps go further down,
        // so the new selection is not undone. Walking upwards would clear it again.
        alarmList.SetItemState(row + 1, 0, LVIS_SELECTED);
        if (auto entry = alarms.find(below); entry != alarms.end() && entry->second.select == 1)
            entry->second.select = 0;
    }
    if (moved)
        ShowSelectedAlarm(1, 0);
}

// The mirror of SelectPreviousAlarm, walking from the bottom so that clearing row - 1 cannot touch
// the row just selected. With keys 10, 11, 12 and 11 current, row 2 is selected, then rows 1 and 0
// are cleared.
void CAlarmDlg::SelectNextAlarm()
{
    if (alarmFilter != 7)
        FilterAlarmList(7);
    bool moved = false;
    for (int row = alarmList.GetItemCount() - 1; row >= 1; --row) {
        const int above = static_cast<int>(alarmList.GetItemData(row - 1));
        if (above == currentAlarmKey && !moved) {
            alarmList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            alarmList.EnsureVisible(row, FALSE);
            moved = true;
        }
        alarmList.SetItemState(row - 1, 0, LVIS_SELECTED);
        if (auto entry = alarms.find(above); entry != alarms.end() && entry->second.select == 1)
            entry->second.select = 0;
    }
    if (moved)
        ShowSelectedAlarm(1, 0);
}

// Talk goes to the grid's current pane, whichever alarm is selected in the list.
void CAlarmDlg::StartTalkOnCurrentPane()
{
    const long window = panelux::GridPaneWindow(videoGrid, panelux::GridCurrentPane(videoGrid));
    host.ToggleTalkForWindow(static_cast<int>(window));
    talkFlag = 1;
}

void CAlarmDlg::SendLinkedVideosToMainView()
{
    std::vector<MainViewVideo> videos;
    // Videos already marked finished are left out. The device id is copied into a string, so the
    // list handed to mainSender does not depend on linkedVideos afterwards.
    for (const tagLinkedVideo& video : linkedVideos)
        if (video.finished == 0)
            videos.push_back({std::string(FieldText(video.linkDevid)), video.linkChannel});
    mainSender.Start(std::move(videos), host);
}

// The end of what was done for an entry, then its confirmation: the engine's item, the log line
// and the library. The caller erases the entry.
static void ConfirmEntry(CAlarmDlg& dialog, IAlarmCentreHost& host, tagAlarmInfo& entry, bool endLinkage)
{
    // With endLinkage false, the TV wall, the CDS servers and the engine are left out, and the
    // caller answers for them where needed. The log line, the library call and the counters below
    // run in both cases.
    if (endLinkage) {
        // The exchange empties the entry's list before the call, so the same placements cannot be
        // ended a second time through this entry.
        if (!entry.tvwnds.empty())
            dialog.EndTvWallLinkage(std::exchange(entry.tvwnds, {}));
        if (!entry.cds.empty())
            dialog.SendAlarmVerification(entry.devid, entry.chlindex, entry.devtype, entry.alarmtype, entry.time,
                                         entry.cds);
        if (CAlarmEngine* engine = host.AlarmEngine())
            engine->PostAlarmItem(
                ConfirmationItem(entry.devid, entry.alarmtype, entry.timeansi, entry.chlindex, entry.devtype));
    }
    entry.confirm = 1;
    // Type and channel are translated once and used for both the log line and the library, so the
    // two name the same alarm.
    const int logType = AlarmLogType(entry.alarmtype, entry.devtype);
    const int logChannel = AlarmLogChannel(logType, entry.chlindex, entry.devtype);
    dialog.LogAlarmEvent(2, entry.devid, logChannel, logType, PlatformTime(), 0, entry.time);
    if (ICorvex* corvex = host.Corvex())
        corvex->ConfirmAlarm(entry.devid, logChannel, logType);
    // The caller is about to erase this key, so lastLinkedKey must not go on naming it.
    if (entry.key == dialog.lastLinkedKey)
        dialog.lastLinkedKey = -1;
    // Only types below 100 are taken off the count. Confirming the same entry twice would take it
    // off twice, so callers erase the entry right after.
    if (entry.alarmtype < 100)
        --dialog.deviceAlarmCount;
}

// Walks the queue and ends the first alarm that qualifies: the entry marked with select 1, or the
// preview alarm when a queued key has no entry in alarms. If keys 5 and 9 are queued and only 9 is
// marked, 5 is passed over and 9 is confirmed. With no match, nothing happens.
void CAlarmDlg::ConfirmCurrentAlarm()
{
    CAlarmEngine* engine = host.AlarmEngine();
    for (const tagAlarmQueueItem& item : displayQueue) {
        auto found = alarms.find(item.key);
        if (found == alarms.end()) {
            // State -1 means that no preview alarm is waiting. It is set again below once the
            // preview has been ended, which keeps a second press from ending it twice.
            if (previewAlarm.state == -1)
                continue;
            if (!previewAlarm.tvwnds.empty())
                EndTvWallLinkage(std::exchange(previewAlarm.tvwnds, {}));
            if (!previewAlarm.cds.empty())
                SendAlarmVerification(previewAlarm.devid, previewAlarm.channel, previewAlarm.sourceKind,
                                      previewAlarm.alarmType, previewAlarm.time, previewAlarm.cds);
            if (engine != nullptr)
                engine->PostAlarmItem(ConfirmationItem(previewAlarm.devid, previewAlarm.alarmType,
                                                       previewAlarm.timeText, previewAlarm.channel,
                                                       previewAlarm.sourceKind));
            previewAlarm.state = -1;
            currentAlarmKey = -1;
            SetDlgItemText(IDC_ALARM_DETAIL, L"");
            return;
        }
        tagAlarmInfo& entry = found->second;
        if (entry.select != 1)
            continue;
        ConfirmEntry(*this, host, entry, true);
        const int key = entry.key;
        // Rows are checked from the bottom up because deleting one shifts those beneath it.
        for (int row = alarmList.GetItemCount() - 1; row >= 0; --row)
            if (static_cast<int>(alarmList.GetItemData(row)) == key)
                DeleteAlarmRow(row);
        if (currentAlarmKey == key) {
            currentAlarmKey = -1;
            SetDlgItemText(IDC_ALARM_DETAIL, L"");
        }
        // Erasing comes last because entry refers into the map. It also requires that
        // DeleteAlarmRow leaves the map element in place.
        alarms.erase(found);
        return;
    }
}

void CAlarmDlg::OnVideoOpenResult(const LogicCommand& reply)
{
    // A nonzero value is reported to the operator as a failed open; the menu is refreshed after
    // either result.
    if (reply.value != 0)
        host.ShowOpenResultTip(reply);
    UpdateVideoMenu();
}

void CAlarmDlg::ShowAlarmVideoPanel()
{
    videosChosen = true;
    RefreshRightPanel();
}

void CAlarmDlg::HideAlarmVideoPanel()
{
    videosChosen = false;
    RefreshRightPanel();
}

// Confirms each selected row. Going from the bottom keeps the remaining indexes valid: with rows 1
// and 3 selected, deleting row 3 first leaves row 1 where it was.
void CAlarmDlg::OnAlarmOk()
{
    for (int row = alarmList.GetItemCount() - 1; row >= 0; --row) {
        if (alarmList.GetItemState(row, LVIS_SELECTED) == 0)
            continue;
        const int key = static_cast<int>(alarmList.GetItemData(row));
        auto found = alarms.find(key);
        if (found != alarms.end()) {
            ConfirmEntry(*this, host, found->second, true);
            DeleteAlarmRow(row);
            alarms.erase(found);
        }
        if (key == currentAlarmKey) {
            SetDlgItemText(IDC_ALARM_DETAIL, L"");
            currentAlarmKey = -1;
        }
    }
}

// Confirms the alarms that the list shows, so the current filter decides the extent. Under filter
// 7 each alarm is ended singly and the preview alarm with them; under other filters the endings
// are made in bulk after the loop.
void CAlarmDlg::OnAllAlarmOk()
{
    for (int row = alarmList.GetItemCount() - 1; row >= 0; --row) {
        const int key = static_cast<int>(alarmList.GetItemData(row));
        auto found = alarms.find(key);
        if (found != alarms.end()) {
            // The engine's ending of every alarm of a kind (below) leaves iDms alarms to their own
            // confirmation.
            ConfirmEntry(*this, host, found->second, alarmFilter == 7 || found->second.kind == 7);
            alarms.erase(found);
        }
        DeleteAlarmRow(row);
        if (key == currentAlarmKey) {
            SetDlgItemText(IDC_ALARM_DETAIL, L"");
            currentAlarmKey = -1;
        }
    }
    CAlarmEngine* engine = host.AlarmEngine();
    // The preview alarm has no row of its own in this loop, so it is ended separately. The return
    // keeps the bulk endings below from running under filter 7.
    if (alarmFilter == 7) {
        if (previewAlarm.state == -1)
            return;
        if (!previewAlarm.tvwnds.empty())
            EndTvWallLinkage(std::exchange(previewAlarm.tvwnds, {}));
        if (!previewAlarm.cds.empty())
            SendAlarmVerification(previewAlarm.devid, previewAlarm.channel, previewAlarm.sourceKind,
                                  previewAlarm.alarmType, previewAlarm.time, previewAlarm.cds);
        if (engine != nullptr)
            engine->PostAlarmItem(ConfirmationItem(previewAlarm.devid, previewAlarm.alarmType, previewAlarm.timeText,
                                                   previewAlarm.channel, previewAlarm.sourceKind));
        previewAlarm.state = -1;
        return;
    }
    // One command ends the whole kind in the engine. Filter 3 sends 3, while filter 0 or a value
    // outside 1 to 6 sends 0.
    if (engine != nullptr)
        engine->PostCommand(101, alarmFilter >= 1 && alarmFilter <= 6 ? alarmFilter : 0, 0);
    // ConfirmEntry skipped the TV wall and the CDS servers for most rows above, so both are dealt
    // with here in one go.
    ClearTvWallLinkage();
    SendVerificationToAllCds();
}

void CAlarmDlg::OnAlarmListClick(NMHDR*, LRESULT* result)
{
    // A single click refreshes the text but leaves the open videos and the current alarm as they
    // are.
    ShowSelectedAlarm(0, 1);
    if (result != nullptr)
        *result = 0;
}

void CAlarmDlg::OnAlarmListDoubleClick()
{
    // ShowSelectedAlarm leaves at most one entry marked, so the search can stop at the first hit.
    for (int row = 0; row < alarmList.GetItemCount(); ++row) {
        auto found = alarms.find(static_cast<int>(alarmList.GetItemData(row)));
        if (found != alarms.end() && found->second.select == 1) {
            found->second.select = 0;
            break;
        }
    }
    ShowSelectedAlarm(1, 1);
}

// Sorts copies of the alarms by time (column 2), confirmation state (3) or kind (4), then refills
// the list from them. Other columns keep their order. Each column has its own direction, flipped
// after use, so repeated clicks alternate.
void CAlarmDlg::OnAlarmListHeaderClick(NMHDR* header, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    const int column = reinterpret_cast<NMHEADERW*>(header)->iItem;
    if (column < 2 || column > 4)
        return;
    std::vector<tagAlarmInfo> sorted;
    sorted.reserve(alarms.size());
    for (const auto& [key, entry] : alarms)
        sorted.push_back(entry);
    // The list is built the way the list's head and tail insertion builds it: the newer of equal
    // entries first when descending, key order when ascending.
    auto descending = [](auto value) {
        // Equal values need the key as a tie-break here, since a stable sort alone would keep them
        // in ascending key order. With times 100, 100, 90 for keys 4, 7, 5, descending gives 7, 4,
        // 5 and ascending gives 5, 4, 7.
        return [value](const tagAlarmInfo& a, const tagAlarmInfo& b) {
            const auto x = value(a), y = value(b);
            return x != y ? x > y : a.key > b.key;
        };
    };
    auto ascending = [](auto value) {
        return [value](const tagAlarmInfo& a, const tagAlarmInfo& b) { return value(a) < value(b); };
    };
    auto byTime = [](const tagAlarmInfo& entry) { return entry.time; };
    if (column == 2) {
        if (timeDirection == 1)
            std::stable_sort(sorted.begin(), sorted.end(), descending(byTime));
        else
            std::stable_sort(sorted.begin(), sorted.end(), ascending(byTime));
        timeDirection = timeDirection == 1 ? 0 : 1;
    } else if (column == 3) {
        // One group is added at the head entry by entry (so in reverse key order), the other at
        // the tail.
        const int headGroup = statusDirection == 1 ? 0 : 1;
        // With statusDirection 1, unconfirmed entries form the head. If keys 1 and 3 are
        // unconfirmed and 2 is confirmed, the head is reversed to 3, 1 and the tail adds 2, giving
        // 3, 1, 2.
        std::vector<tagAlarmInfo> head, tail;
        for (const tagAlarmInfo& entry : sorted)
            ((entry.confirm != 0 ? 1 : 0) == headGroup ? head : tail).push_back(entry);
        std::reverse(head.begin(), head.end());
        head.insert(head.end(), tail.begin(), tail.end());
        sorted = std::move(head);
        statusDirection = statusDirection == 1 ? 0 : 1;
    } else {
        if (kindDirection == 1)
            std::stable_sort(sorted.begin(), sorted.end(), descending(KindRank));
        else
            std::stable_sort(sorted.begin(), sorted.end(), ascending(KindRank));
        kindDirection = kindDirection == 1 ? 0 : 1;
    }
    // The sorted copies are kept apart from the map, so the new order does not disturb lookups by
    // key.
    sortedAlarms.assign(sorted.begin(), sorted.end());
    RefillSortedAlarmList(alarmFilter);
}

void CAlarmDlg::RefillSortedAlarmList(int filter)
{
    // Drawing is held back while the rows are replaced, to avoid flicker. It must be switched on
    // again below, and Invalidate then repaints what was held back.
    alarmList.SendMessage(WM_SETREDRAW, FALSE);
    alarmList.ClearRowStyles();
    alarmList.DeleteAllItems();
    for (tagAlarmInfo& copy : sortedAlarms) {
        // Filter 0 takes every entry and filter 7 goes by relate. The other values compare with
        // kind, so filter 7 does not mean kind 7.
        const bool taken = filter == 0 || (filter == 7 ? copy.relate == 1 : copy.kind == filter);
        if (taken)
            InsertAlarmRow(copy);
    }
    alarmList.SendMessage(WM_SETREDRAW, TRUE);
    alarmList.Invalidate(TRUE);
    // Deleting all rows also dropped the selection, so it is restored once the new rows exist.
    RestoreAlarmSelection();
}

void CAlarmDlg::OnAlarmListRightClick(NMHDR* header, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
    // A right click on the empty part of the list reports item -1 and opens no menu.
    if (activate == nullptr || activate->iItem < 0)
        return;
    CMenu* menu = fileMenuBar.GetSubMenu(0);
    if (menu == nullptr)
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // GetCursorPos and TrackPopupMenu both use screen coordinates, so no conversion is needed. The
    // dialog is the menu's owner, so the chosen entry comes back through OnCommand.
    menu->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

void CAlarmDlg::ConfirmMatchingAlarm(const char* sourceId, int channel, int alarmType, const char* timeText,
                                     int sourceKind)
{
    if (sourceId == nullptr || timeText == nullptr)
        return;
    // All five values must agree. The time is compared as text, so timeText must be written in the
    // same format as timeansi; the same moment in another format would not match.
    auto found = std::find_if(alarms.begin(), alarms.end(), [&](const auto& pair) {
        const tagAlarmInfo& entry = pair.second;
        return FieldText(entry.devid) == FieldText(sourceId, 32) && entry.chlindex == channel &&
               entry.alarmtype == alarmType && FieldText(entry.timeansi) == FieldText(timeText, 32) &&
               entry.devtype == sourceKind;
    });
    if (found == alarms.end())
        return;
    // Logged and confirmed whether or not the filter shows the alarm: a confirmation is never lost.
    ConfirmEntry(*this, host, found->second, false);
    // The filter may be hiding the alarm, in which case no row is found and the entry is still
    // erased. The loop reads the key through found, so the erase has to wait until after it.
    for (int row = 0; row < alarmList.GetItemCount(); ++row)
        if (static_cast<int>(alarmList.GetItemData(row)) == found->second.key) {
            DeleteAlarmRow(row);
            break;
        }
    alarms.erase(found);
}
