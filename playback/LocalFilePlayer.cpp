// The local-recording page's player: recordings through the media player into the grid's pane,
// voice-talk files through the two audio players, snapshots shown in the picture area; the
// button rows, the status line, the volume bar and mute, snapshots of the playing picture,
// play-all, region zoom in multi mode and the conversion of downloads to AVI.

#include "LocalFileSearchDlg.h"

#include "LocalRecordTail.h"
#include "PlaybackFiles.h"
#include "kpautio/KPAutioPlayer.h"
#include "panelux/PaneluxGrid.h"
#include "res/LocalFileResources.h"
#include "skin/SkinMessages.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/CommonDialogs.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace {

constexpr COLORREF kVideoBack = 0x1A1B1B;
constexpr COLORREF kVolumeColour = 0xBD7724;
constexpr UINT kZoomCursor = 318;
// The largest WORD, the type the media player's volume is cast to.
constexpr int kMaxVolume = 65535;
constexpr UINT kPositionPeriodMs = 1000;
constexpr UINT kConversionPeriodMs = 100;
constexpr int kSlowRestoreCalls = 4;

CVelaMPlayer* Player()
{
    return CVelaMPlayer::Instance(true);
}

bool EndsWith(const std::wstring& text, const wchar_t* end)
{
    const std::size_t length = std::wcslen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// Decides between showing a still picture and playing; the match is exact, so ".BMP" does not
// count.
bool IsPicture(const std::wstring& path)
{
    return EndsWith(path, L".bmp");
}

// A partner exists when it opens for reading.
bool Readable(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

// Talk kinds are driven through one audio player alone, other kinds through the media player's
// port with both audio files beside it.
bool IsTalkKind(int kind)
{
    return kind == kLocalKindTalkSaid || kind == kLocalKindTalkHeard;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void CLocalFileSearchDlg::InitPlayer()
{
    // Playing, stopping and setting the sound use both audio players without a null test, so this
    // has to run before any of them.
    srcPlayer = NewKPAutioPlayer();
    desPlayer = NewKPAutioPlayer();
    CVelaMPlayer::Instance(true);
}

void CLocalFileSearchDlg::InitGrid()
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    long ignored = 0;
    grid.InvokeHelper(panelux::kGridInit, DISPATCH_METHOD, VT_I4, &ignored, VTS_BSTR, L"");
    grid.InvokeHelper(panelux::kGridSetOwner, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                      panelux::GridOwnerValue(this));
    BOOL done = FALSE;
    // A single pane, made current as window 0; PaneWindowId asks for that same index.
    grid.InvokeHelper(panelux::kGridSetSplitCount, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, 1L);
    grid.SetWindowPos(nullptr, 302, 5, 705, 528, SWP_NOZORDER | SWP_NOACTIVATE);
    grid.InvokeHelper(panelux::kGridSetCurrentWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, 0L);
    grid.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
}

std::int32_t CLocalFileSearchDlg::PaneWindowId()
{
    return static_cast<std::int32_t>(panelux::GridPaneWindow(grid, 0));
}

void CLocalFileSearchDlg::MarkPane(bool busy)
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    grid.InvokeHelper(panelux::kGridSetWindowStatus, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4 VTS_I4 VTS_BOOL,
                      static_cast<long>(PaneWindowId()), 1L, 0L, static_cast<BOOL>(busy));
}

// The modes used by the callers are 0 when multi is switched off, 2 for multi while not paused,
// and 1 when a pause comes with multi on.
void CLocalFileSearchDlg::SetZoomMode(long mode)
{
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridSetZoomMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, mode);
}

void CLocalFileSearchDlg::ClosePort()
{
    if (port < 0)
        return;
    // The zoom host may still draw the region of this port.
    if (zoomHost.GetSafeHwnd() != nullptr && zoomHost.Port() == port && zoomHost.IsWindowVisible())
        zoomHost.ShowWindow(SW_HIDE);
    // Hiding the zoom host makes it send its region's end to this port, so the port must still
    // exist until then. The -1 at the end makes a second call return at once.
    CVelaMPlayer* player = Player();
    player->StopPlay(port);
    player->CloseFile(port);
    player->DelVelaDChannel(port);
    port = -1;
}

