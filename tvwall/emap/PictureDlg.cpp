// The map window itself: creation, the fixed layout, menus, showing, hiding and reloading, the two
// full-screen modes, keys and mouse, and the routing of the map control's and the pane's events.

#include "PictureDlg.h"

#include "corvex/LogicCommand.h"
#include "model/OrganizationCache.h"
#include "panelux/PaneluxGrid.h"
#include "win/Handles.h"
#include "win/Files.h"
#include "win/Ole.h"
#include "win/Time.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// These ids repeat the numbers that CMapBmp::CreateControls gives its buttons and combo box. The
// two sets must stay equal, since the message map below routes clicks by them.
constexpr UINT kButtonQuit = 146;
constexpr UINT kButtonMapFull = 145;
constexpr UINT kButtonHide = 147;
constexpr UINT kButtonSend = 1162;
constexpr UINT kButtonPtz = 1160;
constexpr UINT kButtonTalk = 1161;
constexpr UINT kButtonClose = 1032;
constexpr UINT kButtonSearch = 1159;
constexpr UINT kSearchCombo = 1157;

constexpr UINT kMenuSendToRemote = 1507;
constexpr UINT kMenuSendToPlayback = 32823;
constexpr UINT kMenuFullScreen = 32796;
constexpr UINT kMenuRestore = 32798;
constexpr UINT kMenuPtz = 32812;
constexpr UINT kMenuTalk = 32813;
constexpr UINT kMenuPlayVideo = 32800;

// Left, top, right and bottom in client coordinates: (14,471)-(267,665). The pane is created here
// and PlaceVideoPane brings it back here after its full screen.
const CRect kPaneRect{14, 471, 14 + 253, 471 + 194};

}  // namespace

// mapXmlPath is built from pictureFolder, so the class must declare pictureFolder first: members
// are initialised in the order of their declaration, not of this list.
CPictureDlg::CPictureDlg(IMapHost& host)
    : host(host), popupVideo(host), pictureFolder(host.ProgramFolder() + L"picture"),
      mapXmlPath(pictureFolder + L"\\map.xml")
{
    // Set before any window exists, because OnCreate loads the skin and the captions are
    // translated while its buttons are made.
    skin.translate = [this](const wchar_t* key) { return this->host.Translate(key); };
}

CPictureDlg::~CPictureDlg()
{
    // The pop-up's close names its pane, which goes with the windows.
    popupVideo.CloseVideo();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CPictureDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_PICTURE_DLG, parent);
}

// Makes the window hidden and on demand, and answers true at once when it already exists, so
// callers may use it before each operation that needs a window.
bool CPictureDlg::MakeWindow()
{
    if (GetSafeHwnd() != nullptr)
        return true;
    // Made as it is shown, the window takes the activation and focus as it is made: an alarm shows
    // it without them, and whoever shows it for the operator activates it himself. It has no owner
    // (a dialog made once the main window exists would take it for its owner and stay above it).
    const HWND active = ::GetActiveWindow();
    // The focus is remembered beside the active window, since activating a window again does not
    // by itself return the focus to the same control.
    const HWND focus = ::GetFocus();
    const bool made = Create(nullptr) != FALSE;
    if (made) {
        SetOwner(nullptr);
        ShowWindow(SW_HIDE);
    }
    // Given back even when creation failed. The IsWindow test is needed because a window may have
    // gone while this one was being made.
    if (active != nullptr && ::IsWindow(active) && ::GetActiveWindow() != active)
        ::SetActiveWindow(active);
    if (focus != nullptr && ::IsWindow(focus) && ::GetFocus() != focus)
        ::SetFocus(focus);
    if (!made)
        return false;
    // The map document may have been read while there was no window; the new tree and control are
    // filled from it here.
    if (loaded != 0 && maps.FirstMap() != nullptr)
        ShowDocumentInWindow();
    return true;
}

void CPictureDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAP_TREE, mapTree);
}

