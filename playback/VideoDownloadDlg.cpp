// The download page itself: creation, layout, painting, the record search and its replies, the
// file list, the times of the download window and the queuing commands. Starting, following and
// stopping the transfers is in VideoDownloadDlgTransfer.cpp.

#include "VideoDownloadDlg.h"

#include "PlaybackDlg.h"
#include "PlaybackDrawing.h"
#include "PlaybackMessages.h"
#include "PlaybackTree.h"
#include "RecordSearch.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/DeviceTreeItems.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLXmlNode.h"
#include "model/LocalDays.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "res/DownloadResources.h"
#include "skin/SkinDraw.h"
#include "skin/SkinMessages.h"
#include "skin/SkinTableControls.h"
#include "skin/SkinTables.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kDownloadTreeKinds = 1;
constexpr int kDownloadStreamMask = 256;
constexpr COLORREF kDownloadLabelText = RGB(160, 160, 160);

struct DownloadColumnPlace {
    const wchar_t* header;
    int width;
};
// The status wider than laid out for "In download" whole; the times narrower, as wide as
// "23:59:59" needs, for the progress to show its percentage and a four-figure speed whole; the
// progress bar ends within the list's 706 pixels, its scroll bar shown, so that a download's
// progress shows without scrolling.
constexpr DownloadColumnPlace kDownloadColumns[] = {
    {L"NO.", 40},    {L"devicename", 80}, {L"channel", 40},    {L"begintime", 66}, {L"endtime", 66},
    {L"source", 60}, {L"type", 60},       {L"filelength", 70}, {L"Status", 80},    {L"Degree", 123},
};
// Positions in kDownloadColumns, counted from 0: Status is the ninth entry and Degree the tenth.
// They have to follow when a column is added or moved, as do the column numbers in
// WriteRowColumns.
constexpr int kStatusColumn = 8;
constexpr int kProgressColumn = 9;

// Source combo rows and record-type combo rows to the codes of the search.
constexpr int kSourceOfRow[] = {kSourceDevice, kSourcePlatform};

bool LocalFields(std::int64_t time, std::tm& out)
{
    return PlatformLocalTime(static_cast<std::time_t>(time), &out);
}

// Shows the clock without the date, so two records of different days with the same time look
// alike. A time that cannot be converted gives an empty text and so an empty cell.
std::wstring ClockText(std::int64_t time)
{
    std::tm local{};
    if (!LocalFields(time, local))
        return {};
    wchar_t text[16] = {};
    swprintf(text, std::size(text), L"%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::wstring SourceListText(int source, const Translator& translate)
{
    switch (source) {
    case 1:
        return translate(L"All");
    case 2:
        return translate(L"Device");
    case 3:
        return translate(L"Center");
    default:
        return {};
    }
}

}  // namespace

// The start and end of the download window can change through several of these messages: a click
// in the list takes them from the selected files, a picker from its own value, and
// WM_TIMESECTION_CHANGED from the time bar. The buttons and the menu items have separate commands,
// because the buttons check the selection first.
BEGIN_MESSAGE_MAP(CVideoDownloadDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_INITMENUPOPUP()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(IDC_DL_START, &CVideoDownloadDlg::OnStartButton)
ON_COMMAND(IDC_DL_END, &CVideoDownloadDlg::OnEndButton)
ON_COMMAND(ID_DL_START_DOWNLOAD, &CVideoDownloadDlg::OnStartDownload)
ON_COMMAND(ID_DL_END_DOWNLOAD, &CVideoDownloadDlg::OnEndDownload)
ON_COMMAND(IDC_DL_FIND_NEXT, &CVideoDownloadDlg::OnFindNext)
ON_CBN_DROPDOWN(IDC_DL_SEARCH_TEXT, &CVideoDownloadDlg::OnSearchDropDown)
ON_NOTIFY(NM_DBLCLK, IDC_DOWNLOAD_LIST, &CVideoDownloadDlg::OnListDblClk)
ON_NOTIFY(NM_RCLICK, IDC_DOWNLOAD_LIST, &CVideoDownloadDlg::OnListRClick)
ON_NOTIFY(NM_DBLCLK, IDC_DOWNLOAD_TREE, &CVideoDownloadDlg::OnTreeDblClk)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_DOWNLOAD_TREE, &CVideoDownloadDlg::OnTreeInfoTip)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_DOWNLOAD_START_TIME, &CVideoDownloadDlg::OnPickerChanged)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_DOWNLOAD_END_TIME, &CVideoDownloadDlg::OnPickerChanged)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CVideoDownloadDlg::OnDeviceListChanged)
ON_MESSAGE(WM_DEVICE_STATE_TEXT, &CVideoDownloadDlg::OnDeviceStateText)
ON_MESSAGE(WM_CHANNEL_ICONS_REFRESH, &CVideoDownloadDlg::OnChannelIconsRefresh)
ON_MESSAGE(WM_PLIST_CLICK_DONE, &CVideoDownloadDlg::OnListClickDone)
ON_MESSAGE(WM_TIMELINE_PICK, &CVideoDownloadDlg::OnTimelinePick)
ON_MESSAGE(WM_TIMESECTION_CHANGED, &CVideoDownloadDlg::OnTimeSectionChanged)
ON_MESSAGE(WM_TIMESECTION_JUMP, &CVideoDownloadDlg::OnTimeSectionJump)
END_MESSAGE_MAP()

CVideoDownloadDlg::CVideoDownloadDlg(IPlaybackHost& host)
    : host(host), timeBar(&host), calendar(&host), darkBrush(CreateSolidBrush(RGB(52, 52, 52))),
      radioBrush(CreateSolidBrush(RGB(62, 62, 62)))
{}

// The window goes first, since its controls may still ask for these brushes while it exists.
// searchBrush and labelBrush can still be null if no control has asked for them.
CVideoDownloadDlg::~CVideoDownloadDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    DeleteObject(darkBrush);
    DeleteObject(radioBrush);
    if (searchBrush != nullptr)
        DeleteObject(searchBrush);
    if (labelBrush != nullptr)
        DeleteObject(labelBrush);
}

