/*
 * Stands in for the device logic so that a test can run code that needs it and afterwards read
 * from public fields what was asked. Recording calls append their arguments and return 0, while
 * many state queries return -1 and leave their output parameters as they were. A test steers some
 * answers by filling channelStreams or lanDevicesFound before the call. Only the posted commands
 * and the arming record are guarded by the lock; entry lists and sound records are written without
 * it, so they need a single thread.
 */
#pragma once
// The one fake device-logic library of the tests: an ICorvex that records the commands posted to
// it, the arming calls and clears, the device and server entries and the sounds opened, and
// answers every other query with "nothing".

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "corvex/Corvex.h"

class FakeCorvex : public ICorvex {
public:
    struct DeviceEntry {
        // The caller's bare pointer, not a copy: it can be compared at any time but read only
        // while the caller's block lives.
        const void* loginPart;
        int index, lastIndex, flag, reserved;
    };
    struct ServerEntry {
        // Copied into a string, so the entry outlives the caller's buffer.
        std::string address;
        int first, second, index, lastIndex, enabled;
    };

    // Commands and arming calls may come from the alarm engine's worker: guarded by lock.
    std::mutex lock;
    // Grows until the test empties it. While a worker may still post, read it through Posted or
    // with the lock held.
    std::vector<LogicCommand> posted;
    // Holds only the requests made since the last ClearAlarmArming, in order of arrival, so it
    // shows the latest arming round and not the whole history.
    std::vector<AlarmArmRequest> arming;
    int clears = 0;

    std::vector<DeviceEntry> deviceEntries;
    std::vector<ServerEntry> serverEntries;
    std::vector<int> soundsOpened;
    int soundsClosed = 0;
    int lanDevicesFound = 0;
    std::string lanKindAsked;
    // Streams GetChannelStreams answers with (any device, channel and flag).
    std::vector<LogicStreamInfo> channelStreams;

    int SetEventCallback(CorvexEventCallbackFunc, void*) override { return 0; }
    void Shutdown() override {}
    // The record must not be null. It is copied as it stands: a heap part attached to it is
    // neither taken nor released here, so a test that has one posted must take it from the record.
    int PostCommand(const LogicCommand* record) override
    {
        std::lock_guard guard(lock);
        posted.push_back(*record);
        return 0;
    }

