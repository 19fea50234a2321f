/*
 * Shows a site's administration data in one modeless window, with one or two lists depending on
 * the view. Open creates the window if needed, then empties and refills the lists from the store
 * for the view asked for, so the same window can be opened again for another view. In the device
 * view rowDevices ties list rows to device numbers; the Test Login button and ShowLoginTest both
 * rely on it. Closing the window destroys it, and PostNcDestroy then deletes the object and runs
 * the owner's callback.
 */
#include "AdminPageDlg.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "PageLayout.h"
#include "win/Controls.h"
#include "win/Utf.h"

namespace setvane {
namespace {

constexpr int kLabelHeight = 20;
constexpr int kButtonHeight = 28;

// One row of the device list.
struct DeviceRow {
    // Text rather than a number, because servers, alarm hosts and iDms entries carry text ids and
    // share the list with devices.
    std::string number;
    std::string name;
    std::wstring kind;
    std::string address;
    std::size_t channels = 0;
    // Stays empty for rows that are not devices, as login tests are kept for devices only.
    std::wstring login;
};

// The positions and 10 by 10 sizes are placeholders that Layout replaces. Test Login starts hidden
// and disabled; Open decides on both each time it fills the page.
DialogTemplate AdminPageTemplate()
{
    DialogTemplate t;
    t.caption = L"Administration";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 800;
    t.cy = 600;
    const DWORD list = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    t.items = {
        DialogItemTemplate{L"Static", IDC_ADMIN_TITLE, L"Device", 0, 0, 10, 10, WS_VISIBLE | SS_LEFT, 0},
        DialogItemTemplate{L"Static", IDC_ADMIN_DEVICES_LABEL, L"Device", 0, 0, 10, 10, WS_VISIBLE | SS_LEFT, 0},
        DialogItemTemplate{WC_LISTVIEW, IDC_ADMIN_DEVICES, L"", 0, 0, 10, 10, list, 0},
        DialogItemTemplate{L"Static", IDC_ADMIN_USERS_LABEL, L"User", 0, 0, 10, 10, WS_VISIBLE | SS_LEFT, 0},
        DialogItemTemplate{WC_LISTVIEW, IDC_ADMIN_USERS, L"", 0, 0, 10, 10, list, 0},
        DialogItemTemplate{L"Button", IDC_ADMIN_TEST_LOGIN, L"Test Login", 0, 0, 10, 10,
                           WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0},
        DialogItemTemplate{L"Button", IDC_ADMIN_CLOSE, L"Close", 0, 0, 10, 10,
                           WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    };
    return t;
}

// InsertItem creates the row with its first cell and the other cells are set afterwards, so cells
// must hold at least one entry.
void SetRow(CListCtrl& list, int row, const std::vector<std::wstring>& cells)
{
    list.InsertItem(row, cells.front().c_str());
    for (std::size_t column = 1; column < cells.size(); ++column)
        list.SetItemText(row, static_cast<int>(column), cells[column].c_str());
}

void AddRow(CListCtrl& list, const std::vector<std::wstring>& cells) { SetRow(list, list.GetItemCount(), cells); }

// Gives the untranslated key, which Open passes through Tr. Device is the default, matching the
// default branch in Open that fills the device list.
const wchar_t* PageTitle(AdminView view)
{
    switch (view) {
    case AdminView::User:
        return L"User";
    case AdminView::EMap:
        return L"EMap";
    case AdminView::System:
        return L"System";
    case AdminView::Nvd:
        return L"NVD";
    default:
        return L"Device";
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CAdminPageDlg, CDialog)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_ADMIN_TEST_LOGIN, &CAdminPageDlg::OnTestLogin)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_ADMIN_DEVICES, &CAdminPageDlg::OnDeviceSelected)
END_MESSAGE_MAP()

CAdminPageDlg::CAdminPageDlg(std::function<std::wstring(const wchar_t*)> translateText, std::function<void()> closed)
    : translate(std::move(translateText)), onClosed(std::move(closed))
{
}

// Without a translator the key itself is shown, which is readable English text.
std::wstring CAdminPageDlg::Tr(const wchar_t* key) const
{
    return translate ? translate(key) : std::wstring(key);
}

// May be called while the window is already open: the window is kept and only its contents, place
// and view change. Returns FALSE only when the window cannot be created.
BOOL CAdminPageDlg::Open(const AdminStore& store, const RECT& placement, AdminView shown,
                         const std::string& selectDevice)
{
    if (GetSafeHwnd() == nullptr) {
        static const DialogTemplate page = AdminPageTemplate();
        if (!CreateIndirect(&page, nullptr))
            return FALSE;
    }
    // Set before the lists are filled, because selecting a row in FillDevices notifies
    // OnDeviceSelected, which reaches RowDevice and reads view.
    view = shown;
    SetDlgItemText(IDC_ADMIN_TITLE, Tr(PageTitle(view)).c_str());
    devices.DeleteAllItems();
    users.DeleteAllItems();
    // Must be emptied together with the rows, since an index into rowDevices is also a row number.
    // The Fill methods that use the second list set secondList again.
    rowDevices.clear();
    secondList = false;
    switch (view) {
    case AdminView::User:
        FillUsers(store);
        break;
    case AdminView::EMap:
        FillMaps(store);
        break;
    case AdminView::System:
        FillSystem(store);
        break;
    case AdminView::Nvd:
        FillDecoders(store);
        break;
    default:
        FillDevices(store, selectDevice);
        break;
    }
    GetDlgItem(IDC_ADMIN_TEST_LOGIN)->ShowWindow(view == AdminView::Device ? SW_SHOW : SW_HIDE);
    // Set here in any case, as a refill may leave nothing selected. GetNextItem then gives -1,
    // RowDevice passes on -1 and the button is disabled.
    GetDlgItem(IDC_ADMIN_TEST_LOGIN)->EnableWindow(RowDevice(devices.GetNextItem(-1, LVNI_SELECTED)) >= 0);
    GetDlgItem(IDC_ADMIN_USERS_LABEL)->ShowWindow(secondList ? SW_SHOW : SW_HIDE);
    users.ShowWindow(secondList ? SW_SHOW : SW_HIDE);
    MoveWindow(&placement);
    // Layout depends on secondList, which may have changed although the window's size has not, so
    // it is not left to OnSize alone.
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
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
    // The base class runs DoDataExchange, which ties devices and users to their controls. It has
    // to come before the first use of either list below.
    CDialog::OnInitDialog();
    SetWindowText(Tr(L"Administration").c_str());
    SetDlgItemText(IDC_ADMIN_CLOSE, Tr(L"Close").c_str());
    SetDlgItemText(IDC_ADMIN_TEST_LOGIN, Tr(L"Test Login").c_str());
    devices.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    users.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The page's title stands out above its lists.
    titleFont.CreateFont(-18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"");
    // The control uses the font without copying it, so the font is a member that lives as long as
    // the page.
    if (CWnd* title = GetDlgItem(IDC_ADMIN_TITLE))
        title->SetFont(&titleFont);
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
    return TRUE;
}

// Replaces the columns of the view before. Deleting column 0 moves the others down, so the loop
// ends when none is left and DeleteColumn fails.
void CAdminPageDlg::SetColumns(CListCtrl& list, std::initializer_list<std::pair<const wchar_t*, int>> columns)
{
    while (list.DeleteColumn(0))
        ;
    int index = 0;
    for (const auto& [title, width] : columns)
        list.InsertColumn(index++, Tr(title).c_str(), LVCFMT_LEFT, width);
}

// Fills the first list with devices, then servers, alarm hosts and iDms entries, and the second
// with departments. Devices have to come first because only they enter rowDevices: with 3 devices
// and 2 servers, rows 0 to 2 are devices and rows 3 and 4 lie past its end, so RowDevice gives -1
// for them.
void CAdminPageDlg::FillDevices(const AdminStore& store, const std::string& selectDevice)
{
    SetDlgItemText(IDC_ADMIN_DEVICES_LABEL, Tr(L"Device").c_str());
    SetColumns(
        devices,
        {{L"No.", 90}, {L"Name", 190}, {L"Type", 130}, {L"Address", 150}, {L"Channel", 80}, {L"Login Test", 110}});
    std::vector<DeviceRow> rows;
    for (const DeviceInfo& d : store.Site().devices) {
        rows.push_back({std::to_string(d.number), d.name,
                        Utf8ToWide(d.deviceType) + L" (" + Utf8ToWide(d.protocol) + L")", d.address, d.channels.size(),
                        LoginTestText(d)});
        rowDevices.push_back(d.number);
    }
    for (const ServerInfo& server : store.Site().servers)
        rows.push_back({server.id, server.name, Utf8ToWide(server.serverType), server.address, server.channels.size()});
    for (const AlarmHostInfo& h : store.Site().alarmHosts)
        rows.push_back({h.id, h.name, Tr(L"Alarm Host"), "", h.zones.size()});
    for (const IdmsInfo& n : store.Site().idms)
        rows.push_back({n.id, n.name, L"iDms (" + Utf8ToWide(n.idmsType) + L")", "", n.channels.size()});

    int selected = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DeviceRow& r = rows[i];
        AddRow(devices, {Utf8ToWide(r.number), Utf8ToWide(r.name), r.kind, Utf8ToWide(r.address),
                         std::to_wstring(r.channels), r.login});
        // The first match wins, so a device is chosen before a server or other entry with the same
        // number.
        if (!selectDevice.empty() && r.number == selectDevice && selected < 0)
            selected = static_cast<int>(i);
    }
    if (selected >= 0) {
        devices.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        devices.EnsureVisible(selected, FALSE);
    }

