/*
 * Shows device alarm events as coloured list rows and passes the user's choice on one of them to
 * the host as an alarm item. The events map holds the data and the list is a view of it: ShowTab
 * rebuilds the rows through AddEventRow, and each row carries its entry's key, by which RowEntry
 * finds the entry again. Both menu commands go through PostSelectedAlarm. The host knows the
 * window from OnCreate until OnDestroy; closing only hides it.
 */
#include "SystemTextInfoDlg.h"

#include "AlarmCentreShared.h"

#include "alarm/engine/AlarmCmd.h"
#include "model/OrganizationCache.h"
#include "skin/SkinMessages.h"
#include "win/Utf.h"

#include <cstring>

namespace {

struct KindLine {
    std::int32_t kind;
    const wchar_t* format;  // device name, channel name
    COLORREF textColour;
    COLORREF secondColour;
};

// COLORREF holds red in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr KindLine kKindLines[] = {
    {SYSTEM_TEXT_VIDEO_LOSS, L"(视频丢失)! 设备: %s, 通道: %s", 0x005E00, 0xFFFFFF},
    {SYSTEM_TEXT_EXTERNAL, L"(外部报警)! 设备: %s, 通道: %s", 0x0000FF, 0xFFFFFF},
    {SYSTEM_TEXT_MOTION, L"(移动侦测)! 设备: %s, 通道: %s", 0x009B9B, 0xFFFFFF},
    {SYSTEM_TEXT_COVER, L"(视频遮挡)! 设备: %s, 通道: %s", 0xFF0000, 0xFFFFFF},
};

// The position is the tab number that SystemTextEntry::tab is compared with, so the order matters.
// It is not the kind number: video cover is tab 2 but kind 4.
constexpr const wchar_t* kTabKeys[] = {L"所有信息", L"视频丢失", L"视频遮挡", L"移动侦测", L"外部报警"};

constexpr int kTabHeight = 25;

}  // namespace

BEGIN_MESSAGE_MAP(CSystemTextInfoDlg, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_NOTIFY(TCN_SELCHANGE, IDC_SYSTEM_TEXT_TAB, &CSystemTextInfoDlg::OnTabChange)
ON_NOTIFY(NM_RCLICK, IDC_SYSTEM_TEXT_LIST, &CSystemTextInfoDlg::OnListRightClick)
ON_MESSAGE(WM_PLIST_ROW_CLICK, &CSystemTextInfoDlg::OnRowClick)
ON_COMMAND(ID_SYSTEM_TEXT_CONFIRM, &CSystemTextInfoDlg::OnConfirmAlarm)
ON_COMMAND(ID_SYSTEM_TEXT_LINKAGE, &CSystemTextInfoDlg::OnRunLinkage)
END_MESSAGE_MAP()

CSystemTextInfoDlg::CSystemTextInfoDlg(ISystemTextHost& host) : host(host)
{}

CSystemTextInfoDlg::~CSystemTextInfoDlg() = default;

BOOL CSystemTextInfoDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_SYSTEM_TEXT_INFO, parent);
}

void CSystemTextInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SYSTEM_TEXT_TAB, tabs);
    DDX_Control(dx, IDC_SYSTEM_TEXT_LIST, list);
}

int CSystemTextInfoDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    host.RegisterSystemTextWindow(this);
    return 0;
}

void CSystemTextInfoDlg::OnDestroy()
{
    // The host's pointer is cleared first, before the base class handles the destruction.
    host.RegisterSystemTextWindow(nullptr);
    CDialog::OnDestroy();
}

