#include "AdminPageDlg.h"

#include <algorithm>
#include <vector>

#include "win/Controls.h"
#include "win/Utf.h"

namespace setvane {
namespace {

constexpr int kMargin = 12;
constexpr int kLabelHeight = 20;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;

// One row of the device list.
struct DeviceRow {
    std::string number;
    std::string name;
    std::wstring kind;
    std::string address;
    std::size_t channels = 0;
};

DialogTemplate PageTemplate()
{
    DialogTemplate t;
    t.caption = L"Administration";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 800;
    t.cy = 600;
    const DWORD list = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    t.items = {
        DialogItemTemplate{L"Static", IDC_ADMIN_DEVICES_LABEL, L"Device", 0, 0, 10, 10, WS_VISIBLE | SS_LEFT, 0},
        DialogItemTemplate{WC_LISTVIEW, IDC_ADMIN_DEVICES, L"", 0, 0, 10, 10, list, 0},
        DialogItemTemplate{L"Static", IDC_ADMIN_USERS_LABEL, L"User", 0, 0, 10, 10, WS_VISIBLE | SS_LEFT, 0},
        DialogItemTemplate{WC_LISTVIEW, IDC_ADMIN_USERS, L"", 0, 0, 10, 10, list, 0},
        DialogItemTemplate{L"Button", IDC_ADMIN_CLOSE, L"Close", 0, 0, 10, 10,
                           WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    };
    return t;
}

void SetRow(CListCtrl& list, int row, const std::vector<std::wstring>& cells)
{
    list.InsertItem(row, cells.front().c_str());
    for (std::size_t column = 1; column < cells.size(); ++column)
        list.SetItemText(row, static_cast<int>(column), cells[column].c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CAdminPageDlg, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CAdminPageDlg::CAdminPageDlg(std::function<std::wstring(const wchar_t*)> translateText, std::function<void()> closed)
    : translate(std::move(translateText)), onClosed(std::move(closed))
{
}

std::wstring CAdminPageDlg::Tr(const wchar_t* key) const
{
    return translate ? translate(key) : std::wstring(key);
}

BOOL CAdminPageDlg::Open(const AdminStore& store, const RECT& placement, const std::string& selectDevice)
{
    if (GetSafeHwnd() == nullptr) {
        static const DialogTemplate page = PageTemplate();
        if (!CreateIndirect(&page, nullptr))
            return FALSE;
    }
    MoveWindow(&placement);
    Fill(store, selectDevice);
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    return TRUE;
}

void CAdminPageDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ADMIN_DEVICES, devices);
    DDX_Control(dx, IDC_ADMIN_USERS, users);
}

BOOL CAdminPageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Tr(L"Administration").c_str());
    SetDlgItemText(IDC_ADMIN_DEVICES_LABEL, Tr(L"Device").c_str());
    SetDlgItemText(IDC_ADMIN_USERS_LABEL, Tr(L"User").c_str());
    SetDlgItemText(IDC_ADMIN_CLOSE, Tr(L"Close").c_str());
    AddColumns(devices, {{L"No.", 90}, {L"Name", 220}, {L"Type", 130}, {L"Address", 170}, {L"Channel", 90}});
    AddColumns(users, {{L"User Name", 260}, {L"Level", 180}, {L"Locked", 120}});
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
    return TRUE;
}

void CAdminPageDlg::AddColumns(CListCtrl& list, std::initializer_list<std::pair<const wchar_t*, int>> columns)
{
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    int index = 0;
    for (const auto& [title, width] : columns)
        list.InsertColumn(index++, Tr(title).c_str(), LVCFMT_LEFT, width);
}

void CAdminPageDlg::Fill(const AdminStore& store, const std::string& selectDevice)
{
    std::vector<DeviceRow> rows;
    for (const DeviceInfo& d : store.site.devices)
        rows.push_back({std::to_string(d.number), d.name, Utf8ToWide(d.deviceType) + L" (" + Utf8ToWide(d.protocol) + L")",
                        d.address, d.channels.size()});
    for (const ServerInfo& s : store.site.servers)
        rows.push_back({s.id, s.name, Utf8ToWide(s.serverType), s.address, s.channels.size()});
    for (const AlarmHostInfo& h : store.site.alarmHosts)
        rows.push_back({h.id, h.name, Tr(L"Alarm Host"), "", h.zones.size()});
    for (const IdmsInfo& n : store.site.idms)
        rows.push_back({n.id, n.name, L"iDms (" + Utf8ToWide(n.idmsType) + L")", "", n.channels.size()});

    devices.DeleteAllItems();
    int selected = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DeviceRow& r = rows[i];
        SetRow(devices, static_cast<int>(i),
               {Utf8ToWide(r.number), Utf8ToWide(r.name), r.kind, Utf8ToWide(r.address), std::to_wstring(r.channels)});
        if (!selectDevice.empty() && r.number == selectDevice && selected < 0)
            selected = static_cast<int>(i);
    }
    if (selected >= 0) {
        devices.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        devices.EnsureVisible(selected, FALSE);
    }

    static const wchar_t* const kLevels[] = {L"System", L"Administrator", L"Operator"};
    users.DeleteAllItems();
    int row = 0;
    for (const UserInfo& u : store.users) {
        std::wstring level = u.level >= 0 && u.level < 3 ? Tr(kLevels[u.level]) : std::to_wstring(u.level);
        SetRow(users, row++, {Utf8ToWide(u.name), level, Tr(u.locked ? L"Yes" : L"No")});
    }
}

void CAdminPageDlg::Layout(int width, int height)
{
    CWnd* close = GetDlgItem(IDC_ADMIN_CLOSE);
    if (close == nullptr)
        return;
    const int inner = std::max(0, width - 2 * kMargin);
    const int buttonTop = std::max(kMargin, height - kMargin - kButtonHeight);
    const int listsHeight = std::max(0, buttonTop - kMargin - 2 * kMargin - 2 * kLabelHeight);
    const int deviceHeight = listsHeight * 3 / 5;
    int y = kMargin;
    GetDlgItem(IDC_ADMIN_DEVICES_LABEL)->MoveWindow(kMargin, y, inner, kLabelHeight);
    y += kLabelHeight;
    GetDlgItem(IDC_ADMIN_DEVICES)->MoveWindow(kMargin, y, inner, deviceHeight);
    y += deviceHeight + kMargin;
    GetDlgItem(IDC_ADMIN_USERS_LABEL)->MoveWindow(kMargin, y, inner, kLabelHeight);
    y += kLabelHeight;
    GetDlgItem(IDC_ADMIN_USERS)->MoveWindow(kMargin, y, inner, listsHeight - deviceHeight);
    close->MoveWindow(std::max(kMargin, width - kMargin - kButtonWidth), buttonTop, kButtonWidth, kButtonHeight);
}

void CAdminPageDlg::OnSize(UINT, int cx, int cy)
{
    Layout(cx, cy);
}

// A modeless window: Enter and Esc close it like its button, never through EndDialog.
void CAdminPageDlg::OnOK()
{
    DestroyWindow();
}

void CAdminPageDlg::OnCancel()
{
    DestroyWindow();
}

void CAdminPageDlg::PostNcDestroy()
{
    std::function<void()> closed = std::move(onClosed);
    delete this;
    if (closed)
        closed();
}

}  // namespace setvane
