/*
 * Turns what the operator does on the video grid into actions: selecting a pane, aiming or zooming
 * a camera, showing the pane's tool bar or menu, and closing panes. Clicks and right clicks first
 * go through FollowGridSelection, which brings the key pad, PTZ panel, device tree and device list
 * into line with the pane. The tool bar and menus read their states afresh from the grid, the talk
 * state, the organization cache and the core. Closing a pane resets its display at once, while its
 * streams are closed by steps queued on the task runner.
 */
#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "UserRights.h"
#include "devices/DeviceState.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/PtzControlDlg.h"
#include "devices/RemoteDlg.h"
#include "live/TaskRunner.h"
#include "model/OrganizationCache.h"

#include <cstring>
#include <algorithm>
#include <map>
#include "video/VideoSurface.h"

namespace {

// Keys of the pane menu's items by position; separators keep their place.
constexpr const wchar_t* kPaneMenuKeys[] = {L"Window:", nullptr,       L"CloseCurrentWnd", L"CloseAllWindow",
                                            nullptr,    L"Audio",      L"Start Record",    L"CatchPIC",
                                            L"Color",   L"StartVoiceTalk", nullptr,        L"SaveToTask",
                                            L"MapToVMS"};

// The grid tells a rectangle drawn on a pane in its picture's pixels; the picture lies below a
// caption band at the pane's top and above one at its bottom (the settings' places 0 and 3, 1 and
// 4), under one in the middle. How far down the picture starts, and how high it is.
struct PicturePlace {
    long top = 0;
    long height = 0;
};

// For a pane 300 high with a band of 20, position 0 or 3 gives top 20 and height 280, position 1
// or 4 gives top 0 and height 280, and position 2 gives top 0 and height 300. Missing settings
// count as position 0.
PicturePlace PictureOfPane(CPaneluxctrl1& grid, const LocalSettings* settings, int windowId)
{
    RECT client{};
    ::GetClientRect(WindowFromId(windowId), &client);
    PicturePlace place{0, client.bottom};
    const long band = grid.GetCaptionHeight(windowId);
    const int position = settings == nullptr ? 0 : settings->osdPosition;
    if (band <= 0 || position == 2)
        return place;
    place.height = std::max(0L, place.height - band);
    if (position == 0 || position == 3)
        place.top = band;
    return place;
}

}  // namespace

// Gives the offset of the rectangle's centre from the pane's centre, scaled so that a full pane
// width or height is 16384, and in z how many times the rectangle fits into the pane by area. In a
// pane of 400 by 300, the rectangle 250,100 to 350,200 has its centre at 300,150: x is 100 * 16384
// / 400 = 4096, y is 0 and z is 120000 / 10000 = 12, or -12 with a nonzero flag. On false the
// three outputs are left untouched.
bool ComputePtzPosition(const RECT& pane, long x1, long y1, long x2, long y2, short flag, int& x, int& y, int& z)
{
    const long width = pane.right - pane.left;
    const long height = pane.bottom - pane.top;
    // A pane without a size has no centre to aim at.
    if (width <= 0 || height <= 0)
        return false;
    // Multiplied before dividing, because the integer quotient of offset and width would be 0 for
    // points inside the pane.
    x = static_cast<int>(((x1 + x2) / 2 - (pane.left + pane.right) / 2) * 16384 / width);
    y = static_cast<int>(((y1 + y2) / 2 - (pane.top + pane.bottom) / 2) * 16384 / height);
    // A click or a flat line has no area to divide by, so it moves the centre with a zoom of 0.
    if (x1 == x2 || y1 == y2) {
        z = 0;
    } else {
        z = static_cast<int>(width * height / ((x1 - x2) * (y1 - y2)));
        if ((flag & 0xFFFF) != 0)
            z = -z;
    }
    return true;
}

void CManageDlg::UpdateRemoteKeys()
{
    if (remoteKeypad != nullptr)
        remoteKeypad->UpdateKeysEnabled();
}

void CManageDlg::FollowSelectedPaneForPtz()
{
    if (ptzPanel != nullptr)
        ptzPanel->OnSelectedWindowChanged(0);
}

