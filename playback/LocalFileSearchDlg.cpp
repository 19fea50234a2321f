/*
 * Lets the user search the program's files on disk, list what was found and delete it. OnSearch
 * turns the selected tree node, the pickers and the combos into params and starts worker; its rows
 * come back through kSearchRowsMessage, and AddRows moves them into the list. A list row and its
 * path in resultStore are tied by a key in the item data, so the two must change together. The
 * searching flag says that the page still expects the end of a search, while worker.Running()
 * tells of the thread itself. CanClose empties the page and may refuse; OnDestroy waits for the
 * thread without limit.
 */
#include "LocalFileSearchDlg.h"

#include "PlaybackMessages.h"
#include "PlaybackTree.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/DeviceTreeItems.h"
#include "kpautio/KPAutioPlayer.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLXmlNode.h"
#include "model/LocalDays.h"
#include "panelux/PaneluxGrid.h"
#include "devices/OrganizationTreeFill.h"
#include "res/LocalFileResources.h"
#include "skin/SkinDraw.h"
#include "skin/SkinMessages.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <ctime>
#include <cwchar>
#include <vector>

namespace {

constexpr int kLocalTreeKinds = 1;
constexpr int kLocalStreamMask = 256;
constexpr COLORREF kLabelText = RGB(160, 160, 160);
// How long the Search button and CanClose hold up the page's thread while the search winds down.
// When it runs out they report failure and leave the search as it is; OnDestroy and the destructor
// wait with INFINITE instead.
constexpr DWORD kStopWaitMs = 1000;

// One column of the result list. InitList inserts them in array order, so the place in kColumns is
// the column number that AddRows and RenumberRows write to: 0 the row number, 3 the file name, 5
// the size.
struct ColumnPlace {
    const wchar_t* header;
    int format;
    int width;
};
// From and To wider than laid out for a whole date and time; the file name (long, ends in an
// ellipsis) gives the pixels up.
constexpr ColumnPlace kColumns[] = {
    {L"NO.", LVCFMT_CENTER, 35},     {L"begintime", LVCFMT_CENTER, 126}, {L"endtime", LVCFMT_CENTER, 126},
    {L"filename", LVCFMT_LEFT, 248}, {L"type", LVCFMT_CENTER, 80},       {L"filelength(KB)", LVCFMT_CENTER, 90},
};
// The row chosen in the combo is used directly as params.fileType, so the order must follow
// LocalFileType: row 1 is kLocalRecord.
constexpr const wchar_t* kFileTypeRows[] = {L"VoiceTalk", L"LocalRecord", L"LocalSnapBmp", L"DownLoadRecord"};
// Indexed by LocalFileType as well, for the list's type column; AddRows relies on there being four
// entries.
constexpr const wchar_t* kTypeColumnTexts[] = {L"VoiceTalk", L"LocalRecord", L"SnapShot", L"DownLoad"};

// Local date and time as text, such as 2024-05-03 23:59:59; an empty string when the value cannot
// be converted, which leaves the cell blank.
std::wstring TimeText(std::int64_t time)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return {};
    wchar_t text[32] = {};
    std::wcsftime(text, std::size(text), L"%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::wstring Number(long long value)
{
    return std::to_wstring(value);
}

// The departments below a node, gathered before anything else can move the node's cursor.
std::vector<CFLDepartment*> ChildDepartments(CFLXmlNode* node)
{
    std::vector<CFLDepartment*> out;
    // A first id of -1 stands for a node without departments below it; the result is then an empty
    // vector and the recursion in CollectDepartmentIds ends.
    const int key = node->FirstDepartmentId();
    if (key == -1)
        return out;
    for (CFLDepartment* child = node->GetDepartment(key); child != nullptr && node->IsDepartmentCursorValid();
         child = node->NextDepartment())
        out.push_back(child);
    return out;
}

}  // namespace

// The delete button and the delete item of the list's menu share one handler. The WM_USER messages
// at the end get a fixed answer, 1 or 0, and do nothing else.
BEGIN_MESSAGE_MAP(CLocalFileSearchDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_COMMAND(IDC_LF_PLAY, &CLocalFileSearchDlg::OnPlay)
ON_COMMAND(IDC_LF_PAUSE, &CLocalFileSearchDlg::OnPause)
ON_COMMAND(IDC_LF_STOP, &CLocalFileSearchDlg::OnStop)
ON_COMMAND(IDC_LF_FAST, &CLocalFileSearchDlg::OnFast)
ON_COMMAND(IDC_LF_SLOW, &CLocalFileSearchDlg::OnSlow)
ON_COMMAND(IDC_LF_FRAME_FORWARD, &CLocalFileSearchDlg::OnFrameForward)
ON_COMMAND(IDC_LF_FRAME_BACK, &CLocalFileSearchDlg::OnFrameBackward)
ON_COMMAND(IDC_LF_SNAPSHOT, &CLocalFileSearchDlg::OnSnapshot)
ON_COMMAND(IDC_LF_MUTE, &CLocalFileSearchDlg::OnMute)
ON_COMMAND(IDC_LF_OPEN_FILE, &CLocalFileSearchDlg::OnOpenFile)
ON_COMMAND(IDC_LF_PLAY_ALL, &CLocalFileSearchDlg::OnPlayAll)
ON_COMMAND(IDC_LF_MULTI, &CLocalFileSearchDlg::OnMulti)
ON_COMMAND(ID_LOCAL_TO_AVI, &CLocalFileSearchDlg::OnToAvi)
ON_NOTIFY(NM_DBLCLK, IDC_LOCAL_FILE_LIST, &CLocalFileSearchDlg::OnListDblClk)
ON_MESSAGE(WM_SLIDER_MOVED, &CLocalFileSearchDlg::OnSliderMoved)
ON_COMMAND(IDC_LF_SEARCH, &CLocalFileSearchDlg::OnSearch)
ON_COMMAND(IDC_LF_DELETE, &CLocalFileSearchDlg::OnDeleteFile)
ON_COMMAND(ID_LOCAL_DELETE_FILE, &CLocalFileSearchDlg::OnDeleteFile)
ON_COMMAND(IDC_LF_FIND_NEXT, &CLocalFileSearchDlg::OnFindNext)
ON_CBN_DROPDOWN(IDC_LF_FIND_TEXT, &CLocalFileSearchDlg::OnFindDropDown)
ON_NOTIFY(NM_RCLICK, IDC_LOCAL_FILE_LIST, &CLocalFileSearchDlg::OnListRClick)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_LOCAL_FILE_TREE, &CLocalFileSearchDlg::OnTreeInfoTip)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CLocalFileSearchDlg::OnDeviceListChanged)
ON_MESSAGE(WM_DEVICE_STATE_TEXT, &CLocalFileSearchDlg::OnDeviceStateText)
ON_MESSAGE(WM_CHANNEL_ICONS_REFRESH, &CLocalFileSearchDlg::OnChannelIconsRefresh)
ON_MESSAGE(CLocalFileSearchDlg::kSearchRowsMessage, &CLocalFileSearchDlg::OnSearchRows)
ON_MESSAGE(WM_USER + 550, &CLocalFileSearchDlg::OnIgnoredTrue)
ON_MESSAGE(WM_USER + 555, &CLocalFileSearchDlg::OnIgnoredTrue)
ON_MESSAGE(WM_USER + 557, &CLocalFileSearchDlg::OnIgnoredTrue)
ON_MESSAGE(WM_USER + 558, &CLocalFileSearchDlg::OnIgnoredTrue)
ON_MESSAGE(WM_USER + 559, &CLocalFileSearchDlg::OnIgnoredTrue)
ON_MESSAGE(WM_USER + 551, &CLocalFileSearchDlg::OnIgnoredFalse)
ON_MESSAGE(WM_USER + 552, &CLocalFileSearchDlg::OnIgnoredFalse)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CLocalFileSearchDlg, CDialog)
ON_EVENT(CLocalFileSearchDlg, IDC_LOCAL_FILE_GRID, panelux::kGridEventZoomRect, CLocalFileSearchDlg::OnZoomRectangle,
         VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I2)
