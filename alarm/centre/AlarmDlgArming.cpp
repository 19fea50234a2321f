// Arming by hand in the alarm centre: clicks on the cells and the arming switch of the device
// information list, its context menus (arming, linkage rehearsal, the relation editor, clearing a
// host), and the device tree's "&ALARM" menu that arms one alarm kind for a whole branch.
// Device sources go through the alarm engine, which records them in its task 1000; alarm hosts
// and their zones go to the device-logic library directly. Sources of running tasks are toggled
// only with the "Alarm" option, and then through the engine's hand-disarmed lists.

#include "AlarmDlg.h"

#include "alarm/engine/AlarmEngine.h"
#include "corvex/iDmsAlarmKinds.h"
#include "model/FLCursorChildren.h"
#include "model/OrganizationCache.h"
#include "win/Menus.h"
#include "win/Time.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Minimum gap in milliseconds between two accepted toggles. ToggleCellArming drops a call that
// comes sooner, so one coming 40 ms after an accepted one does nothing instead of reversing it.
constexpr int kToggleIntervalMs = 100;

// Tree menu items and their alarm codes; the iDms items 5074.. follow in the code order.
struct TreeItem {
    UINT id;
    const wchar_t* key;
    int code;
};
// The order is tied to the kState constants: BuildTreeAlarmMenu appends the items in this order
// and pairs item n with states[n]. Moving an entry without renumbering the constants would put
// ticks on the wrong items.
constexpr TreeItem kTreeItems[] = {
    {1169, L"Moving Detect", 3}, {1167, L"Video Lose", 1}, {1168, L"VideoShelter", 4},
    {1170, L"OuterAlarm", 2},    {1171, L"HostAlarm", 8},  {1172, L"Bypass", 0},
};
// Indexes into the 31 arm states of a tree node: 0 to 5 follow kTreeItems, and 6 to 30 hold the 25
// iDms kinds, so iDms kind i is found at kStateIDms + i.
constexpr int kStateMotion = 0, kStateLoss = 1, kStateCover = 2, kStateExternal = 3, kStateHost = 4, kStateBypass = 5,
              kStateIDms = 6;
constexpr UINT kFirstIDmsItem = 5074;

// The alarm code of a device row by its offset in the group.
int RowCode(int offset)
{
    switch (offset) {
    case 0:
        return 3;
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// Returns -1 for an id outside the table, because 0 is a real code here (bypass) and could not
// also mean "not found".
int TreeItemCode(UINT id)
{
    for (const TreeItem& item : kTreeItems)
        if (item.id == id)
            return item.code;
    return -1;
}

// The 25 iDms items map onto the codes in their order; 5099 stands for every code at once (0).
int IDmsItemCode(UINT id)
{
    // The index is the distance from the first item, so 5076 takes entry 2 of kIDmsAlarmCodes. The
    // menu must therefore append its iDms items in table order.
    if (id >= kFirstIDmsItem && id < kFirstIDmsItem + 25)
        return kIDmsAlarmCodes[id - kFirstIDmsItem];
    return 0;
}

// Builds the request that the device-logic library gets for hosts and zones. Callers pass channel
// -1 with code 2 for a whole host, and the zone number with code -1 for a bypass.
AlarmArmRequest MakeRequest(const char* id, int channel, int code, int enable)
{
    AlarmArmRequest request{};
    // The struct starts zeroed and at most size - 1 bytes are copied, so the id stays terminated
    // even when it fills the field; a longer id is cut.
    std::memcpy(request.sourceId, id, strnlen(id, sizeof request.sourceId - 1));
    request.channel = channel;
    request.alarmCode = code;
    request.target = 2;
    request.enable = static_cast<std::uint8_t>(enable != 0 ? 1 : 0);
    return request;
}

// Takes a snapshot of the zones. The walk position lives in the host itself, as NextChannel takes
// no argument, so a caller looping directly would lose its place if something in the loop body
// walked the same host.
std::vector<CFLHostChannel*> ZonesOf(CFLAlarmHost* host)
{
    std::vector<CFLHostChannel*> out;
    for (CFLHostChannel* z = host->GetChannel(host->FirstChannelId()); z != nullptr && host->IsChannelCursorValid();
         z = host->NextChannel())
        out.push_back(z);
    return out;
}

// Same snapshot as ZonesOf, for the channel cursor that an iDms keeps. The list holds plain
// pointers, which stay the iDms's own and are usable only while its channels exist.
std::vector<CFLiDmsChannel*> IDmsChannelsOf(CFLiDms* idms)
{
    std::vector<CFLiDmsChannel*> out;
    for (CFLiDmsChannel* c = idms->GetChannel(idms->FirstChannelId()); c != nullptr && idms->IsChannelCursorValid();
         c = idms->NextChannel())
        out.push_back(c);
    return out;
}

// A selection of a whole source (no channel) goes to the linkage with alarm code 7, and as its
// channel 0 unless its relation kind is 7.
void ChooseWholeSource(CAlarmDlg::tagAlarmSelection& selection)
{
    if (selection.channel != -1)
        return;
    selection.alarmCode = 7;
    if (selection.relateKind != 7)
        selection.channel = 0;
}

// Group nodes arm through their children, so the menu code asks this before it treats a node as a
// source of its own.
bool IsGroupNode(CFLXmlNode* node)
{
    const int type = node->GetNodeType();
    return type == FL_NODE_ORGANIZATION || type == FL_NODE_DEPARTMENT;
}

}  // namespace

// Gives a (task id, list row) pair for each running task that holds the source, and at most one
// per task, as the search leaves a task at its first match. An empty result means that the source
// can be armed outside the tasks.
std::vector<std::pair<int, int>> CAlarmDlg::RunningTasksHolding(const char* id, int channel, int kind) const
{
    std::vector<std::pair<int, int>> found;
    // Counts tasks that are not running too, so the number is the task's position in taskCopy.
    // ToggleTaskSource uses it as a row of taskList, which therefore has to show the tasks in the
    // same order.
    int row = 0;
    for (const auto& [taskId, task] : taskCopy) {
        if (task.used == 1) {
            for (const tagAlarmParam& source : task.channels)
                // A host is held by a task whatever zone its source names.
                if (std::strncmp(source.devid, id, sizeof source.devid) == 0 && source.devtype == kind &&
                    (kind == DEVINFO_ZONE || source.chlindex == channel)) {
                    found.emplace_back(taskId, row);
                    break;
                }
        }
        ++row;
    }
    return found;
}

void CAlarmDlg::OnDeviceListClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // A click arms nothing unless the option is on and the user has either all rights or the
    // arming right.
    if (host.DefendOption() == 0 || !(host.HasAllRights() || host.HasRight(kRightAlarmOnOff)))
        return;
    const LVHITTESTINFO hit = deviceInfoList.CellAtCursor();
    // Columns 2 and up are the single sources. Column 1 toggles a whole row and is left out here,
    // so a plain click on it changes nothing.
    if (hit.iSubItem >= 2 && hit.iItem >= 0)
        ToggleCellArming(hit.iItem, hit.iSubItem);
}