void CManageDlg::FollowGridSelection(char (&deviceId)[32], int& channel)
{
    // The grid's selection is taken over first; the key pad, the PTZ panel and the channel lookup
    // below follow it.
    screenDivision.TakeGridSelection();
    UpdateRemoteKeys();
    FollowSelectedPaneForPtz();
    GetWindowChannel(GetSelectedWindow(), deviceId, &channel);
    // With a channel below 0 the tree and the device list keep the row they have.
    if (deviceTree != nullptr && channel >= 0)
        deviceTree->SelectChannelItem(deviceId, channel);
    if (deviceStateWindow != nullptr && channel >= 0)
        deviceStateWindow->SelectDeviceRow(deviceId);
}

void CManageDlg::OnGridClick()
{
    char deviceId[32] = {};
    int channel = -1;
    FollowGridSelection(deviceId, channel);
    // Told even when the channel is below 0, unlike the tree and the device list.
    ShowSelectedPaneDevice(deviceId);
}

void CManageDlg::OnGridDblClick()
{
    screenDivision.ToggleEnlargedPane();
}

void CManageDlg::OnGridMouseMove(short pane, short, long x, long y)
{
    if (fullScreen.IsLayout()) {
        ShowBottomToolAtCursor();
        ShowRightToolAtCursor();
    }
    FollowPaneToolBar(pane, x, y);
}

void CManageDlg::FollowPaneToolBar(short pane, long x, long y)
{
    if (windowToolBar.GetSafeHwnd() == nullptr)
        return;
    // A negative pane becomes window 0, which hides the tool bar below.
    const int windowId = pane >= 0 ? grid.GetWindowHandle(pane) : 0;
    const bool enabled = settings == nullptr || settings->windowToolbar == L"1";
    // The bar belongs to the selected pane alone, and needs live streams there and the setting
    // switched on; missing settings count as on.
    if (pane != GetSelectedWindow() || windowId == 0 || !enabled ||
        !HasWindowStreams(context.OrganizationCache(), windowId)) {
        windowToolBar.ShowWindow(SW_HIDE);
        return;
    }
    const HWND paneWindow = WindowFromId(windowId);
    RECT paneRect{};
    ::GetWindowRect(paneWindow, &paneRect);
    int top = paneRect.top + 1;
    // Below the pane's caption band when the band is drawn at the top (top left or top right).
    const long captionHeight = grid.GetCaptionHeight(windowId);
    const bool captionAtTop = settings == nullptr || settings->osdPosition == 0 || settings->osdPosition == 3;
    if (captionHeight != -1 && captionAtTop)
        top += captionHeight;
    // In screen coordinates: a pane at 100,50 with a caption of 20 at its top gets its band at
    // 101,71. The mouse position comes relative to the pane and is converted before the test.
    const RECT band{paneRect.left + 1, top, paneRect.left + 1 + kToolBarWidth, top + kToolBarHeight};
    POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
    ::ClientToScreen(paneWindow, &point);
    if (!::PtInRect(&band, point)) {
        windowToolBar.ShowWindow(SW_HIDE);
        return;
    }
    // Further moves inside the band end here, so the button states are read when the bar appears,
    // not at each mouse move.
    if (windowToolBar.IsWindowVisible())
        return;
    UpdateWindowToolBar();
    windowToolBar.SetWindowPos(&CWnd::wndTop, band.left, band.top, kToolBarWidth, kToolBarHeight, SWP_SHOWWINDOW);
}

