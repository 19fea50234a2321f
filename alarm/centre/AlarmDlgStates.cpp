// Source states in the alarm centre: on-line marks from the device, alarm host and iDms events,
// zone alarms and bypasses of alarm hosts, the cells redrawn when the arming changes, the
// blinking of sources in alarm and the pending marks of arming requests.

#include "AlarmDlg.h"

#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"

#include <cstring>

void CAlarmDlg::SetOnlineMark(tagDeviceInfoList& entry, int state, bool hostOnly)
{
    // The tiles' offline flags come with the tile board.
    if (hostOnly) {
        // With hostOnly set, rows of other kinds are left alone even if their id matches.
        if (entry.kind == DEVINFO_HOST)
            SetCellImage(entry.row, 0, state == 1 ? 0 : 14);
        return;
    }
    if (entry.kind == DEVINFO_HOST || entry.kind == DEVINFO_DEVICE || entry.kind == DEVINFO_IPC) {
        const bool camera = entry.kind == DEVINFO_IPC;
        // Image pairs by kind: a DEVINFO_IPC row shows 1 or 15, a host or device row 0 or 14. A
        // camera with state 0 therefore gets 15.
        SetCellImage(entry.row, 0, state == 1 ? (camera ? 1 : 0) : (camera ? 15 : 14));
    }
}

// Takes the state from the cache, not from the event. A state other than 0 or 1 leaves the marks
// as they are.
void CAlarmDlg::OnDeviceStateChanged(const char* deviceId)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || deviceId == nullptr)
        return;
    const int state = cache->GetDeviceState(deviceId);
    if (state != 0 && state != 1)
        return;
    SetOnlineMarks(deviceId, state, false);
}

void CAlarmDlg::RefreshAllDeviceStates()
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    // Holds the state of the last device or camera passed, for the rows that follow it. Hosts and
    // iDms sources set it back to -1, so a device's state is not applied to them.
    int carried = -1;
    for (tagDeviceInfoList& entry : Sources()) {
        if (entry.kind == DEVINFO_DEVICE || entry.kind == DEVINFO_IPC)
            carried = cache->GetDeviceState(entry.id);
        else if (entry.kind == DEVINFO_HOST || entry.kind == DEVINFO_IDMS)
            carried = -1;
        if (carried == 0 || carried == 1)
            SetOnlineMark(entry, carried, false);
    }
}

void CAlarmDlg::OnAlarmHostStateChanged(const char* hostId)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || hostId == nullptr)
        return;
    const int state = cache->GetAlarmHostState(hostId);
    if (state != 0 && state != 1)
        return;
    SetOnlineMarks(hostId, state, true);
}

// The rows of one source follow each other, so the walk ends at the first row past them.
void CAlarmDlg::SetOnlineMarks(const char* id, int state, bool hostOnly)
{
    bool matched = false;
    for (tagDeviceInfoList& entry : Sources()) {
        if (std::strncmp(entry.id, id, kSourceIdSize) != 0) {
            if (matched)
                break;
            continue;
        }
        matched = true;
        SetOnlineMark(entry, state, hostOnly);
    }
}

// Mirrors RefreshAllDeviceStates with the roles swapped: a host sets the carried state, and
// devices, cameras and iDms sources drop it.
void CAlarmDlg::RefreshAllAlarmHostStates()
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    int carried = -1;
    for (tagDeviceInfoList& entry : Sources()) {
        if (entry.kind == DEVINFO_HOST)
            carried = cache->GetAlarmHostState(entry.id);
        else if (entry.kind == DEVINFO_DEVICE || entry.kind == DEVINFO_IPC || entry.kind == DEVINFO_IDMS)
            carried = -1;
        if (carried == 0 || carried == 1)
            SetOnlineMark(entry, carried, true);
    }
}

void CAlarmDlg::OnIDmsStateChanged(const char*, int)
{
    // iDms sources have no list rows: their marks live on the tiles of the tile board.
}

void CAlarmDlg::RefreshAllIDmsStates() {}

// The zone number selects which cells are redrawn, not which zone: the walk covers the zones
// listed for the host. With -1 the arm cells are redrawn, and the bypass cells too if bypass is 1;
// with another number, say 5, only the bypass cells are.
void CAlarmDlg::OnAlarmHostAlarm(const char* hostId, int zone, int bypass)
{
    if (hostId == nullptr)
        return;
    ICorvex* corvex = host.Corvex();
    for (tagDeviceInfoList& entry : Sources()) {
        if (entry.kind != DEVINFO_ZONE || std::strncmp(entry.id, hostId, kSourceIdSize) != 0)
            continue;
        if (zone == -1) {
            ShowZoneArmCell(entry);
            if (bypass != 1)
                continue;
        }
        ShowZoneBypassCell(entry, corvex);
    }
    ArmedOnlyTail(true);
}