// Passes column 1 whichever cell of the row was hit, so the row is toggled as a whole.
void CAlarmDlg::ToggleRowAtCursor()
{
    const LVHITTESTINFO hit = deviceInfoList.CellAtCursor();
    if (hit.iItem >= 0)
        ToggleCellArming(hit.iItem, 1);
}

// Toggles one device source and tells the caller whether the search through the group may stop:
// true ends it, false lets it go on to the next entry. newState is set in either case, while done
// becomes 1 only once DefendChannel has been called.
bool CAlarmDlg::ToggleTaskSource(const char* id, int channel, int kind, int code, int column, int& newState, int& done)
{
    const std::vector<std::pair<int, int>> tasks = RunningTasksHolding(id, channel, kind);
    newState = Armed(id, channel, code, 1) ? 0 : 1;
    // The whole-row switch leaves sources of running tasks alone; they can be toggled only by
    // their own cell.
    if (column == 1 && !tasks.empty())
        return false;
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return true;
    // No running task holds the source, so it is armed directly. The last argument is true here
    // and false on the path through the tasks below.
    if (tasks.empty()) {
        engine->DefendChannel(id, channel, kind, code, newState, true);
        done = 1;
        return true;
    }
    if (host.AlarmOption() == 0)
        return false;
    bool changed = false;
    for (const auto& [taskId, row] : tasks) {
        // Arming again takes the source off the hand-disarmed list of each task that holds it.
        // Only a task where an entry was found counts as a change; if none had one, the function
        // returns false and the source is not armed.
        if (newState == 1) {
            std::int32_t found = 0;
            if (engine->CheckManualDisarm(taskId, id, channel, kind, code, &found, true) == 1)
                taskList.SetCheckCellMark(row, 0);
            if (found != 0)
                changed = true;
        } else {
            changed = true;
            // Disarming adds the source to the list of every running task that holds it, and the
            // task's check cell is marked when the engine answers 1. With two such tasks, both get
            // an entry before the single DefendChannel call below.
            if (engine->AddManualDisarm(id, taskId, channel, kind, code) == 1)
                taskList.SetCheckCellMark(row, 1);
        }
    }
    if (!changed)
        return false;
    engine->DefendChannel(id, channel, kind, code, newState, false);
    done = 1;
    return true;
}

