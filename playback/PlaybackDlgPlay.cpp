// Playing device records on the playback page: play, pause, stop, speed, frame step and seek
// through the device-logic library (502 to 505 and its playback operations), the replies and
// progress reports (502 to 506), one file after another, and all four panes in step.

#include "PlaybackDlg.h"

#include "PlaySteps.h"
#include "PlaybackMessages.h"
#include "corvex/LogicCommand.h"
#include "mfc/OleControl.h"
#include "panelux/PaneluxGrid.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// RunSyncStep arms this timer for a single step at a time and kills it on entry, so one tick never
// leads to a second one by itself.
constexpr UINT_PTR kSyncTimerId = 101;
constexpr UINT kSyncSpacingMs = 2000;

// A window command 503, 504 or 505: the file id as the key, the pane's window handle.
LogicCommand WindowCommand(int code, int fileId, long handle)
{
    // The reply handlers find the pane again by window handle, so the handle has to travel with
    // the command beside the file id.
    LogicCommand record = MakeLogicCommand(code);
    record.kind = fileId;
    record.value = static_cast<std::int32_t>(handle);
    return record;
}

}  // namespace

// The handle is cut to 32 bits for the record, the same width as the windowHandle kept in the
// window's state.
void CPlaybackDlg::PostPlayRequest(int requestId, const tagWindowRecordFile& entry, long handle,
                                   const tagWindowPlayState& state, std::int64_t start)
{
    host.PostLogicCommand(MakePlayRequest(requestId, entry, static_cast<std::int32_t>(handle), state, start, false));
}

int CPlaybackDlg::PlayRecordFile(int window, int fileId, std::int64_t start)
{
    if (window < 0 || window >= kPlaybackPanes)
        return -1;
    const long handle = PaneHandle(window);
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    tagWindowRecordFile entry;
    // A positive result is the number of a tip to show, a negative one refuses silently, and 0
    // lets the play go on with entry filled in for the code below.
    if (const int refused = CheckPlayStart(state, handle != 0, fileId, entry); refused != 0) {
        if (refused > 0)
            ShowNumberedTip(refused);
        return -1;
    }
    const int requestId = NextRequestId();
    // A platform file is opened in the media player here and now, while a device file is only
    // requested and its outcome arrives in OnPlayRecordReply.
    if (entry.recordFile.source == kSourcePlatform) {
        if (StartPlayerFile(window, entry, start, handle, true) != 1)
            return -1;
    } else {
        PostPlayRequest(requestId, entry, handle, state, start);
    }
    // The state is written after StartPlayerFile, which compares the file with the old
    // currentFileId and playState to tell a paused file that should just go on. Set earlier, a
    // paused window would no longer be recognised.
    state.windowHandle = static_cast<std::int32_t>(handle);
    state.currentFileId = entry.fileId;
    state.playRequestId = requestId;
    // For a device file a start inside the record is kept as a pending seek, which
    // OnPlayRecordReply sends once the library reports success. A start of 0 normally lies before
    // the record and asks for no seek.
    if (start >= RecordBegin(entry.recordFile) && start <= RecordEnd(entry.recordFile))
        state.pendingSeekTime = start;
    SetPlayState(window, kPlayPlaying);
    return 1;
}

// Starts a file in place of another one. Unlike PlayRecordFile it skips CheckPlayStart, so callers
// stop the old file first or rely on StartPlayerFile to close its channel. It passes fresh as
// false, which leaves out the resume of a paused file, the pane marking and the sound setup.
int CPlaybackDlg::PlayRecordFileDirect(int window, int fileId, std::int64_t start)
{
    if (window < 0 || window >= kPlaybackPanes)
        return -1;
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, fileId, entry) != 1) {
        ShowNumberedTip(10);
        return -1;
    }
    SetPlayState(window, kPlayPlaying);
    const long handle = PaneHandle(window);
    const int requestId = NextRequestId();
    if (entry.recordFile.source == kSourcePlatform) {
        StartPlayerFile(window, entry, start, state.windowHandle != 0 ? state.windowHandle : handle, false);
        // The media player sends no play reply, so a changed speed is put on the new stream here;
        // for a device file OnPlayRecordReply does the same when the reply comes.
        if (state.speedStep != kSpeedNormal)
            ApplyWindowSpeed(window);
    } else {
        PostPlayRequest(requestId, entry, handle, state, start);
        state.windowHandle = static_cast<std::int32_t>(handle);
    }
    state.currentFileId = entry.fileId;
    state.playRequestId = requestId;
    if (start >= RecordBegin(entry.recordFile) && start <= RecordEnd(entry.recordFile))
        state.pendingSeekTime = start;
    return 1;
}

