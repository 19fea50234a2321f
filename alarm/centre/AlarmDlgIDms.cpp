// iDms alarms in the alarm centre: each event 807 becomes a record, kept for the login in memory and
// in its ".idms" file, counted as pending until handled, logged with request 1041, and listed as
// an alarm when the iDms global setting and a relation of the channel ask for a linkage.

#include "AlarmDlg.h"

#include <algorithm>

#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "corvex/iDmsAlarmKinds.h"
#include "model/OrganizationCache.h"
#include "model/SafeFileName.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

// Carries an iDms alarm from arrival to display and disk. OnIDmsAlarm stores a record in
// idmsRecords under a key made of id, channel and index, and puts the same index into idmsPending,
// which is nested by id, channel, code and time text and feeds both the counts and the info
// window. OnIDmsAlarmLinkage finds the record again by that key and may add an entry to alarms.
// Loading appends the file's records behind those already in memory, and saving does nothing until
// a load has found a login.
int NextAlarmSequence();

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kKeptDays = 7;
constexpr int kIDmsAlarmType = 7;
constexpr int kIDmsRelationKind = 8;
constexpr std::int32_t kSwitchRelateVideo = 0x2;
constexpr std::int32_t kSwitchRelateAlarmOut = 0x20;

// A time that cannot be converted gives "0000-00-00 -1:-1:-1", which has the same 19 characters as
// a normal text.
CString LocalTimeText(std::int64_t time)
{
    std::tm local{};
    CString text;
    if (PlatformLocalTime(static_cast<std::time_t>(time), &local))
        text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec);
    else
        text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", 0, 0, 0, -1, -1, -1);
    return text;
}