BOOL CSystemTextInfoDlg::OnInitDialog()
{
    // The base class runs DoDataExchange, which attaches tabs and list; the calls below need that
    // done.
    CDialog::OnInitDialog();
    // The template's caption is a key too, like the tabs' and the columns'.
    SetWindowText(host.Translate(L"消息"));
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, host.Translate(L"NO."), LVCFMT_CENTER, 80);
    list.InsertColumn(1, host.Translate(L"时间"), LVCFMT_CENTER, 140);
    list.InsertColumn(2, host.Translate(L"事件描述"), LVCFMT_CENTER, 330);
    list.header.SetItemsOwnerDraw();
    for (int tab = 0; tab < static_cast<int>(std::size(kTabKeys)); ++tab)
        tabs.InsertItem(tab, host.Translate(kTabKeys[tab]));
    // Setting the selection from code sends no TCN_SELCHANGE, so ShowTab does not run here.
    tabs.SetCurSel(0);

    // The menu's texts are its own, never translated.
    CMenu popup;
    if (menuBar.CreateMenu() && popup.CreatePopupMenu()) {
        popup.AppendMenu(MF_STRING, ID_SYSTEM_TEXT_CONFIRM, L"确认报警");
        popup.AppendMenu(MF_STRING, ID_SYSTEM_TEXT_LINKAGE, L"执行联动");
        // Detach hands the popup over to the menu bar, which then owns it; otherwise popup's
        // destructor would destroy a menu still in use.
        menuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), L"&File");
    }
    return TRUE;
}

void CSystemTextInfoDlg::ShowTab(int tab)
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    list.DeleteAllRows();
    // Rows come in ascending key order. An entry that AddEventRow refuses is left out, and since
    // the numbers come from the row count, the rest show no gap.
    for (const auto& [key, entry] : events)
        if (tab == 0 || entry.tab == tab)
            AddEventRow(entry);
}

bool CSystemTextInfoDlg::AddEventRow(const SystemTextEntry& entry)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || list.GetSafeHwnd() == nullptr)
        return false;
    char deviceId[sizeof entry.deviceId + 1] = {};
    std::memcpy(deviceId, entry.deviceId, sizeof entry.deviceId);
    CFLDevice* device = cache->FindDevice(deviceId);
    if (device == nullptr)
        return false;
    const CString deviceName = FieldCString(device->name, sizeof device->name);
    CString channelName;
    // An IPC's own name stands in for the channel name; entry.channel is not looked up, so it
    // cannot reject the entry.
    if (FieldText(device->deviceType, sizeof device->deviceType) == "IPC") {
        channelName = deviceName;
    } else if (entry.kind == SYSTEM_TEXT_EXTERNAL) {
        CFLAlarm* input = cache->FindDeviceAlarm(device, entry.channel);
        if (input == nullptr)
            return false;
        channelName = FieldCString(input->name, sizeof input->name);
    } else {
        CFLChannel* channel = cache->FindDeviceChannel(device, entry.channel);
        if (channel == nullptr)
            return false;
        channelName = FieldCString(channel->name, sizeof channel->name);
    }

    // With start 1, kind 1, device A and channel B the text becomes "报警(视频丢失)! 设备: A, 通道: B".
    CString description = entry.start == 1 ? L"报警" : L"报警消失";
    // A kind outside the four has no line of its own and keeps the list's ordinary colours.
    COLORREF textColour = list.textColor;
    COLORREF secondColour = 0xFFFFFF;
    for (const KindLine& line : kKindLines)
        if (line.kind == entry.kind) {
            CString text;
            text.Format(line.format, deviceName.GetString(), channelName.GetString());
            description += text;
            textColour = line.textColour;
            secondColour = line.secondColour;
        }

    const int row = list.GetItemCount();
    CString number;
    number.Format(L"%d", row + 1);
    list.InsertStyledRow(row, number, textColour, secondColour, entry.read == 0 ? 1 : 0);
    // The key goes through 32-bit unsigned so that a negative one is not sign-extended in a 64-bit
    // DWORD_PTR: -1 is stored as 0xFFFFFFFF, and RowEntry turns it back into -1.
    list.SetItemData(row, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(entry.key)));
    list.SetStyledCellText(row, 1, entry.timeText, textColour, secondColour);
    list.SetStyledCellText(row, 2, description, textColour, secondColour);
    return true;
}

