// Clip recordings of device records (507, 508) and snapshots of the playback page's panes, by
// the device-logic library or, for platform records, by the media player.

#include "PlaybackDlg.h"

#include "PlaybackFiles.h"
#include "corvex/LogicCommand.h"
#include "model/LocalDays.h"
#include "model/SafeFileName.h"
#include "velamplayer/VelaMPlayer.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>

void CPlaybackDlg::WriteFileLog(int code, int window, int failed, const wchar_t* action, const CString& path)
{
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    LogicCommand record = MakeLogicCommand(code);
    record.value = failed;
    record.channel = 2;
    record.wide32 = state.channel;
    record.wide40 = CalendarDayAt(timeBar.current);
    std::memcpy(record.deviceId, state.deviceId, strnlen(state.deviceId, sizeof state.deviceId));
    const std::wstring text =
        T(action) + T(failed ? L"Fail" : L"Success") + L" " + T(L"Path") + L":" + ShownPath(path).GetString();
    SetOperationLogText(record, WideToUtf8(text));
    host.PostLogicCommand(record);
}

void CPlaybackDlg::OnClipRecord()
{
    const int window = selectedWindow;
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    int choice = 0;
    if (state.clipRecording) {
        StopClipRecord(window);
    } else {
        StartClipRecord(window);
        choice = 1;
    }
    state.clipRequested = choice;
    clipButton.checked = choice;
    if (clipButton.GetSafeHwnd() != nullptr)
        clipButton.Invalidate(FALSE);
}

void CPlaybackDlg::StartClipRecord(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    if (state.clipRecording || (state.playState != kPlayPlaying && state.playState != kPlayPaused))
        return;
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, state.currentFileId, entry) != 1 || host.OrganizationCache() == nullptr)
        return;
    const std::time_t now = PlatformTime();
    CString folder;
    if (!PreparePlaybackDayFolder(host.RecordFolder(), host.UserName(), now, folder))
        return;
    const CString name = PlaybackFileName(*host.OrganizationCache(), entry.deviceId, entry.channel, now, L".dav");
    if (name.IsEmpty())
        return;
    const CString path = folder + L"\\" + name;
    const std::string bytes = RequestPath(path);
    if (bytes.empty()) {
        MessageBoxW(GetSafeHwnd(), T(L"The path is wrong!").c_str(), T(L"System Prompt").c_str(),
                    MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_START_CLIP_RECORD);
    record.value = static_cast<std::int32_t>(PaneHandle(window));
    record.wide40 = host.RecordMinutes();
    std::memcpy(reinterpret_cast<char*>(&record) + offsetof(LogicCommand, deviceId), bytes.data(), bytes.size());
    host.PostLogicCommand(record);
    state.clipRecording = 1;
    clipPaths[static_cast<std::size_t>(window)] = path;
    WriteFileLog(LOGIC_CMD_LOG_START_RECORD, window, 0, L"Start Record", path);
}

// The stop is always sent, even when no path could be made now: the log names the file the
// recording wrote.
void CPlaybackDlg::StopClipRecord(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    if (!state.clipRecording || (state.playState != kPlayPlaying && state.playState != kPlayPaused))
        return;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_STOP_CLIP_RECORD);
    record.value = static_cast<std::int32_t>(PaneHandle(window));
    host.PostLogicCommand(record);
    state.clipRecording = 0;
    WriteFileLog(LOGIC_CMD_LOG_STOP_RECORD, window, 0, L"Stop Record", clipPaths[static_cast<std::size_t>(window)]);
    clipPaths[static_cast<std::size_t>(window)].Empty();
}

void CPlaybackDlg::OnCapturePicture()
{
    const int window = selectedWindow;
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    if (state.playState == kPlayIdle || state.playState == kPlayStopped)
        return;
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, state.currentFileId, entry) != 1 || host.OrganizationCache() == nullptr)
        return;
    const std::time_t now = PlatformTime();
    CString folder;
    const bool folderReady = PreparePlaybackDayFolder(host.PictureFolder(), host.UserName(), now, folder);
    const CString name = PlaybackFileName(*host.OrganizationCache(), entry.deviceId, entry.channel, now, L".bmp");
    const CString path = folder + L"\\" + name;
    const std::string bytes = RequestPath(path);
    if (IsPlatformRecord(window)) {
        // The player's own answer decides the tip.
        const bool taken =
            folderReady && !name.IsEmpty() && !bytes.empty() &&
            CVelaMPlayer::Instance(true)->CapturePicture(state.playerChannel, bytes.c_str(), VELA_PIC_BMP) != 0;
        ShowTip(0, T(taken ? L"Success to Snap shot!" : L"Fail to Snap shot!"));
        return;
    }
    if (!folderReady || bytes.empty()) {
        MessageBoxW(GetSafeHwnd(), T(L"The path is wrong!").c_str(), T(L"System Prompt").c_str(),
                    MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    if (name.IsEmpty())
        return;
    ICorvex* corvex = host.Corvex();
    const bool taken =
        corvex != nullptr && corvex->CapturePlaybackPicture(static_cast<int>(PaneHandle(window)), bytes.c_str()) == 0;
    WriteFileLog(LOGIC_CMD_LOG_CAPTURE_PICTURE, window, taken ? 0 : 1, L"CatchPIC", path);
    ShowTip(0, T(taken ? L"Success to Snap shot!" : L"Fail to Snap shot!") + ShownPath(path).GetString());
}