// Shared by the list click, the row switch and the context menu. It finds the entries of the
// clicked group that belong to the cell, reads the present state and requests the opposite. Single
// sources are handled inside the loop; for column 1, a row of channels or inputs is gathered first
// and then switched together.
void CAlarmDlg::ToggleCellArming(int row, int column)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    const DWORD now = ::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps to 0. The flag is needed for
    // the first toggle, when no earlier tick exists to compare with.
    if (lastToggleTaken && now - lastToggleTick < static_cast<DWORD>(kToggleIntervalMs))
        return;
    // Recorded before the row and column are checked, so a call turned away by the next test also
    // starts a new interval.
    lastToggleTaken = true;
    lastToggleTick = now;
    if (deviceInfoList.GetSafeHwnd() == nullptr || row < 0 || row >= deviceInfoList.GetItemCount() || column < 1)
        return;
    // The item data of each row holds the index of its group's first row. Row 10 in a group
    // starting at 8 has offset 2, which RowCode turns into code 4.
    const int group = static_cast<int>(deviceInfoList.GetItemData(row));
    const int offset = row - group;
    const int code = RowCode(offset);
    ICorvex* corvex = host.Corvex();
    int newState = -1;
    int done = 0;
    bool hostRequest = false;
    std::vector<const tagDeviceInfoList*> collected;
    for (const tagDeviceInfoList& entry : GroupAt(group)) {
        // An IPC is a single source with channel 0, so its type cell (column 1) and its one
        // channel cell (column 2) reach the same source. Code 2 is excluded because external
        // alarms belong to inputs.
        if (entry.kind == DEVINFO_IPC && code != 2 && (column == 1 || column == 2)) {
            if (ToggleTaskSource(entry.id, 0, DEVINFO_IPC, code, column, newState, done))
                break;
            continue;
        }
        if (entry.kind == DEVINFO_CHANNEL && code != 2 && column - 2 == entry.channel) {
            if (ToggleTaskSource(entry.id, entry.channel, DEVINFO_CHANNEL, code, column, newState, done))
                break;
            continue;
        }
        if (entry.kind == DEVINFO_INPUT && offset == 3 && column - 2 == entry.channel) {
            if (ToggleTaskSource(entry.id, entry.channel, DEVINFO_INPUT, 2, column, newState, done))
                break;
            continue;
        }
        // Zones fill pairs of rows, 32 to a row, with the bypass in the odd row of the pair. Zone
        // 37 has its bypass cell at column 7 (37 % 32 + 2) and offset 3, since 3 / 2 and 37 / 32
        // are both 1.
        if (entry.kind == DEVINFO_ZONE && offset % 2 == 1 && column - 2 == entry.channel % 32 &&
            offset / 2 == entry.channel / 32) {
            hostRequest = true;
            BYTE bypassed = 0;
            if (corvex != nullptr)
                corvex->GetAlarmHostArmed(entry.id, entry.channel, -1, &bypassed);
            newState = bypassed != 0 ? 0 : 1;
            CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.id);
            // The zone is marked pending before the request goes out, and without a return of 1 no
            // request is sent. Code -1 selects the bypass, both in the query above and in the
            // request.
            if (alarmHost != nullptr && corvex != nullptr &&
                MarkHostZonesPending(5, newState, alarmHost, entry.channel) == 1) {
                const AlarmArmRequest request = MakeRequest(entry.id, entry.channel, -1, newState);
                corvex->SetAlarmHostArming(&request, 1);
            }
            break;
        }
        if (column != 1)
            continue;
        if (entry.kind == DEVINFO_HOST && offset % 2 == 0) {
            hostRequest = true;
            // The channel is irrelevant in this lookup: for DEVINFO_ZONE any zone source naming
            // the host counts. A host held by a running task keeps its state.
            if (!RunningTasksHolding(entry.id, -1, DEVINFO_ZONE).empty())
                continue;
            newState = Armed(entry.id, -1, 2, 2) ? 0 : 1;
            CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.id);
            if (alarmHost != nullptr && corvex != nullptr && MarkHostZonesPending(6, newState, alarmHost, -1) == 1) {
                const AlarmArmRequest request = MakeRequest(entry.id, -1, 2, newState);
                corvex->SetAlarmArming(&request, 1);
            }
            continue;
        }
        const bool rowKind =
            offset == 3 ? entry.kind == DEVINFO_INPUT : (offset >= 0 && offset <= 2 && entry.kind == DEVINFO_CHANNEL);
        // Keeps the entry's address, not a copy, so the group's storage must stay unchanged until
        // the arming loop below has finished. Sources of running tasks are left out of both the
        // state test and the switching.
        if (rowKind && RunningTasksHolding(entry.id, entry.channel, entry.kind).empty())
            collected.push_back(&entry);
    }
    if (!collected.empty()) {
        // One state for the whole row: armed everywhere when none was armed, disarmed otherwise.
        newState = 1;
        // One armed source is enough to disarm the row: with channels 0 to 3 and only channel 2
        // armed, newState becomes 0 and all four are disarmed. The next toggle then arms all four.
        for (const tagDeviceInfoList* entry : collected)
            if (Armed(entry->id, entry->channel, code, 1)) {
                newState = 0;
                break;
            }
        if (CAlarmEngine* engine = host.AlarmEngine()) {
            for (const tagDeviceInfoList* entry : collected)
                engine->DefendChannel(entry->id, entry->channel, entry->kind, code, newState, true);
            done = 1;
        }
    }
    // The engine is told once per toggle, after its sources have changed. Host and zone toggles
    // skip this, as they went to the device-logic library and not through the engine.
    if (done == 1 && !hostRequest)
        if (CAlarmEngine* engine = host.AlarmEngine())
            engine->PostCommand(ALARM_CMD_TREE_TASK_CHANGED, 0, newState);
}

// Reads the state for the tick of a context menu. Code 0 with a channel asks for the zone's
// bypass. Channel -1 means the whole source: a host (kind 2) is asked once, a device is searched
// channel by channel. Without the library or an id the answer is false.
bool CAlarmDlg::IsSourceArmed(int sourceKind, int code, int channel, const char* id)
{
    ICorvex* corvex = host.Corvex();
    if (corvex == nullptr || id == nullptr)
        return false;
    BYTE flag = 0;
    if (channel != -1) {
        if (code == 0)
            corvex->GetAlarmHostArmed(id, channel, -1, &flag);
        else
            corvex->GetAlarmArmed(id, channel, code, &flag, sourceKind);
        return flag != 0;
    }
    if (sourceKind == 2) {
        corvex->GetAlarmArmed(id, -1, code, &flag, 2);
        return flag != 0;
    }
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr ? cache->FindDevice(id) : nullptr;
    if (device == nullptr)
        return false;
    // Code 2 counts alarm inputs, the other codes count video channels. A device is reported armed
    // as soon as one of them is, and one with a count of 0 is reported disarmed.
    const int count = code == 2 ? device->GetAlarmCount() : device->GetChannelCount();
    for (int n = 0; n < count; ++n) {
        // Cleared for each query, so that a call which leaves the flag unwritten cannot pass on an
        // earlier answer.
        flag = 0;
        corvex->GetAlarmArmed(id, n, code, &flag, 1);
        if (flag != 0)
            return true;
    }
    return false;
}

