// The site's one voice talk (701 to 704, 210, 211) and the Tunnel texts the program sends to the
// platform servers (901, 907).

#include <algorithm>
#include <cstring>

#include "LocalRecording.h"
#include "OperationLog.h"
#include "Simulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "orbinet/OrbinetSimulator.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

// How many texts of each Tunnel code the site keeps, the newest last.
constexpr std::size_t kKeptTunnelTexts = 16;

// Packs one talk answer for start and stop alike: the result goes into value, the device level
// into kind, and the channel and device id into the fields of those names.
LogicCommand TalkAnswer(int code, int result, int deviceLevel, const std::string& deviceId, int channel)
{
    LogicCommand answer = MakeLogicCommand(code);
    answer.kind = deviceLevel;
    answer.value = result;
    answer.channel = channel;
    CopyFixedText(answer.deviceId, sizeof answer.deviceId, deviceId.c_str());
    return answer;
}

}  // namespace

// The caller must already hold the lock. A code not seen before starts at zero, so its first
// request leaves a count of 1.
void CorvexSimulator::CountRequestLocked(int code) { ++requestCounts[code]; }

// Returns 0 when a talk may start, otherwise the first refusal that applies; the caller must hold
// the lock. The order of the checks decides the code: an offline device on which the user has no
// talk right gives kResultNoRight, not kResultDisconnected.
int CorvexSimulator::TalkRefusalLocked(const std::string& deviceId, int channel)
{
    const SiteObject* device = FindObjectLocked("Device", deviceId);
    // This has to come before the grant lookup, which dereferences user.
    if (device == nullptr || user == nullptr)
        return kResultNoSuchDevice;
    if (!ChannelExistsLocked(deviceId, channel))
        return kResultParamError;
    const auto grant = store.GrantOf(*user, "device", deviceId);
    if (!grant || !grant->talk)
        return kResultNoRight;
    if (!device->Online())
        return kResultDisconnected;
    // One talk at a time: the program stops the running one before it starts another.
    if (talk != nullptr)
        return kResultRepeated;
    return 0;
}

// The check and the creation of the talk share one hold of the lock, so two starts at once cannot
// both find talk null. The answer goes out after the lock is released, and a refused start is
// answered too, with its refusal code.
void CorvexSimulator::HandleStartTalk(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    const int deviceLevel = record.kind;
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(record.code);
        result = TalkRefusalLocked(deviceId, record.channel);
        if (result == 0)
            talk = std::make_unique<SiteTalk>(SiteTalk{deviceId, record.channel, deviceLevel, nullptr});
    }
    Deliver({TalkAnswer(LOGIC_CMD_START_TALK, result, deviceLevel, deviceId, record.channel)}, {});
}

// A stop that names another device, or comes when nothing is running, leaves the state alone and
// is answered with kResultInvalidOperation and the request's own kind and channel.
void CorvexSimulator::HandleStopTalk(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    int result = 0;
    std::unique_ptr<SiteTalk> ended;
    int deviceLevel = record.kind;
    int channel = record.channel;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(record.code);
        if (talk == nullptr || talk->deviceId != deviceId) {
            result = kResultInvalidOperation;
        } else {
            // The answer names the talk that ended, whatever channel the stop gave.
            deviceLevel = talk->deviceLevel;
            channel = talk->channel;
            // The move leaves talk null, which lets the next start pass the one-at-a-time check.
            ended = std::move(talk);
        }
    }
    ended.reset();  // ends the talk recording's thread and file, outside the lock
    Deliver({TalkAnswer(LOGIC_CMD_STOP_TALK, result, deviceLevel, deviceId, channel)}, {});
}

void CorvexSimulator::HandleTalkRecord(const LogicCommand& record, bool start)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    const std::string path = RecordingPathOf(record);
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the lock is
    // released first and the stopped recording is torn down after it. Swapping the two lines would
    // end the recording while the lock is held.
    std::unique_ptr<LocalRecording> stopped;
    std::lock_guard<std::mutex> guard(lock);
    CountRequestLocked(record.code);
    // The talk's sound goes into the file only while that device talks; there is no answer.
    if (talk == nullptr || talk->deviceId != deviceId)
        return;
    if (!start) {
        stopped = std::move(talk->recording);
        return;
    }
    // A second start during a recording changes nothing, so the first file goes on; an empty path
    // starts none.
    if (talk->recording == nullptr && !path.empty())
        talk->recording = LocalRecording::Start(path, "talk " + deviceId + "/" + std::to_string(record.value));
}

void CorvexSimulator::HandleTunnelText(const LogicCommand& record)
{
    // The record is const, so the heap block is taken through a copy. The block is freed below, so
    // the pointer in the original record must not be used afterwards.
    LogicCommand copy = record;
    void* block = TakeHeapPart(copy.part1);
    std::string text;
    // With no block the text stays empty, yet the request is still counted and an empty text kept.
    if (block != nullptr) {
        text = static_cast<const char*>(block);
        DeleteMemory(block);
    }
    // A VMS operation goes on to the server's wall, by the server's id.
    if (record.code == LOGIC_CMD_VMS_SEND)
        OrbinetTakeVmsOperation(std::to_string(record.value), text);
    std::lock_guard<std::mutex> guard(lock);
    CountRequestLocked(record.code);
    std::vector<std::string>& kept = tunnelTexts[record.code];
    kept.push_back(std::move(text));
    // Each call adds one text, so removing one is enough: the 17th text of a code pushes out its
    // first.
    if (kept.size() > kKeptTunnelTexts)
        kept.erase(kept.begin());
}

