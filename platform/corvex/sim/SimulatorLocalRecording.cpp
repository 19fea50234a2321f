/*
 * Runs recordings that a background thread writes to a file of the program's choice, and answers
 * the requests that start and stop them. The start handler opens the file and keeps the recording
 * in localRecordings by device and channel; the stop handler takes it out again. Each recording
 * owns its file, stop event and thread, and destroying it ends all three. The lock guards the map,
 * not the writing, which needs nothing from the simulator.
 */
#include <algorithm>
#include <cstring>

#include "LocalRecording.h"
#include "Simulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Utf.h"

namespace corvex {
namespace {

constexpr std::size_t kBlockBytes = 4096;
// A recording's path runs from 304 over the record's two text fields.
constexpr std::size_t kPathOffset = 304;
constexpr std::size_t kPathBytes = 1024;

LogicCommand LocalAnswer(int code, int result, const std::string& deviceId, int channel, const std::string& file)
{
    LogicCommand answer = MakeLogicCommand(code);
    answer.value = result;
    answer.channel = channel;
    CopyFixedText(answer.deviceId, sizeof answer.deviceId, deviceId.c_str());
    PutRecordingPath(answer, file);
    return answer;
}

}  // namespace

std::string RecordingPathOf(const LogicCommand& record)
{
    const char* text = reinterpret_cast<const char*>(&record) + kPathOffset;
    return std::string(text, strnlen(text, kPathBytes));
}

void PutRecordingPath(LogicCommand& record, const std::string& path)
{
    // Cuts the path to 1023 bytes and writes no terminator, so the record's text area must still
    // be zero when this is called.
    std::memcpy(reinterpret_cast<char*>(&record) + kPathOffset, path.data(), std::min(path.size(), kPathBytes - 1));
}

// Returns null when the file cannot be opened, before an event or thread exists.
std::unique_ptr<LocalRecording> LocalRecording::Start(const std::string& path, const std::string& label)
{
    std::FILE* file = std::fopen(NativePath(path.c_str()).c_str(), "wb");
    if (file == nullptr)
        return nullptr;
    std::unique_ptr<LocalRecording> recording(new LocalRecording(path, file, label));
    // Created before the thread, which waits on it from its first round. It is a manual-reset
    // event, so once set it stays set.
    recording->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    recording->thread = PlatformCreateThread([raw = recording.get()] { return raw->Run(); }, 0, 0, nullptr);
    return recording;
}

LocalRecording::LocalRecording(std::string path, std::FILE* file, std::string label)
    : path(std::move(path)), file(file), label(std::move(label))
{
}

LocalRecording::~LocalRecording()
{
    if (thread != nullptr) {
        // The order matters: signal, wait for the thread, and close the file last, since Run
        // writes to it until it returns.
        SetEvent(stop);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (stop != nullptr)
        CloseHandle(stop);
    std::fclose(file);
}

DWORD LocalRecording::Run()
{
    std::string block = "OVS local recording " + label + "\n";
    block.resize(kBlockBytes, '.');
    // The first block is written before the first wait, so even a recording stopped at once holds
    // 4096 bytes. The wait also sets the pace of one block a second, and a stop cuts it short.
    do {
        std::fwrite(block.data(), 1, block.size(), file);
        std::fflush(file);
    } while (WaitForSingleObject(stop, 1000) == WAIT_TIMEOUT);
    return 0;
}

void CorvexSimulator::HandleStartLocalRecord(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    // These requests carry the channel in value, while the answer puts it in channel and uses
    // value for the result.
    const int channel = record.value;
    const std::string file = RecordingPathOf(record);
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        result = RecordStartRefusalLocked(deviceId, channel, file, localRecordings.count({deviceId, channel}) != 0);
        if (result == 0) {
            if (auto recording = LocalRecording::Start(file, deviceId + "/" + std::to_string(channel)))
                localRecordings[{deviceId, channel}] = std::move(recording);
            else
                result = kResultFileError;
        }
    }
    Deliver({LocalAnswer(LOGIC_CMD_START_LOCAL_RECORD, result, deviceId, channel, file)}, {});
}

void CorvexSimulator::HandleStopLocalRecord(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    const int channel = record.value;
    std::string file = RecordingPathOf(record);
    int result = 0;
    // Declared outside the locked block so that the recording outlives it; joining the thread
    // under the lock would hold up the other handlers.
    std::unique_ptr<LocalRecording> stopped;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = localRecordings.find({deviceId, channel});
        if (FindObjectLocked("Device", deviceId) == nullptr) {
            result = kResultNoSuchDevice;
        } else if (it == localRecordings.end()) {
            result = kResultInvalidOperation;
        } else {
            stopped = std::move(it->second);
            // The answer names the file really written, whatever path the stop request carried. On
            // a refusal the request's own path goes back.
            file = stopped->Path();
            localRecordings.erase(it);
        }
    }
    stopped.reset();  // joins its thread and closes the file, outside the lock
    Deliver({LocalAnswer(LOGIC_CMD_STOP_LOCAL_RECORD, result, deviceId, channel, file)}, {});
}

}  // namespace corvex
