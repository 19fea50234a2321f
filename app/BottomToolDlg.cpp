/*
 * Runs the bottom toolbar: it builds the skinned buttons, draws clock, alarm count and load
 * meters, and turns clicks into commands for other windows. OnInitDialog sets things up in a fixed
 * order, ending with the split limits and user rights that act on finished buttons. The fullScreen
 * flag decides whether anything is drawn, and ShowButtons brings the buttons in line with it at
 * each paint. Split and multi commands are sent on to the main dialog, while the alarm centre is
 * owned here and reached through two callbacks, one for its count and one to open it.
 */
#include "BottomToolDlg.h"

#include "AppAlarmConfigHost.h"
#include "CoreContext.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "PlaybackWindow.h"
#include "QuitDlg.h"
#include "Translate.h"
#include "TextDrawing.h"
#include "UserRights.h"
#include "VelaVideoMonitorApp.h"
#include "VelaVideoMonitorView.h"
#include "alarm/centre/AlarmDlg.h"
#include "alarm/engine/dialogs/AlarmOutDlg.h"
#include "alarm/engine/dialogs/AlarmPlanDlg.h"
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "res/AlarmCentreResources.h"
#include "windows/AlarmCentreHost.h"
#include "res/BottomToolResources.h"
#include "tvwall/emap/PictureDlg.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "win/Gdi.h"
#include "win/Time.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace {

constexpr COLORREF kKeyColour = RGB(255, 0, 255);
constexpr COLORREF kCyan = RGB(5, 212, 230);
constexpr COLORREF kOrange = RGB(246, 160, 0);
constexpr COLORREF kGrey = RGB(126, 126, 126);

struct IniButton {
    const wchar_t* key;
    UINT id;
    const wchar_t* caption;  // translated; null for the image-only buttons
};
// An entry's index is also its index in skin.iniButtons, which CreateControls and Button rely on.
// The ids 5025 to 5036 must stay consecutive, because SplitCommandOfButton computes the split
// command from the distance to 5025.
constexpr IniButton kIniButtons[kToolIniButtonCount] = {
    {L"Alarm", IDC_TOOL_ALARM, L"AlarmConfigB"},  {L"Playback", IDC_TOOL_PLAYBACK, L"PlaybackS"},
    {L"Emp", IDC_TOOL_EMAP, L"ElectricMapS"},     {L"State", IDC_TOOL_STATE, L"DevStateS"},
    {L"TvWall", IDC_TOOL_TVWALL, L"TvWallS"},     {L"Quit", IDC_TOOL_QUIT, L""},
    {L"FromOne", 5025, nullptr},                  {L"One", 5026, nullptr},
    {L"Four", 5027, nullptr},                     {L"Six", 5028, nullptr},
    {L"Eight", 5029, nullptr},                    {L"Nine", 5030, nullptr},
    {L"Ten", 5031, nullptr},                      {L"Thirteen", 5032, nullptr},
    {L"Sixteen", 5033, nullptr},                  {L"Twenty", 5034, nullptr},
    {L"Twentyfive", 5035, nullptr},               {L"Thirtysix", 5036, nullptr},
    {L"Sixtyfour", IDC_TOOL_SIXTYFOUR, nullptr},  {L"Full", IDC_TOOL_FULL, nullptr},
};
// The pane-count buttons "One" .. "Sixtyfour" and their counts.
constexpr UINT kCountButtons[12] = {5026, 5027, 5028, 5029, 5030, 5031, 5032, 5033, 5034, 5035, 5036, 5075};
// Runs parallel to kCountButtons: the same index gives button and pane count, so 5029 at index 3
// stands for 8 panes and 5033 at index 7 for 16. An entry added to one table needs its partner in
// the other.
constexpr int kCountOfButton[12] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64};