    secondList = true;
    SetDlgItemText(IDC_ADMIN_USERS_LABEL, Tr(L"Department").c_str());
    SetColumns(users, {{L"No.", 90}, {L"Name", 260}, {L"Parent", 260}});
    for (const DepartmentInfo& d : store.Site().departments) {
        // A parentId of 0 means a department at the top. Its parent cell is empty, as it is for an
        // id that FindDepartment does not find.
        const DepartmentInfo* parent = d.parentId != 0 ? store.Site().FindDepartment(d.parentId) : nullptr;
        AddRow(users, {std::to_wstring(d.id), Utf8ToWide(d.name), parent != nullptr ? Utf8ToWide(parent->name) : L""});
    }
}

void CAdminPageDlg::FillUsers(const AdminStore& store)
{
    static const wchar_t* const kLevels[] = {L"System", L"Administrator", L"Operator"};
    SetDlgItemText(IDC_ADMIN_DEVICES_LABEL, Tr(L"User").c_str());
    SetColumns(devices, {{L"User Name", 260}, {L"Level", 180}, {L"Locked", 120}, {L"Rights", 160}});
    for (const UserInfo& u : store.users) {
        // A level outside 0 to 2 has no name in kLevels and is shown as its number.
        std::wstring level = u.level >= 0 && u.level < 3 ? Tr(kLevels[u.level]) : std::to_wstring(u.level);
        const std::wstring rights = u.allRights ? Tr(L"All") : std::to_wstring(u.grants.size());
        AddRow(devices, {Utf8ToWide(u.name), level, Tr(u.locked ? L"Yes" : L"No"), rights});
    }

    // What each user is granted, object by object.
    secondList = true;
    SetDlgItemText(IDC_ADMIN_USERS_LABEL, Tr(L"Rights").c_str());
    SetColumns(users, {{L"User Name", 160},
                       {L"Type", 100},
                       {L"No.", 100},
                       {L"Live", 90},
                       {L"Playback", 90},
                       {L"Talk", 90},
                       {L"Alarm", 90}});
    const auto yes = [this](bool on) { return Tr(on ? L"Yes" : L"No"); };
    // One row per grant, so a user without grants appears only in the first list.
    for (const UserInfo& u : store.users)
        for (const Grant& g : u.grants)
            AddRow(users, {Utf8ToWide(u.name), Utf8ToWide(g.kind), Utf8ToWide(g.id), yes(g.live), yes(g.playback),
                           yes(g.talk), yes(g.alarms)});
}

void CAdminPageDlg::FillMaps(const AdminStore& store)
{
    SetDlgItemText(IDC_ADMIN_DEVICES_LABEL, Tr(L"File").c_str());
    SetColumns(devices, {{L"Name", 420}, {L"Size", 140}});
    namespace fs = std::filesystem;
    // With the error_code overloads, a missing or unreadable map folder gives an empty list
    // instead of an exception. The separate sizeError keeps trouble with a single entry from
    // ending the walk.
    std::error_code error;
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    for (fs::directory_iterator it(fs::path(store.Folder()) / "map", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError))
            continue;
        const std::uintmax_t size = it->file_size(sizeError);
        // A file whose size cannot be read is still listed, with size 0.
        files.emplace_back(it->path().filename().string(), sizeError ? 0 : size);
    }
    // A directory walk has no fixed order; sorting by name keeps the list the same from one
    // opening to the next.
    std::sort(files.begin(), files.end());
    // Sizes round up to whole KB: 1 byte and 1024 bytes both show 1, 1025 bytes show 2, and an
    // empty file shows 0.
    for (const auto& [name, size] : files)
        AddRow(devices, {Utf8ToWide(name), std::to_wstring((size + 1023) / 1024) + L" KB"});
}

