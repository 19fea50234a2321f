/*
 * Shows the stored log in a list and, for as long as its window exists, hidden or not, moves
 * queued log texts into the store. OnQuery reads the entries for a period, user and device into
 * `results`; ShowLogEntries then draws them from memory, narrowed by `typeFilter`, so a click in
 * the type tree needs no new query. `queryView` tells whether those results are on view, and it is
 * cleared by closing, by cleaning and at each showing. The queue runs on a timer that stops when
 * nothing is left and starts again on WM_LOG_TEXTS_QUEUED. Create has to succeed before
 * ShowLogWindow, which works on the existing window.
 */
#include "users/LogDlg.h"

#include "users/LogStore.h"
#include "users/LogTreeDlg.h"
#include "users/LogVocabulary.h"

#include "LogResources.h"
#include "mfc/FileDialog.h"
#include "model/FLAlarmHost.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"
#include "win/Controls.h"
#include "win/Files.h"
#include "win/System.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT_PTR kDrainTimer = 1;

// `filter` is compared with both the category and the type of an entry: 1 to 3 in the table stand
// for whole groups, 11 to 16 for single kinds below them, and 0 lets everything through.
struct TypeTreeItem {
    const wchar_t* text;
    int filter;
    int parentIndex;  // index of the parent in this table, -1 for the root
};
// A parent has to stand before its children, because BuildTypeTree looks up the parent's handle
// while inserting. Inserting a row in the middle shifts the indexes: RealPlayType's 4 means
// OptionInfo, the fifth row.
constexpr TypeTreeItem kTypeTree[] = {
    {L"AllInfo", 0, -1},         {L"EventInfo", 1, 0},     {L"ServerType", 11, 1},   {L"EmpType", 13, 1},
    {L"OptionInfo", 2, 0},       {L"RealPlayType", 12, 4}, {L"PlaybackType", 15, 4}, {L"TalkType", 16, 4},
    {L"LocalRecordType", 14, 4}, {L"AlarmInfo", 3, 0},
};

constexpr const wchar_t* kTypeComboTexts[] = {L"AllType",  L"ServerType",      L"RealPlayType",
                                              L"EmpType",  L"LocalRecordType", L"PlaybackType",
                                              L"TalkType", L"AlarmType",       L"UpdateType"};

struct ListColumn {
    const wchar_t* title;
    int width;
};
// The order is fixed by ShowLogEntries, which writes the number into column 0 and the entry's
// texts into columns 1 to 4 by index.
constexpr ListColumn kListColumns[] = {
    {L"NO.", 40}, {L"Time", 140}, {L"OpType", 150}, {L"ErrorInfo", 70}, {L"Event", 1500}};

// Percent of the client size each corner follows: left, top, right, bottom.
struct Anchor {
    int id;
    int left, top, right, bottom;
};
// The list has 0 and 100 on both axes and so stretches with the window, the tree grows in height
// alone, and the buttons, with 100 for top and bottom, keep their size and move with the lower
// edge.
constexpr Anchor kAnchors[] = {
    {IDC_LOG_LIST, 0, 0, 100, 100},   {IDC_LOG_TYPE_TREE, 0, 0, 0, 100}, {IDC_LOG_QUERY, 0, 100, 0, 100},
    {IDC_LOG_EXPORT, 0, 100, 0, 100}, {IDC_LOG_CLEAN, 0, 100, 0, 100},
};

// Controls whose texts are translated when the window is made: labels and buttons.
constexpr int kTranslatedControls[] = {IDC_LOG_USER_LABEL,  IDC_LOG_DEVICE_LABEL, IDC_LOG_DELETE_ONE, IDC_LOG_CLEAR,
                                       IDC_LOG_START_LABEL, IDC_LOG_END_LABEL,    IDC_LOG_QUERY,      IDC_LOG_EXPORT,
                                       IDC_LOG_CLEAN,       IDC_LOG_TYPE_LABEL};

// Taking the field as an array reference keeps its size in the type; a pointer parameter would
// lose it.
template <std::size_t N>
std::wstring NodeText(const char (&field)[N])
{
    return Utf8ToWide(FieldText(field));
}