END_EVENTSINK_MAP()

CLocalFileSearchDlg::CLocalFileSearchDlg(IPlaybackHost& host) : host(host), darkBrush(CreateSolidBrush(RGB(52, 52, 52)))
{
    InitPlayer();
}

// The window has to go while this object is still whole: OnDestroy uses the worker, the players
// and the skin. The calls after it are repeated for a page whose window was never created, where
// OnDestroy has not run.
CLocalFileSearchDlg::~CLocalFileSearchDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    worker.Stop(INFINITE);
    conversion.Cancel();
    ClosePort();
    DeleteKPAutioPlayer(desPlayer);
    DeleteKPAutioPlayer(srcPlayer);
    DeleteObject(darkBrush);
    // Made by OnCtlColor at the first edit or list box it colours, so it may still be null here.
    if (searchBrush != nullptr)
        DeleteObject(searchBrush);
}

BOOL CLocalFileSearchDlg::Create(CWnd* parent)
{
    RegisterLocalFileResources();
    return CDialog::Create(IDD_LOCAL_FILE_SEARCH, parent);
}

void CLocalFileSearchDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOCAL_FILE_TREE, tree);
    DDX_Control(dx, IDC_LOCAL_FILE_LIST, resultList);
    DDX_Control(dx, IDC_LOCAL_START_DATE, startDate);
    DDX_Control(dx, IDC_LOCAL_START_TIME, startTime);
    DDX_Control(dx, IDC_LOCAL_END_DATE, endDate);
    DDX_Control(dx, IDC_LOCAL_END_TIME, endTime);
    DDX_Control(dx, IDC_LOCAL_FILE_GRID, grid);
}

