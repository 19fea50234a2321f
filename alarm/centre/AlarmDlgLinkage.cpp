// The operator's share of an alarm's linkage: the report to the CDS servers of the alarm's
// relation, the spoken alarm through its speech servers and the text message through its message
// servers, the verifications that follow a confirmation, and the forwarding of chosen alarms.
// It runs here and not in the engine because it needs the organisation's names and the login.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/centre/AlarmLinkageText.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "corvex/iDmsAlarmKinds.h"
#include "model/OrganizationCache.h"
#include "model/TNLAlarm.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// LinkageTypeIndex gives this index for kind 7, and LinkageGlobalIndex keeps it for that kind
// whatever the source, so it can be compared with either index.
constexpr int kTypeDiscon = 5;

// The whole text has to match, including case; a longer text that merely begins with it does not.
bool ExactText(const char* field, std::size_t size, const char* text)
{
    return FieldText(field, size) == std::string_view(text);
}

// What the organisation knows of an alarm's source and of the channel the relation names.
struct SourceFacts {
    bool found = false;
    bool ipc = false;
    // This is set only when a channel record was found. A camera may lack one and still have a
    // channel id and name, so callers test ipc as well.
    bool haveChannel = false;
    std::string sourceName;
    std::string department;
    std::string channelId;
    std::string channelName;
};

// The source kind selects the branch: 3 is looked up as an iDMS, 2 as an alarm host, and other
// values as a device. An unknown source, a null id or a missing cache gives empty facts, which the
// callers let through only for a disconnection.
SourceFacts LookUpSource(COrganizationCache* cache, const char* sourceId, int channel, int sourceKind, bool alarmInput)
{
    SourceFacts facts;
    if (cache == nullptr || sourceId == nullptr)
        return facts;
    CFLXmlNode* node = nullptr;
    if (sourceKind == 3) {
        CFLiDms* idms = cache->FindIDms(sourceId);
        if (idms == nullptr)
            return facts;
        node = idms;
        facts.sourceName = FieldText(idms->name);
        if (CFLiDmsChannel* record = cache->FindIDmsChannel(idms, channel)) {
            facts.haveChannel = true;
            facts.channelId = FieldText(record->channelIdText);
            facts.channelName = FieldText(record->name);
        }
    } else if (sourceKind == 2) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(sourceId);
        if (alarmHost == nullptr)
            return facts;
        node = alarmHost;
        facts.sourceName = FieldText(alarmHost->name);
        if (CFLHostChannel* zone = cache->FindHostChannel(alarmHost, channel)) {
            facts.haveChannel = true;
            facts.channelId = std::to_string(zone->channelId);
            facts.channelName = FieldText(zone->name);
        }
    } else {
        CFLDevice* device = cache->FindDevice(sourceId);
        if (device == nullptr)
            return facts;
        node = device;
        facts.sourceName = FieldText(device->name);
        facts.ipc = device->IsCamera();
        // The same channel number means an alarm input or a video channel depending on alarmInput,
        // so a wrong flag would name the wrong record.
        if (alarmInput) {
            // An alarm input has no id of its own: its number stands for it.
            if (CFLAlarm* input = cache->FindDeviceAlarm(device, channel)) {
                facts.haveChannel = true;
                facts.channelId = std::to_string(input->number);
                facts.channelName = FieldText(input->name);
            }
        } else if (CFLChannel* record = cache->FindDeviceChannel(device, channel)) {
            facts.haveChannel = true;
            facts.channelId = std::to_string(record->channelId);
            facts.channelName = FieldText(record->name);
        }
        // A camera stands for its own channel: the device's id and name replace whatever the
        // channel record supplied, and fill the gap if there was none.
        if (facts.ipc) {
            facts.channelId = FieldText(device->deviceId);
            facts.channelName = facts.sourceName;
        }
    }
    facts.found = true;
    // Only the direct parent is examined, and its node type is checked before the cast. A source
    // under another kind of node gets an empty department.
    if (CFLXmlNode* parent = cache->GetParentNode(node);
        parent != nullptr && parent->GetNodeType() == FL_NODE_DEPARTMENT)
        facts.department = FieldText(static_cast<CFLDepartment*>(parent)->name);
    return facts;
}