void CPlaybackDlg::PausePlayback(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    // Pausing a stopped or already paused window does nothing, so a repeated pause sends no second
    // command.
    if (state.playState != kPlayPlaying)
        return;
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, state.currentFileId, entry) != 1) {
        ShowNumberedTip(10);
        return;
    }
    // The window counts as paused as soon as the pause is asked for. OnPauseReply does not set the
    // state, it reports a failure or redraws the status.
    SetPlayState(window, kPlayPaused);
    if (IsPlatformRecord(window))
        CVelaMPlayer::Instance(true)->Pause(state.playerChannel, 1);
    else
        host.PostLogicCommand(WindowCommand(LOGIC_CMD_PAUSE_PLAYBACK, state.currentFileId, PaneHandle(window)));
}

// Returns 1 when the window was stopped and -1 when it was neither playing nor paused or does not
// know the file. Callers that start another file straight away mostly ignore the result.
int CPlaybackDlg::StopPlayback(int window, int fileId)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    if (state.playState != kPlayPlaying && state.playState != kPlayPaused)
        return -1;
    // The clip and the zoom view depend on the running picture, so both are ended before the
    // stream is taken away.
    StopClipRecord(window);
    if (zoomMode && window == selectedWindow)
        CloseZoomView(window);
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, fileId, entry) != 1) {
        ShowNumberedTip(10);
        return -1;
    }
    SetPlayState(window, kPlayStopped);
    if (entry.recordFile.source == kSourcePlatform) {
        // ClosePlayer gives the channel back and sets it to -1; the remaining player fields are
        // reset with it so that the window no longer counts as one the player serves.
        ClosePlayer(window);
        state.playerKind = -1;
        state.fileIndexReady.store(0);
        state.usesPlayer = 0;
        MarkPlayerPane(state.windowHandle, false);
    } else {
        // The command names currentFileId and not the fileId argument, because the two can differ:
        // OnListDblClk passes the file of the chosen row, while the one to stop is the one that
        // plays.
        host.PostLogicCommand(WindowCommand(LOGIC_CMD_STOP_PLAYBACK, state.currentFileId, PaneHandle(window)));
    }
    state.soundOn = 0;
    // OnPlayRecordReply and a fresh StartPlayerFile open the sound when volumePos is above 0, so a
    // file started after a stop is silent until the volume is raised again.
    state.volumePos = 0;
    if (host.IsSoundOpen(state.deviceId, state.channel, 2))
        host.CloseSound(state.deviceId, state.channel, 2);
    RepaintVolume();
    return 1;
}

void CPlaybackDlg::StopWindowPlayback(int window)
{
    // The speed goes back first because the player branch needs playerChannel, which StopPlayback
    // resets to -1 for a platform file.
    ResumeNormalSpeed(window);
    if (StopPlayback(window, windows[static_cast<std::size_t>(window)].currentFileId) == 1) {
        if (window == selectedWindow)
            EnableButtons(1);
        // StopPlayback by itself leaves this flag set, so a clip asked for earlier is started
        // again when the next file's reply arrives. A stop by the operator ends that chain here.
        windows[static_cast<std::size_t>(window)].clipRequested = 0;
    }
}

// Changes the state and redraws the window's status together, so the two cannot drift apart; code
// that writes playState directly would leave the old status on screen.
void CPlaybackDlg::SetPlayState(int window, int playState)
{
    windows[static_cast<std::size_t>(window)].playState = playState;
    ShowWindowStatus(window, false);
}

