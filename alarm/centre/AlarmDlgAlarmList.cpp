// The alarm list: one entry per alarm seen since the start, its row built from the organisation
// while the window is shown, the eight filter tabs, and what a device alarm event does to the
// list, the blinking sources, the cells of the device information list and the daily alarm log.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmSkin.h"
#include "alarm/centre/AlarmCentreShared.h"
#include "corvex/iDmsAlarmKinds.h"
#include "model/OrganizationCache.h"
#include "win/Text.h"
#include "win/Time.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// Keys are never reused while the program runs.
int g_alarmSequence = 0;

// Each tab button id is paired with the filter it selects; the filter values don't follow the id
// order, so look a tab up here rather than computing id minus 1173. Filter 0 admits every entry, 7
// those with relate set to 1, and the rest compare with the kind that ListKindOf gives.
constexpr struct {
    UINT id;
    int filter;
} kFilterButtons[] = {{1173, 0}, {1174, 3}, {1175, 1}, {1176, 4}, {1177, 2}, {1178, 5}, {1179, 6}, {1180, 7}};

// Turns an alarm type into the kind the filter tabs compare. Type 2 splits by source: source kind
// 2 gives 6, any other gives 4. A type not listed gives 0, which equals no tab's filter, so such
// an entry shows only under filter 0, or under 7 when relate is 1.
int ListKindOf(int alarmType, int sourceKind)
{
    switch (alarmType) {
    case 1:
        return 1;
    case 2:
        return sourceKind == 2 ? 6 : 4;
    case 3:
        return 3;
    case 4:
        return 2;
    case 7:
        return 5;
    default:
        return 0;
    }
}

bool Admits(int filter, const tagAlarmInfo& entry)
{
    return filter == 0 || (filter == 7 ? entry.relate == 1 : entry.kind == filter);
}

// A device id of an event record: at most 31 bytes of the 256-byte field, always terminated.
void CopyEventId(char (&out)[32], const LogicCommand& event)
{
    std::memset(out, 0, sizeof out);
    std::memcpy(out, event.deviceId, strnlen(event.deviceId, sizeof out - 1));
}

}  // namespace

// Kinds below 1 and kind 6 have no text and give an empty string. sourceKind matters for kind 4
// alone.
CString CAlarmDlg::AlarmKindText(int kind, int sourceKind)
{
    switch (kind) {
    case 1:
        return host.Translate(L"Video Lose");
    case 2:
        return host.Translate(L"VideoCover");
    case 3:
        return host.Translate(L"Moving Detect");
    case 4:
        return host.Translate(sourceKind == 2 ? L"HostAlarm" : L"OuterAlarm");
    case 5:
        return host.Translate(L"Discon");
    default:
        // The iDms kinds follow the device kinds in the alarm-type list.
        return kind >= 7 ? host.Translate(iDmsAlarmKeyByCode(AlarmTypeIndexToiDmsCode(kind))) : CString();
    }
}

// For devtype 3 the stored alarm type is itself an iDms code and is looked up directly. Type 7,
// the disconnection, is the exception: it goes through ReportKind like the types of other sources.
CString CAlarmDlg::EntryKindText(const tagAlarmInfo& entry)
{
    if (entry.devtype == 3 && entry.alarmtype != 7)
        return host.Translate(iDmsAlarmKeyByCode(entry.alarmtype));
    return AlarmKindText(ReportKind(entry.alarmtype), entry.devtype);
}