// Despite its name the result is UTF-8. The length is passed explicitly, so the conversion does
// not depend on a terminator.
std::string Ansi(const CString& text)
{
    return WideToUtf8(std::wstring_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
}

CString Wide(const std::string& text)
{
    return CString(Utf8ToWide(text).c_str());
}

// Text fields of the Tunnel messages hold at most 31 characters.
template <std::size_t N>
void CopyShortText(char (&field)[N], std::string_view text)
{
    // The copy is told that the field has 32 bytes whatever its real size, so a smaller array must
    // not compile.
    static_assert(N >= 32);
    CopyFixedText(field, 32, text);
}

// The text is copied with its terminator into a block of its own, which is attached to the record
// and not released here after posting. Each record therefore needs its own block. If the memory
// cannot be had, nothing is posted.
void PostTextRecord(IAlarmCentreHost& host, int code, std::int32_t serverId, const char* text)
{
    const std::size_t length = std::strlen(text);
    void* block = NewMemory(static_cast<int>(length + 1));
    if (block == nullptr)
        return;
    std::memcpy(block, text, length + 1);
    LogicCommand record = MakeLogicCommand(code);
    record.value = serverId;
    AttachHeapPart(record.part1, block);
    host.PostLogicCommand(record);
}

// The server must be known to the organisation and have a non-zero state. The cache is keyed by
// text, hence the conversion of the number.
bool ServerOnline(COrganizationCache* cache, std::int32_t serverId)
{
    if (cache == nullptr)
        return false;
    const std::string id = std::to_string(serverId);
    return cache->FindServer(id.c_str()) != nullptr && cache->GetServerState(id.c_str()) != 0;
}

// Here v is the index from LinkageGlobalIndex. Index 7 has no key of its own, because it gathers
// many kinds: from kind 100 upwards the key comes from the alarm code, and below that it is empty.
const wchar_t* WordingKey(int v, int alarmKind)
{
    switch (v) {
    case 1:
        return L"VideoLose";
    case 2:
        return L"Video Cover";
    case 3:
        return L"Motion Detect";
    case 4:
        return L"OuterAlarm";
    case 5:
        return L"Discon";
    case 6:
        return L"HostAlarm";
    default:
        return alarmKind >= 100 ? iDmsAlarmKeyByCode(alarmKind) : L"";
    }
}

// These are the endings of the spoken sentence, used as keys for Translate, so their spelling is
// part of the lookup. Disconnection is worded by the caller and does not come here; index 6 and 7
// share the last key.
const wchar_t* ClosingKey(int v, bool ipc)
{
    switch (v) {
    case 1:
        return L"Go Down VideoLose";
    case 2:
        return ipc ? L"Go Down Video Covere" : L"Go Down Video Cover";
    case 3:
        return L"Go Down Motion Detect";
    case 4:
        return L"Go Down OuterAlarm";
    default:
        return L"Go Down HostAlarm";
    }
}

std::string UserName(IAlarmCentreHost& host)
{
    std::string server, user;
    host.LoginIdentity(server, user);
    // The name is shortened through Utf8PrefixLength with a limit of 63, not by a plain cut at
    // that count.
    return user.substr(0, Utf8PrefixLength(user, 63));
}

// The report's source: who reports it, when, and the source with its channel as the organisation
// names them (a disconnection names the source as its channel).
void FillReportSource(CTNLAlarm& message, IAlarmCentreHost& host, const SourceFacts& facts, const char* sourceId,
                      int channel, int sourceKind, int alarmKind, std::int64_t alarmTime, bool disconnection)
{
    // The id must not be null, as a string is built from it for a disconnection; the callers
    // return early on null.
    CopyFixedText(message.reportUserName, UserName(host));
    message.alarmTime = alarmTime;
    CopyShortText(message.deviceId, sourceId);
    CopyShortText(message.deviceName, facts.sourceName);
    CopyShortText(message.channelId, disconnection ? std::string(sourceId) : facts.channelId);
    CopyShortText(message.channelName, disconnection ? facts.sourceName : facts.channelName);
    CopyShortText(message.deviceType, facts.ipc ? "IPC" : "");
    CopyShortText(message.organiseName, facts.department);
    message.channelIndex = channel;
    message.alarmType = alarmKind;
    message.devClass = sourceKind;
}

// The relation's linked cameras in the report; a camera whose device the organisation does not
// know leaves its place empty.
void AddLinkedCameras(CTNLAlarm& message, COrganizationCache* cache, const tagAlarmRelate& relate)
{
    message.videoChannelNum = static_cast<std::int32_t>(relate.channels.size());
    // An entry sits at the same position as its camera in the relation, and cameras beyond the
    // message's limit get no entry.
    for (std::size_t n = 0; n < relate.channels.size() && n < TNL_MAX_LINKED_CHANNELS; ++n) {
        const tagRelateChannel& camera = relate.channels[n];
        CFLDevice* device =
            cache != nullptr ? cache->FindDevice(std::string(FieldText(camera.devid)).c_str()) : nullptr;
        if (device == nullptr)
            continue;
        tagTNLLinkChannel& entry = message.linkedChannels[n];
        entry.wndIndex = camera.id;
        CopyFixedText(entry.deviceId, FieldText(camera.devid));
        CopyFixedText(entry.channelId, std::to_string(camera.chlid));
        entry.channelIndex = camera.chlindex;
        CopyFixedText(entry.manufacturer, FieldText(device->protocol));
        std::int32_t preset = 0;
        // A preset text that is not a decimal number is sent as 0.
        entry.prePos = DecimalNumber(std::string(FieldText(camera.point)).c_str(), preset) ? preset : 0;
    }
}

// The report to each of the servers that is on line; every one is counted as sent to.
void PostReportToServers(IAlarmCentreHost& host, COrganizationCache* cache, const char* report,
                         const std::vector<std::int32_t>& servers, std::vector<std::int32_t>& cdsOut)
{
    for (std::int32_t id : servers) {
        if (ServerOnline(cache, id))
            PostTextRecord(host, LOGIC_CMD_ALARM_REPORT, id, report);
        // Ids are appended, so what the caller already had in the list is kept.
        cdsOut.push_back(id);
    }
}

}  // namespace