// Callers pass row 2 for a playing recording, 3 when nothing plays, 4 for a pause, 5 for a playing
// talk file, 6 for a picture and 7 for frame steps. The table also reads speedStep, playState and
// playKind, so set those before calling.
void CLocalFileSearchDlg::UpdateButtons(int row)
{
    buttonRow = row;
    buttonStates = LocalButtonRow(row, speedStep, playState, playKind);
    const struct {
        CWnd* control;
        LocalPlayerButton column;
    } controls[] = {
        {&skin.playButton, kLfButtonPlay},           {&skin.playAllButton, kLfButtonPlay},
        {&skin.stopButton, kLfButtonStop},           {&skin.pauseButton, kLfButtonPause},
        {&skin.fastButton, kLfButtonFast},           {&skin.slowButton, kLfButtonSlow},
        {&skin.frameBackButton, kLfButtonFrameBack}, {&skin.frameForwardButton, kLfButtonFrameForward},
        {&skin.snapshotButton, kLfButtonSnapshot},   {&skin.playSlider, kLfButtonSlider},
    };
    for (const auto& control : controls)
        if (control.control->GetSafeHwnd() != nullptr)
            control.control->EnableWindow(buttonStates[static_cast<std::size_t>(control.column)] ? TRUE : FALSE);
}

// With clearText the area is emptied and a grid hidden by ShowPicture comes back; without it only
// the colour is restored.
void CLocalFileSearchDlg::RestorePictureArea(bool clearText)
{
    skin.pictureArea.backColor = skin.pictureBackColour;
    if (clearText)
        skin.pictureArea.SetText(L"");
    if (clearText && grid.GetSafeHwnd() != nullptr && !grid.IsWindowVisible())
        grid.ShowWindow(SW_SHOW);
    if (skin.pictureArea.GetSafeHwnd() != nullptr)
        skin.pictureArea.Invalidate(FALSE);
}

void CLocalFileSearchDlg::SetSliderPosition(int position)
{
    if (skin.playSlider.position == position)
        return;
    // Without a window the value is kept in the field, so SliderPosition and the comparison above
    // have something to work with.
    if (skin.playSlider.GetSafeHwnd() != nullptr)
        skin.playSlider.SetPos(position);
    else
        skin.playSlider.position = position;
}

// ---------------------------------------------------------------------------------------------
// Sound

void CLocalFileSearchDlg::AudioPlay(bool said, bool heard)
{
    // Sound starts at the slider's whole percent, which is how it rejoins the picture after a
    // pause or a change of speed. The "said" side is srcPlayer, the "heard" side desPlayer, and a
    // side without a loaded file is skipped.
    const int from = SliderPosition();
    if (said && srcLoaded)
        srcPlayer->Play(from);
    if (heard && desLoaded)
        desPlayer->Play(from);
}

void CLocalFileSearchDlg::AudioPause(bool said, bool heard)
{
    if (heard && desLoaded)
        desPlayer->Pause();
    if (said && srcLoaded)
        srcPlayer->Pause();
}

void CLocalFileSearchDlg::ApplySound()
{
    CVelaMPlayer* player = Player();
    // Muting leaves the volume field alone, so switching mute off brings back the level chosen
    // before, or one clicked meanwhile.
    if (mute) {
        player->StopSoundShare(port);
        desPlayer->SetVolume(0);
        srcPlayer->SetVolume(0);
        return;
    }
    player->PlaySoundShare(port);
    player->SetVolume(port, static_cast<WORD>(volume));
    srcPlayer->SetVolume(volume);
    desPlayer->SetVolume(volume);
}

void CLocalFileSearchDlg::OnMute()
{
    mute = !mute;
    skin.muteButton.checked = mute;
    if (skin.muteButton.GetSafeHwnd() != nullptr)
        skin.muteButton.Invalidate(FALSE);
    ApplySound();
}

void CLocalFileSearchDlg::RepaintVolume()
{
    // Only the bar is invalidated; OnPaint draws the background again first, which removes blocks
    // beyond a lowered volume.
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&kVolumeRect, FALSE);
}

