// The playback page itself: creation, layout, painting, the pane grid, the button modes, the
// status line, the volume bar and the tree and list notifications. The search is in
// PlaybackDlgSearch.cpp, the playing in PlaybackDlgPlay.cpp.

#include "PlaybackDlg.h"

#include "PbToolDlg.h"
#include "PlaybackDrawing.h"
#include "PlaybackMessages.h"
#include "PlaybackTree.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/DeviceTreeItems.h"
#include "mfc/OleControl.h"
#include "model/FLXmlNode.h"
#include "devices/OrganizationTreeFill.h"
#include "panelux/PaneluxGrid.h"
#include "res/IconFiles.h"
#include "res/PlaybackResources.h"
#include "skin/SkinDraw.h"
#include "skin/SkinMessages.h"
#include "skin/SkinTableControls.h"
#include "skin/SkinTables.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/Time.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Devices with their channels, the icons by any stream.
constexpr int kPlaybackTreeKinds = 1;
constexpr int kPlaybackStreamMask = 256;

constexpr COLORREF kStatusBack = RGB(27, 27, 27);
constexpr COLORREF kStatusText = RGB(3, 192, 226);

// One row of the button table in CreateSkinControls. The member pointer is resolved against the
// page with this->*, so the table itself can be static and hold no object addresses. Tip and
// caption are text keys, translated when the button is created.
struct SkinButtonPlace {
    int entry;
    CxSkinButton CPlaybackDlg::*button;
    const wchar_t* tip;  // null: a caption instead, or nothing
    const wchar_t* caption;
};

// Which buttons each mode enables: play and slice, stop, pause, faster, slower, step, record, slider.
constexpr int kModeTable[5][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 1, 1, 1},
};

}  // namespace

BEGIN_MESSAGE_MAP(CPlaybackDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_COMMAND(IDC_PB_ORGANIZE, &CPlaybackDlg::OnShowTree)
ON_COMMAND(IDC_PB_RECORD_LIST, &CPlaybackDlg::OnShowList)
ON_COMMAND(IDC_PB_PLAY, &CPlaybackDlg::OnPlay)
ON_COMMAND(IDC_PB_STOP, &CPlaybackDlg::OnStop)
ON_COMMAND(IDC_PB_PAUSE, &CPlaybackDlg::OnPause)
ON_COMMAND(IDC_PB_FASTER, &CPlaybackDlg::OnFaster)
ON_COMMAND(IDC_PB_SLOWER, &CPlaybackDlg::OnSlower)
ON_COMMAND(IDC_PB_STEP, &CPlaybackDlg::OnStepFrame)
ON_COMMAND(IDC_PB_STOP_ALL, &CPlaybackDlg::OnStopAll)
ON_COMMAND(IDC_PB_SYNC_PLAY, &CPlaybackDlg::OnSyncPlay)
ON_COMMAND(IDC_PB_FIND_NEXT, &CPlaybackDlg::OnFindNext)
ON_COMMAND(IDC_PB_CLIP, &CPlaybackDlg::OnClipRecord)
ON_COMMAND(IDC_PB_SNAPSHOT, &CPlaybackDlg::OnCapturePicture)
ON_COMMAND(IDC_PB_FULL_SCREEN, &CPlaybackDlg::OnFullScreen)
ON_COMMAND(IDC_PB_ZOOM, &CPlaybackDlg::OnZoomMode)
ON_COMMAND(IDC_PB_SLICE, &CPlaybackDlg::OnSliceAnalysis)
ON_CBN_SELCHANGE(IDC_PB_TYPE, &CPlaybackDlg::OnTypeChanged)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_PLAYBACK_TREE, &CPlaybackDlg::OnTreeSelChanged)
ON_NOTIFY(NM_DBLCLK, IDC_PLAYBACK_TREE, &CPlaybackDlg::OnTreeDblClk)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_PLAYBACK_TREE, &CPlaybackDlg::OnTreeInfoTip)
ON_NOTIFY(NM_DBLCLK, IDC_PLAYBACK_LIST, &CPlaybackDlg::OnListDblClk)
ON_NOTIFY(NM_CLICK, IDC_PLAYBACK_LIST, &CPlaybackDlg::OnListClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_PLAYBACK_LIST, &CPlaybackDlg::OnListItemChanged)
ON_CBN_DROPDOWN(IDC_PB_SEARCH_TEXT, &CPlaybackDlg::OnSearchDropDown)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CPlaybackDlg::OnDeviceListChanged)
ON_MESSAGE(WM_DEVICE_STATE_TEXT, &CPlaybackDlg::OnDeviceStateText)
ON_MESSAGE(WM_CHANNEL_ICONS_REFRESH, &CPlaybackDlg::OnChannelIconsRefresh)
ON_MESSAGE(WM_SLIDER_MOVED, &CPlaybackDlg::OnSliderMoved)
ON_MESSAGE(WM_TIMELINE_PICK, &CPlaybackDlg::OnTimelinePick)
ON_MESSAGE(WM_TIMESECTION_CHANGED, &CPlaybackDlg::OnTimeSectionChanged)
ON_MESSAGE(WM_TIMESECTION_JUMP, &CPlaybackDlg::OnTimeSectionJump)
ON_MESSAGE(WM_PLAYER_NOTIFY, &CPlaybackDlg::OnPlayerNotify)
ON_MESSAGE(WM_USER + 551, &CPlaybackDlg::OnOutsideNextFile551)
ON_MESSAGE(WM_USER + 555, &CPlaybackDlg::OnOutsideNextFile555)
ON_MESSAGE(WM_USER + 557, &CPlaybackDlg::OnOutsideNextFile557)
ON_MESSAGE(WM_USER + 558, &CPlaybackDlg::OnOutsideNextFile558)
ON_MESSAGE(WM_USER + 559, &CPlaybackDlg::OnOutsideNextFile559)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPlaybackDlg, CDialog)
ON_EVENT(CPlaybackDlg, IDC_PLAYBACK_GRID, DISPID_CLICK, CPlaybackDlg::OnGridClick, VTS_NONE)
ON_EVENT(CPlaybackDlg, IDC_PLAYBACK_GRID, DISPID_DBLCLICK, CPlaybackDlg::OnGridDblClick, VTS_NONE)
ON_EVENT(CPlaybackDlg, IDC_PLAYBACK_GRID, panelux::kGridEventRightClick, CPlaybackDlg::OnGridRightClick,
         VTS_I4 VTS_I4 VTS_I4)