// Each of the three states handed over is 1 for running, 0 for off and -1 for unavailable.
void CManageDlg::UpdateWindowToolBar()
{
    if (windowToolBar.GetSafeHwnd() == nullptr)
        return;
    char deviceId[32] = {};
    int channel = -1;
    GetWindowChannel(GetSelectedWindow(), deviceId, &channel);
    int talking = 0;
    // A talk being opened blocks the button whichever pane is selected. A running talk is matched
    // by device and not by channel, so it shows as on for other channels of the same device too.
    if (talk.state == kTalkOpening || (channel >= 0 && !MayTalkTo(deviceId)))
        talking = -1;
    else if (channel >= 0 && talk.state == kTalkTalking && std::strncmp(talk.deviceId, deviceId, 32) == 0)
        talking = 1;
    const int recording =
        channel >= 0 && context.OrganizationCache().IsChannelRecording(channel, deviceId) != 0 ? 1 : 0;
    // The face button is latched while detection runs on the pane's channel; a pane of a running
    // task offers none.
    int face = 0;
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    if (grid.GetWindowState(windowId) == 2)
        face = -1;
    else if (ICorvex* corvex = context.Corvex();
             corvex != nullptr && channel >= 0 && corvex->GetWindowChannelFlag(deviceId, channel, windowId))
        face = 1;
    windowToolBar.SetButtonStates(talking, recording, face);
}

void CManageDlg::OnGridRightClick()
{
    ShowWindowMenu();
}

void CManageDlg::ShowWindowMenu()
{
    char deviceId[32] = {};
    int channel = -1;
    FollowGridSelection(deviceId, channel);
    POINT cursor{};
    GetCursorPos(&cursor);

    // What is filled in under hasVideo keeps the structure's initial values for a pane without
    // streams.
    tagPaneMenuState state;
    state.windowIndex = GetSelectedWindow();
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    menuWindowId = windowId;
    state.closeDisabled = grid.GetWindowState(windowId) == 2;
    state.hasVideo = HasStreams(windowId);
    if (state.hasVideo) {
        // The allRights setting opens task editing without the task right; the map item still asks
        // for its own right.
        const bool unlocked = settings != nullptr && settings->allRights;
        state.mayEditTasks = unlocked || UserMay(settings, 2);
        state.mayPlayback = CanPlaybackWindow(windowId);
        state.mayLocate = UserMay(settings, kRightMap) && IsWindowOnMap(windowId);
        // The map hands the decoders over in ascending order of their number.
        std::map<int, std::string> decoders;
        context.OrganizationCache().GetDecoderDevices(decoders);
        state.decoders.assign(decoders.begin(), decoders.end());
        state.ratioOn = grid.GetOriginalRatio(GetSelectedWindow()) != 0;
    }
    ICorvex* corvex = context.Corvex();
    // A record state of 2 or more counts as recording, the same limit UpdateRecordItems uses for
    // its text.
    state.recording = corvex != nullptr && channel >= 0 && corvex->GetRecordState(deviceId, channel, 1) >= 2;
    state.talkOn = channel >= 0 && talk.state == kTalkTalking && std::strncmp(talk.deviceId, deviceId, 32) == 0;
    // While a talk is being opened no other toggle goes out; without the talk right there is none.
    state.talkUnavailable = talk.state == kTalkOpening || (channel >= 0 && !MayTalkTo(deviceId));
    state.soundOn = channel >= 0 && context.IsSoundOpen(deviceId, channel, SOUND_LIVE);
    state.fullScreen = fullScreen.IsLayout();
    // Made at the first right click: it keeps nothing between two, each showing is told all.
    if (windowMenu.GetSafeHwnd() == nullptr &&
        !windowMenu.Create(this, programFolder.IsEmpty() ? GetModulePathInfo().folder : programFolder))
        return;
    windowMenu.ShowForPane(state, cursor);
}

COrganizationCache* CManageDlg::PaneMenuOrganization()
{
    return &context.OrganizationCache();
}