// Turns an alarm kind into the type index that the relations use. The numbers differ: kind 4 is
// index 2, kind 2 is index 4 and kind 7 is index 5. Kinds from 100 upwards are iDMS codes with
// their own table, and other kinds give -1.
int LinkageTypeIndex(int alarmKind)
{
    switch (alarmKind) {
    case 1:
        return 1;
    case 4:
        return 2;
    case 3:
        return 3;
    case 2:
        return 4;
    case 7:
        return 5;
    default:
        return alarmKind >= 100 ? iDmsCodeToAlarmTypeIndex(alarmKind) : -1;
    }
}

// Gives the index of the global settings and of the wording, which is coarser than the type index.
// Kind 2 from a device gives 4 but from an alarm host 6; kind 1 from an iDMS gives 7, while its
// kind 7 stays 5.
int LinkageGlobalIndex(int alarmKind, int sourceKind)
{
    const int i = LinkageTypeIndex(alarmKind);
    // This test comes first, so a code from 100 upwards from an alarm host or iDMS is 7 whatever
    // its type index would be.
    if (alarmKind >= 100)
        return sourceKind == 2 || sourceKind == 3 ? 7 : i;
    if (sourceKind == 3)
        return i == kTypeDiscon ? i : 7;
    if (sourceKind == 2 && i == 4)
        return 6;
    return i;
}

// Differs from LinkageGlobalIndex in that nothing is gathered under 7: only kind 2 from an alarm
// host is changed, to 6, and the other kinds keep their type index.
int LinkageHostIndex(int alarmKind, int sourceKind)
{
    const int i = LinkageTypeIndex(alarmKind);
    return sourceKind == 2 && i == 4 ? 6 : i;
}

// Expects the index from LinkageTypeIndex, not the global one. Alarm hosts and devices share index
// values, so devtype keeps them apart: index 4 from a host needs devtype 5, while the same index
// from a device needs any other.
bool LinkageRelateServes(const tagAlarmRelate& relate, const char* sourceId, int channel, int sourceKind, int typeIndex)
{
    if (!SameId(relate.devid, sourceId) || relate.chlindex != channel)
        return false;
    // From index 7 upwards the source kind no longer matters; the relation must carry devtype 8.
    if (typeIndex >= 7)
        return relate.alarmtype == typeIndex && relate.devtype == 8;
    // For an alarm host, devtype 6 marks the relation for its disconnection and 5 those for its
    // other alarms. The last return excludes the same two values for other sources.
    if (sourceKind == 2)
        return typeIndex == kTypeDiscon ? relate.alarmtype == 5 && relate.devtype == 6
                                        : relate.alarmtype == typeIndex && relate.devtype == 5;
    return typeIndex == kTypeDiscon ? relate.alarmtype == 5 && relate.devtype != 6
                                    : relate.alarmtype == typeIndex && relate.devtype != 5;
}