// Works out which kind of cell was hit, stores the source in the selection and opens the matching
// menu. The menu commands arrive later and read nothing but that selection, so it must be complete
// before a menu is tracked. A click that matches no source gets the list order menu.
void CAlarmDlg::OnDeviceListRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint screen;
    ::GetCursorPos(&screen);
    const LVHITTESTINFO hit = deviceInfoList.CellAtCursor();
    const bool mayArm = host.HasAllRights() || host.HasRight(kRightAlarmOnOff);
    auto track = [&](CMenu* sub) {
        if (sub != nullptr)
            sub->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    };
    auto orderMenu = [&] {
        CMenu* sub = listsMenu.GetSubMenu(0);
        if (sub != nullptr)
            if (CMenu* orderSub = sub->GetSubMenu(1))
                orderSub->CheckMenuRadioItem(0, 2, static_cast<UINT>(order), MF_BYPOSITION);
        track(sub);
    };
    const int row = hit.iItem;
    const int column = hit.iSubItem;
    if (row < 0 || column < 0 || row >= deviceInfoList.GetItemCount()) {
        orderMenu();
        return;
    }
    // OnDefend hands this row and column back to ToggleCellArming.
    selection.column = column;
    selection.row = row;
    const int group = static_cast<int>(deviceInfoList.GetItemData(row));
    const int offset = row - group;
    const int code = RowCode(offset);
    const int expectedKind = offset == 3 ? DEVINFO_INPUT : DEVINFO_CHANNEL;
    enum { kNone, kCell, kTypeCell, kNameCell, kZoneCell, kBypassCell, kHostNameCell } mark = kNone;
    auto fill = [&](const tagDeviceInfoList& entry, int channel, int alarmCode, int sourceKind, int relateKind) {
        // Cleared first, since a shorter id would otherwise keep the tail of the one selected
        // before it.
        std::memset(selection.devid, 0, sizeof selection.devid);
        std::memcpy(selection.devid, entry.id, strnlen(entry.id, kSourceIdSize));
        selection.channel = channel;
        selection.alarmCode = alarmCode;
        selection.sourceKind = sourceKind;
        selection.relateKind = relateKind;
    };
    for (const tagDeviceInfoList& entry : GroupAt(group)) {
        // True for both rows of a zone's pair; the parity of the offset then separates arming
        // (even) from bypass (odd). Zone 40 matches column 10 at offsets 2 and 3.
        const bool zoneCell =
            entry.kind == DEVINFO_ZONE && column == entry.channel % 32 + 2 && entry.channel / 32 == offset / 2;
        if (entry.kind == DEVINFO_IPC) {
            // The input row of an IPC (offset 3) answers only when the entry's channel field is 1.
            // Column 1 selects the whole source as channel -1, column 2 selects channel 0.
            if ((column == 1 || column == 2) && (entry.channel == 1 || offset != 3)) {
                fill(entry, column == 1 ? -1 : 0, code, 1, 2);
                mark = column == 2 ? kCell : kTypeCell;
            } else if (column == 0 && row == group) {
                fill(entry, -1, code, 1, 2);
                mark = kNameCell;
            }
        } else if (entry.kind == DEVINFO_ZONE) {
            if (offset % 2 == 0 && zoneCell) {
                fill(entry, entry.channel, 2, 2, 5);
                mark = kZoneCell;
            } else if (offset % 2 == 0 && column == 1) {
                fill(entry, -1, 2, 2, 5);
                mark = kTypeCell;
            } else if (offset % 2 == 1 && zoneCell) {
                fill(entry, entry.channel, 2, 2, 5);
                mark = kBypassCell;
            }
        } else if (entry.kind == DEVINFO_HOST) {
            if (column == 0 && row == group) {
                fill(entry, -1, code, 2, 6);
                mark = kHostNameCell;
            }
        } else {
            if (entry.kind == expectedKind && column == entry.channel + 2) {
                fill(entry, entry.channel, code, 1, entry.kind);
                mark = kCell;
            } else if (entry.kind == expectedKind && column == 1) {
                // Any entry of the row's kind will do here: the selection needs the device id and
                // channel -1, not a particular channel. The search stops at the first match.
                fill(entry, -1, code, 1, entry.kind);
                mark = kTypeCell;
            } else if (column == 0 && row == group) {
                fill(entry, -1, code, 1, 1);
                mark = kNameCell;
            }
        }
        if (mark != kNone)
            break;
    }
    // Reuses one menu for "Bypass" and "Linkage" by rewriting its first item. The command id is
    // read back and kept, so both texts lead to the same command. ModifyMenu replaces the item's
    // state as well, so graying and ticking have to come after it.
    auto armingItem = [&](const wchar_t* key, bool checked) {
        CMenu* sub = listsMenu.GetSubMenu(4);
        if (sub == nullptr)
            return sub;
        const UINT id = sub->GetMenuItemID(0);
        sub->ModifyMenu(0, MF_BYPOSITION | MF_STRING, id, host.Translate(key));
        sub->EnableMenuItem(0, MF_BYPOSITION | (mayArm ? MF_ENABLED : MF_GRAYED));
        sub->CheckMenuItem(0, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
        return sub;
    };
    switch (mark) {
    case kNameCell:
        track(listsMenu.GetSubMenu(3));
        break;
    case kBypassCell:
        // Code 0 replaces the 2 set by fill, so that IsSourceArmed asks for the bypass and not for
        // the arming of the zone.
        selection.alarmCode = 0;
        track(armingItem(L"Bypass", IsSourceArmed(selection.sourceKind, 0, selection.channel, selection.devid)));
        break;
    case kTypeCell:
        // Channel -1 asks about the source as a whole, so the tick appears when any channel or
        // input behind this row is armed.
        track(armingItem(L"Linkage", IsSourceArmed(selection.sourceKind, selection.alarmCode, -1, selection.devid)));
        break;
    case kZoneCell:
        track(listsMenu.GetSubMenu(5));
        break;
    case kCell:
        if (CMenu* sub = listsMenu.GetSubMenu(1)) {
            const bool armed =
                IsSourceArmed(selection.sourceKind, selection.alarmCode, selection.channel, selection.devid);
            sub->CheckMenuItem(1, MF_BYPOSITION | (armed ? MF_CHECKED : MF_UNCHECKED));
            track(sub);
        }
        break;
    case kHostNameCell:
        track(listsMenu.GetSubMenu(2));
        break;
    default:
        orderMenu();
        break;
    }
}