BOOL CVideoDownloadDlg::Create(CWnd* parent)
{
    RegisterDownloadResources();
    return CDialog::Create(IDD_VIDEO_DOWNLOAD, parent);
}

void CVideoDownloadDlg::DoDataExchange(CDataExchange* dx)
{
    // Runs from CDialog::OnInitDialog. Until then the bound members have no window, which is why
    // code that can run earlier tests GetSafeHwnd first.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DOWNLOAD_TREE, tree);
    DDX_Control(dx, IDC_DOWNLOAD_LIST, fileList);
    DDX_Control(dx, IDC_DOWNLOAD_START_TIME, startPicker);
    DDX_Control(dx, IDC_DOWNLOAD_END_TIME, endPicker);
    DDX_Control(dx, IDC_DOWNLOAD_START_RADIO, startRadio);
    DDX_Control(dx, IDC_DOWNLOAD_END_RADIO, endRadio);
}

int CVideoDownloadDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    CreateSkinControls();
    background = GetPlaybackSkinBitmap(0);
    return 0;
}

void CVideoDownloadDlg::CreateSkinControls()
{
    CClientDC dc(this);
    CreatePlaybackSkinCombo(26, &sourceCombo, &dc, this);
    CreatePlaybackSkinCombo(27, &typeCombo, &dc, this);
    CreatePlaybackSkinCombo(33, &searchCombo, &dc, this);
    const std::wstring start = T(L"StartDownload");
    const std::wstring end = T(L"EndDownload");
    CreatePlaybackSkinButton(&startButton, 28, this, &dc, start.c_str(), kSkinWhite);
    CreatePlaybackSkinButton(&endButton, 29, this, &dc, end.c_str(), kSkinWhite);
    CreatePlaybackSkinButton(&findButton, 34, this, &dc, L"", kSkinWhite);
    LOGFONTW face{};
    face.lfHeight = 15;
    std::wcscpy(face.lfFaceName, L"MS Shell Dlg");
    sourceFont.CreateFontIndirect(&face);
    typeFont.CreateFontIndirect(&face);
    if (sourceCombo.GetSafeHwnd() != nullptr)
        sourceCombo.SetFont(&sourceFont);
    if (typeCombo.GetSafeHwnd() != nullptr)
        typeCombo.SetFont(&typeFont);
}

BOOL CVideoDownloadDlg::OnInitDialog()
{
    // The base call binds the template's controls, so it has to come before anything that touches
    // the tree, the list, the radios or the pickers.
    CDialog::OnInitDialog();
    for (auto [id, key] :
         {std::pair{IDC_DOWNLOAD_SOURCE_LABEL, L"ReSource"}, std::pair{IDC_DOWNLOAD_TYPE_LABEL, L"ReType"},
          std::pair{IDC_DOWNLOAD_START_RADIO, L"DownStartTime"}, std::pair{IDC_DOWNLOAD_END_RADIO, L"DownEndTime"}})
        if (CWnd* control = GetDlgItem(id))
            control->SetWindowText(T(key).c_str());
    host.PlacePageTips(this, kLeftColumnTipPlace);
    timeBar.Create(this);
    calendar.Create(this);
    if (CImageList* icons = host.DeviceTreeIcons())
        tree.SetImageList(icons, TVSIL_NORMAL);
    // SelectedSource reads the choice by row number, so the rows must keep the order of
    // kSourceOfRow; the type rows below depend on kRecordTypeOfRow in the same way.
    for (const wchar_t* row : {L"device", L"platform"})
        sourceCombo.AddString(T(row).c_str());
    sourceCombo.SetCurSel(0);
    for (const wchar_t* row : {L"All", L"recordAlarm", L"move", L"Common Record"})
        typeCombo.AddString(T(row).c_str());
    typeCombo.SetCurSel(0);
    InitList();
    menuBar.CreateMenu();
    popupMenu.CreatePopupMenu();
    popupMenu.AppendMenu(MF_STRING, ID_DL_START_DOWNLOAD, T(L"Start Download").c_str());
    popupMenu.AppendMenu(MF_STRING, ID_DL_END_DOWNLOAD, T(L"End Download").c_str());
    menuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popupMenu.GetSafeHmenu()), L"&File");
    tree.SetBkColor(host.SearchColour(L"VideoDownDeviceTreeCtrlBK", kSkinWhite));
    tree.SetTextColor(host.SearchColour(L"VideoDownDeviceTreeCtrlTextColor", RGB(0, 0, 0)));
    RebuildSearchIndex();
    findIndex.FillCombo(searchCombo, L"");
    for (CDateTimeCtrl* picker : {&startPicker, &endPicker})
        if (picker->GetSafeHwnd() != nullptr)
            picker->SetFormat(L"HH:mm:ss");
    SetTimer(kDownloadCopyTimer, 100, nullptr);
    // Sizes sent before the controls existed had no effect on them, so the layout is done once
    // more with the present width.
    CRect client;
    GetClientRect(&client);
    LayoutControls(client.Width());
    return TRUE;
}

