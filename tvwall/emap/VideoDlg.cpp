/*
 * Plays one camera in a small skinned window over the full-screen map. The map sets the channel
 * and posts the open itself; the library's answers then come back through OnOpenResult and OnMsg,
 * and CloseVideo posts the matching close. The channel fields and channelSet are the shared state:
 * the menu, full screen, PTZ and closing all go by them, so they must be set before an open is
 * posted and cleared after the close record is built. Closing the window hides it, and the same
 * window serves the next camera. The grid control has a single pane, number 0.
 */
#include "VideoDlg.h"

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "panelux/PaneluxGrid.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Put into the close record and into the record for the main view. The map opens the pop-up's
// stream with the same kind.
constexpr int kPopupWindowKind = 2;
// The one operation that switches the grid's own PTZ mode. SendPtzCommand handles it locally and
// sends no record for it.
constexpr int kPtzSwitchOperation = 11;
constexpr int kLensZoom = 1;
constexpr int kWheelNotch = 120;
constexpr COLORREF kVideoCaptionColour = RGB(255, 255, 255);
// The picture's place inside the skin: 349 by 287 pixels at (6, 16). OnInitDialog puts the grid
// there, and leaving full screen uses the same corner again.
const CRect kGridPlace{6, 16, 6 + 349, 16 + 287};

// The menu's items by position: the id and the key its text is translated from.
struct MenuItem {
    // The id is written again with each text, since ModifyMenu replaces both. The rows must stand
    // in the order of the menu resource, because they are applied by position.
    UINT id;
    const wchar_t* key;
};
constexpr MenuItem kMenuItems[] = {
    {ID_POPUP_VIDEO_FULLSCREEN, L"fullscreen"}, {ID_POPUP_VIDEO_RESTORE, L"restorescreen"},
    {ID_POPUP_VIDEO_CLOSE, L"Close"},           {ID_POPUP_VIDEO_PTZ, L"PTZControl"},
    {ID_POPUP_VIDEO_TALK, L"StartVoiceTalk"},
};
// Positions in the same menu, so this list, kMenuItems and the resource have to change together.
enum : UINT { kItemFull = 0, kItemRestore = 1, kItemClose = 2, kItemPtz = 3, kItemTalk = 4 };

// The map passes its failure kind minus one as the index, so this order must stay equal to that of
// the map's own table.
constexpr const wchar_t* kOpenErrors[] = {
    L"Failed to open video!",
    L"You don't have the right to monitor!",
    L"the channel is not existed!",
    L"the stream stop as we not except",
};

}  // namespace

// The skin.

void CVideoBmp::CreateControls()
{
    const CString ini = IniFilePath();
    // Without a translator the key itself serves as the caption. The window's constructor sets the
    // translator, so it is there when the skin is loaded.
    auto text = [this](const wchar_t* key) { return translate ? translate(key) : CString(key); };
    struct Row {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
        const wchar_t* caption;
    };
    // The close button has the same id as the menu's close item. A button click carries
    // notification code 0, just as a menu command does, so one ON_COMMAND entry serves both.
    const Row rows[] = {
        {L"send", &send, IDC_POPUP_VIDEO_SEND, L"send Main"},
        {L"ptz", &ptz, IDC_POPUP_VIDEO_PTZ, L"PTZControl"},
        {L"talk", &talk, IDC_POPUP_VIDEO_TALK, L"Start Talk"},
        {L"close", &close, ID_POPUP_VIDEO_CLOSE, L"stop"},
    };
    for (const Row& row : rows) {
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
        row.button->SetCaption(text(row.caption));
        row.button->textColor = kVideoCaptionColour;
    }
}

// Buttons that have no window yet are skipped, so this can run before the skin is loaded.
void CVideoBmp::EnableButtons(BOOL enable)
{
    for (CxSkinButton* button : {&send, &ptz, &talk, &close})
        if (button->GetSafeHwnd() != nullptr)
            button->EnableWindow(enable);
}