ON_EVENT(CPlaybackDlg, IDC_PLAYBACK_GRID, DISPID_MOUSEMOVE, CPlaybackDlg::OnGridMouseMove, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
ON_EVENT(CPlaybackDlg, IDC_PLAYBACK_GRID, panelux::kGridEventZoomRect, CPlaybackDlg::OnGridZoomRect,
         VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I2)
END_EVENTSINK_MAP()

CPlaybackDlg::CPlaybackDlg(IPlaybackHost& host)
    : host(host), calendar(&host), timeBar(&host), dialogBrush(CreateSolidBrush(RGB(52, 52, 52))),
      toolBar(std::make_unique<CPbToolDlg>(*this, host))
{}

CPlaybackDlg::~CPlaybackDlg()
{
    // No player may call back into a page that is gone.
    for (int window = 0; window < kPlaybackPanes; ++window)
        ClosePlayer(window);
    // The window is destroyed here, while the page's members still exist, so OnDestroy can still
    // stop the timers. The brushes go afterwards, because painting and colour messages use them as
    // long as there is a window.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    DeleteObject(dialogBrush);
    // This brush is made at the first colour request of an edit field or list box, so it is still
    // null when none ever came.
    if (searchBrush != nullptr)
        DeleteObject(searchBrush);
    if (labelBrush != nullptr)
        DeleteObject(labelBrush);
}

BOOL CPlaybackDlg::Create(CWnd* parent)
{
    RegisterPlaybackResources();
    return CDialog::Create(IDD_PLAYBACK_PAGE, parent);
}

// Binds the three controls that come from the dialog template. This happens inside
// CDialog::OnInitDialog, so they have no window yet during OnCreate; the skin buttons, combo boxes
// and slider are created by code there instead.
void CPlaybackDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PLAYBACK_TREE, tree);
    DDX_Control(dx, IDC_PLAYBACK_LIST, recordList);
    DDX_Control(dx, IDC_PLAYBACK_GRID, grid);
}

int CPlaybackDlg::OnCreate(LPCREATESTRUCT create)
{
    // A result of -1 makes the creation of the window fail, so nothing further is set up in that
    // case.
    if (CDialog::OnCreate(create) == -1)
        return -1;
    CreateSkinControls();
    background = GetPlaybackSkinBitmap(0);
    timeBar.Create(this);
    toolBar->Create(this);
    toolBar->ShowWindow(SW_HIDE);
    // The zoom window sends its commands through this function and learns whether they were taken:
    // false without a corvex object, true when PostCommand returns 0. The object is asked for at
    // each call, so it need not exist yet when the page is created. The copy gives PostCommand a
    // record of its own to point at.
    zoomWindow.Create([this](const LogicCommand& record) {
        ICorvex* corvex = host.Corvex();
        if (corvex == nullptr)
            return false;
        LogicCommand copy = record;
        return corvex->PostCommand(&copy) == 0;
    });
    playerZoomWindow.Create();
    return 0;
}

// Creates the controls that are not in the dialog template. It runs from OnCreate, before
// OnInitDialog fills the combo boxes and before LayoutControls and EnableButtons first touch them;
// those test each handle, so a control that could not be created is passed over.
void CPlaybackDlg::CreateSkinControls()
{
    static const SkinButtonPlace kButtons[] = {
        {4, &CPlaybackDlg::organizeButton, nullptr, L"Organize"},
        {5, &CPlaybackDlg::listButton, nullptr, L"record list"},
        {10, &CPlaybackDlg::playButton, L"play", nullptr},
        {14, &CPlaybackDlg::stopButton, L"stop", nullptr},
        {11, &CPlaybackDlg::fasterButton, L"Quick", nullptr},
        {12, &CPlaybackDlg::slowerButton, L"Slow", nullptr},
        {9, &CPlaybackDlg::pauseButton, L"Pause", nullptr},
        {7, &CPlaybackDlg::snapshotButton, L"CapturePic", nullptr},
        {8, &CPlaybackDlg::clipButton, L"Record", nullptr},
        {13, &CPlaybackDlg::stepButton, L"Next Frame", nullptr},
        {15, &CPlaybackDlg::stopAllButton, L"Allstop", nullptr},
        {16, &CPlaybackDlg::syncButton, L"Synplay", nullptr},
        {17, &CPlaybackDlg::speakerButton, nullptr, nullptr},
        {35, &CPlaybackDlg::sliceButton, L"Slice", nullptr},
        {39, &CPlaybackDlg::zoomButton, L"a part Multi", nullptr},
        {36, &CPlaybackDlg::fullScreenButton, L"FullScreen", nullptr},
        {32, &CPlaybackDlg::findNextButton, nullptr, nullptr},
    };
    CClientDC dc(this);
    for (const SkinButtonPlace& place : kButtons) {
        CxSkinButton& button = this->*place.button;
        // The translated text must live in a variable of the loop body, since the button call
        // receives a bare pointer into it.
        const std::wstring caption = place.caption != nullptr ? T(place.caption) : std::wstring();
        // A row without a caption passes a null pointer here, not an empty string, so the two
        // cases stay distinguishable.
        CreatePlaybackSkinButton(&button, place.entry, this, &dc, place.caption != nullptr ? caption.c_str() : nullptr,
                                 kSkinWhite);
        if (place.tip != nullptr && button.GetSafeHwnd() != nullptr)
            button.SetToolTipText(CString(T(place.tip).c_str()));
    }
    CreatePlaybackSkinSlider(&slider, &dc, this);
    slider.minimum = 0;
    slider.maximum = 100;
    CreatePlaybackSkinCombo(24, &sourceCombo, &dc, this);
    CreatePlaybackSkinCombo(25, &typeCombo, &dc, this);
    CreatePlaybackSkinCombo(31, &searchCombo, &dc, this);
    CreatePlaybackSkinCombo(40, &cardCombo, &dc, this);
    LOGFONTW face{};
    face.lfHeight = 15;
    std::wcscpy(face.lfFaceName, L"MS Shell Dlg");
    // The font is a member because a control does not take over the font it is given; it has to
    // outlive the three combo boxes. The search box is not among them and keeps its own font.
    comboFont.CreateFontIndirect(&face);
    for (CSkinCbx* combo : {&sourceCombo, &typeCombo, &cardCombo})
        if (combo->GetSafeHwnd() != nullptr)
            combo->SetFont(&comboFont);
    if (cardCombo.GetSafeHwnd() != nullptr)
        cardCombo.LimitText(30);
}

