// Playing slices in the slice-analysis window's large window: play, double-click, pause, stop,
// speed, single frame and the slider; the replies 502 to 506; playback running on from slice to
// slice; the volume bar, mute and the snapshot.

#include "SliceAnalyseDlg.h"

#include "PlaybackFiles.h"
#include "PlaySteps.h"
#include "corvex/LogicCommand.h"
#include "win/Time.h"
#include "win/User.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>

// The bar is 59 pixels wide (933 to 992), and multiplying before dividing keeps the integer
// precision: 30 pixels give 30 * 65535 / 59 = 33322. A click reaches 58 at most, which gives
// 64424.
int CSliceAnalyseDlg::VolumeLevel(int volume)
{
    return volume * 0xFFFF / static_cast<int>(kVolumeRect.right - kVolumeRect.left);
}

// The request is built from state as well as from the entry, so what state holds at the moment of
// the call goes into it. Callers update currentFileId and playRequestId only afterwards.
void CSliceAnalyseDlg::PostPlay(int requestId, const tagWindowRecordFile& entry, int windowHandle, std::int64_t start,
                                bool slice)
{
    host.PostLogicCommand(MakePlayRequest(requestId, entry, windowHandle, state, start, slice));
}

// CheckPlayStart answers 0 when play may start, and a positive answer is the number of the tip to
// show. A negative answer refuses without any tip. Callers test for 1, and entry is meant for use
// only then.
int CSliceAnalyseDlg::FindPlayStart(int fileId, tagWindowRecordFile& entry)
{
    const int refused = CheckPlayStart(state, skin.playWindow.GetSafeHwnd() != nullptr, fileId, entry);
    if (refused > 0)
        ShowNumberedTip(refused);
    return refused == 0 ? 1 : -1;
}

// Marks the window as playing as soon as the request is posted, without waiting for the reply;
// OnPlayRecordReply sets it back to stopped if the library refuses. The start time is also kept
// for a seek once the reply has come.
int CSliceAnalyseDlg::PlayRecord(int fileId, std::int64_t start)
{
    tagWindowRecordFile entry;
    if (FindPlayStart(fileId, entry) != 1)
        return -1;
    state.playState = kPlayPlaying;
    const int requestId = NextRequestId();
    // The id has to be stored in playRequestId below, because OnPlayRecordReply acts only on the
    // reply that carries the latest one.
    PostPlay(requestId, entry, skin.playWindow.WindowId(), start, false);
    state.currentFileId = entry.fileId;
    state.playRequestId = requestId;
    state.pendingSeekTime = 0;
    // Both ends count as inside the file. For a file from 1040 to 1600 a start of 1000 leaves
    // pendingSeekTime at 0, so no seek follows the reply.
    if (start > 0 && start >= RecordBegin(entry.recordFile) && start <= RecordEnd(entry.recordFile))
        state.pendingSeekTime = start;
    if (state.speedStep == kSpeedNormal)
        if (ICorvex* corvex = host.Corvex())
            corvex->PlaybackResume(skin.playWindow.WindowId());
    return 1;
}

// Carries playback over from one file to another. It refuses unless oldFileId is still the current
// file, so a stale caller cannot replace a newer playback. Unlike PlayRecord it skips the
// CheckPlayStart test and does not call PlaybackResume.
int CSliceAnalyseDlg::PlayNextRecord(int oldFileId, int newFileId, std::int64_t time)
{
    if (oldFileId != state.currentFileId || state.recordFiles.empty())
        return -1;
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, newFileId, entry) != 1) {
        ShowNumberedTip(10);
        return -1;
    }
    state.playState = kPlayPlaying;
    const int requestId = NextRequestId();
    PostPlay(requestId, entry, skin.playWindow.WindowId(), time, false);
    state.currentFileId = entry.fileId;
    state.playRequestId = requestId;
    state.pendingSeekTime = 0;
    if (time > 0 && time >= RecordBegin(entry.recordFile) && time <= RecordEnd(entry.recordFile))
        state.pendingSeekTime = time;
    return 1;
}

// The record's channel field carries the time here and value the window handle. Only a seek in the
// large window is noted in state as the played time.
void CSliceAnalyseDlg::SeekPlayback(int windowHandle, int fileId, std::int64_t time)
{
    if (windowHandle == skin.playWindow.WindowId())
        NotePlayedTime(state, fileId, time);
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_SEEK_PLAYBACK);
    // Only the low 16 bits of the file id fit beside the upper mark: file 5 gives 0x30005, and
    // 0x12345 gives 0x32345.
    record.kind = static_cast<std::int32_t>(0x30000u | (static_cast<std::uint32_t>(fileId) & 0xFFFFu));
    record.value = windowHandle;
    record.channel = static_cast<std::int32_t>(time);
    host.PostLogicCommand(record);
}