// Clears the PTZ tick before setting the buttons. UpdateVideoMenu starts from this state and ticks
// PTZ again if the grid reports the mode as on.
void CVideoBmp::ResetAndEnableButtons(BOOL enable)
{
    if (ptz.GetSafeHwnd() != nullptr) {
        ptz.checked = 0;
        ptz.Invalidate();
    }
    EnableButtons(enable);
}

void CVideoBmp::ShowButtons(BOOL show)
{
    for (CxSkinButton* button : {&send, &ptz, &talk, &close})
        if (button->GetSafeHwnd() != nullptr)
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The window.

BEGIN_MESSAGE_MAP(CVideoDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_INITMENUPOPUP()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOVING()
ON_WM_MOUSEWHEEL()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_POPUP_VIDEO_SEND, &CVideoDlg::OnSendToMain)
ON_BN_CLICKED(IDC_POPUP_VIDEO_PTZ, &CVideoDlg::OnTogglePtz)
ON_BN_CLICKED(IDC_POPUP_VIDEO_TALK, &CVideoDlg::OnTalk)
ON_COMMAND(ID_POPUP_VIDEO_FULLSCREEN, &CVideoDlg::ToggleFullScreen)
ON_COMMAND(ID_POPUP_VIDEO_FULLSCREEN_KEY, &CVideoDlg::ToggleFullScreen)
ON_COMMAND(ID_POPUP_VIDEO_RESTORE, &CVideoDlg::OnRestoreScreen)
ON_COMMAND(ID_POPUP_VIDEO_CLOSE, &CVideoDlg::OnCloseCommand)
ON_COMMAND(ID_POPUP_VIDEO_CLOSE_KEY, &CVideoDlg::OnCloseCommand)
ON_COMMAND(ID_POPUP_VIDEO_PTZ, &CVideoDlg::OnTogglePtz)
ON_COMMAND(ID_POPUP_VIDEO_TALK, &CVideoDlg::OnTalk)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CVideoDlg, CDialog)
ON_EVENT(CVideoDlg, IDC_POPUP_VIDEO_GRID, DISPID_CLICK, CVideoDlg::OnGridClick, VTS_NONE)
ON_EVENT(CVideoDlg, IDC_POPUP_VIDEO_GRID, DISPID_DBLCLICK, CVideoDlg::OnGridDblClick, VTS_NONE)
ON_EVENT(CVideoDlg, IDC_POPUP_VIDEO_GRID, panelux::kGridEventRightClick, CVideoDlg::OnGridRightClick,
         VTS_I4 VTS_I4 VTS_I4)
ON_EVENT(CVideoDlg, IDC_POPUP_VIDEO_GRID, panelux::kGridEventKey, CVideoDlg::OnGridKeyDown, VTS_PI4 VTS_I4)
ON_EVENT(CVideoDlg, IDC_POPUP_VIDEO_GRID, panelux::kGridEventPtzGesture, CVideoDlg::OnGridPtzGesture,
         VTS_I4 VTS_I2 VTS_I2)
END_EVENTSINK_MAP()

CVideoDlg::CVideoDlg(IMapHost& host) : host(host)
{
    // The skin keeps this function and calls it while loading, long after the constructor's
    // parameter is gone. It therefore captures this and reaches the member, which has the same
    // name as the parameter.
    skin.translate = [this](const wchar_t* key) { return this->host.Translate(key); };
}

// The stream is closed while the window still exists, since the close record carries the pane's
// window id. The window is destroyed here and not left to the base class, so messages sent on the
// way still find a whole CVideoDlg.
CVideoDlg::~CVideoDlg()
{
    CloseVideo();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CVideoDlg::Create(CWnd* owner)
{
    return CDialog::Create(IDD_POPUP_VIDEO, owner);
}

void CVideoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_POPUP_VIDEO_GRID, grid);
}

// WM_CREATE comes before the dialog's controls are made, so the skin's buttons are created here
// while the grid has to wait for OnInitDialog. Returning -1 stops the creation of the window.
int CVideoDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    skin.LoadSkin(this, L"\\Interface\\popup_video.ini", L"\\Interface", host.ProgramFolder(), 0);
    return 0;
}