BOOL CPlaybackDlg::OnInitDialog()
{
    // The base call binds the tree, the list and the grid, so it has to come before InitGrid and
    // InitLists, which set them up.
    CDialog::OnInitDialog();
    for (auto [id, key] :
         {std::pair{IDC_PLAYBACK_SOURCE_LABEL, L"ReSource"}, std::pair{IDC_PLAYBACK_TYPE_LABEL, L"ReType"},
          std::pair{IDC_PLAYBACK_CARD_LABEL, L"ReCardId"}})
        if (CWnd* label = GetDlgItem(id))
            label->SetWindowText(T(key).c_str());
    host.PlacePageTips(this, kLeftColumnTipPlace);
    InitGrid();
    calendar.Create(this);
    for (const wchar_t* row : {L"device", L"platform"})
        sourceCombo.AddString(T(row).c_str());
    sourceCombo.SetCurSel(0);
    // The order of these rows matters: OnTypeChanged recognises the card type by its index 4, the
    // fifth row. A row inserted before it would need that number changed as well.
    for (const wchar_t* row : {L"All", L"recordAlarm", L"move", L"Common Record", L"Card"})
        typeCombo.AddString(T(row).c_str());
    typeCombo.SetCurSel(0);
    InitLists();
    ShowLeftPanel(leftPanelMode);
    // No window has a record list yet, so every button of the mode table starts disabled.
    EnableButtons(0);
    RebuildSearchIndex();
    SetTimer(kPlaybackTimer, 2000, nullptr);
    // Row 0 is selected at the start, not the card row, so the card label and box begin hidden.
    // ShowControls leaves both alone, and the layout below therefore does not bring them back.
    if (CWnd* label = GetDlgItem(IDC_PLAYBACK_CARD_LABEL))
        label->ShowWindow(SW_HIDE);
    cardCombo.ShowWindow(SW_HIDE);
    CRect client;
    GetClientRect(&client);
    LayoutControls(client.Width(), client.Height());
    return TRUE;
}

void CPlaybackDlg::InitGrid()
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    panelux::InitFourPaneGrid(grid, this);
    enlarged = 0;
    // The control is asked which pane it has selected, so that selectedWindow agrees with it from
    // the start. An answer outside 0 to kPlaybackPanes - 1 falls back to pane 0, because
    // selectedWindow is used as an index into windows without further checks.
    long current = 0;
    grid.InvokeHelper(panelux::kGridGetCurrentWindow, DISPATCH_METHOD, VT_I4, &current, VTS_NONE);
    selectedWindow = current >= 0 && current < kPlaybackPanes ? static_cast<int>(current) : 0;
    const COLORREF back = host.SearchColour(L"VideoBackVideoBackColor", RGB(0, 0, 0));
    grid.InvokeHelper(panelux::kGridSetBackColor, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, static_cast<long>(back));
}

void CPlaybackDlg::InitLists()
{
    recordList.backColor = host.SearchColour(L"VideoBackFileListCtrlBK", recordList.backColor);
    recordList.SetBkColor(recordList.backColor);
    recordList.SetHeaderColors(host.SearchColour(L"VideoBackFileListCtrlHeadBgColor", RGB(60, 60, 60)),
                               host.SearchColour(L"VideoBackFileListCtrlHeadTextColor", kSkinWhite));
    recordList.gridColor = host.SearchColour(L"VideoBackFileListCtrlCellBorderColor", recordList.gridColor);
    recordList.textColor = host.SearchColour(L"VideoBackFileListCtrlCellTextColor", RGB(0, 0, 0));
    recordList.SetExtendedStyle(recordList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    const struct {
        const wchar_t* header;
        int width;
    } columns[] = {{L"NO.", 40},    {L"begintime", 80}, {L"endtime", 80},
                   {L"source", 60}, {L"type", 60},      {L"filelength", 70}};
    int index = 0;
    for (const auto& column : columns)
        recordList.InsertColumn(index++, T(column.header).c_str(), LVCFMT_CENTER, column.width);
    // Runs after the loop, when the header has its six items.
    recordList.header.SetItemsOwnerDraw();
    // A tree control does not own its image list, so the host's list has to stay alive as long as
    // the tree shows it.
    if (CImageList* icons = host.DeviceTreeIcons())
        tree.SetImageList(icons, TVSIL_NORMAL);
    tree.SetBkColor(host.SearchColour(L"VideoBackOrgFrameTreeCtrlBK", kSkinWhite));
    tree.SetTextColor(host.SearchColour(L"VideoBackOrgFrameTreeCtrlTextColor", RGB(0, 0, 0)));
}

BOOL CPlaybackDlg::PreTranslateMessage(MSG* msg)
{
    // Escape is swallowed even outside full screen. Passed on, it would reach the dialog's own
    // keyboard handling, which turns it into a cancel command.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        if (fullScreen)
            OnFullScreen();
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // Enter searches the tree, unless the focus is on the tree itself or nowhere.
        CWnd* focus = GetFocus();
        if (focus != nullptr && focus->GetSafeHwnd() != tree.GetSafeHwnd())
            OnFindNext();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CPlaybackDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    LayoutControls(cx, cy);
    host.RepositionPageTips(this);
}

void CPlaybackDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    host.RepositionPageTips(this);
}

