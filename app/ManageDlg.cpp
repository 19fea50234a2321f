/*
 * Builds the main live-view dialog, paints its skinned frame and takes it down again. Creation
 * loads the menus and helper windows first; initialisation then publishes the dialog in the
 * context, makes the grid and panels, applies the settings and starts two timers. The one-second
 * timer samples the load, invalidates the status area that painting redraws, and checks the disk;
 * the slower one retries the VMS logins. Painting, timer and mouse code share fixed coordinates
 * for a 1024 by 768 dialog and offsets from the right and bottom edges when maximised, so a moved
 * item must be changed in each of them. Destruction stops the timers before the VMS client and the
 * panels go.
 */
#include "ManageDlg.h"
#include "AppSendToVmsHost.h"
#include "tvwall/SendtoVMSDlg.h"
#include "devices/SelFavFolderDlg.h"
#include "ManageDeviceTreeHost.h"
#include "ManagePtzHost.h"
#include "ManageScreenHost.h"
#include "ManageRightToolHost.h"
#include "devices/PtzControlDlg.h"
#include "res/PtzResources.h"
#include "devices/RemoteDlg.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "LogWindow.h"
#include "ManageDlgVms.h"
#include "ModulePath.h"
#include "ResultText.h"
#include "SystemTextWindow.h"
#include "AlarmVideoWindow.h"
#include "FaceShowWindow.h"
#include "TaskEditors.h"
#include "devices/DevStateShowDlg.h"
#include "devices/DeviceState.h"
#include "devices/DeviceTreeDlg.h"
#include "live/TaskRunner.h"
#include "orbinet/Orbinet.h"
#include "panelux/PaneluxGrid.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "win/Files.h"
#include "win/Library.h"

namespace {

constexpr UINT_PTR kTimerCpu = 1;
constexpr UINT_PTR kTimerVms = 200;

// The frame pieces of the skin: corners, edges and the middle.
constexpr const wchar_t* kFramePieces[9] = {
    L"manage_left_up.bmp",  L"manage_left_down.bmp", L"manage_right_up.bmp",
    L"manage_right_down.bmp", L"manage_mid_left.bmp", L"manage_mid_right.bmp",
    L"manage_mid_up.bmp",   L"manage_mid_down.bmp",  L"manage_mid.bmp",
};

// The map is a local static, made at the first call, so a factory can be registered even from
// another file's static initialiser.
std::map<UINT, ManagePanelFactory>& PanelFactories()
{
    static std::map<UINT, ManagePanelFactory> factories;
    return factories;
}

// The panels of the dialog, in their creation order.
constexpr UINT kPanelTemplates[] = {160, 104, 243, 244, 307, 222};

}  // namespace

void RegisterManagePanel(UINT templateId, ManagePanelFactory factory)
{
    // A second registration for the same template replaces the first. It has effect only if made
    // before the dialog is initialised, as CreatePanels looks the factories up once.
    PanelFactories()[templateId] = std::move(factory);
}

int MaxScreenLayoutCount(const CString& maxScreen, bool* unlimited)
{
    *unlimited = maxScreen == L"100";
    // A value of 100 or more written otherwise (" 100", "0100", "150") means no limit below
    // 100 either: it gives 100 instead of falling back to one pane.
    return FitSplitCount(MaxScreenValue(maxScreen));
}

std::vector<int> DisabledSplitCounts(int maxScreen)
{
    // Only the buttons above the maximum: a maximum of 64 keeps the 64-pane button.
    std::vector<int> disabled;
    // Values outside 1 to 64 disable nothing, so 0 and 100 both leave every button enabled.
    if (maxScreen < 1 || maxScreen > 64)
        return disabled;
    // With a maximum of 16 the test holds for 64, 36, 25 and 20; 16 < 16 is false, so the 16-pane
    // button stays usable.
    for (int count : {64, 36, 25, 20, 16, 13, 10, 9, 8, 6, 4})
        if (maxScreen < count)
            disabled.push_back(count);
    return disabled;
}

