/*
 * Cuts a running local recording at the change of the local day. A worker thread made by Start
 * compares today with dayTime about once a second and, on a new day, has SplitDay make the folder,
 * find the recorded stream through the host and post a stop and a start command with the new path.
 * The creator fills in the public fields before Start, since the worker reads them without a lock.
 * Stop ends the worker and waits for it, so the host has to live until Stop returns.
 */
#include "LocalRecordSplitter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "corvex/LogicCodes.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

constexpr DWORD kLookIntervalMs = 1000;
// The path field runs from offset 304 over the record's two text fields.
constexpr std::size_t kPathOffset = 304;
constexpr std::size_t kPathBytes = 1024;
static_assert(kPathOffset + kPathBytes <= sizeof(LogicCommand));

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The first pass only measures, the second writes into a string of that size, where the terminator
// falls on the string's own. A measuring error gives an empty text. The argument order is fixed,
// so the format must ask for text, int, three texts, int, text.
std::string Format(const char* format, const std::string& a, int b, const std::string& c, const std::string& d,
                   const std::string& e, int f, const char* g)
{
    const int length = std::snprintf(nullptr, 0, format, a.c_str(), b, c.c_str(), d.c_str(), e.c_str(), f, g);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b, c.c_str(), d.c_str(), e.c_str(), f, g);
    return text;
}

}  // namespace

LocalRecordSplitter::LocalRecordSplitter(ILocalRecordHost* host) : host(host) {}

LocalRecordSplitter::~LocalRecordSplitter()
{
    Stop();
}

void LocalRecordSplitter::SetRecordPath(const std::wstring& folder)
{
    recordPath = folder;
}

bool LocalRecordSplitter::Start()
{
    if (threadHandle != nullptr)
        return true;
    stopFlag = 0;
    wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    doneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    threadHandle = CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr);
    if (threadHandle != nullptr)
        return true;
    // With no thread the events are closed and cleared, so Stop finds nothing to do and a later
    // Start can try again.
    CloseHandle(wakeEvent);
    CloseHandle(doneEvent);
    wakeEvent = doneEvent = nullptr;
    return false;
}

int LocalRecordSplitter::Stop()
{
    if (threadHandle == nullptr)
        return 0;
    stopFlag = 1;
    SetEvent(wakeEvent);
    // Also returns when the worker ended by itself earlier: the event stays set until this wait
    // takes it.
    WaitForSingleObject(doneEvent, INFINITE);
    // The thread sets the event as its last step; its handle tells when it has really gone.
    WaitForSingleObject(threadHandle, INFINITE);
    CloseHandle(doneEvent);
    CloseHandle(threadHandle);
    CloseHandle(wakeEvent);
    doneEvent = threadHandle = wakeEvent = nullptr;
    stopFlag = 0;
    return 0;
}

DWORD LocalRecordSplitter::ThreadProc(LPVOID object)
{
    auto* splitter = static_cast<LocalRecordSplitter*>(object);
    if (splitter == nullptr)
        return 0;
    splitter->Run();
    SetEvent(splitter->doneEvent);
    return 0;
}

void LocalRecordSplitter::Run()
{
    while (stopFlag == 0) {
        WaitForSingleObject(wakeEvent, kLookIntervalMs);
        if (stopFlag != 0)
            return;
        const std::int64_t now = PlatformTime();
        std::tm today{}, seen{};
        PlatformLocalTime(static_cast<std::time_t>(now), &today);
        PlatformLocalTime(static_cast<std::time_t>(dayTime), &seen);
        // Days of the month are compared: a look on the 31st followed by one on the 1st gives 31
        // and 1, a change.
        if (today.tm_mday == seen.tm_mday)
            continue;
        // The day counts as split whatever happens next: it is not tried again.
        dayTime = now;
        // After a false the worker is gone but threadHandle stays set, so Stop has to run before
        // Start makes a new one.
        if (!SplitDay(now))
            return;
    }
}

bool LocalRecordSplitter::SplitDay(std::int64_t now)
{
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(now), &local);
    wchar_t date[16];
    std::swprintf(date, 16, L"%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::wstring dayFolder = recordPath + L"\\" + date;
    // Only the last folder level is made here; recordPath itself has to exist, or the notice is
    // posted and the worker ends.
    if (!IsFolder(dayFolder) && !CreateDirectoryW(dayFolder.c_str(), nullptr)) {
        host->PostPathNotice();
        return false;
    }

    std::vector<LogicStreamInfo> streams;
    // With nothing playing there is nothing to cut, but the worker goes on and looks again for the
    // next day.
    if (host->GetWindowStreams(paneWindowId, streams) < 0)
        return true;
    // Only the recorded channel moves, once, whatever else the pane plays.
    for (const LogicStreamInfo& stream : streams) {
        // Bounded by the field's size, as the id may fill it without a terminator.
        const std::string deviceId(stream.deviceId, strnlen(stream.deviceId, sizeof stream.deviceId));
        if (stream.state != 1 || deviceId != recordDeviceId || stream.channel != recordChannel)
            continue;
        LocalRecordNames names;
        if (!host->GetRecordNames(deviceId.c_str(), stream.channel, names))
            return false;
        const std::string path = RecordFilePath(dayFolder, names, deviceId.c_str(), local);
        host->PostCommand(
            BuildLocalRecordCommand(LOGIC_CMD_STOP_LOCAL_RECORD, recordChannel, recordMinutes, recordDeviceId, path));
        host->PostCommand(
            BuildLocalRecordCommand(LOGIC_CMD_START_LOCAL_RECORD, recordChannel, recordMinutes, recordDeviceId, path));
        break;
    }
    return true;
}

// For a camera the device name also serves as the channel name, with number 0: department Gate (3)
// and camera Cam with id 1003 at midnight give Gate(3)_Cam(1003)_Cam(0)_000000.dav.
std::string LocalRecordSplitter::RecordFilePath(const std::wstring& dayFolder, const LocalRecordNames& names,
                                                const char* deviceId, const std::tm& now)
{
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d", now.tm_hour, now.tm_min, now.tm_sec);
    const bool camera = names.deviceType == "IPC";
    const std::string channelName = camera ? names.deviceName : names.channelName;
    const int channelNumber = camera ? 0 : names.channelNumber;
    const std::string file = Format("%s(%d)_%s(%s)_%s(%d)_%s.dav", names.departmentLabel, names.departmentId,
                                    names.deviceName, deviceId != nullptr ? deviceId : "", channelName,
                                    channelNumber, time);
    std::string path = WideToUtf8(dayFolder) + "\\" + file;
    path.resize(Utf8PrefixLength(path, kPathBytes - 1));
    return path;
}

// The zeroed record supplies the terminators: at most 1023 bytes of path go into the 1024-byte
// field, so a 0 is left at its end. The id is cut at 31 bytes, and a null id leaves its field
// empty.
LogicCommand LocalRecordSplitter::BuildLocalRecordCommand(int code, int channel, int minutes, const char* deviceId,
                                                          const std::string& path)
{
    LogicCommand record;
    std::memset(&record, 0, sizeof record);
    record.code = code;
    record.value = channel;
    record.wide40 = minutes;
    if (deviceId != nullptr)
        std::memcpy(record.deviceId, deviceId, strnlen(deviceId, 31));
    std::memcpy(reinterpret_cast<char*>(&record) + kPathOffset, path.data(), std::min(path.size(), kPathBytes - 1));
    return record;
}