// In the event table below, each VTS list must match its handler's parameters in order and type,
// since the arguments are passed by the list and not checked against what the handler reads.
BEGIN_MESSAGE_MAP(CPictureDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEWHEEL()
ON_WM_INITMENUPOPUP()
ON_NOTIFY(NM_CLICK, IDC_MAP_TREE, &CPictureDlg::OnTreeClick)
ON_NOTIFY(NM_DBLCLK, IDC_MAP_TREE, &CPictureDlg::OnTreeDblClk)
ON_NOTIFY(NM_RCLICK, IDC_MAP_TREE, &CPictureDlg::OnTreeRClick)
ON_CBN_DROPDOWN(kSearchCombo, &CPictureDlg::OnSearchDropDown)
ON_BN_CLICKED(kButtonQuit, &CPictureDlg::OnQuit)
ON_BN_CLICKED(kButtonMapFull, &CPictureDlg::OnFullScreenButton)
ON_BN_CLICKED(kButtonHide, &CPictureDlg::OnHide)
ON_BN_CLICKED(kButtonSend, &CPictureDlg::OnSendButton)
ON_BN_CLICKED(kButtonPtz, &CPictureDlg::OnTogglePtz)
ON_BN_CLICKED(kButtonTalk, &CPictureDlg::OnMapTalk)
ON_BN_CLICKED(kButtonClose, &CPictureDlg::OnCloseButton)
ON_BN_CLICKED(kButtonSearch, &CPictureDlg::OnSearch)
ON_COMMAND(kMenuSendToRemote, &CPictureDlg::OnSendMenu)
ON_COMMAND(kMenuSendToPlayback, &CPictureDlg::OnSendToPlaybackMenu)
ON_COMMAND(kMenuFullScreen, &CPictureDlg::OnPaneFullScreen)
ON_COMMAND(kMenuRestore, &CPictureDlg::OnPaneRestore)
ON_COMMAND(kMenuPtz, &CPictureDlg::OnPtzMenu)
ON_COMMAND(kMenuTalk, &CPictureDlg::OnTalkMenu)
ON_COMMAND(kMenuPlayVideo, &CPictureDlg::OnPlayVideoMenu)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPictureDlg, CDialog)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 1, CPictureDlg::OnMapCameraSelected, VTS_I4 VTS_BSTR)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 2, CPictureDlg::OnMapSubMapSelected, VTS_I4 VTS_I4)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 3, CPictureDlg::OnMapCameraDblClicked, VTS_I4 VTS_BSTR)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 4, CPictureDlg::OnMapPictureNeededEvent, VTS_I4 VTS_BSTR VTS_BSTR)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 5, CPictureDlg::OnMapMapSelected, VTS_I2 VTS_I2)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 8, CPictureDlg::OnMapAlarmDeviceSelected, VTS_BSTR VTS_I2 VTS_UI4)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 9, CPictureDlg::OnMapCameraRightClicked, VTS_BSTR VTS_I4 VTS_I4)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 10, CPictureDlg::OnMapObjectTipNeeded, VTS_BSTR VTS_I4 VTS_I4 VTS_PI1)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 11, CPictureDlg::OnMapFlashEnded, VTS_I4 VTS_I4)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 12, CPictureDlg::OnMapRecordPictureNeeded,
         VTS_I4 VTS_I4 VTS_I4 VTS_BSTR VTS_I4 VTS_I4)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 13, CPictureDlg::OnMapFullScreenRequested, VTS_NONE)
ON_EVENT(CPictureDlg, IDC_MAP_CONTROL, 14, CPictureDlg::OnMapDeviceKindQuery, VTS_BSTR VTS_PI4)
ON_EVENT(CPictureDlg, IDC_MAP_VIDEO, DISPID_DBLCLICK, CPictureDlg::OnPaneDblClick, VTS_NONE)
ON_EVENT(CPictureDlg, IDC_MAP_VIDEO, panelux::kGridEventRightClick, CPictureDlg::OnPaneRightClick, VTS_I4 VTS_I4 VTS_I4)
ON_EVENT(CPictureDlg, IDC_MAP_VIDEO, panelux::kGridEventPtzGesture, CPictureDlg::OnPanePtzGesture, VTS_I4 VTS_I2 VTS_I2)
ON_EVENT(CPictureDlg, IDC_MAP_VIDEO, DISPID_CLICK, CPictureDlg::OnPaneClick, VTS_NONE)
END_EVENTSINK_MAP()

int CPictureDlg::OnCreate(LPCREATESTRUCT create)
{
    // A return of -1 makes the window's creation fail, so the skin and the pop-up are not built on
    // a window that is about to go.
    if (CDialog::OnCreate(create) == -1)
        return -1;
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    skin.LoadSkin(this, L"\\Interface\\map_config.ini", L"\\Interface", host.ProgramFolder(), 0);
    popupVideo.Create(this);
    return 0;
}