CString PaneCaption(int index, const CString& name)
{
    CString caption;
    // The index counts from 0 and the caption from 1: index 0 gives "01-name" and index 9 gives
    // "10-name". The width of two is a minimum, so index 99 gives "100-name".
    caption.Format(L"%02d-%s", index + 1, static_cast<LPCTSTR>(name));
    return caption;
}

// MFC takes the first entry that matches, so ranges must not swallow ids that have their own
// handler. The alarm range covers 4988 to 4990 and ends just before 4991 and 4992, which are
// mapped singly. Check the ranges before giving a new control an id.
BEGIN_MESSAGE_MAP(CManageDlg, CDialog)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_INITMENUPOPUP()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_RIGHTTOOL_NOTIFY, &CManageDlg::OnRightToolNotify)
    ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CManageDlg::OnDeviceListChanged)
    ON_MESSAGE(WM_SEND_TO_TV_CHANNEL, &CManageDlg::OnSendToTvChannel)
    ON_COMMAND(ID_PANE_MAP_TO_VMS, &CManageDlg::OnMapToVms)
    ON_COMMAND_RANGE(ID_SPLIT_FIRST, ID_SPLIT_LAST, &CManageDlg::OnSplitCommand)
    ON_COMMAND_RANGE(3000, 3032, &CManageDlg::OnIgnoredCommand)
    ON_COMMAND(ID_PANE_CLOSE, &CManageDlg::OnCloseWindow)
    ON_COMMAND(ID_PANE_CLOSE_ALL, &CManageDlg::OnCloseAllWindows)
    ON_COMMAND(ID_PANE_SNAPSHOT, &CManageDlg::OnCatchPicture)
    ON_COMMAND(ID_PANE_COLOR, &CManageDlg::OnVideoColor)
    ON_COMMAND(ID_PANE_SAVE_TO_TASK, &CManageDlg::OnSaveToTask)
    ON_COMMAND(ID_PANE_RECORD, &CManageDlg::OnRecord)
    ON_COMMAND(ID_PANE_TALK, &CManageDlg::OnVoiceTalk)
    ON_COMMAND(ID_PANE_AUDIO, &CManageDlg::OnAudio)
    ON_COMMAND(IDC_CLOSE_ALL, &CManageDlg::OnCloseAllWindows)
    ON_COMMAND(IDC_BTN_MULTI, &CManageDlg::ToggleZoomMode)
    ON_COMMAND(IDC_BTN_MINIMIZE, &CManageDlg::OnMinimizeButton)
    ON_COMMAND(IDC_BTN_MAXIMIZE, &CManageDlg::OnMaximizeButton)
    ON_COMMAND_RANGE(IDC_SPLIT_FIRST_SCREEN, IDC_SPLIT_FULL, &CManageDlg::OnSplitButtonCommand)
    ON_COMMAND_RANGE(IDC_PAGE_CHANNELS, IDC_PAGE_LAST, &CManageDlg::OnRightPageCommand)
    ON_COMMAND_RANGE(1047, 1051, &CManageDlg::OnToolbarCommand)
    ON_COMMAND_RANGE(1057, 1057, &CManageDlg::OnToolbarCommand)
    ON_COMMAND_RANGE(IDC_BTN_QUIT, IDC_BTN_QUIT, &CManageDlg::OnToolbarCommand)
    ON_COMMAND_RANGE(IDC_BTN_ALARM_CONFIG, IDC_BTN_ALARM_CONFIG + 2, &CManageDlg::OnToolbarCommand)
    ON_COMMAND(IDC_BTN_DEVICE_STATE, &CManageDlg::OnDeviceStateButton)
    ON_COMMAND(IDC_BTN_TV_WALL, &CManageDlg::OnTvWallButton)
    ON_COMMAND(IDC_BTN_LAST_RELATE, &CManageDlg::OnLastRelateButton)
    ON_COMMAND_RANGE(IDC_LAMP_ON, IDC_LAMP_OFF, &CManageDlg::OnToolbarCommand)
    END_MESSAGE_MAP()

    // The map macros read as an unclosed block to the formatter, up to the next function's end.
    // clang-format off
    BEGIN_EVENTSINK_MAP(CManageDlg, CDialog)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, DISPID_CLICK, CManageDlg::OnGridClick, VTS_NONE)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, DISPID_DBLCLICK, CManageDlg::OnGridDblClick, VTS_NONE)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, DISPID_MOUSEMOVE, CManageDlg::OnGridMouseMove, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, panelux::kGridEventRightClick, CManageDlg::OnGridRightClickEvent,
             VTS_I4 VTS_I4 VTS_I4)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, panelux::kGridEventPanesSwapped, CManageDlg::OnGridPanesSwapped, VTS_I4 VTS_I4)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, panelux::kGridEventZoomRect, CManageDlg::OnGridRegionSelected,
             VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I2)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, panelux::kGridEventKey, CManageDlg::OnGridKey, VTS_PI4 VTS_I4)
    ON_EVENT(CManageDlg, IDC_VIDEO_GRID, panelux::kGridEventPtzGesture, CManageDlg::OnGridPtzGesture,
             VTS_I4 VTS_I2 VTS_I2)