// Builds the row of one alarm from the organisation as it is now. Returns 1 when the row was
// added, and 0 when the entry is confirmed or when its source, channel or parent can't be found.
// Each 0 return comes before the first change to alarmList, so a failure leaves the list as it
// was. Both callers take 0 to mean that the entry itself is to be dropped.
int CAlarmDlg::InsertAlarmRow(tagAlarmInfo& entry)
{
    if (entry.confirm == 1)
        return 0;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return 0;
    CString sourceName, channelName, department;
    bool haveChannel = false;
    CFLXmlNode* source = nullptr;
    CFLDevice* device = nullptr;
    if (entry.devtype == 3) {
        CFLiDms* idms = cache->FindIDms(entry.devid);
        if (idms == nullptr)
            return 0;
        // A channel index of -1 stands for an alarm of the iDms itself; any other index must
        // resolve, or no row is made.
        if (entry.chlindex != -1) {
            CFLiDmsChannel* channel = cache->FindIDmsChannel(idms, entry.chlindex);
            if (channel == nullptr)
                return 0;
            channelName = FieldCString(channel->name);
            haveChannel = true;
        }
        sourceName = FieldCString(idms->name);
        source = idms;
    } else if (entry.devtype == 2) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.devid);
        if (alarmHost == nullptr)
            return 0;
        if (entry.alarmtype != 7) {
            CFLHostChannel* zone = cache->FindHostChannel(alarmHost, entry.chlindex);
            if (zone == nullptr)
                return 0;
            channelName = FieldCString(zone->name);
            haveChannel = true;
        }
        sourceName = FieldCString(alarmHost->name);
        source = alarmHost;
    } else {
        device = cache->FindDevice(entry.devid);
        if (device == nullptr)
            return 0;
        // A camera has no separate channel to look up, so its own name serves as the channel name.
        if (device->IsCamera()) {
            channelName = FieldCString(device->name);
            // For type 2 the index numbers an alarm input, not a channel, so it is resolved
            // further down with FindDeviceAlarm. A disconnection concerns the whole device and
            // needs no channel.
            haveChannel = true;
        } else if (entry.alarmtype != 2 && entry.alarmtype != 7) {
            CFLChannel* channel = cache->FindDeviceChannel(device, entry.chlindex);
            if (channel == nullptr)
                return 0;
            channelName = FieldCString(channel->name);
            haveChannel = true;
        }
        sourceName = FieldCString(device->name);
        source = device;
    }
    CFLXmlNode* parent = cache->GetParentNode(source);
    if (parent == nullptr)
        return 0;
    // The department name stays empty when the parent is some other kind of node; the row is still
    // made.
    if (parent->GetNodeType() == FL_NODE_DEPARTMENT)
        department = FieldCString(static_cast<CFLDepartment*>(parent)->name);

    const CString start = host.Translate(entry.alarmstate == 1 ? L"Alarm" : L"AlarmDis");
    // Captures by reference, so department and sourceName must be filled in before the first call.
    auto standard = [&](const CString& kind, const CString& channel) {
        return L"(" + kind + L")! " + host.Translate(L"Histology") + L": " + department + L", " +
               host.Translate(L"Device") + L": " + sourceName + L", " + host.Translate(L"Channel") + L": " + channel;
    };
    CString detail;
    COLORREF colour = RGB(255, 255, 255);
    switch (entry.alarmtype) {
    case 1:
        detail = standard(host.Translate(L"VideoLose"), channelName);
        colour = RGB(231, 130, 24);
        break;
    case 4:
        detail = standard(host.Translate(L"Video Cover"), channelName);
        colour = RGB(0, 232, 232);
        break;
    case 3:
        detail = standard(host.Translate(L"Motion Detect"), channelName);
        colour = RGB(232, 232, 0);
        break;
    case 2:
        if (entry.devtype == 2) {
            detail = standard(host.Translate(L"HostAlarm"), channelName);
            colour = RGB(0, 232, 0);
        } else {
            // device is set only in the branch for ordinary devices. An entry of devtype 3 with
            // type 2 therefore finds no input here and gets no row.
            CFLAlarm* input = device != nullptr ? cache->FindDeviceAlarm(device, entry.chlindex) : nullptr;
            if (input == nullptr)
                return 0;
            detail = standard(host.Translate(L"OuterAlarm"), FieldCString(input->name));
            colour = RGB(231, 0, 0);
        }
        break;
    case 7:
        detail = L"(" + host.Translate(L"Discon") + L")! " + host.Translate(L"Histology") + L": " + department + L", " +
                 host.Translate(L"Device") + L": " + sourceName;
        // haveChannel is set here for a camera and for an iDms alarm that names a channel;
        // otherwise the channel part is left out instead of being shown empty.
        if (haveChannel)
            detail += L", " + host.Translate(L"Channel") + L": " + channelName;
        colour = RGB(21, 167, 252);
        break;
    default:
        // Codes from 100 up are iDms codes. Another unlisted type leaves detail empty, so its
        // event text is only the translated start word.
        if (entry.alarmtype >= 100) {
            detail = standard(host.Translate(iDmsAlarmKeyByCode(entry.alarmtype)), channelName);
            colour = RGB(0, 232, 0);
        }
        break;
    }
    const CString eventText = start + detail;
    // The count before the insertion serves as the row's key, and the visible number is one
    // higher: with three rows listed, the new one gets key 3 and shows 4. This is not the alarm's
    // own key, entry.key.
    const int key = alarmList.GetItemCount();
    CString number;
    number.Format(L"%d", key + 1);
    alarmList.AddStyledRow(key, number, colour, RGB(255, 255, 255), 1, entry.select != 0);
    // The item data carries the alarm's key in the alarms map. RestoreAlarmSelection and
    // OnAlarmListDblClk rely on it to get from a row back to its entry.
    alarmList.SetItemData(0, static_cast<DWORD_PTR>(entry.key));
    alarmList.SetCellText(key, 3, host.Translate(L"NoAlarmConfirm"), colour, RGB(255, 255, 255));
    alarmList.SetCellText(key, 2, entry.timetext, colour, RGB(255, 255, 255));
    alarmList.SetCellText(key, 4, eventText, colour, RGB(255, 255, 255));
    return 1;
}