// Prepares the grid, the window's size and shape, and the menu texts, and leaves the window hidden
// until a camera is opened. The base call must come first: its data exchange attaches grid to the
// control, and without that the block for the grid would be skipped.
BOOL CVideoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetWindowRect(&windowRect);
    if (grid.GetSafeHwnd() != nullptr) {
        grid.GetClientRect(&paneClientRect);
        long ignored = 0;
        grid.InvokeHelper(panelux::kGridInit, DISPATCH_METHOD, VT_I4, &ignored, VTS_BSTR, L"");
        BOOL done = FALSE;
        // One pane is all the pop-up uses, which is why pane 0 is named in the calls to the grid.
        grid.InvokeHelper(panelux::kGridSetSplitCount, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, 1L);
        grid.InvokeHelper(panelux::kGridSetOwner, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                          panelux::GridOwnerValue(this));
        grid.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
    }
    menu.LoadMenu(IDR_POPUP_VIDEO_MENU);
    // The final size is set before the region is cut, so that the outline fits the window. The
    // real position comes later, when the map places the pop-up over a camera.
    SetWindowPos(nullptr, 0, 0, kPopupVideoWidth, kPopupVideoHeight, SWP_NOZORDER | SWP_HIDEWINDOW);
    ApplyWindowRegion(true);
    // The grid stays visible inside the hidden window, so the picture shows with the window.
    if (grid.GetSafeHwnd() != nullptr)
        grid.SetWindowPos(nullptr, kGridPlace.left, kGridPlace.top, kGridPlace.Width(), kGridPlace.Height(),
                          SWP_NOZORDER | SWP_SHOWWINDOW);
    if (CMenu* popup = menu.GetSubMenu(0)) {
        // Items drawn as separators, checked or grayed keep the text of the resource.
        for (UINT position = 0; position < std::size(kMenuItems); ++position)
            if (popup->GetMenuState(position, MF_BYPOSITION) == 0)
                popup->ModifyMenu(position, MF_BYPOSITION | MF_STRING, kMenuItems[position].id,
                                  host.Translate(kMenuItems[position].key));
    }
    return TRUE;
}

// A window region clips whatever lies outside it. ToggleFullScreen therefore removes it before
// enlarging, or the picture would stay cut to the small outline, and puts it back after the window
// has returned to its old place.
void CVideoDlg::ApplyWindowRegion(bool cut)
{
    // The skin's rounded corners are cut away; over the map the window is whole.
    if (cut)
        skin.SetMaskRegionWhenShown(*this, RGB(255, 0, 255));
    else
        SetWindowRgn(nullptr, TRUE);
}

void CVideoDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

// The id by which open and close records, the stream lookups and the talk switch name this pane.
long CVideoDlg::GetPaneWindowId()
{
    return panelux::GridPaneWindow(grid, 0);
}

void CVideoDlg::PostRecord(const LogicCommand& record)
{
    // The host drops it when there is no library to take it.
    host.PostLogicCommand(record);
}

// Puts the pane into its idle state and has it redrawn. OnOpenResult ends that state with FALSE
// once an open has succeeded.
void CVideoDlg::SetPaneIdle()
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    grid.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, 0L, TRUE);
    grid.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
}

// The channel.

int CVideoDlg::SetVideoChannel(int newChannel, int newStream, const char* newDeviceId)
{
    channel = newChannel;
    stream = newStream;
    CopyFixedText(deviceId, newDeviceId != nullptr ? newDeviceId : "");
    channelSet = 1;
    if (GetSafeHwnd() != nullptr) {
        // The window's place and the picture's size are noted now, since leaving full screen
        // restores both from these rectangles.
        GetWindowRect(&windowRect);
        if (grid.GetSafeHwnd() != nullptr)
            grid.GetClientRect(&paneClientRect);
        SetPaneIdle();
    }
    return 0;
}