void CLocalFileSearchDlg::OnPaint()
{
    CPaintDC paint(this);
    if (skin.backgroundUp != nullptr) {
        skin.DrawBackground(&paint);
    } else {
        CRect client;
        GetClientRect(&client);
        FillRect(paint.GetSafeHdc(), &client, darkBrush);
    }
    const RECT& bar = kVolumeRect;
    // With a bar 100 pixels wide and a volume of 32768 the reach is 50: blocks of 5 pixels start
    // at 0, 6 and so on up to 48, and the last is cut to end at 50.
    const int reach = static_cast<int>(static_cast<long long>(volume) * (bar.right - bar.left) / kMaxVolume);
    for (int x = 0; x < reach; x += 6) {
        const RECT block{bar.left + x, bar.top, bar.left + std::min(x + 5, reach), bar.bottom};
        paint.FillSolidRect(&block, kVolumeColour);
    }
}

void CLocalFileSearchDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    const RECT& bar = kVolumeRect;
    if (PtInRect(&bar, point)) {
        // The left edge gives 0. PtInRect leaves out the right edge, so on a bar 100 pixels wide
        // the last pixel gives 99 * 65535 / 100 = 64879. While mute is on the new level is stored
        // but stays silent.
        volume = static_cast<int>(static_cast<long long>(point.x - bar.left) * kMaxVolume / (bar.right - bar.left));
        ApplySound();
        RepaintVolume();
        return;
    }
    // The operator drags the module by its page.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

// ---------------------------------------------------------------------------------------------
// Playing a file

void CLocalFileSearchDlg::PlayFile(const std::wstring& path)
{
    // Whatever played before is taken down first, so each early return below leaves no port open
    // and no audio file marked as loaded.
    MarkPane(false);
    ClosePort();
    desPlayer->Stop();
    srcPlayer->Stop();
    srcLoaded = desLoaded = false;
    RestorePictureArea(false);

    std::int32_t recordKind = 0;
    // The content of the file decides between talk and recording, not its extension.
    const int tail = ReadRecordTail(path, recordKind);
    // Files without a tail of ours play as the default kind, never as the previous file's.
    playKind = PlayKindOfTail(tail, recordKind);
    const auto type = static_cast<VelaPlay_Dev_Type>(PlayerTypeOfRecordKind(playKind));
    if (tail == kTailUnreadable) {
        playState = kLocalPlayNone;
        ShowMessage(T(L"Open file failed!"));
        UpdateButtons(3);
        return;
    }
    const bool talk = tail == kTailTalkSaid || tail == kTailTalkHeard;
    if (talk) {
        // Set before the audio file is opened; if its player refuses it, the block near the end
        // takes state, message and buttons back.
        playState = kLocalPlayPlaying;
        ShowMessage(T(L"Play file as voice talk!"));
        UpdateButtons(5);
    }
    // The last four characters are taken as the extension: "call.dat" leads to "call.des" and
    // "call.src". A path of four characters or fewer has no partners, since Readable refuses an
    // empty name. For a talk file named "call.src" the second name is the file itself.
    const std::wstring base = path.size() > 4 ? path.substr(0, path.size() - 4) : std::wstring();
    const std::wstring heard = base.empty() ? std::wstring() : base + L".des";
    const std::wstring said = base.empty() ? std::wstring() : base + L".src";

    if (!talk) {
        if (grid.GetSafeHwnd() != nullptr && !grid.IsWindowVisible())
            grid.ShowWindow(SW_SHOW);
        skin.pictureArea.backColor = kVideoBack;
        if (skin.pictureArea.GetSafeHwnd() != nullptr)
            skin.pictureArea.Invalidate(FALSE);
        CVelaMPlayer* player = Player();
        port = player->CreateVelaDChannel(type, nullptr, nullptr, 0);
        const std::string bytes = RequestPath(CString(path.c_str()));
        // A file that is no recording of ours does not open: it is said, not played as nothing.
        if (port >= 0 &&
            (bytes.empty() || !player->OpenFile(port, bytes.c_str(), nullptr, nullptr, nullptr, nullptr))) {
            player->DelVelaDChannel(port);
            port = -1;
        }
        // Reached both when no channel could be made and when the file did not open; the channel
        // of the latter is already deleted.
        if (port < 0) {
            playState = kLocalPlayNone;
            RestorePictureArea(false);
            ShowMessage(T(L"Open file failed!"));
            UpdateButtons(3);
            return;
        }
        // Set only for a recording that opened, because CaptureSnapshot builds the picture's name
        // from it.
        currentFile = path;
        if (player->StartPlay(port, WindowFromId(PaneWindowId())))
            MarkPane(true);
        frameMarker = 0;
        playState = kLocalPlayPlaying;
        UpdateButtons(2);
    }

    // For a recording both sound files are optional: one that is absent or refused leaves its flag
    // false and the picture plays without it. Open answers 0 on success.
    if (Readable(heard)) {
        const std::string bytes = RequestPath(CString(heard.c_str()));
        desLoaded = !bytes.empty() && desPlayer->Open(bytes.c_str()) == 0;
        if (desLoaded)
            desPlayer->Play(0);
    }
    if (Readable(said)) {
        const std::string bytes = RequestPath(CString(said.c_str()));
        srcLoaded = !bytes.empty() && srcPlayer->Open(bytes.c_str()) == 0;
        if (srcLoaded)
            srcPlayer->Play(0);
    }
    // A talk file its own player refuses plays nothing, and says so.
    if (talk && !(tail == kTailTalkSaid ? srcLoaded : desLoaded)) {
        desPlayer->Stop();
        srcPlayer->Stop();
        srcLoaded = desLoaded = false;
        playState = kLocalPlayNone;
        ShowMessage(T(L"Open file failed!"));
        UpdateButtons(3);
        return;
    }
    playState = kLocalPlayPlaying;
    if (multi)
        SetZoomMode(2);
    // Comes last so that the volume or mute reaches the port and the audio files just opened.
    ApplySound();
}