void CAlarmDlg::RefreshAlarmHostZones()
{
    ICorvex* corvex = host.Corvex();
    for (tagDeviceInfoList& entry : Sources()) {
        if (entry.kind != DEVINFO_ZONE)
            continue;
        ShowZoneArmCell(entry);
        ShowZoneBypassCell(entry, corvex);
    }
    ArmedOnlyTail(true);
}

// A zone's cells: 32 zones a row pair, the arm row over the bypass row.
void CAlarmDlg::ShowZoneArmCell(tagDeviceInfoList& entry)
{
    // Zone 70 lies in the third row pair: column 70 % 32 + 2 = 8, arm row entry.row + 4, and
    // bypass row entry.row + 5 in ShowZoneBypassCell.
    const int z = entry.channel;
    const int column = z % 32 + 2;
    const int armRow = entry.row + 2 * (z / 32);
    if (!CellWanted(armRow, column))
        return;
    tagSourceCell& cell = entry.cells[kCellKeyZone];
    // An alarm outranks the arming: the image is 4 whether or not the zone is armed, and armState
    // keeps its last value.
    if (Active(entry.id, z, 2, 2)) {
        SetCellImage(armRow, column, 4);
        cell.alarmState = 1;
    } else {
        const bool armed = Armed(entry.id, -1, 2, 2) != 0;
        SetCellImage(armRow, column, armed ? 11 : 5);
        cell.armState = armed ? 1 : 0;
    }
}

void CAlarmDlg::ShowZoneBypassCell(const tagDeviceInfoList& entry, ICorvex* corvex)
{
    const int z = entry.channel;
    const int row = entry.row + 2 * (z / 32) + 1;
    const int column = z % 32 + 2;
    if (!CellWanted(row, column))
        return;
    // Starts at 0, so without the library the cell is drawn as not bypassed.
    BYTE bypassed = 0;
    if (corvex != nullptr)
        corvex->GetAlarmHostArmed(entry.id, z, -1, &bypassed);
    SetCellImage(row, column, bypassed ? 20 : 21);
}

// Common end of the arming changes. The change is counted and the tasks and plans are reloaded in
// any view; the rest concerns the armed-only panel, and only if its kind view fits the caller: 1
// for hosts, another value for the others.
void CAlarmDlg::ArmedOnlyTail(bool hosts)
{
    ++armingChanges;
    const int changed = ReloadTasksAndPlans();
    if (panelMode != 1 || (hosts ? kindView != 1 : kindView == 1))
        return;
    // Hidden, the armed-only view is made again when it is shown: the arming changed since.
    if (!IsWindowVisible())
        return;
    if (changed == 0) {
        // SendMessage returns after the message has been handled, so the handler runs before the
        // list is rebuilt.
        if (hosts || HasUnarmedListedSource())
            SendMessage(WM_ALARM_DEVICE_LIST_CHANGED);
        RebuildDeviceList();
    }
    ShowLeftPanel();
}

void CAlarmDlg::RefreshAllAlarmStates()
{
    // Hidden, the cells wait for the show: the walk asks the library about every source listed.
    if (IsWindowVisible())
        DrawAlarmCells();
    else
        alarmCellsStale = true;
    ArmedOnlyTail(false);
}

void CAlarmDlg::DrawAlarmCells()
{
    // The cells are asked for again as they are drawn; the zones' cells follow their host's events.
    cellPass = CellPass::Mark;
    for (tagDeviceInfoList& entry : Sources())
        ApplyAlarmCellRules(entry);
    cellPass = CellPass::Ask;
    if (deviceInfoList.GetSafeHwnd() != nullptr)
        deviceInfoList.Invalidate(FALSE);
    alarmCellsStale = false;
}

// Stops at the first unarmed source. Kinds without a case reach the continue, which goes on with
// the loop and skips the test below the switch.
bool CAlarmDlg::HasUnarmedListedSource()
{
    for (const tagDeviceInfoList& entry : AllSources()) {
        bool armed = true;
        switch (entry.kind) {
        case DEVINFO_IPC:
            armed = GetNodeAlarmState(0, 0, entry.id) != 0;
            break;
        case DEVINFO_CHANNEL:
            armed = GetNodeAlarmState(0, entry.channel, entry.id) != 0;
            break;
        case DEVINFO_INPUT:
            armed = Armed(entry.id, entry.channel, 2, 1) != 0;
            break;
        case DEVINFO_ZONE:
            armed = Armed(entry.id, -2, 2, 2) != 0;
            break;
        case DEVINFO_IDMS_CHANNEL:
            armed = GetNodeAlarmState(3, entry.channel, entry.id) != 0;
            break;
        default:
            continue;
        }
        if (!armed)
            return true;
    }
    return false;
}