struct TableButton {
    UINT id;
    const wchar_t* images[4];  // normal, down, over, disabled
    RECT source;
    RECT window;
    const wchar_t* tooltip;
};
// The two lamps must stay at index 0 and 1: ShowButtons handles those two apart and starts its
// general loop at 2. Their empty window rectangles are deliberate starting values, as PlaceLamps
// moves the lamp in use to its place.
const TableButton kTableButtons[kToolTableButtonCount] = {
    {IDC_TOOL_LAMP_ON,
     {L"manage_light_on.bmp", L"manage_light_on.bmp", L"manage_light_on.bmp", L"manage_light_on.bmp"},
     {0, 0, 23, 27}, {0, 0, 0, 0}, nullptr},
    {IDC_TOOL_LAMP_OFF,
     {L"manage_light_off.bmp", L"manage_light_off.bmp", L"manage_light_off.bmp", L"manage_light_off.bmp"},
     {0, 0, 23, 27}, {0, 0, 0, 0}, nullptr},
    {IDC_TOOL_CLOSE_ALL,
     {L"Manageclose_normal.bmp", L"Manageclose_down.bmp", L"Manageclose_over.bmp", L"Manageclose_disable.bmp"},
     {0, 0, 22, 22}, {429, 18, 450, 39}, L"CloseAllWindow"},
    {IDC_TOOL_MULTI, {L"Multi_normal.bmp", L"Multi_down.bmp", L"Multi_over.bmp", L"Multi_disable.bmp"},
     {0, 0, 22, 22}, {456, 18, 478, 40}, L"a part Multi"},
};

// Leaves out empty when the skin has no such bitmap or nothing was cut. Attach hands the cut
// handle to the CBitmap, which deletes it when it goes out of scope.
void CutImage(CDC* dc, const wchar_t* name, const RECT& source, CBitmap& out)
{
    HBITMAP cut = nullptr;
    if (HBITMAP bitmap = FindSkinBitmap(name))
        CutSkinBitmapRect(source, dc, bitmap, cut);
    if (cut != nullptr)
        out.Attach(cut);
}

// The load meters' row: the labels, the NET bars, the CPU trace (one point every 2 px) and its
// figure, which ends before the NET label of the same row.
constexpr int kMeterHeight = 11;
constexpr int kCpuTraceStep = 2;
// The trace has up to 23 points, so 22 steps of 2 px after an offset of 29: it ends at 73, the
// figure starts at 76 and its field ends at 102, measured from the meter's left edge.
constexpr int kCpuFigureLeft = 29 + kCpuTraceStep * 22 + 3;
constexpr int kCpuFigureRight = kCpuFigureLeft + 26;

