/*
 * Turns the alarm sources that are armed now into a stored alarm task. OnSave checks the typed
 * name against the engine's tasks, then CollectEntries runs ScanConfigSource on each source. Only
 * when the whole list has gone through are the entries added to the prepared task, the task put
 * into the shared map and the map handed to the engine, followed by the commands that save it and
 * rebuild the ids. A missing device or a lack of free ids stops the save before the map is
 * touched. The owner has to set the task's id beforehand, since it is the key in the map.
 */
#include "SaveToConfig.h"

#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmIdTable.h"
#include "corvex/LogicCodes.h"
#include "live/TaskRunner.h"
#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLiDms.h"
#include "model/OrganizationCache.h"
#include "res/AlarmCentreResources.h"
#include "win/Utf.h"

#include <cstring>
#include <cwchar>
#include <span>

namespace {

// Alarm types asked of the device logic and the bits they set.
constexpr int kTypeLose = 1;
constexpr int kTypeExternal = 2;
constexpr int kTypeDetect = 3;
constexpr int kTypeCover = 4;
// The same bits serve in valid, the types a source can have, and in alarmtype, those armed now. A
// channel with only lose and detect armed gets valid 0x7 and alarmtype 0x5.
constexpr std::int32_t kBitLose = 0x1;
constexpr std::int32_t kBitCover = 0x2;
constexpr std::int32_t kBitDetect = 0x4;
constexpr std::int32_t kBitExternal = 0x10000;

// The source kinds of the queries.
constexpr int kQueryDevice = 1;
constexpr int kQueryHost = 2;
constexpr int kQueryIDms = 3;

// The entries' source kinds.
constexpr std::int32_t kEntryDevice = 2;
// Entry kinds and query kinds are separate number sets: channels and inputs have their own entry
// kinds, yet both are asked about as kQueryDevice.
constexpr std::int32_t kEntryChannel = 3;
constexpr std::int32_t kEntryInput = 4;
constexpr std::int32_t kEntryHost = 5;
constexpr std::int32_t kEntryIDms = 7;

// The iDms alarm types, in the order of the entry's iDms bytes.
constexpr int kIDmsTypes[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 202, 203,
                              204, 205, 206, 207, 208, 209, 210, 211, 300, 301, 400, 401};
// An entry stores each type by its position in the list, so new types belong at the end; one put
// in the middle would shift the meaning of the bytes after it. The check stops the build when the
// list outgrows the field.
static_assert(std::size(kIDmsTypes) <= IDMS_ALARM_FIELD);

// Counts the terminating zero: a name of 31 characters passes, one of 32 is refused.
constexpr std::size_t kNameLimit = 32;
// The task with this id is left out of the name comparison, so its name does not block a new one.
constexpr int kBuiltInTask = 1000;

struct TypeBit {
    int type;
    std::int32_t bit;
};
constexpr TypeBit kVideoTypes[] = {{kTypeLose, kBitLose}, {kTypeDetect, kBitDetect}, {kTypeCover, kBitCover}};

bool Armed(ICorvex* corvex, const char* sourceId, int channel, int type, int sourceKind)
{
    if (corvex == nullptr)
        return false;
    // Starts at 0 because the call's own result is not looked at: a query that writes nothing then
    // counts as not armed.
    BYTE armed = 0;
    corvex->GetAlarmArmed(sourceId, channel, type, &armed, sourceKind);
    return armed != 0;
}

std::int32_t ArmedBits(ICorvex* corvex, const char* sourceId, int channel, std::span<const TypeBit> types,
                       int sourceKind)
{
    std::int32_t bits = 0;
    for (const TypeBit& row : types)
        if (Armed(corvex, sourceId, channel, row.type, sourceKind))
            bits |= row.bit;
    return bits;
}

void Name(tagAlarmParam& entry, std::string_view deviceName, std::string_view channelName)
{
    CopyFixedText(entry.devname, deviceName);
    CopyFixedText(entry.chlname, channelName);
}

}  // namespace