void CLocalFileSearchDlg::ShowPicture(const std::wstring& path)
{
    // Closes whatever plays and also clears playAll, so a play-all run ends at the first picture
    // it meets. It brings the grid back too, which is why the grid is hidden only after the image
    // has loaded.
    OnStop();
    if (!skin.pictureArea.LoadImageFile(CString(path.c_str()))) {
        // The area keeps what it showed.
        ShowMessage(T(L"Open file failed!"));
        return;
    }
    // The picture area lies under the grid's pane: the grid steps aside while a picture shows.
    if (grid.GetSafeHwnd() != nullptr)
        grid.ShowWindow(SW_HIDE);
    UpdateButtons(6);
}

void CLocalFileSearchDlg::StartPath(const std::wstring& path)
{
    ShowMessage(T(L"start play"));
    if (IsPicture(path)) {
        ShowPicture(path);
        return;
    }
    skin.pictureArea.SetText(L"");
    PlayFile(path);
}

int CLocalFileSearchDlg::FirstSelectedRow()
{
    return resultList.GetNextItem(-1, LVNI_SELECTED);
}

void CLocalFileSearchDlg::PlayRow(int row)
{
    // Negative when nothing is selected or when the double click hit no item.
    if (row < 0)
        return;
    // The item's data, not its row number, is the key into resultStore.
    const auto found = resultStore.find(static_cast<int>(resultList.GetItemData(row)));
    if (found == resultStore.end())
        return;
    const std::wstring path = found->second;
    StartPath(path);
    // Choosing a single file ends a play-all run, so the end of this file does not start another.
    playAll = 0;
}

void CLocalFileSearchDlg::OnListDblClk(NMHDR* notify, LRESULT* result)
{
    *result = 0;
    PlayRow(reinterpret_cast<NMITEMACTIVATE*>(notify)->iItem);
}

// ---------------------------------------------------------------------------------------------
// The buttons