void CVideoDownloadDlg::InitList()
{
    fileList.backColor = host.SearchColour(L"VideoDownFileListCtrlBK", fileList.backColor);
    fileList.SetBkColor(fileList.backColor);
    fileList.SetHeaderColors(host.SearchColour(L"VideoDownFileListCtrlHeadBgColor", RGB(60, 60, 60)),
                             host.SearchColour(L"VideoDownFileListCtrlHeadTextColor", kSkinWhite));
    fileList.gridColor = host.SearchColour(L"VideoDownFileListCtrlCellBorderColor", fileList.gridColor);
    fileList.textColor = host.SearchColour(L"VideoDownFileListCtrlCellTextColor", RGB(0, 0, 0));
    fileList.SetExtendedStyle(fileList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    int index = 0;
    for (const DownloadColumnPlace& column : kDownloadColumns)
        fileList.InsertColumn(index++, T(column.header).c_str(), LVCFMT_CENTER, column.width);
    fileList.header.SetItemsOwnerDraw();
    if (fileList.header.GetSafeHwnd() != nullptr && fileList.header.GetItemCount() > kProgressColumn)
        fileList.progressColumn = kProgressColumn;
}

BOOL CVideoDownloadDlg::PreTranslateMessage(MSG* msg)
{
    // Escape and Enter stop here because a dialog would otherwise answer them with cancel or OK
    // and close the page. Enter doubles as find next wherever the focus is, except in the tree.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        CWnd* focus = GetFocus();
        if (focus != nullptr && focus->GetSafeHwnd() != tree.GetSafeHwnd())
            OnFindNext();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CVideoDownloadDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    LayoutControls(cx);
}

void CVideoDownloadDlg::LayoutControls(int width)
{
    timeBar.dayBarRight = 701;
    timeBar.minuteBarRight = 701;
    // About two sevenths of the width less 40 go to the tree: a width of 1020 gives 1020 - 728 -
    // 40 = 252. Below roughly 140 pixels the result turns negative and is taken as 0. The other
    // controls have fixed places.
    const int treeWidth = width - static_cast<int>(width * 0.7142857142857143) - 40;
    const struct {
        CWnd* control;
        RECT place;  // x, y, width, height
    } places[] = {
        {&tree, {25, 50, std::max(treeWidth, 0), 323}},
        {&fileList, {300, 4, 706, 578}},
        {&calendar, {28, 560, 249, 148}},
        {&timeBar, {301, 621, 705, 91}},
        {&startRadio, {303, 588, 70, 22}},
        {&startPicker, {375, 588, 90, 22}},
        {&endRadio, {466, 588, 65, 22}},
        {&endPicker, {532, 588, 90, 22}},
    };
    // A size message can arrive before the controls exist, so one without a window is passed over.
    for (const auto& place : places)
        if (place.control->GetSafeHwnd() != nullptr)
            place.control->SetWindowPos(nullptr, place.place.left, place.place.top, place.place.right,
                                        place.place.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

BOOL CVideoDownloadDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CVideoDownloadDlg::OnPaint()
{
    CPaintDC paint(this);
    const HDC dc = paint.GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    if (background != nullptr) {
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, background);
        BitBlt(dc, 0, 0, client.Width(), client.Height(), source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    } else {
        FillRect(dc, &client, darkBrush);
    }
    constexpr COLORREF kPendingBack = RGB(27, 27, 27);
    const HBRUSH brush = CreateSolidBrush(kPendingBack);
    // The box is filled even when there is no text, which wipes the previous figure.
    FillRect(dc, &kPendingRect, brush);
    const std::wstring text = PendingText();
    if (!text.empty()) {
        const int saved = SaveDC(dc);
        if (HFONT font = host.UiFont(0))
            SelectObject(dc, font);
        SetTextColor(dc, RGB(3, 192, 226));
        SetBkColor(dc, kPendingBack);
        RECT inner{kPendingRect.left + 1, kPendingRect.top + 3, kPendingRect.right - 1, kPendingRect.bottom - 3};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RestoreDC(dc, saved);
    }
    DeleteObject(brush);
}

std::wstring CVideoDownloadDlg::PendingText()
{
    // Worked out from the queue at every paint and not stored, so whatever changes the queue has
    // to call RepaintPending for the new figure to show.
    return PendingSizeText(T(L"Not Finish num:"), PendingDownloadKilobytes(queue));
}

void CVideoDownloadDlg::RepaintPending()
{
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&kPendingRect, TRUE);
}

HBRUSH CVideoDownloadDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    const HWND hwnd = window != nullptr ? window->GetSafeHwnd() : nullptr;
    // Radio buttons also ask as CTLCOLOR_STATIC, so they are picked out by handle first; after the
    // next test they would get the label background.
    if (hwnd != nullptr && (hwnd == startRadio.GetSafeHwnd() || hwnd == endRadio.GetSafeHwnd())) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kDownloadLabelText);
        return radioBrush;
    }
    if (kind == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kDownloadLabelText);
        return SkinBackgroundBrush(dc->GetSafeHdc(), hwnd, background, labelBrush);
    }
    if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
        dc->SetBkColor(host.SearchColour(L"VideoDownFileSearchBK", kSkinWhite));
        dc->SetTextColor(host.SearchColour(L"VideoDownFileSearchTextColor", RGB(0, 0, 0)));
        // Made once and kept: the caller does not free a returned brush, and a new one at each
        // call would pile up.
        if (searchBrush == nullptr)
            searchBrush = CreateSolidBrush(host.SearchColour(L"VideoDownFileSearchListBK", kSkinWhite));
        return searchBrush;
    }
    return CDialog::OnCtlColor(dc, window, kind);
}

void CVideoDownloadDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kDownloadCopyTimer);
}

void CVideoDownloadDlg::ShowTip(int colour, const std::wstring& text)
{
    host.ShowPageTip(this, colour, text);
}

void CVideoDownloadDlg::ShowNumberedTip(int number)
{
    ShowTip(0, host.TipText(number));
}

// ---------------------------------------------------------------------------------------------
// Tree

void CVideoDownloadDlg::RebuildSearchIndex()
{
    findIndex.Rebuild(tree);
}

void CVideoDownloadDlg::OnFindNext()
{
    findIndex.FindNextOfCombo(*this, tree, searchCombo, host);
}

void CVideoDownloadDlg::OnSearchDropDown()
{
    CTreeFindIndex::WidenDropDown(searchCombo);
}

void CVideoDownloadDlg::OnTreeDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    HTREEITEM item = tree.GetSelectedItem();
    auto* node = item != nullptr ? reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item)) : nullptr;
    if (node == nullptr)
        return;
    // A camera is a device that can be searched itself, without a channel item below it.
    // Double-clicks on other devices and on departments search nothing, and the zero result leaves
    // the tree to open or close them.
    const bool camera = node->GetNodeType() == FL_NODE_DEVICE && static_cast<CFLDevice*>(node)->IsCamera();
    if (node->GetNodeType() == FL_NODE_CHANNEL || camera)
        SearchRecords(0);
}

