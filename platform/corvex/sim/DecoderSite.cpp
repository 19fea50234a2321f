/*
 * Keeps the play state per window of simulated network video decoders and changes it by the JSON
 * messages they receive. Receive parses a text, journals it and applies it as a task list or a
 * control command; StateReply reports the outcome as JSON. No timer drives the plan:
 * FollowPlanLocked works it out again from the tasks and the second of the day its caller passes.
 * One mutex guards the decoder map, and the private helpers expect it to be held already.
 */
#include "DecoderSite.h"

#include <memory>

#include <json/json.h>

namespace corvex {

namespace {

// A missing key, another type or a number beyond int reads as 0. The object check comes first
// because JsonCpp refuses a key lookup on a value such as a number or an array.
int IntOf(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return 0;
    const Json::Value& value = object[key];
    return value.isInt() ? value.asInt() : 0;
}

std::string TextOf(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return {};
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string();
}

// Seconds since midnight: 22:30:15 gives 79200 + 1800 + 15 = 81015. A missing part counts as 0.
long long SecondOf(const Json::Value& clock)
{
    return IntOf(clock, "hour") * 3600LL + IntOf(clock, "minute") * 60LL + IntOf(clock, "second");
}

// Both ends belong to the slice. For 22:00 to 06:00 (79200 to 21600), 23:00 passes by the start
// test and 01:00 by the end test.
bool InSlice(const DecoderTask& task, long long second)
{
    if (task.startSecond <= task.endSecond)
        return second >= task.startSecond && second <= task.endSecond;
    // A slice over midnight.
    return second >= task.startSecond || second <= task.endSecond;
}

constexpr int kMaxWindows = 36;

}  // namespace

// The windows argument counts only when the decoder is new; a known one keeps its layout.
DecoderSite::Decoder& DecoderSite::DecoderLocked(const std::string& decoderId, int windows)
{
    auto [it, added] = decoders.try_emplace(decoderId);
    if (added)
        Resize(it->second, windows);
    return it->second;
}

// Clamps to 1..36 and keeps state exactly as long as windows, which the index checks elsewhere
// rely on. Shrinking discards the upper windows' state; growing adds idle ones.
void DecoderSite::Resize(Decoder& decoder, int windows)
{
    if (windows < 1)
        windows = 1;
    if (windows > kMaxWindows)
        windows = kMaxWindows;
    decoder.windows = windows;
    decoder.state.resize(static_cast<std::size_t>(windows));
}

void DecoderSite::FollowPlanLocked(Decoder& decoder, long long second)
{
    if (!decoder.planRunning)
        return;
    int planWindows = 0;
    // The first matching task wins, so the order of the task message decides between overlapping
    // slices. With no match planWindows stays 0 and the plan's windows go idle.
    for (const DecoderTask& task : decoder.tasks)
        if (InSlice(task, second)) {
            planWindows = task.windowCount;
            break;
        }
    for (int i = 0; i < decoder.windows; ++i) {
        DecoderWindow& w = decoder.state[static_cast<std::size_t>(i)];
        // A window set by hand stays out of the plan until a command resets it.
        if (w.nState == 2)
            continue;
        // With 9 windows and a task for 4, windows 0..3 get state 0, or 4 while paused, and 4..8
        // get state 1. A paused window still shows but does not play.
        const bool inPlan = i < planWindows;
        w.nState = inPlan ? (decoder.paused ? 4 : 0) : 1;
        w.nPlay = inPlan && !decoder.paused ? 1 : 0;
        w.nShow = inPlan ? 1 : 0;
    }
}

int DecoderSite::Receive(const std::string& decoderId, int windows, const std::string& text, long long second)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value message;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &message, &errors);
    } catch (const Json::Exception&) {
        // The reader throws rather than answer false for a text nested deeper than it goes.
    }
    std::lock_guard<std::mutex> guard(lock);
    Decoder& decoder = DecoderLocked(decoderId, windows);
    // Journaled before any check, so refused texts also count in MessageCount.
    decoder.journal.push_back(text);
    if (!parsed || !message.isObject() || !message["Request"].isObject())
        return -1;
    const std::string subType = TextOf(message["Request"], "SubType");
    if (subType == "task") {
        // A task message replaces the whole list and lifts a pause; without a taskInfo array the
        // plan runs with no tasks.
        decoder.tasks.clear();
        const Json::Value& tasks = message["taskInfo"];
        if (tasks.isArray())
            for (const Json::Value& t : tasks) {
                if (!t.isObject())
                    continue;
                DecoderTask task;
                task.windowCount = IntOf(t, "nWindowNum");
                task.startSecond = SecondOf(t["timeSlice"]["timeStart"]);
                task.endSecond = SecondOf(t["timeSlice"]["timeEnd"]);
                decoder.tasks.push_back(task);
            }
        decoder.planRunning = true;
        decoder.paused = false;
        FollowPlanLocked(decoder, second);
        return 0;
    }
    if (subType != "control")
        return -1;
    const int command = IntOf(message, "nCmd");
    const int window = IntOf(message, "nChn");
    const Json::Value& device = message["devInfo"];
    // Null for a window out of range, which only the commands for a single window refuse. It
    // points into the state vector, so it must not be used after a Resize.
    DecoderWindow* target =
        window >= 0 && window < decoder.windows ? &decoder.state[static_cast<std::size_t>(window)] : nullptr;
    switch (command) {
    case 0: {
        // The message carries the last window's index: 8 means 9 windows. The sum is made in long
        // long so that the largest int cannot overflow, and a count out of range is refused
        // instead of clamped.
        const long long count = IntOf(device, "nWindowIndex") + 1LL;
        if (count < 1 || count > kMaxWindows)
            return -1;
        Resize(decoder, static_cast<int>(count));
        FollowPlanLocked(decoder, second);
        return 0;
    }
    case 1:
    case 2:
        if (target == nullptr)
            return -1;
        target->nState = 2;
        target->nPlay = 1;
        target->nShow = 1;
        target->address = TextOf(device, "szIP");
        target->channel = IntOf(device, "nChannel");
        return 0;
    case 7:
    case 8:
        if (target == nullptr)
            return -1;
        *target = DecoderWindow{};
        // The freed window may lie inside the current task, so it rejoins a running plan at once.
        FollowPlanLocked(decoder, second);
        return 0;
    case 4:
    case 5:
        decoder.paused = command == 4;
        FollowPlanLocked(decoder, second);
        return 0;
    case 6:
    case 9:
        // Command 6 spares the windows set by hand, 9 resets them too. The tasks stay stored, but
        // only a new task message sets the plan running again.
        decoder.planRunning = false;
        decoder.paused = false;
        for (DecoderWindow& w : decoder.state)
            if (command == 9 || w.nState != 2)
                w = DecoderWindow{};
        return 0;
    default:
        return -1;
    }
}