// Two record layouts meet here. A linkage message has its address in deviceId, its port in value
// and its text inside secondText; the other codes have a server id in value and the text in a heap
// block. Both end as one journal entry, delivered or not.
void CorvexSimulator::HandleAlarmCentreMessage(const LogicCommand& record)
{
    LogicCommand copy = record;
    CorvexAlarmCentreDelivery delivery{};
    delivery.code = record.code;
    std::string text;
    if (record.code == LOGIC_CMD_ALARM_CENTRE_LINKAGE) {
        delivery.kind = record.channel;
        const std::string address = Text(record.deviceId, 32);
        CopyFixedText(delivery.server, sizeof delivery.server, address + ":" + std::to_string(record.value));
        // Channel 1 puts a 32-bit number in the first four bytes of secondText and the text after
        // it; other channels put a 32-byte text field first, so their message starts at offset 32.
        // The number is copied out bytewise, which needs no alignment.
        if (record.channel == 1) {
            std::int32_t language = 0;
            std::memcpy(&language, record.secondText, sizeof language);
            CopyFixedText(delivery.extra, sizeof delivery.extra, std::to_string(language));
            text = Text(record.secondText + 4, sizeof record.secondText - 4);
        } else {
            CopyFixedText(delivery.extra, sizeof delivery.extra, Text(record.secondText, 32));
            text = Text(record.secondText + 32, sizeof record.secondText - 32);
        }
        delivery.delivered = 1;
    } else {
        // The block is the receiver's whatever becomes of the message.
        if (void* block = TakeHeapPart(copy.part1)) {
            text = static_cast<const char*>(block);
            DeleteMemory(block);
        }
        CopyFixedText(delivery.server, sizeof delivery.server, std::to_string(record.value));
    }
    CopyFixedText(delivery.text, sizeof delivery.text, text);
    std::string logText;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (record.code != LOGIC_CMD_ALARM_CENTRE_LINKAGE) {
            const std::string id = std::to_string(record.value);
            const SiteObject* object = FindObjectLocked("Server", id);
            // Delivery needs both a server object found online and a site entry with the same id
            // whose type is "CDS"; an online server of another type leaves delivered at 0.
            bool cds = false;
            for (const setvane::ServerInfo& server : store.Site().servers)
                cds = cds || (server.id == id && server.serverType == "CDS");
            delivery.delivered = object != nullptr && object->Online() && cds ? 1 : 0;
        }
        // The journal stores a copy, so delivered must be settled before this line.
        alarmCentreJournal.push_back(delivery);
        // The library logs what went out through the alarm centre's linkage servers, a spoken or a
        // text message, with the server's address; its reports and verifications to CDS servers have
        // no operation of the log's vocabulary, and it logs none.
        if (delivery.delivered == 1 && record.code == LOGIC_CMD_ALARM_CENTRE_LINKAGE) {
            std::vector<std::pair<std::string, std::string>> pairs = {{"Ip", Text(record.deviceId, 32)},
                                                                      {"Port", std::to_string(record.value)}};
            if (record.channel != 1)
                pairs.emplace_back("Telephone", Text(record.secondText, 32));
            logText = LibraryLogText(record.channel == 1 ? "Alarm_Output_TTS" : "Alarm_Output_SendNote", 0, pairs,
                                     PlatformClock::NowUnixMs());
        }
    }
    // Only a linkage message fills logText, and it is sent once the lock is released.
    if (!logText.empty())
        Deliver({}, {logText});
}

std::vector<CorvexAlarmCentreDelivery> CorvexSimulator::AlarmCentreJournal()
{
    std::lock_guard<std::mutex> guard(lock);
    return alarmCentreJournal;
}

// Returns the running talk's device level, or -1 with the outputs untouched when there is none.
// Both pointers may be null.
int CorvexSimulator::GetTalk(std::string& deviceId, int* channel, bool* recording)
{
    std::lock_guard<std::mutex> guard(lock);
    if (talk == nullptr)
        return -1;
    deviceId = talk->deviceId;
    if (channel != nullptr)
        *channel = talk->channel;
    if (recording != nullptr)
        *recording = talk->recording != nullptr;
    return talk->deviceLevel;
}

int CorvexSimulator::RequestCount(int code)
{
    std::lock_guard<std::mutex> guard(lock);
    // Looked up with find, so asking about an unknown code adds no entry.
    const auto found = requestCounts.find(code);
    return found != requestCounts.end() ? found->second : 0;
}

// Returns a copy, oldest text first, or an empty list for a code that has none.
std::vector<std::string> CorvexSimulator::TunnelTexts(int code)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto found = tunnelTexts.find(code);
    return found != tunnelTexts.end() ? found->second : std::vector<std::string>{};
}

int CorvexSimulator::SoundWindow()
{
    std::lock_guard<std::mutex> guard(lock);
    return soundWindow;
}

}  // namespace corvex