void CPlaybackDlg::ResumeNormalSpeed(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    // For the media player normal speed comes from starting the same channel again in the same
    // window, for a device record from the library's resume call on the pane.
    if (IsPlatformRecord(window))
        CVelaMPlayer::Instance(true)->StartPlay(state.playerChannel, WindowFromId(state.windowHandle));
    else if (ICorvex* corvex = host.Corvex())
        corvex->PlaybackResume(static_cast<int>(PaneHandle(window)));
    state.speedStep = kSpeedNormal;
    ShowWindowStatus(window, false);
}

// Platform records move within the open player channel; device records get a seek command. The
// last two parameters are not used, which is why OnPlayRecordReply can pass zeros for the file's
// bounds.
void CPlaybackDlg::SeekPlayback(int window, int fileId, std::int64_t time, std::int64_t, std::int64_t)
{
    tagWindowRecordFile entry;
    if (IsPlatformRecord(window) &&
        FindWindowRecordFile(windows[static_cast<std::size_t>(window)], fileId, entry) == 1) {
        PlayerSeek(window, entry.recordFile, time);
        return;
    }
    // The target is noted as if the library had reported it, without waiting for the next progress
    // report.
    NotePlayedTime(windows[static_cast<std::size_t>(window)], fileId, time);
    LogicCommand record = WindowCommand(LOGIC_CMD_SEEK_PLAYBACK, fileId, PaneHandle(window));
    // The seek command carries its time in the channel field, narrowed to 32 bits, since kind and
    // value already hold the file id and the window handle.
    record.channel = static_cast<std::int32_t>(time);
    host.PostLogicCommand(record);
}

void CPlaybackDlg::OnPlay()
{
    if (!ready) {
        ShowNumberedTip(25);
        return;
    }
    const int window = selectedWindow;
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    const std::int64_t time = CalendarDayAt(timeBar.current);
    // Play on a window that runs fast, slow or by frames just returns it to normal speed; the file
    // goes on and is not started over.
    if (state.playState == kPlayPlaying && state.speedStep != kSpeedNormal) {
        ResumeNormalSpeed(window);
        return;
    }
    tagWindowRecordFile entry;
    // The file under the time bar matters for a stopped window only. With none found, 0 goes to
    // PlayRecordFile, whose CheckPlayStart decides what to do with it.
    const int fileId = state.FindFileAt(time, entry, false) == 1 ? entry.fileId : 0;
    int started = -1;
    if (state.playState == kPlayStopped)
        started = PlayRecordFile(window, fileId, time);
    else if (state.playState == kPlayPaused)
        started = ResumePaused(window);
    else
        ShowNumberedTip(16);
    if (started == 1)
        EnableButtons(2);
}

// Play on a paused window goes on where it stopped, at normal speed as Play always plays: a
// platform record resumes in its player; a device record is played again from the moment the
// library last reported, since a new play request would start its file over.
int CPlaybackDlg::ResumePaused(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    if (state.speedStep != kSpeedNormal)
        ResumeNormalSpeed(window);
    // The 0 for a platform record is needed: StartPlayerFile resumes a paused channel only when
    // start is 0, and with another start it would close the channel and open the file again.
    return PlayRecordFile(window, state.currentFileId, IsPlatformRecord(window) ? 0 : PausedResumeTime(state));
}