// Places the tree, list, time bars and grid for a client area of the given size. It reads
// fullScreen and leftPanelMode but changes neither, so it can be called again after any change of
// size or mode.
void CPlaybackDlg::LayoutControls(int width, int height)
{
    // Size messages can arrive before the template controls are bound; the tree's missing handle
    // shows that, and OnInitDialog does the layout once they are there.
    if (tree.GetSafeHwnd() == nullptr)
        return;
    // The column gets what five sevenths of the width and a margin of 40 leave: at a width of 1012
    // that is 1012 - 722 - 40 = 250. A width of 100 would give 100 - 71 - 40 = -11, which the
    // moves below raise to 0.
    const int left = width - width * 5 / 7 - 40;
    if (calendar.GetSafeHwnd() != nullptr)
        calendar.MoveWindow(28, 560, 249, 148);
    if (timeBar.GetSafeHwnd() != nullptr)
        timeBar.MoveWindow(301, 621, 705, 91);
    timeBar.dayBarRight = 701;
    timeBar.minuteBarRight = 701;
    tree.MoveWindow(25, 50, std::max(left, 0), 323);
    recordList.MoveWindow(25, 50, std::max(left, 0), 323);
    if (fullScreen) {
        ShowControls(false);
        if (grid.GetSafeHwnd() != nullptr)
            grid.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // ShowControls shows the tree and the list together although they share one place;
        // ShowLeftPanel must follow it to hide the one that is not wanted.
        ShowControls(true);
        ShowLeftPanel(leftPanelMode);
        if (grid.GetSafeHwnd() != nullptr)
            grid.SetWindowPos(nullptr, 300, 4, 706, 578, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Shows or hides the page's controls as a group when full screen is entered or left. The grid is
// not among them, since it stays in both layouts, and the card label and box are left to
// OnTypeChanged. A new control that must vanish in full screen has to be added here.
void CPlaybackDlg::ShowControls(bool show)
{
    const int how = show ? SW_SHOW : SW_HIDE;
    for (CWnd* control :
         std::initializer_list<CWnd*>{&playButton,     &stopButton,  &fasterButton, &slowerButton,   &pauseButton,
                                      &snapshotButton, &clipButton,  &stepButton,   &stopAllButton,  &syncButton,
                                      &speakerButton,  &sliceButton, &zoomButton,   &findNextButton, &fullScreenButton,
                                      &searchCombo,    &sourceCombo, &typeCombo,    &organizeButton, &listButton,
                                      &calendar,       &timeBar,     &tree,         &recordList,     &slider})
        if (control->GetSafeHwnd() != nullptr)
            control->ShowWindow(how);
    for (int id : {IDC_PLAYBACK_SOURCE_LABEL, IDC_PLAYBACK_TYPE_LABEL})
        if (CWnd* label = GetDlgItem(id))
            label->ShowWindow(how);
}

// Mode 1 shows the tree with its search box and button; any other value shows the record list with
// the slider. The mode is stored so that LayoutControls can restore the same panel after leaving
// full screen.
void CPlaybackDlg::ShowLeftPanel(int mode)
{
    leftPanelMode = mode;
    const bool treeMode = mode == 1;
    for (CWnd* control : std::initializer_list<CWnd*>{&tree, &searchCombo, &findNextButton})
        if (control->GetSafeHwnd() != nullptr)
            control->ShowWindow(treeMode ? SW_SHOW : SW_HIDE);
    for (CWnd* control : std::initializer_list<CWnd*>{&recordList, &slider})
        if (control->GetSafeHwnd() != nullptr)
            control->ShowWindow(treeMode ? SW_HIDE : SW_SHOW);
}

void CPlaybackDlg::OnShowTree()
{
    ShowLeftPanel(1);
}

void CPlaybackDlg::OnShowList()
{
    ShowLeftPanel(2);
    const int row = GetSelectedListRow();
    if (row >= 0)
        recordList.EnsureVisible(row, FALSE);
}

void CPlaybackDlg::OnTypeChanged()
{
    // Index 4 is the card row that OnInitDialog adds last.
    const bool card = typeCombo.GetCurSel() == 4;
    if (CWnd* label = GetDlgItem(IDC_PLAYBACK_CARD_LABEL))
        label->ShowWindow(card ? SW_SHOW : SW_HIDE);
    cardCombo.ShowWindow(card ? SW_SHOW : SW_HIDE);
}

BOOL CPlaybackDlg::OnEraseBkgnd(CDC*)
{
    // Nothing is erased because OnPaint covers the whole client area itself; a separate erase
    // would make the page flicker.
    return TRUE;
}

void CPlaybackDlg::OnPaint()
{
    // The paint object comes before the full-screen test on purpose: creating it validates the
    // update region, and without that Windows would keep sending WM_PAINT. In full screen nothing
    // is drawn, as the grid fills the client area.
    CPaintDC paint(this);
    if (fullScreen)
        return;
    const HDC dc = paint.GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    if (background != nullptr) {
        const HDC source = CreateCompatibleDC(dc);
        // The previous bitmap is selected back before the memory context is deleted, so that the
        // shared background is not left selected in it. The copy is one to one, without scaling.
        const HGDIOBJ old = SelectObject(source, background);
        BitBlt(dc, 0, 0, client.Width(), client.Height(), source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    } else {
        FillRect(dc, &client, dialogBrush);
    }
    const HBRUSH statusBrush = CreateSolidBrush(kStatusBack);
    FillRect(dc, &kStatusRect, statusBrush);
    // The text belongs to the window it was made for. After a change of pane it is not drawn until
    // ShowWindowStatus has made one for the new selection; the strip itself is still filled.
    if (statusWindow == selectedWindow && !statusText.empty()) {
        const HFONT font = host.UiFont(0);
        const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
        DrawBoxText(dc, statusText, kStatusRect, kStatusText, kStatusBack, false);
        if (oldFont != nullptr)
            SelectObject(dc, oldFont);
    }
    FillRect(dc, &kVolumeRect, statusBrush);
    DeleteObject(statusBrush);
    // The volume is kept as a distance in pixels from the left edge of the bar, just as
    // SetVolumeLevel stored it.
    const int volume = windows[static_cast<std::size_t>(selectedWindow)].volumePos;
    if (volume > 0) {
        const HBRUSH cyan = CreateSolidBrush(RGB(0, 255, 255));
        // Draws blocks 4 pixels wide at every sixth pixel. A volume of 20 gives blocks at offsets
        // 0, 6, 12 and 18, as far as the bar reaches; the last block is cut at the right edge.
        for (int x = kVolumeRect.left; x <= kVolumeRect.left + volume && x < kVolumeRect.right; x += 6) {
            RECT segment{x, kVolumeRect.top, std::min<int>(x + 4, kVolumeRect.right), kVolumeRect.bottom};
            FillRect(dc, &segment, cyan);
        }
        DeleteObject(cyan);
    }
}

HBRUSH CPlaybackDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    // Labels draw their text transparently over a brush made from the page's background bitmap, so
    // that the picture goes on behind them.
    if (kind == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetBkColor(host.SearchColour(L"VideoBackOrgFrameSearchBoxLabelBK", RGB(52, 52, 52)));
        dc->SetTextColor(host.SearchColour(L"VideoBackOrgFrameSearchBoxLabelTextColor", kSkinWhite));
        return SkinBackgroundBrush(dc->GetSafeHdc(), window ? window->GetSafeHwnd() : nullptr, background, labelBrush);
    }
    // The search box's edit field and its drop-down list.
    if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
        dc->SetBkColor(host.SearchColour(L"VideoBackOrgFrameSearchBoxListTextBK", kSkinWhite));
        dc->SetTextColor(host.SearchColour(L"VideoBackOrgFrameSearchBoxTextColor", RGB(0, 0, 0)));
        // The caller uses the returned brush after this method ends and does not take it over. It
        // is therefore made once, kept in the member and deleted in the destructor; a new brush
        // for each message would leak.
        if (searchBrush == nullptr)
            searchBrush = CreateSolidBrush(host.SearchColour(L"VideoBackOrgFrameSearchBoxListBK", kSkinWhite));
        return searchBrush;
    }
    return CDialog::OnCtlColor(dc, window, kind);
}

// In zoom mode the cursor over the selected pane is the program's magnifier (the cross when the
// program folder has none), so the operator sees where a dragged rectangle is zoomed.
BOOL CPlaybackDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (zoomMode) {
        const HWND pane = WindowFromId(static_cast<std::int32_t>(PaneHandle(selectedWindow)));
        POINT cursor{};
        RECT rect{};
        // Cursor position and window rectangle are both in screen coordinates, so they can be
        // compared directly, whichever child window the message came from.
        if (pane != nullptr && ::GetCursorPos(&cursor) && ::GetWindowRect(pane, &rect) && ::PtInRect(&rect, cursor)) {
            // The cursor is loaded at its first use and then kept. When loading fails the member
            // stays null, so the cross is shown and the next message tries again.
            if (zoomCursor == nullptr)
                zoomCursor = ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDC_ZOOM_CURSOR_FILE));
            ::SetCursor(zoomCursor != nullptr ? zoomCursor : ::LoadCursorW(nullptr, IDC_CROSS));
            return TRUE;
        }
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CPlaybackDlg::OnSearchDropDown()
{
    CTreeFindIndex::WidenDropDown(searchCombo);
}

// A click on a row's check box selects the row when it was unchecked and clears its selection
// when it was checked; the change of selection then sets the check mark.
void CPlaybackDlg::OnListClick(NMHDR* notify, LRESULT* result)
{
    *result = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(notify);
    LVHITTESTINFO hit{};
    hit.pt = click->ptAction;
    // HitTest also fills hit.flags, which tells a click on the check box from one elsewhere in the
    // row.
    const int row = recordList.HitTest(&hit);
    if (row < 0 || (hit.flags & LVHT_ONITEMSTATEICON) == 0)
        return;
    recordList.SetItemState(row, recordList.GetCheck(row) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
}

void CPlaybackDlg::OnListItemChanged(NMHDR* notify, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(notify);
    // SetCheck below changes the row's state image and so causes another notification of this
    // kind. In that one the selected bit is the same before and after, so it ends here and the
    // handler does not call itself over and over.
    if (change->iItem < 0 || (change->uChanged & LVIF_STATE) == 0 ||
        ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) == 0)
        return;
    recordList.SetCheck(change->iItem, (change->uNewState & LVIS_SELECTED) != 0);
}

// The status text is drawn in two places, on the page and on the full-screen tool bar, so both
// rectangles are invalidated. Either window may be missing.
void CPlaybackDlg::RepaintStatus()
{
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&kStatusRect, FALSE);
    if (toolBar->GetSafeHwnd() != nullptr)
        toolBar->InvalidateRect(&CPbToolDlg::kStatusRect, FALSE);
}