// Each picker returns a full SYSTEMTIME, so the day is taken from the date picker and the clock
// from the time picker. Years count from 1900 and months from 0: March 2024 becomes 124 and 2.
std::tm LocalTm(const SYSTEMTIME& date, const SYSTEMTIME& time)
{
    std::tm tm{};
    tm.tm_year = date.wYear - 1900;
    tm.tm_mon = date.wMonth - 1;
    tm.tm_mday = date.wDay;
    tm.tm_hour = time.wHour;
    tm.tm_min = time.wMinute;
    tm.tm_sec = time.wSecond;
    // A negative value leaves it to the C library to find out whether daylight saving applies on
    // that date.
    tm.tm_isdst = -1;
    return tm;
}

// Compares from the year down to the second. Equal times are not later, so a period that begins
// and ends in the same second is accepted by OnQuery.
bool Later(const std::tm& a, const std::tm& b)
{
    auto key = [](const std::tm& t) {
        return std::make_tuple(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    };
    return key(a) > key(b);
}

}  // namespace

BEGIN_MESSAGE_MAP(CLogDlg, CDialog)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_BN_CLICKED(IDC_LOG_QUERY, &CLogDlg::OnQuery)
ON_BN_CLICKED(IDC_LOG_CLEAN, &CLogDlg::OnClean)
ON_BN_CLICKED(IDC_LOG_EXPORT, &CLogDlg::OnExport)
ON_NOTIFY(TVN_SELCHANGED, IDC_LOG_TYPE_TREE, &CLogDlg::OnTypeTreeSelChanged)
ON_CBN_DROPDOWN(IDC_LOG_TYPE_COMBO, &CLogDlg::OnDropDownTypeCombo)
ON_CBN_DROPDOWN(IDC_LOG_USER_COMBO, &CLogDlg::OnDropDownUserCombo)
ON_MESSAGE(WM_BOARD_DATA, &CLogDlg::OnBoardData)
ON_MESSAGE(WM_BOARD_IDLE, &CLogDlg::OnBoardIdle)
ON_MESSAGE(WM_LOG_TEXTS_QUEUED, &CLogDlg::OnLogTextsQueued)
END_MESSAGE_MAP()

CLogDlg::CLogDlg(ILogHost& host) : host(host), parser(host), picker(std::make_unique<CLogTreeDlg>(*this, host))
{}

// The windows are destroyed here, while the members their messages use still exist. The picker
// goes first because it was created with this window as its owner.
CLogDlg::~CLogDlg()
{
    if (picker->GetSafeHwnd() != nullptr)
        picker->DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void CLogDlg::SetBoardHost(IBoardHost* boardHost)
{
    // A null host drops the command object; the two board messages are then answered with 0 and do
    // nothing.
    board = boardHost != nullptr ? std::make_unique<CBoardCommands>(*boardHost) : nullptr;
}

LRESULT CLogDlg::OnBoardData(WPARAM, LPARAM)
{
    if (board != nullptr)
        board->OnBoardData();
    return 0;
}

LRESULT CLogDlg::OnBoardIdle(WPARAM, LPARAM)
{
    if (board != nullptr)
        board->OnBoardIdle();
    return 0;
}

BOOL CLogDlg::Create(CWnd* owner)
{
    RegisterLogResources();
    return CDialog::Create(IDD_LOG_DIALOG, owner);
}

void CLogDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOG_TAB, tab);
    DDX_Control(dx, IDC_LOG_LIST, list);
    DDX_Control(dx, IDC_LOG_START_DATE, startDate);
    DDX_Control(dx, IDC_LOG_START_TIME, startTime);
    DDX_Control(dx, IDC_LOG_END_DATE, endDate);
    DDX_Control(dx, IDC_LOG_END_TIME, endTime);
    DDX_Control(dx, IDC_LOG_TYPE_COMBO, typeCombo);
    DDX_Control(dx, IDC_LOG_USER_COMBO, userCombo);
    DDX_Control(dx, IDC_LOG_TYPE_TREE, typeTree);
}