// A stream started anew plays at normal speed: it is brought to the speed its window shows.
void CPlaybackDlg::ApplyWindowSpeed(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    // While stepping by frames speedStep holds a marker and not a speed, so the speed to rebuild
    // is taken from savedSpeed and frame stepping is entered again at the end.
    const int speed = state.speedStep == kSpeedFrameStep ? savedSpeed : state.speedStep;
    if (IsPlatformRecord(window)) {
        CVelaMPlayer* player = CVelaMPlayer::Instance(true);
        // The player writes to this argument, for which OnFaster and OnSlower give savedSpeed. A
        // local takes it here so that rebuilding the speed leaves savedSpeed alone.
        int out = 0;
        // Only one of the two loops runs. With speed two steps above normal this one calls Fast
        // twice and the next has nothing to do; at normal speed neither runs.
        for (int step = kSpeedNormal; step < speed; ++step)
            player->Fast(state.playerChannel, &out);
        for (int step = kSpeedNormal; step > speed; --step)
            player->Slow(state.playerChannel, &out);
        if (state.speedStep == kSpeedFrameStep) {
            player->PlayOneByOne(state.playerChannel);
            frameStepFlag = 1;
        }
        return;
    }
    ICorvex* corvex = host.Corvex();
    if (corvex == nullptr)
        return;
    const int handle = static_cast<int>(PaneHandle(window));
    for (int step = kSpeedNormal; step < speed; ++step)
        corvex->PlaybackFaster(handle);
    for (int step = kSpeedNormal; step > speed; --step)
        corvex->PlaybackSlower(handle);
    if (state.speedStep == kSpeedFrameStep)
        corvex->PlaybackStepFrame(handle, 0);
}

void CPlaybackDlg::OnStop()
{
    StopWindowPlayback(selectedWindow);
}

void CPlaybackDlg::OnStopAll()
{
    // The queue is emptied before the panes stop, otherwise a sync timer still pending would start
    // the queued panes again. With an empty queue RunSyncStep just kills its timer and ends.
    syncQueue.clear();
    for (int window = 0; window < kPlaybackPanes; ++window)
        StopWindowPlayback(window);
}

void CPlaybackDlg::OnPause()
{
    PausePlayback(selectedWindow);
    EnableButtons(4);
}

void CPlaybackDlg::OnFaster()
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    // PrepareSpeedChange can refuse the step, and then neither the stream nor the count below may
    // change.
    if (!PrepareSpeedChange(state, savedSpeed, +1))
        return;
    if (IsPlatformRecord(selectedWindow))
        CVelaMPlayer::Instance(true)->Fast(state.playerChannel, &savedSpeed);
    else if (ICorvex* corvex = host.Corvex())
        corvex->PlaybackFaster(static_cast<int>(PaneHandle(selectedWindow)));
    // The page keeps its own count of steps from normal speed, because ApplyWindowSpeed has to
    // repeat them on each stream that starts anew.
    ++state.speedStep;
    ShowWindowStatus(selectedWindow, false);
}

void CPlaybackDlg::OnSlower()
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    // The direction is -1 here; apart from that, slowing down follows the same path as OnFaster.
    if (!PrepareSpeedChange(state, savedSpeed, -1))
        return;
    if (IsPlatformRecord(selectedWindow))
        CVelaMPlayer::Instance(true)->Slow(state.playerChannel, &savedSpeed);
    else if (ICorvex* corvex = host.Corvex())
        corvex->PlaybackSlower(static_cast<int>(PaneHandle(selectedWindow)));
    --state.speedStep;
    ShowWindowStatus(selectedWindow, false);
}

void CPlaybackDlg::OnStepFrame()
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    // This comes before the stream is stepped, with savedSpeed handed over as the value
    // ApplyWindowSpeed later reads when the window is in frame step.
    EnterFrameStep(state, savedSpeed);
    if (IsPlatformRecord(selectedWindow)) {
        CVelaMPlayer::Instance(true)->PlayOneByOne(state.playerChannel);
        // The flag concerns the media player and is cleared when StartPlayerFile opens a new file.
        frameStepFlag = 1;
    } else if (ICorvex* corvex = host.Corvex()) {
        corvex->PlaybackStepFrame(static_cast<int>(PaneHandle(selectedWindow)), 0);
    }
    ShowWindowStatus(selectedWindow, false);
}