void CVideoDownloadDlg::OnTreeInfoTip(NMHDR* notify, LRESULT* result)
{
    ShowPlaybackTreeInfoTip(tree, notify, result);
}

LRESULT CVideoDownloadDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    // Filling comes before the index, because the index stores the handles of the tree's items and
    // those of the old content are no longer valid.
    FillPlaybackTree(tree, kDownloadTreeKinds, kDownloadStreamMask);
    RebuildSearchIndex();
    return 0;
}

LRESULT CVideoDownloadDlg::OnDeviceStateText(WPARAM wParam, LPARAM)
{
    RefreshPlaybackTreeDevice(tree, kDownloadTreeKinds, kDownloadStreamMask, reinterpret_cast<const char*>(wParam));
    return 0;
}

LRESULT CVideoDownloadDlg::OnChannelIconsRefresh(WPARAM, LPARAM)
{
    RefreshPlaybackTreeIcons(tree, kDownloadStreamMask);
    return 0;
}

// Finds the device by its id, depth first in tree order, and selects the item of the channel below
// it. When the cache does not know the channel or the tree has no item for it, the device itself
// is selected; an unknown device leaves the selection as it was.
void CVideoDownloadDlg::SelectTreeChannel(const char* deviceId, int channel)
{
    if (deviceId == nullptr || *deviceId == '\0' || channel < 0 || tree.GetSafeHwnd() == nullptr)
        return;
    // Device ids sit in fixed fields that may be full without a closing null, so the length is
    // bounded on both sides of the comparison.
    const std::string wanted(deviceId, strnlen(deviceId, 32));
    HTREEITEM found = nullptr;
    CFLDevice* device = nullptr;
    std::vector<HTREEITEM> pending;
    for (HTREEITEM root = tree.GetRootItem(); root != nullptr; root = tree.GetNextSiblingItem(root))
        pending.push_back(root);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty() && found == nullptr) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        auto* node = reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item));
        if (node != nullptr && node->GetNodeType() == FL_NODE_DEVICE) {
            auto* candidate = static_cast<CFLDevice*>(node);
            if (std::string(candidate->deviceId, strnlen(candidate->deviceId, sizeof candidate->deviceId)) == wanted) {
                found = item;
                device = candidate;
                break;
            }
        }
        std::vector<HTREEITEM> children;
        for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    if (found == nullptr)
        return;
    COrganizationCache* cache = host.OrganizationCache();
    if (cache != nullptr && cache->FindDeviceChannel(device, channel) != nullptr) {
        for (HTREEITEM child = tree.GetChildItem(found); child != nullptr; child = tree.GetNextSiblingItem(child)) {
            auto* node = reinterpret_cast<CFLXmlNode*>(tree.GetItemData(child));
            if (node != nullptr && node->GetNodeType() == FL_NODE_CHANNEL &&
                static_cast<CFLChannel*>(node)->number == channel) {
                found = child;
                break;
            }
        }
    }
    tree.SelectItem(found);
    tree.SelectSetFirstVisible(found);
}

// ---------------------------------------------------------------------------------------------
// Record search

int CVideoDownloadDlg::SelectedSource()
{
    const int row = sourceCombo.GetSafeHwnd() != nullptr ? sourceCombo.GetCurSel() : -1;
    return row >= 0 && row < static_cast<int>(std::size(kSourceOfRow)) ? kSourceOfRow[row] : -1;
}

int CVideoDownloadDlg::SelectedRecordType()
{
    const int row = typeCombo.GetSafeHwnd() != nullptr ? typeCombo.GetCurSel() : -1;
    return row >= 0 && row < static_cast<int>(std::size(kRecordTypeOfRow)) ? kRecordTypeOfRow[row] : -1;
}

std::int64_t CVideoDownloadDlg::CalendarDayAt(int hour, int minute, int second)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // The bar and the records supply clock times and the calendar supplies the day, so times built
    // here can be compared with each other.
    calendar.GetDate(year, month, day);
    return LocalDateTime(year, month, day, hour, minute, second);
}

// Sends one record search for the selected camera or channel: the whole calendar day when range is
// 0, otherwise the stretch between the time bar's committed and current times. Returns 1 when a
// request went out and -1 when not. The answer comes back later through OnSearchRecordsReply.
int CVideoDownloadDlg::SearchRecords(int range)
{
    // Set first, so that an early return does not leave the page waiting for a reply; it drops to
    // 0 after the request is posted.
    searchDone = 1;
    HTREEITEM item = tree.GetSafeHwnd() != nullptr ? tree.GetSelectedItem() : nullptr;
    if (item == nullptr) {
        ShowNumberedTip(20);
        return -1;
    }
    auto* node = reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item));
    if (node == nullptr)
        return -1;
    const int source = SelectedSource();
    const int recordType = SelectedRecordType();
    if (source < 0 || recordType < 0)
        return -1;
    // Results of the last search leave the list and the queue, while queued and running files are
    // kept and get their rows back from RefillFileList.
    fileList.ClearCellData();
    fileList.DeleteAllRows();
    RemoveIdleDownloadItems(queue);

    const TimeOfDay now = timeBar.current;
    const std::int64_t t0 = CalendarDayAt(now.hour, now.minute, now.second);
    RecordSearchRequest request;
    request.days = DaysSince2000(t0);
    if (range) {
        const std::int64_t t1 =
            CalendarDayAt(timeBar.committed.hour, timeBar.committed.minute, timeBar.committed.second);
        // A drag can go either way: from 10:00 back to 09:30 still asks for 09:30 to 10:00.
        request.begin = std::min(t0, t1);
        request.end = std::max(t0, t1);
    } else {
        request.begin = CalendarDayAt(0, 0, 0);
        request.end = CalendarDayAt(23, 59, 59);
    }
    const CFLDevice* device = nullptr;
    int channel = 0;
    // The request names a device and a channel of it. A camera stands for itself with channel 0; a
    // channel item takes the id from its parent, which must be a device. Other nodes leave device
    // null and end in tip 20.
    if (node->GetNodeType() == FL_NODE_DEVICE && static_cast<CFLDevice*>(node)->IsCamera()) {
        device = static_cast<CFLDevice*>(node);
    } else if (node->GetNodeType() == FL_NODE_CHANNEL && node->parent != nullptr &&
               node->parent->GetNodeType() == FL_NODE_DEVICE) {
        device = static_cast<CFLDevice*>(node->parent);
        channel = static_cast<CFLChannel*>(node)->number;
    }
    if (device == nullptr) {
        ShowNumberedTip(20);
        return -1;
    }
    // The newest id marks the search whose records the page still wants; OnSearchRecordsReply
    // drops good replies that carry an older one.
    lastRequestId = NextRequestId();
    request.requestId = lastRequestId;
    request.requester = kRequesterDownload;
    request.recordType = recordType;
    request.source = source;
    request.channel = channel;
    request.deviceId = std::string(device->deviceId, strnlen(device->deviceId, sizeof device->deviceId));
    host.PostLogicCommand(BuildRecordSearch(request));
    searchDone = 0;
    return 1;
}