void CLocalFileSearchDlg::OnPlay()
{
    CVelaMPlayer* player = Player();
    // The button resumes a paused file, returns a playing one to normal speed, and otherwise
    // starts the first selected row.
    if (playState == kLocalPlayPaused) {
        if (playKind == kLocalKindTalkSaid)
            AudioPlay(true, false);
        else if (playKind == kLocalKindTalkHeard)
            AudioPlay(false, true);
        else {
            // The second argument 0 resumes the port; OnPause passes 1 to hold it.
            player->Pause(port, 0);
            AudioPlay(true, true);
        }
        playState = kLocalPlayPlaying;
        if (multi)
            SetZoomMode(2);
        UpdateButtons(IsTalkKind(playKind) ? 5 : 2);
        return;
    }
    if (playState == kLocalPlayPlaying) {
        if (playKind == kLocalKindTalkSaid)
            AudioPlay(true, false);
        else if (playKind == kLocalKindTalkHeard)
            AudioPlay(false, true);
        else {
            // Back to normal speed, also out of frame steps.
            if (player->StartPlay(port, WindowFromId(PaneWindowId())))
                MarkPane(true);
            AudioPlay(true, true);
        }
        // Both are cleared before UpdateButtons, whose table depends on speedStep, and the status
        // line then shows normal speed again.
        speedStep = 0;
        frameMarker = 0;
        UpdateButtons(IsTalkKind(playKind) ? 5 : 2);
        return;
    }
    const int row = FirstSelectedRow();
    if (row < 0) {
        ShowMessage(T(L"Select file first!"));
        return;
    }
    speedStep = 0;
    PlayRow(row);
}

void CLocalFileSearchDlg::OnPause()
{
    if (playState != kLocalPlayPlaying)
        return;
    if (playKind == kLocalKindTalkSaid)
        AudioPause(true, false);
    else if (playKind == kLocalKindTalkHeard)
        AudioPause(false, true);
    else {
        Player()->Pause(port, 1);
        AudioPause(true, true);
    }
    playState = kLocalPlayPaused;
    if (multi)
        SetZoomMode(1);
    // Needs the paused state set above, as the table reads it.
    UpdateButtons(4);
}

void CLocalFileSearchDlg::OnStop()
{
    // Usable in any state, since ClosePort returns at once without a port. ShowPicture relies on
    // this.
    MarkPane(false);
    ClosePort();
    RestorePictureArea(true);
    ShowMessage(T(L"Stop"));
    playState = kLocalPlayStopped;
    if (multi)
        SetZoomMode(2);
    speedStep = 0;
    // The slider has to go back to 0 because AudioPlay takes its starting point from it.
    SetSliderPosition(0);
    desPlayer->Stop();
    srcPlayer->Stop();
    srcLoaded = desLoaded = false;
    // Keeps a stopped run from going on to the next row.
    playAll = 0;
    UpdateButtons(3);
}

void CLocalFileSearchDlg::OnFast()
{
    StepSpeed(&CVelaMPlayer::Fast);
}

void CLocalFileSearchDlg::OnSlow()
{
    StepSpeed(&CVelaMPlayer::Slow);
}

void CLocalFileSearchDlg::StepSpeed(BOOL (CVelaMPlayer::*step)(long, int*))
{
    // Only an open recording has speeds and frames (the buttons are off otherwise).
    if (port < 0)
        return;
    (Player()->*step)(port, &speedStep);
    // The player writes the new step into speedStep, and 0 is normal speed. Sound plays only
    // there: Slow at step 1 brings the step to 0 and the audio rejoins at the slider, while any
    // other step pauses it.
    if (speedStep == 0)
        AudioPlay(true, true);
    else
        AudioPause(true, true);
    // A speed change also takes a paused file out of the paused state.
    playState = kLocalPlayPlaying;
    UpdateButtons(2);
}

void CLocalFileSearchDlg::OnFrameBackward()
{
    if (port < 0)
        return;
    Player()->PlayOneByOneBack(port);
    // Marks single-frame mode for the speed text: -1 backward, 1 forward, 0 neither. Play and the
    // opening of a recording set it back to 0.
    frameMarker = -1;
    AudioPause(true, true);
    playState = kLocalPlayPlaying;
    UpdateButtons(7);
}

void CLocalFileSearchDlg::OnFrameForward()
{
    if (port < 0)
        return;
    Player()->PlayOneByOne(port);
    frameMarker = 1;
    // Sound cannot follow single frames; OnPlay starts it again from the slider.
    AudioPause(true, true);
    playState = kLocalPlayPlaying;
    UpdateButtons(7);
}

