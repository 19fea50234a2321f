// Platform records on the playback page: the file the platform keeps is played by the media
// player into the pane, with the same pause, speed, frame step and seek as device records; the
// end of a file starts the next one on the GUI thread.

#include "PlaybackDlg.h"

#include "PlaybackMessages.h"
#include "mfc/OleControl.h"
#include "panelux/PaneluxGrid.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/Time.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Outside notices of "play the next file" for a window: +551 and +559 carry it as lParam / 3,
// +555, +557 and +558 as (lParam - 1) / 3.
constexpr UINT kOutsideNextFile[] = {WM_USER + 551, WM_USER + 555, WM_USER + 557, WM_USER + 558, WM_USER + 559};

// A platform file that starts this long before the ended one's end still counts as the next.
constexpr std::int64_t kNextFileOverlap = 300;

// Ties the vendor code of a record to the kind kept in the window's state and to the device type
// the player channel is created with.
struct PlayerKind {
    const char* vendor;
    int kind;
    VelaPlay_Dev_Type deviceType;
};
// The tvt entry has a kind of its own but opens its channel with the same device type as qy.
constexpr PlayerKind kPlayerKinds[] = {
    {"dahua", 1, VELA_DEV_DAHUA}, {"hik", 2, VELA_DEV_HIK}, {"vl", 3, VELA_DEV_VL},  {"xm", 4, VELA_DEV_XM},
    {"bk", 5, VELA_DEV_BK},       {"qy", 6, VELA_DEV_QY},   {"tvt", 7, VELA_DEV_QY},
};

CVelaMPlayer* PlaybackPlayer()
{
    return CVelaMPlayer::Instance(true);
}

void SetWindowStatus(CWnd& grid, long handle, bool on)
{
    // The grid may not have been created yet or may be gone, and the call is skipped then.
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridSetWindowStatus, DISPATCH_METHOD, VT_EMPTY, nullptr,
                          VTS_I4 VTS_I4 VTS_I4 VTS_BOOL, handle, 1L, 0L, static_cast<BOOL>(on));
}

// The fraction of the record a time lies at, 0..1; a zero-length record is all at its start.
float FractionAt(const tagRecordFile& item, std::int64_t time)
{
    const std::int64_t begin = RecordBegin(item);
    // Both ends are widened to 64 bits before subtracting, so a record whose end lies before its
    // begin gives a negative length and not a huge one.
    const std::int64_t length = static_cast<std::int64_t>(RecordEnd(item)) - begin;
    if (length <= 0)
        return 0.0f;
    // For a record from 1000 to 3000, time 1500 gives 0.25, and 3500 gives 1.25, which is cut to
    // 1.
    return std::clamp(static_cast<float>(time - begin) / static_cast<float>(length), 0.0f, 1.0f);
}

}  // namespace

// The user pointer is the window state StartPlayerFile hands to OpenFile, so that state has to
// stay at its address while the file is open.
void CPlaybackDlg::OnPlayerFileIndexed(long, void* user)
{
    if (auto* state = static_cast<tagWindowPlayState*>(user))
        state->fileIndexReady.store(1);
}

// The next file is not started inside the callback: the port is posted to the page, and
// OnPlayerNotify finds the pane from it on the GUI thread.
void CPlaybackDlg::OnPlayerFileEnd(long port, void* user)
{
    auto* page = static_cast<CPlaybackDlg*>(user);
    if (page != nullptr && page->GetSafeHwnd() != nullptr)
        ::PostMessageW(page->GetSafeHwnd(), WM_PLAYER_NOTIFY, 0, static_cast<LPARAM>(port));
}