// Ends the stream and resets the pop-up, but does not hide it. The order is strict: leave full
// screen while channelSet still holds, build the record from the fields, post it, and clear the
// fields last. With no channel set there is no record, but the fields, the menu and the PTZ mode
// are reset all the same.
int CVideoDlg::CloseVideo()
{
    // This has to come before channelSet is cleared, because ToggleFullScreen does nothing without
    // a channel.
    if (fullScreen != 0)
        ToggleFullScreen();
    if (channelSet != 0) {
        LogicCommand record = MakeLogicCommand(LOGIC_CMD_CLOSE_VIDEO);
        record.kind = kPopupWindowKind;
        // Without a window there is no pane to ask, and the record carries window 0.
        record.value = GetSafeHwnd() != nullptr ? GetPaneWindowId() : 0;
        record.channel = channel;
        record.wide32 = stream;
        CopyFixedText(record.deviceId, sizeof deviceId, deviceId);
        // Whatever the flag says, the window goes back to its normal placement before it closes.
        fullScreen = 1;
        // The toggle turns the 1 just set into 0 and so takes its leaving branch, which moves the
        // window back, cuts its outline and shows the buttons.
        if (GetSafeHwnd() != nullptr)
            ToggleFullScreen();
        // Without a window nothing clears the flag, and the next toggle would take it for a leave.
        fullScreen = 0;
        PostRecord(record);
    }
    std::memset(deviceId, 0, sizeof deviceId);
    channel = 0;
    stream = 0;
    channelSet = 0;
    if (GetSafeHwnd() != nullptr) {
        // With channelSet now 0 this takes the branch for an empty pop-up and grays the commands.
        if (menu.GetSafeHmenu() != nullptr)
            UpdateVideoMenu();
        SetPaneIdle();
        ptzSimulate = 0;
        if (grid.GetSafeHwnd() != nullptr) {
            long on = 0;
            // The grid is asked, and not ptzSimulate, which was cleared just above. A mode left on
            // would carry over to the next camera.
            grid.InvokeHelper(panelux::kGridIsPtzSimulateMode, DISPATCH_METHOD, VT_I4, &on, VTS_I4, 0L);
            if (on != 0)
                grid.InvokeHelper(panelux::kGridSetPtzSimulateMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4,
                                  0L, 0L);
        }
    }
    return 0;
}

void CVideoDlg::OnCloseCommand()
{
    CloseVideo();
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
    // The window is hidden and not destroyed, so the grid, the skin and the menu are ready for the
    // next camera.
    ShowWindow(SW_HIDE);
}

// The base class is not called, since its handling would end the dialog. The window's close box
// does the same as the close command.
void CVideoDlg::OnClose()
{
    OnCloseCommand();
}

// Joins the device id and the channel number counted from one, in at least two digits: channel 4
// of "ABC" reads "ABC05".
CString CVideoDlg::GetChannelTitle() const
{
    char text[160] = {};
    std::snprintf(text, sizeof text, "%s%02d", deviceId, channel + 1);
    return CString(text);
}

// Events.

void CVideoDlg::OnMsg(const LogicCommand& record)
{
    // A status record counts as ours when a channel is set and both its number and device id
    // agree. After CloseVideo this is false, so a late status for the old stream cannot touch the
    // pane.
    const bool ours =
        channelSet != 0 && record.channel == channel && std::strncmp(record.deviceId, deviceId, sizeof deviceId) == 0;
    switch (record.code) {
    // The comparison is not used here: CloseVideo has already cleared the channel by the time its
    // close is answered, so ours would be false.
    case LOGIC_CMD_CLOSE_VIDEO:
        SetPaneIdle();
        UpdateVideoMenu();
        break;
    case LOGIC_CMD_STREAM_STATUS:
        if (!ours)
            break;
        // Value 1 keeps the channel set and shows the text for a stopped stream. The pane is made
        // idle first, so that the text comes after the redraw. Value 3 closes the video
        // altogether.
        if (record.value == 1) {
            SetPaneIdle();
            ShowOpenError(3);
        } else if (record.value == 3) {
            CloseVideo();
        }
        break;
    default:
        break;
    }
}