LRESULT CLocalFileSearchDlg::OnSliderMoved(WPARAM, LPARAM lParam)
{
    // Only what plays or pauses has a place to go to (the slider is off otherwise).
    if (HIWORD(lParam) != 0 || (playState != kLocalPlayPlaying && playState != kLocalPlayPaused))
        return 1;
    // The low word is a percentage, limited to 100 before use.
    const int position = std::clamp(static_cast<int>(LOWORD(lParam)), 0, 100);
    if (playKind == kLocalKindTalkSaid) {
        AudioPause(true, false);
        if (srcLoaded)
            srcPlayer->Play(position);
    } else if (playKind == kLocalKindTalkHeard) {
        AudioPause(false, true);
        if (desLoaded)
            desPlayer->Play(position);
    } else {
        AudioPause(true, true);
        // The port takes a fraction and the audio players take the percentage itself: 25 becomes
        // 0.25 here and stays 25 below.
        Player()->SetPlayPos(port, static_cast<float>(position) / 100.0f);
        if (desLoaded)
            desPlayer->Play(position);
        if (srcLoaded)
            srcPlayer->Play(position);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Timers, the status line and play-all

void CLocalFileSearchDlg::OnTimer(UINT_PTR id)
{
    if (id == kPositionTimer)
        OnPositionTimer();
    else if (id == kConversionTimer)
        OnConversionTimer();
    else
        CDialog::OnTimer(id);
}

std::wstring CLocalFileSearchDlg::BuildStatusText(int& position)
{
    position = 0;
    if (playState != kLocalPlayPlaying && playState != kLocalPlayPaused)
        return {};
    CVelaMPlayer* player = Player();
    // The fraction is cut to a whole percent, so 0.426 gives 42 and 0.999 gives 99.
    // OnPositionTimer therefore sees 100 only when the player reports the full length.
    position = static_cast<int>(player->GetPlayPos(port) * 100.0f);
    const DWORD played = player->GetPlayedTime(port);
    const DWORD total = player->GetFileTime(port);
    // Shown counting from one: frame number 0 appears as 1.
    const DWORD frame = player->GetCurrentFrameNum(port) + 1;
    const DWORD frames = player->GetFileTotalFrames(port);
    const std::wstring speed = LocalSpeedText(speedStep, frameMarker, [this](const wchar_t* key) { return T(key); });
    return LocalStatusText(speed, frame, frames, played, total);
}

void CLocalFileSearchDlg::OnPositionTimer()
{
    // Without a file the slider is held at 0 and the message line keeps its last text.
    if (playState == kLocalPlayNone || playState == kLocalPlayStopped) {
        SetSliderPosition(0);
        return;
    }
    if (IsTalkKind(playKind)) {
        ShowMessage(T(L"Play Audio file"));
        // A talk file has no port, so its progress comes from the audio player of its own side.
        IKPAutioPlayer* audio = playKind == kLocalKindTalkSaid ? srcPlayer : desPlayer;
        const int progress = audio->GetProgress();
        if (progress == 100) {
            ShowMessage(T(L"File is end!"));
            // The state changes before EndOfFile, because UpdateButtons reads it and
            // PlayNextInList may already set it to playing for the next file. Nothing may touch
            // the state after that call.
            playState = kLocalPlayStopped;
            audio->Stop();
            EndOfFile();
            return;
        }
        SetSliderPosition(std::clamp(progress, 0, 100));
        return;
    }
    int position = 0;
    const std::wstring status = BuildStatusText(position);
    ShowMessage(status);
    SetSliderPosition(std::clamp(position, 0, 100));
    // The port stays open at the end of a recording; the next PlayFile or OnStop closes it.
    if (position >= 100) {
        playState = kLocalPlayStopped;
        RestorePictureArea(false);
        ShowMessage(T(L"File is end!"));
        EndOfFile();
    }
}

void CLocalFileSearchDlg::EndOfFile()
{
    SetSliderPosition(0);
    UpdateButtons(3);
    // Last, since a file started here sets its own button row, which row 3 would otherwise
    // overwrite.
    PlayNextInList();
}

void CLocalFileSearchDlg::OnPlayAll()
{
    int row = FirstSelectedRow();
    if (row < 0) {
        if (resultList.GetItemCount() == 0) {
            ShowMessage(T(L"Select file first!"));
            return;
        }
        // With nothing selected the run starts at the top of the list.
        row = 0;
    }
    const auto found = resultStore.find(static_cast<int>(resultList.GetItemData(row)));
    if (found == resultStore.end())
        return;
    const std::wstring path = found->second;
    speedStep = 0;
    ShowMessage(T(L"start play"));
    // A picture is shown alone, before playAll is set, so no run starts from it.
    if (IsPicture(path)) {
        ShowPicture(path);
        return;
    }
    skin.pictureArea.SetText(L"");
    playAll = 1;
    // The row now playing; PlayNextInList adds one to it before each further file.
    playAllRow = row;
    PlayFile(path);
}

void CLocalFileSearchDlg::PlayNextInList()
{
    if (!playAll)
        return;
    // Clears every selected row, so that afterwards only the row now playing is marked.
    for (int row = resultList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = resultList.GetNextItem(row, LVNI_SELECTED))
        resultList.SetItemState(row, 0, LVIS_SELECTED);
    const int row = ++playAllRow;
    // In a list of 4 items the run ends after row 3, when the counter reaches 4.
    if (row >= resultList.GetItemCount())
        return;
    const auto found = resultStore.find(static_cast<int>(resultList.GetItemData(row)));
    if (found == resultStore.end())
        return;
    const std::wstring path = found->second;
    resultList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    ShowMessage(T(L"start play"));
    if (IsPicture(path)) {
        ShowPicture(path);
        return;
    }
    // Saved because the new port opens at normal speed and speedStep has to match it before
    // PlayFile sets the buttons.
    const int keptStep = speedStep;
    speedStep = 0;
    PlayFile(path);
    // A file that failed to open and a talk file both have no port, so there is no speed to
    // restore.
    if (port < 0 || keptStep == 0)
        return;
    // The next file plays at the speed the last one had; each call moves one step, and the
    // steps end at four either way.
    CVelaMPlayer* player = Player();
    for (int call = 0; call < kSlowRestoreCalls && speedStep != keptStep; ++call) {
        int step = speedStep;
        // A positive step is fast, a negative one slow. With a kept step of 2, Fast is called
        // twice, 0 to 1 to 2, and the loop ends; a refused call ends it at the step reached so
        // far.
        const BOOL moved = keptStep > 0 ? player->Fast(port, &step) : player->Slow(port, &step);
        speedStep = step;
        if (!moved)
            break;
    }
    // The same rule as in StepSpeed: away from normal speed the sound is paused.
    if (speedStep != 0)
        AudioPause(true, true);
    UpdateButtons(2);
}

// ---------------------------------------------------------------------------------------------
// Snapshots and files

bool CLocalFileSearchDlg::CaptureSnapshot()
{
    if (playState != kLocalPlayPlaying && playState != kLocalPlayPaused)
        return false;
    // One reading of the clock serves both the day folder and the file name, so they agree even at
    // midnight.
    const std::time_t now = PlatformTime();
    std::tm local{};
    if (!PlatformLocalTime(now, &local))
        return false;
    CString folder;
    if (!PreparePlaybackDayFolder(host.PictureFolder(), host.UserName(), now, folder))
        return false;
    std::wstring name;
    if (!LocalSnapshotName(currentFile, local, name))
        return false;
    const std::string bytes = RequestPath(folder + L"\\" + name.c_str());
    return !bytes.empty() && Player()->CapturePicture(port, bytes.c_str(), VELA_PIC_BMP) != 0;
}

void CLocalFileSearchDlg::OnSnapshot()
{
    // A kind that cannot be captured gets its own message, apart from a capture that was tried and
    // failed.
    if (!CanSnapshotPlayKind(playKind)) {
        ShowMessage(T(L"Can't Snap shot!"));
        return;
    }
    ShowMessage(T(CaptureSnapshot() ? L"Success to Snap shot!" : L"Fail to Snap shot!"));
}

void CLocalFileSearchDlg::OnOpenFile()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       L"All files(*.*)|*.*|VoiceTalkRecord Files(*.dat)|*.dat|Download Files (*.dad)|*.dad|"
                       L"LocalRecord Files (*.dav)|*.dav|Audio Files (*.src)|*.src|Audio Files (*.des)|*.des||",
                       nullptr);
    // Kept in a local because the dialog only borrows the pointer, which has to stay valid until
    // DoModal returns.
    const CString folder = host.ProgramFolder();
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring path = dialog.GetPathName().GetString();
    if (path.empty())
        return;
    StartPath(path);
}