tagConfigSourceScan ScanConfigSource(COrganizationCache& cache, ICorvex* corvex, const tagDeviceInfoList& source)
{
    // The result starts as Nothing, so a bare return of scan below means a source that is skipped,
    // while missing() gives one that stops the whole save.
    tagConfigSourceScan scan;
    tagAlarmParam& entry = scan.entry;
    const char* const id = source.id;
    CopyFixedText(entry.devid, id);
    const int number = source.channel;
    // Both helpers return a copy of scan, so the entry has to be complete before either is called.
    auto built = [&scan](bool armed) {
        scan.result = armed ? tagConfigSourceScan::Entry : tagConfigSourceScan::Nothing;
        return scan;
    };
    auto missing = [&scan] {
        scan.result = tagConfigSourceScan::Missing;
        return scan;
    };

    switch (source.kind) {
    case DEVINFO_HOST: {
        CFLAlarmHost* host = cache.FindAlarmHost(id);
        if (host == nullptr)
            return missing();
        entry.devtype = kEntryHost;
        entry.chlindex = host->extraNumber1;
        // A host has no separate channel name, so its own name fills both fields.
        Name(entry, FieldText(host->name), FieldText(host->name));
        entry.valid = kBitExternal;
        // The query takes -1 as its channel, not the number just stored in chlindex.
        entry.alarmtype = Armed(corvex, id, -1, kTypeExternal, kQueryHost) ? kBitExternal : 0;
        return built(entry.alarmtype != 0);
    }
    case DEVINFO_IPC: {
        CFLDevice* device = cache.FindDevice(id);
        if (device == nullptr)
            return missing();
        entry.devtype = kEntryDevice;
        Name(entry, FieldText(device->name), FieldText(device->name));
        entry.valid = kBitLose | kBitCover | kBitDetect;
        // A camera's alarms are asked for under channel 0 of the device itself.
        entry.alarmtype = ArmedBits(corvex, id, 0, kVideoTypes, kQueryDevice);
        // A camera without an alarm input has no external alarm to ask about.
        if (device->FirstAlarmId() != -1) {
            entry.valid |= kBitExternal;
            if (Armed(corvex, id, 0, kTypeExternal, kQueryDevice))
                entry.alarmtype |= kBitExternal;
        }
        return built(entry.alarmtype != 0);
    }
    case DEVINFO_CHANNEL: {
        CFLDevice* device = cache.FindDevice(id);
        if (device == nullptr)
            return missing();
        CFLChannel* channel = cache.FindDeviceChannel(device, number);
        if (channel == nullptr)
            return scan;
        entry.devtype = kEntryChannel;
        entry.chlindex = number;
        Name(entry, FieldText(device->name), FieldText(channel->name));
        entry.valid = kBitLose | kBitCover | kBitDetect;
        entry.alarmtype = ArmedBits(corvex, id, number, kVideoTypes, kQueryDevice);
        return built(entry.alarmtype != 0);
    }
    case DEVINFO_INPUT: {
        CFLDevice* device = cache.FindDevice(id);
        if (device == nullptr)
            return missing();
        CFLAlarm* input = cache.FindDeviceAlarm(device, number);
        if (input == nullptr)
            return scan;
        entry.devtype = kEntryInput;
        // The list's number only finds the input; the entry and the query both use the number
        // stored in the input.
        entry.chlindex = input->number;
        Name(entry, FieldText(device->name), FieldText(input->name));
        entry.valid = kBitExternal;
        entry.alarmtype = Armed(corvex, id, input->number, kTypeExternal, kQueryDevice) ? kBitExternal : 0;
        return built(entry.alarmtype != 0);
    }
    case DEVINFO_IDMS_CHANNEL: {
        CFLiDms* idms = cache.FindIDms(id);
        if (idms == nullptr)
            return missing();
        CFLiDmsChannel* channel = cache.FindIDmsChannel(idms, number);
        if (channel == nullptr)
            return scan;
        entry.devtype = kEntryIDms;
        entry.chlindex = number;
        Name(entry, FieldText(idms->name), FieldText(channel->name));
        entry.valid = kBitExternal;
        bool any = false;
        // The loop does not stop at the first armed type, since every type needs its own byte.
        // With only type 102 armed, idmsalarm[2] is 1, the other bytes written are 0 and alarmtype
        // becomes 0x10000.
        for (std::size_t k = 0; k < std::size(kIDmsTypes); ++k) {
            const bool armed = Armed(corvex, id, number, kIDmsTypes[k], kQueryIDms);
            entry.idmsalarm[k] = armed ? 1 : 0;
            any = any || armed;
        }
        entry.alarmtype = any ? kBitExternal : 0;
        return built(any);
    }
    // This kind and the ones below never give an entry. They are looked up all the same, because
    // an owner that is gone has to stop the save.
    case DEVINFO_ZONE:
        return cache.FindAlarmHost(id) != nullptr ? scan : missing();
    case DEVINFO_IDMS:
        return cache.FindIDms(id) != nullptr ? scan : missing();
    default:
        return cache.FindDevice(id) != nullptr ? scan : missing();
    }
}

BEGIN_MESSAGE_MAP(CSaveToConfig, CDialog)
ON_BN_CLICKED(IDC_SAVE_CONFIG_SAVE, &CSaveToConfig::OnSave)
ON_BN_CLICKED(IDC_SAVE_CONFIG_CANCEL, &CSaveToConfig::OnCancelButton)
END_MESSAGE_MAP()

CSaveToConfig::CSaveToConfig(IAlarmCentreHost& host, std::function<SourceEntries()> sources, AlarmTaskMap& taskMap)
    : host(host), sources(std::move(sources)), taskMap(taskMap)
{}

CSaveToConfig::~CSaveToConfig()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSaveToConfig::Create()
{
    return CDialog::Create(IDD_SAVE_TO_CONFIG, nullptr);
}