// Rebuilds the whole list for one tab and weeds out the map on the way: an admitted entry for
// which InsertAlarmRow returns 0 is erased. Entries the filter doesn't admit stay in the map
// untouched.
void CAlarmDlg::FilterAlarmList(int filter)
{
    alarmFilter = filter;
    timeDirection = statusDirection = kindDirection = 1;
    for (const auto& button : kFilterButtons) {
        if (CxSkinButton* tab = Button(button.id); tab != nullptr && tab->GetSafeHwnd() != nullptr) {
            tab->checked = button.filter == filter ? 1 : 0;
            tab->Invalidate(FALSE);
        }
    }
    // The filter is already stored at this point, so a choice made before the list window exists
    // still holds later.
    if (alarmList.GetSafeHwnd() == nullptr)
        return;
    // Painting is held off while rows are replaced; the matching call with TRUE and the Invalidate
    // below must both be reached, so don't add a return in between.
    alarmList.SendMessage(WM_SETREDRAW, FALSE);
    // Row keys are counted from 0 again after the list is emptied, so styles kept under the old
    // keys have to go with the rows.
    alarmList.ClearRowStyles();
    alarmList.DeleteAllItems();
    for (auto it = alarms.begin(); it != alarms.end();) {
        tagAlarmInfo& entry = it->second;
        // The order of the tests matters: InsertAlarmRow adds a row as a side effect and must run
        // only for entries the filter admits.
        if (!Admits(filter, entry) || InsertAlarmRow(entry) != 0) {
            ++it;
            continue;
        }
        // Alarm keys start at 1, so -1 can't match an entry.
        if (entry.key == lastLinkedKey)
            lastLinkedKey = -1;
        // Mirrors the increment in OnDeviceAlarm, which counts only types below 100.
        if (entry.alarmtype < 100)
            --deviceAlarmCount;
        it = alarms.erase(it);
    }
    alarmList.SendMessage(WM_SETREDRAW, TRUE);
    alarmList.Invalidate(TRUE);
    if (alarmList.GetItemCount() == 0)
        SetDlgItemText(IDC_ALARM_DETAIL, L"");
    RestoreAlarmSelection();
}

// Removes the row only; the entry in the alarms map stays and would be listed again by the next
// FilterAlarmList.
void CAlarmDlg::DeleteAlarmRow(int row)
{
    alarmList.DeleteRow(row);
    if (alarmList.GetItemCount() == 0)
        SetDlgItemText(IDC_ALARM_DETAIL, L"");
}

