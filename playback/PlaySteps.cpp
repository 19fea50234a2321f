/*
 * Checks and small state changes around playing a recorded file in one window, written as free
 * functions that keep no state of their own: it lives in the tagWindowPlayState and the saved
 * speed the caller passes in. A start goes from CheckPlayStart, which picks the file entry, to
 * MakePlayRequest, which packs that entry into a command; the reply functions read the request and
 * file ids back out. Ids from replies and reports are compared by their low 16 bits.
 * PostPlaybackLog is the one function here that sends something itself.
 */
#include "PlaySteps.h"

#include "corvex/LogicCommand.h"
#include "win/Utf.h"

int CheckPlayStart(const tagWindowPlayState& state, bool hasWindow, int fileId, tagWindowRecordFile& entry)
{
    if (!hasWindow)
        return 5;
    if (state.playState != kPlayStopped && state.playState != kPlayPaused)
        return 16;
    if (state.recordFiles.empty())
        return -1;
    if (FindWindowRecordFileOrFirst(state, fileId, entry) != 1)
        return 10;
    return 0;
}

LogicCommand MakePlayRequest(int requestId, const tagWindowRecordFile& entry, std::int32_t windowHandle,
                             const tagWindowPlayState& state, std::int64_t start, bool slice)
{
    LogicCommand record = MakeLogicCommand(slice ? LOGIC_CMD_OPEN_SLICE : LOGIC_CMD_START_PLAYBACK);
    record.kind = MakeRequestTag(requestId, entry.fileId);
    record.value = windowHandle;
    record.channel = state.channel;
    if (slice)
        record.wide32 = 1;
    record.wide40 = start;
    CopyFixedText(record.deviceId, std::string(state.deviceId, strnlen(state.deviceId, sizeof state.deviceId)));
    std::memcpy(record.secondText, &entry.recordFile, sizeof entry.recordFile);
    return record;
}

int ReplyRequestId(const LogicCommand& reply)
{
    return GetRecordUint16(reply, 4);
}

int ReplyFileId(const LogicCommand& reply)
{
    return GetRecordUint16(reply, 6);
}

int EndedFileId(const tagWindowPlayState& state, int reportedFileId)
{
    int current = state.currentFileId;
    // With a current id of 0x10005 a reported 5 keeps it, while a reported 7 looks for a list
    // entry such as 0x10007. The loop has no break, so the last of several matches wins.
    if ((current & 0xFFFF) != reportedFileId)
        for (const tagWindowRecordFile& entry : state.recordFiles)
            if ((entry.fileId & 0xFFFF) == reportedFileId)
                current = entry.fileId;
    return current;
}

bool PrepareSpeedChange(tagWindowPlayState& state, int savedSpeed, int direction)
{
    // The saved speed is put back even when the answer turns out false, so a refused change still
    // ends the frame step.
    if (state.speedStep == kSpeedFrameStep)
        state.speedStep = savedSpeed;
    const int next = state.speedStep + direction;
    return direction > 0 ? next <= kSpeedFastest : next >= kSpeedSlowest;
}

void EnterFrameStep(tagWindowPlayState& state, int& savedSpeed)
{
    // On a second step in a row speedStep already is kSpeedFrameStep; saving that would lose the
    // speed to return to.
    if (state.speedStep != kSpeedFrameStep)
        savedSpeed = state.speedStep;
    state.speedStep = kSpeedFrameStep;
}

void NotePlayedTime(tagWindowPlayState& state, int fileId, std::int64_t time)
{
    if ((fileId & 0xFFFF) == (state.currentFileId & 0xFFFF))
        state.playedTime = time;
}

std::int64_t PausedResumeTime(const tagWindowPlayState& state)
{
    tagWindowRecordFile entry;
    // Both limits are exclusive: a played time exactly at the file's begin or end gives 0.
    if (FindWindowRecordFile(state, state.currentFileId, entry) == 1 &&
        state.playedTime > RecordBegin(entry.recordFile) && state.playedTime < RecordEnd(entry.recordFile))
        return state.playedTime;
    return 0;
}

void PostPlaybackLog(IPlaybackHost& host, int code, const tagWindowPlayState& state, const std::wstring& fileName,
                     int result)
{
    auto T = [&host](const wchar_t* key) { return host.TranslateText(key); };
    LogicCommand record = MakeLogicCommand(code);
    record.channel = state.channel;
    std::memcpy(record.deviceId, state.deviceId, strnlen(state.deviceId, sizeof state.deviceId));
    CString deviceName(T(L"Nothing").c_str());
    CString channelName(T(L"Nothing").c_str());
    host.GetDeviceChannelNames(deviceName, state.deviceId, channelName, state.channel);
    const std::wstring text = T(code == LOGIC_CMD_LOG_START_PLAYBACK ? L"StartPlayback" : L"StopPlayback") +
                              T(result == 0 ? L"Success" : L"Fail") + L" " + T(L"Device") + L":" +
                              deviceName.GetString() + L" " + T(L"Channel") + L":" + channelName.GetString() + L" " +
                              T(L"RecordFileName:") + fileName;
    SetOperationLogText(record, WideToUtf8(text));
    host.PostLogicCommand(record);
}