// Plays the window at a time of the bars or the slider: a seek inside the playing file, another
// file started in its place, or the window started.
bool CPlaybackDlg::PlayAtTime(int window, std::int64_t time)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    tagWindowRecordFile entry;
    std::int64_t at = time;
    // The search gets at by itself and the code below uses it in place of time, so a moment the
    // search moves to reaches both the seek and the start.
    if (FindFileAtOrAfter(at, state, entry, false) != 1) {
        ShowNumberedTip(9);
        return false;
    }
    if (state.playState == kPlayPlaying || state.playState == kPlayPaused) {
        // Inside the file already open a seek is enough, for a paused window too, and it spares
        // closing and opening the stream.
        if (entry.fileId == state.currentFileId) {
            SeekPlayback(window, entry.fileId, at, RecordBegin(entry.recordFile), RecordEnd(entry.recordFile));
            return true;
        }
        // Another file needs the old one stopped first. StopPlayback leaves speedStep as it is,
        // and PlayRecordFileDirect carries that speed over to the new file.
        StopPlayback(window, state.currentFileId);
        if (PlayRecordFileDirect(window, entry.fileId, at) == 1) {
            EnableButtons(2);
            return true;
        }
    }
    if (PlayRecordFile(window, entry.fileId, at) != 1)
        return false;
    EnableButtons(2);
    return true;
}

LRESULT CPlaybackDlg::OnTimeSectionChanged(WPARAM wParam, LPARAM)
{
    if (!ready) {
        ShowNumberedTip(25);
        return 0;
    }
    // A wParam of 1 plays at atTimeBegin, the time linked channels share; other values take the
    // bar's time on the calendar's day.
    const bool started = PlayAtTime(selectedWindow, wParam == 1 ? atTimeBegin : CalendarDayAt(timeBar.current));
    // A linked channel's play reply starts the next one; none comes for a channel that found
    // nothing to play or that the media player plays, so the queue goes on from here.
    if (wParam == 1 && linkedMode && (!started || windows[static_cast<std::size_t>(selectedWindow)].usesPlayer))
        PlayNextLinkedChannel();
    return 0;
}

LRESULT CPlaybackDlg::OnSliderMoved(WPARAM, LPARAM lParam)
{
    if (!ready) {
        ShowNumberedTip(25);
        return 0;
    }
    // The position arrives in the low word and is held within the slider's range before it is used
    // as a percentage of the current file.
    const int percent = std::clamp(static_cast<int>(LOWORD(lParam)), slider.minimum, slider.maximum);
    std::int64_t time = 0;
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    // Without a time for that percentage, for instance when the lookup fails, the move is dropped
    // without a tip.
    if (GetFileTimeAtPercent(state, state.currentFileId, percent, time) != 0)
        return 0;
    PlayAtTime(selectedWindow, time);
    return 0;
}

void CPlaybackDlg::OnListDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int row = GetSelectedListRow();
    if (row < 0)
        return;
    const int fileId = static_cast<int>(recordList.GetItemData(row));
    // The stop matters even for the same file: a paused platform file started with 0 would just go
    // on from its pause, whereas a double click plays the file from its beginning. On a stopped
    // window the call returns -1 and changes nothing.
    StopPlayback(selectedWindow, fileId);
    if (PlayRecordFile(selectedWindow, fileId, 0) == 1)
        EnableButtons(2);
}

// Synchronous play starts the panes in order; a pane that was playing is stopped first and
// started 2 seconds later, and the next pane waits 2 seconds more, on a timer rather than in
// sleeps, so the page goes on answering.
void CPlaybackDlg::OnSyncPlay()
{
    const std::int64_t time = CalendarDayAt(timeBar.current);
    // Steps left from an earlier synchronous play carry the old time and must not mix with the new
    // ones.
    syncQueue.clear();
    for (int window = 0; window < kPlaybackPanes; ++window) {
        tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
        tagWindowRecordFile entry;
        // A pane with no recording at this time is passed over and goes on with whatever it was
        // doing.
        if (state.FindFileAt(time, entry, false) != 1)
            continue;
        if (state.playState == kPlayStopped) {
            if (PlayRecordFile(window, entry.fileId, time) == 1 && window == selectedWindow)
                EnableButtons(2);
        } else if (state.playState == kPlayPaused) {
            // Playing again without the stop would hit the resume of the paused file, not the
            // common time. A paused pane restarts at once and does not enter the queue.
            StopPlayback(window, state.currentFileId);
            PlayRecordFile(window, entry.fileId, time);
        } else if (state.playState == kPlayPlaying && window != selectedWindow) {
            syncQueue.push_back(SyncStep{window, time, true});
        }
    }
    if (!syncQueue.empty())
        RunSyncStep();
}