    // The commands posted with one code, in order.
    std::vector<LogicCommand> Posted(int code)
    {
        // The mutex is not recursive, so a test must not call this while holding the lock itself.
        // The result is a copy, which later posts do not change.
        std::lock_guard guard(lock);
        std::vector<LogicCommand> out;
        for (const LogicCommand& record : posted)
            if (record.code == code)
                out.push_back(record);
        return out;
    }
    bool IsReady() override { return true; }
    int IsOperationBlocked() override { return 0; }
    // Reports success without writing to the structure, so the caller sees what it had put there
    // before.
    int CopyOrganization(CFLOrganization*) override { return 0; }
    int GetDeviceOnlineState(const char*, int*) override { return -1; }
    int GetServerOnlineState(const char*, int*) override { return -1; }
    int GetAlarmHostOnlineState(const char*, int*) override { return -1; }
    int GetIdmsOnlineState(const char*, int, int*) override { return -1; }
    int GetWindowStreams(int, LogicStreamInfo**, int*) override { return -1; }
    // Both outputs are reset first, so an empty channelStreams gives -1 with a null list and count
    // 0. Otherwise each call allocates a new block with NewMemory and keeps no pointer to it,
    // which leaves the release to the caller.
    int GetChannelStreams(const char*, int, int, LogicStreamInfo** list, int* count) override
    {
        *list = nullptr;
        *count = 0;
        if (channelStreams.empty())
            return -1;
        const int bytes = static_cast<int>(channelStreams.size() * sizeof(LogicStreamInfo));
        *list = static_cast<LogicStreamInfo*>(NewMemory(bytes));
        // A byte copy is enough only as long as LogicStreamInfo stays a plain structure without
        // owning members.
        std::memcpy(*list, channelStreams.data(), static_cast<std::size_t>(bytes));
        *count = static_cast<int>(channelStreams.size());
        return 0;
    }
    int GetAllStreams(LogicStreamInfo**, int*) override { return -1; }
    int GetStreamByteRate(const char*, int, int, int*) override { return -1; }
    int GetVideoColor(const char*, int, int*, int*, int*, int*) override { return -1; }
    int SetVideoColor(const char*, int, int, int, int, int) override { return -1; }
    int GetRecordState(const char*, int, int) override { return 0; }
    int SetTransportMode(int) override { return 0; }
    int GetTransportMode() override { return 0; }
    double GetLoadFraction() override { return 0.0; }
    int OpenSound(int windowId) override
    {
        soundsOpened.push_back(windowId);
        return 0;
    }
    int CloseSound() override
    {
        ++soundsClosed;
        return 0;
    }
    int SetPlaybackVolume(int, int) override { return 0; }
    int PlaybackFaster(int) override { return 0; }
    int PlaybackSlower(int) override { return 0; }
    int PlaybackResume(int) override { return 0; }
    int PlaybackStepFrame(int, int) override { return 0; }
    int CapturePlaybackPicture(int, const char*) override { return -1; }
    // Counts the call and drops the recorded requests under one lock, so a reader holding the lock
    // never sees one without the other.
    int ClearAlarmArming() override
    {
        std::lock_guard guard(lock);
        ++clears;
        arming.clear();
        return 0;
    }
    int SetAlarmArming(const AlarmArmRequest* request, int flag) override
    {
        std::lock_guard guard(lock);
        arming.push_back(*request);
        // An expectation does not leave the function, so a request with another flag fails the
        // test but is still recorded and answered with 0.
        EXPECT_EQ(flag, 1);
        return 0;
    }
    int GetAlarmArmed(const char*, int, int, BYTE*, int) override { return -1; }
    int GetAlarmActive(const char*, int, int, BYTE*, int) override { return -1; }
    int SetAlarmHostArming(const AlarmArmRequest*, int) override { return 0; }
    int GetAlarmHostArmed(const char*, int, int, BYTE*) override { return -1; }
    int ClearAlarmHost(const void*) override { return 0; }
    int ConfirmAlarm(const char*, int, int) override { return 0; }
    bool IsChannelStreamOpen(const char*, int, int) override { return false; }
    bool IsDeviceLoggedIn(const char*) override { return false; }
    bool IsDeviceRebooting(const char*) override { return false; }
    int SetDeviceLogin(const char*, int) override { return 0; }
    int RefreshDeviceState(const char*) override { return 0; }
    int SetAdminDataPath(const char*) override { return 0; }
    int SetDeviceEntry(const void* loginPart, int index, int lastIndex, int flag, int reserved) override
    {
        deviceEntries.push_back({loginPart, index, lastIndex, flag, reserved});
        return 0;
    }
    int SetServerEntry(const char* address, int first, int second, int index, int lastIndex, int enabled) override
    {
        serverEntries.push_back({address, first, second, index, lastIndex, enabled});
        return 0;
    }
    bool RequestDeviceStatus(const char*) override { return false; }
    int SetFaceDatabase(const char*, int, const char*, const char*, const char*, const char*, int, int, int,
                        int) override
    {
        return 0;
    }
    bool GetWindowChannelFlag(const char*, int, int) override { return false; }
    int SearchLanDevices(const char* kind) override
    {
        lanKindAsked = kind;
        return lanDevicesFound;
    }
    // Fills every entry with the non-zero byte 0xAB, so code that expects zeroed or terminated
    // fields shows up. The count returned is the one asked for, whatever lanDevicesFound says, and
    // the buffer must hold count entries of kLanDeviceEntrySize bytes.
    int GetLanDevices(const char*, void* entries, int count) override
    {
        std::memset(entries, 0xAB, static_cast<std::size_t>(count) * kLanDeviceEntrySize);
        return count;
    }
    int GetChannelStreamStatus(const char*, int, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, int, std::int64_t) override { return 0; }
    int SendDecoderText(const char*, const char*) override { return 0; }
    int GetVideoSize(const char*, int, int, int*, int*, int*) override { return -1; }
    int QueryDecoder(const char*, const char*, int, char*, int) override { return -1; }
};