// Creates the map control and the video pane, then loads menus, colours and local settings into
// them. It runs after OnCreate, so the skin's buttons and the pop-up were set up before. The
// layout comes last, when the children it places exist.
BOOL CPictureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(host.Translate(L"map"));
    GetWindowRect(&savedWindowRect);

    // The overload with an error code does not throw; a folder that cannot be made does not stop
    // the dialog from opening.
    std::error_code error;
    std::filesystem::create_directories(NativePath(pictureFolder.GetString()), error);

    mapControl.Create(L"", WS_CHILD | WS_VISIBLE, CRect(289, 30, 289 + 731, 30 + 682), this, IDC_MAP_CONTROL);
    mapControl.SetFolder(pictureFolder);
    // The pane is optional: when the control cannot be created the dialog goes on without it,
    // which is why later uses test its window handle.
    if (videoPane.CreateControl(panelux::kPaneluxClassId, L"", WS_CHILD | WS_VISIBLE, kPaneRect, this, IDC_MAP_VIDEO)) {
        long ignored = 0;
        videoPane.InvokeHelper(panelux::kGridInit, DISPATCH_METHOD, VT_I4, &ignored, VTS_BSTR, L"");
        BOOL done = FALSE;
        // One split gives a single pane with index 0, the index that PaneWindowId and the idle
        // calls use.
        videoPane.InvokeHelper(panelux::kGridSetSplitCount, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, 1L);
        videoPane.InvokeHelper(panelux::kGridSetOwner, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                               panelux::GridOwnerValue(this));
        videoPane.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
    }

    cameraMenu.LoadMenu(IDR_MAP_CAMERA_MENU);
    TranslateMenu(cameraMenu, {L"send_to_remote", L"send_to_playback"});
    CloseMapVideo();
    videoMenu.LoadMenu(IDR_MAP_VIDEO_MENU);
    // The keys go to the menu's items in order. Translation has to come before items are greyed or
    // checked, because TranslateMenu passes over an item whose state is not zero.
    TranslateMenu(videoMenu, {L"fullscreen", L"restorescreen", L"send_to_remote", L"PTZControl", L"Start Talk"});
    picMenu.LoadMenu(IDR_MAP_PIC_MENU);
    TranslateMenu(picMenu, {L"PlayVideo"});

    mapTree.SetBkColor(host.MapColour(L"mapTreeBK", RGB(30, 37, 48)));
    mapTree.SetTextColor(host.MapColour(L"mapTreeTextColor", RGB(230, 234, 240)));
    UpdateVideoMenu();
    if (CImageList* icons = host.DeviceTreeIcons())
        mapTree.SetImageList(icons, TVSIL_NORMAL);

    mapControl.ShowDeviceNames(host.MapDeviceNames());
    mapControl.SetFullShow(host.MapFullShow());

    PlaceVideoPane();
    if (videoPane.GetSafeHwnd() != nullptr)
        videoPane.InvokeHelper(panelux::kGridSetBackColor, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                               static_cast<long>(host.MapColour(L"mapVideoBackColor", RGB(0, 0, 0))));
    LayoutFixed();
    ApplyWindowRegion(true);
    return TRUE;
}

void CPictureDlg::ApplyWindowRegion(bool rounded)
{
    // The skin's rounded corners are cut away; a full-screen window is whole.
    if (rounded)
        skin.SetMaskRegionWhenShown(*this, RGB(255, 0, 255));
    else
        SetWindowRgn(nullptr, TRUE);
}

// Gives the keys, in order, to the plain items of the first popup and steps over separators,
// submenus and items that are greyed or checked. With items at 0 and 1, a separator at 2 and an
// item at 3, the third key lands on position 3. Keys left over when the items run out are ignored.
void CPictureDlg::TranslateMenu(CMenu& menu, std::initializer_list<const wchar_t*> keys)
{
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    UINT position = 0;
    for (const wchar_t* key : keys) {
        while (position < static_cast<UINT>(popup->GetMenuItemCount()) &&
               popup->GetMenuState(position, MF_BYPOSITION) != 0)
            ++position;
        if (position >= static_cast<UINT>(popup->GetMenuItemCount()))
            return;
        // ModifyMenu sets the id anew along with the text, so the old id is read first and passed
        // back; otherwise the command would no longer reach its handler.
        const UINT id = popup->GetMenuItemID(static_cast<int>(position));
        popup->ModifyMenu(position, MF_BYPOSITION | MF_STRING, id, host.Translate(key));
        ++position;
    }
}