END_EVENTSINK_MAP()

CManageDlg::CManageDlg(CCoreContext& context) : CDialog(IDD_MANAGE_DLG), context(context)
{
    // The menus have to be registered before OnCreate loads them by id.
    RegisterManageDlgMenus();
    // All zero bytes mean kTalkIdle, an empty device id and channel 0.
    std::memset(&talk, 0, sizeof talk);
}
// clang-format on

CManageDlg::~CManageDlg()
{
    // The helpers are released here by hand because the dialog's members are still alive in the
    // destructor's body; they are destroyed only after it ends.
    ReleaseRemoteKeypad(*this);
    ReleaseDeviceStateWindow(*this);
    ReleaseScreenPopup(*this);
    ReleaseZoomWindow(*this);
    // Ends the recordings while recordHost still exists. Left to automatic destruction, recordHost
    // would go first, since it is declared after manualRecords and members are destroyed in
    // reverse order.
    manualRecords.clear();
    context.ClearWindow<CManageDlg>(this);
}

void CManageDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
}

int CManageDlg::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes Windows abandon the creation of the dialog.
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    paneMenu.LoadMenu(IDR_PANE_MENU);
    screenMenu.LoadMenu(IDR_SCREEN_MENU);
    CreateScreenPopup(*this);
    CreatePaneToolBar(*this);
    CreateRightTool(*this);
    CreateZoomWindow(*this);
    return 0;
}