// The pointer refers into events and holds only while that entry stays in the map. Null for a row
// out of range or a key that is not there.
SystemTextEntry* CSystemTextInfoDlg::RowEntry(int row)
{
    if (row < 0 || list.GetSafeHwnd() == nullptr || row >= list.GetItemCount())
        return nullptr;
    const auto key = static_cast<std::int32_t>(static_cast<std::uint32_t>(list.GetItemData(row)));
    auto found = events.find(key);
    return found != events.end() ? &found->second : nullptr;
}

void CSystemTextInfoDlg::MarkRowRead(int row)
{
    SystemTextEntry* entry = RowEntry(row);
    if (entry == nullptr)
        return;
    // The flag keeps the row plain when ShowTab rebuilds the list; ClearRowBold changes the row on
    // screen now.
    entry->read = 1;
    list.ClearRowBold(row);
}

void CSystemTextInfoDlg::HideForStopAll()
{
    if (GetSafeHwnd() == nullptr || alarmFlag != 1)
        return;
    alarmFlag = 0;
    ShowWindow(SW_HIDE);
}

void CSystemTextInfoDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive before the controls are attached, hence the handle checks. With cy 300
    // the list gets a height of 275; at 25 or less it gets 0.
    if (tabs.GetSafeHwnd() != nullptr)
        tabs.SetWindowPos(nullptr, 0, 0, cx, kTabHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Below the strip the list gets the rest of the height, so its last lines are not cut off.
    if (list.GetSafeHwnd() != nullptr)
        list.SetWindowPos(nullptr, 0, kTabHeight, cx, cy > kTabHeight ? cy - kTabHeight : 0,
                          SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CSystemTextInfoDlg::OnClose()
{
    // With the flag cleared, a later HideForStopAll returns at once.
    alarmFlag = 0;
    ShowWindow(SW_HIDE);
}

void CSystemTextInfoDlg::OnTabChange(NMHDR*, LRESULT* result)
{
    *result = 0;
    ShowTab(tabs.GetCurSel());
}

LRESULT CSystemTextInfoDlg::OnRowClick(WPARAM cell, LPARAM)
{
    MarkRowRead(static_cast<int>(cell & 0xFFFF));
    return 0;
}

void CSystemTextInfoDlg::OnListRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint screen;
    ::GetCursorPos(&screen);
    // The hit test needs the list's client coordinates and the menu needs screen coordinates, so
    // both points are kept.
    CPoint point = screen;
    list.ScreenToClient(&point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = list.SubItemHitTest(&hit);
    if (row < 0)
        return;
    MarkRowRead(row);
    const SystemTextEntry* entry = RowEntry(row);
    if (entry == nullptr || entry->start != 1)
        return;
    if (CMenu* popup = menuBar.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CSystemTextInfoDlg::PostSelectedAlarm(std::int32_t state)
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    POSITION position = list.GetFirstSelectedItemPosition();
    if (position == nullptr)
        return;
    const SystemTextEntry* entry = RowEntry(list.GetNextSelectedItem(position));
    if (entry == nullptr)
        return;
    tagAlarmCmd item{};
    item.type = ALARM_ITEM_ALARM;
    item.a = entry->kind;
    item.b = state;
    // Copies as many bytes as firstText holds, so firstText must not be larger than deviceId's 32
    // bytes. The last byte is then overwritten with the terminator.
    std::memcpy(item.firstText, entry->deviceId, sizeof item.firstText);
    item.firstText[sizeof item.firstText - 1] = '\0';
    item.channel = entry->channel;
    host.PostAlarmItem(item);
}

void CSystemTextInfoDlg::OnConfirmAlarm()
{
    PostSelectedAlarm(ALARM_STATE_CONFIRMED);
}

void CSystemTextInfoDlg::OnRunLinkage()
{
    // Linkage is asked for by posting the alarm as started; but for the state, the item equals the
    // confirmation's.
    PostSelectedAlarm(ALARM_STATE_STARTED);
}