// Puts the map and the tree at their fixed places, leaving out the map in its own full screen and
// the tree in the pane's. OnSize calls this during a MoveWindow, so both toggles must change their
// flag before they move the window. The handle tests cover a size message that comes before the
// children exist.
void CPictureDlg::LayoutFixed()
{
    if (mapControl.GetSafeHwnd() != nullptr && mapFullScreen == 0)
        mapControl.SetWindowPos(nullptr, 289, 30, 731, 682, SWP_NOZORDER | SWP_NOACTIVATE);
    if (mapTree.GetSafeHwnd() != nullptr && paneFullScreen == 0)
        mapTree.SetWindowPos(nullptr, 17, 45, 250, 362, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Also shows the pane, through SWP_SHOWWINDOW, so it is no neutral layout step while the pane is
// meant to be hidden.
void CPictureDlg::PlaceVideoPane()
{
    if (videoPane.GetSafeHwnd() != nullptr)
        videoPane.SetWindowPos(nullptr, kPaneRect.left, kPaneRect.top, kPaneRect.Width(), kPaneRect.Height(),
                               SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void CPictureDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    LayoutFixed();
}

// Moves the pop-up by the same distance as this window, provided it has a channel whose camera is
// on one of the maps. A move from (100,100) to (130,90) takes a pop-up at (400,300) to (430,290).
void CPictureDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    CRect now;
    GetWindowRect(&now);
    if (popupVideo.GetSafeHwnd() != nullptr && popupVideo.HasChannel() && !lastMoveRect.IsRectEmpty() &&
        FindCameraOnMaps(popupVideo.DeviceId(), popupVideo.Channel()) != nullptr) {
        CRect popup;
        popupVideo.GetWindowRect(&popup);
        popup.OffsetRect(now.left - lastMoveRect.left, now.top - lastMoveRect.top);
        popupVideo.SetWindowPos(nullptr, popup.left, popup.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        popupVideo.SaveWindowRect();
    }
    // Stored on each move, even when the pop-up stayed, so that the next distance is measured from
    // the latest position. While it is still empty, at the first move, there is no distance to
    // apply.
    lastMoveRect = now;
}

void CPictureDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

// Answering TRUE keeps Windows from erasing the background, which OnPaint draws from the skin;
// erasing first would flicker.
BOOL CPictureDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Closing hides the window and marks the maps for reloading; the base handler is not called, so
// the window is not destroyed.
void CPictureDlg::OnClose()
{
    OnQuit();
}

void CPictureDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show)
        mapControl.RedrawMap(0, 0);
}

long CPictureDlg::PaneWindowId()
{
    return panelux::GridPaneWindow(videoPane, 0);
}

// Showing, hiding and reloading.

void CPictureDlg::LoadMapsOnce()
{
    // The mark is set by HideMapWindow and OnQuit. While it is clear, showing the window again
    // keeps the document, the tree and the current map.
    if (reloadMark == 0)
        return;
    reloadMark = 0;
    std::error_code error;
    std::filesystem::create_directories(NativePath(pictureFolder.GetString()), error);
    mapControl.SetFolder(pictureFolder);
    CloseMapVideo();
    LoadMapDocument();
    // A root item carries its XMLImage pointer as item data, so the first root names the map to
    // open with. An empty tree opens none.
    HTREEITEM first = mapTree.GetRootItem();
    if (first != nullptr)
        if (auto* map = reinterpret_cast<XMLImage*>(mapTree.GetItemData(first)))
            mapControl.ShowMap(static_cast<short>(map->id), 0);
}

// The maps are loaded before the window is shown at the given rectangle, which is in screen
// coordinates with right and bottom exclusive.
void CPictureDlg::ShowFromToolbar(const RECT& place)
{
    LoadMapsOnce();
    shown = 1;
    SetWindowPos(&CWnd::wndTop, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_SHOWWINDOW);
    LayoutFixed();
}

// Does nothing unless shown is set. It sets the mark for LoadMapsOnce, so the next showing from
// the tool bar reads the maps again, and it hides the pop-up without closing its video.
void CPictureDlg::HideMapWindow()
{
    if (shown == 0)
        return;
    mapControl.RedrawMap(0, 0);
    reloadMark = 1;
    ShowWindow(SW_HIDE);
    if (popupVideo.GetSafeHwnd() != nullptr)
        popupVideo.ShowWindow(SW_HIDE);
    shown = 0;
    loaded = 0;
}

// Unlike HideMapWindow this runs whatever shown says, and it also returns the control to the first
// map and closes the pane's video when the tree has a root item.
void CPictureDlg::OnQuit()
{
    reloadMark = 1;
    shown = 0;
    loaded = 0;
    mapControl.RedrawMap(0, 0);
    ShowWindow(SW_HIDE);
    HTREEITEM first = mapTree.GetSafeHwnd() != nullptr ? mapTree.GetRootItem() : nullptr;
    if (first != nullptr) {
        if (auto* map = reinterpret_cast<XMLImage*>(mapTree.GetItemData(first)))
            mapControl.ShowMap(static_cast<short>(map->id), 0);
        CloseMapVideo();
    }
}

// Hides without touching shown, loaded or reloadMark, so the same maps are there when the window
// is shown again.
void CPictureDlg::OnHide()
{
    ShowWindow(SW_HIDE);
}

// Full screen.

CRect CPictureDlg::MonitorOfWindow()
{
    CRect window;
    GetWindowRect(&window);
    // The centre decides the monitor for a window lying across two. When the centre is on none,
    // the null handle leads to the primary screen's size below.
    HMONITOR monitor = MonitorFromPoint(window.CenterPoint(), MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize tells it the size of the structure.
    info.cbSize = sizeof info;
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info))
        return CRect(info.rcMonitor);
    return CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void CPictureDlg::OnFullScreenButton()
{
    ToggleFullScreen();
}

// Switches between the normal layout and a map covering the monitor. Going in, the window grows,
// the skin's controls, tree and pane are hidden, and the pane's channel moves to the pop-up.
// Coming back, the pop-up's channel returns to the pane and is opened there again.
void CPictureDlg::ToggleFullScreen()
{
    // The control is told the state being entered, so this must run before mapFullScreen changes.
    mapControl.SetFullScreen(mapFullScreen == 0);
    if (mapFullScreen != 0) {
        // Cleared before MoveWindow below, whose size message runs LayoutFixed; with the flag
        // still set the map would keep its full-screen place.
        mapFullScreen = 0;
        // The pane takes the pop-up's channel back. The pop-up goes before the window moves back,
        // which it would follow: it stays where it stood, for the next full screen.
        if (popupVideo.HasChannel()) {
            SetPaneChannel(popupVideo.Stream(), popupVideo.DeviceId(), popupVideo.Channel());
            popupVideo.CloseVideo();
        }
        if (popupVideo.GetSafeHwnd() != nullptr)
            popupVideo.ShowWindow(SW_HIDE);
        MoveWindow(&savedWindowRect);
        // The rounded shape returns only if the pane is not in its own full screen.
        ApplyWindowRegion(paneFullScreen == 0);
        skin.ShowControls(TRUE);
        mapTree.ShowWindow(SW_SHOW);
        if (videoPane.GetSafeHwnd() != nullptr)
            videoPane.ShowWindow(SW_SHOW);
        // True for a channel just taken back from the pop-up as well as for one that stayed in the
        // pane because its camera is on no map.
        if (paneChannel.open != 0) {
            skin.EnableControls(TRUE);
            if (videoPane.GetSafeHwnd() != nullptr) {
                videoPane.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL,
                                       0L, FALSE);
                videoPane.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
            }
            // The channel is opened anew for the pane's window id. OnLogicMessage compares that id
            // with wide40 in the answer to tell the pane's results from the pop-up's.
            PostOpen(PaneWindowId(), paneChannel.deviceId, paneChannel.channel, paneChannel.stream, 2, 2);
            UpdateVideoMenu();
        } else {
            UpdateVideoMenu();
            // With no video open, hiding and quitting must still be possible.
            skin.hide.EnableWindow(TRUE);
            skin.quit.EnableWindow(TRUE);
        }
        // Back where it was before: centred anew it covered the main window's bottom tool bar.
        LayoutFixed();
        return;
    }
    // Taken before anything moves, as the way back restores exactly this rectangle.
    GetWindowRect(&savedWindowRect);
    mapFullScreen = 1;
    // The rounded region has the old size and would clip the enlarged window, so it is removed
    // before the move.
    ApplyWindowRegion(false);
    const CRect monitor = MonitorOfWindow();
    MoveWindow(&monitor);
    skin.ShowControls(FALSE);
    mapTree.ShowWindow(SW_HIDE);
    if (videoPane.GetSafeHwnd() != nullptr)
        videoPane.ShowWindow(SW_HIDE);
    mapControl.GetWindowRect(&savedMapRect);
    ScreenToClient(&savedMapRect);
    mapControl.SetWindowPos(&CWnd::wndTop, 0, 0, monitor.Width(), monitor.Height(), SWP_SHOWWINDOW);
    // With the focus on the map, Esc arrives with the control's handle, which PreTranslateMessage
    // requires for leaving this mode.
    mapControl.SetFocus();
    // The pane's channel moves to the pop-up above its camera.
    XMLCamera* camera = paneChannel.open != 0 ? FindCameraOnMaps(paneChannel.deviceId, paneChannel.channel) : nullptr;
    // A channel whose camera is on no map has no place for the pop-up; it then stays with the
    // hidden pane.
    if (camera != nullptr && popupVideo.GetSafeHwnd() != nullptr) {
        // A copy, so the values stay steady while the pop-up takes the channel and CloseMapVideo
        // closes the pane.
        const tagMapChannel moving = paneChannel;
        popupVideo.SetVideoChannel(moving.channel, moving.stream, moving.deviceId);
        PostOpen(popupVideo.GetPaneWindowId(), moving.deviceId, moving.channel, moving.stream, 2, 2);
        PlacePopupOverCamera(CString(camera->id));
        CloseMapVideo();
        popupVideo.ShowWindow(SW_SHOW);
    }
}