// fresh is true for a start through PlayRecordFile and false for a file put in another's place. A
// fresh start may resume a paused file, marks the pane and sets the sound. Returns 1, or -1 when
// no channel could be created.
int CPlaybackDlg::StartPlayerFile(int window, const tagWindowRecordFile& entry, std::int64_t start, long handle,
                                  bool fresh)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    const tagRecordFile& item = entry.recordFile;
    VelaPlay_Dev_Type deviceType = VELA_DEV_UNKNOWN;
    // The comparison is bounded by the field's size, so a vendor code that fills it without a
    // terminating zero is still read within bounds.
    for (const PlayerKind& kind : kPlayerKinds)
        if (std::strncmp(item.vendorCode, kind.vendor, sizeof item.vendorCode) == 0) {
            state.playerKind = kind.kind;
            deviceType = kind.deviceType;
        }
    CVelaMPlayer* player = PlaybackPlayer();
    // The same file, paused and with no start time, goes on in its open channel by lifting the
    // pause; reopening it would lose the position.
    if (fresh && start == 0 && state.playState == kPlayPaused && state.playerChannel >= 0 &&
        entry.fileId == state.currentFileId) {
        player->Pause(state.playerChannel, 0);
        return 1;
    }
    // The old channel is closed before its number is overwritten below, after which nothing could
    // release it.
    if (state.playerChannel >= 0)
        ClosePlayer(window);
    state.playerChannel = player->CreateVelaDChannel(deviceType, nullptr, nullptr, 0);
    if (state.playerChannel < 0)
        return -1;
    // Cleared before OpenFile, since the index callback may set it to 1 at once and a later reset
    // would wipe that out.
    state.fileIndexReady.store(0);
    player->OpenFile(state.playerChannel, item.fileName, &CPlaybackDlg::OnPlayerFileIndexed, &state,
                     &CPlaybackDlg::OnPlayerFileEnd, this);
    player->StartPlay(state.playerChannel, WindowFromId(static_cast<std::int32_t>(handle)));
    if (fresh)
        SetWindowStatus(grid, handle, true);
    state.usesPlayer = 1;
    frameStepFlag = 0;
    // The player takes a position as a share of the file, not a time; a start of 0 leaves it at
    // the beginning.
    if (start > 0)
        player->SetPlayPos(state.playerChannel, FractionAt(item, start));
    if (fresh) {
        if (state.volumePos > 0) {
            player->PlaySoundShare(state.playerChannel);
            state.soundOn = 1;
        } else {
            player->StopSoundShare(state.playerChannel);
            state.soundOn = 0;
        }
    }
    return 1;
}

void CPlaybackDlg::MarkPlayerPane(long handle, bool on)
{
    SetWindowStatus(grid, handle, on);
}

void CPlaybackDlg::ClosePlayer(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    // A channel of -1 means none is open, so a second call returns at once.
    if (state.playerChannel < 0)
        return;
    CVelaMPlayer* player = PlaybackPlayer();
    // Playing ends before the file closes, and the file closes before its channel is deleted.
    player->StopPlay(state.playerChannel);
    player->CloseFile(state.playerChannel);
    player->DelVelaDChannel(state.playerChannel);
    state.playerChannel = -1;
}

void CPlaybackDlg::PlayerSeek(int window, const tagRecordFile& item, std::int64_t time)
{
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    if (state.playerChannel >= 0)
        PlaybackPlayer()->SetPlayPos(state.playerChannel, FractionAt(item, time));
}

LRESULT CPlaybackDlg::OnPlayerNotify(WPARAM, LPARAM lParam)
{
    // The pane is found by its current channel. If that channel has been closed in the meantime
    // and no pane holds its number, the notice is ignored.
    for (int window = 0; window < kPlaybackPanes; ++window)
        if (windows[static_cast<std::size_t>(window)].playerChannel == static_cast<long>(lParam)) {
            PlayNextPlayerFile(window);
            break;
        }
    return 0;
}

