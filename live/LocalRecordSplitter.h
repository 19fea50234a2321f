#pragma once
// The day split of a local recording: while the operator records the channel of a pane, a small
// worker looks once a second whether the local day has changed; at the first look of a new day it
// makes the day folder "YYYYMMDD" in the operator's record folder and moves the recording into a
// new file there (stop 207, then start 206 with the new path). The device logic does the
// recording; the splitter only cuts it.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "corvex/Corvex.h"
#include "win/Types.h"

// What the file name is made of, from the organisation's copies of the nodes.
struct LocalRecordNames {
    std::string departmentLabel;
    int departmentId = 0;
    std::string deviceName;
    std::string deviceType;  // "IPC": the camera is its own single channel
    std::string channelName;
    int channelNumber = 0;
};

// What the splitter needs of the program; every call is made on the splitter's thread.
class ILocalRecordHost {
public:
    // Appends the streams played in a pane; 0 when there was at least one, -1 otherwise.
    virtual int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) = 0;
    // False when the device, its department or (but for a camera) the channel is not known.
    virtual bool GetRecordNames(const char* deviceId, int channel, LocalRecordNames& names) = 0;
    virtual void PostCommand(const LogicCommand& record) = 0;
    // The day folder cannot be made: the operator is told on the GUI thread, never from here.
    virtual void PostPathNotice() = 0;

protected:
    ~ILocalRecordHost() = default;
};

class LocalRecordSplitter {
public:
    explicit LocalRecordSplitter(ILocalRecordHost* host);
    ~LocalRecordSplitter();
    LocalRecordSplitter(const LocalRecordSplitter&) = delete;
    LocalRecordSplitter& operator=(const LocalRecordSplitter&) = delete;

    // The operator's record folder: the record folder of the local settings, "\", the user name.
    void SetRecordPath(const std::wstring& folder);
    // Creates the done event and the worker; false when the thread could not be made.
    bool Start();
    // Ends the worker after its current look and waits for it; nothing when there is none. 0.
    int Stop();
    static DWORD ThreadProc(LPVOID splitter);
    void Run();

    // The path of a day's recording file, as 8-bit text of at most 1023 bytes.
    static std::string RecordFilePath(const std::wstring& dayFolder, const LocalRecordNames& names,
                                      const char* deviceId, const std::tm& now);
    // The command record of 206 or 207 with the payload both share.
    static LogicCommand BuildLocalRecordCommand(int code, int channel, int minutes, const char* deviceId,
                                                const std::string& path);

    // Set by the creator before Start.
    std::int64_t dayTime = 0;  // seconds since 1970: the start of recording, then each day change
    std::wstring recordPath;
    std::int32_t recordChannel = 0;  // 0 for a camera
    std::int32_t recordMinutes = 0;
    char recordDeviceId[32] = {};
    std::int32_t paneWindowId = 0;

private:
    // A new day: the folder, then one stop and start for the recording's stream. False ends the worker.
    bool SplitDay(std::int64_t now);

    ILocalRecordHost* host;  // not owned
    // Written by Stop on the GUI thread while the worker reads it.
    std::atomic<int> stopFlag{0};
    // Manual-reset: Stop sets it so that the worker's second-long wait ends at once.
    HANDLE wakeEvent = nullptr;
    HANDLE doneEvent = nullptr;
    HANDLE threadHandle = nullptr;
};