// Puts the pop-up centred above the camera's icon, with its lower edge at the icon's position. For
// a map at (0,0), an icon at (500,400) and a pop-up of 300 x 200, the corner is (350,200).
void CPictureDlg::PlacePopupOverCamera(const CString& cameraId)
{
    CRect map;
    mapControl.GetWindowRect(&map);
    CRect popup;
    popupVideo.GetWindowRect(&popup);
    short x = 0;
    short y = 0;
    // The middle of the map is the fallback for a first placing when the control gives no position
    // for the icon.
    int left = map.CenterPoint().x - popup.Width() / 2;
    int top = map.CenterPoint().y - popup.Height() / 2;
    if (mapControl.GetObjectPos(cameraId, &x, &y, 0) == 1) {
        left = map.left + x - popup.Width() / 2;
        top = map.top + y - popup.Height();
    } else if (popupPlaced) {
        // The icon is on another map than the one shown: back where the pop-up stood last.
        left = popup.left;
        top = popup.top;
    }
    popupPlaced = true;
    // The corner is brought onto the screen before it is applied, so an icon near an edge does not
    // push the pop-up out of view.
    popupVideo.KeepOnScreen(left, top);
    popupVideo.SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    popupVideo.SaveWindowRect();
}

// Switches the pane between its fixed place and the whole monitor. An open channel is required in
// both directions: without one the call returns before touching either layout.
void CPictureDlg::ToggleVideoFullScreen()
{
    if (paneChannel.open == 0)
        return;
    if (paneFullScreen != 0) {
        // Cleared before the window moves, because LayoutFixed, run by the size message, leaves
        // the tree alone while this flag is set.
        paneFullScreen = 0;
        MoveWindow(&paneSavedWindowRect);
        // The map's full screen may still be on underneath, and that window has no rounded
        // corners.
        ApplyWindowRegion(mapFullScreen == 0);
        PlaceVideoPane();
        BOOL done = FALSE;
        videoPane.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_BOOL, FALSE);
        skin.ShowControls(TRUE);
        mapTree.ShowWindow(SW_SHOW);
        mapControl.ShowWindow(SW_SHOW);
        if (mapFullScreen == 0) {
            skin.hide.ShowWindow(SW_SHOW);
            skin.quit.ShowWindow(SW_SHOW);
        }
        LayoutFixed();
        UpdateVideoMenu();
        return;
    }
    paneFullScreen = 1;
    // Kept apart from savedWindowRect, so that each mode returns to the rectangle it was entered
    // from, even when the map was already full screen.
    GetWindowRect(&paneSavedWindowRect);
    ApplyWindowRegion(false);
    const CRect monitor = MonitorOfWindow();
    BOOL done = FALSE;
    videoPane.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_BOOL, TRUE);
    skin.ShowControls(FALSE);
    MoveWindow(&monitor);
    mapControl.ShowWindow(SW_HIDE);
    videoPane.SetWindowPos(&CWnd::wndTop, 0, 0, monitor.Width(), monitor.Height(), SWP_SHOWWINDOW);
    skin.mapFull.ShowWindow(SW_HIDE);
    mapTree.ShowWindow(SW_HIDE);
    mapControl.RedrawMap(0, 0);
    UpdateVideoMenu();
}