// Toggles by position, not by the stored id: ToggleCellArming checks the row again, looks the
// sources up anew and reads their current state, so the tick shown in the menu does not decide the
// direction.
void CAlarmDlg::OnDefend()
{
    ToggleCellArming(selection.row, selection.column);
}

// Builds an alarm record for the selected source, stamped with the local time, and posts it to the
// engine, so the linkage can be tried without a real alarm. It reads the selection as it stands,
// so wrappers must adjust that first.
void CAlarmDlg::OnRelatePre()
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    tagAlarmCmd item;
    item.type = ALARM_ITEM_ALARM;
    item.a = selection.alarmCode;
    item.b = 1;
    std::memcpy(item.firstText, selection.devid, strnlen(selection.devid, sizeof item.firstText - 1));
    std::tm local{};
    // These values stay if the local time cannot be had, and the text then reads "0000-00-00
    // -1:-1:-1". On success tm_mon counts from 0 and tm_year from 1900, hence the additions.
    int parts[6] = {0, 0, 0, -1, -1, -1};
    if (PlatformLocalTime(PlatformTime(), &local)) {
        parts[0] = local.tm_year + 1900, parts[1] = local.tm_mon + 1, parts[2] = local.tm_mday;
        parts[3] = local.tm_hour, parts[4] = local.tm_min, parts[5] = local.tm_sec;
    }
    // Formatted wide, as any int could fill a field, and cut to the record's field.
    char text[72] = {};
    // Six ints of at most 11 characters (66), five separators and the terminator make exactly 72
    // bytes, the size of the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts[0], parts[1], parts[2], parts[3], parts[4],
                  parts[5]);
    std::memcpy(item.secondText, text, strnlen(text, sizeof item.secondText - 1));
    // The alarm centre knows the rehearsal's reports by this marker.
    std::strcpy(item.thirdText, "yuyan");
    item.channel = selection.channel;
    item.mode = 0;
    item.sourceKind = selection.sourceKind;
    engine->PostAlarmItem(item);
}

void CAlarmDlg::OnDeviceRelatePre()
{
    ChooseWholeSource(selection);
    OnRelatePre();
}

// Sets the whole-host values outright instead of calling ChooseWholeSource, so channel 0 and code
// 7 apply whatever relation kind or channel was selected.
void CAlarmDlg::OnHostRelatePre()
{
    selection.channel = 0;
    selection.alarmCode = 7;
    selection.sourceKind = 2;
    OnRelatePre();
}

// The adjusted channel and code remain in the selection after the editor closes, until the next
// right click on a source fills it again.
void CAlarmDlg::OnConfigRelate()
{
    ChooseWholeSource(selection);
    host.EditChannelRelate(selection.devid, selection.channel, selection.relateKind, selection.alarmCode);
}

void CAlarmDlg::OnClearHost()
{
    if (ICorvex* corvex = host.Corvex())
        corvex->ClearAlarmHost(&selection);
}

// Each tree item carries its model node as item data. A null item gives a null node, so callers
// can pass GetParentItem of a root item and need to test only the result.
CFLXmlNode* CAlarmDlg::TreeNodeOf(HTREEITEM item)
{
    if (item == nullptr || tree.GetSafeHwnd() == nullptr)
        return nullptr;
    return reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item));
}