// Zero means that the stream has opened. In that case the idle state set by SetVideoChannel is
// lifted and the commands are brought up to date. After a failure the channel stays set, so
// CloseVideo will still post a close for it.
void CVideoDlg::OnOpenResult(const LogicCommand& record)
{
    if (record.value != 0) {
        // A failed open says so in the pane instead of leaving it blank.
        ShowOpenError(0);
        return;
    }
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, 0L, FALSE);
    UpdateVideoMenu();
}

// The index counts from 0, so 0 is "Failed to open video!". An index outside the table is ignored,
// as is a call before the grid exists.
void CVideoDlg::ShowOpenError(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kOpenErrors)) || grid.GetSafeHwnd() == nullptr)
        return;
    grid.InvokeHelper(panelux::kGridShowWindowText, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, 0L,
                      host.Translate(kOpenErrors[index]).GetString());
}

// Placement.

void CVideoDlg::KeepOnScreen(int& x, int& y, int width, int height, int screenWidth, int screenHeight)
{
    if (x < 0)
        x += width / 2;
    if (x + width > screenWidth)
        x -= width / 2;
    if (y < 0)
        y += height;
    if (y + height > screenHeight)
        y -= height;
}

// The same rule with the pop-up's present size and the size of the primary screen.
void CVideoDlg::KeepOnScreen(int& x, int& y)
{
    CRect window;
    GetWindowRect(&window);
    KeepOnScreen(x, y, window.Width(), window.Height(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// This rectangle is where the window goes back to after full screen, so it is kept up to date
// while the user drags it.
void CVideoDlg::SaveWindowRect()
{
    GetWindowRect(&windowRect);
}

// Passing the press on as one on the caption makes Windows run its own move loop, although the
// skin draws no title bar. OnMoving notes the window's place during that loop.
void CVideoDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    // The whole body drags the window.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CVideoDlg::OnLButtonUp(UINT flags, CPoint point)
{
    SaveWindowRect();
    CDialog::OnLButtonUp(flags, point);
}

void CVideoDlg::OnMoving(UINT side, LPRECT rect)
{
    CDialog::OnMoving(side, rect);
    SaveWindowRect();
}

// Full screen.

void CVideoDlg::ToggleFullScreen()
{
    if (channelSet == 0)
        return;
    fullScreen = fullScreen != 0 ? 0 : 1;
    BOOL done = FALSE;
    if (fullScreen != 0) {
        // Full screen means the area of the owner window, and the primary screen is used when
        // there is no owner.
        CRect over;
        if (CWnd* owner = GetOwner())
            owner->GetWindowRect(&over);
        else
            over = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        // Taken before the window grows, since this is the rectangle that the leaving branch moves
        // back to.
        GetWindowRect(&windowRect);
        if (grid.GetSafeHwnd() != nullptr)
            grid.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_BOOL, TRUE);
        ApplyWindowRegion(false);
        SetWindowPos(nullptr, over.left, over.top, over.Width(), over.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
        if (grid.GetSafeHwnd() != nullptr)
            grid.SetWindowPos(nullptr, 0, 0, over.Width(), over.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
        // The grid now covers the whole window, so the skin's buttons would lie over or under the
        // picture.
        skin.ShowButtons(FALSE);
        return;
    }
    if (grid.GetSafeHwnd() != nullptr) {
        // A client rectangle starts at (0, 0), so the grid returns to (6, 16) with the size it had
        // before it was enlarged.
        grid.SetWindowPos(nullptr, paneClientRect.left + kGridPlace.left, paneClientRect.top + kGridPlace.top,
                          paneClientRect.Width(), paneClientRect.Height(), SWP_NOZORDER);
        grid.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_BOOL, FALSE);
    }
    MoveWindow(&windowRect);
    ApplyWindowRegion(true);
    skin.ShowButtons(TRUE);
}

// The menu enables this item in full screen and grays it otherwise, so here the toggle works as a
// leave.
void CVideoDlg::OnRestoreScreen()
{
    ToggleFullScreen();
}

void CVideoDlg::OnGridDblClick()
{
    ToggleFullScreen();
}

// Return and Escape are caught because CDialog would take them as OK and Cancel and end the
// dialog. Return is swallowed, and Escape leaves full screen or goes to the owner. Other keys take
// the usual way.
BOOL CVideoDlg::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
        // Shown above a camera of the full-screen map, the pop-up is a part of the map: Escape on it
        // is the map's when the pop-up is not full screen itself.
        if (message->wParam == VK_ESCAPE && fullScreen == 0)
            if (CWnd* owner = GetOwner())
                return owner->PreTranslateMessage(message);
        if (message->wParam == VK_ESCAPE && fullScreen != 0)
            ToggleFullScreen();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(message);
}

// In full screen the grid reports keys through this event, and they are handed to the owner as
// ordinary key presses. Outside full screen the event is ignored.
void CVideoDlg::OnGridKeyDown(long* keyCode, long)
{
    if (fullScreen == 0 || keyCode == nullptr)
        return;
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(*keyCode), 0);
}

// The menu.

void CVideoDlg::OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu)
{
    CDialog::OnInitMenuPopup(popup, index, systemMenu);
    UpdateVideoMenu();
}

