/*
 * Shows the channels linked to one alarm in a four-row list and starts their playback at the
 * alarm's time. SetLinks only stores the entries and the time, so FillList has to follow it for
 * the rows to match. A click on a cell comes back as a message carrying row and column; the
 * handler finds the entry by its window number, and LinkedPlaybackKey checks the rights and works
 * out the key the host plays. The button for all channels hands the host the stored list as it is.
 */
#include "SAResLinkDlg.h"

#include "AlarmCentreShared.h"

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "win/Utf.h"

namespace {

struct LinkColumn {
    const wchar_t* key;
    int format;
    int width;
};
constexpr LinkColumn kLinkColumns[] = {
    {L"Window", LVCFMT_LEFT, 60},      {L"DeviceName", LVCFMT_CENTER, 100}, {L"ChannelName", LVCFMT_CENTER, 100},
    {L"Playback", LVCFMT_CENTER, 100}, {L"LocalFile", LVCFMT_CENTER, 100},
};
// Index of the "Playback" row in the table above. FillList puts buttons in this column and the
// next, so a change of the table's order must be made here too.
constexpr int kPlaybackColumn = 3;

}  // namespace

bool LinkedPlaybackKey(COrganizationCache* cache, const tagAlarmLogCamera& entry, CString& key, int& deviceFlag)
{
    if (cache == nullptr)
        return false;
    const std::string deviceId(FieldText(entry.devid));
    CFLDevice* device = cache->FindDevice(deviceId.c_str());
    // The device's playback right is needed in both cases below; a channel needs its own grant as
    // well. key and deviceFlag are written only on the paths that return true, so a refusal leaves
    // the caller's values alone.
    if (device == nullptr || device->rights.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) == 0)
        return false;
    if (device->IsCamera()) {
        key = CString(Utf8ToWide(deviceId).c_str());
        deviceFlag = 1;
        return true;
    }
    CFLChannel* channel = cache->FindDeviceChannel(device, entry.chlindex);
    if (channel == nullptr || !device->rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, entry.chlindex))
        return false;
    key = CString(std::to_wstring(channel->channelId).c_str());
    deviceFlag = 0;
    return true;
}

BEGIN_MESSAGE_MAP(CSAResLinkDlg, CDialog)
ON_BN_CLICKED(IDC_SEARCH_ALARM_LINK_ALL, &CSAResLinkDlg::OnGoToAllPlayback)
ON_MESSAGE(WM_PLIST_BUTTON_CLICK, &CSAResLinkDlg::OnCellButtonClick)
END_MESSAGE_MAP()

CSAResLinkDlg::CSAResLinkDlg(ISearchAlarmHost& host) : host(host)
{}

CSAResLinkDlg::~CSAResLinkDlg()
{
    // The window is destroyed while list is still a live member, as it is attached to a control in
    // this dialog.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSAResLinkDlg::Create(CWnd* owner)
{
    return CDialog::Create(IDD_SEARCH_ALARM_LINK, owner);
}

void CSAResLinkDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEARCH_ALARM_LINK_LIST, list);
}

BOOL CSAResLinkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(host.Translate(L"Alarm Linkage"));
    for (UINT id : {static_cast<UINT>(IDC_SEARCH_ALARM_LINK_ALL), static_cast<UINT>(IDCANCEL)}) {
        CString key;
        // The caption from the template is itself the translation key, so this has to run once, on
        // the untranslated text.
        if (CWnd* button = GetDlgItem(static_cast<int>(id))) {
            button->GetWindowText(key);
            button->SetWindowText(host.Translate(key));
        }
    }
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.SetHeaderColors(RGB(173, 171, 166), list.headerTextColor);
    list.listStyle = 3;
    for (int i = 0; i < static_cast<int>(std::size(kLinkColumns)); ++i)
        list.InsertColumn(i, host.Translate(kLinkColumns[i].key), kLinkColumns[i].format, kLinkColumns[i].width);
    list.header.SetItemsOwnerDraw();
    return TRUE;
}

void CSAResLinkDlg::SetLinks(const std::vector<tagAlarmLogCamera>& entries, std::int64_t time)
{
    links = entries;
    alarmTime = time;
}

void CSAResLinkDlg::FillList()
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    // Rows and cell data are both emptied first, so nothing of the previous alarm stays on a row
    // the new one does not fill.
    list.ClearCellData();
    list.DeleteAllItems();
    // All four rows exist even without a link, which keeps the row equal to the window number less
    // one; the click handler relies on that.
    for (int row = 0; row < 4; ++row)
        list.InsertItem(row, std::to_wstring(row + 1).c_str());
    const CString switchTo = host.Translate(L"SwitchTo");
    for (const tagAlarmLogCamera& entry : links) {
        // Window numbers start at 1: window 4 goes to row 3, while ids 0 and 5 give -1 and 4 and
        // are skipped.
        const int row = entry.id - 1;
        if (row < 0 || row > 3)
            continue;
        list.SetItemText(row, 1, FieldCString(entry.deviceName, sizeof entry.deviceName));
        list.SetItemText(row, 2, FieldCString(entry.channelName, sizeof entry.channelName));
        // The list's button face shows the value: the caption stands there too.
        list.SetButtonCell(row, kPlaybackColumn, switchTo, switchTo);
        list.SetButtonCell(row, kPlaybackColumn + 1, switchTo, switchTo);
    }
    list.ShowWindow(SW_SHOW);
}

LRESULT CSAResLinkDlg::OnCellButtonClick(WPARAM cell, LPARAM)
{
    // The row is in the low word and the column in the high word: 0x00030001 is row 1, column 3,
    // the playback button of window 2.
    const int row = static_cast<int>(cell & 0xFFFF);
    const int column = static_cast<int>((cell >> 16) & 0xFFFF);
    // The "LocalFile" cells do nothing: only the device's recordings play from here.
    if (column != kPlaybackColumn)
        return 0;
    const tagAlarmLogCamera* entry = nullptr;
    // The search goes by window number, not by position, because the entries may skip windows or
    // come in another order. A row without a link leaves entry null and nothing plays.
    for (const tagAlarmLogCamera& link : links)
        if (link.id == row + 1) {
            entry = &link;
            break;
        }
    CString key;
    int deviceFlag = 0;
    if (entry != nullptr && LinkedPlaybackKey(host.OrganizationCache(), *entry, key, deviceFlag))
        host.PlayChannelAtTime(key, deviceFlag, alarmTime);
    return 0;
}

void CSAResLinkDlg::OnGoToAllPlayback()
{
    if (!links.empty())
        host.PlayLinkedChannels(alarmTime, links);
}
