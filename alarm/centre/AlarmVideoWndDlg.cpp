/*
 * Drives a modeless window that lists alarms with linked cameras and plays the cameras of one
 * alarm in the panes of a video grid. AddAlarm appends a list row and an entry in alarms at the
 * same index, and the row numbers used here rely on that match. A click, a right click or the Up
 * and Down keys lead to SwitchToRow, which closes the videos recorded in openVideos, ends the talk
 * and opens the new alarm's cameras. Confirm works on the selected row, Send on openVideos and
 * Talk on the grid's current pane.
 */
#include "AlarmVideoWndDlg.h"

#include "AlarmDlg.h"
#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/engine/AlarmCmd.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "panelux/PaneluxGrid.h"
#include "skin/SkinDraw.h"
#include "skin/SkinMessages.h"
#include "win/Utf.h"

#include <cstdlib>
#include <cstring>

namespace {

// A COLORREF is laid out as 0x00BBGGRR, so this is red 0xAD, green 0xAB and blue 0xA6.
constexpr COLORREF kHeaderBack = 0xA6ABAD;
constexpr COLORREF kCellBorder = 0x373737;

struct EventColumn {
    const wchar_t* title;
    int width;
};
// The titles are translation keys. Their order must match the column numbers AddAlarm fills, and
// the widths add up to 515 of the list's 534 pixels.
constexpr EventColumn kEventColumns[] = {
    {L"NO.", 40}, {L"Org", 120}, {L"Device", 120}, {L"Channel", 70}, {L"Time", 165}};

struct Place {
    UINT id;
    int x, y, width, height;
};
constexpr Place kLayout[] = {
    {IDC_ALARM_VIDEO_WND_GRID, 6, 6, 673, 549},
    {IDC_ALARM_VIDEO_WND_LIST, 8, 563, 534, 121},
    {IDC_ALARM_VIDEO_WND_TEXT, 553, 565, 206, 116},
};

// The engine's and the alarm centre's code of an alarm kind of the list.
int ConfirmedKind(int kind)
{
    // The two numberings agree only for 1 and 3: kind 2 becomes 4, kind 4 becomes 2 and kind 5
    // becomes 7. An unknown kind gives 0.
    switch (kind) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 2;
    case 5:
        return 7;
    default:
        return 0;
    }
}

const wchar_t* KindKey(int kind, int sourceKind)
{
    // Only kind 4 depends on the source, where 2 means an alarm host as in AddAlarm. An unknown
    // kind gives null, which AlarmText turns into an empty first line.
    switch (kind) {
    case 1:
        return L"Video Lose";
    case 2:
        return L"VideoCover";
    case 3:
        return L"Moving Detect";
    case 4:
        return sourceKind == 2 ? L"HostAlarm" : L"OuterAlarm";
    case 5:
        return L"Discon";
    default:
        return nullptr;
    }
}

// A linked camera's preset: its point text read as a decimal number.
int CameraPresetNumber(const char (&point)[32])
{
    // The field may fill all 32 bytes without a terminator, so it is copied into a zeroed buffer
    // one byte longer before atoi reads it. Text that does not start with a number gives 0.
    char text[33] = {};
    std::memcpy(text, point, sizeof point);
    return std::atoi(text);
}

}  // namespace

void CAlarmVideo::CreateControls()
{
    const CString ini = IniFilePath();
    struct ButtonRow {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
    };
    // The ids are the ones OnCommand handles, so a further button needs a case there as well.
    for (const ButtonRow& row :
         {ButtonRow{L"Talk", &talkButton, IDC_ALARM_VIDEO_WND_TALK},
          ButtonRow{L"Send", &sendButton, IDC_ALARM_VIDEO_WND_SEND},
          ButtonRow{L"Vms", &vmsButton, IDC_ALARM_VIDEO_WND_VMS}, ButtonRow{L"Up", &upButton, IDC_ALARM_VIDEO_WND_UP},
          ButtonRow{L"Down", &downButton, IDC_ALARM_VIDEO_WND_DOWN},
          ButtonRow{L"Confirm", &confirmButton, IDC_ALARM_VIDEO_WND_CONFIRM}})
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
}