// Sets the menu and the buttons in three steps: by the channel, by PTZ, and by talk. The talk step
// returns early in several cases, so anything added for other items must stand before it.
// ModifyMenu gives an item a new state, so each graying comes after the change of text.
void CVideoDlg::UpdateVideoMenu()
{
    CMenu* popup = menu.GetSafeHmenu() != nullptr ? menu.GetSubMenu(0) : nullptr;
    const CString startTalk = host.Translate(L"Start Talk");
    if (channelSet == 0) {
        if (popup != nullptr) {
            popup->ModifyMenu(kItemTalk, MF_BYPOSITION | MF_STRING, ID_POPUP_VIDEO_TALK, startTalk);
            // The close item is left out of the graying, so a pop-up without a channel can still
            // be hidden from the menu.
            for (UINT position : {kItemFull, kItemRestore, kItemPtz, kItemTalk})
                popup->EnableMenuItem(position, MF_BYPOSITION | MF_GRAYED);
        }
        if (skin.talk.GetSafeHwnd() != nullptr)
            skin.talk.SetCaption(startTalk);
        skin.ResetAndEnableButtons(FALSE);
        return;
    }
    // The buttons are all enabled here with PTZ unticked, and the steps below take away what does
    // not apply.
    skin.ResetAndEnableButtons(TRUE);
    if (popup != nullptr) {
        popup->EnableMenuItem(kItemFull, MF_BYPOSITION | (fullScreen != 0 ? MF_GRAYED : MF_ENABLED));
        popup->EnableMenuItem(kItemRestore, MF_BYPOSITION | (fullScreen != 0 ? MF_ENABLED : MF_GRAYED));
        popup->EnableMenuItem(kItemClose, MF_BYPOSITION | MF_ENABLED);
    }

    // PTZ follows the panel's view of the pane's stream; without the panel both keep their state.
    const long window = GetPaneWindowId();
    if (window != 0 && host.PtzPanelExists()) {
        if (host.PtzPanelSeesStream(window)) {
            // The tick shows the mode that the grid reports, not the flag ptzSimulate that
            // OnTogglePtz keeps.
            long on = 0;
            if (grid.GetSafeHwnd() != nullptr)
                grid.InvokeHelper(panelux::kGridIsPtzSimulateMode, DISPATCH_METHOD, VT_I4, &on, VTS_I4, 0L);
            if (popup != nullptr) {
                popup->EnableMenuItem(kItemPtz, MF_BYPOSITION | MF_ENABLED);
                popup->CheckMenuItem(kItemPtz, MF_BYPOSITION | (on != 0 ? MF_CHECKED : MF_UNCHECKED));
            }
            skin.ptz.checked = on != 0 ? 1 : 0;
        } else {
            if (popup != nullptr) {
                popup->EnableMenuItem(kItemPtz, MF_BYPOSITION | MF_GRAYED);
                popup->CheckMenuItem(kItemPtz, MF_BYPOSITION | MF_UNCHECKED);
            }
            if (skin.ptz.GetSafeHwnd() != nullptr)
                skin.ptz.EnableWindow(FALSE);
        }
        if (skin.ptz.GetSafeHwnd() != nullptr)
            skin.ptz.Invalidate();
    }

    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr ? cache->FindDevice(deviceId) : nullptr;
    // A device that is unknown or lacks the talk right gets the plain caption, grayed, whatever
    // talk is running elsewhere.
    if (device == nullptr || device->rights.Flag(RIGHT_FLAG_TALK) == 0) {
        if (popup != nullptr) {
            popup->ModifyMenu(kItemTalk, MF_BYPOSITION | MF_STRING, ID_POPUP_VIDEO_TALK, startTalk);
            popup->EnableMenuItem(kItemTalk, MF_BYPOSITION | MF_GRAYED);
        }
        if (skin.talk.GetSafeHwnd() != nullptr) {
            skin.talk.SetCaption(startTalk);
            skin.talk.EnableWindow(FALSE);
        }
        return;
    }
    const int state = host.MainTalkState();
    if (state == 1) {
        // Any talk being opened, whichever device it is for.
        if (popup != nullptr) {
            popup->ModifyMenu(kItemTalk, MF_BYPOSITION | MF_STRING, ID_POPUP_VIDEO_TALK,
                              host.Translate(L"VoiceTalkConning"));
            popup->EnableMenuItem(kItemTalk, MF_BYPOSITION | MF_GRAYED);
        }
        if (skin.talk.GetSafeHwnd() != nullptr)
            skin.talk.EnableWindow(FALSE);
        return;
    }
    CString text = startTalk;
    // From state 2 on, a talk belongs to one device, and "Close Talk" is offered if that device is
    // the one shown here. Otherwise the item stays "Start Talk" and enabled.
    if (state >= 2) {
        const CStringA talking(host.MainTalkDeviceId());
        // Ids are compared over 32 characters. The length test keeps a longer id from matching by
        // its first 32 alone.
        if (std::strncmp(talking.GetString(), deviceId, 32) == 0 && std::strlen(deviceId) <= 32)
            text = host.Translate(L"Close Talk");
    }
    if (popup != nullptr) {
        popup->ModifyMenu(kItemTalk, MF_BYPOSITION | MF_STRING, ID_POPUP_VIDEO_TALK, text);
        popup->EnableMenuItem(kItemTalk, MF_BYPOSITION | MF_ENABLED);
    }
    if (skin.talk.GetSafeHwnd() != nullptr) {
        skin.talk.SetCaption(text);
        skin.talk.Invalidate();
    }
}