void CPlaybackDlg::RepaintVolume()
{
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&kVolumeRect, FALSE);
}

void CPlaybackDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (!PtInRect(&kVolumeRect, point)) {
        // A press outside the volume bar is handed to the parent as a press on its caption, so the
        // page can be used to drag the window that contains it.
        if (CWnd* container = GetParent())
            container->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
        CDialog::OnLButtonDown(flags, point);
        return;
    }
    // Both numbers are in pixels, the distance from the bar's left edge and the bar's full width.
    // SetVolumeLevel needs no more than their ratio, so a bar of another width can call it too.
    SetVolumeLevel(static_cast<int>(point.x - kVolumeRect.left), kVolumeRect.right - kVolumeRect.left);
    RepaintVolume();
}

// The device path opens the program's sound and sets the library's volume; a platform record
// plays its sound through the player, whichever bar was clicked.
void CPlaybackDlg::SetVolumeLevel(int level, int width)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    // A window that is not at least playing has no sound to set, and a width of zero would be
    // divided by further down.
    if (state.playState < kPlayPlaying || width <= 0)
        return;
    // The level is held to 0 .. width - 1, so the scaled volume stays below 0xFFFF. With a width
    // of 64, a level of 32 becomes 32 * 65535 / 64 = 32767, and a level of 100 is first cut to 63
    // and becomes 64511.
    const int volume = std::clamp(level, 0, width - 1);
    state.volumePos = volume;
    if (IsPlatformRecord(selectedWindow)) {
        CVelaMPlayer* player = CVelaMPlayer::Instance(true);
        if (volume < 1) {
            player->StopSoundShare(state.playerChannel);
            state.soundOn = 0;
        } else {
            player->PlaySoundShare(state.playerChannel);
            player->SetVolume(state.playerChannel, static_cast<WORD>(volume * 0xFFFF / width));
            // The players of the other panes are silenced, so one platform record is heard at a
            // time. A negative playerChannel marks a pane without a player channel and is skipped.
            for (int other = 0; other < kPlaybackPanes; ++other)
                if (other != selectedWindow && windows[static_cast<std::size_t>(other)].playerChannel >= 0)
                    player->StopSoundShare(windows[static_cast<std::size_t>(other)].playerChannel);
            state.soundOn = 1;
        }
    } else if (volume < 1) {
        host.CloseSound(state.deviceId, state.channel, 2);
        state.soundOn = 0;
    } else {
        // Sound is opened for the pane's window handle, and the volume is set for the same handle
        // afterwards. Without a corvex object the sound is still opened, but its volume stays as
        // it is.
        const long handle = PaneHandle(selectedWindow);
        host.OpenSound(static_cast<int>(handle), state.deviceId, state.channel, 2);
        if (ICorvex* corvex = host.Corvex())
            corvex->SetPlaybackVolume(static_cast<int>(handle), volume * 0xFFFF / width);
        state.soundOn = 1;
    }
    RepaintVolume();
    if (toolBar->GetSafeHwnd() != nullptr)
        toolBar->Invalidate(FALSE);
}

// Brings the bar to zero when the sound of a channel was switched off elsewhere. It touches
// nothing but the display state and closes no sound itself, and it looks at the selected window
// alone. The comparison is bounded because deviceId is a fixed array.
void CPlaybackDlg::MuteChannelSound(const char* deviceId, int channel)
{
    tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    if (deviceId == nullptr || std::strncmp(state.deviceId, deviceId, sizeof state.deviceId) != 0 ||
        state.channel != channel)
        return;
    state.volumePos = 0;
    state.soundOn = 0;
    RepaintVolume();
}

