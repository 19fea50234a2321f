/*
 * Offers the simulator as free functions over an ICorvex pointer: creation and deletion, the log
 * callback, and calls that inject events or read the simulator's state. The functions that take a
 * simulator mostly check their pointers, cast to CorvexSimulator, forward the call and copy the
 * result into the caller's buffers. The log callback is the only state kept here; it is shared by
 * the whole process, not held per simulator.
 */
#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "Simulator.h"
#include "corvex/CorvexSimulator.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

// Guards the callback and its user pointer as a pair, so that one is never used with the other's
// predecessor.
std::mutex logLock;
CorvexLogCallbackFunc logCallback = nullptr;  // guarded by logLock
void* logUser = nullptr;                      // guarded by logLock

// The unchecked downcast holds only for objects made by CreateCorvex, which creates no other type.
CorvexSimulator* Simulator(ICorvex* corvex)
{
    return static_cast<CorvexSimulator*>(corvex);
}

}  // namespace

void EmitLogText(const std::string& text)
{
    CorvexLogCallbackFunc function;
    void* user;
    {
        // Copies the pair and calls outside the lock, so a callback may call SetLogCallbackFunc
        // without deadlock. A call already under way can still reach the old callback after it was
        // replaced, so its user data must outlive that call.
        std::lock_guard<std::mutex> guard(logLock);
        function = logCallback;
        user = logUser;
    }
    if (function != nullptr)
        function(user, text.c_str(), nullptr);
}

}  // namespace corvex

int InitCorvex()
{
    return 0;
}

ICorvex* CreateCorvex()
{
    return new corvex::CorvexSimulator();
}

void DeleteCorvex(ICorvex* corvex)
{
    // A null pointer stays null through the cast, and deleting it does nothing.
    delete corvex::Simulator(corvex);
}

void UnInitCorvex() {}

void SetLogCallbackFunc(CorvexLogCallbackFunc callback, void* user)
{
    std::lock_guard<std::mutex> guard(corvex::logLock);
    corvex::logCallback = callback;
    corvex::logUser = user;
}

int CorvexInjectEvent(ICorvex* corvex, const LogicCommand* record)
{
    return corvex != nullptr && record != nullptr ? corvex::Simulator(corvex)->InjectEvent(*record) : -1;
}

int CorvexSetObjectOnline(ICorvex* corvex, const char* kind, const char* id, int online)
{
    if (corvex == nullptr || kind == nullptr || id == nullptr)
        return -1;
    return corvex::Simulator(corvex)->SetObjectOnline(kind, id, online != 0);
}

int CorvexSetStreamStatus(ICorvex* corvex, int windowId, int status)
{
    return corvex != nullptr ? corvex::Simulator(corvex)->SetStreamStatus(windowId, status) : -1;
}

int CorvexFireDeviceAlarm(ICorvex* corvex, const char* deviceId, int alarmKind, int channel, int started)
{
    if (corvex == nullptr || deviceId == nullptr)
        return -1;
    return corvex::Simulator(corvex)->FireDeviceAlarm(deviceId, alarmKind, channel, started != 0);
}

int CorvexGetAlarmState(ICorvex* corvex, const char* sourceId, int channel, int alarmCode, int sourceKind)
{
    if (corvex == nullptr || sourceId == nullptr)
        return -1;
    return corvex::Simulator(corvex)->GetAlarmState(sourceId, channel, alarmCode, sourceKind);
}

int CorvexGetChannelMark(ICorvex* corvex, const char* deviceId, int channel, std::int64_t* time)
{
    if (corvex == nullptr || deviceId == nullptr)
        return -1;
    return corvex::Simulator(corvex)->GetChannelMark(deviceId, channel, time);
}

int CorvexGetPtzState(ICorvex* corvex, const char* deviceId, int channel, CorvexPtzState* state)
{
    if (corvex == nullptr || deviceId == nullptr || state == nullptr)
        return -1;
    // An unknown channel returns before anything is written, so the caller's state keeps its old
    // content.
    const auto camera = corvex::Simulator(corvex)->FindPtzChannel(corvex::Text(deviceId), channel);
    if (!camera)
        return -1;
    // The view is taken for the platform clock's present millisecond, so two calls during a
    // movement can differ.
    const corvex::PtzView view = camera->View(PlatformClock::NowUnixMs());
    *state = CorvexPtzState{};
    state->pan = view.pan;
    state->tilt = view.tilt;
    state->zoom = view.zoom;
    state->focus = view.focus;
    state->iris = view.iris;
    state->light = view.light ? 1 : 0;
    state->aux1 = view.aux1 ? 1 : 0;
    state->aux2 = view.aux2 ? 1 : 0;
    state->presetCount = static_cast<int>(camera->Presets().size());
    CopyFixedText(state->label, view.label);
    return 0;
}