BOOL CSaveToConfig::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(host.Translate(L"SaveToConfig"));
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        // The edit holds the operator's text, not a caption, so it must not go through the
        // translation.
        if (child->GetDlgCtrlID() == static_cast<int>(IDC_SAVE_CONFIG_NAME))
            continue;
        CString text;
        child->GetWindowText(text);
        if (!text.IsEmpty())
            child->SetWindowText(host.Translate(text.GetString()));
    }
    return TRUE;
}

// Returning TRUE ends the key press here, before the dialog handling could turn it into an OK or
// Cancel command.
BOOL CSaveToConfig::PreTranslateMessage(MSG* message)
{
    // Enter and Escape neither save nor close.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

void CSaveToConfig::SetConfigName(const CString& name)
{
    CWnd* edit = GetDlgItem(IDC_SAVE_CONFIG_NAME);
    if (edit == nullptr)
        return;
    edit->SetWindowText(name);
    // With everything selected, the first key typed replaces the proposed name.
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
}

void CSaveToConfig::Warn(const CString& text)
{
    MessageBox(text, host.Translate(L"System Prompt"), MB_OK | MB_ICONEXCLAMATION);
}

// An empty vector and nullopt mean different things: without an organisation cache, or with
// nothing armed, the vector is empty and OnSave still stores the task, while nullopt makes it
// return with nothing stored.
std::optional<std::vector<tagAlarmParam>> CSaveToConfig::CollectEntries()
{
    std::vector<tagAlarmParam> collected;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return collected;
    for (const tagDeviceInfoList& source : sources()) {
        tagConfigSourceScan scan = ScanConfigSource(*cache, host.Corvex(), source);
        if (scan.result == tagConfigSourceScan::Missing) {
            // Saving the rest would store a configuration that silently lacks this source.
            Warn(host.Translate(L"Config source not found:") + L" " + CString(source.id));
            return std::nullopt;
        }
        if (scan.result != tagConfigSourceScan::Entry)
            continue;
        // An id is taken only for an armed source, so skipped ones use none up. When a later
        // source stops the save, the ids taken so far stay in use until the engine rebuilds them.
        scan.entry.id = AllocAlarmParamId();
        if (scan.entry.id == -1) {
            Warn(host.Translate(L"Config Total can not more than 10000!"));
            return std::nullopt;
        }
        collected.push_back(scan.entry);
    }
    return collected;
}

void CSaveToConfig::OnSave()
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    AlarmTaskMap copied;
    engine->GetTasks(copied);
    // Only the local copy loses this task; the engine keeps it.
    copied.erase(kBuiltInTask);
    CString name;
    GetDlgItemText(IDC_SAVE_CONFIG_NAME, name);
    CWnd* edit = GetDlgItem(IDC_SAVE_CONFIG_NAME);
    if (static_cast<std::size_t>(name.GetLength()) >= kNameLimit) {
        Warn(host.Translate(L"Config name is too long!"));
        if (edit != nullptr)
            edit->SetFocus();
        return;
    }
    // The comparison is exact and respects case, so "Night" and "night" count as different names.
    for (const auto& [id, copy] : copied) {
        if (name == copy.name) {
            Warn(host.Translate(L"Config name cann't same!"));
            if (edit != nullptr)
                edit->SetFocus();
            return;
        }
    }

    // Comes after the name checks because it takes ids and queries the device logic; a refused
    // name costs neither.
    std::optional<std::vector<tagAlarmParam>> entries = CollectEntries();
    if (!entries)
        return;
    // A source the task already holds, by device, channel and kind, is not added again. This
    // covers a source listed twice as well as a second save of the same task.
    for (const tagAlarmParam& entry : *entries)
        if (!task.HasChannel(entry.devid, entry.chlindex, entry.devtype))
            task.channels.push_back(entry);
    // Clearing the field and copying one character less than it holds keeps a terminating zero at
    // the end, which wcsncpy does not add when the text fills its whole count.
    std::wmemset(task.name, 0, std::size(task.name));
    std::wcsncpy(task.name, name.GetString(), std::size(task.name) - 1);
    taskMap[task.id] = task;
    // The engine is given the whole map, so the task has to be in it by now. The save and rebuild
    // commands come after this call so that they work with the new task in place.
    engine->SetTasks(taskMap);
    engine->PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_TASKS, 0);
    engine->PostCommand(ALARM_CMD_REBUILD_SOURCE_IDS, 0, 0);
    host.PostLogicCommand(
        BuildTaskLogEntry(LOGIC_CMD_LOG_NEW_ALARM_CONFIG, host.Translate(L"New config").GetString(), task.name));
    ShowWindow(SW_HIDE);
}

void CSaveToConfig::OnCancelButton()
{
    // Entry ids taken by a save that stopped are released by the rebuild.
    if (CAlarmEngine* engine = host.AlarmEngine())
        engine->PostCommand(ALARM_CMD_REBUILD_SOURCE_IDS, 0, 0);
    // Only the window goes: task and the typed name keep their contents, so the owner has to
    // prepare both before showing the dialog again.
    ShowWindow(SW_HIDE);
}