void CPlaybackDlg::OnTimer(UINT_PTR id)
{
    // A syncTimer of 0 means that no synchronous play is running, so an id of 0 must not match it.
    if (id == syncTimer && syncTimer != 0) {
        RunSyncStep();
        return;
    }
    if (id == kPlaybackTimer) {
        ShowPlayerProgress();
        return;
    }
    CDialog::OnTimer(id);
}

// The timers are stopped before the base call, while the window handle is still valid. Setting
// syncTimer to 0 keeps OnTimer from taking a late message for a running one.
void CPlaybackDlg::OnDestroy()
{
    KillTimer(kPlaybackTimer);
    if (syncTimer != 0)
        KillTimer(syncTimer);
    syncTimer = 0;
    CDialog::OnDestroy();
}

// Gives 0 for an index past the last pane. A negative index is not checked, so callers must keep
// it out.
long CPlaybackDlg::PaneHandle(int pane)
{
    return pane < kPlaybackPanes ? panelux::GridPaneWindow(grid, pane) : 0;
}

int CPlaybackDlg::GetSelectedWindowHandle()
{
    return static_cast<int>(PaneHandle(selectedWindow));
}

int CPlaybackDlg::FindPaneByHandle(int windowHandle)
{
    // 0 stands for no window. Searching for it could match a pane that has none, so it is refused
    // beforehand.
    if (windowHandle == 0)
        return -1;
    for (int pane = 0; pane < kPlaybackPanes; ++pane)
        if (PaneHandle(pane) == windowHandle)
            return pane;
    return -1;
}

// Selects a pane from code, in the control and in the page. The record list, the time bars and the
// status are not refreshed, and a later OnPaneChange sees no difference and returns early, so the
// caller has to refresh what it needs.
void CPlaybackDlg::SelectPane(int pane)
{
    if (grid.GetSafeHwnd() == nullptr || pane < 0 || pane >= kPlaybackPanes)
        return;
    BOOL done = FALSE;
    grid.InvokeHelper(panelux::kGridSetCurrentWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, static_cast<long>(pane));
    long current = -1;
    grid.InvokeHelper(panelux::kGridGetCurrentWindow, DISPATCH_METHOD, VT_I4, &current, VTS_NONE);
    // An answer of -1 means the control has no current window in spite of the call, so the
    // selection is sent once more.
    if (current == -1)
        grid.InvokeHelper(panelux::kGridSetCurrentWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4,
                          static_cast<long>(pane));
    selectedWindow = pane;
}

void CPlaybackDlg::OnGridClick()
{
    OnPaneChange(true);
}

void CPlaybackDlg::OnGridRightClick(long, long, long)
{
    OnPaneChange(true);
}

void CPlaybackDlg::OnGridDblClick()
{
    // The list is not refilled here, unlike for a single click. Enlarging is left out in full
    // screen, where SetFullScreenState controls it.
    OnPaneChange(false);
    if (!fullScreen && grid.GetSafeHwnd() != nullptr) {
        enlarged = !enlarged;
        grid.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, nullptr, VTS_BOOL,
                          static_cast<BOOL>(enlarged));
    }
    ShowWindowStatus(selectedWindow, false);
}

// Follows a selection the user made in the grid control. The control has already moved by then, so
// the page either takes over the new pane or pushes the control back; both must end up naming the
// same pane.
void CPlaybackDlg::OnPaneChange(bool refillList)
{
    if (grid.GetSafeHwnd() == nullptr)
        return;
    long current = -1;
    grid.InvokeHelper(panelux::kGridGetCurrentWindow, DISPATCH_METHOD, VT_I4, &current, VTS_NONE);
    if (current < 0 || current >= kPlaybackPanes || current == selectedWindow)
        return;
    // While the page is not ready the change is refused: the control is set back to the old pane
    // and tip 25 says why.
    if (!ready) {
        BOOL done = FALSE;
        grid.InvokeHelper(panelux::kGridSetCurrentWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4,
                          static_cast<long>(selectedWindow));
        ShowNumberedTip(25);
        return;
    }
    // The zoom belongs to the pane that is being left, so it is closed before selectedWindow is
    // overwritten.
    if (zoomMode)
        CloseZoomView(selectedWindow);
    selectedWindow = static_cast<int>(current);
    RefreshTimeBars(selectedWindow);
    if (refillList) {
        // Filling the list replaces its rows, so the row of the current file is selected
        // afterwards.
        FillRecordList(selectedWindow);
        SelectListRowByFileId(selectedWindow, windows[static_cast<std::size_t>(selectedWindow)].currentFileId);
    }
    ShowWindowStatus(selectedWindow, false);
    RepaintVolume();
}

// Ends the zoom of one pane by the way it is played: panes with a player use playerZoomWindow, the
// others zoomWindow. The player's zoom window is shared by the panes, so it is hidden just when it
// shows this one.
void CPlaybackDlg::CloseZoomView(int pane)
{
    if (pane < 0 || pane >= kPlaybackPanes)
        return;
    if (windows[static_cast<std::size_t>(pane)].usesPlayer != 0) {
        // Hiding the player's zoom switches its region off.
        if (playerZoomWindow.GetSafeHwnd() != nullptr && playerZoomWindow.SourceWindow() == PaneHandle(pane))
            playerZoomWindow.ShowWindow(SW_HIDE);
        return;
    }
    zoomWindow.StopZoom(static_cast<std::int32_t>(PaneHandle(pane)));
}

void CPlaybackDlg::HideZoomWindows()
{
    if (zoomWindow.GetSafeHwnd() != nullptr && zoomWindow.IsWindowVisible())
        zoomWindow.ShowWindow(SW_HIDE);
    if (playerZoomWindow.GetSafeHwnd() != nullptr && playerZoomWindow.IsWindowVisible())
        playerZoomWindow.ShowWindow(SW_HIDE);
}