BOOL CManageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The slot is filled before the grid, panels and helper windows are made, so that code run by
    // their creation can already find this dialog.
    context.SetWindow<CManageDlg>(this);

    // The grid spans 14 to 827 across and 39 to 688 down, inside the frame's upper left piece.
    RECT gridRect{14, 39, 14 + 813, 39 + 649};
    grid.Create(L"", WS_CHILD | WS_VISIBLE, gridRect, this, IDC_VIDEO_GRID);
    grid.Init(L"");
    if (settings != nullptr) {
        grid.SetBackColor(settings->videoBkColor);
        gridBorderColors[0] = settings->videoBorderColor;
        msgBar.readOnly = settings->readOnly;
        msgBar.pictureFolder = settings->picturePath;
    }

    CreatePanels();
    CreateDeviceStateWindow(*this);
    buttonBar.Create(this);
    CreateBottomTool();
    // The editors' windows are made when one is first opened.
    taskEditors = std::make_unique<CTaskEditors>(context);

    int count = 4;
    // Text that is not a number becomes 0. That, like an unlisted count such as 12, is not in
    // kLayoutCounts and falls back to 4 panes below; 16 is listed and kept.
    if (settings != nullptr && !settings->startSplitCount.IsEmpty())
        count = _wtoi(settings->startSplitCount);
    if (std::find(std::begin(kLayoutCounts), std::end(kLayoutCounts), count) == std::end(kLayoutCounts))
        count = 4;
    screenDivision.Start(count);

    TranslatePaneMenu();
    TranslateScreenMenu();

    // Without settings the value is 100, for which DisabledSplitCounts returns an empty list.
    const int maxScreen = settings != nullptr ? MaxScreenValue(settings->maxScreen) : 100;
    if (settings != nullptr) {
        bool unlimited = true;
        const int maximum = MaxScreenLayoutCount(settings->maxScreen, &unlimited);
        // The grid's limit is set only when the setting is something other than exactly "100";
        // otherwise the control keeps its own.
        if (!unlimited)
            grid.SetMaxScreen(maximum);
    }
    // The control keeps the owner's address only as a value; 32 bits of it travel.
    grid.SetOwner(static_cast<long>(reinterpret_cast<std::uintptr_t>(this)));
    screenDivision.TakeGridSelection();
    // Every Windows process has ntdll loaded, so its handle is only looked up and needs no
    // release.
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll"))
        cpu.query = reinterpret_cast<PFN_NtQuerySystemInformation>(GetProcAddress(ntdll, "NtQuerySystemInformation"));

    SetTimer(kTimerCpu, 1000, nullptr);
    // Paired with VMSNET_CleanUp in OnDestroy, and done before the timer that retries the logins
    // every 120000 ms, or two minutes.
    VMSNET_Init();
    SetTimer(kTimerVms, 120000, nullptr);

    const CString folder = GetModulePathInfo().folder + L"vms";
    // The result is ignored because the call also fails when the folder already exists, which is
    // the usual case after the first run.
    CreateDirectoryW(folder, nullptr);
    vmsPlanPath = folder + L"\\vms.xml";

    for (int disabled : DisabledSplitCounts(maxScreen)) {
        // Turns a pane count into a button id by its place in kLayoutCounts: 16 is at position 7,
        // giving 4996 + 7 = 5003, and 64 at position 11 gives 5007, which is IDC_SPLIT_64. The
        // table and the button ids must therefore keep the same order.
        const int position = static_cast<int>(std::find(std::begin(kLayoutCounts), std::end(kLayoutCounts), disabled) -
                                              std::begin(kLayoutCounts));
        if (CWnd* button = ButtonWindow(IDC_SPLIT_1 + static_cast<UINT>(position)))
            button->EnableWindow(FALSE);
    }

    // This is the normal size that the fixed coordinates in OnPaint add up to: 760 + 264 across
    // and 651 + 117 down.
    LayoutButtons(1024, 768);
    LayoutRightColumn();
    CreateLogWindow(this, context);
    systemTextWindow = std::make_unique<CSystemTextWindow>(context);
    // A window that could not be created is dropped, so a non-null member means creation
    // succeeded.
    if (!systemTextWindow->Create())
        systemTextWindow.reset();
    alarmVideoWindow = std::make_unique<CAlarmVideoWindow>(context, programFolder.IsEmpty() ? GetModulePathInfo().folder
                                                                                            : programFolder);
    CreateFaceView();
    return TRUE;
}

void CManageDlg::CreatePanels()
{
    // A registered factory takes precedence for its template. Without one, the device tree, the
    // status panel and the PTZ panel are built by the dialog's own code, and other templates are
    // skipped, so Panel returns null for them.
    for (UINT id : kPanelTemplates) {
        auto found = PanelFactories().find(id);
        if (found == PanelFactories().end()) {
            if (id == IDD_DEVICE_TREE)
                CreateDeviceTreePanel();
            else if (id == IDD_DEV_STATE_SHOW)
                CreateDevStatePanel();
            else if (auto ptz = id == IDD_PTZ_CONTROL ? CreatePtzPanel(*this) : nullptr)
                panels.emplace_back(id, std::move(ptz));
            continue;
        }
        std::unique_ptr<CDialog> panel = found->second(this, context);
        // A factory may decline by returning null; storing that would break the loop in OnDestroy,
        // which uses each entry unchecked.
        if (panel != nullptr) {
            panel->ShowWindow(SW_HIDE);
            panels.emplace_back(id, std::move(panel));
        }
    }
}