void CAdminPageDlg::FillSystem(const AdminStore& store)
{
    const SystemParamInfo& system = store.Site().system;
    SetDlgItemText(IDC_ADMIN_DEVICES_LABEL,
                   (Tr(L"System") + L" (" + Tr(L"Mode") + L" " + std::to_wstring(system.mode) + L")").c_str());
    SetColumns(devices, {{L"No.", 90}, {L"Address", 260}, {L"Port", 140}, {L"Second", 140}});
    int number = 1;
    for (const SystemParamInfo::Server& server : system.servers) {
        if (!server.address.empty())
            AddRow(devices, {std::to_wstring(number), Utf8ToWide(server.address), std::to_wstring(server.first),
                             std::to_wstring(server.second)});
        // Counts entries without an address too, so the number shown is the entry's place in the
        // settings: if only the first and third are set, the rows read 1 and 3.
        ++number;
    }
}

void CAdminPageDlg::FillDecoders(const AdminStore& store)
{
    SetDlgItemText(IDC_ADMIN_DEVICES_LABEL, Tr(L"Decoder").c_str());
    SetColumns(devices, {{L"No.", 90}, {L"Name", 220}, {L"Address", 170}, {L"Output", 110}, {L"Windows", 110}});
    for (const DeviceInfo& d : store.Site().devices)
        if (d.deviceType == "NVD")
            AddRow(devices, {std::to_wstring(d.number), Utf8ToWide(d.name), Utf8ToWide(d.address),
                             std::to_wstring(d.outputCount), std::to_wstring(d.decoderWindows)});
}