// The menu command guards the toggle, so choosing full screen while it is on does not restore the
// window. OnPaneRestore guards the other way.
void CPictureDlg::OnPaneFullScreen()
{
    if (paneFullScreen == 0)
        ToggleVideoFullScreen();
}

void CPictureDlg::OnPaneRestore()
{
    if (paneFullScreen != 0)
        ToggleVideoFullScreen();
}

// Keys and mouse.

BOOL CPictureDlg::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN) {
        // Enter is consumed here because a dialog would otherwise turn it into its default
        // command. It starts the search unless the tree has the focus.
        if (message->wParam == VK_RETURN) {
            if (::GetFocus() != mapTree.GetSafeHwnd())
                OnSearch();
            return TRUE;
        }
        // Esc is consumed as well, even when no mode is left, since a dialog would treat it as
        // Cancel.
        if (message->wParam == VK_ESCAPE) {
            const bool forPane =
                videoPane.GetSafeHwnd() != nullptr &&
                (message->hwnd == videoPane.GetSafeHwnd() || ::IsChild(videoPane.GetSafeHwnd(), message->hwnd));
            const HWND popup = popupVideo.GetSafeHwnd();
            const bool forPopup = popup != nullptr && (message->hwnd == popup || ::IsChild(popup, message->hwnd));
            // The pop-up lies over the full-screen map and can hold the focus, so Esc pressed in
            // it counts as pressed in the map.
            const bool forMap = message->hwnd == mapControl.GetSafeHwnd() || forPopup;
            // At most one mode ends per key press, and the pane's is tested first. The key must
            // come from the window that the mode belongs to.
            if (paneFullScreen != 0 && forPane)
                ToggleVideoFullScreen();
            else if (mapFullScreen != 0 && forMap)
                ToggleFullScreen();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(message);
}

void CPictureDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    // Passing the press on as one on the caption lets Windows drag the window by its client area.
    // A full-screen window must stay in place, so it is left out there.
    if (mapFullScreen == 0 && paneFullScreen == 0)
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CPictureDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    CDialog::OnLButtonDblClk(flags, point);
    CRect client;
    GetClientRect(&client);
    // Acts as a title bar: the top 30 pixels, without the right-hand 400. In a client area 1000
    // wide, x must be below 600.
    if (point.y < 30 && point.x < client.right - 400)
        ToggleFullScreen();
}

void CPictureDlg::OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu)
{
    CDialog::OnInitMenuPopup(menu, index, systemMenu);
    // Brings the video menu up to date just before a popup opens.
    UpdateVideoMenu();
}

// Map control events.