// The grid is an ActiveX control whose events arrive through the event sink map below; the
// parameter types listed there must match the handlers' signatures.
BEGIN_MESSAGE_MAP(CAlarmVideoWndDlg, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDOWN()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_MESSAGE(WM_PLIST_CLICK_DONE, &CAlarmVideoWndDlg::OnListClickDone)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CAlarmVideoWndDlg, CDialog)
ON_EVENT(CAlarmVideoWndDlg, IDC_ALARM_VIDEO_WND_GRID, DISPID_CLICK, CAlarmVideoWndDlg::OnGridClick, VTS_NONE)
ON_EVENT(CAlarmVideoWndDlg, IDC_ALARM_VIDEO_WND_GRID, DISPID_DBLCLICK, CAlarmVideoWndDlg::OnGridDblClick, VTS_NONE)
ON_EVENT(CAlarmVideoWndDlg, IDC_ALARM_VIDEO_WND_GRID, panelux::kGridEventRightClick,
         CAlarmVideoWndDlg::OnGridRightClick, VTS_I4 VTS_I4 VTS_I4)
END_EVENTSINK_MAP()

CAlarmVideoWndDlg::CAlarmVideoWndDlg(IAlarmVideoHost& host, ITaskStepSink* taskSteps) : host(host), taskSteps(taskSteps)
{
    // The brush is a member because OnCtlColor returns its handle, which must stay valid after
    // that call.
    backgroundBrush.CreateSolidBrush(kAlarmPopupBackground);
    skin.host = &host;
}

// The window is destroyed here, while this class's message map still applies, so that OnDestroy
// runs and unregisters from the host. The host must therefore outlive this object.
CAlarmVideoWndDlg::~CAlarmVideoWndDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CAlarmVideoWndDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_ALARM_VIDEO_WND, parent);
}

void CAlarmVideoWndDlg::DoDataExchange(CDataExchange* dx)
{
    // The two control members get their windows here, called from CDialog::OnInitDialog. Before
    // that they have none, hence the GetSafeHwnd checks in other methods.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALARM_VIDEO_WND_GRID, videoGrid);
    DDX_Control(dx, IDC_ALARM_VIDEO_WND_LIST, eventList);
}

int CAlarmVideoWndDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    // The host learns of the window before its child controls exist; an AddAlarm call at that
    // point returns false.
    host.RegisterAlarmVideoWindow(this);
    return 0;
}

void CAlarmVideoWndDlg::OnDestroy()
{
    KillTimer(kSendTimer);
    host.RegisterAlarmVideoWindow(nullptr);
    CDialog::OnDestroy();
}