// Selects the row of currentAlarmKey again after a rebuild and brings the select flags of the
// listed entries in line with it. Does nothing when that alarm is gone from the map or its relate
// is 0.
void CAlarmDlg::RestoreAlarmSelection()
{
    auto found = alarms.find(currentAlarmKey);
    if (found == alarms.end() || found->second.relate == 0)
        return;
    bool listed = false;
    // The loop doesn't stop at the match, because the remaining rows must still lose their
    // selection and their select flag.
    for (int row = alarmList.GetItemCount() - 1; row >= 0; --row) {
        const int key = static_cast<int>(alarmList.GetItemData(row));
        auto entry = alarms.find(key);
        if (key == currentAlarmKey) {
            listed = true;
            found->second.select = 1;
            alarmList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            alarmList.EnsureVisible(row, FALSE);
            alarmList.SetMarkedRow(row, 0);
        } else {
            if (entry != alarms.end())
                entry->second.select = 0;
            if (alarmList.GetItemState(row, LVIS_SELECTED) != 0)
                alarmList.SetItemState(row, 0, LVIS_SELECTED);
        }
    }
    // The details follow the selected row.
    if (!listed)
        return;
    const tagAlarmInfo& entry = found->second;
    const CString kind = EntryKindText(entry);
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    CString detail;
    if (entry.devtype == 3) {
        CFLiDms* idms = cache->FindIDms(entry.devid);
        if (idms == nullptr)
            return;
        detail = FieldCString(idms->extraText);
    } else if (entry.devtype == 2) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.devid);
        if (alarmHost == nullptr)
            return;
        detail = FieldCString(alarmHost->extraText);
    } else {
        CFLDevice* device = cache->FindDevice(entry.devid);
        if (device == nullptr)
            return;
        detail = FieldCString(device->description);
    }
    // Reached only when the source is still in the organisation; the earlier returns leave the
    // previous detail text in place.
    SetDlgItemText(IDC_ALARM_DETAIL, kind + L"\r\n" + detail);
}

namespace {

// Builds the look-up key of a blinking source. Id "D1", channel 3, type 2 and a zone give "D1",
// the separator byte, then "3/2/z". The separator keeps id "A1" with channel 2 apart from id "A"
// with channel 12, and the suffix keeps a zone apart from a device input with the same numbers.
std::string BlinkKey(const char* id, std::int64_t channel, int alarmType, bool zone)
{
    // The length is bounded so that an id filling all 32 bytes without a terminator is not read
    // past its end.
    std::string key(id, strnlen(id, 32));
    key += '\x1f';
    key += std::to_string(channel);
    key += '/';
    key += std::to_string(alarmType);
    key += zone ? "/z" : "/d";
    return key;
}

}  // namespace

// Finds the device information entries of one source id through an index that is built on demand.
// The result points into the entries and refers to the index's own vector, so it must not be held
// across a change of the entries; UpdateDeviceAlarmState takes a copy of the vector for that
// reason.
const std::vector<tagDeviceInfoList*>& CAlarmDlg::EntriesOf(const char* id)
{
    // The size comparison notices entries added or removed. A change that leaves the count the
    // same goes unnoticed unless entryIndexValid is cleared.
    if (!entryIndexValid || entryIndexSize != entries.size()) {
        entryIndex.clear();
        for (tagDeviceInfoList& entry : Sources())
            entryIndex[std::string(entry.id)].push_back(&entry);
        entryIndexSize = entries.size();
        entryIndexValid = true;
    }
    // Static, because the function returns a reference and an unknown id needs an empty list that
    // outlives the call.
    static const std::vector<tagDeviceInfoList*> none;
    const auto found = entryIndex.find(std::string(id, strnlen(id, kSourceIdSize)));
    if (found == entryIndex.end())
        return none;
    // A group made now puts its members into the list after its head.
    std::vector<tagDeviceInfoList*>& listed = found->second;
    // An index with the size read afresh each round, since making a group can lengthen this very
    // vector, which would invalidate iterators.
    for (std::size_t i = 0; i < listed.size(); ++i)
        MakeGroupMembers(*listed[i]);
    return listed;
}