// The caller's relate is to be used only when this returns true; the callers here drop or ignore
// it otherwise.
bool FindLinkageRelate(CAlarmEngine& engine, const char* sourceId, int channel, int sourceKind, int typeIndex,
                       tagAlarmRelate& relate)
{
    return engine.FindRelate(
        [&](const tagAlarmRelate& candidate) {
            return LinkageRelateServes(candidate, sourceId, channel, sourceKind, typeIndex);
        },
        relate);
}

// Runs in steps that each can end it: the global setting, then the relation, then the names of the
// source. Only after that are the report, the spoken alarms and the text messages posted. The ids
// of the relation's CDS servers are added to cdsOut for the caller.
void CAlarmDlg::RunOperatorLinkage(std::vector<std::int32_t>& cdsOut, const char* sourceId, int channel, int sourceKind,
                                   int alarmKind, std::int64_t alarmTime)
{
    CAlarmEngine* engine = host.AlarmEngine();
    COrganizationCache* cache = host.OrganizationCache();
    if (engine == nullptr || sourceId == nullptr)
        return;
    // Two indexes are needed: i finds the relation, while v finds the global setting and chooses
    // the wording. For kind 2 from an alarm host they are 4 and 6.
    const int i = LinkageTypeIndex(alarmKind);
    const int v = LinkageGlobalIndex(alarmKind, sourceKind);
    tagAlarmGlobal global;
    // The linkage runs only if the setting for this index exists and has bit 0x20 set.
    if (!engine->FindGlobal(v, global) || (global.switchBits & 0x20) == 0)
        return;
    tagAlarmRelate found;
    if (!FindLinkageRelate(*engine, sourceId, channel, sourceKind, i, found))
        return;
    const tagAlarmRelate* relate = &found;
    // The last argument tells that a relation with devtype 4 counts alarm inputs, so its channel
    // number is looked up among the inputs and not the video channels.
    const SourceFacts facts = LookUpSource(cache, std::string(FieldText(relate->devid)).c_str(), relate->chlindex,
                                           sourceKind, relate->devtype == 4);
    // A disconnection concerns the source itself and a camera is its own channel, so neither needs
    // a channel record. For other alarms an unknown channel ends the linkage before anything is
    // sent.
    if (i != kTypeDiscon && !facts.ipc && !facts.haveChannel)
        return;

    CTNLAlarm message;
    FillReportSource(message, host, facts, sourceId, channel, sourceKind, alarmKind, alarmTime, i == kTypeDiscon);
    AddLinkedCameras(message, cache, *relate);
    // If the XML cannot be built only the report is left out; the speech and the text messages
    // below are still sent.
    if (message.BuildXml())
        PostReportToServers(host, cache, message.GetXmlText(), relate->cds, cdsOut);

    std::tm now{};
    // The spoken and written texts give the present time, whereas the report carries the time of
    // the alarm. The year counts from 1900 and the month from 0, hence the additions.
    PlatformLocalTime(PlatformTime(), &now);
    CString stamp;
    stamp.Format(L"%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour,
                 now.tm_min, now.tm_sec);
    const CString source = Wide(facts.sourceName);
    const CString wording = host.Translate(WordingKey(v, alarmKind));
    CString description = L"(" + wording + L")! " + host.Translate(L"Device") + L": " + source;
    // The channel is named except for a disconnection, where the source alone is concerned.
    if (v != kTypeDiscon)
        description += L", " + host.Translate(L"Channel") + L": " + Wide(facts.channelName);
    const std::string messageText = Ansi(stamp + host.Translate(L"Alarm") + description);

    // Numbers for speech have no leading zeros: five past nine is 9 and 5 here, but 09:05 in the
    // written stamp.
    auto number = [](int value) {
        CString text;
        text.Format(L"%d", value);
        return text;
    };
    const CString spokenTime = number(now.tm_year + 1900) + host.Translate(L"Year") + number(now.tm_mon + 1) +
                               host.Translate(L"Month") + number(now.tm_mday) + host.Translate(L"Day") +
                               number(now.tm_hour) + host.Translate(L"Hour") + number(now.tm_min) +
                               host.Translate(L"Minute") + number(now.tm_sec) + host.Translate(L"Second");
    CString sentence;
    // There are three forms. A disconnection names only the device, and so does a camera for index
    // 1 to 4, since its channel name is the device name and would be spoken twice. The rest name
    // the device and then its channel.
    if (v == kTypeDiscon)
        sentence = host.Translate(L"Device") + source + host.Translate(L"Go Down Discon");
    else if (facts.ipc && v >= 1 && v <= 4)
        sentence = host.Translate(L"Device") + source + host.Translate(ClosingKey(v, true));
    else
        sentence = host.Translate(L"Device") + source + host.Translate(L"Be long Channel") + Wide(facts.channelName) +
                   host.Translate(ClosingKey(v, false));
    const std::string speechText = Ansi(spokenTime + sentence);

    for (const tagRelateTts& target : relate->tts) {
        LogicCommand record = MakeLogicCommand(LOGIC_CMD_ALARM_CENTRE_LINKAGE);
        record.value = target.port;
        // Speech and text messages share one command code, and this value tells them apart: 1 for
        // speech, 0 for a message.
        record.channel = 1;
        CopyFixedText(record.deviceId, 32, FieldText(target.ip));
        // The language number is copied as raw bytes to the front of the field and the text starts
        // at offset 4, so the number may take no more than 4 bytes. The two parts make 4 + 764 =
        // 768 bytes.
        std::memcpy(record.secondText, &target.language, sizeof target.language);
        CopyFixedText(record.secondText + 4, 764, speechText);
        host.PostLogicCommand(record);
    }
    for (const tagRelateSend& target : relate->sends) {
        LogicCommand record = MakeLogicCommand(LOGIC_CMD_ALARM_CENTRE_LINKAGE);
        record.value = target.port;
        record.channel = 0;
        CopyFixedText(record.deviceId, 32, FieldText(target.ip));
        // The telephone number takes the first 32 bytes and the message the 736 after them, again
        // 768 together. The offset and both sizes have to change together.
        CopyFixedText(record.secondText, 32, FieldText(target.telephone));
        CopyFixedText(record.secondText + 32, 736, messageText);
        host.PostLogicCommand(record);
    }
}