BOOL CAlarmVideoWndDlg::OnInitDialog()
{
    // Must come first: it binds the grid and the list that the rest of this method sets up.
    CDialog::OnInitDialog();
    panelux::InitFourPaneGrid(videoGrid, this);

    skin.LoadSkin(this, L"\\Interface\\AlarmVideo_config.ini", L"\\Interface", host.ProgramFolder(), 0);
    skin.SetMaskRegionWhenShown(*this, kSkinMaskColor);

    eventList.SetExtendedStyle(eventList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    eventList.SetHeaderColors(kHeaderBack, eventList.headerTextColor);
    eventList.gridColor = kCellBorder;
    eventList.SetBkColor(kAlarmPopupBackground);
    eventList.SetTextBkColor(kAlarmPopupBackground);
    eventList.backColor = kAlarmPopupBackground;
    eventList.listStyle = 2;
    for (int column = 0; column < static_cast<int>(std::size(kEventColumns)); ++column)
        eventList.InsertColumn(column, host.Translate(kEventColumns[column].title), LVCFMT_CENTER,
                               kEventColumns[column].width);
    // Follows the loop because the header has no items until the columns are inserted.
    eventList.header.SetItemsOwnerDraw();

    // Size messages that came before the controls existed had nothing to place, so the layout is
    // run once by hand.
    CRect client;
    GetClientRect(&client);
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    return TRUE;
}

BOOL CAlarmVideoWndDlg::PreTranslateMessage(MSG* message)
{
    // Keys are caught before the focused child sees them. Up and Down therefore switch alarms
    // wherever the focus is, instead of moving the list's own selection without changing the
    // videos.
    if (message->message == WM_KEYDOWN) {
        switch (message->wParam) {
        case VK_RETURN:
        case VK_ESCAPE:
            return TRUE;
        case VK_UP:
            OnUp();
            return TRUE;
        case VK_DOWN:
            OnDown();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(message);
}

void CAlarmVideoWndDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // The places are fixed and do not depend on cx and cy. The null check covers size messages
    // that arrive before the controls are created.
    for (const Place& place : kLayout)
        if (CWnd* control = GetDlgItem(static_cast<int>(place.id)); control != nullptr)
            control->MoveWindow(place.x, place.y, place.width, place.height);
}

void CAlarmVideoWndDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

BOOL CAlarmVideoWndDlg::OnEraseBkgnd(CDC*)
{
    // Reporting the background as erased avoids a flash of the default colour before OnPaint draws
    // the skin.
    return TRUE;
}

HBRUSH CAlarmVideoWndDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    if (window != nullptr && window->GetDlgCtrlID() == static_cast<int>(IDC_ALARM_VIDEO_WND_TEXT)) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(backgroundBrush.GetSafeHandle());
    }
    return CDialog::OnCtlColor(dc, window, kind);
}

void CAlarmVideoWndDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // The window has no caption: a press anywhere on its background drags it.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    // Reached only after the drag has ended, because SendMessage returns when the move loop is
    // over.
    CDialog::OnLButtonDown(flags, point);
}

void CAlarmVideoWndDlg::OnClose()
{
    // Hiding instead of destroying keeps the rows, the recorded alarms and the open videos for the
    // next time the window is shown.
    ShowWindow(SW_HIDE);
}

BOOL CAlarmVideoWndDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_ALARM_VIDEO_WND_TALK:
        OnTalk();
        return TRUE;
    case IDC_ALARM_VIDEO_WND_SEND:
        OnSend();
        return TRUE;
    case IDC_ALARM_VIDEO_WND_VMS:
        return TRUE;
    case IDC_ALARM_VIDEO_WND_UP:
        OnUp();
        return TRUE;
    case IDC_ALARM_VIDEO_WND_DOWN:
        OnDown();
        return TRUE;
    case IDC_ALARM_VIDEO_WND_CONFIRM:
    case ID_ALARM_VIDEO_WND_CONFIRM:
        ConfirmSelected();
        return TRUE;
    case IDOK:
    case IDCANCEL:
        // Enter and Esc neither close nor hide the window.
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CAlarmVideoWndDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A right click on the list arrives as a notification, not as a mouse message to this window;
    // other notifications go to the base class.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_ALARM_VIDEO_WND_LIST && header->code == NM_RCLICK) {
        OnListRightClick();
        *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

long CAlarmVideoWndDlg::PaneWindowId(long pane)
{
    // SwitchToRow and OnGridClick treat a result of 0 as a pane without a window.
    return panelux::GridPaneWindow(videoGrid, pane);
}