void CManageDlg::CreateDeviceTreePanel()
{
    // The template must be known before Create can build the panel from it.
    RegisterDeviceTreeTemplate();
    auto panel = std::make_unique<CDeviceTreeDlg>();
    if (!panel->Create(this))
        return;
    panel->SetLiveView(this, context.GetTaskRunner(), this);
    deviceTreeHost = std::make_unique<CManageDeviceTreeHost>(*this, context);
    // The panel is given a raw pointer, so the host has to outlive it. It does at destruction,
    // because panels is declared after deviceTreeHost and is destroyed first.
    panel->SetDeviceTreeHost(deviceTreeHost.get());
    panel->ShowWindow(SW_HIDE);
    // This plain pointer and the two slots below refer into the panel, which the panels list owns
    // from the end of this method. OnDestroy clears all three before it destroys the panel's
    // window.
    deviceTree = panel.get();
    context.SetWindow<CUserFavoriteDlg>(&panel->FavoritePage());
    context.SetWindow<CUserHistoryDlg>(&panel->HistoryPage());
    panel->HistoryPage().SetRestoreMonitorState([this] { RestoreMonitorState(); });
    panels.emplace_back(IDD_DEVICE_TREE, std::move(panel));
}

CDialog* CManageDlg::Panel(UINT templateId)
{
    for (auto& [id, panel] : panels)
        if (id == templateId)
            return panel.get();
    return nullptr;
}

int CManageDlg::Width() const
{
    return fullScreen.Width();
}

int CManageDlg::Height() const
{
    return fullScreen.Height();
}

void CManageDlg::DecodeFramePieces()
{
    for (const wchar_t* name : kFramePieces)
        MakeSkinBitmapPixels(FindSkinBitmap(name));
}

BOOL CManageDlg::OnEraseBkgnd(CDC*)
{
    // Claims the background is erased, so Windows does not fill it before OnPaint covers it with
    // the frame pieces; this avoids flicker.
    return TRUE;
}

void CManageDlg::OnPaint()
{
    const bool maximised = fullScreen.IsMaximised();
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    const int w = Width();
    const int h = Height();
    if (!fullScreen.IsLayout()) {
        // The point where the lower right corner piece begins. Corners keep their size and the
        // other pieces stretch from one-pixel strips to fill the gap. Maximised at 1920 by 1080 it
        // is (1656, 963), so the upper edge piece is 1656 - 759 = 897 wide and the left one 963 -
        // 650 = 313 high; at normal size both gaps are one pixel.
        const int x = maximised ? w - 264 : 760;
        const int y = maximised ? h - 117 : 651;
        struct Piece {
            int bitmap;
            RECT target;  // left, top, width, height
            SIZE source;
        };
        const Piece pieces[] = {
            {0, {0, 0, 759, 650}, {759, 650}},
            {1, {0, y, 759, 117}, {759, 117}},
            {2, {x, 0, 264, 650}, {264, 650}},
            {3, {x, y, 264, 117}, {264, 117}},
            {4, {0, 650, 759, y - 650}, {759, 1}},
            {5, {x, 650, 264, y - 650}, {264, 1}},
            {6, {759, 0, x - 759, 650}, {1, 650}},
            {7, {759, y, x - 759, 117}, {1, 117}},
            {8, {759, 650, x - 759, y - 650}, {1, 1}},
        };
        HDC memory = CreateCompatibleDC(dc);
        for (const Piece& piece : pieces) {
            HBITMAP bitmap = FindSkinBitmap(kFramePieces[piece.bitmap]);
            // Besides a missing bitmap this skips empty gaps. When maximised at a width of 1023 or
            // less, x - 759 is zero or negative, and StretchBlt would mirror the picture for a
            // negative width.
            if (bitmap == nullptr || piece.target.right <= 0 || piece.target.bottom <= 0)
                continue;
            HGDIOBJ old = SelectObject(memory, bitmap);
            StretchBlt(dc, piece.target.left, piece.target.top, piece.target.right, piece.target.bottom, memory, 0, 0,
                       piece.source.cx, piece.source.cy, SRCCOPY);
            // The skin's bitmap must be taken out of the memory DC, since a bitmap can be selected
            // into only one DC at a time.
            SelectObject(memory, old);
        }
        DeleteDC(memory);

        // The clock and the alarm count of the status area, drawn as the toolbar draws its own.
        const int left = maximised ? w - 214 : 810;
        const int top = maximised ? h - 36 : 732;
        // The count takes the first 52 pixels and the clock the next 150. At normal size that is
        // 810 to 862 and 862 to 1012, the same rectangles OnTimer invalidates.
        DrawClockOrAlarmCount(0, dc, RECT{left + 52, top, left + 202, top + 28}, true);
        DrawClockOrAlarmCount(AlarmCount(), dc, RECT{left, top, left + 52, top + 28}, false);

        // The toolbar's load meters, in the dialog's own status area.
        const double load = context.Corvex() != nullptr ? context.Corvex()->GetLoadFraction() : 0.0;
        DrawLoadMeters(dc, this, maximised ? w - 440 : 584, maximised ? h - 68 : 700, maximised ? w - 334 : 690,
                       maximised ? h - 68 : 700, load, cpu.samples, cpu.sampleCount);
    }
    ::EndPaint(m_hWnd, &paint);

    // The two lamps share one place: the lit one while alarms wait for confirmation.
    if (!fullScreen.IsLayout()) {
        // Done after EndPaint, and each button is moved or shown only if its place or visibility
        // differs. Doing so on every paint could invalidate the dialog again and keep it
        // repainting.
        const bool lit = AlarmCount() != 0;
        CWnd* shown = ButtonWindow(lit ? IDC_LAMP_ON : IDC_LAMP_OFF);
        CWnd* hidden = ButtonWindow(lit ? IDC_LAMP_OFF : IDC_LAMP_ON);
        const int w = Width();
        const int h = Height();
        const CRect lamp(CPoint(maximised ? w - 237 : 787, maximised ? h - 36 : 732), CSize(23, 27));
        if (shown != nullptr) {
            CRect now;
            shown->GetWindowRect(&now);
            ScreenToClient(&now);
            if (!EqualRect(&now, &lamp))
                shown->MoveWindow(&lamp);
            if (!shown->IsWindowVisible())
                shown->ShowWindow(SW_SHOW);
        }
        if (hidden != nullptr && hidden->IsWindowVisible())
            hidden->ShowWindow(SW_HIDE);
    }
}

