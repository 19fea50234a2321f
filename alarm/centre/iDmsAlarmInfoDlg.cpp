/*
 * Keeps a list window in which each row owns a heap entry, its pointer held as the row's item
 * data. Setting up the dialog binds the list and makes its columns; until then, adding a row does
 * nothing. Resetting stores the device, frees the entries and empties the list, after which alarms
 * are appended one by one. A row's button runs the owner's callback only while that row still has
 * its entry.
 */
#include "iDmsAlarmInfoDlg.h"

#include "skin/SkinMessages.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CiDmsAlarmInfoDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_PLIST_BUTTON_CLICK, &CiDmsAlarmInfoDlg::OnListButton)
END_MESSAGE_MAP()

CiDmsAlarmInfoDlg::CiDmsAlarmInfoDlg() = default;

CiDmsAlarmInfoDlg::~CiDmsAlarmInfoDlg() = default;

void CiDmsAlarmInfoDlg::OnDestroy()
{
    // Done while the list window still exists, since the entry pointers can only be read back from
    // its rows.
    ReleaseEntries();
    CDialog::OnDestroy();
}

BOOL CiDmsAlarmInfoDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_IDMS_ALARM_INFO, parent);
}

void CiDmsAlarmInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_IDMS_ALARM_INFO_LIST, list);
}

BOOL CiDmsAlarmInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Headings are fixed here, so translate has to be set before Create; without it the keys
    // themselves are shown.
    auto text = [this](const wchar_t* key) { return translate ? translate(key) : CString(key); };
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // Grey rows with dark text: the rows' texts must not take the face colour.
    list.backColor = RGB(173, 171, 166);
    list.textColor = RGB(0, 0, 0);
    list.InsertColumn(0, text(L"NO."), LVCFMT_CENTER, 40);
    list.InsertColumn(1, text(L"time"), LVCFMT_CENTER, 140);
    list.InsertColumn(2, text(L"Oper"), LVCFMT_CENTER, 75);
    list.listStyle = 3;
    return TRUE;
}

void CiDmsAlarmInfoDlg::AddAlarmEntry(const CString& text, const char* sourceId, int value1, int value2)
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    auto* entry = new tagRowEntry;
    // At most 31 bytes are copied into the zeroed array, so the id stays terminated.
    if (sourceId != nullptr)
        std::memcpy(entry->id, sourceId, strnlen(sourceId, sizeof entry->id - 1));
    entry->value1 = value1;
    entry->value2 = value2;
    const int row = list.GetItemCount();
    CString number;
    number.Format(L"%d", row + 1);
    list.InsertItem(row, number);
    list.SetItemText(row, 1, text);
    list.SetButtonCell(row, 2, L"", translate ? translate(L"CheckShow") : CString(L"CheckShow"));
    list.SetItemData(row, reinterpret_cast<DWORD_PTR>(entry));
}

void CiDmsAlarmInfoDlg::ReleaseEntries()
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        delete reinterpret_cast<tagRowEntry*>(list.GetItemData(row));
        // Zeroing makes a second release harmless, as when a close is followed by destruction.
        list.SetItemData(row, 0);
    }
}

void CiDmsAlarmInfoDlg::ResetForDevice(const char* deviceId, int value1, int value2)
{
    // Without clearing, "1001" copied over "IDMS-01" would read "1001-01".
    std::memset(device.id, 0, sizeof device.id);
    if (deviceId != nullptr)
        std::memcpy(device.id, deviceId, strnlen(deviceId, sizeof device.id - 1));
    device.value1 = value1;
    device.value2 = value2;
    // Must precede DeleteAllItems, which would drop the only pointers to the entries.
    ReleaseEntries();
    if (list.GetSafeHwnd() == nullptr)
        return;
    list.ClearCellData();
    list.DeleteAllItems();
}

void CiDmsAlarmInfoDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive before the list is bound.
    if (list.GetSafeHwnd() != nullptr)
        list.SetWindowPos(nullptr, 0, 0, 275, 175, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

LRESULT CiDmsAlarmInfoDlg::OnListButton(WPARAM cell, LPARAM)
{
    // The row is in the low 16 bits: 0x20003 gives row 3.
    const int row = static_cast<int>(cell & 0xFFFF);
    if (row < 0 || row >= list.GetItemCount())
        return 0;
    // A row whose entry went with the window's closing does nothing.
    if (list.GetItemData(row) == 0)
        return 0;
    if (prepareAlarmPopup)
        prepareAlarmPopup();
    return 0;
}

void CiDmsAlarmInfoDlg::OnClose()
{
    // The window stays as it is: only the rows' entries are given up.
    ReleaseEntries();
}