// playedSlice is forgotten only when StopPlayback reports 1; otherwise it keeps naming the slice
// in the large window.
void CSliceAnalyseDlg::StopLargeWindow()
{
    if (StopPlayback(skin.playWindow.WindowId(), state.currentFileId) == 1)
        playedSlice = -1;
}

// Play does one of three things: during fast or slow playback it only returns to normal speed,
// when stopped it starts the selected slice at its beginning, and when paused it resumes, provided
// playedSlice names a valid slice.
void CSliceAnalyseDlg::OnPlay()
{
    if (!searchFinished) {
        ShowNumberedTip(25);
        return;
    }
    if (selected >= count)
        return;
    if (state.playState == kPlayPlaying && state.speedStep != kSpeedNormal) {
        NormalSpeed();
        return;
    }
    int started = -1;
    if (state.playState == kPlayStopped) {
        const int slice = std::max(selected, 0);
        const std::int64_t t = slices[static_cast<std::size_t>(slice)].begin;
        tagWindowRecordFile entry;
        // When no file holds the slice's first moment, 0 is handed on and FindPlayStart settles
        // whether that is refused and with which tip.
        const int fileId = state.FindFileAt(t, entry, true) == 1 ? entry.fileId : 0;
        started = PlayRecord(fileId, t);
        if (started == 1)
            playedSlice = selected;
    } else if (state.playState == kPlayPaused && playedSlice >= 0 && playedSlice < count) {
        // The paused file goes on where its picture stood, at normal speed as Play always plays.
        if (state.speedStep != kSpeedNormal)
            NormalSpeed();
        started = PlayRecord(state.currentFileId, PausedResumeTime(state));
    }
    if (started == 1)
        UpdateButtons(2);
}

// Plays the selected slice from its beginning whatever the large window was doing, but not while
// an analysis runs. Anything playing or paused is stopped first, because PlayRecord is meant for a
// stopped or paused window.
void CSliceAnalyseDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    CDialog::OnLButtonDblClk(flags, point);
    if (SlotAt(point) < 0 || selected < 0 || analysing)
        return;
    if (state.playState == kPlayPlaying || state.playState == kPlayPaused) {
        StopLargeWindow();
        UpdateButtons(1);
    }
    if (selected >= count)
        return;
    std::int64_t at = slices[static_cast<std::size_t>(selected)].begin;
    tagWindowRecordFile entry;
    if (FindFileAtOrAfter(at, state, entry, true) != 1)
        return;
    // The slice's own beginning is passed, not the variable given to the search. If the file found
    // does not hold that moment, PlayRecord drops the seek.
    if (PlayRecord(entry.fileId, slices[static_cast<std::size_t>(selected)].begin) == 1) {
        playedSlice = selected;
        UpdateButtons(2);
    }
}

// The state turns to paused before the library has answered, and OnPauseReply later sets the
// buttons from the state.
void CSliceAnalyseDlg::OnPause()
{
    if (state.playState != kPlayPlaying)
        return;
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, state.currentFileId, entry) != 1) {
        ShowNumberedTip(10);
        return;
    }
    state.playState = kPlayPaused;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_PAUSE_PLAYBACK);
    record.kind = state.currentFileId;
    record.value = skin.playWindow.WindowId();
    host.PostLogicCommand(record);
    UpdateButtons(4);
}

// Speed goes back to normal before the stop is sent. The buttons and playedSlice change only if
// StopPlayback reports 1.
void CSliceAnalyseDlg::OnStop()
{
    NormalSpeed();
    if (StopPlayback(skin.playWindow.WindowId(), state.currentFileId) == 1) {
        UpdateButtons(1);
        playedSlice = -1;
    }
}

// PrepareSpeedChange can refuse the step, and then neither the library nor the counter is touched.
// speedStep must move by one with each call, since other methods compare it with kSpeedNormal to
// tell whether playback runs at normal speed.
void CSliceAnalyseDlg::OnFast()
{
    if (!PrepareSpeedChange(state, savedSpeed, +1))
        return;
    if (ICorvex* corvex = host.Corvex())
        corvex->PlaybackFaster(skin.playWindow.WindowId());
    ++state.speedStep;
}

void CSliceAnalyseDlg::OnSlow()
{
    if (!PrepareSpeedChange(state, savedSpeed, -1))
        return;
    if (ICorvex* corvex = host.Corvex())
        corvex->PlaybackSlower(skin.playWindow.WindowId());
    --state.speedStep;
}