// ---------------------------------------------------------------------------------------------
// Multi: region zoom through the zoom host

void CLocalFileSearchDlg::OnMulti()
{
    if (multi) {
        SetZoomMode(0);
        skin.multiButton.checked = 0;
        multi = 0;
        // Hiding the zoom window also ends its region and makes it forget the source pane.
        if (zoomHost.GetSafeHwnd() != nullptr && zoomHost.IsWindowVisible())
            zoomHost.ShowWindow(SW_HIDE);
    } else {
        // With a paused file the mode is left as it is; OnPlay sets 2 when the file resumes.
        if (playState != kLocalPlayPaused)
            SetZoomMode(2);
        skin.multiButton.checked = 1;
        multi = 1;
    }
    if (skin.multiButton.GetSafeHwnd() != nullptr)
        skin.multiButton.Invalidate(FALSE);
    // Sent by hand so that the cursor changes at once, without waiting for the mouse to move.
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

BOOL CLocalFileSearchDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (multi) {
        if (HWND pane = WindowFromId(PaneWindowId())) {
            POINT cursor{};
            RECT area{};
            ::GetCursorPos(&cursor);
            ::GetWindowRect(pane, &area);
            if (PtInRect(&area, cursor)) {
                // The system's cross stands in when the program's own cursor cannot be loaded.
                HCURSOR own = ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kZoomCursor));
                ::SetCursor(own != nullptr ? own : ::LoadCursorW(nullptr, IDC_CROSS));
                return TRUE;
            }
        }
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CLocalFileSearchDlg::OnZoomRectangle(long pane, long left, long top, long right, long bottom, short)
{
    // Equal edges mean a click without a drag, which has no area to magnify.
    if (pane == -1 || !multi || left == right || top == bottom || playState != kLocalPlayPlaying)
        return;
    if (playKind != 1 && playKind != 2 && playKind != 8)
        return;
    // The drag may run in any direction: from (200, 150) to (100, 50) it becomes left 100, top 50,
    // right 200, bottom 150.
    const RECT rect{static_cast<LONG>(std::min(left, right)), static_cast<LONG>(std::min(top, bottom)),
                    static_cast<LONG>(std::max(left, right)), static_cast<LONG>(std::max(top, bottom))};
    const std::int32_t source = PaneWindowId();
    // Only the centre is turned into screen coordinates; the rectangle stays in the pane's client
    // pixels, as StartZoom expects. The cursor is moved to the centre because later mouse moves
    // place the region around it.
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(WindowFromId(source), &centre);
    ::SetCursorPos(centre.x, centre.y);
    if (zoomHost.GetSafeHwnd() != nullptr)
        zoomHost.StartZoom(port, rect.right - rect.left, rect.bottom - rect.top, source, centre, rect);
}