// Merges the arm states of one node into an array that may already hold other nodes' results. An
// entry is -1 while nothing is known, 0 when the kind applies but is disarmed, 1 when some source
// has it armed and 2 when it does not apply. Channels, inputs and zones need the parent for the
// id.
void CAlarmDlg::CollectNodeArmStates(CFLXmlNode* node, CFLXmlNode* parent, std::array<int, 31>& states)
{
    ICorvex* corvex = host.Corvex();
    if (node == nullptr)
        return;
    std::array<bool, 31> applies{};
    // A state turns 1 once a source reports the kind armed; otherwise one that applies is 0.
    auto report = [&](int index, bool armed) {
        if (armed)
            states[static_cast<std::size_t>(index)] = 1;
        else if (states[static_cast<std::size_t>(index)] != 1)
            states[static_cast<std::size_t>(index)] = 0;
    };
    auto armed = [&](const char* id, int channel, int code, int kind) {
        BYTE flag = 0;
        // The library's return of 0 is required as well as the flag, so a failed query counts as
        // disarmed.
        return corvex != nullptr && corvex->GetAlarmArmed(id, channel, code, &flag, kind) == 0 && flag != 0;
    };
    auto videoKinds = [&](const char* id, int channel) {
        report(kStateMotion, armed(id, channel, 3, 1));
        report(kStateLoss, armed(id, channel, 1, 1));
        report(kStateCover, armed(id, channel, 4, 1));
        applies[kStateMotion] = applies[kStateLoss] = applies[kStateCover] = true;
    };
    // Fills indexes 6 to 30 for one channel. Source kind 3 is used here, where devices use 1 and
    // hosts use 2.
    auto idmsKinds = [&](const char* id, int channel) {
        for (int i = 0; i < 25; ++i) {
            report(kStateIDms + i, armed(id, channel, kIDmsAlarmCodes[i], 3));
            applies[static_cast<std::size_t>(kStateIDms + i)] = true;
        }
    };
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        // A camera is queried as channel 0 of its own id; other devices are queried once for each
        // channel in the model.
        if (device->IsCamera()) {
            videoKinds(device->deviceId, 0);
        } else {
            for (CFLChannel* channel : ChannelsOf(device))
                videoKinds(device->deviceId, channel->number);
        }
        for (CFLAlarm* input : AlarmInputsOf(device)) {
            report(kStateExternal, armed(device->deviceId, input->number, 2, 1));
            applies[kStateExternal] = true;
        }
        break;
    }
    case FL_NODE_CHANNEL:
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE)
            videoKinds(static_cast<CFLDevice*>(parent)->deviceId, static_cast<CFLChannel*>(node)->number);
        break;
    case FL_NODE_ALARM:
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE) {
            report(kStateExternal,
                   armed(static_cast<CFLDevice*>(parent)->deviceId, static_cast<CFLAlarm*>(node)->number, 2, 1));
            applies[kStateExternal] = true;
        }
        break;
    case FL_NODE_ALARMHOST: {
        auto* alarmHost = static_cast<CFLAlarmHost*>(node);
        for (CFLHostChannel* zone : ZonesOf(alarmHost)) {
            report(kStateHost, armed(alarmHost->hostId, zone->number, 2, 2));
            applies[kStateHost] = true;
        }
        break;
    }
    case FL_NODE_HOSTCHANNEL:
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_ALARMHOST) {
            BYTE bypassed = 0;
            if (corvex != nullptr)
                corvex->GetAlarmHostArmed(static_cast<CFLAlarmHost*>(parent)->hostId,
                                          static_cast<CFLHostChannel*>(node)->number, -1, &bypassed);
            report(kStateBypass, bypassed != 0);
            applies[kStateBypass] = true;
        }
        break;
    case FL_NODE_IDMS: {
        auto* idms = static_cast<CFLiDms*>(node);
        for (CFLiDmsChannel* channel : IDmsChannelsOf(idms))
            idmsKinds(idms->idmsId, channel->number);
        break;
    }
    case FL_NODE_IDMSCHANNEL:
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_IDMS)
            idmsKinds(static_cast<CFLiDms*>(parent)->idmsId, static_cast<CFLiDmsChannel*>(node)->number);
        break;
    default:
        // Leaves the array untouched for other node types. What is still -1 is dropped from the
        // menu just like 2.
        return;
    }
    // Only an entry still at -1 becomes 2, so merging stays independent of order. If a first
    // device has no inputs, its external entry is 2; a second with a disarmed input makes it 0,
    // and a third without inputs leaves it 0.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (!applies[i] && states[i] == -1)
            states[i] = 2;
}

// Gathers the sub-departments first, then the department's own sources of the kind that the tree
// currently shows. All levels write into the same array, so one armed source deep in the branch is
// enough to tick the item at the top.
void CAlarmDlg::CollectDepartmentArmStates(CFLXmlNode* department, std::array<int, 31>& states)
{
    for (CFLDepartment* sub : DepartmentsOf(department))
        CollectDepartmentArmStates(sub, states);
    switch (kindView) {
    case 0:
        for (CFLDevice* device : DevicesOf(department)) {
            CollectNodeArmStates(device, department, states);
            // Stopping early loses nothing: an entry at 1 is never lowered again, so once all four
            // device kinds are armed the remaining devices cannot change the result.
            if (states[kStateMotion] == 1 && states[kStateLoss] == 1 && states[kStateCover] == 1 &&
                states[kStateExternal] == 1)
                break;
        }
        break;
    case 1:
        for (CFLAlarmHost* alarmHost : AlarmHostsOf(department)) {
            CollectNodeArmStates(alarmHost, department, states);
            if (states[kStateHost] == 1 && states[kStateBypass] == 1)
                break;
        }
        break;
    case 2:
        for (CFLiDms* idms : IDmsOf(department)) {
            CollectNodeArmStates(idms, department, states);
            if (states[kStateIDms] != 0)
                break;
        }
        break;
    default:
        break;
    }
}

// Rebuilds the one shared popup for a node: all items are added, then those that do not apply are
// taken out. The popup has to stay as built until the command arrives, since the command handlers
// read the tick from it to decide between arming and disarming. The result can be an empty menu.
CMenu* CAlarmDlg::BuildTreeAlarmMenu(CFLXmlNode* node, CFLXmlNode* parent)
{
    CMenu* popup = alarmMenuBar.GetSubMenu(0);
    if (popup == nullptr || node == nullptr)
        return nullptr;
    while (popup->GetMenuItemCount() > 0)
        popup->RemoveMenu(0, MF_BYPOSITION);
    // Runs parallel to the states: ids[n] belongs to states[n], with six tree items and then the
    // 25 iDms items. For example ids[7] is 5075 and states[7] is iDms kind 1.
    std::vector<UINT> ids;
    for (const TreeItem& item : kTreeItems) {
        popup->AppendMenu(MF_STRING, item.id, host.Translate(item.key));
        ids.push_back(item.id);
    }
    for (int i = 0; i < 25; ++i) {
        popup->AppendMenu(MF_STRING, kFirstIDmsItem + static_cast<UINT>(i), host.Translate(iDmsAlarmKeyByIndex(i)));
        ids.push_back(kFirstIDmsItem + static_cast<UINT>(i));
    }
    std::array<int, 31> states;
    states.fill(-1);
    if (IsGroupNode(node))
        CollectDepartmentArmStates(node, states);
    else
        CollectNodeArmStates(node, parent, states);
    const bool mayArm = host.HasAllRights() || host.HasRight(kRightAlarmOnOff);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (states[i] == -1 || states[i] == 2) {
            // Removed by command id, because positions shift with each removal and would no longer
            // agree with i.
            popup->RemoveMenu(ids[i], MF_BYCOMMAND);
            continue;
        }
        popup->CheckMenuItem(ids[i], MF_BYCOMMAND | (states[i] == 1 ? MF_CHECKED : MF_UNCHECKED));
        popup->EnableMenuItem(ids[i], MF_BYCOMMAND | (mayArm ? MF_ENABLED : MF_GRAYED));
    }
    return popup;
}