void CSliceAnalyseDlg::OnNextFrame()
{
    EnterFrameStep(state, savedSpeed);
    if (ICorvex* corvex = host.Corvex())
        corvex->PlaybackStepFrame(skin.playWindow.WindowId(), 0);
}

LRESULT CSliceAnalyseDlg::OnSliderMoved(WPARAM, LPARAM lParam)
{
    // The unsigned comparison turns away negative values too, since they become very large
    // numbers.
    if (static_cast<std::uintptr_t>(lParam) > 0xFFFF)
        return 0;
    const int position = std::clamp(static_cast<int>(lParam), skin.playSlider.minimum, skin.playSlider.maximum);
    if (playedSlice < 0 || playedSlice >= count)
        return 0;
    const tagSliceSpan& span = slices[static_cast<std::size_t>(playedSlice)];
    // The position is a percentage of the played slice: for a slice from 1000 to 1600, position 25
    // gives 1000 + 25 * 600 / 100 = 1150.
    std::int64_t t = span.begin + position * (span.end - span.begin) / 100;
    tagWindowRecordFile entry;
    if (FindFileAtOrAfter(t, state, entry, true) != 1) {
        ShowNumberedTip(9);
        return 0;
    }
    // Inside the current file a seek is enough. Another file needs a stop and a new play request,
    // with the old id kept aside because PlayNextRecord checks it against state.
    if (state.playState == kPlayPlaying || state.playState == kPlayPaused) {
        if (entry.fileId == state.currentFileId) {
            SeekPlayback(skin.playWindow.WindowId(), entry.fileId, t);
            return 0;
        }
        const int old = state.currentFileId;
        StopPlayback(skin.playWindow.WindowId(), old);
        if (PlayNextRecord(old, entry.fileId, t) == 1)
            UpdateButtons(2);
        return 0;
    }
    if (PlayRecord(entry.fileId, t) == 1)
        UpdateButtons(2);
    return 0;
}

void CSliceAnalyseDlg::WritePlaybackLog(int code, int fileId, int result)
{
    std::wstring fileName;
    // Only the low 16 bits are compared, so 0x10005 matches 5. If several files match, the last
    // one gives the name; if none does, the log gets an empty name.
    for (const tagWindowRecordFile& candidate : state.recordFiles)
        if ((candidate.fileId & 0xFFFF) == (fileId & 0xFFFF))
            fileName = Utf8ToWide(candidate.recordFile.fileName);
    PostPlaybackLog(host, code, state, fileName, result);
}

// Callers set volume first, because opening the sound passes the current value straight to the
// library. Opening goes by window, while closing goes by device and channel.
void CSliceAnalyseDlg::SetSound(bool on)
{
    if (on) {
        host.OpenSound(skin.playWindow.WindowId(), state.deviceId, state.channel, 3);
        if (ICorvex* corvex = host.Corvex())
            corvex->SetPlaybackVolume(skin.playWindow.WindowId(), VolumeLevel(volume));
        state.soundOn = 1;
    } else {
        host.CloseSound(state.deviceId, state.channel, 3);
        state.soundOn = 0;
    }
}

// Emptying volume also keeps OnPlayRecordReply from taking the sound back at the next start, since
// it opens sound only for a volume above 0.
void CSliceAnalyseDlg::ClearSoundMark()
{
    state.soundOn = 0;
    volume = 0;
    RepaintVolume();
}

void CSliceAnalyseDlg::OnPlayRecordReply(const LogicCommand& record)
{
    if (!open)
        return;
    const int window = static_cast<int>(record.wide32);
    const int requestId = ReplyRequestId(record);
    const int fileId = ReplyFileId(record);
    // The reply is matched on the low 16 bits of the request id: request 0x10007 is answered by 7.
    // A late reply to an earlier request therefore leaves the state, the pending seek and the
    // sound alone.
    if (requestId == (state.playRequestId & 0xFFFF)) {
        WritePlaybackLog(LOGIC_CMD_LOG_START_PLAYBACK, fileId, record.value);
        // A refused play undoes what PlayRecord assumed in advance, and it ends a running analysis
        // as well.
        if (record.value != 0) {
            const std::wstring text = host.ResultTipText(LOGIC_CMD_START_PLAYBACK, record.value);
            if (!text.empty())
                ShowTip(255, text);
            if (analysing)
                EndAnalysisAt(analysisIndex);
            analysing = 0;
            state.playState = kPlayStopped;
            state.currentFileId = 0;
            UpdateButtons(0);
        } else {
            // The seek waits until the library has accepted the play request. Clearing the time
            // makes it happen once per start.
            if (state.pendingSeekTime > 0) {
                SeekPlayback(window, fileId, state.pendingSeekTime);
                state.pendingSeekTime = 0;
            }
            if (window == skin.playWindow.WindowId() && !mute && volume > 0)
                SetSound(true);
        }
    }
    if (state.speedStep == kSpeedNormal)
        NormalSpeed();
}