// Handles one alarm event. State 2 ends an alarm: one blink stops and the end is logged, but the
// entry listed at its start remains. Any other state starts one: the source begins to blink if it
// qualifies, the start is logged, and a new entry goes into the alarms map.
void CAlarmDlg::OnDeviceAlarm(const LogicCommand* event, std::int64_t receiveTime)
{
    if (event == nullptr)
        return;
    char deviceId[32];
    CopyEventId(deviceId, *event);
    const int alarmType = event->value;
    // The record's field names don't match their use here: channel holds the state, while the
    // channel number is in wide32 and the source kind in wide40.
    const int state = event->channel;
    const std::int64_t channel = event->wide32;
    const int sourceKind = static_cast<int>(event->wide40);
    const int logType = AlarmLogType(alarmType, sourceKind);
    const int logChannel = AlarmLogChannel(logType, static_cast<int>(channel), sourceKind);

    if (state == 2) {
        // Type 7 never starts a blink below, so there is none to end.
        if (alarmType != 7) {
            auto found = blinkIndex.find(BlinkKey(deviceId, channel, alarmType, sourceKind == 2));
            if (found != blinkIndex.end()) {
                // The latest of the source's blinks ends.
                blinking.erase(found->second.back());
                found->second.pop_back();
                if (found->second.empty())
                    blinkIndex.erase(found);
            }
        }
        // Timer 1 drives all the blinks together, so it stops only when the last one has gone.
        if (blinking.empty())
            KillTimer(1);
        // Mode 1 logs the end of an alarm; the start below uses mode 0.
        LogAlarmEvent(1, deviceId, logChannel, logType, receiveTime, 0, 0);
        return;
    }

    COrganizationCache* cache = host.OrganizationCache();
    tagAlarmBmp source;
    // Reads as many bytes as the target holds from a 32-byte local, so devid must not grow beyond
    // 32 bytes without changing deviceId too. The same goes for entry.devid below.
    std::memcpy(source.devid, deviceId, sizeof source.devid);
    source.channel = static_cast<int>(channel);
    source.alarmtype = alarmType;
    bool addSource = false;
    if (sourceKind == 2) {
        if (alarmType == 2) {
            source.blinkKind = DEVINFO_ZONE;
            addSource = true;
        }
    } else if (alarmType != 7 && cache != nullptr) {
        // A device no longer in the organisation doesn't blink, though its alarm is still logged.
        if (CFLDevice* device = cache->FindDevice(deviceId)) {
            // A camera is marked as such whatever the alarm type; for other devices type 2 means
            // an input and the rest a channel.
            source.blinkKind = device->IsCamera() ? DEVINFO_IPC : alarmType == 2 ? DEVINFO_INPUT : DEVINFO_CHANNEL;
            addSource = true;
        }
    }
    if (addSource) {
        // The first entry with a kind above 1 supplies the row. If there is none, source.row keeps
        // its initial value.
        for (const tagDeviceInfoList* entry : EntriesOf(deviceId))
            if (entry->kind > 1) {
                source.row = entry->row;
                break;
            }
        blinking.push_back(source);
        // blinkIndex stores iterators into blinking, so that container must keep them valid while
        // other elements come and go, as std::list does.
        blinkIndex[BlinkKey(deviceId, source.channel, alarmType, sourceKind == 2)].push_back(std::prev(blinking.end()));
    }
    // Setting a timer with an id already in use on the window replaces it, so repeated alarms
    // don't pile up timers.
    if (!blinking.empty() && GetSafeHwnd() != nullptr)
        SetTimer(1, 500, nullptr);
    LogAlarmEvent(0, deviceId, logChannel, logType, receiveTime, sourceKind, 0);

    tagAlarmInfo entry;
    std::memcpy(entry.devid, deviceId, sizeof entry.devid);
    entry.chlindex = static_cast<std::int32_t>(channel);
    entry.alarmtype = alarmType;
    entry.alarmstate = state;
    entry.devtype = sourceKind;
    // The key must be set before InsertAlarmRow, which stores it in the row, just as kind must be
    // set before Admits compares it. A number is used up even if the entry is then dropped.
    entry.key = ++g_alarmSequence;
    entry.kind = ListKindOf(alarmType, sourceKind);
    std::tm fields{};
    CString text;
    // If the time can't be converted, the text becomes "0000-00-00 -1:-1:-1", and the alarm is
    // kept all the same.
    if (PlatformLocalTime(static_cast<std::time_t>(receiveTime), &fields))
        text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                    fields.tm_hour, fields.tm_min, fields.tm_sec);
    else
        text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", 0, 0, 0, -1, -1, -1);
    // Either form of the text is 19 characters, so it fits within the 31 copied and wcsncpy adds
    // the terminator.
    wcsncpy(entry.timetext, text.GetString(), 31);
    WideCharToMultiByte(CP_ACP, 0, entry.timetext, -1, entry.timeansi, sizeof entry.timeansi - 1, nullptr, nullptr);
    entry.time = receiveTime;
    // Only an alarm that should appear right now is checked against the organisation, and it is
    // dropped if no row can be made. One that arrives while the window is hidden or another tab is
    // chosen is stored unchecked, and FilterAlarmList removes it later if its row can't be built.
    if (shown == 1 && Admits(alarmFilter, entry) && alarmList.GetSafeHwnd() != nullptr &&
        InsertAlarmRow(entry) == 0)
        return;
    if (entry.alarmtype < 100)
        ++deviceAlarmCount;
    alarms[entry.key] = entry;
}