BOOL CLocalFileSearchDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the tree, the list, the pickers and the
    // grid; the code below needs them attached.
    CDialog::OnInitDialog();
    // Without its skin file the page still works, with the template's controls only.
    const CString skinFile = host.ProgramFolder() + L"\\Interface\\lfSearch_config.ini";
    if (GetFileAttributesW(skinFile.GetString()) != INVALID_FILE_ATTRIBUTES)
        skin.LoadSkin(this, L"\\Interface\\lfSearch_config.ini", L"\\Interface", host.ProgramFolder(), 0);
    skin.SetMaskRegionWhenShown(*this, RGB(255, 0, 255));

    if (CImageList* icons = host.DeviceTreeIcons())
        tree.SetImageList(icons, TVSIL_NORMAL);
    tree.SetBkColor(host.SearchColour(L"FileSearchDeviceTreeCtrlBK", kSkinWhite));
    tree.SetTextColor(host.SearchColour(L"FileSearchDeviceTreeCtrlTextColor", RGB(0, 0, 0)));
    tree.SetWindowPos(nullptr, 24, 48, 254, 415, SWP_NOZORDER | SWP_NOACTIVATE);

    InitList();

    for (const wchar_t* row : kFileTypeRows)
        skin.fileTypeCombo.AddString(T(row).c_str());
    skin.fileTypeCombo.SetCurSel(0);
    // Every file type in sight when the list drops, "DownLoadRecord" too.
    if (skin.fileTypeCombo.GetSafeHwnd() != nullptr) {
        // The height set on a drop-down combo includes its opened list, so it is the closed field
        // plus all rows plus 2 pixels. With a field of 22, four rows and an item height of 16 that
        // is 22 + 64 + 2 = 88.
        CRect field;
        skin.fileTypeCombo.GetWindowRect(&field);
        const int rows = skin.fileTypeCombo.GetCount();
        skin.fileTypeCombo.SetWindowPos(nullptr, 0, 0, field.Width(),
                                        field.Height() + rows * skin.fileTypeCombo.GetItemHeight(0) + 2,
                                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    if (menu.LoadMenu(IDR_LOCAL_FILE_MENU)) {
        if (CMenu* popup = menu.GetSubMenu(0)) {
            // popupMenu borrows the handle of a submenu that belongs to menu, so menu must stay
            // loaded for as long as the popup is used.
            popupMenu.Attach(popup->GetSafeHmenu());
            const struct {
                UINT id;
                const wchar_t* key;
            } items[] = {{ID_LOCAL_DELETE_FILE, L"DeleteFile"}, {ID_LOCAL_TO_AVI, L"To AVI"}};
            // The array order must match the item positions in the menu resource. A state of 0 is
            // a plain enabled text item; separators, greyed or checked items and positions that do
            // not exist give another value and are left alone.
            for (UINT position = 0; position < std::size(items); ++position)
                if (popupMenu.GetMenuState(position, MF_BYPOSITION) == 0)
                    popupMenu.ModifyMenu(position, MF_BYPOSITION | MF_STRING, items[position].id,
                                         T(items[position].key).c_str());
        }
    }

    const struct {
        CDateTimeCtrl* picker;
        int x, y;
    } pickers[] = {{&startDate, 107, 526}, {&startTime, 107, 551}, {&endDate, 107, 576}, {&endTime, 107, 601}};
    for (const auto& place : pickers)
        place.picker->SetWindowPos(nullptr, place.x, place.y, 133, 21, SWP_NOZORDER | SWP_NOACTIVATE);
    // The range starts out as the whole of today, 00:00:00 to 23:59:59. Each end is split over a
    // date picker and a time picker, which ComposeTime joins again.
    SYSTEMTIME today{};
    GetLocalTime(&today);
    SYSTEMTIME midnight = today;
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    SYSTEMTIME lastSecond = midnight;
    lastSecond.wHour = 23;
    lastSecond.wMinute = lastSecond.wSecond = 59;
    startDate.SetTime(&midnight);
    endDate.SetTime(&midnight);
    startTime.SetTime(&midnight);
    endTime.SetTime(&lastSecond);

    UpdateButtons(1);
    // The index is built before the find combo is filled from it. This method puts no devices into
    // the tree; OnDeviceListChanged does that and builds the index anew.
    RebuildSearchIndex();
    findIndex.FillCombo(skin.findCombo, L"");
    InitGrid();
    zoomHost.Create();
    SetTimer(kPositionTimer, 1000, nullptr);
    return TRUE;
}

void CLocalFileSearchDlg::InitList()
{
    resultList.backColor = host.SearchColour(L"FileSearchListCtrlBK", resultList.backColor);
    resultList.SetBkColor(resultList.backColor);
    resultList.SetHeaderColors(host.SearchColour(L"FileSearchListCtrlHeadBgColor", RGB(60, 60, 60)),
                               host.SearchColour(L"FileSearchListCtrlHeadTextColor", kSkinWhite));
    resultList.gridColor = host.SearchColour(L"FileSearchListCtrlCellBorderColor", resultList.gridColor);
    resultList.textColor = host.SearchColour(L"FileSearchListCtrlCellTextColor", RGB(0, 0, 0));
    resultList.SetExtendedStyle(resultList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    int index = 0;
    for (const ColumnPlace& column : kColumns)
        resultList.InsertColumn(index++, T(column.header).c_str(), column.format, column.width);
    // Has to follow the loop above, because a header has no items until the columns are inserted.
    resultList.header.SetItemsOwnerDraw();
    resultList.SetWindowPos(nullptr, 305, 596, 700, 117, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CLocalFileSearchDlg::PreTranslateMessage(MSG* msg)
{
    // The page never closes on a key, and Enter does not run the find here.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CLocalFileSearchDlg::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows that the background is done, so anything OnPaint does not cover keeps its
    // old pixels.
    return TRUE;
}

HBRUSH CLocalFileSearchDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
        dc->SetBkColor(host.SearchColour(L"FileSearchSearchBoxBK", kSkinWhite));
        dc->SetTextColor(host.SearchColour(L"FileSearchSearchBoxTextColor", RGB(0, 0, 0)));
        // Windows uses the brush after this handler returns, so it is kept in a member and freed
        // in the destructor, not made anew for each message. A search box colour that changes
        // later is therefore not picked up.
        if (searchBrush == nullptr)
            searchBrush = CreateSolidBrush(host.SearchColour(L"FileSearchBoxListBK", kSkinWhite));
        return searchBrush;
    }
    if (kind == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kLabelText);
        // Labels are drawn without a background so that the page's picture shows through. A label
        // whose text changes needs the page behind it repainted, or the old letters stay.
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, window, kind);
}

void CLocalFileSearchDlg::OnDestroy()
{
    // The thread must not outlive the window it reports to, nor the player the pane it draws in.
    worker.Stop(INFINITE);
    KillTimer(kPositionTimer);
    KillTimer(kConversionTimer);
    conversion.Cancel();
    MarkPane(false);
    ClosePort();
    desPlayer->Stop();
    srcPlayer->Stop();
    if (zoomHost.GetSafeHwnd() != nullptr)
        zoomHost.DestroyWindow();
    CDialog::OnDestroy();
}

void CLocalFileSearchDlg::ShowMessage(const std::wstring& text)
{
    // Without a window the text goes straight into the member that MessageText reads, so a message
    // set before the page is created is not lost.
    if (skin.playInfo.GetSafeHwnd() != nullptr)
        skin.playInfo.SetText(CString(text.c_str()));
    else
        skin.playInfo.text = CString(text.c_str());
}

std::wstring CLocalFileSearchDlg::MessageText()
{
    return skin.playInfo.text.GetString();
}

void CLocalFileSearchDlg::SetSearchCaption(const wchar_t* key)
{
    // The caption is display only: OnSearch decides between starting and stopping by
    // worker.Running(), not by what the button says.
    skin.searchButton.SetCaption(CString(T(key).c_str()));
    if (skin.searchButton.GetSafeHwnd() != nullptr)
        skin.searchButton.Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------------
// Tree

void CLocalFileSearchDlg::RebuildSearchIndex()
{
    findIndex.Rebuild(tree);
}

void CLocalFileSearchDlg::OnFindNext()
{
    findIndex.FindNextOfCombo(*this, tree, skin.findCombo, host);
}

void CLocalFileSearchDlg::OnFindDropDown()
{
    CTreeFindIndex::WidenDropDown(skin.findCombo);
}

void CLocalFileSearchDlg::OnTreeInfoTip(NMHDR* notify, LRESULT* result)
{
    ShowPlaybackTreeInfoTip(tree, notify, result);
}

LRESULT CLocalFileSearchDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    // The tree is filled first, since the find index is built from its items and would otherwise
    // describe the old ones.
    FillPlaybackTree(tree, kLocalTreeKinds, kLocalStreamMask);
    RebuildSearchIndex();
    return 0;
}

LRESULT CLocalFileSearchDlg::OnDeviceStateText(WPARAM wParam, LPARAM)
{
    // wParam carries a pointer to a narrow string, so the sender must keep that string alive until
    // this handler has returned.
    RefreshPlaybackTreeDevice(tree, kLocalTreeKinds, kLocalStreamMask, reinterpret_cast<const char*>(wParam));
    return 0;
}

LRESULT CLocalFileSearchDlg::OnChannelIconsRefresh(WPARAM, LPARAM)
{
    RefreshPlaybackTreeIcons(tree, kLocalStreamMask);
    return 0;
}

void CLocalFileSearchDlg::OnListRClick(NMHDR* notify, LRESULT* result)
{
    *result = 0;
    const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(notify);
    // iItem is -1 for a click beside the rows; no menu opens there.
    if (activate->iItem < 0 || popupMenu.GetSafeHmenu() == nullptr)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The chosen item comes back to this page as WM_COMMAND, where the message map leads it to
    // OnDeleteFile or OnToAvi. TrackPopupMenu wants screen coordinates, which is what GetCursorPos
    // gives.
    popupMenu.TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

// ---------------------------------------------------------------------------------------------
// Users

void CLocalFileSearchDlg::FillUserList()
{
    CSkinCbx& combo = skin.userCombo;
    combo.ResetContent();
    const CString user = host.UserName();
    // The logged-in user is added first, so that the SetCurSel(0) at the end selects this name
    // whatever else is listed.
    combo.AddString(user);
    if (host.HasAllRights()) {
        const std::wstring log = std::wstring(host.ProgramFolder().GetString()) + L"log";
        CreateDirectoryW(log.c_str(), nullptr);
        WIN32_FIND_DATAW entry{};
        HANDLE find = FindFirstFileW((log + L"\\*.*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                // Each visible folder counts as a user. Files, hidden and system entries and the
                // two dot entries are passed over, and so is the logged-in user's own name, which
                // is already in row 0.
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                    (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 || name == L"." ||
                    name == L".." || name == user.GetString())
                    continue;
                combo.AddString(name.c_str());
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
    }
    combo.SetCurSel(0);
}

// ---------------------------------------------------------------------------------------------
// Search

std::wstring CLocalFileSearchDlg::RootFolder(int fileType)
{
    // Types other than the first three fall to the download folder, the same fallback AddRows uses
    // for the type column.
    switch (fileType) {
    case kLocalVoiceTalk:
        return host.TalkFolder().GetString();
    case kLocalRecord:
        return host.RecordFolder().GetString();
    case kLocalSnapshot:
        return host.PictureFolder().GetString();
    default:
        return host.DownloadFolder().GetString();
    }
}

// Takes year, month and day from the first picker and the clock from the second; the other half of
// what each picker returns is ignored. The result is in seconds, to be compared with the times in
// tagLocalSearchParams.
std::int64_t CLocalFileSearchDlg::ComposeTime(CDateTimeCtrl& date, CDateTimeCtrl& time)
{
    SYSTEMTIME day{};
    SYSTEMTIME clock{};
    date.GetTime(&day);
    time.GetTime(&clock);
    return LocalDateTime(day.wYear, day.wMonth, day.wDay, clock.wHour, clock.wMinute, clock.wSecond);
}

// Adds the node's own id and then, by recursion, those of the departments below it. The node must
// be a department, as it is cast without a check. Ids are only added here; OnSearch empties the
// set beforehand by resetting params.
void CLocalFileSearchDlg::CollectDepartmentIds(CFLXmlNode* department)
{
    params.departmentIds.insert(static_cast<CFLDepartment*>(department)->departmentId);
    for (CFLDepartment* child : ChildDepartments(department))
        CollectDepartmentIds(child);
}

void CLocalFileSearchDlg::OnSearch()
{
    // Playback ends before anything else, also when the button is pressed to stop a search or when
    // the checks below refuse a new one.
    OnStop();
    // A search that runs is stopped by the same button.
    if (worker.Running()) {
        // When the thread does not end in time, searching and the caption stay as they are, so the
        // user can press the button again.
        if (!worker.Stop(kStopWaitMs)) {
            ShowMessage(T(L"Searching is doing!"));
            return;
        }
        // Takes the rows the thread had handed over but whose message has not been handled yet, so
        // the list shows what was found up to the stop. With searching at 0, an end message still
        // in the queue is then ignored by OnSearchRows.
        AddRows();
        searching = 0;
        ShowMessage(T(L"Searching had been stopped!"));
        SetSearchCaption(L"Search");
        return;
    }
    HTREEITEM item = tree.GetSafeHwnd() != nullptr ? tree.GetSelectedItem() : nullptr;
    if (item == nullptr) {
        ShowMessage(T(L"Please select tree item first!"));
        return;
    }
    const std::int64_t start = ComposeTime(startDate, startTime);
    const std::int64_t end = ComposeTime(endDate, endTime);
    // Equal times are refused too: 10:00:00 to 10:00:00 gives the message, not a search of one
    // second.
    if (start >= end) {
        ShowMessage(T(L"Start time can't be more than end time!"));
        return;
    }
    auto* node = reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item));
    if (node == nullptr)
        return;

    // A fresh structure drops the department ids, device and channel of the previous search;
    // without this, CollectDepartmentIds would add to the old set.
    params = tagLocalSearchParams{};
    params.start = start;
    params.end = end;
    // The combo row is the file type number. No selection counts as 0, voice talk.
    params.fileType = skin.fileTypeCombo.GetCurSel() < 0 ? 0 : skin.fileTypeCombo.GetCurSel();
    params.nodeKind = kLocalNodeAny;
    CString user;
    const int userRow = skin.userCombo.GetCurSel();
    if (userRow >= 0)
        skin.userCombo.GetLBText(userRow, user);
    searchUser = user.GetString();
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE:
        params.nodeKind = kLocalNodeDevice;
        params.deviceId = static_cast<CFLDevice*>(node)->deviceId;
        break;
    case FL_NODE_CHANNEL: {
        params.nodeKind = kLocalNodeChannel;
        params.channel = static_cast<CFLChannel*>(node)->number;
        // A channel is looked up together with its device, which is the parent item in the tree.
        // If the parent is not a device, deviceId stays empty.
        HTREEITEM parent = tree.GetParentItem(item);
        auto* device = parent != nullptr ? reinterpret_cast<CFLXmlNode*>(tree.GetItemData(parent)) : nullptr;
        if (device != nullptr && device->GetNodeType() == FL_NODE_DEVICE)
            params.deviceId = static_cast<CFLDevice*>(device)->deviceId;
        break;
    }
    case FL_NODE_DEPARTMENT:
        params.nodeKind = kLocalNodeDepartment;
        CollectDepartmentIds(node);
        break;
    // Other nodes, such as the organisation root, keep kLocalNodeAny, with which no file is left
    // out because of its department, device or channel.
    default:
        break;
    }

    // Store and list are emptied together, since the keys in the old rows lead into the store.
    // This happens only after all checks have passed, so a refused search leaves the earlier
    // results on show.
    resultStore.clear();
    resultList.DeleteAllItems();
    playAll = 0;
    playAllRow = -1;
    if (!worker.Start(RootFolder(params.fileType), searchUser, params, GetSafeHwnd(), kSearchRowsMessage))
        return;
    // Set after the start without a race: the worker's messages are handled on this same thread,
    // once it is back in its message loop.
    searching = 1;
    SetSearchCaption(L"Stop");
}

// Gives each row its own key, the first being 1. The count goes on through later searches, so a
// key from an emptied list is not handed out again by the next search.
int CLocalFileSearchDlg::NextRowKey()
{
    ++rowKey;
    if (rowKey == -1)
        rowKey = 1;
    return rowKey;
}

void CLocalFileSearchDlg::AddRows()
{
    for (tagLocalFileRow& row : worker.TakeRows()) {
        const int index = resultList.GetItemCount();
        resultList.InsertItem(index, Number(index + 1).c_str());
        resultList.SetItemText(index, 1, TimeText(row.begin).c_str());
        resultList.SetItemText(index, 2, TimeText(row.end).c_str());
        resultList.SetItemText(index, 3, row.fileName.c_str());
        // Keeps the index within kTypeColumnTexts: a type of 7 would be shown as a download, entry
        // 3.
        const int type = row.fileType >= 0 && row.fileType < 4 ? row.fileType : kLocalDownload;
        resultList.SetItemText(index, 4, T(kTypeColumnTexts[type]).c_str());
        resultList.SetItemText(index, 5, Number(row.sizeKb).c_str());
        const int key = NextRowKey();
        // The row holds the key and not its position, because positions shift when rows are
        // deleted while the key still finds the right path.
        resultList.SetItemData(index, static_cast<DWORD_PTR>(key));
        // The path is moved out, so row.path must not be read after this line.
        resultStore[key] = std::move(row.path);
    }
}

// A search's rows arrive here (wParam 0) and its end (wParam 1); an end of a search that the
// button stopped, or of an earlier search, changes nothing.
LRESULT CLocalFileSearchDlg::OnSearchRows(WPARAM wParam, LPARAM)
{
    AddRows();
    // The end message of an earlier search can arrive when searching is already 1 for a new one.
    // The new thread still running shows that the message is not its own, and the caption stays on
    // Stop.
    if (wParam == 1 && searching && !worker.Running())
        EndSearch();
    return 0;
}

void CLocalFileSearchDlg::EndSearch()
{
    // A wait of 0 does not hold up the page; the rows are then taken once more, for those handed
    // over since the last message.
    worker.Wait(0);
    AddRows();
    searching = 0;
    SetSearchCaption(L"Search");
    wchar_t text[256] = {};
    // The translated text serves as the format string, so every translation must contain exactly
    // one %d and no other placeholder.
    swprintf(text, std::size(text), T(L"Search is over! Total %d records!").c_str(), worker.Total());
    ShowMessage(text);
}

bool CLocalFileSearchDlg::WaitForSearch(DWORD waitMs)
{
    // Works without a message loop, as it waits for the thread directly. EndSearch then clears
    // searching, so the end message that is handled later does not report the result a second
    // time. False means that the time ran out and the search goes on.
    if (!worker.Wait(waitMs))
        return false;
    if (searching)
        EndSearch();
    return true;
}

std::wstring CLocalFileSearchDlg::RowPath(int row)
{
    const auto found = resultStore.find(static_cast<int>(resultList.GetItemData(row)));
    return found != resultStore.end() ? found->second : std::wstring();
}

// ---------------------------------------------------------------------------------------------
// Deleting

void CLocalFileSearchDlg::OnDeleteFile()
{
    if (resultList.GetSelectedCount() == 0) {
        ShowMessage(T(L"Select file first!"));
        return;
    }
    if (MessageBoxW(GetSafeHwnd(), T(L"Are you to delete selected file on disk?").c_str(), T(L"System Prompt").c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Runs from the last row up because DeleteItem moves the rows below it. With rows 2 and 3
    // selected, deleting 2 first would turn 3 into 2, and a rising loop would step past it.
    for (int row = resultList.GetItemCount() - 1; row >= 0; --row) {
        if ((resultList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0)
            continue;
        const int key = static_cast<int>(resultList.GetItemData(row));
        const auto found = resultStore.find(key);
        // A row without a stored path has no file to delete and is just taken off the list.
        if (found == resultStore.end()) {
            resultList.SetItemData(row, 0);
            resultList.DeleteItem(row);
            continue;
        }
        if (DeleteLocalFile(found->second)) {
            // The entry is erased only after the deletion, which still reads the path from it. If
            // the deletion fails, row and path both stay, so the user can try again, and the loop
            // goes on with the other selected rows.
            resultStore.erase(found);
            resultList.SetItemData(row, 0);
            resultList.DeleteItem(row);
        } else {
            MessageBoxW(GetSafeHwnd(), T(L"Failed to delete file.Please ensure file havn't being used!").c_str(),
                        T(L"System Prompt").c_str(), MB_OK | MB_ICONEXCLAMATION);
        }
    }
    RenumberRows();
}

// Closes the gaps in the number column after deletions: 1, 2, 4 becomes 1, 2, 3. The numbers are
// text only; RowPath goes by the key in the item data.
void CLocalFileSearchDlg::RenumberRows()
{
    for (int row = 0; row < resultList.GetItemCount(); ++row)
        resultList.SetItemText(row, 0, Number(row + 1).c_str());
}

// ---------------------------------------------------------------------------------------------
// Closing

int CLocalFileSearchDlg::CanClose()
{
    if (searching) {
        // Declining leaves the search running and returns 1, which keeps the page open.
        if (MessageBoxW(GetSafeHwnd(), T(L"Are you sure to exit while Recode is searching?").c_str(),
                        T(L"System Prompt").c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 1;
        if (!worker.Stop(kStopWaitMs)) {
            ShowMessage(T(L"Faied to exit Searching Thread!Waiting..."));
            return 1;
        }
        // Rows that are still waiting are taken and dropped, so a late kSearchRowsMessage cannot
        // put them into the emptied list. Clearing searching likewise keeps a late end message
        // from writing its total.
        worker.TakeRows();
        searching = 0;
        SetSearchCaption(L"Search");
    }
    // From here on closing is certain. The window is not destroyed by this method; list, picture,
    // message, slider and buttons are reset so that the page opens empty the next time.
    resultList.DeleteAllItems();
    resultStore.clear();
    playAll = 0;
    playAllRow = -1;
    MarkPane(false);
    ClosePort();
    RestorePictureArea(false);
    ShowMessage(L"");
    playState = kLocalPlayStopped;
    SetSliderPosition(0);
    UpdateButtons(3);
    desPlayer->Stop();
    srcPlayer->Stop();
    return 0;
}