// Each queued pane takes two visits, one to stop and one to start. With two panes queued, the
// first stops at 0 seconds and starts at 2, the second stops at 4 and starts at 6.
void CPlaybackDlg::RunSyncStep()
{
    if (syncTimer != 0) {
        KillTimer(syncTimer);
        syncTimer = 0;
    }
    while (!syncQueue.empty()) {
        SyncStep& step = syncQueue.front();
        tagWindowPlayState& state = windows[static_cast<std::size_t>(step.window)];
        if (step.restart) {
            // First the stop; the start follows 2 seconds later.
            step.restart = false;
            // The pane may have been stopped since it was queued, as up to several seconds can
            // pass, so its state is tested again.
            if (state.playState == kPlayPlaying || state.playState == kPlayPaused)
                StopPlayback(step.window, state.currentFileId);
            syncTimer = SetTimer(kSyncTimerId, kSyncSpacingMs, nullptr);
            return;
        }
        // step refers to the front of the queue and dies with pop_front, so its values are copied
        // out first.
        const SyncStep done = step;
        syncQueue.pop_front();
        tagWindowRecordFile entry;
        // The file is searched for again at start time. If none is found or the start fails, the
        // loop goes straight on to the next pane without waiting 2 seconds.
        if (state.FindFileAt(done.time, entry, false) == 1 &&
            PlayRecordFile(done.window, entry.fileId, done.time) == 1 && !syncQueue.empty()) {
            syncTimer = SetTimer(kSyncTimerId, kSyncSpacingMs, nullptr);
            return;
        }
    }
}

void CPlaybackDlg::WritePlaybackLog(int code, int window, int fileId, int result)
{
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    tagWindowRecordFile entry;
    std::wstring fileName;
    // When the file is not in the window's list the entry is still written, with an empty file
    // name.
    if (FindWindowRecordFile(state, fileId, entry) == 1)
        fileName = Utf8ToWide(entry.recordFile.fileName);
    PostPlaybackLog(host, code, state, fileName, result);
}

// Completes what PlayRecordFile or PlayRecordFileDirect began for a device file: the page already
// shows the window as playing, so success adds seek, sound, clip and speed, and failure takes the
// state back.
void CPlaybackDlg::OnPlayRecordReply(const LogicCommand& record)
{
    if (!initialised)
        return;
    const int pane = FindPaneByHandle(static_cast<int>(record.wide32));
    if (pane < 0) {
        ShowNumberedTip(12);
        return;
    }
    tagWindowPlayState& state = windows[static_cast<std::size_t>(pane)];
    const int requestId = ReplyRequestId(record);
    const int fileId = ReplyFileId(record);
    const int result = record.value;
    // Only the low 16 bits are compared, as the reply's id is that short: request 65541 matches a
    // reply with 5. A reply to an older request skips this block but still moves the linked queue
    // on below.
    if (requestId == (state.playRequestId & 0xFFFF)) {
        WritePlaybackLog(LOGIC_CMD_LOG_START_PLAYBACK, pane, fileId, result);
        if (result != 0) {
            const std::wstring text = host.ResultTipText(LOGIC_CMD_START_PLAYBACK, result);
            if (!text.empty())
                ShowTip(255, text);
            // Undoes the file and state set in advance when the request was sent.
            state.currentFileId = 0;
            SetPlayState(pane, kPlayStopped);
        } else {
            if (state.pendingSeekTime > 0) {
                SeekPlayback(pane, fileId, state.pendingSeekTime, 0, 0);
                // Cleared after use so that a later reply for this pane does not jump back to the
                // same moment.
                state.pendingSeekTime = 0;
            }
            // volumePos is measured in pixels along the volume bar and scaled to 0..65535. On a
            // bar 100 pixels wide, position 50 gives 50 * 65535 / 100 = 32767.
            if (state.volumePos > 0) {
                const int handle = static_cast<int>(record.wide32);
                host.OpenSound(handle, state.deviceId, state.channel, 2);
                if (ICorvex* corvex = host.Corvex())
                    corvex->SetPlaybackVolume(handle,
                                              state.volumePos * 0xFFFF / (kVolumeRect.right - kVolumeRect.left));
                state.soundOn = 1;
            }
            if (state.clipRequested)
                StartClipRecord(pane);
            // The reply's file id is compared on 16 bits as well, while the list is searched with
            // the full id from the state.
            if (fileId == (state.currentFileId & 0xFFFF))
                SelectListRowByFileId(pane, state.currentFileId);
            // The window may have been sped up or slowed down before this file started.
            if (state.speedStep != kSpeedNormal)
                ApplyWindowSpeed(pane);
            ShowWindowStatus(pane, false);
        }
        if (pane == selectedWindow)
            UpdateButtonsForWindow(pane);
    }
    if (state.speedStep == kSpeedNormal)
        ResumeNormalSpeed(pane);
    // This runs after a failed play too, so one channel that cannot play does not hold up those
    // behind it.
    if (linkedMode)
        PlayNextLinkedChannel();
}