void CAlarmDlg::OnTreeRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint screen;
    ::GetCursorPos(&screen);
    CPoint point = screen;
    tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    if (item == nullptr)
        return;
    // The command handlers work on the tree's selected item, so the item under the cursor has to
    // be selected before its menu opens.
    if (flags & 0x46)
        tree.SelectItem(item);
    CFLXmlNode* node = TreeNodeOf(item);
    if (node == nullptr)
        return;
    CMenu* popup = BuildTreeAlarmMenu(node, TreeNodeOf(tree.GetParentItem(item)));
    if (popup != nullptr && popup->GetMenuItemCount() > 0)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Offers every channel and every input for any code and leaves the filtering to ArmTreeSource.
// With code 3, 16 channels and 4 inputs, the 4 inputs are dropped there. A camera is passed on as
// a source of its own.
void CAlarmDlg::ArmTreeDevice(CFLDevice* device, int enable, int code)
{
    if (device->IsCamera()) {
        ArmTreeSource(device, enable, code, nullptr);
        return;
    }
    for (CFLChannel* channel : ChannelsOf(device))
        ArmTreeSource(channel, enable, code, device);
    for (CFLAlarm* input : AlarmInputsOf(device))
        ArmTreeSource(input, enable, code, device);
}

void CAlarmDlg::ArmHostFromTree(CFLAlarmHost* alarmHost, int enable)
{
    // A host that a running task holds is the task's; no pending mark is drawn for it either.
    if (alarmHost == nullptr || !RunningTasksHolding(alarmHost->hostId, -1, DEVINFO_ZONE).empty())
        return;
    // The zones are marked pending first, and anything but 1 ends the attempt before a request is
    // sent. Channel -1 in the request addresses the whole host.
    if (MarkHostZonesPending(6, enable, alarmHost, -1) != 1)
        return;
    if (ICorvex* corvex = host.Corvex()) {
        const AlarmArmRequest request = MakeRequest(alarmHost->hostId, -1, 2, enable);
        corvex->SetAlarmArming(&request, 1);
    }
}

// Reads the direction from the tick of the chosen item and applies it to the selected node: to
// everything below a group, or to a single source. Codes 1 to 4 go through the engine, 8 to alarm
// hosts and 0 to the bypass of one zone; an id outside the table gives -1 and does nothing.
void CAlarmDlg::OnTreeAlarmCommand(UINT id)
{
    HTREEITEM item = tree.GetSafeHwnd() != nullptr ? tree.GetSelectedItem() : nullptr;
    CFLXmlNode* node = TreeNodeOf(item);
    if (node == nullptr)
        return;
    CMenu* popup = alarmMenuBar.GetSubMenu(0);
    const UINT state = popup != nullptr ? popup->GetMenuState(id, MF_BYCOMMAND) : 0xFFFFFFFFu;
    // The item's highlight from being chosen does not count; a tick alone disarms.
    const int enable = (state & ~static_cast<UINT>(MF_HILITE)) == MF_CHECKED ? 0 : 1;
    const int code = TreeItemCode(id);
    const int type = node->GetNodeType();
    if (code >= 1 && code <= 4) {
        if (IsGroupNode(node)) {
            for (CFLDepartment* sub : DepartmentsOf(node))
                ArmTreeDepartment(sub, enable, code);
            for (CFLDevice* device : DevicesOf(node))
                ArmTreeDevice(device, enable, code);
        } else if (type == FL_NODE_DEVICE) {
            ArmTreeDevice(static_cast<CFLDevice*>(node), enable, code);
        } else {
            CFLXmlNode* parent = TreeNodeOf(tree.GetParentItem(item));
            if (parent == nullptr)
                return;
            if (parent->GetNodeType() == FL_NODE_DEVICE)
                ArmTreeSource(node, enable, code, parent);
        }
        // Posted once after the whole branch, not once per source. The host and bypass paths below
        // do not post it, as they do not arm through the engine.
        if (CAlarmEngine* engine = host.AlarmEngine())
            engine->PostCommand(ALARM_CMD_TREE_TASK_CHANGED, 0, enable);
        return;
    }
    if (code == 8) {
        if (IsGroupNode(node)) {
            for (CFLDepartment* sub : DepartmentsOf(node))
                ArmTreeDepartment(sub, enable, 8);
            for (CFLAlarmHost* alarmHost : AlarmHostsOf(node))
                ArmHostFromTree(alarmHost, enable);
        } else if (type == FL_NODE_ALARMHOST) {
            ArmHostFromTree(static_cast<CFLAlarmHost*>(node), enable);
        }
        return;
    }
    if (code == 0 && type == FL_NODE_HOSTCHANNEL) {
        CFLXmlNode* parent = TreeNodeOf(tree.GetParentItem(item));
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_ALARMHOST)
            BypassTreeZone(node, static_cast<CFLAlarmHost*>(parent), enable);
    }
}