// Draws one half of the blink per call: phase 1 shows the on image, phase 0 the off image, and the
// phase is flipped once after the walk so that the sources blink together.
void CAlarmDlg::OnBlinkTimer()
{
    const int p = blinkPhase;
    for (const tagAlarmBmp& source : blinking) {
        tagDeviceInfoList* entry = nullptr;
        // A camera is matched by its id and kind alone; the other kinds must have the same channel
        // as well.
        for (tagDeviceInfoList* candidate : EntriesOf(source.devid))
            if (candidate->kind == source.blinkKind &&
                (source.blinkKind == DEVINFO_IPC || candidate->channel == source.channel)) {
                entry = candidate;
                break;
            }
        if (entry == nullptr)
            continue;
        int row = entry->row;
        int on = 0, off = 0, key = -1;
        switch (source.alarmtype) {
        case 1:
            row += 1, on = 2, off = 17, key = kCellKeyLoss;
            break;
        case 2:
            // The commas make each branch a single statement; splitting one up needs braces. Zone
            // 40 gives row + 2 * (40 / 32) = row + 2, and column 40 % 32 + 2 = 10 further down.
            if (entry->kind == DEVINFO_ZONE)
                row += 2 * (source.channel / 32), on = 4, off = 19, key = kCellKeyZone;
            else
                row += 3, on = 4, off = 19, key = kCellKeyExternal;
            break;
        case 3:
            on = 6, off = 16, key = kCellKeyMotion;
            break;
        case 4:
            row += 2, on = 8, off = 18, key = kCellKeyCover;
            break;
        default:
            break;
        }
        // Kinds not named below keep -1 and are skipped, as is a source that is not listed.
        int listed = -1;
        if (entry->kind == DEVINFO_IPC)
            listed = IsSourceListed(entry->id, 0, DEVINFO_IPC);
        else if (entry->kind == DEVINFO_CHANNEL || entry->kind == DEVINFO_INPUT)
            listed = IsSourceListed(entry->id, source.channel, entry->kind);
        else if (entry->kind == DEVINFO_ZONE)
            listed = IsSourceListed(entry->id, -2, DEVINFO_ZONE);
        if (listed < 0)
            continue;
        const int column = entry->kind == DEVINFO_IPC ? 2 : source.channel % 32 + 2;
        SetCellImage(row, column, p == 1 ? on : off);
        if (key >= 0) {
            // Uses find, not the index operator, so that blinking does not create cell records.
            auto cell = entry->cells.find(key);
            if (cell != entry->cells.end())
                cell->second.alarmState = p == 1 ? 1 : 2;
        }
    }
    blinkPhase = 1 - p;
}

// Returns -1 without a host or when none of its zones is listed, 0 when zones were found but none
// could be marked, and 1 when one was marked. The armed-only view returns 1 at once and marks
// nothing.
int CAlarmDlg::MarkHostZonesPending(int requestKind, int on, CFLAlarmHost* alarmHost, int zone)
{
    if (panelMode == 1)
        return 1;
    if (alarmHost == nullptr)
        return -1;
    int result = -1;
    for (tagDeviceInfoList& entry : Sources()) {
        if (entry.kind != DEVINFO_ZONE || std::strncmp(entry.id, alarmHost->hostId, kSourceIdSize) != 0) {
            // A result other than -1 means that zones of this host were already met, so the first
            // foreign row ends the walk.
            if (result != -1)
                break;
            continue;
        }
        const int z = entry.channel;
        if (z < 0 || z > 255) {
            if (result == -1)
                result = 0;
            continue;
        }
        const int armRow = entry.row + 2 * (z / 32);
        const int column = z % 32 + 2;
        if (requestKind == 6) {
            const bool allowed = on == 1 ? alarmHost->rights.IsChannelGranted(1, z) != 0
                                         : alarmHost->rights.IsChannelGranted(2, z) != 0;
            if (allowed) {
                SetCellImage(armRow, column, 23);
                // The value 2 stands for a pending request until ShowZoneArmCell writes 0 or 1 for
                // a zone not in alarm.
                entry.cells[kCellKeyZone].armState = 2;
                result = 1;
            } else if (result != 1) {
                result = 0;
            }
            continue;
        }
        if (z != zone) {
            if (result == -1)
                result = 0;
            continue;
        }
        // A zone is marked pending for bypass only if right 3 is granted for it, the arming query
        // gives 0 and the zone is not in alarm. The mark goes one row below the arm cell.
        if (alarmHost->rights.IsChannelGranted(3, z) && !Armed(entry.id, -1, 2, 2) && !Active(entry.id, z, 2, 2)) {
            SetCellImage(armRow + 1, column, 22);
            result = 1;
        } else if (result != 1) {
            result = 0;
        }
        break;
    }
    return result;
}