int CManageDlg::AlarmCount() const
{
    // The alarm centre keeps the count of the alarms that wait for confirmation.
    return bottomTool != nullptr ? bottomTool->AlarmCount() : 0;
}

void CManageDlg::OnTimer(UINT_PTR id)
{
    const bool maximised = fullScreen.IsMaximised();
    if (id == kTimerCpu) {
        SampleCpuUsage(cpu);
        PushCpuSample(cpu);
        // In the full-screen layout OnPaint draws no status area, so the toolbar's own indicators
        // are refreshed instead.
        if (fullScreen.IsLayout())
            InvalidateToolbarIndicators(bottomTool.get());
        if (!fullScreen.IsLayout()) {
            const int w = Width();
            const int h = Height();
            RECT clock{maximised ? w - 162 : 862, maximised ? h - 36 : 732, 0, 0};
            clock.right = clock.left + 150;
            clock.bottom = clock.top + 28;
            InvalidateRect(&clock, FALSE);
            RECT count{maximised ? w - 214 : 810, clock.top, maximised ? w - 162 : 862, clock.bottom};
            InvalidateRect(&count, FALSE);
            RECT meters{maximised ? w - 440 : 584, maximised ? h - 68 : 700, 0, 0};
            // From the first meter's left edge: 106 to the second meter, then 29 and 72 more, so
            // at normal size 584 to 791 is redrawn.
            meters.right = meters.left + 106 + 29 + 72;
            meters.bottom = meters.top + 11;
            InvalidateRect(&meters, FALSE);
        }
        // The disk's notice on the same tick: the idle program wakes once a second for both.
        UpdateDiskNotice();
    } else if (id == kTimerVms) {
        RetryVmsLogins();
    }
    CDialog::OnTimer(id);
}

void CManageDlg::ShowNotice(const CString& text)
{
    msgBar.Start(m_hWnd);
    msgBar.Reposition();
    msgBar.AddText(RGB(255, 0, 0), text);
}

void CManageDlg::UpdateDiskNotice()
{
    // This runs every second, so it acts only on a change or when the bar has ended by itself.
    // While the disk is low and the notice still runs, neither branch is taken and the text is not
    // added again.
    const bool low = context.IsDiskSpaceLow();
    // While the disk stays short the notice comes back whenever the bar's own close ended it.
    if (low && (!diskNotice || !msgBar.IsRunning())) {
        msgBar.Start(m_hWnd);
        msgBar.Reposition();
        msgBar.AddText(RGB(255, 0, 0), Translate(L"SS disk space not enough"));
        diskNotice = true;
    } else if (!low && diskNotice) {
        msgBar.Close();
        diskNotice = false;
    }
}