bool CAlarmVideoWndDlg::AddAlarm(const AlarmVideoSet& alarm)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || eventList.GetSafeHwnd() == nullptr)
        return false;
    // One byte more than the field, zeroed, so that an id filling the whole field still ends in a
    // terminator.
    char id[sizeof alarm.devid + 1] = {};
    std::memcpy(id, alarm.devid, sizeof alarm.devid);
    CString department, source, channel;
    if (alarm.devtype == 2) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(id);
        if (alarmHost == nullptr)
            return false;
        source = FieldCString(alarmHost->name, sizeof alarmHost->name);
        if (CFLHostChannel* zone = cache->FindHostChannel(alarmHost, alarm.chlindex))
            channel = FieldCString(zone->name, sizeof zone->name);
    } else {
        CFLDevice* device = cache->FindDevice(id);
        if (device == nullptr)
            return false;
        source = FieldCString(device->name, sizeof device->name);
        if (CFLChannel* node = cache->FindDeviceChannel(device, alarm.chlindex))
            channel = FieldCString(node->name, sizeof node->name);
        if (const auto owner = cache->CopyDeviceDepartment(id))
            department = FieldCString(owner->name, sizeof owner->name);
    }
    // A channel that is not in the cache is shown by its number. An unknown source, in contrast,
    // has already rejected the whole alarm above.
    if (channel.IsEmpty())
        channel.Format(L"%d", alarm.chlindex);

    // The new row's index equals the size of alarms before the push below, so both must always
    // grow together. The shown number counts from 1. Nothing is compared with earlier rows, so the
    // same alarm added twice gives two rows.
    const int row = eventList.GetItemCount();
    CString number;
    number.Format(L"%d", row + 1);
    eventList.InsertItem(row, number);
    eventList.SetItemText(row, 1, department);
    eventList.SetItemText(row, 2, source);
    eventList.SetItemText(row, 3, channel);
    eventList.SetItemText(row, 4, FieldCString(alarm.timeansi, sizeof alarm.timeansi));
    alarms.push_back(alarm);
    return true;
}

CString CAlarmVideoWndDlg::AlarmText(const AlarmVideoSet& alarm, bool& found)
{
    // Lets the caller tell a missing source from one whose description is merely empty.
    found = false;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return {};
    char id[sizeof alarm.devid + 1] = {};
    std::memcpy(id, alarm.devid, sizeof alarm.devid);
    CString description;
    if (alarm.devtype == 2) {
        CFLAlarmHost* alarmHost = cache->FindAlarmHost(id);
        if (alarmHost == nullptr)
            return {};
        description = FieldCString(alarmHost->extraText, sizeof alarmHost->extraText);
    } else {
        CFLDevice* device = cache->FindDevice(id);
        if (device == nullptr)
            return {};
        description = FieldCString(device->description, sizeof device->description);
    }
    found = true;
    const wchar_t* key = KindKey(alarm.kind, alarm.devtype);
    return (key != nullptr ? host.Translate(key) : CString()) + L"\r\n" + description;
}

void CAlarmVideoWndDlg::CloseOpenVideos()
{
    // Each step names the window and camera stored at opening time, so it does not matter which
    // row is current now. Clearing the list afterwards makes a second call do nothing.
    for (const AlarmVideoOpen& video : openVideos)
        PostPaneStep(taskSteps,
                     AlarmPaneStep(TASK_ACTION_CLOSE, video.windowId, video.linkedDeviceId, video.linkedChannel));
    openVideos.clear();
}

void CAlarmVideoWndDlg::EndTalk()
{
    // The flag is set by OnTalk, so a talk that was not started from this window is left alone.
    if (talkFlag == 0)
        return;
    host.EndMainTalk();
    talkFlag = 0;
}