void DrawLabel(HDC dc, const wchar_t* text, int left, int top, int right)
{
    RECT rect{left, top, right, top + kMeterHeight};
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

// FillRect leaves out the right and bottom edges, so the box covers exactly width by height
// pixels. The brush is deleted at once, as this runs nine times per paint.
void FillBox(HDC dc, int left, int top, int width, int height, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect{left, top, left + width, top + height};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace

// With clock set, count is ignored and the local time is drawn; otherwise count is drawn, and a
// count below 1 draws nothing. The caller's font and background mode are put back at the end.
void DrawClockOrAlarmCount(int count, HDC dc, const RECT& rect, bool clock)
{
    LOGFONTW logFont{};
    logFont.lfHeight = 20;
    logFont.lfWeight = 100;
    wcscpy(logFont.lfFaceName, L"MS Shell Dlg");
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    if (clock) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        wchar_t text[32];
        swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
        // A face wider than this one would cut the date off both ends: step the height down
        // until the whole clock fits its field.
        SIZE extent{};
        // One pixel is left free on each side. The height goes down from 20 one step at a time and
        // stops at 10, even if the text is still too wide then.
        const int room = rect.right - rect.left - 2;
        while (GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent) && extent.cx > room &&
               logFont.lfHeight > 10) {
            --logFont.lfHeight;
            // A font selected into a device context must not be deleted, so the old one goes back
            // in before the current one is freed and its smaller successor selected.
            SelectObject(dc, oldFont);
            DeleteObject(font);
            font = CreateFontIndirectW(&logFont);
            SelectObject(dc, font);
        }
        DrawCellText(kCyan, dc, text, rect, RGB(0, 0, 0), true);
    } else if (count >= 1) {
        wchar_t text[16];
        swprintf(text, 16, L"%d", count);
        DrawCellText(kOrange, dc, text, rect, RGB(0, 0, 0), false);
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// Bars go out as the fraction rises: 0.0 gives 9 lit bars, 0.35 gives 9 - 3 = 6, and 0.95 gives 0.
// The clamp catches fractions outside 0 to 1, such as 1.2, which would give -3.
int LitLoadBars(double loadFraction)
{
    const int lit = 9 - static_cast<int>(10.0 * loadFraction);
    return std::clamp(lit, 0, 9);
}

void DrawLoadMeters(HDC dc, CWnd* window, int x1, int y1, int x2, int y2, double loadFraction, const int* samples,
                    int sampleCount)
{
    LOGFONTW logFont{};
    // The window's own font supplies face and weight, and just the height is replaced, so the
    // labels match the dialog yet fit the 11 px row. Without a window or font the structure stays
    // zeroed and the face name is filled in below.
    if (window != nullptr)
        if (HFONT own = reinterpret_cast<HFONT>(window->SendMessage(WM_GETFONT, 0, 0)))
            GetObjectW(own, sizeof(logFont), &logFont);
    logFont.lfHeight = 11;
    if (logFont.lfFaceName[0] == L'\0')
        wcscpy(logFont.lfFaceName, L"MS Shell Dlg");
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    DrawLabel(dc, L"CPU", x1, y1, x1 + 22);
    DrawLabel(dc, L":", x1 + 23, y1, x1 + 26);
    DrawLabel(dc, L"NET", x2, y2, x2 + 22);
    DrawLabel(dc, L":", x2 + 23, y2, x2 + 26);
    // The latest figure after the trace.
    const int count = std::clamp(sampleCount, 0, 23);
    // One sample is enough for the figure, while the trace further down needs two. The figure is
    // limited to 0 to 100, so the text with its percent sign fits the buffer of 8.
    if (samples != nullptr && count >= 1) {
        wchar_t figure[8];
        swprintf(figure, 8, L"%d%%", std::clamp(samples[count - 1], 0, 100));
        RECT box{x1 + kCpuFigureLeft, y1, x1 + kCpuFigureRight, y1 + kMeterHeight};
        DrawTextW(dc, figure, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    // The colour, mode and font go back before the font is deleted; the bars and the trace below
    // need none of them.
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);

    const int lit = LitLoadBars(loadFraction);
    // Bars are 5 px wide at a pitch of 8, the lit ones on the left. The last starts at 29 + 64 =
    // 93 and ends at 98 from x2.
    for (int i = 0; i < 9; ++i)
        FillBox(dc, x2 + 29 + 8 * i, y2, 5, 11, i < lit ? kCyan : kGrey);

    // The trace keeps to the meter's row, the height of the NET bars: drawn higher it lay on
    // whatever is above the row, and nothing repainted it there.
    if (samples != nullptr && count >= 2) {
        // The size matches the clamp of count to 23; raise both together. A sample of 0 lies on
        // the bottom pixel row, y1 + 10, 50 on y1 + 5 and 100 on y1, so the line cannot leave the
        // 11 px row.
        POINT points[23];
        for (int i = 0; i < count; ++i)
            points[i] = POINT{x1 + 29 + kCpuTraceStep * i,
                              (y1 + kMeterHeight - 1) - (kMeterHeight - 1) * std::clamp(samples[i], 0, 100) / 100};
        HPEN pen = CreatePen(PS_SOLID, 1, kCyan);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Polyline(dc, points, count);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

void InvalidateToolbarIndicators(CWnd* window)
{
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    // The first rectangle spans trace, figure and NET bars as OnPaint places them from x = 810:
    // 839 is 810 + 29, and the right edge is that of the figure's field. If the meters move in
    // OnPaint, these numbers have to move too. No erase is asked for, since the background is
    // drawn in OnPaint.
    const RECT rects[] = {{839, 41, 810 + kCpuFigureRight, 81}, {569, 51, 592, 79}, kToolCountRect, kToolClockRect};
    for (const RECT& rect : rects)
        window->InvalidateRect(&rect, FALSE);
}

void CBottomToolBmp::CreateControls()
{
    const CString ini = IniFilePath();
    for (int i = 0; i < kToolIniButtonCount; ++i) {
        const IniButton& entry = kIniButtons[i];
        LoadButton(entry.key, L"MainButtons", ini, &iniButtons[i], entry.id);
        // A null caption leaves text and text colour of an image button as LoadButton set them.
        if (entry.caption != nullptr) {
            if (entry.caption[0] != L'\0')
                iniButtons[i].SetCaption(Translate(entry.caption));
            iniButtons[i].textColor = RGB(255, 255, 255);
        }
    }
}

// Gives nullptr both for an unknown id and for a button whose window was not made, so callers need
// one test and may use the handle of what they get.
CxSkinButton* CBottomToolBmp::Button(UINT id)
{
    for (int i = 0; i < kToolIniButtonCount; ++i)
        if (kIniButtons[i].id == id)
            return iniButtons[i].GetSafeHwnd() != nullptr ? &iniButtons[i] : nullptr;
    for (int i = 0; i < kToolTableButtonCount; ++i)
        if (kTableButtons[i].id == id)
            return tableButtons[i].GetSafeHwnd() != nullptr ? &tableButtons[i] : nullptr;
    return nullptr;
}

// Buttons and menu entries with different ids share handlers, so a command acts the same from
// either. The range 5025 to 5037 is one wider than the ids SplitCommandOfButton computes from; an
// id without a split command yields 0 there and is dropped in OnSplitButton.
BEGIN_MESSAGE_MAP(CBottomToolDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_COMMAND_RANGE(5025, 5037, &CBottomToolDlg::OnSplitButtonCommand)
ON_COMMAND(IDC_TOOL_SIXTYFOUR, &CBottomToolDlg::OnSixtyFourCommand)
ON_COMMAND_RANGE(IDC_TOOL_LAMP_ON, IDC_TOOL_LAMP_OFF, &CBottomToolDlg::OnLampCommand)
ON_COMMAND(IDC_TOOL_ALARM, &CBottomToolDlg::OnAlarmCenter)
ON_COMMAND(IDC_TOOL_EMAP, &CBottomToolDlg::OnElectricMap)
ON_COMMAND(ID_TOOL_ALARM_CENTRE, &CBottomToolDlg::OnAlarmCenter)
ON_COMMAND(IDC_TOOL_PLAYBACK, &CBottomToolDlg::OnPlaybackCommand)
ON_COMMAND(IDC_TOOL_STATE, &CBottomToolDlg::OnDeviceStateCommand)
ON_COMMAND(IDC_TOOL_TVWALL, &CBottomToolDlg::OnTvWallCommand)
ON_COMMAND(ID_TOOL_PLAYBACK, &CBottomToolDlg::OnPlaybackCommand)
ON_COMMAND(IDC_TOOL_CLOSE_ALL, &CBottomToolDlg::OnCloseAllCommand)
ON_COMMAND(IDC_TOOL_MULTI, &CBottomToolDlg::OnMultiCommand)
ON_COMMAND(IDC_TOOL_QUIT, &CBottomToolDlg::OnQuitCommand)
ON_COMMAND(ID_MENU_QUIT, &CBottomToolDlg::OnQuitCommand)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(ID_TOOL_RUN_MENU, &CBottomToolDlg::OnMonitorMenu)
ON_COMMAND(ID_RUN_PAUSE, &CBottomToolDlg::OnPauseResume)
ON_COMMAND(ID_RUN_TASK_EDITOR, &CBottomToolDlg::OnTaskEditor)
ON_COMMAND(ID_RUN_PLAN_EDITOR, &CBottomToolDlg::OnPlanEditor)
ON_COMMAND(ID_TOOL_SYSTEM_MENU, &CBottomToolDlg::OnSystemMenu)
ON_COMMAND(ID_RUN_IMPORT, &CBottomToolDlg::OnImportPlanFile)
ON_COMMAND(ID_RUN_EXPORT, &CBottomToolDlg::OnExportPlanFile)
ON_COMMAND(ID_SYS_LOCAL_SET, &CBottomToolDlg::OnLocalSettings)
ON_COMMAND(ID_SYS_LOG, &CBottomToolDlg::OnShowLog)
ON_COMMAND(ID_SYS_ABOUT, &CBottomToolDlg::OnAbout)
ON_COMMAND(ID_SYS_LICENSED_TO, &CBottomToolDlg::OnLicensedToUser)
ON_COMMAND(ID_SYS_PASSWORD, &CBottomToolDlg::OnChangePassword)
ON_COMMAND(ID_SYS_UPDATE, &CBottomToolDlg::OnSoftUpdate)
ON_COMMAND(ID_ALARM_STOP_ALL, &CBottomToolDlg::OnAlarmStopAll)
ON_COMMAND(ID_ALARM_TASK, &CBottomToolDlg::OnAlarmTask)
ON_COMMAND(ID_ALARM_RELATE, &CBottomToolDlg::OnAlarmRelate)
ON_COMMAND(ID_ALARM_PLAN, &CBottomToolDlg::OnAlarmPlan)
ON_COMMAND(ID_ALARM_GLOBAL, &CBottomToolDlg::OnAlarmGlobal)
ON_COMMAND_RANGE(ID_RUN_FIRST_PLAN, ID_RUN_FIRST_PLAN + kRunMenuLimit, &CBottomToolDlg::OnRunPlanCommand)
ON_COMMAND_RANGE(ID_RUN_FIRST_TASK, ID_RUN_FIRST_TASK + kRunMenuLimit, &CBottomToolDlg::OnRunTaskCommand)
ON_MESSAGE(WM_TASK_HOLD_PTZ, &CBottomToolDlg::OnHoldPtz)
ON_MESSAGE(WM_TASK_RELEASE_PTZ, &CBottomToolDlg::OnReleasePtz)
ON_MESSAGE(WM_TASK_HOLD_REMOTE, &CBottomToolDlg::OnHoldRemote)
ON_MESSAGE(WM_TASK_RELEASE_REMOTE, &CBottomToolDlg::OnReleaseRemote)
ON_MESSAGE(WM_TALK_STARTED, &CBottomToolDlg::OnTalkStarted)
ON_MESSAGE(WM_TALK_STOPPED, &CBottomToolDlg::OnTalkStopped)
END_MESSAGE_MAP()

CBottomToolDlg::CBottomToolDlg(CCoreContext& context) : context(context)
{}

// The context's slot is cleared first, so nothing looks up a toolbar that is going away. The
// configuration dialogs and the alarm centre were created with this toolbar as parent and go
// before its own window does, while their objects are still whole.
CBottomToolDlg::~CBottomToolDlg()
{
    context.ClearWindow<CBottomToolDlg>(this);
    DestroyAlarmConfigDialogs();
    // The slot is emptied if it still holds this centre; another one registered since then stays.
    if (alarmCentre != nullptr && context.GetWindow<CAlarmDlg>() == alarmCentre.get())
        context.SetWindow<CAlarmDlg>(nullptr);
    if (alarmCentre != nullptr && alarmCentre->GetSafeHwnd() != nullptr)
        alarmCentre->DestroyWindow();
    alarmCentre.reset();
    DestroyMapWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CBottomToolDlg::Create(CWnd* parent)
{
    RegisterBottomToolResources();
    return CDialog::Create(IDD_BOTTOM_TOOL, parent);
}

BOOL CBottomToolDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Registered before the alarm centre, the map window and the menus are made, so code they run
    // can already find the toolbar in the context.
    context.SetWindow<CBottomToolDlg>(this);
    skin.LoadSkin(this, L"\\Interface\\bottom_config.ini", L"\\Interface", GetModulePathInfo().folder, 0);
    skin.GetMainWindowSize(mainWidth, mainHeight);
    // A skin that gives no usable size falls back to 1024 by 84, so the window does not end up
    // empty.
    if (mainWidth <= 0 || mainHeight <= 0) {
        mainWidth = 1024;
        mainHeight = 84;
    }
    SetWindowPos(nullptr, 0, 0, mainWidth, mainHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // Shown only in the full-screen layout: its shape is cut when it first shows.
    skin.SetMaskRegionWhenShown(*this, kKeyColour);
    CreateAlarmCentre();
    CreateMapWindow();
    BuildAlarmMenu();
    LoadRunMenu();
    LoadSystemMenu();
    CreateTableButtons();
    // Needs the button windows to exist: Button gives nullptr for one that does not, and its limit
    // would be skipped without notice.
    LimitSplitButtons();
    ApplyUserRights();
    return TRUE;
}

// Also called later by OnAlarmCenter when the centre is missing. The new centre replaces
// alarmCentre after Create has succeeded; on failure the local object is freed, and the member,
// the slot and the callbacks stay as they were.
void CBottomToolDlg::CreateAlarmCentre()
{
    RegisterAlarmCentreResources(GetModulePathInfo().folder.GetString());
    auto centre = std::make_unique<CAppAlarmCentre>(context);
    if (!centre->Create(this))
        return;
    centre->ShowWindow(SW_HIDE);
    alarmCentre = std::move(centre);
    context.SetWindow<CAlarmDlg>(alarmCentre.get());
    // The lambda reads the member at call time and not a captured pointer, so it follows a centre
    // that is replaced and gives 0 once it is gone.
    alarmCountSource = [this] { return alarmCentre != nullptr ? alarmCentre->deviceAlarmCount : 0; };
    openAlarmCentre = [this] { OnAlarmCenter(); };
}

void CBottomToolDlg::OnAlarmCenter()
{
    // Checked before anything is made or hidden, so a user without the right leaves the other
    // pop-ups as they are. The lamp, the menu and the button all end up here.
    if (!UserMay(UserSettings(context), kRightAlarm))
        return;
    if (alarmCentre == nullptr || alarmCentre->GetSafeHwnd() == nullptr)
        CreateAlarmCentre();
    if (alarmCentre == nullptr)
        return;
    context.HidePopupWindows();
    alarmCentre->ResetView();
    // Centres a 1024 by 768 window in an area. On a monitor from 0,0 to 1920,1080 the left edge is
    // 896 / 2 = 448 and the top 312 / 2 = 156. On a smaller area the offsets turn negative and the
    // window sticks out evenly on both sides.
    auto centred = [](const RECT& area) {
        const int left = area.left + ((area.right - area.left) - 1024) / 2;
        const int top = area.top + ((area.bottom - area.top) - 768) / 2;
        return RECT{left, top, left + 1024, top + 768};
    };
    // The place is picked in order: the monitor chosen in the settings if it is still known to the
    // system, the monitor of the full-screen layout, the main window's own rectangle, and last
    // this default at the origin.
    RECT place{0, 0, 1024, 768};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    CVelaVideoMonitorApp* app = GetVelaApp();
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    // Without an application the iterator is a bare default that must not be compared; the
    // condition below tests app first, so it stops before reaching it.
    const auto chosen =
        app != nullptr ? app->monitors.find(app->settings.monitors[3]) : std::map<int, HMONITOR>::iterator{};
    if (app != nullptr && app->settings.monitors[3] > 0 && chosen != app->monitors.end() && chosen->second != nullptr &&
        GetMonitorInfoW(chosen->second, &info)) {
        place = centred(info.rcMonitor);
    } else if (manage != nullptr && (fullScreen || manage->fullScreen.IsLayout())) {
        place = centred(manage->fullScreen.Monitor());
    } else if (manage != nullptr && manage->GetSafeHwnd() != nullptr) {
        manage->GetWindowRect(&place);
    }
    // Whatever covered it (the main window after a configuration dialog closed), the operator asked
    // for it: it comes on top and takes the keyboard.
    alarmCentre->SetWindowPos(&CWnd::wndTop, place.left, place.top, place.right - place.left, place.bottom - place.top,
                              SWP_SHOWWINDOW);
    alarmCentre->SetForegroundWindow();
}

void CBottomToolDlg::CreateTableButtons()
{
    CDC* dc = GetDC();
    for (int i = 0; i < kToolTableButtonCount; ++i) {
        const TableButton& entry = kTableButtons[i];
        CxSkinButton& button = skin.tableButtons[i];
        // A button that could not be made is skipped and the rest go on; Button and ShowButtons
        // test the handle before use.
        if (!button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, entry.window, this, entry.id))
            continue;
        CBitmap normal, down, over, disabled;
        CutImage(dc, entry.images[0], entry.source, normal);
        CutImage(dc, entry.images[1], entry.source, down);
        CutImage(dc, entry.images[2], entry.source, over);
        CutImage(dc, entry.images[3], entry.source, disabled);
        button.SetBitmaps(&normal, &down, &over, &disabled);
        button.textColor = RGB(255, 255, 255);
        if (entry.tooltip != nullptr)
            button.SetToolTipText(Translate(entry.tooltip));
    }
    ReleaseDC(dc);
}

void CBottomToolDlg::LimitSplitButtons()
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    if (manage == nullptr || manage->settings == nullptr)
        return;
    // A count is turned into its button through the shared index: 36 is found at index 10, which
    // gives button 5036. A count without a button of its own is passed over.
    for (int disabled : DisabledSplitCounts(MaxScreenValue(manage->settings->maxScreen))) {
        const auto* at = std::find(std::begin(kCountOfButton), std::end(kCountOfButton), disabled);
        if (at == std::end(kCountOfButton))
            continue;
        if (CxSkinButton* button = skin.Button(kCountButtons[at - std::begin(kCountOfButton)]))
            button->EnableWindow(FALSE);
    }
}

BOOL CBottomToolDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Esc would end the dialog: the toolbar lives as long as the main window.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// TRUE tells Windows the background is done, which avoids flicker, as OnPaint draws the whole
// background in the full-screen layout.
BOOL CBottomToolDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Gives 0 as long as no source is set, which is the case until an alarm centre has been created.
int CBottomToolDlg::AlarmCount() const
{
    return alarmCountSource ? alarmCountSource() : 0;
}

void CBottomToolDlg::OnPaint()
{
    // Must be constructed even when nothing is drawn: it validates the update region, and without
    // that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    ShowButtons();
    if (!fullScreen)
        return;
    skin.DrawBackground(&dc);
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    // Without a Corvex the load counts as 0.0, which LitLoadBars shows as 9 lit bars.
    const double load = context.Corvex() != nullptr ? context.Corvex()->GetLoadFraction() : 0.0;
    DrawLoadMeters(dc.GetSafeHdc(), this, 810, 53, 810, 66, load, manage != nullptr ? manage->cpu.samples : nullptr,
                   manage != nullptr ? manage->cpu.sampleCount : 0);
    DrawClockOrAlarmCount(0, dc.GetSafeHdc(), kToolClockRect, true);
    // Read once, so the drawn figure and the lamp chosen below agree within one paint.
    const int count = AlarmCount();
    DrawClockOrAlarmCount(count, dc.GetSafeHdc(), kToolCountRect, false);
    PlaceLamps(count);
}

void CBottomToolDlg::SetFullScreen(int on)
{
    fullScreen = on;
    ShowButtons();
}

void CBottomToolDlg::RepaintAll()
{
    // Drawn at once, over whatever the panes below drew there while it was hidden.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The call above has no flag for child windows, so the visible buttons are redrawn one by one,
    // after the background, and come out on top of it.
    for (CxSkinButton& button : skin.iniButtons)
        if (button.GetSafeHwnd() != nullptr && button.IsWindowVisible())
            button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (CxSkinButton& button : skin.tableButtons)
        if (button.GetSafeHwnd() != nullptr && button.IsWindowVisible())
            button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CBottomToolDlg::ShowButtons()
{
    const auto showButton = [](CxSkinButton& button, bool show) {
        // ShowWindow is called just on a change, because this runs inside OnPaint and a needless
        // call could cause more painting. IsWindowVisible is also false while the toolbar itself
        // is hidden, so a hide asked for then is skipped and made up for at the next paint.
        if (button.GetSafeHwnd() != nullptr && (button.IsWindowVisible() != FALSE) != show)
            button.ShowWindow(show ? SW_SHOW : SW_HIDE);
    };
    for (CxSkinButton& button : skin.iniButtons)
        showButton(button, fullScreen != 0);
    for (int i = 2; i < kToolTableButtonCount; ++i)
        showButton(skin.tableButtons[i], fullScreen != 0);
    // The lamps follow the alarm count when the toolbar paints.
    if (!fullScreen)
        for (int i = 0; i < 2; ++i)
            showButton(skin.tableButtons[i], false);
}

// Shows one of the two lamps, on for a count above 0 and off otherwise. Both use the same
// rectangle, so the other has to be moved away and hidden.
void CBottomToolDlg::PlaceLamps(int count)
{
    CxSkinButton* shown = skin.Button(count > 0 ? IDC_TOOL_LAMP_ON : IDC_TOOL_LAMP_OFF);
    CxSkinButton* hidden = skin.Button(count > 0 ? IDC_TOOL_LAMP_OFF : IDC_TOOL_LAMP_ON);
    if (shown != nullptr) {
        // GetWindowRect gives screen coordinates, and the lamp's rectangle is in client ones,
        // hence the conversion before comparing. An unchanged lamp is not moved, so repeated
        // paints do not make it flicker.
        CRect now;
        shown->GetWindowRect(&now);
        ScreenToClient(&now);
        if (!EqualRect(&now, &kToolLampRect))
            shown->MoveWindow(&kToolLampRect);
        if (!shown->IsWindowVisible()) {
            shown->ShowWindow(SW_SHOW);
            shown->Invalidate(FALSE);
        }
    }
    if (hidden != nullptr && hidden->IsWindowVisible()) {
        const RECT empty{0, 0, 0, 0};
        // Shrunk to nothing as well as hidden; when its turn comes, the comparison above finds it
        // out of place and moves it back.
        hidden->MoveWindow(&empty);
        hidden->ShowWindow(SW_HIDE);
    }
}

void CBottomToolDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // One area takes in the lamp and the count beside it, so a click on the number opens the alarm
    // centre too. A click on the clock opens the log if the user has that right and a handler is
    // set.
    const RECT lampAndCount{569, 51, 644, 79};
    if (PtInRect(&lampAndCount, point)) {
        OnAlarmLamp();
    } else if (PtInRect(&kToolClockRect, point)) {
        if (UserMay(UserSettings(context), kRightLog) && openLog)
            openLog();
    }
    CDialog::OnLButtonDown(flags, point);
}

// Reached from the lamp buttons and from clicks on the toolbar's lamp area. It does nothing until
// CreateAlarmCentre has set the callback.
void CBottomToolDlg::OnAlarmLamp()
{
    if (UserMay(UserSettings(context), kRightAlarm) && openAlarmCentre)
        openAlarmCentre();
}

void CBottomToolDlg::OnPlaybackCommand()
{
    OpenPlaybackModule(context);
}

void CBottomToolDlg::OnQuitCommand()
{
    ShowQuitDialog();
}

void CBottomToolDlg::OnLampCommand(UINT)
{
    OnAlarmLamp();
}

// Maps by distance from 5025, so 5027 gives IDC_SPLIT_FIRST_SCREEN + 2; this needs the main
// dialog's split ids to be consecutive in the same order. The 64-pane and full buttons lie outside
// the row and are mapped singly. 0 means no split command.
UINT CBottomToolDlg::SplitCommandOfButton(UINT id)
{
    if (id >= 5025 && id <= 5036)
        return IDC_SPLIT_FIRST_SCREEN + (id - 5025);
    if (id == IDC_TOOL_SIXTYFOUR)
        return IDC_SPLIT_64;
    if (id == IDC_TOOL_FULL)
        return IDC_SPLIT_FULL;
    return 0;
}

void CBottomToolDlg::OnSplitButton(UINT id)
{
    const UINT command = SplitCommandOfButton(id);
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    // Sent as if the main dialog's own button had been pressed, so its handler does the split.
    // SendMessage waits for it, and the layout command has been handled on return.
    if (command != 0 && manage != nullptr && manage->GetSafeHwnd() != nullptr)
        manage->SendMessage(WM_COMMAND, command, 0);
}

void CBottomToolDlg::OnSplitButtonCommand(UINT id)
{
    OnSplitButton(id);
}

void CBottomToolDlg::OnCloseAllCommand()
{
    if (CManageDlg* manage = context.GetWindow<CManageDlg>())
        manage->OnCloseAllWindows();
}

void CBottomToolDlg::OnSixtyFourCommand()
{
    OnSplitButton(IDC_TOOL_SIXTYFOUR);
}

void CBottomToolDlg::OnMultiCommand()
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    if (manage != nullptr && manage->GetSafeHwnd() != nullptr)
        manage->SendMessage(WM_COMMAND, IDC_BTN_MULTI, 0);
}

void CBottomToolDlg::HighlightSplitButton(int count)
{
    // Each button is set or cleared, so a count of 16 checks 5033 and releases the previous one. A
    // count missing from the table leaves none of the twelve checked.
    for (int i = 0; i < 12; ++i)
        if (CxSkinButton* button = skin.Button(kCountButtons[i])) {
            button->checked = kCountOfButton[i] == count ? 1 : 0;
            button->Invalidate(FALSE);
        }
}