// Takes the replies of a search in turn. One with records merges them into the queue and leaves
// searchDone at 0; one without records closes the search and, if the queue holds items, fills the
// list. Both then bring the bar, the timeline and the selection up to date.
void CVideoDownloadDlg::OnSearchRecordsReply(LogicCommand& record)
{
    // Another page's reply leaves this page's search and that page's items alone.
    if (RecordSearchRequester(record) != kRequesterDownload)
        return;
    const RecordSearchReply reply = TakeRecordSearchReply(record);
    // A page closed while its search ran has emptied its queue, and the late records must not fill
    // it again.
    if (!activated) {
        searchDone = 1;
        return;
    }
    if (reply.result != 0) {
        searchDone = 1;
        const std::wstring text = host.DownloadResultTipText(LOGIC_CMD_QUERY_RECORDS, reply.result);
        if (!text.empty())
            ShowTip(255, text);
    } else if (reply.requestId != lastRequestId) {
        return;
    } else if (reply.count > 0) {
        MergeSearchRecords(queue, reply.channel, reply.deviceId.c_str(), reply.items,
                           static_cast<std::uint32_t>(reply.begin),
                           [] { return static_cast<std::uint32_t>(NextRequestId()); });
        queue.searchDay = reply.days;
    } else {
        searchDone = 1;
        // Files still queued or running from an earlier search count here as well, so with them
        // the list is refilled even if this search found nothing.
        if (queue.items.empty()) {
            ShowNumberedTip(22);
        } else {
            ShowNumberedTip(26);
            RefillFileList();
        }
    }
    std::int64_t first = 0;
    if (GetFirstDownloadItemTime(queue, first) == 1) {
        MoveTimeBarTo(first);
    } else {
        timeBar.SetHourMinute(0, 0);
        timeBar.SetMinuteSecond(0, 0);
    }
    ReadTimesFromPickers();
    // The order matters: ShowRowAtTime clears the selection, SelectRowsInRange adds to it, and
    // SelectRowOfPlaybackPage at the end replaces it with a single row when the list has any.
    ShowRowAtTime(endTime);
    SelectRowsInRange(startTime, endTime);
    RefreshTimeline();
    SelectRowOfPlaybackPage();
}

void CVideoDownloadDlg::MoveTimeBarTo(std::int64_t time)
{
    std::tm local{};
    if (!LocalFields(time, local))
        return;
    if (local.tm_hour <= 23)
        timeBar.SetHourMinute(local.tm_hour, local.tm_min);
    if (local.tm_min <= 59)
        timeBar.SetMinuteSecond(local.tm_min, local.tm_sec);
}

void CVideoDownloadDlg::RefreshTimeline()
{
    // The whole day is built anew from the queue instead of being patched, so a call after a
    // change to the items, even after emptying them, brings the bar into line.
    DayTimeline timeline{};
    BuildDownloadDayTimeline(queue, timeline);
    timeBar.SetRecordTypes(kDayMinutes, timeline.data());
}