std::string DecoderSite::StateReply(const std::string& decoderId, int windows, long long second)
{
    std::lock_guard<std::mutex> guard(lock);
    Decoder& decoder = DecoderLocked(decoderId, windows);
    // Brings the plan up to the given second first, so a slice that began or ended since the last
    // call shows in the reply.
    FollowPlanLocked(decoder, second);
    Json::Value reply(Json::objectValue);
    reply["nChnCount"] = decoder.windows;
    reply["nChannel"] = decoder.windows;
    reply["chnState"] = Json::Value(Json::arrayValue);
    for (const DecoderWindow& w : decoder.state) {
        Json::Value entry(Json::objectValue);
        entry["nPlay"] = w.nPlay;
        entry["nShow"] = w.nShow;
        entry["nState"] = w.nState;
        reply["chnState"].append(entry);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, reply);
}

void DecoderSite::SetWindowCount(const std::string& decoderId, int windows)
{
    std::lock_guard<std::mutex> guard(lock);
    Decoder& decoder = DecoderLocked(decoderId, windows);
    // Needed for a decoder that already exists, since DecoderLocked sizes only new ones.
    Resize(decoder, windows);
}

int DecoderSite::MessageCount(const std::string& decoderId) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = decoders.find(decoderId);
    return it == decoders.end() ? 0 : static_cast<int>(it->second.journal.size());
}

bool DecoderSite::Message(const std::string& decoderId, int index, std::string& text) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = decoders.find(decoderId);
    if (it == decoders.end() || index < 0 || index >= static_cast<int>(it->second.journal.size()))
        return false;
    text = it->second.journal[static_cast<std::size_t>(index)];
    return true;
}

// Reports the state as last worked out, without following the plan to the present. An index out of
// range leaves window untouched but still returns the count.
int DecoderSite::Window(const std::string& decoderId, int index, DecoderWindow& window) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = decoders.find(decoderId);
    if (it == decoders.end())
        return -1;
    if (index >= 0 && index < it->second.windows)
        window = it->second.state[static_cast<std::size_t>(index)];
    return it->second.windows;
}

void DecoderSite::Clear()
{
    std::lock_guard<std::mutex> guard(lock);
    decoders.clear();
}

}  // namespace corvex