BOOL CLogDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; `list`, `typeTree`
    // and the others cannot be used before it.
    CDialog::OnInitDialog();
    SetWindowText(T(L"Log").c_str());
    // The text from the dialog template is itself the translation key. This can be done just once
    // per window, since a second pass would look up text that is already translated.
    for (int id : kTranslatedControls)
        if (CWnd* control = GetDlgItem(id)) {
            CString text;
            control->GetWindowText(text);
            control->SetWindowText(T(text.GetString()).c_str());
        }
    // A failure here is not final: ShowDevicePicker tries again when the picker has no window.
    if (picker->Create(this))
        picker->ShowWindow(SW_HIDE);
    for (const Anchor& anchor : kAnchors)
        AnchorChild(GetDlgItem(anchor.id), anchor.left, anchor.top, anchor.right, anchor.bottom);
    // Started without waiting for a message, so that texts queued before the window existed are
    // stored too.
    KeepDraining();
    return TRUE;
}

void CLogDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    RepositionChildren();
}

// `draining` mirrors the timer: it is set together with SetTimer and cleared together with
// KillTimer, so repeated calls do not restart the running second.
void CLogDlg::KeepDraining()
{
    if (draining || GetSafeHwnd() == nullptr)
        return;
    SetTimer(kDrainTimer, 1000, nullptr);
    draining = true;
}

// A text that wakes the window is stored at once: whoever saw what it tells (an alarm, a video)
// and opens the log finds it there. What follows it goes at the timer's pace.
LRESULT CLogDlg::OnLogTextsQueued(WPARAM, LPARAM)
{
    // KeepDraining has to come first, because DrainStep does nothing while `draining` is false.
    // When the timer already runs, its next tick takes the new text.
    if (!draining) {
        KeepDraining();
        DrainStep();
    }
    return 0;
}

// Texts wait for the login and the organisation; then they go ten a second until none is left,
// and the window rests until the next one is queued.
void CLogDlg::DrainStep()
{
    // The order of the conditions matters: the queue is not touched before login and organisation
    // are ready, and until then the timer simply keeps asking each second. Only a false result
    // from ProcessLogQueue stops it.
    if (draining && host.IsLoggedIn() && host.IsOrganizationReady() && !ProcessLogQueue()) {
        KillTimer(kDrainTimer);
        draining = false;
    }
}

void CLogDlg::OnTimer(UINT_PTR id)
{
    if (id == kDrainTimer)
        DrainStep();
    CDialog::OnTimer(id);
}

// Closing hides the window instead of destroying it, so the timer and the board messages go on
// working.
void CLogDlg::OnClose()
{
    queryView = false;
    // Restored before hiding, so that the next ShowLogWindow measures and centres the normal size
    // rather than a maximized or minimized one.
    if (IsZoomed() || IsIconic())
        SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    ShowWindow(SW_HIDE);
}