void CPictureDlg::OnMapCameraSelected(long cameraId, LPCTSTR)
{
    // The tree search takes the id as text. The temporary string lives until the call returns, so
    // the pointer must not be kept.
    SelectCameraInTree(std::to_string(cameraId).c_str());
}

void CPictureDlg::OnMapSubMapSelected(long mapId, long flag)
{
    // The pop-up belongs to a camera of the map being left, so its video is closed before the
    // other map is selected. With flag 0 the selection in the tree stays as it is.
    if (popupVideo.GetSafeHwnd() != nullptr) {
        popupVideo.CloseVideo();
        popupVideo.ShowWindow(SW_HIDE);
    }
    if (flag != 0)
        SelectMapInTree(static_cast<int>(mapId));
}

void CPictureDlg::OnMapCameraDblClicked(long cameraId, LPCTSTR deviceId)
{
    // The device id is converted from wide text into a temporary that ends with this statement;
    // OpenCameraVideo has to copy what it keeps.
    OpenCameraVideo(static_cast<int>(cameraId), CStringA(deviceId).GetString());
}

void CPictureDlg::OnMapPictureNeededEvent(long mapId, LPCTSTR root, LPCTSTR picture)
{
    RequestMapPicture(static_cast<int>(mapId), CStringA(root).GetString(), CStringA(picture).GetString());
}

void CPictureDlg::OnMapMapSelected(short mapId, short)
{
    SelectMapInTree(mapId);
}

void CPictureDlg::OnMapAlarmDeviceSelected(LPCTSTR id, short, unsigned long)
{
    SelectAlarmDeviceInTree(CStringA(id).GetString());
}

void CPictureDlg::OnMapObjectTipNeeded(LPCTSTR key, long type, long index, char* buffer)
{
    // The control supplies the buffer without its size, so the agreed size is passed along to
    // bound the writing.
    GetObjectTip(CStringA(key).GetString(), type, index, buffer, kChartixTipBufferSize);
}

void CPictureDlg::OnMapFlashEnded(long handle, long objectId)
{
    OnFlashEnded(handle, objectId);
}

void CPictureDlg::OnMapRecordPictureNeeded(long record, long mode, long, LPCTSTR, long, long)
{
    // The control's map record travels as a handle of the platform's handle table.
    const auto* bytes = static_cast<const char*>(Handle32ToPtr(static_cast<std::uint32_t>(record)));
    // A handle that gives no pointer has no record to read, and the event is dropped.
    if (bytes == nullptr)
        return;
    int mapId = 0;
    // Fields are copied out by their byte offsets: the map id at 4 and the picture name at 136.
    // The record must therefore reach at least 263 bytes (136 + 127).
    std::memcpy(&mapId, bytes + 4, sizeof mapId);
    char image[128] = {};
    // One byte less than the buffer is copied into zeroed memory, so the name is terminated even
    // when its field is full.
    std::memcpy(image, bytes + 136, sizeof image - 1);
    OnMapPictureNeeded(mapId, image, static_cast<int>(mode));
}

void CPictureDlg::OnMapFullScreenRequested()
{
    ToggleFullScreen();
}

void CPictureDlg::OnMapDeviceKindQuery(LPCTSTR deviceId, long* kind)
{
    OnQueryDeviceKind(CStringA(deviceId).GetString(), kind);
}

void CPictureDlg::OnPaneDblClick()
{
    ToggleVideoFullScreen();
}

// Dispatcher events.