void CAlarmDlg::ArmTreeDepartment(CFLXmlNode* department, int enable, int code)
{
    if (department == nullptr)
        return;
    // Each level handles its sub-departments before its own sources, and the code decides which
    // kind of source is visited at all.
    for (CFLDepartment* sub : DepartmentsOf(department))
        ArmTreeDepartment(sub, enable, code);
    // Only the device kinds reach devices: a host or iDms code would ask them for arming they do
    // not have and leave empty sources in task 1000.
    if (code >= 1 && code <= 4)
        for (CFLDevice* device : DevicesOf(department))
            ArmTreeDevice(device, enable, code);
    if (code == 8)
        for (CFLAlarmHost* alarmHost : AlarmHostsOf(department))
            ArmHostFromTree(alarmHost, enable);
    if (code >= 100)
        for (CFLiDms* idms : IDmsOf(department))
            for (CFLiDmsChannel* channel : IDmsChannelsOf(idms))
                ArmTreeSource(channel, enable, code, idms);
}

// The last step for everything the tree arms through the engine. It turns a node into id, channel
// and kind, taking the id from the parent for channels and inputs, which carry just a number. A
// parent of the wrong type ends the call, since the casts rely on the node type.
void CAlarmDlg::ArmTreeSource(CFLXmlNode* node, int enable, int code, CFLXmlNode* parent)
{
    if (node == nullptr)
        return;
    const char* id = nullptr;
    int channel = 0;
    int kind = 0;
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE:
        // A device with separate channels is not a source itself; ArmTreeDevice breaks it up
        // before it gets here.
        if (!static_cast<CFLDevice*>(node)->IsCamera())
            return;
        id = static_cast<CFLDevice*>(node)->deviceId;
        kind = DEVINFO_IPC;
        break;
    case FL_NODE_CHANNEL:
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_DEVICE)
            return;
        id = static_cast<CFLDevice*>(parent)->deviceId;
        channel = static_cast<CFLChannel*>(node)->number;
        kind = DEVINFO_CHANNEL;
        break;
    case FL_NODE_ALARM:
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_DEVICE)
            return;
        id = static_cast<CFLDevice*>(parent)->deviceId;
        channel = static_cast<CFLAlarm*>(node)->number;
        kind = DEVINFO_INPUT;
        break;
    case FL_NODE_IDMSCHANNEL:
        if (parent == nullptr || parent->GetNodeType() != FL_NODE_IDMS)
            return;
        id = static_cast<CFLiDms*>(parent)->idmsId;
        channel = static_cast<CFLiDmsChannel*>(node)->number;
        kind = DEVINFO_IDMS_CHANNEL;
        break;
    default:
        return;
    }
    // Sources held by a running task are passed over, so arming a branch changes only those
    // outside the tasks.
    if (id == nullptr || id[0] == '\0' || !RunningTasksHolding(id, channel, kind).empty())
        return;
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    // External alarms belong to the alarm inputs alone, the other kinds to everything else.
    if (code == 2 ? kind == DEVINFO_INPUT : kind != DEVINFO_INPUT)
        engine->DefendChannel(id, channel, kind, code, enable, true);
}

void CAlarmDlg::BypassTreeZone(CFLXmlNode* zone, CFLAlarmHost* alarmHost, int enable)
{
    if (zone == nullptr || alarmHost == nullptr)
        return;
    const int number = static_cast<CFLHostChannel*>(zone)->number;
    // Code 5 with the zone number marks this one zone, where ArmHostFromTree uses 6 and -1 for the
    // whole host. As there, the request depends on a return of 1.
    if (MarkHostZonesPending(5, enable, alarmHost, number) != 1)
        return;
    if (ICorvex* corvex = host.Corvex()) {
        const AlarmArmRequest request = MakeRequest(alarmHost->hostId, number, -1, enable);
        corvex->SetAlarmHostArming(&request, 1);
    }
}

// Arms or disarms one iDms kind for the selected channel, for all channels of an iDms or for a
// whole branch, with ArmTreeSource doing the work for each channel.
void CAlarmDlg::OnTreeIDmsKindArm(UINT id)
{
    HTREEITEM item = tree.GetSafeHwnd() != nullptr ? tree.GetSelectedItem() : nullptr;
    CFLXmlNode* node = TreeNodeOf(item);
    if (node == nullptr)
        return;
    CMenu* popup = alarmMenuBar.GetSubMenu(0);
    const UINT state = popup != nullptr ? popup->GetMenuState(id, MF_BYCOMMAND) : 0xFFFFFFFFu;
    int code = 0;
    int arm = 0;
    // An id that the popup does not hold keeps code 0 and arm 0, so it is carried out as a disarm
    // with code 0.
    if (state != 0xFFFFFFFFu) {
        code = IDmsItemCode(id);
        // Tests the tick bit alone, so the highlight and other flags need no masking here.
        arm = (state & MF_CHECKED) != 0 ? 0 : 1;
    }
    // A std::function because the walk calls itself, which a lambda held in auto cannot do by
    // name. It captures by reference, so code and arm must be final before it runs.
    std::function<void(CFLXmlNode*)> walk = [&](CFLXmlNode* department) {
        for (CFLDepartment* sub : DepartmentsOf(department))
            walk(sub);
        for (CFLiDms* idms : IDmsOf(department))
            for (CFLiDmsChannel* channel : IDmsChannelsOf(idms))
                ArmTreeSource(channel, arm, code, idms);
    };
    switch (node->GetNodeType()) {
    case FL_NODE_ORGANIZATION:
    case FL_NODE_DEPARTMENT:
        walk(node);
        break;
    case FL_NODE_IDMS:
        for (CFLiDmsChannel* channel : IDmsChannelsOf(static_cast<CFLiDms*>(node)))
            ArmTreeSource(channel, arm, code, node);
        break;
    case FL_NODE_IDMSCHANNEL:
        ArmTreeSource(node, arm, code, TreeNodeOf(tree.GetParentItem(item)));
        break;
    default:
        break;
    }
    if (CAlarmEngine* engine = host.AlarmEngine())
        engine->PostCommand(ALARM_CMD_TREE_TASK_CHANGED, 0, arm);
}