// The result is unsigned, so a null simulator gives 0 and not the -1 used by many of the other
// calls.
std::uint64_t CorvexFramesRendered(ICorvex* corvex)
{
    return corvex != nullptr ? corvex::Simulator(corvex)->FramesRendered() : 0;
}

int CorvexStorageFullNotices(ICorvex* corvex)
{
    return corvex != nullptr ? corvex::Simulator(corvex)->StorageFullNotices() : 0;
}

int CorvexMatrixSends(ICorvex* corvex, char* serverId, int size, BYTE* mask)
{
    if (corvex == nullptr)
        return 0;
    std::string id;
    // A caller who passes mask must provide room for all 32 bytes, as the whole array is copied.
    // Either output may be null, and the count is returned regardless.
    std::array<BYTE, 32> bytes{};
    const int count = corvex::Simulator(corvex)->MatrixSends(&id, &bytes);
    if (serverId != nullptr && size > 0)
        CopyFixedText(serverId, static_cast<std::size_t>(size), id.c_str());
    if (mask != nullptr)
        std::memcpy(mask, bytes.data(), bytes.size());
    return count;
}

int CorvexPlannedRecordings(ICorvex* corvex, const char* deviceId, int channel, std::int64_t dayTime,
                            CorvexPlannedRecord* records, int capacity)
{
    // Null records are accepted with capacity 0, which lets a caller ask for the count alone.
    if (corvex == nullptr || deviceId == nullptr || capacity < 0 || (records == nullptr && capacity > 0))
        return -1;
    std::vector<corvex::PlannedRecord> planned;
    int count = corvex::Simulator(corvex)->PlanRecordings(deviceId, channel, dayTime, planned);
    // Fills at most capacity entries but returns the full count: 5 planned recordings with
    // capacity 3 fill 3 and return 5, so the caller can tell that its array was too small. A
    // negative count skips the loop and is passed on.
    for (int i = 0; i < count && i < capacity; ++i) {
        CorvexPlannedRecord& out = records[i];
        std::memset(&out, 0, sizeof out);
        out.type = planned[i].type;
        out.beginTime = planned[i].begin;
        out.endTime = planned[i].end;
        CopyFixedText(out.cardNumber, sizeof out.cardNumber, planned[i].cardNumber.c_str());
    }
    return count;
}

int CorvexGetPlatformStoreFolder(ICorvex* corvex, char* folder, int size)
{
    if (corvex == nullptr || folder == nullptr || size <= 0)
        return -1;
    std::string path = corvex::Simulator(corvex)->PlatformStoreFolder();
    // A path that does not fit is refused, since a shortened one would name another folder. The
    // terminating zero needs its own byte: a path of 10 bytes needs a size of at least 11.
    if (path.empty() || path.size() >= static_cast<std::size_t>(size))
        return -1;
    std::memcpy(folder, path.c_str(), path.size() + 1);
    return 0;
}

int CorvexGetPlaybackState(ICorvex* corvex, int windowId, std::int64_t* recordTimeMs, int* rateStep, int* flags)
{
    corvex::PlaybackState state;
    if (corvex == nullptr || corvex::Simulator(corvex)->GetPlaybackState(windowId, state) < 0)
        return -1;
    if (recordTimeMs != nullptr)
        *recordTimeMs = state.recordTimeMs;
    if (rateStep != nullptr)
        *rateStep = state.rateStep;
    // Bit 1 is paused, 2 stepping and 4 ended, so a playback both paused and ended gives 5. Each
    // output is optional.
    if (flags != nullptr)
        *flags = (state.paused ? 1 : 0) | (state.stepping ? 2 : 0) | (state.ended ? 4 : 0);
    return 0;
}