// An item and its _ON twin share one handler, which has to find out the current state itself. No
// window id is passed on: OnCloseWindow, for one, acts on the selected pane, which ShowWindowMenu
// took over before showing the menu.
void CManageDlg::OnPaneMenuCommand(UINT commandId)
{
    switch (commandId) {
    case IDC_MENU_CLOSE:
        OnCloseWindow();
        break;
    case IDC_MENU_SNAPSHOT:
        OnCatchPicture();
        break;
    case IDC_MENU_COLOR:
        OnVideoColor();
        break;
    case IDC_MENU_RECORD:
    case IDC_MENU_RECORD_ON:
        OnRecord();
        break;
    case IDC_MENU_TALK:
    case IDC_MENU_TALK_ON:
        OnVoiceTalk();
        break;
    case IDC_MENU_AUDIO:
        OnAudio();
        break;
    case IDC_MENU_RATIO:
    case IDC_MENU_RATIO_ON:
        ToggleOriginalRatio();
        break;
    case IDC_MENU_FULL:
    case IDC_MENU_FULL_ON:
        ToggleFullScreenWindow();
        break;
    case IDC_MENU_TASK:
        OnSaveToTask();
        break;
    case IDC_MENU_FAVORITE:
        SaveSelectedToFavorite();
        break;
    case IDC_MENU_PLAYBACK:
        PlaybackSelectedChannel();
        break;
    case IDC_MENU_MAP:
        LocateSelectedOnMap();
        break;
    default:
        break;
    }
}

void CManageDlg::OnGridPanesSwapped(long, long)
{
    // A swap would send the kept TV-wall layout again, but a send reaches only outputs with a
    // matrix channel, and nothing gives an output one: there is never anything to send.
}