// ---------------------------------------------------------------------------------------------
// Conversion to AVI

void CLocalFileSearchDlg::OnToAvi()
{
    // While an AVI is being written the button does nothing; before the first picture has started
    // the writer, more files can still be queued.
    if (conversion.Started())
        return;
    if (resultList.GetSelectedCount() == 0) {
        ShowMessage(T(L"Select file first!"));
        return;
    }
    std::vector<std::wstring> paths;
    // Goes from the bottom up, so with rows 1 and 4 selected row 4 is converted first.
    for (int row = resultList.GetItemCount() - 1; row >= 0; --row) {
        if ((resultList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        const auto found = resultStore.find(static_cast<int>(resultList.GetItemData(row)));
        if (found != resultStore.end() && !CLocalAviConversion::TargetOf(found->second).empty())
            paths.push_back(found->second);
    }
    conversion.Queue(paths);
    // The feed's timer runs only while files wait or convert.
    if (conversion.Busy())
        SetTimer(kConversionTimer, kConversionPeriodMs, nullptr);
}

void CLocalFileSearchDlg::OnConversionTimer()
{
    // Tick comes before the Busy test, as it may finish the last file, and the timer then stops in
    // this same call.
    const int percent = conversion.Tick();
    if (!conversion.Busy())
        KillTimer(kConversionTimer);
    // No block was read in this tick, so the last percentage stays on the message line.
    if (percent < 0)
        return;
    wchar_t text[128] = {};
    swprintf(text, std::size(text), T(L"Convert avi process %d").c_str(), percent);
    ShowMessage(text);
}