void CAdminPageDlg::Layout(int width, int height)
{
    CWnd* close = GetDlgItem(IDC_ADMIN_CLOSE);
    // A size message can arrive while the window is being created, before its controls exist.
    if (close == nullptr)
        return;
    constexpr int kTitleHeight = 28;
    // The limits here and below keep sizes from going negative when the window is dragged very
    // small.
    const int inner = std::max(0, width - 2 * kPageMargin);
    const int buttonTop = std::max(kPageMargin, height - kPageMargin - kButtonHeight);
    int y = kPageMargin;
    GetDlgItem(IDC_ADMIN_TITLE)->MoveWindow(kPageMargin, y, inner, kTitleHeight);
    y += kTitleHeight;
    const int labels = secondList ? 2 : 1;
    // Each list takes one label and one margin out of the space between title and buttons. With
    // two lists the rest is split three to two: 500 pixels give 300 and 200. With one list the
    // second gets height 0, and Open hides it.
    const int listsHeight = std::max(0, buttonTop - y - kPageMargin * labels - labels * kLabelHeight);
    const int firstHeight = secondList ? listsHeight * 3 / 5 : listsHeight;
    GetDlgItem(IDC_ADMIN_DEVICES_LABEL)->MoveWindow(kPageMargin, y, inner, kLabelHeight);
    y += kLabelHeight;
    GetDlgItem(IDC_ADMIN_DEVICES)->MoveWindow(kPageMargin, y, inner, firstHeight);
    y += firstHeight + kPageMargin;
    GetDlgItem(IDC_ADMIN_USERS_LABEL)->MoveWindow(kPageMargin, y, inner, kLabelHeight);
    y += kLabelHeight;
    GetDlgItem(IDC_ADMIN_USERS)->MoveWindow(kPageMargin, y, inner, std::max(0, listsHeight - firstHeight));
    close->MoveWindow(std::max(kPageMargin, width - kPageMargin - kPageButtonWidth), buttonTop, kPageButtonWidth,
                      kButtonHeight);
    // One button and one margin to the left of Close, which leaves exactly kPageMargin between the
    // two.
    GetDlgItem(IDC_ADMIN_TEST_LOGIN)
        ->MoveWindow(std::max(kPageMargin, width - 2 * (kPageMargin + kPageButtonWidth)), buttonTop, kPageButtonWidth,
                     kButtonHeight);
}