// With regionZoom set the rectangle enlarges the picture by ZoomRegion; otherwise it is turned
// into a camera movement and handed to onPtzPosition, if one is set.
void CManageDlg::OnGridRegionSelected(long pane, long x1, long y1, long x2, long y2, short flag)
{
    if (pane == -1) {
        MessageBox(Translate(L"please select a monitor wnd first !"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
        return;
    }
    if (regionZoom) {
        ZoomRegion(pane, x1, y1, x2, y2);
        return;
    }
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    if (!HasStreams(windowId) || !onPtzPosition)
        return;
    RECT rect{};
    ::GetClientRect(WindowFromId(grid.GetWindowHandle(pane)), &rect);
    // The corners are counted from the picture's top edge, so the caption band must not count in
    // the height. In a pane 300 high with a band of 20 the vertical centre is 140, not 150.
    rect.bottom = static_cast<LONG>(PictureOfPane(grid, settings, grid.GetWindowHandle(pane)).height);
    int x = 0, y = 0, z = 0;
    if (ComputePtzPosition(rect, x1, y1, x2, y2, flag, x, y, z))
        onPtzPosition(x, y, z);
}

void CManageDlg::ZoomRegion(long pane, long x1, long y1, long x2, long y2)
{
    // One zoom at a time: every other pane's zoom is switched off first.
    for (long i = 0; i < 100; ++i)
        if (i != pane)
            zoomWindow.StopZoom(grid.GetWindowHandle(i));
    // A click without an area stops here: the other panes' zooms are already off, and this pane's
    // own is left as it is.
    if (x1 == x2 || y1 == y2)
        return;
    const int windowId = grid.GetWindowHandle(pane);
    if (!HasStreams(windowId))
        return;
    // The corners are sorted so that a drag in any direction gives StartZoom a positive width and
    // height.
    RECT rect{static_cast<LONG>(std::min(x1, x2)), static_cast<LONG>(std::min(y1, y2)),
              static_cast<LONG>(std::max(x1, x2)), static_cast<LONG>(std::max(y1, y2))};
    // The picture's top is added to get from picture to pane coordinates: a rectangle from 100 to
    // 200 under a band of 20 has its centre at 170. The cursor is moved there, and StartZoom gets
    // this point in screen coordinates but the rectangle in picture coordinates.
    POINT centre{(rect.left + rect.right) / 2,
                 (rect.top + rect.bottom) / 2 + static_cast<LONG>(PictureOfPane(grid, settings, windowId).top)};
    ::ClientToScreen(WindowFromId(windowId), &centre);
    ::SetCursorPos(centre.x, centre.y);
    SetButtonPressed(IDC_BTN_MULTI, true);
    grid.SetZoomMode(1);
    char deviceId[32] = {};
    int channel = -1;
    GetWindowChannel(pane, deviceId, &channel);
    zoomWindow.StartZoom(deviceId, rect.right - rect.left, rect.bottom - rect.top, channel, windowId, centre, rect);
}

void CManageDlg::OnGridPtzGesture(long pane, short operation, short speed)
{
    if (pane == -1) {
        MessageBox(Translate(L"please select a monitor wnd first !"), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
        return;
    }
    // The gesture is dropped when the selected pane has no streams or no receiver is set.
    if (HasStreams(grid.GetWindowHandle(GetSelectedWindow())) && onPtzMove)
        onPtzMove(operation, speed);
}

void CManageDlg::OnMouseWheelZoom(int direction, int steps)
{
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    // The wheel reaches the lens only while the selected pane has streams and its simulated PTZ
    // mode is on.
    if (HasStreams(windowId) && grid.IsPtzSimulateMode(GetSelectedWindow()) != 0 && onLensZoom)
        onLensZoom(direction, steps);
}

void CManageDlg::TranslatePaneMenu()
{
    CMenu* sub = paneMenu.GetSubMenu(0);
    if (sub == nullptr)
        return;
    const int count = sub->GetMenuItemCount();
    // Texts are matched by position, so the table must keep the order of the menu resource. The
    // shorter of the two ends the loop.
    for (int i = 0; i < count && i < static_cast<int>(std::size(kPaneMenuKeys)); ++i) {
        if (kPaneMenuKeys[i] == nullptr)
            continue;
        // ModifyMenu sets the id along with the text, so the item's present id is passed back to
        // keep its command.
        sub->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, sub->GetMenuItemID(i),
                        Translate(kPaneMenuKeys[i]));
    }
}

void CManageDlg::UpdateRecordItems(bool hasStreams)
{
    CMenu* sub = paneMenu.GetSubMenu(0);
    if (sub == nullptr)
        return;
    char deviceId[32] = {};
    int channel = -1;
    GetWindowChannel(GetSelectedWindow(), deviceId, &channel);
    ICorvex* corvex = context.Corvex();
    // Without a core or a channel the state is 0, which gives the text for starting a record.
    const int state = corvex != nullptr && channel >= 0 ? corvex->GetRecordState(deviceId, channel, 1) : 0;
    // The text goes before the enabled state: ModifyMenu's flags carry the state too, and greying
    // done earlier would be lost.
    sub->ModifyMenu(ID_PANE_RECORD, MF_BYCOMMAND | MF_STRING, ID_PANE_RECORD,
                    Translate(state < 2 ? L"Start Record" : L"End Record"));
    sub->EnableMenuItem(ID_PANE_RECORD, MF_BYCOMMAND | (hasStreams ? MF_ENABLED : MF_GRAYED));
}

void CManageDlg::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CDialog::OnInitMenuPopup(popup, index, sysMenu);
    CMenu* sub = paneMenu.GetSubMenu(0);
    if (sub == nullptr)
        return;
    const int count = sub->GetMenuItemCount();
    // Greys everything but the first item and the last three; the steps below enable what applies.
    // With the 13 entries of kPaneMenuKeys these are positions 1 to 9.
    for (int i = 1; i <= count - 4; ++i)
        sub->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
    menuWindowId = grid.GetWindowHandle(GetSelectedWindow());
    // Enabled even on an empty pane, since it concerns the other panes as well.
    sub->EnableMenuItem(ID_PANE_CLOSE_ALL, MF_BYCOMMAND | MF_ENABLED);
    const bool hasStreams = HasStreams(menuWindowId);
    if (hasStreams) {
        // The test for a pane driven by a task greys ID_PANE_CLOSE again, so it has to stay after
        // this loop.
        for (UINT id : {ID_PANE_CLOSE, ID_PANE_SNAPSHOT, ID_PANE_COLOR, ID_PANE_AUDIO, ID_PANE_RECORD, ID_PANE_TALK})
            sub->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED);
    }
    // An empty pane has nothing to save; saving is the task right's ("Task", right 2).
    sub->EnableMenuItem(ID_PANE_SAVE_TO_TASK,
                        MF_BYCOMMAND | (hasStreams && UserMay(settings, 2) ? MF_ENABLED : MF_GRAYED));
    // A pane the running task drives is closed by stopping the task, not from here.
    if (GetWindowStreamPurpose(context.OrganizationCache(), menuWindowId) == 4)
        sub->EnableMenuItem(ID_PANE_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    UpdateRecordItems(hasStreams);
    UpdateTalkItems(hasStreams);
}

// Queues the closing of a window's streams and returns without waiting. Nothing is queued for
// window 0, without a task runner, or when the cache answers the stream query with anything but 0.
void CManageDlg::PostCloseSteps(int windowId)
{
    std::vector<LogicStreamInfo> streams;
    TaskRunner* runner = context.GetTaskRunner();
    if (windowId == 0 || runner == nullptr || context.OrganizationCache().GetWindowStreams(windowId, streams) != 0)
        return;
    // One step per stream, queued in order: the runner's worker posts them one after the other.
    for (const LogicStreamInfo& stream : streams) {
        // Zero-filled and one byte longer than a 32-byte id, so an id that fills its whole field
        // still ends in a terminator.
        char deviceId[33] = {};
        std::memcpy(deviceId, stream.deviceId, sizeof stream.deviceId);
        // The last argument depends on the low byte of the stream number alone: 0x100 gives 1,
        // 0x101 gives 0.
        runner->PostStep(MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_CLOSE, TASK_SOURCE_OPERATOR, windowId, deviceId,
                                         stream.channel, (stream.stream & 0xFF) == 0 ? 1 : 0));
    }
}