// Sends the report on the operator's request. Unlike RunOperatorLinkage it does not ask the global
// setting, it goes to the servers the operator has checked and not to those of the relation, and
// it works without a relation.
void CAlarmDlg::SendAlarmReportToServers(const char* sourceId, int channel, int sourceKind, int alarmKind,
                                         std::int64_t alarmTime, std::vector<std::int32_t>& cdsOut)
{
    CAlarmEngine* engine = host.AlarmEngine();
    COrganizationCache* cache = host.OrganizationCache();
    if (engine == nullptr || sourceId == nullptr)
        return;
    const int i = LinkageTypeIndex(alarmKind);
    tagAlarmRelate found;
    const tagAlarmRelate* relate =
        FindLinkageRelate(*engine, sourceId, channel, sourceKind, i, found) ? &found : nullptr;
    // With a relation its devtype says whether the channel is an alarm input. Without one this is
    // taken from the alarm itself: kind 2 from source kind 1 is an input.
    const SourceFacts facts =
        LookUpSource(cache, sourceId, channel, sourceKind,
                     relate != nullptr ? relate->devtype == 4 : sourceKind == 1 && alarmKind == 2);
    if (i != kTypeDiscon && !facts.ipc && !facts.haveChannel)
        return;
    CTNLAlarm message;
    FillReportSource(message, host, facts, sourceId, channel, sourceKind, alarmKind, alarmTime, i == kTypeDiscon);
    // The linked cameras are known only from the relation, so without one the report goes out
    // without them.
    if (relate != nullptr)
        AddLinkedCameras(message, cache, *relate);
    if (message.BuildXml())
        PostReportToServers(host, cache, message.GetXmlText(), CheckedCdsServers(), cdsOut);
}