std::wstring CAdminPageDlg::LoginTestText(const DeviceInfo& device) const
{
    switch (device.loginTest) {
    case DeviceInfo::LoginTest::Asked:
        return Tr(L"Testing");
    case DeviceInfo::LoginTest::Answered:
        // The device-logic library's result: 0 or more logged in, negative its failure code.
        if (device.loginResult >= 0)
            return Tr(L"Success");
        return Tr(L"Fail") + L" (" + std::to_wstring(device.loginResult) + L")";
    // No test has been asked for, so the cell stays blank.
    default:
        return L"";
    }
}

// The device number behind a row, or -1 for no selection, another view, or a row below the
// devices. Callers take any value of 0 or more as a device.
int CAdminPageDlg::RowDevice(int row) const
{
    if (view != AdminView::Device || row < 0 || row >= static_cast<int>(rowDevices.size()))
        return -1;
    return rowDevices[static_cast<std::size_t>(row)];
}

// Changes one cell instead of refilling the list, which keeps the selection and scroll position.
// Nothing happens when the window is closed, another view is shown or the device is not listed.
// The device passed in must already carry its new test state, since the text is made from it.
void CAdminPageDlg::ShowLoginTest(const DeviceInfo& device)
{
    if (GetSafeHwnd() == nullptr)
        return;
    const auto found = std::find(rowDevices.begin(), rowDevices.end(), device.number);
    if (view != AdminView::Device || found == rowDevices.end())
        return;
    // Column 5, counted from 0, is Login Test in the columns set by FillDevices; the two must
    // change together.
    devices.SetItemText(static_cast<int>(found - rowDevices.begin()), 5, LoginTestText(device).c_str());
}

void CAdminPageDlg::OnTestLogin()
{
    const int number = RowDevice(devices.GetNextItem(-1, LVNI_SELECTED));
    // loginTest is a callback that may be unset, in which case the button does nothing.
    if (number >= 0 && loginTest)
        loginTest(number);
}

void CAdminPageDlg::OnDeviceSelected(NMHDR*, LRESULT* result)
{
    // The notice comes for a row losing its selection as well as one gaining it, so the list is
    // asked for its present state.
    GetDlgItem(IDC_ADMIN_TEST_LOGIN)->EnableWindow(RowDevice(devices.GetNextItem(-1, LVNI_SELECTED)) >= 0);
    *result = 0;
}

void CAdminPageDlg::OnSize(UINT, int cx, int cy)
{
    Layout(cx, cy);
}

// A modeless window: Enter and Esc close it like its button, never through EndDialog.
void CAdminPageDlg::OnOK()
{
    // Destroying the window leads to PostNcDestroy, which deletes this object, so no member may be
    // touched after this call.
    DestroyWindow();
}

void CAdminPageDlg::OnCancel()
{
    DestroyWindow();
}

// The object owns itself from here on, so it must have been created with new.
void CAdminPageDlg::PostNcDestroy()
{
    // The callback is moved to a local because the member goes with the object. It runs last, when
    // the page no longer exists, so it must not use the page.
    std::function<void()> closed = std::move(onClosed);
    delete this;
    if (closed)
        closed();
}

}  // namespace setvane