// The reply does not change playState. Play or Stop may have been pressed since the request, so
// the buttons follow the state as it is now.
void CSliceAnalyseDlg::OnPauseReply(const LogicCommand& record)
{
    if (!open)
        return;
    if (record.value != 0)
        ShowNumberedTip(15);
    switch (state.playState) {
    case kPlayStopped:
        UpdateButtons(count > 0 ? 1 : 0);
        break;
    case kPlayPlaying:
        UpdateButtons(2);
        break;
    case kPlayPaused:
        UpdateButtons(4);
        break;
    default:
        UpdateButtons(0);
        break;
    }
}

void CSliceAnalyseDlg::OnStopPlayReply(const LogicCommand& record)
{
    if (!open)
        return;
    WritePlaybackLog(LOGIC_CMD_LOG_STOP_PLAYBACK, record.kind, record.value);
    const int window = record.channel;
    if (window == skin.playWindow.WindowId()) {
        skin.playWindow.Invalidate(FALSE);
        // While the slider holds the mouse capture the operator is dragging it, so it is not
        // pulled back to 0.
        if (::GetCapture() != skin.playSlider.GetSafeHwnd())
            skin.playSlider.SetPos(0);
        if (count == 0)
            UpdateButtons(0);
        return;
    }
    // The handle travels as 32 bits. Going through an unsigned type widens it without sign
    // extension, and IsWindow covers a window destroyed before the reply arrived.
    HWND other = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(window)));
    if (window != 0 && ::IsWindow(other))
        ::InvalidateRect(other, nullptr, FALSE);
}

// A value of 0 reports progress and 1 the end of a file; other values are ignored. For slice
// windows only the end matters.
void CSliceAnalyseDlg::OnPlayProgressReply(const LogicCommand& record)
{
    if (!open || skin.playWindow.GetSafeHwnd() == nullptr)
        return;
    const int window = static_cast<int>(record.wide32);
    const int fileId = ReplyFileId(record);
    // The unsigned step keeps times from 0x80000000 upwards positive when they are widened.
    const std::int64_t time = static_cast<std::uint32_t>(record.channel);
    if (window == skin.playWindow.WindowId()) {
        if (record.value == 0) {
            NotePlayedTime(state, fileId, time);
            OnLargeWindowProgress(time);
        } else if (record.value == 1)
            OnLargeWindowEnd(fileId);
        return;
    }
    if (record.value == 1)
        OnSliceWindowEnd(window, fileId);
}

void CSliceAnalyseDlg::OnLargeWindowProgress(std::int64_t time)
{
    const int p = playedSlice;
    if (p < 0 || p >= count)
        return;
    const tagSliceSpan& span = slices[static_cast<std::size_t>(p)];
    // For a slice from 1000 to 1600, time 1150 sets the slider to 25. The end > begin test
    // prevents a division by zero, and a slider being dragged is left alone.
    if (span.begin < time && time <= span.end && span.end > span.begin &&
        ::GetCapture() != skin.playSlider.GetSafeHwnd())
        skin.playSlider.SetPos(static_cast<int>((time - span.begin) * 100 / (span.end - span.begin)));
    if (time <= span.end)
        return;
    const int next = p + 1;
    if (next >= count) {
        StopLargeWindow();
        UpdateButtons(1);
        return;
    }
    playedSlice = next;
    const std::int64_t begin = slices[static_cast<std::size_t>(next)].begin;
    // A jump is needed only when the next slice begins later than the picture. With slices 1000 to
    // 1600 and 1600 to 2200, time 1601 is already in the second, so playback simply runs on.
    if (begin > time) {
        std::int64_t at = begin;
        tagWindowRecordFile entry;
        if (FindFileAtOrAfter(at, state, entry, true) == 1) {
            if (entry.fileId == state.currentFileId) {
                SeekPlayback(skin.playWindow.WindowId(), entry.fileId, at);
            } else {
                StopPlayback(skin.playWindow.WindowId(), state.currentFileId);
                PlayRecord(entry.fileId, at);
            }
        }
    }
    SelectSlice(next);
    ShowNumberedTip(32);
}