void CPlaybackDlg::OnGridZoomRect(long pane, long left, long top, long right, long bottom, short)
{
    if (!zoomMode || pane < 0 || pane >= kPlaybackPanes)
        return;
    // One zoom at a time: the device zoom of every other pane is switched off first.
    for (int other = 0; other < kPlaybackPanes; ++other)
        if (other != pane && windows[static_cast<std::size_t>(other)].usesPlayer == 0)
            zoomWindow.StopZoom(static_cast<std::int32_t>(PaneHandle(other)));
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(pane)];
    // A click without a drag gives an empty rectangle and starts no zoom, nor does a window that
    // is not playing. The zooms of the other panes have been switched off by then all the same.
    if (left == right || top == bottom || state.playState < kPlayPlaying)
        return;
    // The drag may run in any direction, so the corners are put in order. From (200, 150) to (40,
    // 30) the rectangle becomes 40, 30, 200, 150, with a width of 160, a height of 120 and its
    // centre at (120, 90), where the cursor is then placed.
    const RECT rect{static_cast<LONG>(std::min(left, right)), static_cast<LONG>(std::min(top, bottom)),
                    static_cast<LONG>(std::max(left, right)), static_cast<LONG>(std::max(top, bottom))};
    const std::int32_t source = static_cast<std::int32_t>(PaneHandle(static_cast<int>(pane)));
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(WindowFromId(source), &centre);
    ::SetCursorPos(centre.x, centre.y);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (state.usesPlayer != 0)
        playerZoomWindow.StartZoom(state.playerChannel, width, height, source, centre, rect);
    else
        zoomWindow.StartZoom(width, height, state.deviceId, state.channel, source, centre, rect);
}

// Applies one row of kModeTable to the buttons of the page and passes the mode on to the tool bar.
// Mode 4, the paused window, enables play, slice, stop, step, record and slider and disables
// pause, faster and slower. A mode outside 0 to 4 changes nothing.
void CPlaybackDlg::EnableButtons(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    buttonMode = mode;
    const int* row = kModeTable[mode];
    const struct {
        CWnd* control;
        int column;
    } controls[] = {{&playButton, 0},   {&sliceButton, 0}, {&stopButton, 1}, {&pauseButton, 2}, {&fasterButton, 3},
                    {&slowerButton, 4}, {&stepButton, 5},  {&clipButton, 6}, {&slider, 7}};
    for (const auto& control : controls)
        if (control.control->GetSafeHwnd() != nullptr)
            control.control->EnableWindow(row[control.column]);
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    // Where the mode enables the record button, its pressed look is taken from the selected
    // window, since every window records its clip independently.
    if (row[6] && clipButton.GetSafeHwnd() != nullptr) {
        clipButton.checked = state.clipRecording;
        clipButton.Invalidate(FALSE);
    }
    if (toolBar->GetSafeHwnd() != nullptr)
        toolBar->SetButtonStates(mode);
    // This must follow the loop above, which would otherwise enable the record and slice buttons
    // again. Clips, synchronous play and slices are not offered for platform records.
    if (IsPlatformRecord(selectedWindow)) {
        for (CWnd* control : std::initializer_list<CWnd*>{&clipButton, &syncButton, &sliceButton})
            if (control->GetSafeHwnd() != nullptr)
                control->EnableWindow(FALSE);
        syncButton.checked = 0;
    }
}

// Chooses the mode from the play state: stopped gives 1 with files in the list and 0 without,
// playing 2, paused 4, any other state 0. EnableButtons itself looks at selectedWindow for the
// clip mark and the platform test, so the window passed should be the selected one.
void CPlaybackDlg::UpdateButtonsForWindow(int window)
{
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    switch (state.playState) {
    case kPlayStopped:
        EnableButtons(state.recordFiles.empty() ? 0 : 1);
        break;
    case kPlayPlaying:
        EnableButtons(2);
        break;
    case kPlayPaused:
        EnableButtons(4);
        break;
    default:
        EnableButtons(0);
        break;
    }
}

// Kinds 1 to 7 are platform records; 0 and all other values count as device records.
bool CPlaybackDlg::IsPlatformRecord(int window) const
{
    const int kind = windows[static_cast<std::size_t>(window)].playerKind;
    return kind >= 1 && kind <= 7;
}

// Builds the status line of the selected window; calls for other windows are ignored, so callers
// can loop over all of them. States without a text of their own, the frame step among them, leave
// it empty and so clear the line.
void CPlaybackDlg::ShowWindowStatus(int window, bool querying)
{
    if (window != selectedWindow)
        return;
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    const std::wstring number = std::to_wstring(window + 1) + L" ";
    std::wstring text;
    switch (state.playState) {
    case kPlayPlaying: {
        static const wchar_t* const kSpeeds[] = {L" MIN", L" -4X", L" -3X", L" -2X", nullptr,
                                                 L" 2X",  L" 3X",  L" 4X",  L" MAX"};
        if (state.speedStep == kSpeedFrameStep)
            break;
        // The table starts at the slowest speed, so the distance from kSpeedSlowest is its index:
        // two steps above it gives 2, which reads -3X. The null entry at index 4 is normal speed,
        // whose word is translated.
        const int index = state.speedStep - kSpeedSlowest;
        if (index < 0 || index > 8)
            break;
        text = T(L"Window") + number + T(L"Play Speed") +
               (kSpeeds[index] != nullptr ? std::wstring(kSpeeds[index]) : L" " + T(L"single"));
        break;
    }
    case kPlayPaused:
        text = T(L"Window") + number + T(L"Pause");
        break;
    case kPlayStopped:
        text = T(L"Window") + number + T(querying ? L"Querying record" : L"Wait play");
        break;
    default:
        break;
    }
    // The number is stored with the text because OnPaint draws the text just while this window is
    // selected.
    statusWindow = window;
    statusText = text.substr(0, 255);
    RepaintStatus();
}

void CPlaybackDlg::ShowTip(int colour, const std::wstring& text)
{
    host.ShowPageTip(this, colour, text);
}

void CPlaybackDlg::ShowNumberedTip(int number)
{
    ShowTip(0, host.TipText(number));
}

void CPlaybackDlg::OnFullScreen()
{
    if (toolBar->GetSafeHwnd() != nullptr)
        toolBar->ShowWindow(SW_HIDE);
    // The owner's callback does the switching, and fullScreen is set through SetFullScreenState,
    // not here. The client size and the layout are therefore taken after the call; measured before
    // it, they would belong to the old mode.
    if (toggleFullScreen)
        toggleFullScreen();
    CRect client;
    GetClientRect(&client);
    LayoutControls(client.Width(), client.Height());
    host.RepositionPageTips(this);
}