// Talk, sending and PTZ.

void CVideoDlg::OnTalk()
{
    host.ToggleTalkForWindow(GetPaneWindowId());
    host.UpdateAlarmCentreVideoMenu();
    UpdateVideoMenu();
}

// Opens the same channel and stream a second time in a free window of the main view. The pop-up
// goes on playing, as nothing is closed here. A negative window means that none is free.
void CVideoDlg::OnSendToMain()
{
    const long window = host.FindFreeMainWindow();
    if (window < 0)
        return;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    record.kind = kPopupWindowKind;
    record.value = window;
    record.channel = channel;
    record.wide32 = stream;
    // Device ids are 32 bytes wherever the main view keeps them.
    std::memcpy(record.deviceId, deviceId, 32);
    PostRecord(record);
}

// Flips the wish for PTZ on the picture, hands it to the grid, and then lets the menu read the
// result back from there. CloseVideo resets the flag.
void CVideoDlg::OnTogglePtz()
{
    ptzSimulate = ptzSimulate != 0 ? 0 : 1;
    SendPtzCommand(kPtzSwitchOperation, ptzSimulate);
    UpdateVideoMenu();
}

// The switch operation changes the grid's mode and ends here. Other operations go out as a move
// record for the current channel, with the value cut to a short.
void CVideoDlg::SendPtzCommand(int operation, int value)
{
    if (operation == kPtzSwitchOperation) {
        if (grid.GetSafeHwnd() == nullptr)
            return;
        grid.InvokeHelper(panelux::kGridSetPtzSimulateMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4, 0L,
                          static_cast<long>(value));
        // The speed is taken from the host each time the mode goes on, so a change in the panel
        // takes effect at the next switch.
        if (value == 1)
            grid.InvokeHelper(panelux::kGridSetPtzSimulateSpeed, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                              static_cast<long>(static_cast<short>(host.PtzSpeed())));
        grid.SetFocus();
        return;
    }
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_PTZ_MOVE);
    record.value = operation;
    record.channel = channel;
    record.wide32 = static_cast<short>(value);
    CopyFixedText(record.deviceId, sizeof deviceId, deviceId);
    PostRecord(record);
}

