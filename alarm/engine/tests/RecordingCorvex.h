/*
 * Keeps everything behind one mutex, so the engine may call from a thread other than the test's.
 * PostCommand and SetAlarmArming append copies, ClearAlarmArming counts itself and empties the
 * arming list, and a test later reads what has piled up. The remaining methods leave their
 * arguments alone and return a constant. A caller that ignores a return value therefore finds its
 * output variables just as it initialised them.
 */
#pragma once
// A device-logic interface that records the requests, arming calls and clears the alarm engine
// makes, and answers every other query with "nothing".

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "corvex/Corvex.h"

// Nothing recorded here feeds back into an answer: arming an input does not make a later armed
// query succeed.
class RecordingCorvex : public ICorvex {
public:
    // Public because arming and clears have no accessor of their own: a test that reads them while
    // the engine may still be calling has to hold this itself.
    std::mutex lock;
    // Guarded by lock.
    std::vector<LogicCommand> posted;
    // Holds the requests made since the latest clear, in call order. Arm A, arm B, clear, arm C
    // leaves just C here and 1 in clears.
    std::vector<AlarmArmRequest> arming;
    int clears = 0;

    // Returns copies in posting order, so the caller can go through them without the lock while
    // more commands arrive. After codes 5, 9, 5, Posted(5) gives two records and Posted(7) an
    // empty vector. The method takes the lock itself and the mutex is not recursive, so never call
    // it with the lock held.
    std::vector<LogicCommand> Posted(int code)
    {
        std::lock_guard guard(lock);
        std::vector<LogicCommand> out;
        for (const LogicCommand& record : posted)
            if (record.code == code)
                out.push_back(record);
        return out;
    }

    // The callback is dropped, so no event ever comes out of this object; a test has to hand
    // alarms to the engine itself.
    int SetEventCallback(CorvexEventCallbackFunc, void*) override { return 0; }
    void Shutdown() override {}
    int PostCommand(const LogicCommand* record) override
    {
        std::lock_guard guard(lock);
        // Stores a copy, so the caller's own struct may go out of scope after the call. The
        // pointer must not be null.
        posted.push_back(*record);
        return 0;
    }
    bool IsReady() override { return true; }
    int IsOperationBlocked() override { return 0; }
    int CopyOrganization(CFLOrganization*) override { return 0; }
    int GetDeviceOnlineState(const char*, int*) override { return -1; }
    int GetServerOnlineState(const char*, int*) override { return -1; }
    int GetAlarmHostOnlineState(const char*, int*) override { return -1; }
    int GetIdmsOnlineState(const char*, int, int*) override { return -1; }
    int GetWindowStreams(int, LogicStreamInfo**, int*) override { return -1; }
    int GetChannelStreams(const char*, int, int, LogicStreamInfo**, int*) override { return -1; }
    int GetAllStreams(LogicStreamInfo**, int*) override { return -1; }
    int GetStreamByteRate(const char*, int, int, int*) override { return -1; }
    int GetVideoColor(const char*, int, int*, int*, int*, int*) override { return -1; }
    int SetVideoColor(const char*, int, int, int, int, int) override { return -1; }
    int GetRecordState(const char*, int, int) override { return 0; }
    int SetTransportMode(int) override { return 0; }
    int GetTransportMode() override { return 0; }
    double GetLoadFraction() override { return 0.0; }
    int OpenSound(int) override { return -1; }
    int CloseSound() override { return 0; }
    int SetPlaybackVolume(int, int) override { return 0; }
    int PlaybackFaster(int) override { return 0; }
    int PlaybackSlower(int) override { return 0; }
    int PlaybackResume(int) override { return 0; }
    int PlaybackStepFrame(int, int) override { return 0; }
    int CapturePlaybackPicture(int, const char*) override { return -1; }
    int ClearAlarmArming() override
    {
        std::lock_guard guard(lock);
        // Counts a clear even when the list is already empty.
        ++clears;
        arming.clear();
        return 0;
    }
    int SetAlarmArming(const AlarmArmRequest* request, int flag) override
    {
        std::lock_guard guard(lock);
        arming.push_back(*request);
        // A wrong flag fails the running test but the call still returns 0. The fatal ASSERT form
        // cannot be used here, since it returns no value and this method must return an int.
        EXPECT_EQ(flag, 1);
        return 0;
    }
    int GetAlarmArmed(const char*, int, int, BYTE*, int) override { return -1; }
    int GetAlarmActive(const char*, int, int, BYTE*, int) override { return -1; }
    // Succeeds without a record: arming and clears tell nothing about alarm host calls.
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
    int SetDeviceEntry(const void*, int, int, int, int) override { return 0; }
    int SetServerEntry(const char*, int, int, int, int, int) override { return 0; }
    bool RequestDeviceStatus(const char*) override { return false; }
    int SetFaceDatabase(const char*, int, const char*, const char*, const char*, const char*, int, int, int,
                        int) override
    {
        return 0;
    }
    bool GetWindowChannelFlag(const char*, int, int) override { return false; }
    int SearchLanDevices(const char*) override { return 0; }
    int GetLanDevices(const char*, void*, int) override { return 0; }
    int GetChannelStreamStatus(const char*, int, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, int, std::int64_t) override { return 0; }
    int SendDecoderText(const char*, const char*) override { return 0; }
    int GetVideoSize(const char*, int, int, int*, int*, int*) override { return -1; }
    int QueryDecoder(const char*, const char*, int, char*, int) override { return -1; }
};