void CPlaybackDlg::OnZoomMode()
{
    if (selectedWindow < 0 || selectedWindow >= kPlaybackPanes)
        return;
    zoomMode = !zoomMode;
    zoomButton.checked = zoomMode;
    zoomButton.Invalidate(FALSE);
    // Zoom can be switched from the page and from the tool bar, so both buttons are kept in the
    // same state.
    toolBar->SetZoomPressed(zoomMode != 0);
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridSetZoomMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, zoomMode ? 2L : 0L);
    // Leaving zoom mode first ends the zoom of the selected pane and then hides both zoom windows.
    if (!zoomMode) {
        CloseZoomView(selectedWindow);
        HideZoomWindows();
    }
    // Windows would ask for the cursor again at the next mouse move; this message changes it at
    // once, through OnSetCursor.
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// In full screen the bars come into sight while the mouse is in their strips: the hour-and-minute
// bar along the bottom edge, the tool bar along the top, both centred on the page.
void CPlaybackDlg::OnGridMouseMove(short, short, long, long)
{
    if (!fullScreen)
        return;
    // The event's own arguments are not used. The cursor is read in screen coordinates, to be
    // compared with strips worked out from the page's screen rectangle.
    POINT cursor{};
    GetCursorPos(&cursor);
    CRect page;
    GetWindowRect(&page);
    CRect barClient;
    timeBar.GetClientRect(&barClient);
    const int barLeft = page.left + (page.Width() - barClient.Width()) / 2;
    RECT barStrip{barLeft, page.bottom - barClient.Height(), barLeft + barClient.Width(), page.bottom};
    if (PtInRect(&barStrip, cursor)) {
        // The time bar is a child of the page and is placed in client coordinates, so the strip is
        // converted after the hit test. The tool bar further down is placed with the screen
        // coordinates as they are.
        ScreenToClient(&barStrip);
        timeBar.SetWindowPos(&CWnd::wndTop, barStrip.left, barStrip.top, barClient.Width(), barClient.Height(),
                             SWP_SHOWWINDOW);
    } else if (timeBar.IsWindowVisible()) {
        timeBar.ShowWindow(SW_HIDE);
    }
    // On a page 1920 wide that starts at 0, the tool bar's left edge is (1920 - 706) / 2 = 607 and
    // its strip ends at 1313.
    const int toolLeft = page.left + (page.Width() - kPbToolWidth) / 2;
    const RECT toolStrip{toolLeft, page.top, toolLeft + kPbToolWidth, page.top + kPbToolHeight};
    if (PtInRect(&toolStrip, cursor))
        toolBar->SetWindowPos(&CWnd::wndTopMost, toolStrip.left, toolStrip.top, kPbToolWidth, kPbToolHeight,
                              SWP_SHOWWINDOW | SWP_NOACTIVATE);
    else if (toolBar->IsWindowVisible())
        toolBar->ShowWindow(SW_HIDE);
}

void CPlaybackDlg::SetFullScreenState(int on)
{
    // A pane already enlarged by a double click is left as it is, both on entering and on leaving
    // full screen. Otherwise the selected pane is enlarged for full screen and put back
    // afterwards, while enlarged keeps its value.
    if (!enlarged && grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, nullptr, VTS_BOOL,
                          static_cast<BOOL>(on));
    fullScreen = on;
}

void CPlaybackDlg::Activate()
{
    statusText.clear();
    statusWindow = 0;
    initialised = 1;
    std::tm today{};
    PlatformLocalTime(PlatformTime(), &today);
    // std::tm counts months from 0 and years from 1900, while the calendar takes the usual
    // numbers: a tm_mon of 0 and a tm_year of 130 become month 1 of 2030.
    calendar.SetDate(today.tm_mday, today.tm_mon + 1, today.tm_year + 1900);
    ShowLeftPanel(1);
    linkedMode = 0;
    linkedQueue.clear();
}

// Stops and empties every window when the page is left. The queues are cleared first, so that no
// waiting synchronous or linked entry remains for the windows being stopped.
void CPlaybackDlg::Deactivate()
{
    initialised = 0;
    statusText.clear();
    syncQueue.clear();
    linkedMode = 0;
    linkedQueue.clear();
    HideZoomWindows();
    for (int window = 0; window < kPlaybackPanes; ++window) {
        tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
        if (state.playState == kPlayPlaying || state.playState == kPlayPaused) {
            // The speed goes back to normal while the record is still open, before the stop ends
            // it.
            ResumeNormalSpeed(window);
            StopPlayback(window, state.currentFileId);
        }
        // Device and channel are cleared after the stop, since PostPlaybackLog, for one, reads
        // both from the state.
        state.deviceId[0] = '\0';
        state.channel = 0;
        state.clipRequested = 0;
        state.ClearForSearch();
        // The bars and the status line are refreshed from the emptied state, so they show no trace
        // of the old record. The status call has an effect for the selected window alone.
        RefreshTimeBars(window);
        ShowWindowStatus(window, false);
    }
    recordList.ClearCellData();
    recordList.DeleteAllRows();
    host.StopPageTips(this);
}

void CPlaybackDlg::OnTreeSelChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    SearchRecords(0, 0, 0);
}

void CPlaybackDlg::OnTreeDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    HTREEITEM item = tree.GetSelectedItem();
    auto* node = item != nullptr ? reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item)) : nullptr;
    // An item without a node behind it starts no search. For an item that is already selected, a
    // double click brings no selection change, so the search is repeated from here.
    if (node == nullptr)
        return;
    SearchRecords(0, 0, 0);
}

void CPlaybackDlg::OnTreeInfoTip(NMHDR* notify, LRESULT* result)
{
    ShowPlaybackTreeInfoTip(tree, notify, result);
}

LRESULT CPlaybackDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    FillPlaybackTree(tree, kPlaybackTreeKinds, kPlaybackStreamMask);
    // The index is built from the items of the tree, so it has to be built again after the tree
    // was filled anew, and not before.
    RebuildSearchIndex();
    return 0;
}

LRESULT CPlaybackDlg::OnDeviceStateText(WPARAM wParam, LPARAM)
{
    // The message carries a pointer to the device id, so the sender must keep that text alive
    // until the message has been handled.
    RefreshPlaybackTreeDevice(tree, kPlaybackTreeKinds, kPlaybackStreamMask, reinterpret_cast<const char*>(wParam));
    return 0;
}

LRESULT CPlaybackDlg::OnChannelIconsRefresh(WPARAM, LPARAM)
{
    RefreshPlaybackTreeIcons(tree, kPlaybackStreamMask);
    return 0;
}

void CPlaybackDlg::RebuildSearchIndex()
{
    findIndex.Rebuild(tree);
}

void CPlaybackDlg::OnFindNext()
{
    findIndex.FindNextOfCombo(*this, tree, searchCombo, host);
}