// True when the pane has a window, the cache lists at least one stream for it and the PTZ panel
// sees that stream. The cache answers 0 for success. The tests stop at the first that fails, so
// the panel is not asked about a window without streams.
bool CVideoDlg::PaneStreamSteerable()
{
    const long window = GetPaneWindowId();
    COrganizationCache* cache = host.OrganizationCache();
    if (window == 0 || cache == nullptr)
        return false;
    std::vector<LogicStreamInfo> streams;
    return cache->GetWindowStreams(static_cast<int>(window), streams) == 0 && !streams.empty() &&
           host.PtzPanelSeesStream(window);
}

void CVideoDlg::OnGridPtzGesture(long pane, short operation, short value)
{
    // -1 stands for no selected pane and brings up a message, while a gesture on a stream that
    // cannot be steered is dropped silently.
    if (pane == -1) {
        MessageBox(host.Translate(L"please select a monitor wnd first !"), host.Translate(L"System Prompt"),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (PaneStreamSteerable())
        SendPtzCommand(operation, value);
}

// Turns the wheel into zoom when the stream can be steered and the grid reports its PTZ mode as
// on.
void CVideoDlg::OnWheel(short delta)
{
    if (!PaneStreamSteerable() || grid.GetSafeHwnd() == nullptr)
        return;
    long on = 0;
    grid.InvokeHelper(panelux::kGridIsPtzSimulateMode, DISPATCH_METHOD, VT_I4, &on, VTS_I4, 0L);
    if (on == 0)
        return;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_PTZ_LENS);
    // Direction and amount travel apart: 1 is forward and 2 backward, and the amount is the number
    // of whole notches. A delta of -360 gives value 2 and 3 steps.
    record.value = delta > 0 ? 1 : 2;
    record.channel = channel;
    record.wide32 = kLensZoom;
    record.wide40 = std::abs(static_cast<int>(delta)) / kWheelNotch;
    CopyFixedText(record.deviceId, sizeof deviceId, deviceId);
    PostRecord(record);
}

// The base class still gets the message after the zoom has been handled.
BOOL CVideoDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    OnWheel(delta);
    return CDialog::OnMouseWheel(flags, delta, point);
}

// Clicks on the picture.

void CVideoDlg::SelectStreamDevice()
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || grid.GetSafeHwnd() == nullptr || host.Corvex() == nullptr)
        return;
    const long window = panelux::GridPaneWindow(grid, panelux::GridCurrentPane(grid));
    LogicStreamInfo playing{};
    // The text field becomes a std::string because the call needs a terminated string. The
    // temporary lives until the call returns.
    if (cache->GetWindowActiveStream(static_cast<int>(window), &playing) == 0)
        host.SelectDeviceRow(std::string(FieldText(playing.deviceId)).c_str(), playing.channel);
}

void CVideoDlg::OnGridClick()
{
    SelectStreamDevice();
}

// The row is selected first, so the list shows the same camera that the menu acts on. Opening the
// menu sends WM_INITMENUPOPUP to this window, and OnInitMenuPopup then brings the items up to
// date.
void CVideoDlg::OnGridRightClick(long, long, long)
{
    SelectStreamDevice();
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}