void CPictureDlg::OnLogicMessage(const LogicCommand& record)
{
    // Document and state records update the tree and the map. For video records wide40 names the
    // window concerned, and they go to the pane or to the pop-up by comparing it with their window
    // ids.
    switch (record.code) {
    case LOGIC_CMD_ORGANIZATION_READY:
        // Two different stages matter: channel 0 with value 2 rebuilds the tree, and channel 2
        // with value 1 asks for the map document. Other combinations are ignored.
        if (record.channel == 0 && record.value == 2) {
            // The old items go first, or the rebuilt ones would be added beside them. The
            // host-type icons are mapped before the tree that shows them is built.
            ClearTree();
            BuildHostTypeIconMap();
            BuildMapTree();
        } else if (record.channel == 2 && record.value == 1) {
            host.PostLogicCommand(MakeLogicCommand(LOGIC_CMD_MAP_DOWNLOAD));
        }
        break;
    case LOGIC_CMD_DEVICE_LIST_CHANGED:
        ClearTree();
        BuildHostTypeIconMap();
        BuildMapTree();
        break;
    case LOGIC_CMD_MAP_RESULT:
        host.PostLogicCommand(MakeLogicCommand(LOGIC_CMD_MAP_DOWNLOAD));
        break;
    case LOGIC_CMD_MAP_DOWNLOAD: {
        // A value other than 0 leaves the current document as it is.
        if (record.value != 0)
            break;
        // The record is const, so the heap block is taken through a copy. It then belongs to this
        // code, which frees it once the document has been saved.
        LogicCommand copy = record;
        void* data = TakeHeapPart(copy.part1);
        // The channel field carries the length of the data; without data the length passed is 0.
        SaveDownloadedMapXml(static_cast<const char*>(data), data != nullptr ? record.channel : 0);
        if (data != nullptr)
            DeleteMemory(data);
        break;
    }
    case LOGIC_CMD_MAP_PICTURE: {
        const int mapId = record.kind;
        // The erase runs first and so always ends the in-flight mark. If map 7 was marked, erase
        // returns 1 and the two lists are not searched; if not, a place in either list still lets
        // the answer through.
        if (picturesInFlight.erase(mapId) == 0 &&
            std::find(otherMapDownloads.begin(), otherMapDownloads.end(), mapId) == otherMapDownloads.end() &&
            std::find(openingMapDownloads.begin(), openingMapDownloads.end(), mapId) == openingMapDownloads.end())
            break;  // nobody asked for this map's picture
        // On failure the map is still shown, with flag -1 instead of 0, and its object states are
        // refreshed.
        if (record.value != 0) {
            otherMapDownloads.remove(mapId);
            mapControl.ShowMap(static_cast<short>(mapId), -1);
            RefreshObjectStates(false, "", 0, -1);
            break;
        }
        // A map at the front of the opening list is shown and the whole list is dropped, but
        // otherMapDownloads keeps its entry for it. The path below removes that entry too.
        if (!openingMapDownloads.empty() && openingMapDownloads.front() == mapId) {
            mapControl.ShowMap(static_cast<short>(mapId), 0);
            RefreshObjectStates(false, "", 0, -1);
            openingMapDownloads.clear();
            break;
        }
        openingMapDownloads.clear();
        mapControl.ShowMap(static_cast<short>(mapId), 0);
        RefreshObjectStates(false, "", 0, -1);
        otherMapDownloads.remove(mapId);
        break;
    }
    case LOGIC_CMD_DEVICE_STATE:
        RefreshObjectStates(record.value != 0, record.deviceId, 1, -1);
        break;
    case LOGIC_CMD_ALARM_HOST_STATE:
        RefreshObjectStates(record.value != 0, record.deviceId, 2, -1);
        break;
    case LOGIC_CMD_IDMS_STATE:
        // Unlike the two device states above, this one refreshes a single channel, so a record
        // with channel -1 is passed over.
        if (record.channel != -1)
            RefreshObjectStates(record.value != 0, record.deviceId, 3, record.channel);
        break;
    case LOGIC_CMD_OPEN_VIDEO: {
        // The answer is not for the pane; it goes to the pop-up if the id is the pop-up's, and is
        // otherwise dropped.
        if (record.wide40 != PaneWindowId()) {
            if (popupVideo.GetSafeHwnd() != nullptr && record.wide40 == popupVideo.GetPaneWindowId())
                popupVideo.OnOpenResult(record);
            break;
        }
        if (record.value == 0) {
            // The pane may have been closed while the answer was on its way; the camera is then
            // not marked as playing.
            if (paneChannel.open != 0)
                SetCameraItemVideoIcon(record, 1);
        } else {
            ShowVideoFailure(1);
        }
        UpdateVideoMenu();
        break;
    }
    case LOGIC_CMD_CLOSE_VIDEO:
        // The pane's window goes back to idle before it is refreshed, and the camera's icon in the
        // tree loses its video mark.
        if (record.wide40 == PaneWindowId() && videoPane.GetSafeHwnd() != nullptr) {
            videoPane.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, 0L,
                                   TRUE);
            videoPane.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
            SetCameraItemVideoIcon(record, 0);
        } else if (popupVideo.GetSafeHwnd() != nullptr && record.wide40 == popupVideo.GetPaneWindowId()) {
            popupVideo.OnMsg(record);
        }
        break;
    case LOGIC_CMD_STREAM_STATUS: {
        // The window id alone is not enough, as a late status of the channel shown before carries
        // the same id. Channel and device must match the current ones too.
        const bool ours = paneChannel.open != 0 && record.wide40 == PaneWindowId() &&
                          record.channel == paneChannel.channel &&
                          std::strncmp(record.deviceId, paneChannel.deviceId, sizeof paneChannel.deviceId) == 0;
        if (!ours) {
            if (popupVideo.GetSafeHwnd() != nullptr && record.wide40 == popupVideo.GetPaneWindowId())
                popupVideo.OnMsg(record);
            break;
        }
        // Value 1 idles the pane and reports failure 4 but does not close the channel here; value
        // 3 closes it. Other values change nothing.
        if (record.value == 1) {
            videoPane.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, 0L,
                                   TRUE);
            videoPane.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
            ShowVideoFailure(4);
        } else if (record.value == 3) {
            CloseMapVideo();
        }
        break;
    }
    case LOGIC_CMD_DEVICE_ALARM:
        OnDeviceAlarm(record);
        break;
    default:
        break;
    }
}