LRESULT CPlaybackDlg::OnOutsideNextFile(UINT code, LPARAM lParam)
{
    if (std::find(std::begin(kOutsideNextFile), std::end(kOutsideNextFile), code) == std::end(kOutsideNextFile))
        return 0;
    // For pane 2, +551 carries 6, as 6 / 3 = 2, and +555 carries 7, as (7 - 1) / 3 = 2.
    const int window = code == WM_USER + 551 || code == WM_USER + 559 ? static_cast<int>(lParam / 3)
                                                                      : static_cast<int>((lParam - 1) / 3);
    // lParam is tested itself because division rounds toward zero: -1 / 3 is 0 and would pass for
    // the first pane.
    if (lParam < 0 || window < 0 || window >= kPlaybackPanes)
        return 0;
    PlayNextPlayerFile(window);
    return 0;
}

// The next platform file: the first that begins at most 300 seconds before the ended one's end,
// never the ended file itself, which would otherwise play again and again.
void CPlaybackDlg::PlayNextPlayerFile(int window)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    tagWindowRecordFile ended;
    if (FindWindowRecordFile(state, state.currentFileId, ended) != 1)
        return;
    // The test avoids unsigned wrap-around: an end of 200 minus 300 would become 4294967196 and
    // rule out nearly every file, so the limit is 0 instead.
    const std::uint32_t from = RecordEnd(ended.recordFile) > kNextFileOverlap
                                   ? RecordEnd(ended.recordFile) - static_cast<std::uint32_t>(kNextFileOverlap)
                                   : 0;
    for (const tagWindowRecordFile& entry : state.recordFiles) {
        // With an end of 10000 the limit is 9700: a file that begins at 9650 is passed over and
        // one at 9700 is taken. The first match in list order wins, not the nearest in time.
        if (entry.fileId == ended.fileId || RecordBegin(entry.recordFile) < from)
            continue;
        // No stop is needed before this, as StartPlayerFile closes the channel of the ended file
        // itself.
        if (PlayRecordFileDirect(window, entry.fileId, 0) == 1 && window == selectedWindow)
            EnableButtons(2);
        return;
    }
}

void CPlaybackDlg::ShowPlayerProgress()
{
    for (int window = 0; window < kPlaybackPanes; ++window) {
        const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
        // Only the selected pane moves the shared bar and slider, and only while it has an open
        // channel and its stored handle is still the pane's own.
        if (!IsPlatformRecord(window) || state.playerChannel < 0 || state.playState < kPlayPlaying ||
            PaneHandle(selectedWindow) != state.windowHandle || window != selectedWindow)
            continue;
        CVelaMPlayer* player = PlaybackPlayer();
        // The played share of the file, from its played and total seconds, else its position.
        const DWORD fileTime = player->GetFileTime(state.playerChannel);
        int percent = 0;
        // Played time is capped at the total before dividing, so it cannot pass 100: 90 of 360
        // seconds gives 25.
        if (fileTime != 0)
            percent = static_cast<int>(std::min<DWORD>(player->GetPlayedTime(state.playerChannel), fileTime) * 100 /
                                       fileTime);
        else
            percent = static_cast<int>(player->GetPlayPos(state.playerChannel) * 100.0f);
        percent = std::clamp(percent, 0, 100);
        tagWindowRecordFile entry;
        // Bar and slider both stay put while the operator is using the bar.
        if (FindWindowRecordFile(state, state.currentFileId, entry) != 1 || !timeBar.IsOperatorIdle())
            continue;
        const std::int64_t begin = RecordBegin(entry.recordFile);
        // The clock time is worked out from the percentage: 25 percent of a record from 1000 to
        // 5000 is 2000. Whole percents make it move in steps, 36 seconds each for a one-hour
        // record.
        const std::int64_t at =
            begin + (static_cast<std::int64_t>(RecordEnd(entry.recordFile)) - begin) * percent / 100;
        std::tm local{};
        if (PlatformLocalTime(static_cast<std::time_t>(at), &local))
            timeBar.ShowTime(local.tm_hour, local.tm_min, local.tm_sec);
        slider.SetPos(percent);
    }
}