void CAlarmVideoWndDlg::SwitchToRow(int row, bool withText)
{
    // Closing must come before opening: the new cameras use the same panes, and openVideos must be
    // empty before they are recorded.
    CloseOpenVideos();
    EndTalk();
    currentRow = row;
    // For a row out of range the old videos are already closed and nothing new is opened.
    if (row < 0 || row >= static_cast<int>(alarms.size()))
        return;
    const AlarmVideoSet& alarm = alarms[static_cast<std::size_t>(row)];
    if (withText) {
        bool found = false;
        const CString text = AlarmText(alarm, found);
        // A source gone from the organisation leaves the text of the alarm before.
        if (found)
            SetDlgItemText(IDC_ALARM_VIDEO_WND_TEXT, text);
    }
    // Camera n goes to pane n. A pane without a window skips its camera, and later cameras do not
    // move up to fill the gap.
    for (std::size_t pane = 0; pane < alarm.channels.size(); ++pane) {
        const tagRelateChannel& camera = alarm.channels[pane];
        const long window = PaneWindowId(static_cast<long>(pane));
        if (window == 0)
            continue;
        AlarmVideoOpen video;
        std::memcpy(video.alarmDeviceId, alarm.devid, sizeof video.alarmDeviceId);
        video.alarmChannel = alarm.chlindex;
        video.alarmKind = alarm.kind;
        video.alarmSourceKind = alarm.devtype;
        std::memcpy(video.linkedDeviceId, camera.devid, sizeof video.linkedDeviceId);
        // The id is later read as text, so its last byte is forced to zero in case the source
        // field was full.
        video.linkedDeviceId[sizeof video.linkedDeviceId - 1] = '\0';
        video.linkedChannel = camera.chlindex;
        video.windowId = static_cast<std::int32_t>(window);
        tagTaskStep step = AlarmPaneStep(TASK_ACTION_OPEN, video.windowId, video.linkedDeviceId, video.linkedChannel);
        step.preset = CameraPresetNumber(camera.point);
        PostPaneStep(taskSteps, step);
        // This record is what CloseOpenVideos later closes and what OnSend passes on.
        openVideos.push_back(video);
    }
}

void CAlarmVideoWndDlg::SelectRow(int row)
{
    if (alarms.empty() || row < 0 || row >= static_cast<int>(alarms.size()))
        return;
    // All earlier selections are cleared because ConfirmSelected takes the first selected row,
    // which must be the one whose videos are shown.
    for (int other = eventList.GetNextItem(-1, LVNI_SELECTED); other >= 0;
         other = eventList.GetNextItem(other, LVNI_SELECTED))
        eventList.SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
    eventList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    eventList.EnsureVisible(row, FALSE);
    SwitchToRow(row, true);
}

void CAlarmVideoWndDlg::OnUp()
{
    if (currentRow >= 1)
        SelectRow(currentRow - 1);
}

void CAlarmVideoWndDlg::OnDown()
{
    // The first test matters when no row is current: with currentRow at -1 the second would pass
    // and select row 0.
    if (currentRow >= 0 && currentRow + 1 < static_cast<int>(alarms.size()))
        SelectRow(currentRow + 1);
}

void CAlarmVideoWndDlg::ConfirmSelected()
{
    // Without a selected row there is no alarm to confirm.
    const int row = eventList.GetSafeHwnd() != nullptr ? eventList.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row < 0 || row >= static_cast<int>(alarms.size()))
        return;
    const AlarmVideoSet& alarm = alarms[static_cast<std::size_t>(row)];
    tagAlarmCmd item;
    item.type = ALARM_ITEM_ALARM;
    // Translated once and used for both the posted item and the centre below, so they name the
    // same kind; a covered camera, kind 2 here, goes out as 4.
    item.a = ConfirmedKind(alarm.kind);
    item.b = ALARM_STATE_CONFIRMED;
    std::memcpy(item.firstText, alarm.devid, sizeof item.firstText);
    std::memcpy(item.secondText, alarm.timeansi, sizeof item.secondText);
    item.channel = alarm.chlindex;
    item.mode = ALARM_MODE_DEVICE;
    item.sourceKind = alarm.devtype;
    host.PostAlarmItem(item);
    if (CAlarmDlg* centre = host.AlarmCentre())
        centre->ConfirmMatchingAlarm(alarm.devid, alarm.chlindex, item.a, alarm.timeansi, alarm.devtype);
    // Confirming ends the talk but leaves the row in the list and the videos open.
    EndTalk();
}