void CPlaybackDlg::MarkPaneForReply(const LogicCommand& record)
{
    // Only a successful reply changes the grid, and only when the grid's window exists.
    if (grid.GetSafeHwnd() == nullptr || record.value != 0)
        return;
    const bool started = record.code == LOGIC_CMD_START_PLAYBACK;
    if (!started && record.code != LOGIC_CMD_STOP_PLAYBACK)
        return;
    // The pane's handle sits in a different field in each reply: wide32 for a start, channel for a
    // stop.
    const long handle = started ? static_cast<long>(record.wide32) : static_cast<long>(record.channel);
    const int pane = FindPaneByHandle(static_cast<int>(handle));
    grid.InvokeHelper(panelux::kGridSetWindowStatus, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4 VTS_I4 VTS_BOOL,
                      handle, 1L, 0L, static_cast<BOOL>(started));
    // The status call above takes the window handle, but the idle and refresh calls take the
    // pane's index, so they need a pane that was found.
    if (pane < 0)
        return;
    grid.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL,
                      static_cast<long>(pane), static_cast<BOOL>(!started));
    if (!started)
        grid.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                          static_cast<long>(pane));
}

void CPlaybackDlg::OnPauseReply(const LogicCommand& record)
{
    if (!initialised)
        return;
    // Pause and stop replies carry the window handle in the channel field, unlike the play reply.
    const int pane = FindPaneByHandle(record.channel);
    if (pane < 0) {
        ShowNumberedTip(12);
        return;
    }
    if (record.value != 0)
        ShowNumberedTip(15);
    else
        ShowWindowStatus(pane, false);
    if (pane == selectedWindow)
        UpdateButtonsForWindow(pane);
}

// StopPlayback has already changed the window's state, so the reply is left to be logged and, for
// the selected pane, shown.
void CPlaybackDlg::OnStopPlayReply(const LogicCommand& record)
{
    if (!initialised)
        return;
    const int pane = FindPaneByHandle(record.channel);
    if (pane < 0) {
        ShowNumberedTip(12);
        return;
    }
    WritePlaybackLog(LOGIC_CMD_LOG_STOP_PLAYBACK, pane, windows[static_cast<std::size_t>(pane)].currentFileId,
                     record.value);
    if (pane == selectedWindow) {
        ShowWindowStatus(pane, false);
        UpdateButtonsForWindow(pane);
    }
}