int CorvexGetPlaybackVolume(ICorvex* corvex, int windowId)
{
    corvex::PlaybackState state;
    if (corvex == nullptr || corvex::Simulator(corvex)->GetPlaybackState(windowId, state) < 0)
        return -1;
    return state.volume;
}

int CorvexGetTalk(ICorvex* corvex, char* deviceId, int size, int* channel, int* recording)
{
    if (corvex == nullptr)
        return -1;
    std::string id;
    bool writing = false;
    const int deviceLevel = corvex::Simulator(corvex)->GetTalk(id, channel, &writing);
    // Returns before the outputs below are written, so deviceId and recording keep their old
    // content when there is no talk to report.
    if (deviceLevel < 0)
        return -1;
    if (deviceId != nullptr && size > 0)
        CopyFixedText(deviceId, static_cast<std::size_t>(size), id.c_str());
    if (recording != nullptr)
        *recording = writing ? 1 : 0;
    // A level of 0 stays 0 and a positive one becomes 1.
    return deviceLevel != 0 ? 1 : 0;
}

int CorvexRequestCount(ICorvex* corvex, int code)
{
    return corvex != nullptr ? corvex::Simulator(corvex)->RequestCount(code) : 0;
}

int CorvexGetTunnelText(ICorvex* corvex, int code, int index, char* text, int size)
{
    if (corvex == nullptr || index < 0)
        return -1;
    const std::vector<std::string> texts = corvex::Simulator(corvex)->TunnelTexts(code);
    // Also keeps the reversed index below from wrapping under zero.
    if (static_cast<std::size_t>(index) >= texts.size())
        return -1;
    // Index 0 is the last text of the list: of 3 texts, index 0 reads position 2 and index 2 reads
    // position 0.
    if (text != nullptr && size > 0)
        CopyFixedText(text, static_cast<std::size_t>(size), texts[texts.size() - 1 - index].c_str());
    return 0;
}

int CorvexGetSoundWindow(ICorvex* corvex) { return corvex != nullptr ? corvex::Simulator(corvex)->SoundWindow() : 0; }

int CorvexDecoderMessages(ICorvex* corvex, const char* decoderId, int index, char* text, int size)
{
    if (corvex == nullptr || decoderId == nullptr)
        return 0;
    corvex::DecoderSite& site = corvex::Simulator(corvex)->Decoders();
    std::string message;
    // An index without a message gives an empty text while the count is still returned, so the
    // count tells an empty message from none. The two site calls lock separately, so a message
    // arriving between them can be counted though the text came back empty.
    if (text != nullptr && size > 0)
        CopyFixedText(text, static_cast<std::size_t>(size),
                      site.Message(decoderId, index, message) ? message.c_str() : "");
    return site.MessageCount(decoderId);
}

int CorvexGetDecoderWindow(ICorvex* corvex, const char* decoderId, int window, CorvexDecoderWindow* out)
{
    if (corvex == nullptr || decoderId == nullptr)
        return -1;
    // Starts as an idle window, so for an unknown decoder or an index out of range the caller's
    // structure is still overwritten, with state 1 and no address. The return value tells the
    // cases apart: -1 for an unknown decoder, else its window count.
    corvex::DecoderWindow shown;
    const int count = corvex::Simulator(corvex)->Decoders().Window(decoderId, window, shown);
    if (out != nullptr) {
        *out = CorvexDecoderWindow{};
        out->nPlay = shown.nPlay;
        out->nShow = shown.nShow;
        out->nState = shown.nState;
        CopyFixedText(out->address, shown.address.c_str());
        out->channel = shown.channel;
    }
    return count;
}

int CorvexGetAlarmCentreDelivery(ICorvex* corvex, int index, CorvexAlarmCentreDelivery* delivery)
{
    if (corvex == nullptr || index < 0)
        return -1;
    // Works on its own copy of the journal, so the size check and the read below see the same
    // entries. The index counts from the front here, unlike in CorvexGetTunnelText.
    const std::vector<CorvexAlarmCentreDelivery> journal = corvex::Simulator(corvex)->AlarmCentreJournal();
    if (static_cast<std::size_t>(index) >= journal.size())
        return -1;
    // A null delivery only asks whether the entry exists.
    if (delivery != nullptr)
        *delivery = journal[static_cast<std::size_t>(index)];
    return 0;
}