void CAlarmDlg::ForwardSelectedAlarms()
{
    for (int row = alarmList.GetItemCount() - 1; row >= 0; --row) {
        if (alarmList.GetItemState(row, LVIS_SELECTED) == 0)
            continue;
        // The row's item data is the key of the alarm in the map. A row whose alarm is no longer
        // there is skipped.
        auto found = alarms.find(static_cast<int>(alarmList.GetItemData(row)));
        if (found == alarms.end())
            continue;
        tagAlarmInfo& entry = found->second;
        std::vector<std::int32_t> sent;
        SendAlarmReportToServers(entry.devid, entry.chlindex, entry.devtype, entry.alarmtype, entry.time, sent);
        // The new list replaces the former one and does not add to it. It is empty if the report
        // was dropped before any server was reached, for instance because the channel is unknown.
        entry.cds = std::move(sent);
    }
}

// Tells the given servers that an alarm was verified. The source, channel, time and kind are
// filled by the same rules as in FillReportSource, so a change to either should be carried over to
// the other. Names, department and cameras are not sent.
void CAlarmDlg::SendAlarmVerification(const char* sourceId, int channel, int sourceKind, int alarmKind,
                                      std::int64_t alarmTime, std::vector<std::int32_t> cdsIds)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (sourceId == nullptr)
        return;
    const int i = LinkageTypeIndex(alarmKind);
    const int v = LinkageGlobalIndex(alarmKind, sourceKind);
    // Index 4 from anything but an alarm host or an iDMS is an alarm input, so the channel is then
    // looked up among the device's inputs.
    const SourceFacts facts =
        LookUpSource(cache, sourceId, channel, sourceKind, sourceKind != 2 && sourceKind != 3 && v == 4);
    if (i != kTypeDiscon && !facts.ipc && !facts.haveChannel)
        return;
    CTNLAlarmVerify message;
    CopyFixedText(message.reportUserName, UserName(host));
    message.alarmTime = alarmTime;
    CopyShortText(message.deviceId, sourceId);
    CopyShortText(message.channelId, i == kTypeDiscon ? std::string(sourceId) : facts.channelId);
    CopyShortText(message.deviceType, facts.ipc ? "IPC" : "");
    message.channelIndex = channel;
    message.alarmType = alarmKind;
    message.devClass = sourceKind;
    if (!message.BuildXml())
        return;
    // The message is built once, but PostTextRecord copies its text for each server. Servers that
    // are off line are passed over and not tried again here.
    for (std::int32_t id : cdsIds)
        if (ServerOnline(cache, id))
            PostTextRecord(host, LOGIC_CMD_ALARM_VERIFY, id, message.GetXmlText());
}

// Verifies by filter and not by single alarm: the message names no source and has time 0, only the
// kind and source class that belong to the current filter tab.
void CAlarmDlg::SendVerificationToAllCds()
{
    static constexpr struct {
        // The row number is the filter value, and rows 1 to 6 reverse LinkageGlobalIndex. Filter 2
        // gives kind 4; filters 4 and 6 both give kind 2 and differ only in the class, 1 for
        // devices and 2 for alarm hosts.
        int kind;
        int devClass;
    } kByFilter[7] = {{0, 0}, {1, 1}, {4, 1}, {3, 1}, {2, 1}, {7, 0}, {2, 2}};
    // Filter 0 and values outside 1 to 6, such as the 7 of one tab, use the first row with kind
    // and class 0. The test also keeps the index inside the table.
    const auto& values = alarmFilter >= 1 && alarmFilter <= 6 ? kByFilter[alarmFilter] : kByFilter[0];
    CTNLAlarmVerify message;
    CopyFixedText(message.reportUserName, UserName(host));
    message.alarmTime = 0;
    message.alarmType = values.kind;
    message.devClass = values.devClass;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || !message.BuildXml())
        return;
    int count = 0;
    CFLServer** servers = cache->GetServerList(&count);
    // The list may be null and may contain empty slots, and the walk stops at the slot limit even
    // if the count is higher.
    for (int n = 0; servers != nullptr && n < count && n < ORG_SERVER_SLOTS; ++n) {
        CFLServer* server = servers[n];
        std::int32_t id = 0;
        // Only servers of type CDS are served, and the id must be a number because the posted
        // record carries it as one.
        if (server == nullptr || !ExactText(server->serverType, sizeof server->serverType, "CDS") ||
            !DecimalNumber(std::string(FieldText(server->serverId)).c_str(), id))
            continue;
        if (cache->GetServerState(std::string(FieldText(server->serverId)).c_str()) != 0)
            PostTextRecord(host, LOGIC_CMD_ALARM_VERIFY, id, message.GetXmlText());
    }
}