// Text that is too long is cut to size - 1 bytes and no terminator is written, so the destination
// must already be zeroed. A size of 0 must not be passed: size - 1 would wrap to a huge number.
void CopyField(char* destination, std::size_t size, const std::string& text)
{
    std::memcpy(destination, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Returns false, with both outputs untouched, while there is no complete login. For user "ann" on
// server "hq", names that need no replacement, the path ends in Alarm\ann\hq_ann.idms, so each
// pair of server and user has its own file.
bool CAlarmDlg::IDmsRecordFile(CString& userFolder, CString& path)
{
    std::string serverAddress, userName;
    if (!host.LoginIdentity(serverAddress, userName) || serverAddress.empty() || userName.empty())
        return false;
    const CString user = SafeFileNamePart(CString(userName.c_str()));
    const CString server = SafeFileNamePart(CString(serverAddress.c_str()));
    userFolder = host.ProgramFolder() + L"Alarm\\" + user;
    path = userFolder + L"\\" + server + L"_" + user + L".idms";
    return true;
}

CString CAlarmDlg::OnIDmsAlarm(const char* idmsId, int channel, int code, std::int64_t time, const void* block,
                               std::size_t blockSize)
{
    tagIDmsAlarmRecord record;
    const int left = FillIDmsAlarmRecord(record, idmsId, channel, code, time, block, blockSize);
    if (left > 0)
        std::fprintf(stderr,
                     "[AlarmCentre] iDms alarm of %.31s channel %d: %d entries past the record's five left out\n",
                     record.idmsId, channel, left);
    // The map's size before the insertion is the next index: with three records stored, the new
    // one gets 3. This stays unique only as long as nothing is erased from idmsRecords.
    const int index = static_cast<int>(idmsRecords.size());
    const CString key = MakeIDmsRecordKey(record.idmsId, channel, index);
    record.index = index;
    // The map takes a copy, so the index has to be set before this line.
    idmsRecords[key] = record;
    // Id and time text are taken from the record and not from the arguments, because
    // LoadIDmsAlarmRecords builds the pending keys from the record's fields too.
    AddPendingIDmsAlarm(record.idmsId, channel, code, CString(record.timeText), index);
    PostIDmsAlarmLog(record);
    // The windows the operator has open stay: an alarm takes no work from him.
    return key;
}

void CAlarmDlg::AddPendingIDmsAlarm(const char* idmsId, int channel, int code, const CString& timeText, int index)
{
    // Missing levels are created on the way. Two alarms with the same id, channel, code and time
    // text share one slot: they count once, and the later index replaces the earlier.
    idmsPending[std::string(idmsId != nullptr ? idmsId : "")][channel][code][timeText] = index;
}

void CAlarmDlg::PostIDmsAlarmLog(const tagIDmsAlarmRecord& record)
{
    if (host.Corvex() == nullptr)
        return;
    // The request's general fields are reused: the channel travels in value, the code in channel,
    // and valueB goes before valueA.
    LogicCommand request = MakeLogicCommand(LOGIC_CMD_LOG_ALARM_CENTRE);
    request.value = record.channel;
    request.channel = record.code;
    request.part1 = record.valueB;
    request.part2 = record.valueA;
    request.wide32 = record.time;
    // strnlen stops at the end of the array, so an id that fills it without a terminator is not
    // read beyond it.
    std::memcpy(request.deviceId, record.idmsId, strnlen(record.idmsId, sizeof record.idmsId));
    CopyField(request.secondText, sizeof request.secondText, IDmsItemCodes(record));
    // Both names start as the translated "Nothing", which remains in the text for a name the
    // lookup does not set.
    CString deviceName = host.Translate(L"Nothing");
    CString channelName = deviceName;
    host.GetDeviceChannelNames(deviceName, record.idmsId, channelName, record.channel, 7);
    const CString text = host.Translate(iDmsAlarmKeyByCode(record.code)) + L" " + host.Translate(L"Device") + L":" +
                         deviceName + L" " + host.Translate(L"Channel") + L":" + channelName;
    CopyField(request.thirdText, sizeof request.thirdText, WideToUtf8(text.GetString()));
    host.PostLogicCommand(request);
}

// Adds the alarm to the list only if the record exists, the global setting of type 7 has at least
// one of the two linkage bits, and a relation fits the channel. Whenever it returns early, the
// record stays stored and pending.
void CAlarmDlg::OnIDmsAlarmLinkage(const LogicCommand& event, const CString& key, std::int64_t time)
{
    auto found = idmsRecords.find(key);
    CAlarmEngine* engine = host.AlarmEngine();
    if (found == idmsRecords.end() || engine == nullptr)
        return;
    tagIDmsAlarmRecord& record = found->second;
    tagAlarmGlobal global;
    if (!engine->FindGlobal(kIDmsAlarmType, global) ||
        (global.switchBits & (kSwitchRelateVideo | kSwitchRelateAlarmOut)) == 0)
        return;
    // The event brings the channel in wide32 and the code in value.
    const int channel = static_cast<int>(event.wide32);
    const int code = event.value;
    tagAlarmRelate relate;
    // Relations hold the type index, not the event's code, so the code is converted before the
    // comparison.
    const bool related = engine->FindRelate(
        [&](const tagAlarmRelate& candidate) {
            return std::strncmp(candidate.devid, record.idmsId, sizeof candidate.devid) == 0 &&
                   candidate.chlindex == channel && candidate.alarmtype == iDmsCodeToAlarmTypeIndex(code) &&
                   candidate.devtype == kIDmsRelationKind;
        },
        relate);
    if (!related)
        return;
    tagAlarmInfo entry;
    std::memcpy(entry.devid, record.idmsId, sizeof entry.devid);
    entry.chlindex = channel;
    // The raw code is stored here, unlike the index used for the relation, because
    // OnIDmsAlarmEvent compares this field with the code it receives.
    entry.alarmtype = code;
    entry.alarmstate = 1;
    entry.kind = 7;
    entry.confirm = 0;
    entry.key = NextAlarmSequence();
    entry.devtype = 3;
    const CString text = LocalTimeText(time);
    wcsncpy(entry.timetext, text.GetString(), 31);
    // The length of -1 includes the terminator in the conversion. OnIDmsAlarmEvent finds the entry
    // by comparing this narrow text with the event's time text, so both must keep the same format.
    WideCharToMultiByte(CP_ACP, 0, entry.timetext, -1, entry.timeansi, sizeof entry.timeansi - 1, nullptr, nullptr);
    entry.time = time;
    // Only device alarms count as new alarms.
    if (code < 100)
        ++deviceAlarmCount;
    alarms[entry.key] = entry;
    // record refers to the element in the map, so the stored record itself gets the alarm's key.
    record.alarmId = entry.key;
}

void CAlarmDlg::LoadIDmsAlarmRecords()
{
    // The file is read once. A call without a login leaves the flag unset, so a later call can
    // still read it.
    if (idmsRecordsLoaded)
        return;
    CString userFolder, path;
    if (!IDmsRecordFile(userFolder, path))
        return;
    // Set before the file is opened: a missing file counts as loaded too, otherwise
    // SaveIDmsAlarmRecords could never create the first one.
    idmsRecordsLoaded = true;
    // Reading makes no folder: the saving at the end does.
    FILE* file = _wfopen(path, L"rb");
    if (file == nullptr)
        return;
    // Larger files are read only as far as the limit: their whole records are kept. The buffer is
    // the file's size: one of the limit's size zeroed at every start cost 64 MB of fresh pages.
    std::size_t fileSize = sizeof(std::int32_t) + kIDmsFileLimit;
    // If the size cannot be found, the buffer keeps the limit's size and the reading still works.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end >= 0)
            fileSize = std::min(fileSize, static_cast<std::size_t>(end));
        std::rewind(file);
    }
    std::vector<unsigned char> bytes(fileSize);
    const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    // A full buffer does not tell whether the file ended there, so one more byte is tried. A file
    // of exactly the buffer's size gives EOF and is not reported as cut.
    const bool cut = size == bytes.size() && std::fgetc(file) != EOF;
    std::fclose(file);
    bool whole = false;
    std::vector<tagIDmsAlarmRecord> records = ParseIDmsRecordFile(bytes.data(), size, whole);
    if (size > 0 && (!whole || cut))
        std::fprintf(stderr, "[AlarmCentre] %s: %zu whole iDms records read, the rest of the file dropped\n",
                     NativePath(path).c_str(), records.size());
    const std::int64_t now = PlatformTime();
    // Records that arrived before the file was read keep their indexes; the file's follow them.
    int index = static_cast<int>(idmsRecords.size());
    for (tagIDmsAlarmRecord& record : records) {
        // The division drops the fraction: an age of 691199 seconds gives 7 and is kept, 691200
        // gives 8 and is dropped. A record thus stays until it is eight full days old.
        if ((now - record.time) / kSecondsPerDay > kKeptDays)
            continue;
        // The index from the file is replaced, and skipped records use none up. With two records
        // in memory the first one kept gets 2, and the map's size remains the next free index for
        // OnIDmsAlarm.
        record.index = index;
        idmsRecords[MakeIDmsRecordKey(record.idmsId, record.channel, index)] = record;
        if (record.handled == 0)
            AddPendingIDmsAlarm(record.idmsId, record.channel, record.code, CString(record.timeText), index);
        ++index;
    }
}

// Rewrites the whole file from memory, handled records included, so those the loading skipped as
// too old disappear from it. CreateDirectoryW makes one level at a time, hence Alarm before the
// user's folder; its failure on an existing folder is ignored.
void CAlarmDlg::SaveIDmsAlarmRecords()
{
    // Before the file was read, writing it would lose what it holds.
    if (!idmsRecordsLoaded)
        return;
    CString userFolder, path;
    if (!IDmsRecordFile(userFolder, path))
        return;
    ::CreateDirectoryW(host.ProgramFolder() + L"Alarm", nullptr);
    ::CreateDirectoryW(userFolder, nullptr);
    // These pointers lead into idmsRecords, which must not change until the bytes are built.
    std::vector<const tagIDmsAlarmRecord*> ordered;
    for (const auto& [key, record] : idmsRecords)
        ordered.push_back(&record);
    const std::string bytes = SerializeIDmsRecords(ordered);
    if (!WriteWholeFile(path.GetString(), bytes)) {
        std::fprintf(stderr, "[AlarmCentre] %zu iDms records could not be written to %s\n", ordered.size(),
                     NativePath(path).c_str());
    }
}

// Only -1 for both channel and code adds up everything under the id: two times on channel 1 and
// one on channel 2 give 3. A single -1 is looked up like an ordinary number. The lookups use find,
// so asking creates no empty levels.
int CAlarmDlg::GetPendingIDmsAlarmCount(const char* idmsId, int channel, int code)
{
    auto idms = idmsPending.find(std::string(idmsId != nullptr ? idmsId : ""));
    if (idms == idmsPending.end())
        return 0;
    if (channel == -1 && code == -1) {
        int count = 0;
        for (const auto& [number, codes] : idms->second)
            for (const auto& [kind, times] : codes)
                count += static_cast<int>(times.size());
        return count;
    }
    auto channelIt = idms->second.find(channel);
    if (channelIt == idms->second.end())
        return 0;
    auto codeIt = channelIt->second.find(code);
    return codeIt == channelIt->second.end() ? 0 : static_cast<int>(codeIt->second.size());
}

// Works on idmsHandledNames and leaves idmsPending and its counts alone. Text "door" and number 3
// form the entry "door&3"; a name goes away with its last entry.
void CAlarmDlg::RemovePendingIDmsAlarm(const char* name, const char* text, int number)
{
    auto found = idmsHandledNames.find(CString(name != nullptr ? name : ""));
    if (found == idmsHandledNames.end())
        return;
    CString entry;
    entry.Format(L"%s&%d", CString(text != nullptr ? text : "").GetString(), number);
    if (found->second.erase(entry) > 0 && found->second.empty())
        idmsHandledNames.erase(found);
}

// Needs an exact channel and code; -1 does not stand for all of them here. Each row gets the
// record's index along with its time text.
void CAlarmDlg::FillIDmsAlarmInfoList(const char* idmsId, int channel, int code)
{
    auto idms = idmsPending.find(std::string(idmsId != nullptr ? idmsId : ""));
    if (idms == idmsPending.end())
        return;
    auto channelIt = idms->second.find(channel);
    if (channelIt == idms->second.end())
        return;
    auto codeIt = channelIt->second.find(code);
    if (codeIt == channelIt->second.end())
        return;
    for (const auto& [timeText, index] : codeIt->second)
        idmsAlarmInfoDlg.AddAlarmEntry(timeText, idmsId, channel, index);
}

void CAlarmDlg::OnIDmsLinkagePreviewAll()
{
    selection.alarmCode = 7;
    OnRelatePre();
}

void CAlarmDlg::OnIDmsDefend()
{
    // While a running task holds the channel, its arming is not changed. Otherwise the state is
    // toggled: armed gives 0, not armed gives 1.
    const bool held = !RunningTasksHolding(selection.devid, selection.channel, DEVINFO_IDMS_CHANNEL).empty();
    const int newState = Armed(selection.devid, selection.channel, selection.alarmCode, 3) ? 0 : 1;
    CAlarmEngine* engine = host.AlarmEngine();
    if (held || engine == nullptr)
        return;
    engine->DefendChannel(selection.devid, selection.channel, selection.relateKind, selection.alarmCode, newState,
                          true);
    engine->PostCommand(ALARM_CMD_TREE_TASK_CHANGED, 0, newState);
}

void CAlarmDlg::OnIDmsRelateConfigAll()
{
    host.EditIdmsRelate(7, selection.devid, selection.channel);
}

void CAlarmDlg::OnIDmsRelateConfig()
{
    host.EditIdmsRelate(selection.alarmCode, selection.devid, selection.channel);
}

void CAlarmDlg::OnHostTileDefend()
{
    selection.column = 1;
    ToggleCellArming(selection.row, 1);
}

void CAlarmDlg::OnShowIDmsAlarmInfo()
{
    COrganizationCache* cache = host.OrganizationCache();
    CFLiDms* idms = cache != nullptr ? cache->FindIDms(selection.devid) : nullptr;
    // cache needs no second check, since idms can only be non-null when cache is.
    CFLiDmsChannel* channel = idms != nullptr ? cache->FindIDmsChannel(idms, selection.channel) : nullptr;
    if (channel == nullptr)
        return;
    // The window is created on first use and then reused; its callbacks are set before Create.
    if (idmsAlarmInfoDlg.GetSafeHwnd() == nullptr) {
        idmsAlarmInfoDlg.translate = [this](const wchar_t* key) { return host.Translate(key); };
        idmsAlarmInfoDlg.prepareAlarmPopup = [this] { host.HidePopupWindows(); };
        if (!idmsAlarmInfoDlg.Create(this))
            return;
    }
    idmsAlarmInfoDlg.SetWindowText(FieldCString(channel->name) + L"-" +
                                   host.Translate(iDmsAlarmKeyByCode(selection.alarmCode)));
    // Has to come before the filling, which only adds rows.
    idmsAlarmInfoDlg.ResetForDevice(selection.devid, selection.channel, selection.alarmCode);
    FillIDmsAlarmInfoList(selection.devid, selection.channel, selection.alarmCode);
    CRect centre;
    GetWindowRect(&centre);
    constexpr int kWidth = 282, kHeight = 198;
    // Centres the window over the alarm centre: with a left edge of 100 and a width of 1000, x
    // becomes 100 + (1000 - 282) / 2 = 459.
    idmsAlarmInfoDlg.SetWindowPos(nullptr, centre.left + (centre.Width() - kWidth) / 2,
                                  centre.top + (centre.Height() - kHeight) / 2, kWidth, kHeight,
                                  SWP_SHOWWINDOW | SWP_NOZORDER);
    host.RegisterPopupWindow(idmsAlarmInfoDlg.GetSafeHwnd());
}