// A value of 0 reports the played time and 1 the end of the file; other values change nothing
// beyond the bar reset just below.
void CPlaybackDlg::OnPlayProgressReply(const LogicCommand& record)
{
    if (!initialised)
        return;
    const int eventHandle = static_cast<int>(record.wide32);
    const long selectedHandle = PaneHandle(selectedWindow);
    if (selectedHandle == 0 || eventHandle == 0)
        timeBar.ShowTime(0, 0, 0);
    const int fileId = ReplyFileId(record);
    const int kind = record.value;
    // Going through an unsigned 32-bit value keeps a time with the top bit set positive; widened
    // directly it would turn negative.
    const std::int64_t time = static_cast<std::uint32_t>(GetRecordInt32(record, 12));
    if (kind == 0) {
        // The time is noted for whichever pane reports, selected or not, because each can be
        // paused and later resumed from it.
        if (const int reported = FindPaneByHandle(eventHandle); reported >= 0 && eventHandle != 0) {
            NotePlayedTime(windows[static_cast<std::size_t>(reported)], fileId, time);
        }
        // There is one time bar and one slider, and they follow the selected pane.
        if (eventHandle != selectedHandle || eventHandle == 0)
            return;
        // While the operator is using the bar, reports must not pull it away.
        if (timeBar.IsOperatorIdle()) {
            std::tm local{};
            if (PlatformLocalTime(static_cast<std::time_t>(time), &local))
                timeBar.ShowTime(local.tm_hour, local.tm_min, local.tm_sec);
        }
        const int pane = FindPaneByHandle(eventHandle);
        if (pane < 0) {
            ShowNumberedTip(12);
            return;
        }
        const tagWindowPlayState& state = windows[static_cast<std::size_t>(pane)];
        // A late report of a file played before must not move the list selection or the slider of
        // the current one.
        if (fileId != (state.currentFileId & 0xFFFF))
            return;
        SelectListRowByFileId(pane, state.currentFileId);
        slider.SetPos(GetFilePercent(state, state.currentFileId, time));
    } else if (kind == 1) {
        const int pane = FindPaneByHandle(eventHandle);
        if (pane < 0) {
            ShowNumberedTip(12);
            return;
        }
        PlayNextAfterEnd(pane, fileId);
    }
}

// The end of a device file: the window stops and goes on with the file that holds the second
// after it, else the first file that starts later; after the last file nothing more plays.
void CPlaybackDlg::PlayNextAfterEnd(int window, int fileId)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    const int current = EndedFileId(state, fileId);
    tagWindowRecordFile ended;
    // The ended file is looked up before the stop because its end time decides what comes next.
    if (FindWindowRecordFile(state, current, ended) != 1)
        return;
    StopPlayback(window, current);
    // A file ending at second 43199 is followed from 43200, so a file that begins right there is
    // found.
    const std::int64_t next = static_cast<std::int64_t>(RecordEnd(ended.recordFile)) + 1;
    tagWindowRecordFile entry;
    int started = -1;
    // Where the times overlap, the search can return the ended file again; the id test keeps it
    // from being repeated.
    if (state.FindFileAt(next, entry, true) == 1 && entry.fileId != ended.fileId)
        started = PlayRecordFileDirect(window, entry.fileId, next);
    else if (state.FindFileStartingFrom(next, entry, true) == 1)
        started = PlayRecordFileDirect(window, entry.fileId, 0);
    else
        return;
    if (started == 1 && window == selectedWindow)
        EnableButtons(2);
    ShowNumberedTip(14);
}

// The selected window's channel goes to slice analysis at the calendar's day and the bar's time;
// the window stops first, since slice analysis plays the same recordings itself.
void CPlaybackDlg::OnSliceAnalysis()
{
    if (!ready) {
        ShowNumberedTip(25);
        return;
    }
    const int window = selectedWindow;
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    // StopPlayback closes the zoom view too, but returns early on a stopped window, so it is
    // closed here in each case.
    if (zoomMode)
        CloseZoomView(window);
    if (state.playState == kPlayPlaying || state.playState == kPlayPaused)
        StopPlayback(window, state.currentFileId);
    if (state.playState < kPlayStopped || !openSliceAnalysis)
        return;
    // The device id may fill its field with no terminating zero. The copy is one byte larger and
    // zeroed, so it ends properly at full length too.
    char deviceId[sizeof state.deviceId + 1] = {};
    std::memcpy(deviceId, state.deviceId, strnlen(state.deviceId, sizeof state.deviceId));
    sliceAnalysis = 1;
    ShowWindow(SW_HIDE);
    openSliceAnalysis(deviceId, state.channel, CalendarDayAt(timeBar.current));
}