// The end of a file inside the played slice goes on with the record holding the next second;
// at the slice's end, with the next slice.
void CSliceAnalyseDlg::OnLargeWindowEnd(int fileId)
{
    const int current = EndedFileId(state, fileId);
    tagWindowRecordFile ended;
    if (FindWindowRecordFile(state, current, ended) != 1)
        return;
    StopPlayback(skin.playWindow.WindowId(), current);
    // One second past the end keeps the search below from finding the same file again.
    std::int64_t t = static_cast<std::int64_t>(RecordEnd(ended.recordFile)) + 1;
    const int before = playedSlice;
    // A file ending at 1599 in a slice ending at 1600 gives t = 1600, so the next slice begins; a
    // file ending at 1300 continues the same slice at 1301. After the last slice playback ends.
    if (playedSlice >= 0 && playedSlice < count && t >= slices[static_cast<std::size_t>(playedSlice)].end) {
        if (playedSlice + 1 >= count) {
            playedSlice = -1;
            UpdateButtons(1);
            return;
        }
        ++playedSlice;
        t = slices[static_cast<std::size_t>(playedSlice)].begin;
    }
    tagWindowRecordFile next;
    // The lookup is for a file at t itself, so when it finds none playback ends here, without the
    // search for a later file that OnLargeWindowProgress makes.
    if (state.FindFileAt(t, next, true) != 1) {
        playedSlice = -1;
        UpdateButtons(1);
        return;
    }
    if (PlayNextRecord(current, next.fileId, t) == 1) {
        if (playedSlice != before)
            SelectSlice(playedSlice);
        UpdateButtons(2);
    }
    ShowNumberedTip(14);
}

void CSliceAnalyseDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    const RECT& bar = kVolumeRect;
    if (point.x >= bar.left && point.x < bar.right && point.y >= bar.top && point.y < bar.bottom) {
        // The comparison relies on the order of the play states: kPlayStopped and anything below
        // it count as not playing.
        if (state.playState <= kPlayStopped || analysing || mute)
            return;
        // The volume is the distance from the bar's left edge, 0 to 58. Its first pixel column
        // means silence and closes the sound.
        volume = point.x - bar.left;
        if (volume <= 0) {
            volume = 0;
            SetSound(false);
        } else {
            SetSound(true);
        }
        RepaintVolume();
        return;
    }
    // Remembers the selected slot's frame, one pixel larger on each side, and leaves it empty when
    // the selected slice is scrolled out of the visible eight.
    pressedFrame.SetRectEmpty();
    if (selected >= firstVisible && selected < firstVisible + kVisibleSlices) {
        RECT frame = SlotRect(selected - firstVisible);
        InflateRect(&frame, 1, 1);
        pressedFrame = frame;
    }
    if (SlotAt(point) < 0)
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

// The mark and button always switch, but the sound itself is touched only during playback or pause
// and outside an analysis. Muting then also empties the volume, so unmuting brings sound back only
// if a volume is still set.
void CSliceAnalyseDlg::OnMute()
{
    mute = mute ? 0 : 1;
    skin.muteButton.checked = mute;
    if (skin.muteButton.GetSafeHwnd() != nullptr)
        skin.muteButton.Invalidate(FALSE);
    if ((state.playState != kPlayPlaying && state.playState != kPlayPaused) || analysing)
        return;
    if (mute) {
        volume = 0;
        SetSound(false);
        RepaintVolume();
    } else if (volume > 0) {
        SetSound(true);
    }
}

void CSliceAnalyseDlg::OnSnapshot()
{
    if (state.playState != kPlayPlaying && state.playState != kPlayPaused)
        return;
    // The time is taken once and used for both the day folder and the file name, so the two agree
    // even around midnight.
    const std::time_t now = PlatformTime();
    CString folder;
    // The day folder is made by path: the process's current directory is never moved.
    if (!PreparePlaybackDayFolder(host.PictureFolder(), host.UserName(), now, folder)) {
        MessageBoxW(GetSafeHwnd(), T(L"The path is wrong!").c_str(), T(L"System Prompt").c_str(),
                    MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    tagWindowRecordFile entry;
    // The picture is named after the device and channel of the file being played, so without that
    // file or the organization cache no picture is taken.
    if (FindWindowRecordFile(state, state.currentFileId, entry) != 1 || host.OrganizationCache() == nullptr)
        return;
    const CString name = PlaybackFileName(*host.OrganizationCache(), entry.deviceId, entry.channel, now, L".bmp");
    if (name.IsEmpty())
        return;
    const std::string bytes = RequestPath(folder + L"\\" + name);
    if (bytes.empty())
        return;
    if (ICorvex* corvex = host.Corvex())
        corvex->CapturePlaybackPicture(skin.playWindow.WindowId(), bytes.c_str());
}