// Sets the image and the stored alarm state of each device information cell that belongs to the
// alarm. State 2 returns the cell to its idle image, which depends on whether the source is armed;
// any other state shows the alarm image.
void CAlarmDlg::UpdateDeviceAlarmState(const char* deviceId, int channel, int state, int alarmType, int sourceKind)
{
    if (deviceId == nullptr)
        return;
    const bool start = state != 2;
    auto alarmImage = [](int type) { return type == 1 ? 2 : type == 4 ? 8 : type == 3 ? 6 : 4; };
    auto idleImage = [](int type, bool armed) {
        switch (type) {
        case 1:
            return armed ? 10 : 3;
        case 4:
            return armed ? 13 : 9;
        case 3:
            return armed ? 12 : 7;
        default:
            return armed ? 11 : 5;
        }
    };
    auto keyOf = [](int type) {
        return type == 1 ? kCellKeyLoss : type == 4 ? kCellKeyCover : type == 3 ? kCellKeyMotion : kCellKeyExternal;
    };
    // A copy: the look-up's list is rebuilt should the entries change.
    const std::vector<tagDeviceInfoList*> matching = EntriesOf(deviceId);
    for (tagDeviceInfoList* listed : matching) {
        tagDeviceInfoList& entry = *listed;
        int row = -1, column = -1, cellKey = -1, armChannel = channel, armKind = 1;
        // Element 0 only fills the place of the unused type 0. For an entry at row 10, type 2
        // lands on row 13 and type 3 on row 10.
        const int offsets[5] = {0, 1, 3, 0, 2};  // by alarm type 1..4: loss +1, external +3, motion +0, cover +2
        // The channel isn't compared for a camera, whose cells are all in column 2. The range
        // check on the type also keeps the index into offsets within bounds.
        if (entry.kind == DEVINFO_IPC && sourceKind != 2 && alarmType >= 1 && alarmType <= 4) {
            // A camera entry has an external alarm cell only when its channel field is 1.
            if (alarmType == 2 && entry.channel != 1)
                continue;
            row = entry.row + offsets[alarmType];
            column = 2;
            cellKey = keyOf(alarmType);
        } else if (entry.kind == DEVINFO_CHANNEL && sourceKind != 2 && entry.channel == channel &&
                   (alarmType == 1 || alarmType == 3 || alarmType == 4)) {
            row = entry.row + offsets[alarmType];
            // The first two columns come before the channels, so channel 0 is in column 2.
            column = channel + 2;
            cellKey = keyOf(alarmType);
        } else if (entry.kind == DEVINFO_INPUT && sourceKind != 2 && entry.channel == channel && alarmType == 2) {
            row = entry.row + 3;
            column = channel + 2;
            cellKey = kCellKeyExternal;
        } else if (entry.kind == DEVINFO_ZONE && sourceKind == 2 && entry.channel == channel && alarmType == 2) {
            // Zones are laid out 32 to a line, and each line takes two rows. Zone 40 gives 40 / 32
            // = 1, so two rows down, and 40 % 32 + 2 = column 10.
            row = entry.row + 2 * (channel / 32);
            column = channel % 32 + 2;
            cellKey = kCellKeyZone;
            // For a zone, Armed is asked with channel -1 and kind 2 instead of the zone's own
            // number.
            armChannel = -1;
            armKind = 2;
        } else {
            continue;
        }
        if (start) {
            SetCellImage(row, column, alarmImage(alarmType));
        } else {
            SetCellImage(row, column, idleImage(alarmType, Armed(deviceId, armChannel, alarmType, armKind) != 0));
        }
        auto cell = entry.cells.find(cellKey);
        // A missing cell record is skipped, not created; the image above has been set either way.
        if (cell != entry.cells.end())
            cell->second.alarmState = start ? 1 : 0;
    }
}