BOOL CLogDlg::PreTranslateMessage(MSG* msg)
{
    // Swallowed here because the dialog would otherwise turn Enter and Escape into its default OK
    // and Cancel handling.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    if (msg->message == WM_LBUTTONDOWN) {
        // The edit is disabled, so its clicks reach the window; the cursor tells where they were.
        if (CWnd* edit = GetDlgItem(IDC_LOG_DEVICE_EDIT)) {
            CRect rect;
            edit->GetWindowRect(&rect);
            POINT cursor{};
            ::GetCursorPos(&cursor);
            // Both the rectangle and the cursor are in screen coordinates, so no conversion is
            // needed. The click still goes on to the base class afterwards.
            if (rect.PtInRect(cursor))
                ShowDevicePicker();
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CLogDlg::ShowLogWindow(const RECT& over)
{
    host.HidePopupWindows();
    CRect window;
    GetWindowRect(&window);
    // Centres on `over`: with a left edge of 100, a width of 1000 and a window 600 wide, x is 100
    // + 400 / 2 = 300. A window wider than `over` sticks out equally on both sides.
    const int x = over.left + ((over.right - over.left) - window.Width()) / 2;
    const int y = over.top + ((over.bottom - over.top) - window.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    InitLogView();
    ShowLogEntries(typeFilter);
}

// Runs at every showing, so each part first removes what the previous showing left: columns, tree
// items and combo entries.
void CLogDlg::InitLogView()
{
    std::wstring server, user;
    host.GetUserAndServer(server, user);
    SetWindowText((T(L"Log") + L"-" + user).c_str());

    // Deleting column 0 moves the next one into its place; the call fails when none is left, which
    // ends the loop.
    while (list.DeleteColumn(0)) {
    }
    int column = 0;
    for (const ListColumn& entry : kListColumns) {
        list.InsertColumn(column, T(entry.title).c_str(), LVCFMT_LEFT, entry.width);
        ++column;
    }
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

    BuildTypeTree();
    ShowLogEntries(typeFilter);
    ResetPickers();

    typeCombo.ResetContent();
    for (const wchar_t* text : kTypeComboTexts)
        typeCombo.AddString(T(text).c_str());
    typeCombo.SetCurSel(0);
    FillUserCombo();

    if (CWnd* button = GetDlgItem(IDC_LOG_DELETE_ONE))
        button->ShowWindow(SW_HIDE);
    if (CWnd* button = GetDlgItem(IDC_LOG_CLEAR))
        button->ShowWindow(SW_HIDE);
    if (CWnd* clean = GetDlgItem(IDC_LOG_CLEAN))
        clean->EnableWindow(FALSE);
    // From here on earlier results no longer count as shown, so the ShowLogEntries call that
    // follows in ShowLogWindow leaves the list empty until a query is made.
    queryView = false;
    ClearDeviceFilter();
}

void CLogDlg::BuildTypeTree()
{
    typeTree.DeleteAllItems();
    HTREEITEM items[std::size(kTypeTree)] = {};
    for (std::size_t i = 0; i < std::size(kTypeTree); ++i) {
        const TypeTreeItem& entry = kTypeTree[i];
        HTREEITEM parent = entry.parentIndex < 0 ? TVI_ROOT : items[entry.parentIndex];
        items[i] = typeTree.InsertItem(T(entry.text).c_str(), parent, TVI_LAST);
        typeTree.SetItemData(items[i], static_cast<DWORD_PTR>(entry.filter));
    }
    // Done after all insertions, because an item without children cannot be expanded.
    for (HTREEITEM item : items)
        typeTree.Expand(item, TVE_EXPAND);
    typeTree.SelectItem(items[0]);
    // Set directly as well, so that the filter agrees with the selected root whether or not the
    // selection sent a notification.
    typeFilter = 0;
}

// The default period is the whole present day, 00:00:00 to 23:59:59. Date and time pickers get the
// same value and each shows its own part.
void CLogDlg::ResetPickers()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    SYSTEMTIME start = now;
    start.wHour = start.wMinute = start.wSecond = start.wMilliseconds = 0;
    SYSTEMTIME end = now;
    end.wHour = 23;
    end.wMinute = 59;
    end.wSecond = 59;
    end.wMilliseconds = 0;
    startDate.SetTime(&start);
    startTime.SetTime(&start);
    endDate.SetTime(&end);
    endTime.SetTime(&end);
}

// The current user always comes first and is the one selected. Other users, taken from the
// subfolder names under "log", are offered only after the lock code has been confirmed.
void CLogDlg::FillUserCombo()
{
    userCombo.ResetContent();
    std::wstring server, user;
    host.GetUserAndServer(server, user);
    userCombo.AddString(user.c_str());
    if (host.IsLockCodeConfirmed()) {
        const std::wstring folder = host.ProgramFolder() + L"log";
        // The result is ignored, since the folder normally exists already; if it cannot be made,
        // the search below finds nothing to add.
        CreateDirectoryW(folder.c_str(), nullptr);
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                const DWORD attributes = found.dwFileAttributes;
                // Plain files, hidden or system folders and the two dot entries are not users. The
                // current user's folder is skipped under both the plain name and its folder-safe
                // form, as that user is already in the list.
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                    (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 || name == L"." ||
                    name == L".." || name == user || name == SafeLogFolderName(user))
                    continue;
                userCombo.AddString(name.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    userCombo.SetCurSel(0);
}

void CLogDlg::OnQuery()
{
    SYSTEMTIME date{}, time{};
    startDate.GetTime(&date);
    startTime.GetTime(&time);
    LogQueryFilter filter;
    filter.begin = LocalTm(date, time);
    endDate.GetTime(&date);
    endTime.GetTime(&time);
    filter.end = LocalTm(date, time);
    // Checked before anything is changed, so a rejected period leaves the earlier results on view.
    if (Later(filter.begin, filter.end)) {
        MessageBox(T(L"Begin Date greater than End Date!").c_str(), T(L"System Prompt").c_str(), MB_ICONWARNING);
        startDate.SetFocus();
        return;
    }
    // Set even when there is no database: the list is then empty, and "Clean" becomes available as
    // after any other query.
    queryView = true;
    results.clear();
    if (VELA_SQLITE_HANDLE database = host.Database()) {
        // Read into a copy, so that a failed read leaves the last known retention untouched. In
        // that case nothing is deleted either.
        std::int32_t months = retentionMonths;
        if (ReadLogRetention(host.ProgramFolder(), months)) {
            retentionMonths = months;
            // Expired entries go before the fetch, so they cannot turn up in the results.
            DeleteExpiredLogs(database, retentionMonths, PlatformTime());
        }
        filter.language = host.GetLanguageId();
        const int selected = userCombo.GetCurSel();
        // Without a selection the index is -1, and the filter keeps its default user.
        if (selected >= 0) {
            CString user;
            userCombo.GetLBText(selected, user);
            filter.user = user.GetString();
        }
        filter.objectId = deviceFilter.id;
        filter.objectKind = deviceFilter.kind;
        // The type filter is not part of the query; ShowLogEntries applies it to the fetched
        // entries.
        results = FetchLogEntries(database, BuildLogQueryRow(filter), host.LogCount());
    }
    ShowLogEntries(typeFilter);
    if (CWnd* clean = GetDlgItem(IDC_LOG_CLEAN))
        clean->EnableWindow(TRUE);
}

void CLogDlg::ShowLogEntries(int type)
{
    // Redrawing is off while the rows are rebuilt, which avoids flicker and a repaint for each
    // insertion.
    list.SendMessage(WM_SETREDRAW, FALSE);
    list.DeleteAllItems();
    if (queryView) {
        // One number serves for both levels: 1 matches the category of all event entries, 11
        // matches just the entries of that type.
        auto shown = [type](const tagLogEntry& entry) {
            return type == 0 || entry.category == type || entry.type == type;
        };
        // The newest shown entry goes on top with the count of shown entries; appending from the
        // end of the walk gives the rows their places without moving the ones already there.
        int number = static_cast<int>(std::count_if(results.begin(), results.end(), shown));
        int row = 0;
        // With five results of which three pass the filter, the last of them goes to row 0 as
        // number 3, and the rows below get 2 and 1.
        for (auto it = results.rbegin(); it != results.rend(); ++it) {
            if (!shown(*it))
                continue;
            list.InsertItem(row, std::to_wstring(number--).c_str());
            list.SetItemText(row, 1, it->time.c_str());
            list.SetItemText(row, 2, it->operation.c_str());
            list.SetItemText(row, 3, it->result.c_str());
            list.SetItemText(row, 4, it->details.c_str());
            ++row;
        }
    }
    // Changes made while redrawing was off were not painted, hence the Invalidate after switching
    // it on again.
    list.SendMessage(WM_SETREDRAW, TRUE);
    list.Invalidate();
}

void CLogDlg::OnTypeTreeSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    // When the selection becomes empty there is no item to read, and the filter in force stays.
    if (change->itemNew.hItem == nullptr)
        return;
    typeFilter = static_cast<int>(typeTree.GetItemData(change->itemNew.hItem));
    ShowLogEntries(typeFilter);
}

// Only the view is cleaned: the stored log is untouched, and `results` keeps its entries until the
// next query, though neither the list nor an export uses them.
void CLogDlg::OnClean()
{
    queryView = false;
    ClearDeviceFilter();
    ShowLogEntries(typeFilter);
    if (CWnd* clean = GetDlgItem(IDC_LOG_CLEAN))
        clean->EnableWindow(FALSE);
}

void CLogDlg::OnExport()
{
    const std::wstring folder = host.ProgramFolder();
    CFileDialog dialog(FALSE, L"velaa", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       L"Log Files (*.csv) | *.csv|All Files(*.*)|*.*|", this);
    // The dialog keeps just the pointer, so `folder` has to live until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const LogExportHeader header{T(L"Time"), T(L"OpType"), T(L"ErrorInfo"), T(L"Event")};
    static const std::vector<tagLogEntry> none;
    // Exports everything the query found, whatever type is selected in the tree. With no query on
    // view the text is built from the header and an empty list.
    const std::string contents = BuildLogExport(header, queryView ? results : none);
    // A file that could not be written is not a success.
    const bool written = WriteLogExport(dialog.GetPathName().GetString(), contents);
    MessageBox(T(written ? L"Log Export Success!" : L"Failed to write file").c_str(), T(L"System Prompt").c_str(),
               MB_ICONWARNING);
}

void CLogDlg::FitDropDownWidth(CComboBox& combo)
{
    CClientDC dc(this);
    // A new device context starts with the system font; measuring with it would give widths that
    // do not fit the dialog's text.
    CFont* old = dc.SelectObject(GetFont());
    int widest = 0;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
    }
    // Room for the scroll bar plus one digit as margin, measured before the old font goes back:
    // texts up to 120 pixels, a 17 pixel bar and a 7 pixel digit give 144.
    widest += GetSystemMetrics(SM_CXVSCROLL) + dc.GetTextExtent(CString(L"0")).cx;
    dc.SelectObject(old);
    combo.SetDroppedWidth(static_cast<UINT>(widest));
}

void CLogDlg::OnDropDownTypeCombo()
{
    FitDropDownWidth(typeCombo);
}

void CLogDlg::OnDropDownUserCombo()
{
    FitDropDownWidth(userCombo);
}

void CLogDlg::ShowDevicePicker()
{
    if (picker->GetSafeHwnd() == nullptr && !picker->Create(this))
        return;
    CWnd* edit = GetDlgItem(IDC_LOG_DEVICE_EDIT);
    if (edit == nullptr)
        return;
    CRect rect;
    edit->GetWindowRect(&rect);
    // Placed directly below the edit, with left edges aligned; GetWindowRect already gives screen
    // coordinates.
    picker->SetWindowPos(&CWnd::wndTop, rect.left, rect.bottom, 236, 477, SWP_SHOWWINDOW);
    picker->SetActiveWindow();
}

// Called with the node chosen in the picker. The pane is hidden first, so it closes even when the
// choice is null or of a kind that cannot be a filter; in both cases the earlier filter stays. A
// new filter takes effect at the next query.
void CLogDlg::OnDevicePicked(CFLXmlNode* node)
{
    if (picker->GetSafeHwnd() != nullptr)
        picker->HidePane();
    if (node == nullptr)
        return;
    LogDeviceFilter picked;
    // The node type decides the cast, so each case has to name the class that really reports that
    // type. The kind is stored beside the id, and OnQuery passes both on.
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        const auto* device = static_cast<CFLDevice*>(node);
        picked = {NodeText(device->deviceId), NodeText(device->name), LOG_OBJECT_DEVICE};
        break;
    }
    case FL_NODE_SERVER: {
        const auto* server = static_cast<CFLServer*>(node);
        picked = {NodeText(server->serverId), NodeText(server->name), LOG_OBJECT_VMS_SERVER};
        break;
    }
    case FL_NODE_ALARMHOST: {
        const auto* alarmHost = static_cast<CFLAlarmHost*>(node);
        picked = {NodeText(alarmHost->hostId), NodeText(alarmHost->name), LOG_OBJECT_ALARM_HOST};
        break;
    }
    case FL_NODE_IDMS: {
        const auto* idms = static_cast<CFLiDms*>(node);
        picked = {NodeText(idms->idmsId), NodeText(idms->name), LOG_OBJECT_IDMS};
        break;
    }
    default:
        return;
    }
    deviceFilter = picked;
    ShowDeviceFilterText();
}

void CLogDlg::ClearDeviceFilter()
{
    deviceFilter = LogDeviceFilter{};
    ShowDeviceFilterText();
}

// The edit only displays the name; the query uses the id and kind in `deviceFilter`, never this
// text.
void CLogDlg::ShowDeviceFilterText()
{
    if (CWnd* edit = GetDlgItem(IDC_LOG_DEVICE_EDIT))
        edit->SetWindowText(deviceFilter.name.c_str());
}