void CAlarmVideoWndDlg::OnTalk()
{
    const long window = PaneWindowId(CurrentPane());
    host.ToggleTalkForWindow(static_cast<int>(window));
    // Set at every press, so the next switch or confirmation calls EndMainTalk.
    talkFlag = 1;
}

void CAlarmVideoWndDlg::OnSend()
{
    // A separate copy is handed over, so switching to another alarm while the sender works does
    // not change its list. Ticks of kSendTimer reach it through OnTimer.
    std::vector<MainViewVideo> videos;
    for (const AlarmVideoOpen& video : openVideos)
        videos.push_back({std::string(FieldText(video.linkedDeviceId)), video.linkedChannel});
    sender.Start(std::move(videos), host);
}

void CAlarmVideoWndDlg::OnTimer(UINT_PTR id)
{
    if (id == kSendTimer)
        sender.OnTimer(host);
    else
        CDialog::OnTimer(id);
}

int CAlarmVideoWndDlg::RowUnderCursor(CPoint* screen)
{
    // The callers get no usable position with their message, so the cursor is read when the
    // message is handled. The result is -1 when it is not over a row; any column counts.
    CPoint point;
    ::GetCursorPos(&point);
    if (screen != nullptr)
        *screen = point;
    eventList.ScreenToClient(&point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    return eventList.SubItemHitTest(&hit);
}

LRESULT CAlarmVideoWndDlg::OnListClickDone(WPARAM, LPARAM)
{
    const int row = RowUnderCursor();
    // A click on the current row is ignored, otherwise its videos would be closed and opened
    // again.
    if (row >= 0 && row != currentRow)
        SwitchToRow(row, true);
    return 0;
}

void CAlarmVideoWndDlg::OnListRightClick()
{
    CPoint screen;
    const int row = RowUnderCursor(&screen);
    // The videos switch to the clicked row before the menu appears, but the text box keeps its
    // contents because withText is false.
    if (row >= 0 && row != currentRow)
        SwitchToRow(row, false);
    if (row < 0)
        return;
    CAlarmDlg* centre = host.AlarmCentre();
    if (centre == nullptr)
        return;
    // The alarm centre's list menu, with this window as owner: its confirmation comes here.
    if (CMenu* popup = centre->fileMenuBar.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

long CAlarmVideoWndDlg::CurrentPane()
{
    // Stays -1 while the grid has no window.
    long pane = -1;
    if (videoGrid.GetSafeHwnd() != nullptr)
        videoGrid.InvokeHelper(panelux::kGridGetCurrentWindow, DISPATCH_METHOD, VT_I4, &pane, VTS_NONE);
    return pane;
}

void CAlarmVideoWndDlg::OnGridClick()
{
    const long window = PaneWindowId(CurrentPane());
    ICorvex* corvex = host.Corvex();
    if (corvex == nullptr || window == 0)
        return;
    LogicStreamInfo* streams = nullptr;
    int count = 0;
    corvex->GetWindowStreams(static_cast<int>(window), &streams, &count);
    // The first stream in state 1 decides, and its id is copied into a terminated buffer for the
    // host.
    for (int i = 0; streams != nullptr && i < count; ++i)
        if (streams[i].state == 1) {
            char id[sizeof streams[i].deviceId + 1] = {};
            std::memcpy(id, streams[i].deviceId, sizeof streams[i].deviceId);
            host.SelectDeviceRow(id);
            break;
        }
    // The array filled in by GetWindowStreams belongs to this method and is released whether or
    // not a stream matched.
    if (streams != nullptr)
        DeleteMemory(streams);
}

void CAlarmVideoWndDlg::OnGridDblClick()
{
    // The flag flips before the call, so double clicks alternately pass 1 to enlarge and 0 to
    // restore.
    enlarged = enlarged != 0 ? 0 : 1;
    BOOL done = FALSE;
    videoGrid.InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, &done, VTS_BOOL, enlarged);
}