void CAlarmDlg::LogAlarmEvent(int mode, const char* sourceId, int channel, int logType, std::int64_t eventTime,
                              int sourceKind, std::int64_t startTime)
{
    logBook.LogAlarmEvent(mode, sourceId, channel, logType, eventTime, sourceKind, startTime);
}

// Leads from a listed alarm to its source in the tree and in the device information list. It acts
// only when the tree view matches the source: kindView 0 with devtype 1, or kindView 1 with
// devtype 2. Other combinations do nothing.
void CAlarmDlg::OnAlarmListDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int row = alarmList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || panelMode > 1)
        return;
    auto found = alarms.find(static_cast<int>(alarmList.GetItemData(row)));
    if (found == alarms.end())
        return;
    const tagAlarmInfo& entry = found->second;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    if (kindView == 0 && entry.devtype == 1) {
        CFLDevice* device = cache->FindDevice(entry.devid);
        if (device == nullptr)
            return;
        // The tree gets its items on demand, so the members are placed before the search for the
        // item.
        PlaceTreeMembersOf(device);
        HTREEITEM item = tree.FindNodeItem(FL_NODE_DEVICE, entry.devid);
        // A disconnection or a camera selects the device item itself. Otherwise the device's
        // children are placed first, then searched for an input with type 2 or a channel with
        // other types.
        if (entry.alarmtype != 7 && !device->IsCamera()) {
            PlaceTreeDeviceChildren(item);
            item = tree.FindChannelItem(device, entry.chlindex, entry.alarmtype == 2 ? FL_NODE_ALARM : FL_NODE_CHANNEL);
        }
        if (item != nullptr)
            tree.SelectItem(item);
        // Runs even when no tree item was found, so the information list still moves to the
        // device.
        ScrollDeviceInfoTo(entry.devid, {DEVINFO_DEVICE, DEVINFO_IPC});
    } else if (kindView == 1 && entry.devtype == 2) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.devid);
        if (alarmHost == nullptr)
            return;
        PlaceTreeMembersOf(alarmHost);
        // Types other than 7 and 2 have no tree item for an alarm host; the selection then stays
        // and only the list scrolls.
        HTREEITEM item = entry.alarmtype == 7 ? tree.FindNodeItem(FL_NODE_ALARMHOST, entry.devid)
                         : entry.alarmtype == 2 ? tree.FindHostChannelItem(alarmHost, entry.chlindex)
                                                : nullptr;
        if (item != nullptr)
            tree.SelectItem(item);
        ScrollDeviceInfoTo(entry.devid, {DEVINFO_HOST});
    }
}

// The next key of the alarm map, for entries made outside this file (iDms alarms).
int NextAlarmSequence()
{
    // Shares the counter with OnDeviceAlarm, so keys from both sources can't collide in the alarms
    // map.
    return ++g_alarmSequence;
}