void CManageDlg::OnLButtonDown(UINT flags, CPoint point)
{
    const bool maximised = fullScreen.IsMaximised();
    if (!maximised) {
        if (CWnd* main = AfxGetMainWnd()) {
            CPoint screen = point;
            ClientToScreen(&screen);
            // Windows treats this as a press on the main window's title bar, so the borderless
            // skin can be dragged anywhere. The message wants screen coordinates, and a copy is
            // converted because the clock test below needs the client point. A maximised dialog is
            // not dragged.
            main->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        }
    }
    // The clock opens the operation log for a user with the "LogSearch" right.
    CRect client;
    GetClientRect(&client);
    const CRect clock = maximised ? CRect(client.right - 162, client.bottom - 38, client.right - 12, client.bottom - 10)
                                  : CRect(862, 730, 1012, 758);
    // PtInRect leaves out the right and bottom edges: at normal size x = 862 hits the clock and x
    // = 1012 does not.
    if (clock.PtInRect(point))
        OpenLogWindow();
    CDialog::OnLButtonDown(flags, point);
}

void CManageDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The top 30 pixels act as a title bar, where a double click switches between maximised and
    // normal.
    if (point.y < 30)
        ToggleDialogFullScreen();
    CDialog::OnLButtonDblClk(flags, point);
}

LRESULT CManageDlg::OnRightToolNotify(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CManageDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    RefreshTvWallIcons();
    return 0;
}

// Being mapped, the commands 3000 to 3032 count as handled here and are not routed any further.
void CManageDlg::OnIgnoredCommand(UINT) {}

void CManageDlg::OnMinimizeButton()
{
    if (CWnd* main = AfxGetMainWnd())
        main->ShowWindow(SW_MINIMIZE);
}

void CManageDlg::OnMaximizeButton()
{
    ToggleDialogFullScreen();
}

void CManageDlg::OnDestroy()
{
    msgBar.Stop();
    CDialog::OnDestroy();
    // The timers stop before the client is shut down, so no tick can retry a login on a closed
    // library. The logout likewise has to come before VMSNET_CleanUp.
    KillTimer(kTimerCpu);
    KillTimer(kTimerVms);
    LogoutVmsServers();
    VMSNET_CleanUp();
    deviceTree = nullptr;
    ReleasePtzPanel(*this);
    context.SetWindow<CUserFavoriteDlg>(nullptr);
    context.SetWindow<CUserHistoryDlg>(nullptr);
    // The pointer names the panel to be cleared from the slot, so it is set to null only
    // afterwards.
    context.ClearWindow<CDevStateShowDlg>(devStatePanel);
    devStatePanel = nullptr;
    // Only the windows are destroyed here; the panel objects stay in the list until the dialog
    // object itself goes. Panels whose window no longer exists are passed over.
    for (auto& [id, panel] : panels)
        if (panel->GetSafeHwnd() != nullptr)
            panel->DestroyWindow();
    // The message window and the alarm video window have no parent, so Windows would not destroy
    // them along with this dialog.
    systemTextWindow.reset();
    sendToVmsDlg.reset();
    alarmVideoWindow.reset();
    faceShowWindow.reset();
}

void CManageDlg::ShowMessageByIndex(int number)
{
    const wchar_t* key = FindTipText(number);
    // A number without a tip text shows no message box at all.
    if (key == nullptr)
        return;
    MessageBox(Translate(key), Translate(L"System Prompt"), MB_ICONEXCLAMATION);
}

void CManageDlg::ShowOpenFailure(const LogicCommand& record)
{
    // A result that has no failure text leaves the pane unchanged. Otherwise the text is
    // translated and shown in the window whose id the record carries in wide40.
    if (std::optional<std::wstring> key = ChooseOpenVideoResultKey(record))
        ShowTextInWindow(static_cast<int>(record.wide40), Translate(key->c_str()));
}