void CVideoDownloadDlg::SelectRowOfPlaybackPage()
{
    const int rows = fileList.GetSafeHwnd() != nullptr ? fileList.GetItemCount() : 0;
    if (rows == 0)
        return;
    const int wanted = playbackPage != nullptr ? playbackPage->GetSelectedListRow() : -1;
    // The same row number as on the playback page is taken, provided this list has that many rows.
    // Without a playback page or a fitting row the first row is selected and the list does not
    // scroll.
    const bool scroll = wanted >= 0 && wanted < rows;
    const int chosen = scroll ? wanted : 0;
    for (int row = 0; row < rows; ++row)
        fileList.SetItemState(row, row == chosen ? LVIS_SELECTED : 0, LVIS_SELECTED);
    if (scroll) {
        CRect rowRect;
        if (rows > 1 && fileList.GetItemRect(1, rowRect, LVIR_BOUNDS)) {
            // Scroll counts pixels, so the rows between the top one and the chosen one are
            // multiplied by a row's height: top row 2, chosen row 12 and a height of 20 scroll by
            // 200. A negative distance scrolls back up.
            const int distance = chosen - fileList.GetTopIndex();
            fileList.Scroll(CSize(0, rowRect.Height() * distance));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The file list

void CVideoDownloadDlg::ClearFileList()
{
    if (fileList.GetSafeHwnd() == nullptr)
        return;
    fileList.ClearCellData();
    fileList.DeleteAllRows();
}

// Fills the columns that come from the record; the running number, the status and the progress
// cell are set by RefillFileList. The key goes into the row's item data, and later commands find
// the queue item by it, since row numbers can change with a refill.
void CVideoDownloadDlg::WriteRowColumns(int row, const tagDownloadItem& item)
{
    auto translate = [this](const wchar_t* key) { return T(key); };
    const tagRecordFile& record = item.recordFile;
    std::wstring deviceName;
    if (COrganizationCache* cache = host.OrganizationCache())
        if (CFLDevice* device = cache->FindDevice(item.deviceId))
            deviceName = Utf8ToWide(std::string_view(device->name, strnlen(device->name, sizeof device->name)));
    fileList.SetItemText(row, 1, deviceName.c_str());
    // Channels are counted from 0 inside and shown from 1: channel 0 appears as 1.
    fileList.SetItemText(row, 2, std::to_wstring(item.channel + 1).c_str());
    fileList.SetItemText(row, 3, ClockText(RecordBegin(record)).c_str());
    fileList.SetItemText(row, 4, ClockText(RecordEnd(record)).c_str());
    fileList.SetItemText(row, 5, SourceListText(record.source, translate).c_str());
    fileList.SetItemText(row, 6, RecordTypeListText(record.recordType, translate).c_str());
    fileList.SetItemText(row, 7, std::to_wstring(record.fileLength).c_str());
    fileList.SetItemData(row, static_cast<DWORD_PTR>(item.key));
}

void CVideoDownloadDlg::RefillFileList()
{
    if (fileList.GetSafeHwnd() == nullptr)
        return;
    // Drawing is off while the rows are replaced, which avoids flicker and a repaint for every
    // inserted row; the Invalidate at the end shows the result.
    fileList.SendMessage(WM_SETREDRAW, FALSE, 0);
    ClearFileList();
    int row = 0;
    // Queued and running files first, so that they stay in sight above a new search's files.
    for (int pass = 0; pass < 2; ++pass)
        for (const tagDownloadItem& item : queue.items) {
            const bool pending = item.state == kDownloadQueued || item.state == kDownloadRunning;
            // Pass 0 keeps the pending files and pass 1 the rest, so each item gets exactly one
            // row, and both groups keep the order of the queue.
            if (pending != (pass == 0))
                continue;
            fileList.InsertItem(row, std::to_wstring(row + 1).c_str());
            WriteRowColumns(row, item);
            if (pending) {
                fileList.SetItemText(row, kStatusColumn,
                                     T(item.state == kDownloadQueued ? L"In list" : L"In download").c_str());
                if (item.state == kDownloadRunning)
                    fileList.AddProgressCell(row, std::max(item.recordFile.fileLength, 1));
            }
            ++row;
        }
    fileList.SendMessage(WM_SETREDRAW, TRUE, 0);
    fileList.Invalidate(FALSE);
}

int CVideoDownloadDlg::RowOfKey(std::uint32_t key)
{
    if (fileList.GetSafeHwnd() == nullptr)
        return -1;
    const int rows = fileList.GetItemCount();
    for (int row = 0; row < rows; ++row)
        if (static_cast<std::uint32_t>(fileList.GetItemData(row)) == key)
            return row;
    return -1;
}

void CVideoDownloadDlg::ShowRowAtTime(std::int64_t t)
{
    if (fileList.GetSafeHwnd() == nullptr)
        return;
    tagDownloadItem found;
    // The selection is cleared even when no file is found for the time. A hit is scrolled into
    // view but not selected, which is left to SelectRowsInRange.
    const bool hit = FindDownloadItemAtTime(queue, t, found) == 1;
    const int rows = fileList.GetItemCount();
    for (int row = 0; row < rows; ++row)
        fileList.SetItemState(row, 0, LVIS_SELECTED);
    if (!hit)
        return;
    const int row = RowOfKey(found.key);
    if (row >= 0)
        fileList.EnsureVisible(row, FALSE);
}

// Adds to the selection the files whose clock times overlap the given stretch; it does not clear
// rows selected before. When end lies before start, or one of them cannot be converted, the
// selection stays as it is.
void CVideoDownloadDlg::SelectRowsInRange(std::int64_t start, std::int64_t end)
{
    if (end < start || fileList.GetSafeHwnd() == nullptr)
        return;
    std::tm startDay{};
    std::tm endDay{};
    if (!LocalFields(start, startDay) || !LocalFields(end, endDay))
        return;
    for (const tagDownloadItem& item : queue.items) {
        std::tm begin{};
        std::tm finish{};
        if (!LocalFields(RecordBegin(item.recordFile), begin) || !LocalFields(RecordEnd(item.recordFile), finish))
            continue;
        // A file's begin is put on the day of start and its end on the day of end, so that the
        // clock times decide and not the date.
        const std::int64_t b = LocalDateTime(startDay.tm_year + 1900, startDay.tm_mon + 1, startDay.tm_mday,
                                             begin.tm_hour, begin.tm_min, begin.tm_sec);
        const std::int64_t e = LocalDateTime(endDay.tm_year + 1900, endDay.tm_mon + 1, endDay.tm_mday, finish.tm_hour,
                                             finish.tm_min, finish.tm_sec);
        // Touching is not overlapping: with start at 10:00:00, a file ending at 10:00:00 stays out
        // and one ending at 10:00:01 can be selected.
        if (e > start && b < end) {
            const int row = RowOfKey(item.key);
            if (row >= 0)
                fileList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
}

bool CVideoDownloadDlg::TakeTimesFromSelection()
{
    // Starting from the day's last second as low and its first as high lets the first file replace
    // both. Files of 09:00 to 09:30 and 10:00 to 10:15 give 09:00 to 10:15, the gap included.
    std::int64_t low = CalendarDayAt(23, 59, 59);
    std::int64_t high = CalendarDayAt(0, 0, 0);
    bool any = false;
    for (int row = fileList.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = fileList.GetNextItem(row, LVNI_SELECTED)) {
        tagDownloadItem item;
        if (FindDownloadItem(queue, static_cast<std::uint32_t>(fileList.GetItemData(row)), item) != 1)
            continue;
        std::tm begin{};
        std::tm end{};
        if (!LocalFields(RecordBegin(item.recordFile), begin) || !LocalFields(RecordEnd(item.recordFile), end))
            continue;
        const std::int64_t b = CalendarDayAt(begin.tm_hour, begin.tm_min, begin.tm_sec);
        const std::int64_t e = CalendarDayAt(end.tm_hour, end.tm_min, end.tm_sec);
        low = std::min(low, b);
        high = std::max(high, e);
        any = true;
    }
    if (any) {
        startTime = low;
        endTime = high;
        WriteTimesToPickers();
    }
    return any;
}

bool CVideoDownloadDlg::AnySelectedPending()
{
    if (fileList.GetSafeHwnd() == nullptr)
        return false;
    // One queued or running file is enough, so a mixed selection counts as pending: the menu then
    // offers to end, and the start button does nothing.
    for (int row = fileList.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = fileList.GetNextItem(row, LVNI_SELECTED)) {
        const int state = GetDownloadItemState(queue, static_cast<std::uint32_t>(fileList.GetItemData(row)));
        if (state == kDownloadQueued || state == kDownloadRunning)
            return true;
    }
    return false;
}

LRESULT CVideoDownloadDlg::OnListClickDone(WPARAM, LPARAM)
{
    TakeTimesFromSelection();
    return 0;
}

void CVideoDownloadDlg::OnListRClick(NMHDR* notify, LRESULT* result)
{
    *result = 0;
    const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(notify);
    if (activate->iItem < 0)
        return;
    // The times are taken before the menu opens, because Start Download uses them to pick and
    // narrow the files.
    TakeTimesFromSelection();
    POINT cursor{};
    GetCursorPos(&cursor);
    popupMenu.TrackPopupMenu(0, cursor.x, cursor.y, this);
}

void CVideoDownloadDlg::UpdatePopupItems()
{
    // Everything is greyed first and one command enabled afterwards, so start and end are not on
    // offer together.
    for (int position = 0; position < popupMenu.GetMenuItemCount(); ++position)
        popupMenu.EnableMenuItem(static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
    popupMenu.EnableMenuItem(AnySelectedPending() ? ID_DL_END_DOWNLOAD : ID_DL_START_DOWNLOAD,
                             MF_BYCOMMAND | MF_ENABLED);
}

void CVideoDownloadDlg::OnInitMenuPopup(CMenu* menu, UINT, BOOL system)
{
    // TrackPopupMenu brings this message up before the menu shows; the window's system menu and
    // other popups are left alone.
    if (!system && menu != nullptr && menu->GetSafeHmenu() == popupMenu.GetSafeHmenu())
        UpdatePopupItems();
}

// ---------------------------------------------------------------------------------------------
// Times of the download window

void CVideoDownloadDlg::WriteTimesToPickers()
{
    for (auto [picker, time] : {std::pair{&startPicker, startTime}, std::pair{&endPicker, endTime}}) {
        std::tm local{};
        if (picker->GetSafeHwnd() == nullptr || !LocalFields(time, local))
            continue;
        SYSTEMTIME st{};
        // The whole date goes in although the format shows the time alone, because
        // ReadTimesFromPickers builds the times from the picker's date as well.
        st.wYear = static_cast<WORD>(local.tm_year + 1900);
        st.wMonth = static_cast<WORD>(local.tm_mon + 1);
        st.wDay = static_cast<WORD>(local.tm_mday);
        st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
        st.wHour = static_cast<WORD>(local.tm_hour);
        st.wMinute = static_cast<WORD>(local.tm_min);
        st.wSecond = static_cast<WORD>(local.tm_sec);
        picker->SetTime(&st);
    }
}

void CVideoDownloadDlg::ReadTimesFromPickers()
{
    for (auto [picker, time] : {std::pair{&startPicker, &startTime}, std::pair{&endPicker, &endTime}}) {
        SYSTEMTIME st{};
        if (picker->GetSafeHwnd() == nullptr || picker->GetTime(&st) != GDT_VALID)
            continue;
        *time = LocalDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    }
}

void CVideoDownloadDlg::OnPickerChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    ReadTimesFromPickers();
}

LRESULT CVideoDownloadDlg::OnTimeSectionChanged(WPARAM, LPARAM)
{
    // While a search is running, a change on the bar gives a tip and alters nothing, since the
    // rows it would select are still to come.
    if (!searchDone) {
        ShowNumberedTip(25);
        return 0;
    }
    const TimeOfDay now = timeBar.current;
    const std::int64_t t = CalendarDayAt(now.hour, now.minute, now.second);
    // The checked radio decides which end of the window the bar sets. Both ends then go to the
    // pickers, and the rows are selected anew for the changed window.
    if (startRadio.GetSafeHwnd() != nullptr && startRadio.GetCheck() == BST_CHECKED)
        startTime = t;
    if (endRadio.GetSafeHwnd() != nullptr && endRadio.GetCheck() == BST_CHECKED)
        endTime = t;
    WriteTimesToPickers();
    ShowRowAtTime(t);
    SelectRowsInRange(startTime, endTime);
    return 0;
}

LRESULT CVideoDownloadDlg::OnTimelinePick(WPARAM, LPARAM)
{
    SearchRecords(0);
    return 0;
}

LRESULT CVideoDownloadDlg::OnTimeSectionJump(WPARAM, LPARAM)
{
    SearchRecords(1);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Queuing

bool CVideoDownloadDlg::SetQueued(std::uint32_t key, const std::wstring& savePath)
{
    return SetDownloadItemState(savePath.c_str(), queue, key, kDownloadQueued) == 1;
}

void CVideoDownloadDlg::OnStartDownload()
{
    const std::wstring savePath = GetDefaultSavePath();
    if (savePath.empty())
        return;
    if (savePath.size() >= kSavePathChars) {
        MessageBoxW(GetSafeHwnd(), T(L"Save path is too long, please sure that is less than 255 char!").c_str(),
                    T(L"System Prompt").c_str(), MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    for (int row = fileList.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = fileList.GetNextItem(row, LVNI_SELECTED)) {
        const auto key = static_cast<std::uint32_t>(fileList.GetItemData(row));
        tagDownloadItem item;
        if (FindDownloadItem(queue, key, item) != 1)
            continue;
        // A file that only touches the window has nothing in it to download.
        if (!HasFootageBetween(item.recordFile, startTime, endTime)) {
            // Taking the file out of the selection shows that it was passed over. The walk goes on
            // undisturbed, as GetNextItem continues from the row number, whether or not that row
            // is still selected.
            fileList.SetItemState(row, 0, LVIS_SELECTED);
            continue;
        }
        // The times are narrowed before the file is queued, so that they are in place when
        // StartNextDownload runs after the loop.
        NarrowDownloadItemTimes(queue, key, startTime, endTime);
        fileList.SetItemText(row, 3, ClockText(startTime).c_str());
        fileList.SetItemText(row, 4, ClockText(endTime).c_str());
        SetQueued(key, savePath);
        SetRowStatus(key, kDownloadQueued);
    }
    StartNextDownload(0);
}

void CVideoDownloadDlg::OnEndDownload()
{
    for (int row = fileList.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = fileList.GetNextItem(row, LVNI_SELECTED))
        StopDownload(0, static_cast<std::uint32_t>(fileList.GetItemData(row)));
    // The queue is started again once the selected files are stopped, after the loop, so that none
    // of them gets a turn in between.
    StartNextDownload(0);
}

void CVideoDownloadDlg::OnStartButton()
{
    // The menu greys what does not fit the selection, but a button can be pressed at any time, so
    // it makes the same test itself.
    if (!AnySelectedPending())
        OnStartDownload();
}

void CVideoDownloadDlg::OnEndButton()
{
    if (AnySelectedPending())
        OnEndDownload();
}

void CVideoDownloadDlg::OnListDblClk(NMHDR* notify, LRESULT* result)
{
    *result = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(notify)->iItem;
    if (row < 0 || AnySelectedPending() || fileList.GetSelectedCount() != 1)
        return;
    const std::wstring savePath = GetDefaultSavePath();
    if (savePath.empty())
        return;
    if (savePath.size() >= kSavePathChars) {
        MessageBoxW(GetSafeHwnd(), T(L"Save path is too long, please sure that is less than 255 char!").c_str(),
                    T(L"System Prompt").c_str(), MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    const auto key = static_cast<std::uint32_t>(fileList.GetItemData(row));
    // Unlike OnStartDownload this does not narrow the times to the window: the file is queued with
    // the times it has.
    if (SetQueued(key, savePath))
        SetRowStatus(key, kDownloadQueued);
    StartNextDownload(0);
}

// ---------------------------------------------------------------------------------------------
// Activation and closing

void CVideoDownloadDlg::ResetTimes(int day, int month, int year)
{
    // The calendar is set first because CalendarDayAt reads the day from it. Start and end both
    // become midnight, an empty window until a file, a picker or the bar changes it, and the
    // checked start radio makes the bar set the start first.
    calendar.SetDate(day, month, year);
    startTime = CalendarDayAt(0, 0, 0);
    endTime = startTime;
    MoveTimeBarTo(startTime);
    if (startRadio.GetSafeHwnd() != nullptr)
        startRadio.SetCheck(BST_CHECKED);
    if (endRadio.GetSafeHwnd() != nullptr)
        endRadio.SetCheck(BST_UNCHECKED);
}

void CVideoDownloadDlg::OnActivatePage(const tagPlaybackSelection& selection)
{
    // The first opening sets today's date and leaves the queue alone, and activated keeps a later
    // one from resetting the times. A call for a channel replaces the page's content, so it is
    // heeded only on an open page whose queue is idle; otherwise running transfers would lose
    // their items.
    if (selection.mode == kSelectionFirst && !activated) {
        activated = 1;
        std::tm today{};
        if (LocalFields(PlatformTime(), today))
            ResetTimes(today.tm_mday, today.tm_mon + 1, today.tm_year + 1900);
    } else if (selection.mode == kSelectionChannel && activated && GetDownloadQueueState(queue) == kQueueIdle) {
        EmptyDownloadQueue(queue);
        RefreshTimeline();
        ClearFileList();
        std::tm day{};
        if (LocalFields(selection.time, day))
            ResetTimes(day.tm_mday, day.tm_mon + 1, day.tm_year + 1900);
        // One byte longer than the field and zeroed, so a full id still ends with a null.
        char deviceId[sizeof selection.deviceId + 1] = {};
        std::memcpy(deviceId, selection.deviceId, strnlen(selection.deviceId, sizeof selection.deviceId));
        SelectTreeChannel(deviceId, selection.channel);
        // The search reads the day from the calendar and the device from the tree's selection, so
        // both are set above.
        SearchRecords(0);
    }
    WriteTimesToPickers();
}

void CVideoDownloadDlg::EmptyAll()
{
    EmptyDownloadQueue(queue);
    RefreshTimeline();
    ClearFileList();
    RepaintPending();
}

// Returns 1 when the user chooses to stay and 0 once the page is shut down; without a transfer
// under way it does not ask.
int CVideoDownloadDlg::ConfirmClose()
{
    const int state = GetDownloadQueueState(queue);
    if (state == kQueueDownloading || state == kQueueWaiting) {
        const int answer = MessageBoxW(GetSafeHwnd(), T(L"Are you sure to exit while Recode is downloading?").c_str(),
                                       T(L"System Prompt").c_str(), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
            return 1;
    }
    // From here on late search replies are dropped, and the next first activation sets the page up
    // again.
    activated = 0;
    // Every queued or running file, also one whose row a search emptied meanwhile.
    std::vector<std::uint32_t> pending;
    // The keys are copied out beforehand, because StopDownload works on the same queue and could
    // disturb a loop over its items.
    for (const tagDownloadItem& item : queue.items)
        if (item.state == kDownloadQueued || item.state == kDownloadRunning)
            pending.push_back(item.key);
    for (std::uint32_t key : pending)
        StopDownload(0, key);
    copy.Stop();
    EmptyAll();
    host.StopPageTips(this);
    return 0;
}