// Releases what hangs on the window before its streams are closed: the PTZ panel, the picture
// ratio and a running zoom. A window the grid no longer lists skips the grid steps but still has
// its streams closed.
void CManageDlg::CloseWindowStreams(int windowId)
{
    if (windowId == 0)
        return;
    if (ptzPanel != nullptr)
        ptzPanel->OnWindowClosed(windowId);
    const int index = grid.GetWindowIndex(windowId);
    if (index >= 0) {
        grid.SetOriginalRatio(index, FALSE, 0, 0);
        grid.SetWindowIdle(index, TRUE);
        if (regionZoom) {
            zoomWindow.StopZoom(windowId);
            grid.SetPtzPositionMode(index, 0);
        }
    }
    PostCloseSteps(windowId);
}

void CManageDlg::OnCloseWindow()
{
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    // Tested here as well as in the menu, so a pane driven by a task stays open however the
    // command arrives.
    if (windowId == 0 || grid.GetWindowState(windowId) == PANE_STATE_TASK)
        return;
    // The closing is only queued, so the caption and status below are reset without waiting for
    // the streams to end.
    CloseWindowStreams(windowId);
    grid.SetWindowCaption(windowId, L"", FALSE);
    grid.SetWindowStatus(windowId, 2, 1, FALSE);
    grid.RefreshWindow(GetSelectedWindow());
}

void CManageDlg::OnCloseAllWindows()
{
    // The running task or plan goes first: its next cycle would open the panes again.
    if (bottomTool != nullptr)
        bottomTool->StopTaskOnScreen();
    // Told once for all panes, because CloseAllWindowStreams does not go through
    // CloseWindowStreams and its notice for each window.
    if (ptzPanel != nullptr)
        ptzPanel->OnAllWindowsClosed();
    CloseAllWindowStreams();
}

// Clears all 100 pane places the grid may have. Unlike OnCloseWindow it does not spare panes
// driven by a task.
void CManageDlg::CloseAllWindowStreams()
{
    for (int pane = 0; pane < 100; ++pane) {
        const int windowId = grid.GetWindowHandle(pane);
        // A place without a window is skipped and does not end the loop, so windows after a gap
        // are closed too.
        if (windowId == 0)
            continue;
        grid.SetWindowIdle(pane, TRUE);
        if (regionZoom)
            zoomWindow.StopZoom(windowId);
        PostCloseSteps(windowId);
        grid.SetWindowCaption(windowId, L"", FALSE);
        grid.SetWindowStatus(windowId, 2, 1, FALSE);
        grid.SetOriginalRatio(pane, FALSE, 0, 0);
        grid.RefreshWindow(pane);
    }
    if (bottomTool != nullptr)
        bottomTool->StopRunning();
}
