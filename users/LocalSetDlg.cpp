/*
 * Runs a modeless settings dialog: it fills its controls from the host's settings, lets the user
 * edit them over six tabbed pages, and writes them back on save. Open creates the window on first
 * use, reloads the controls from the settings and shows the window centred over a given rectangle.
 * The page table drives the layout, so changing tabs hides one set of child controls and places
 * another in the same window. Saving checks the input, copies it into the host's settings, passes
 * several values on to the host, stores a database record and hides the window. Nothing reaches
 * the settings before that save.
 */
#include "users/LocalSetDlg.h"

#include "LocalSetResources.h"
#include "win/CommonDialogs.h"
#include "win/Controls.h"
#include "win/Profile.h"
#include "win/Utf.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

namespace {

constexpr int kPageCount = 6;
// Equals the zero that aggregate initialisation gives unfilled slots, so short rows and unused
// rows in kPages read as kNone without being written out.
constexpr int kNone = 0;

// One row of a page: its label at the left edge (none for a second line) and the controls after it.
struct PageRow {
    int label;
    // Up to five ids, placed from left to right. ShowPage skips the slots left at kNone.
    int controls[5];
};
struct Page {
    const wchar_t* tab;
    // Distance in pixels from one row to the next. A wrapped line sits 25 lower, so a row of 50
    // has room for a second line.
    int rowHeight;
    // The pages fill at most six of the seven slots, so an empty row is left over to end the loop
    // in ShowPage.
    PageRow rows[7];
};

// The array index is the tab index: OnInitDialog inserts the tabs in this order and ShowPage looks
// the page up by the selected tab. The titles are keys that go through T before they are shown. A
// control missing from these rows and from kFixedControls stays hidden on every page.
constexpr Page kPages[kPageCount] = {
    {L"RecordConfig",
     40,
     {{IDC_LOCAL_RECORD_LABEL, {IDC_LOCAL_RECORD_PATH, IDC_LOCAL_RECORD_BROWSE, IDC_LOCAL_RECORD_DEFAULT}},
      {IDC_LOCAL_DOWNLOAD_LABEL, {IDC_LOCAL_DOWNLOAD_PATH, IDC_LOCAL_DOWNLOAD_BROWSE, IDC_LOCAL_DOWNLOAD_DEFAULT}},
      {IDC_LOCAL_PICTURE_LABEL, {IDC_LOCAL_PICTURE_PATH, IDC_LOCAL_PICTURE_BROWSE, IDC_LOCAL_PICTURE_DEFAULT}},
      {IDC_LOCAL_TALK_LABEL, {IDC_LOCAL_TALK_PATH, IDC_LOCAL_TALK_BROWSE, IDC_LOCAL_TALK_DEFAULT}},
      {IDC_LOCAL_RECORD_TIME_LABEL, {IDC_LOCAL_RECORD_TIME, IDC_LOCAL_RECORD_TIME_UNIT}},
      {IDC_LOCAL_TALK_RECORD_LABEL, {IDC_LOCAL_TALK_RECORD}}}},
    {L"DisplayConfig",
     40,
     {{IDC_LOCAL_TOOLBAR_LABEL, {IDC_LOCAL_TOOLBAR}},
      {IDC_LOCAL_DEVICE_NAMES_LABEL, {IDC_LOCAL_DEVICE_NAMES}},
      {IDC_LOCAL_MAP_SHOW_LABEL, {IDC_LOCAL_FULL_SHOW}},
      {IDC_LOCAL_LOG_COUNT_LABEL, {IDC_LOCAL_LOG_COUNT, IDC_LOCAL_LOG_COUNT_UNIT}},
      {IDC_LOCAL_PROTOCOL_NOW, {}},
      {IDC_LOCAL_PROTOCOL_LABEL, {IDC_LOCAL_PROTOCOL}}}},
    {L"SystemConfig",
     40,
     {{IDC_LOCAL_START_SCREEN_LABEL, {IDC_LOCAL_START_SCREEN}},
      {IDC_LOCAL_TREE_LEVEL_LABEL, {IDC_LOCAL_TREE_LEVEL, IDC_LOCAL_TREE_LEVEL_INFO}},
      {IDC_LOCAL_PAGES_LABEL,
       {IDC_LOCAL_MANAGE_PAGE_LABEL, IDC_LOCAL_MANAGE_PAGE, IDC_LOCAL_PLAYBACK_PAGE_LABEL, IDC_LOCAL_PLAYBACK_PAGE}},
      {kNone, {IDC_LOCAL_MAP_PAGE_LABEL, IDC_LOCAL_MAP_PAGE, IDC_LOCAL_ALARM_PAGE_LABEL, IDC_LOCAL_ALARM_PAGE}},
      {IDC_LOCAL_AUTO_TASK_LABEL, {IDC_LOCAL_AUTO_TASK}},
      {IDC_LOCAL_SYSTEM_STYLE_LABEL, {IDC_LOCAL_START_FULL_SCREEN, IDC_LOCAL_START_UP}}}},
    {L"Others",
     40,
     {{IDC_LOCAL_PLAYBACK_BEFORE_LABEL, {IDC_LOCAL_PLAYBACK_BEFORE, IDC_LOCAL_PLAYBACK_BEFORE_UNIT}},
      {IDC_LOCAL_INTERVAL_LABEL, {IDC_LOCAL_INTERVAL, IDC_LOCAL_INTERVAL_UNIT}},
      {IDC_LOCAL_BOUND_LABEL, {IDC_LOCAL_BOUND, IDC_LOCAL_BOUND_UNIT}},
      {IDC_LOCAL_STATE_LABEL, {IDC_LOCAL_STATE_RECORD, IDC_LOCAL_STATE_RECORD + 1}},
      {kNone, {IDC_LOCAL_STATE_RECORD + 2, IDC_LOCAL_STATE_RECORD + 3, IDC_LOCAL_STATE_RECORD + 4}},
      {IDC_LOCAL_LANGUAGE_LABEL, {IDC_LOCAL_LANGUAGE}}}},
    {L"ScreenOut",
     50,
     {{IDC_LOCAL_OSD_BACK_LABEL, {IDC_LOCAL_OSD_BACK}},
      {IDC_LOCAL_OSD_TEXT_LABEL, {IDC_LOCAL_OSD_TEXT}},
      {IDC_LOCAL_OSD_SIZE_LABEL, {IDC_LOCAL_OSD_SIZE, IDC_LOCAL_OSD_SIZE + 1, IDC_LOCAL_OSD_SIZE + 2}},
      {IDC_LOCAL_OSD_POSITION_LABEL,
       {IDC_LOCAL_OSD_POSITION, IDC_LOCAL_OSD_POSITION + 1, IDC_LOCAL_OSD_POSITION + 2, IDC_LOCAL_OSD_POSITION + 3,
        IDC_LOCAL_OSD_POSITION + 4}},
      {IDC_LOCAL_OSD_ENABLE_LABEL, {IDC_LOCAL_OSD_ENABLE, IDC_LOCAL_OSD_ENABLE + 1}}}},
    {L"About", 40, {{IDC_LOCAL_VERSION, {}}}},
};

// Controls that stay where they are whatever the page.
constexpr int kFixedControls[] = {IDC_LOCAL_TAB, IDC_LOCAL_SAVE, IDC_LOCAL_CANCEL, IDC_LOCAL_RETURN};
// Controls whose texts are kept as typed or listed.
bool KeepsItsText(const wchar_t* className)
{
    // Class names are compared without regard to case. OnInitDialog leaves such controls out of
    // its translation pass.
    return _wcsicmp(className, L"Edit") == 0 || _wcsicmp(className, L"ComboBox") == 0;
}

constexpr const wchar_t* kVersion = L"Client_V1.33.T.20140321";
// Kept in ascending order. LoadSettings offers the counts up to a limit; a limit of 16 gives the
// eight entries from 1 to 16.
constexpr int kSplitCounts[] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64, 100};
// The position is the stored transport mode: 0 for AutoDetect, 1 for UDP, 2 for TCP. Reordering
// the entries would change the meaning of saved settings.
constexpr const wchar_t* kProtocols[] = {L"AutoDetect", L"UDP", L"TCP"};
// The position plus one is the language id, so Chinese is 1 and English is 2. Add new languages at
// the end, or existing ids shift.
constexpr const wchar_t* kLanguages[] = {
    L"Chinese",    L"English", L"Italian", L"Turkish", L"spanish", L"Chinese_Traditional",
    L"Portuguese", L"Poland",  L"Russian", L"korea"};
// In the order of the settings' monitors array: the list at index 2 shows and saves monitors[2].
constexpr int kPageLists[4] = {IDC_LOCAL_MANAGE_PAGE, IDC_LOCAL_PLAYBACK_PAGE, IDC_LOCAL_MAP_PAGE,
                               IDC_LOCAL_ALARM_PAGE};
constexpr const wchar_t* kBaudRates[] = {L"110",   L"300",   L"600",    L"1200",   L"2400",
                                         L"4800",  L"9600",  L"14400",  L"19200",  L"38400",
                                         L"56000", L"57600", L"115200", L"128000", L"256000"};
// Parity is stored as the position in this list, for example 2 for EVEN, unlike the baud rate,
// which is stored as the number itself.
constexpr const wchar_t* kParities[] = {L"NONE", L"ODD", L"EVEN", L"MARK", L"SPACE"};
// Stored as the number shown: choosing 8 saves 8, not its position.
constexpr const wchar_t* kByteSizes[] = {L"6", L"7", L"8"};
// Stored as the position, since 1.5 has no integer form: 0 means 1, 1 means 1.5 and 2 means 2.
constexpr const wchar_t* kStopBits[] = {L"1", L"1.5", L"2"};
// The longest folder a record field holds, in bytes of its 8-bit text.
constexpr std::size_t kFolderFieldBytes = 511;
// Checked along with kFolderFieldBytes because neither limit implies the other: 200 Chinese
// characters pass this one but take 600 bytes in UTF-8.
constexpr int kMaxFolderCharacters = 255;

// Empty text counts as all digits, which lets DigitValue return 0 for it. Non-ASCII digits fail,
// because the bytes of a multi-byte UTF-8 character all lie outside '0' to '9'.
bool AllDigits(const CString& text)
{
    const std::string narrow = WideToUtf8(text.GetString());
    return std::all_of(narrow.begin(), narrow.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a text of digits (empty: 0); none when a character is no digit or the value does not
// fit in 32 bits.
std::optional<int> DigitValue(const CString& text)
{
    if (!AllDigits(text))
        return std::nullopt;
    // Wider than the result, so a step can pass INT_MAX before the test sees it. The value is at
    // most INT_MAX before each step, so ten times that plus 9 still fits; 2147483648 is refused on
    // its last digit.
    long long value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

// Turns unusable text into 0, so it can't tell bad input from a real zero. CheckInput therefore
// uses DigitValue, and CommitLocalConfig uses this on text that has already passed.
int IntegerOf(const CString& text)
{
    return DigitValue(text).value_or(0);
}

CString DecimalText(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLocalSetDlg, CDialog)
ON_WM_CLOSE()
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
ON_BN_CLICKED(IDC_LOCAL_SAVE, &CLocalSetDlg::OnSave)
ON_BN_CLICKED(IDC_LOCAL_CANCEL, &CLocalSetDlg::OnCancel)
ON_BN_CLICKED(IDC_LOCAL_RETURN, &CLocalSetDlg::OnRestoreDefaults)
ON_BN_CLICKED(IDC_LOCAL_RECORD_BROWSE, &CLocalSetDlg::OnBrowseRecordPath)
ON_BN_CLICKED(IDC_LOCAL_PICTURE_BROWSE, &CLocalSetDlg::OnBrowsePicturePath)
ON_BN_CLICKED(IDC_LOCAL_TALK_BROWSE, &CLocalSetDlg::OnBrowseTalkPath)
ON_BN_CLICKED(IDC_LOCAL_DOWNLOAD_BROWSE, &CLocalSetDlg::OnBrowseDownloadPath)
ON_BN_CLICKED(IDC_LOCAL_RECORD_DEFAULT, &CLocalSetDlg::OnDefaultRecordPath)
ON_BN_CLICKED(IDC_LOCAL_PICTURE_DEFAULT, &CLocalSetDlg::OnDefaultPicturePath)
ON_BN_CLICKED(IDC_LOCAL_TALK_DEFAULT, &CLocalSetDlg::OnDefaultTalkPath)
ON_BN_CLICKED(IDC_LOCAL_DOWNLOAD_DEFAULT, &CLocalSetDlg::OnDefaultDownloadPath)
ON_BN_CLICKED(IDC_LOCAL_OSD_BACK, &CLocalSetDlg::OnPickOsdBackColor)
ON_BN_CLICKED(IDC_LOCAL_OSD_TEXT, &CLocalSetDlg::OnPickOsdTextColor)
ON_NOTIFY(TCN_SELCHANGE, IDC_LOCAL_TAB, &CLocalSetDlg::OnTabChange)
END_MESSAGE_MAP()

CLocalSetDlg::CLocalSetDlg(ILocalSetHost& host) : host(host)
{
    // Both brushes exist before any window does, so OnCtlColor has one to return from the first
    // paint on. SetColors replaces them later.
    backBrush.CreateSolidBrush(backColor);
    textBrush.CreateSolidBrush(textColor);
}

CLocalSetDlg::~CLocalSetDlg()
{
    // The window goes while this object's brushes and handlers are still alive, since destroying
    // it can still send messages here.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CLocalSetDlg::Create(CWnd* owner)
{
    RegisterLocalSetResources();
    return CDialog::Create(IDD_LOCAL_SET_DIALOG, owner);
}

// The window is created once and then reused, because saving, cancelling and closing just hide it.
// If creation fails, nothing is shown and the call simply returns.
void CLocalSetDlg::Open(CWnd* owner, const RECT& over)
{
    if (GetSafeHwnd() == nullptr && !Create(owner))
        return;
    // Reloading on each opening drops edits left in the controls by an earlier cancel.
    LoadSettings();
    constexpr int kWidth = 508;
    constexpr int kHeight = 370;
    // Centres on the rectangle: for one from 0 to 1920 across, x is (1920 - 508) / 2 = 706. A
    // rectangle narrower than the dialog gives a start to the left of it, such as -54 for a width
    // of 400.
    const int x = over.left + ((over.right - over.left) - kWidth) / 2;
    const int y = over.top + ((over.bottom - over.top) - kHeight) / 2;
    SetWindowPos(nullptr, x, y, kWidth, kHeight, SWP_NOZORDER);
    ShowWindow(SW_SHOW);
}

BOOL CLocalSetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(T(L"LocalSet").c_str());
    // Each template text is its own translation key: it is read from the control, passed through T
    // and written back. This must happen once per window, since a second pass would look up texts
    // that are already translated.
    for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        ::GetClassNameW(child, className, static_cast<int>(std::size(className)));
        if (KeepsItsText(className))
            continue;
        // Holds 255 characters and the terminator; a longer caption would be cut before its
        // lookup.
        wchar_t text[256] = {};
        ::GetWindowTextW(child, text, static_cast<int>(std::size(text)));
        if (text[0] != L'\0')
            ::SetWindowTextW(child, T(text).c_str());
    }
    // Set after the translation loop, so the version string is not taken for a key.
    SetControlText(IDC_LOCAL_VERSION, kVersion);
    HWND tab = ::GetDlgItem(GetSafeHwnd(), IDC_LOCAL_TAB);
    for (int page = 0; page < kPageCount; ++page) {
        const std::wstring text = T(kPages[page].tab);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The structure wants a non-const pointer although inserting a tab just reads the text.
        // The string has to live until the message returns.
        item.pszText = const_cast<LPWSTR>(text.c_str());
        ::SendMessageW(tab, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(86, 39));
    ::SendMessageW(tab, TCM_SETCURSEL, 0, 0);
    // Comes after the tabs are in place, because it ends by showing the page of the selected tab.
    LoadSettings();
    return TRUE;
}

int CLocalSetDlg::CurrentPage() const
{
    const int page = static_cast<int>(::SendMessageW(::GetDlgItem(GetSafeHwnd(), IDC_LOCAL_TAB), TCM_GETCURSEL, 0, 0));
    // The tab control answers -1 when no tab is selected; the first page then stands in.
    return page < 0 ? 0 : page;
}

// Hides every child outside kFixedControls, then places and shows the controls of the given page
// row by row. It can be called again for the same page, as positions are computed from scratch. A
// page number out of range leaves just the fixed controls visible.
void CLocalSetDlg::ShowPage(int page)
{
    HWND self = GetSafeHwnd();
    for (HWND child = ::GetWindow(self, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (std::find(std::begin(kFixedControls), std::end(kFixedControls), id) == std::end(kFixedControls))
            ::ShowWindow(child, SW_HIDE);
    }
    if (page < 0 || page >= kPageCount)
        return;
    constexpr int kLabelX = 10;
    constexpr int kFirstControlX = 150;
    constexpr int kFirstRowY = 61;
    constexpr int kRaised = 3;
    // A row of choices wider than the page goes on below its first line, within the row.
    constexpr int kWrappedLine = 25;
    RECT client{};
    ::GetClientRect(self, &client);
    // Leaves the same margin on the right as kLabelX gives on the left.
    const int right = client.right - kLabelX;
    const Page& shown = kPages[page];
    int y = kFirstRowY;
    for (const PageRow& row : shown.rows) {
        // The first wholly empty row ends the page. Both tests are needed: a row without a label
        // but with controls continues the row above, as on the SystemConfig page.
        if (row.label == kNone && row.controls[0] == kNone)
            break;
        if (HWND label = ::GetDlgItem(self, row.label)) {
            ::SetWindowPos(label, nullptr, kLabelX, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::ShowWindow(label, SW_SHOW);
        }
        int x = kFirstControlX;
        // Tracks the wrapped line apart from y, so the label stays level with the first line and
        // the next row starts a fixed distance below this one.
        int line = y;
        for (int id : row.controls) {
            HWND control = id == kNone ? nullptr : ::GetDlgItem(self, id);
            if (control == nullptr)
                continue;
            // Must come before measuring, since the new width decides both the wrapping and where
            // the next control starts.
            FitChoiceToText(control);
            RECT rect{};
            ::GetWindowRect(control, &rect);
            // With right at 480, a control 100 wide at x 400 would end at 500, so it moves to x
            // 150, 25 lower. The first control on a line never wraps, however wide it is, or it
            // would leave an empty line behind.
            if (x > kFirstControlX && x + (rect.right - rect.left) > right) {
                x = kFirstControlX;
                line += kWrappedLine;
            }
            ::SetWindowPos(control, nullptr, x, line - kRaised, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::ShowWindow(control, SW_SHOW);
            wchar_t className[16] = {};
            ::GetClassNameW(control, className, static_cast<int>(std::size(className)));
            // A label names the control after it, so it stands close to it.
            x += (rect.right - rect.left) + (_wcsicmp(className, L"Static") == 0 ? 2 : 10);
        }
        y += shown.rowHeight;
    }
}

// A radio button or check box as wide as its box and its words, in whatever language, and never
// narrower than its template made it.
void CLocalSetDlg::FitChoiceToText(HWND control)
{
    // Button types are values in the low bits and not separate flags, so they are masked out and
    // compared whole.
    const LONG type = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (type != BS_AUTORADIOBUTTON && type != BS_RADIOBUTTON && type != BS_AUTOCHECKBOX && type != BS_CHECKBOX)
        return;
    constexpr int kBoxAndGap = 22;
    wchar_t text[128] = {};
    ::GetWindowTextW(control, text, static_cast<int>(std::size(text)));
    HDC dc = ::GetDC(control);
    // A fresh device context has the system font selected, so the control's own font has to go in
    // for the measurement to match what is drawn. The old font goes back before the context is
    // released.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    RECT rect{};
    ::GetWindowRect(control, &rect);
    // Words 90 pixels wide need 112. A control 100 wide grows to 112, while one 120 wide stays, so
    // repeated calls do not keep changing the size.
    const int width = extent.cx + kBoxAndGap;
    if (width > rect.right - rect.left)
        ::SetWindowPos(control, nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

void CLocalSetDlg::OnTabChange(NMHDR*, LRESULT* result)
{
    // This notification arrives after the selection has moved, so CurrentPage already gives the
    // new tab.
    ShowPage(CurrentPage());
    *result = 0;
}

// Builds the text that marks a folder as the default, with the real folder in brackets.
// FolderFromEdit recognises it by building the same text again, so both directions have to use
// this method.
CString CLocalSetDlg::DefaultFolderText(const CString& folder)
{
    return CString(T(L"DefaulPath").c_str()) + L"(" + folder + L")";
}

// Gives empty text when the dialog has no such control.
CString CLocalSetDlg::ControlText(int id)
{
    CString text;
    if (CWnd* control = GetDlgItem(id))
        control->GetWindowText(text);
    return text;
}

void CLocalSetDlg::SetControlText(int id, const CString& text)
{
    ::SetDlgItemTextW(GetSafeHwnd(), id, text);
}

bool CLocalSetDlg::Checked(int id)
{
    return ::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED;
}

void CLocalSetDlg::SetChecked(int id, bool checked)
{
    ::CheckDlgButton(GetSafeHwnd(), id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// The result is -1 when nothing is selected. Callers either test for a negative value or fold it
// into their own default.
int CLocalSetDlg::Selection(int id)
{
    return static_cast<int>(::SendDlgItemMessageW(GetSafeHwnd(), id, CB_GETCURSEL, 0, 0));
}

namespace {

// Also clears the selection. The lists are refilled on each load, so without this their entries
// would double.
void ResetList(HWND dialog, int id)
{
    ::SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
}

// Attaches the data at the index the combo box reports, which in a sorted list need not be the
// last one. A negative index means the entry was not added, and it is passed back to the caller.
int AddEntry(HWND dialog, int id, const std::wstring& text, LPARAM data = 0)
{
    const int index =
        static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (index >= 0)
        ::SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, index, data);
    return index;
}

// An index of -1 clears the selection.
void Select(HWND dialog, int id, int index)
{
    ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
}

// Selects the entry of exactly that text; no selection when there is none.
void SelectText(HWND dialog, int id, const CString& text)
{
    // Starting at -1 searches the whole list from the top. The match covers the full text but
    // ignores case.
    const LRESULT index = ::SendDlgItemMessageW(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text.GetString()));
    Select(dialog, id, index == CB_ERR ? -1 : static_cast<int>(index));
}

LPARAM EntryData(HWND dialog, int id, int index)
{
    return ::SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, index, 0);
}

CString EntryText(HWND dialog, int id, int index)
{
    // The length leaves out the terminator, hence the extra character in the buffer. An invalid
    // index gives a negative length and an empty entry gives 0; both return empty text.
    const LRESULT length = ::SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, index, 0);
    if (length <= 0)
        return CString();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    return CString(text.c_str());
}

}  // namespace

// Refills every list and control from the host's settings and does not change the settings. It
// does nothing without a window.
void CLocalSetDlg::LoadSettings()
{
    HWND self = GetSafeHwnd();
    if (self == nullptr)
        return;
    const LocalSettings& s = host.Settings();
    const CString folder(host.ProgramFolder().c_str());
    // A folder equal to the default is shown in its marked form, which FolderFromEdit turns back
    // into the plain folder on save.
    auto showFolder = [&](int id, const CString& value, const CString& defaultFolder) {
        SetControlText(id, value == defaultFolder ? DefaultFolderText(defaultFolder) : value);
    };
    showFolder(IDC_LOCAL_RECORD_PATH, s.recordPath, DefaultRecordFolder(folder));
    showFolder(IDC_LOCAL_DOWNLOAD_PATH, s.downloadPath, DefaultDownloadFolder(folder));
    showFolder(IDC_LOCAL_PICTURE_PATH, s.picturePath, DefaultPictureFolder(folder));
    showFolder(IDC_LOCAL_TALK_PATH, s.talkPath, DefaultTalkFolder(folder));
    SetControlText(IDC_LOCAL_RECORD_TIME, s.recordMinutes);
    // These switches are stored as text, and anything but "0" counts as on, even empty text.
    SetChecked(IDC_LOCAL_TALK_RECORD, s.talkRecord != L"0");
    SetChecked(IDC_LOCAL_TOOLBAR, s.windowToolbar != L"0");
    SetChecked(IDC_LOCAL_DEVICE_NAMES, s.mapDeviceNames != L"0");
    // Stored the other way round: "0" means ticked. CommitLocalConfig writes it with the same
    // inversion.
    SetChecked(IDC_LOCAL_FULL_SHOW, s.mapFullShow == L"0");
    SetControlText(IDC_LOCAL_LOG_COUNT, DecimalText(s.logCount));

    ResetList(self, IDC_LOCAL_PROTOCOL);
    for (const wchar_t* protocol : kProtocols)
        AddEntry(self, IDC_LOCAL_PROTOCOL, T(protocol));
    // Stays -1 when the stored text is not exactly "0", "1" or "2". The list then has no
    // selection, and a save leaves the stored mode alone.
    int protocol = -1;
    for (int i = 0; i < 3; ++i)
        if (s.transportMode == DecimalText(i))
            protocol = i;
    Select(self, IDC_LOCAL_PROTOCOL, protocol);
    // The mode reported by the host, which may differ from the stored choice in the list. For
    // values other than 1 and 2 the label stands alone.
    const int mode = host.GetTransportMode();
    SetControlText(IDC_LOCAL_PROTOCOL_NOW, CString(T(L"Now:").c_str()) + (mode == 1   ? L"UDP"
                                                                          : mode == 2 ? L"TCP"
                                                                                      : L""));

    ResetList(self, IDC_LOCAL_START_SCREEN);
    const int maxScreen = MaxScreenValue(s.maxScreen);
    // Outside 1 to 99 the limit is 100, the largest entry of kSplitCounts, so every count is
    // offered.
    const int largest = (maxScreen >= 1 && maxScreen <= 99) ? FitSplitCount(maxScreen) : 100;
    for (int count : kSplitCounts)
        if (count <= largest)
            AddEntry(self, IDC_LOCAL_START_SCREEN, DecimalText(count).GetString());
    // A stored count above the limit is not in the list and leaves it without a selection.
    SelectText(self, IDC_LOCAL_START_SCREEN, s.startSplitCount);

    SetControlText(IDC_LOCAL_TREE_LEVEL, s.treeLevel.IsEmpty() ? CString(L"0") : s.treeLevel);

    const int monitors = host.MonitorCount();
    for (int list = 0; list < 4; ++list) {
        ResetList(self, kPageLists[list]);
        AddEntry(self, kPageLists[list], T(L"NotConfig"));
        // Entry 0 is NotConfig and entry n is screen n, so a list position can be stored directly
        // as the screen number.
        for (int i = 0; i < monitors; ++i)
            AddEntry(self, kPageLists[list], T(L"Screen") + std::to_wstring(i + 1));
        // A screen that no longer exists falls back to NotConfig: a stored 3 with two monitors
        // selects 0, and the next save stores that 0.
        const int stored = s.monitors[list];
        Select(self, kPageLists[list], stored >= 0 && stored <= monitors ? stored : 0);
    }

    ResetList(self, IDC_LOCAL_AUTO_TASK);
    AddEntry(self, IDC_LOCAL_AUTO_TASK, T(L"NotConfig"), 0);
    int taskSelection = 0;
    for (const LocalSetTask& task : host.MonitorTasks()) {
        const int index = AddEntry(self, IDC_LOCAL_AUTO_TASK, task.name.GetString(), task.id);
        // Both id and name must match, so a task that was renamed, or whose id now belongs to
        // another, is not selected. The first match wins.
        if (taskSelection == 0 && task.id == s.autoTaskIndex && task.name == s.autoTaskName)
            taskSelection = index;
    }
    Select(self, IDC_LOCAL_AUTO_TASK, taskSelection);

    SetChecked(IDC_LOCAL_START_FULL_SCREEN, s.startFullScreen != L"0");
    SetChecked(IDC_LOCAL_START_UP, s.readOnly != L"0");
    // A stored 0 is shown as 10, since CheckInput accepts 1 to 60 here and would refuse the zero
    // on save.
    SetControlText(IDC_LOCAL_PLAYBACK_BEFORE, DecimalText(s.playbackBeforeMinutes == 0 ? 10 : s.playbackBeforeMinutes));
    SetControlText(IDC_LOCAL_INTERVAL, DecimalText(s.timeInterval));
    SetControlText(IDC_LOCAL_BOUND, DecimalText(s.timeBound));
    for (int i = 0; i < 5; ++i)
        SetChecked(IDC_LOCAL_STATE_RECORD + i, s.stateSwitches[i] != 0);

    ResetList(self, IDC_LOCAL_LANGUAGE);
    for (const wchar_t* language : kLanguages)
        AddEntry(self, IDC_LOCAL_LANGUAGE, T(language));
    // Ids start at 1 and list positions at 0. An id of 0 becomes -1, which means no selection.
    Select(self, IDC_LOCAL_LANGUAGE, host.GetLanguageId() - 1);

    // Setting one radio button from code does not clear its neighbours, so all three groups are
    // cleared first. The loop relies on the ids for size, position and enable following one
    // another in that order.
    for (int id = IDC_LOCAL_OSD_SIZE; id <= IDC_LOCAL_OSD_ENABLE + 1; ++id)
        SetChecked(id, false);
    // A value out of range leaves its group without a tick, and firstChecked then keeps the stored
    // value on save.
    if (s.osdTextSize >= 0 && s.osdTextSize < 3)
        SetChecked(IDC_LOCAL_OSD_SIZE + s.osdTextSize, true);
    if (s.osdPosition >= 0 && s.osdPosition < 5)
        SetChecked(IDC_LOCAL_OSD_POSITION + s.osdPosition, true);
    if (s.osdDisabled >= 0 && s.osdDisabled < 2)
        SetChecked(IDC_LOCAL_OSD_ENABLE + s.osdDisabled, true);
    // Discards colours that were picked but not saved the last time the dialog was open.
    SetColors(s.osdBkColor, s.osdTextColor);

    FillSerialLists();
    ShowPage(CurrentPage());
}

void CLocalSetDlg::FillSerialLists()
{
    HWND self = GetSafeHwnd();
    const LocalSettings& s = host.Settings();
    ResetList(self, IDC_LOCAL_SERIAL_PORT);
    std::vector<int> ports;
    // When the ports can't be listed, the list stays empty and a save keeps the stored port.
    if (host.ListSerialPorts(ports)) {
        // The ports found, by their own numbers: a stored port that is not among them stays stored.
        for (int port : ports) {
            const int index = AddEntry(self, IDC_LOCAL_SERIAL_PORT, L"COM" + std::to_wstring(port), port);
            if (port == s.serial[0])
                Select(self, IDC_LOCAL_SERIAL_PORT, index);
        }
    }
    ResetList(self, IDC_LOCAL_SERIAL_BAUD);
    for (const wchar_t* rate : kBaudRates)
        AddEntry(self, IDC_LOCAL_SERIAL_BAUD, rate);
    SelectText(self, IDC_LOCAL_SERIAL_BAUD, DecimalText(s.serial[1]));
    ResetList(self, IDC_LOCAL_SERIAL_PARITY);
    for (const wchar_t* parity : kParities)
        AddEntry(self, IDC_LOCAL_SERIAL_PARITY, T(parity));
    // Parity is kept as a position, so it is range-checked and not searched as text; -1 shows no
    // selection.
    Select(self, IDC_LOCAL_SERIAL_PARITY, s.serial[2] >= 0 && s.serial[2] < 5 ? s.serial[2] : -1);
    ResetList(self, IDC_LOCAL_SERIAL_BYTE_SIZE);
    for (const wchar_t* size : kByteSizes)
        AddEntry(self, IDC_LOCAL_SERIAL_BYTE_SIZE, size);
    SelectText(self, IDC_LOCAL_SERIAL_BYTE_SIZE, DecimalText(s.serial[3]));
    ResetList(self, IDC_LOCAL_SERIAL_STOP_BITS);
    for (const wchar_t* bits : kStopBits)
        AddEntry(self, IDC_LOCAL_SERIAL_STOP_BITS, bits);
    Select(self, IDC_LOCAL_SERIAL_STOP_BITS, s.serial[4] >= 0 && s.serial[4] < 3 ? s.serial[4] : -1);
}

// Keeps the two colours, their brushes and the painted buttons in step, so colour changes should
// go through here. The colours stay in this object until CommitLocalConfig copies them into the
// settings.
void CLocalSetDlg::SetColors(COLORREF background, COLORREF text)
{
    backColor = background;
    textColor = text;
    // Each old brush is deleted before its object takes a new one, or the old handle would be
    // lost.
    backBrush.DeleteObject();
    backBrush.CreateSolidBrush(backColor);
    textBrush.DeleteObject();
    textBrush.CreateSolidBrush(textColor);
    for (int id : {IDC_LOCAL_OSD_BACK, IDC_LOCAL_OSD_TEXT})
        if (CWnd* button = GetDlgItem(id))
            button->Invalidate();
}

void CLocalSetDlg::Warn(const wchar_t* key)
{
    MessageBox(T(key).c_str(), T(L"System Prompt").c_str(), MB_ICONWARNING);
}

// Stops at the first bad field, warns about it and returns false; the settings are not touched.
// Folders are checked first, then numbers, whichever page is showing.
bool CLocalSetDlg::CheckInput()
{
    struct FolderCheck {
        int id;
        const wchar_t* emptyMessage;
    };
    constexpr FolderCheck kFolders[] = {
        {IDC_LOCAL_RECORD_PATH, L"Record Save Path can't be empty!"},
        {IDC_LOCAL_PICTURE_PATH, L"Save PIC Path can't be empty!"},
        {IDC_LOCAL_TALK_PATH, L"Save Talk Path can't be empty!"},
        {IDC_LOCAL_DOWNLOAD_PATH, L"Save Download Path can't be empty!"},
    };
    for (const FolderCheck& check : kFolders) {
        const CString text = ControlText(check.id);
        const wchar_t* message = nullptr;
        if (text.IsEmpty())
            message = check.emptyMessage;
        else if (text.GetLength() > kMaxFolderCharacters || WideToUtf8(text.GetString()).size() > kFolderFieldBytes)
            message = L"Save path is too long, please sure that is less than 255 char!";
        if (message != nullptr) {
            GetDlgItem(check.id)->SetFocus();
            Warn(message);
            return false;
        }
    }

    struct NumberCheck {
        int id;
        // Needed because DigitValue reads empty text as 0, which would pass where 0 is in range.
        // Where this is false, the range decides: an empty record time reads as 0, below 10, and
        // fails, while an empty tree level passes as 0.
        bool emptyFails;
        int low;
        int high;
        const wchar_t* message;
        // When true, the field gets the focus before the message. Otherwise the message comes
        // first, and then the field is focused with all its text selected, ready to be typed over.
        bool focusFirst;
    };
    constexpr NumberCheck kNumbers[] = {
        {IDC_LOCAL_PLAYBACK_BEFORE, true, 1, 60, L"Pleace write int for playback!", true},
        {IDC_LOCAL_INTERVAL, true, 0, INT_MAX, L"Pleace write int for Interval!", true},
        {IDC_LOCAL_BOUND, true, 0, INT_MAX, L"Pleace write int for Bound!", true},
        {IDC_LOCAL_RECORD_TIME, false, 10, 120, L"Pleace write the time between 10m and 120m!", false},
        {IDC_LOCAL_LOG_COUNT, false, 500, 50000, L"Pleace write lognum between 500 and 50000!", false},
        {IDC_LOCAL_TREE_LEVEL, false, 0, 9, L"Pleace write TreeLevel between 0 and 9!", false},
    };
    for (const NumberCheck& check : kNumbers) {
        const CString text = ControlText(check.id);
        const std::optional<int> value = DigitValue(text);
        // The test for a missing value has to precede the range tests that read it. For the record
        // time, "10a" has no value, "5" is below 10 and "130" is above 120, so all three fail.
        const bool fails = (check.emptyFails && text.IsEmpty()) || !value || *value < check.low || *value > check.high;
        if (!fails)
            continue;
        CWnd* edit = GetDlgItem(check.id);
        if (check.focusFirst) {
            edit->SetFocus();
            Warn(check.message);
        } else {
            Warn(check.message);
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
            edit->SendMessage(EM_SCROLLCARET, 0, 0);
        }
        return false;
    }
    return true;
}

void CLocalSetDlg::OnSave()
{
    if (CheckInput())
        CommitLocalConfig();
}

// Reverses the marked form written by DefaultFolderText. Any other text is taken as the path
// itself.
CString CLocalSetDlg::FolderFromEdit(int editId, const CString& defaultFolder)
{
    const CString text = ControlText(editId);
    return text == DefaultFolderText(defaultFolder) ? defaultFolder : text;
}

// Expects input that has passed CheckInput, since IntegerOf would turn bad text into 0 without a
// word. It changes the host's settings in place as it goes, so the new values hold in memory even
// when storing the record fails later.
void CLocalSetDlg::CommitLocalConfig()
{
    HWND self = GetSafeHwnd();
    LocalSettings& s = host.Settings();
    const CString folder(host.ProgramFolder().c_str());
    s.recordPath = FolderFromEdit(IDC_LOCAL_RECORD_PATH, DefaultRecordFolder(folder));
    s.picturePath = FolderFromEdit(IDC_LOCAL_PICTURE_PATH, DefaultPictureFolder(folder));
    s.talkPath = FolderFromEdit(IDC_LOCAL_TALK_PATH, DefaultTalkFolder(folder));
    s.downloadPath = FolderFromEdit(IDC_LOCAL_DOWNLOAD_PATH, DefaultDownloadFolder(folder));

    const int split = Selection(IDC_LOCAL_START_SCREEN);
    // Without a selection "60" is stored. It is not among kSplitCounts, so the list again shows no
    // selection on the next load.
    s.startSplitCount = split < 0 ? CString(L"60") : EntryText(self, IDC_LOCAL_START_SCREEN, split);
    s.recordMinutes = ControlText(IDC_LOCAL_RECORD_TIME);

    // Without a selection there is no mode to hand the library.
    const int protocol = Selection(IDC_LOCAL_PROTOCOL);
    if (protocol >= 0 && protocol < 3) {
        s.transportMode = DecimalText(protocol);
        host.SetTransportMode(protocol);
    }

    // The start-up choice is kept in readOnly. When ticked, the program's name goes into the ini
    // file before StartBootWarden is called with -i; otherwise the call is made with -u.
    if (Checked(IDC_LOCAL_START_UP)) {
        s.readOnly = L"1";
        WritePrivateProfileStringW(L"Startup", L"path", host.ExecutableName().c_str(), L"ssconfig.ini");
        host.StartBootWarden(L"-i");
    } else {
        s.readOnly = L"0";
        host.StartBootWarden(L"-u");
    }
    s.startFullScreen = Checked(IDC_LOCAL_START_FULL_SCREEN) ? L"1" : L"0";
    s.mapDeviceNames = Checked(IDC_LOCAL_DEVICE_NAMES) ? L"1" : L"0";
    host.ShowMapDeviceNames(IntegerOf(s.mapDeviceNames));
    s.mapFullShow = Checked(IDC_LOCAL_FULL_SHOW) ? L"0" : L"1";
    host.SetMapFullShow(IntegerOf(s.mapFullShow));
    s.logCount = IntegerOf(ControlText(IDC_LOCAL_LOG_COUNT));
    s.treeLevel = ControlText(IDC_LOCAL_TREE_LEVEL);

    const int task = Selection(IDC_LOCAL_AUTO_TASK);
    // Position 0 is NotConfig, so it is saved, like no selection at all, as id 0 with an empty
    // name. Id and name are saved together because LoadSettings matches on both.
    s.autoTaskIndex = task > 0 ? static_cast<int>(EntryData(self, IDC_LOCAL_AUTO_TASK, task)) : 0;
    s.autoTaskName = task > 0 ? EntryText(self, IDC_LOCAL_AUTO_TASK, task) : CString();

    s.talkRecord = Checked(IDC_LOCAL_TALK_RECORD) ? L"1" : L"0";
    s.windowToolbar = Checked(IDC_LOCAL_TOOLBAR) ? L"1" : L"0";
    // No selection (-1) is saved as 0, the NotConfig entry.
    for (int list = 0; list < 4; ++list)
        s.monitors[list] = std::max(0, Selection(kPageLists[list]));

    s.playbackBeforeMinutes = IntegerOf(ControlText(IDC_LOCAL_PLAYBACK_BEFORE));
    s.timeInterval = IntegerOf(ControlText(IDC_LOCAL_INTERVAL));
    s.timeBound = IntegerOf(ControlText(IDC_LOCAL_BOUND));
    host.SendIntervalAndBound(s.timeInterval, s.timeBound);

    for (int i = 0; i < 5; ++i)
        s.stateSwitches[i] = static_cast<int>(::IsDlgButtonChecked(self, IDC_LOCAL_STATE_RECORD + i));
    host.ArrangeStateIcons(s.stateSwitches);

    // Stores the offset of the first ticked button in a run of consecutive ids. With none ticked,
    // the value keeps what it held.
    auto firstChecked = [&](int first, int count, int& value) {
        for (int i = 0; i < count; ++i)
            if (Checked(first + i)) {
                value = i;
                return;
            }
    };
    firstChecked(IDC_LOCAL_OSD_SIZE, 3, s.osdTextSize);
    firstChecked(IDC_LOCAL_OSD_POSITION, 5, s.osdPosition);
    firstChecked(IDC_LOCAL_OSD_ENABLE, 2, s.osdDisabled);
    s.osdBkColor = backColor;
    s.osdTextColor = textColor;
    host.ApplyOsdStyle(s.osdTextSize, s.osdPosition, s.osdDisabled, s.osdBkColor, s.osdTextColor);

    // Works on a copy so the new values can be compared with the stored ones. The port keeps its
    // stored number when nothing is selected; baud rate and byte size then become 0, and parity
    // and stop bits become -1.
    int serial[5] = {s.serial[0], s.serial[1], s.serial[2], s.serial[3], s.serial[4]};
    const int port = Selection(IDC_LOCAL_SERIAL_PORT);
    if (port >= 0)
        serial[0] = static_cast<int>(EntryData(self, IDC_LOCAL_SERIAL_PORT, port));
    const int baud = Selection(IDC_LOCAL_SERIAL_BAUD);
    serial[1] = baud >= 0 ? IntegerOf(EntryText(self, IDC_LOCAL_SERIAL_BAUD, baud)) : 0;
    serial[2] = Selection(IDC_LOCAL_SERIAL_PARITY);
    const int byteSize = Selection(IDC_LOCAL_SERIAL_BYTE_SIZE);
    serial[3] = byteSize >= 0 ? IntegerOf(EntryText(self, IDC_LOCAL_SERIAL_BYTE_SIZE, byteSize)) : 0;
    serial[4] = Selection(IDC_LOCAL_SERIAL_STOP_BITS);
    bool serialChanged = false;
    for (int i = 0; i < 5; ++i) {
        // The comparison has to come before the line that overwrites the stored value, or no
        // change would ever be seen.
        serialChanged = serialChanged || serial[i] != s.serial[i];
        s.serial[i] = serial[i];
    }
    // A keyboard that is not in use keeps its port closed, so a save never seizes the port.
    if (serialChanged && s.board != 0)
        host.OpenBoardPort(s.serial[0], s.serial[1], s.serial[2], s.serial[3], s.serial[4]);

    // Read before the new choice is written to the ini file, for the comparison that decides on
    // the restart message.
    const int oldLanguage = host.GetLanguageId();
    const int newLanguage = Selection(IDC_LOCAL_LANGUAGE) + 1;

    // Built once all the settings above are in place, so the record carries the new values.
    tagLocalConfig record;
    BuildLocalConfigRecord(s, record);
    VELA_SQLITE_HANDLE database = host.Database();
    // A result of 0 means success. A missing database counts as a failed write and leads to the
    // same warning.
    const bool stored = database != nullptr && vela_SQLite_AddLocalConfigData(database, &record) == 0;
    if (newLanguage >= 1)
        WritePrivateProfileStringW(L"Interface", L"Solution", DecimalText(newLanguage),
                                   CString(host.ProgramFolder().c_str()) + L"VSoft_Config.ini");
    if (!stored)
        Warn(L"Failed to write file");
    if (newLanguage >= 1 && newLanguage != oldLanguage)
        Warn(L"You must restart software for changing the language!");
    // The dialog hides even after a failed write; the warning is the sign that the record was not
    // stored.
    ShowWindow(SW_HIDE);
}

// Reached when Enter is pressed. It does not call the base class, so after failed input the dialog
// stays open.
void CLocalSetDlg::OnOK()
{
    OnSave();
}

// Hides the window without destroying it and leaves the base class out. Edits stay in the controls
// until the next Open reloads them.
void CLocalSetDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}

void CLocalSetDlg::OnClose()
{
    ShowWindow(SW_HIDE);
}

// Changes the controls and the two picked colours, not the host's settings. The defaults take
// effect on a save, and a cancel drops them.
void CLocalSetDlg::OnRestoreDefaults()
{
    HWND self = GetSafeHwnd();
    const CString folder(host.ProgramFolder().c_str());
    SetControlText(IDC_LOCAL_RECORD_PATH, DefaultFolderText(DefaultRecordFolder(folder)));
    SetControlText(IDC_LOCAL_PICTURE_PATH, DefaultFolderText(DefaultPictureFolder(folder)));
    SetControlText(IDC_LOCAL_TALK_PATH, DefaultFolderText(DefaultTalkFolder(folder)));
    SetControlText(IDC_LOCAL_DOWNLOAD_PATH, DefaultFolderText(DefaultDownloadFolder(folder)));
    SelectText(self, IDC_LOCAL_START_SCREEN, L"4");
    SetControlText(IDC_LOCAL_RECORD_TIME, L"60");
    SetControlText(IDC_LOCAL_LOG_COUNT, L"3000");
    Select(self, IDC_LOCAL_PROTOCOL, 0);
    // Unticking the full-show box means a later save stores "1" for it, because that setting is
    // inverted.
    for (int id : {IDC_LOCAL_DEVICE_NAMES, IDC_LOCAL_START_FULL_SCREEN, IDC_LOCAL_START_UP, IDC_LOCAL_FULL_SHOW,
                   IDC_LOCAL_TALK_RECORD})
        SetChecked(id, false);
    SetChecked(IDC_LOCAL_TOOLBAR, true);
    SetControlText(IDC_LOCAL_TREE_LEVEL, L"0");
    Select(self, IDC_LOCAL_AUTO_TASK, 0);
    for (int list : kPageLists)
        Select(self, list, 0);
    SetControlText(IDC_LOCAL_PLAYBACK_BEFORE, L"10");
    SetControlText(IDC_LOCAL_INTERVAL, L"0");
    SetControlText(IDC_LOCAL_BOUND, L"0");
    for (int i = 0; i < 5; ++i)
        SetChecked(IDC_LOCAL_STATE_RECORD + i, true);
    // There is no fixed default language; the list goes back to the one the host reports.
    Select(self, IDC_LOCAL_LANGUAGE, host.GetLanguageId() - 1);
    for (int id = IDC_LOCAL_OSD_SIZE; id <= IDC_LOCAL_OSD_ENABLE + 1; ++id)
        SetChecked(id, false);
    // Gives size 1, position 0 and enable value 0, the offsets firstChecked will read on save.
    SetChecked(IDC_LOCAL_OSD_SIZE + 1, true);
    SetChecked(IDC_LOCAL_OSD_POSITION, true);
    SetChecked(IDC_LOCAL_OSD_ENABLE, true);
    SetColors(RGB(50, 50, 50), RGB(255, 255, 255));
    // If COM1 is not among the listed ports, the selection is cleared and a save keeps the stored
    // port.
    SelectText(self, IDC_LOCAL_SERIAL_PORT, L"COM1");
    SelectText(self, IDC_LOCAL_SERIAL_BAUD, L"9600");
    // The parity entries were added in translated form, so the search text must be translated as
    // well.
    SelectText(self, IDC_LOCAL_SERIAL_PARITY, T(L"NONE").c_str());
    SelectText(self, IDC_LOCAL_SERIAL_BYTE_SIZE, L"8");
    SelectText(self, IDC_LOCAL_SERIAL_STOP_BITS, L"1");
}

void CLocalSetDlg::BrowseFolder(int editId)
{
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = GetSafeHwnd();
    info.pszDisplayName = name;
    info.lpszTitle = L"";
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    // Cancelling returns null and leaves the edit as it was.
    if (chosen == nullptr)
        return;
    wchar_t path[MAX_PATH] = {};
    // Writes the plain path. If it happens to be the default folder, the marked form comes back on
    // the next load.
    if (SHGetPathFromIDListW(chosen, path))
        SetControlText(editId, path);
    // The caller owns the returned item list, so it is freed whether or not it yielded a path.
    CoTaskMemFree(chosen);
}

void CLocalSetDlg::OnBrowseRecordPath()
{
    BrowseFolder(IDC_LOCAL_RECORD_PATH);
}

void CLocalSetDlg::OnBrowsePicturePath()
{
    BrowseFolder(IDC_LOCAL_PICTURE_PATH);
}

void CLocalSetDlg::OnBrowseTalkPath()
{
    BrowseFolder(IDC_LOCAL_TALK_PATH);
}

void CLocalSetDlg::OnBrowseDownloadPath()
{
    BrowseFolder(IDC_LOCAL_DOWNLOAD_PATH);
}

// Puts the marked default text into the edit; like the other default buttons, it changes no
// setting until a save.
void CLocalSetDlg::OnDefaultRecordPath()
{
    SetControlText(IDC_LOCAL_RECORD_PATH,
                   DefaultFolderText(DefaultRecordFolder(CString(host.ProgramFolder().c_str()))));
}

void CLocalSetDlg::OnDefaultPicturePath()
{
    SetControlText(IDC_LOCAL_PICTURE_PATH,
                   DefaultFolderText(DefaultPictureFolder(CString(host.ProgramFolder().c_str()))));
}

void CLocalSetDlg::OnDefaultTalkPath()
{
    SetControlText(IDC_LOCAL_TALK_PATH, DefaultFolderText(DefaultTalkFolder(CString(host.ProgramFolder().c_str()))));
}

void CLocalSetDlg::OnDefaultDownloadPath()
{
    SetControlText(IDC_LOCAL_DOWNLOAD_PATH,
                   DefaultFolderText(DefaultDownloadFolder(CString(host.ProgramFolder().c_str()))));
}

void CLocalSetDlg::PickColor(COLORREF& color)
{
    // Static, so both colour buttons share the custom colours, which last as long as the program
    // runs. They are not saved.
    static COLORREF customColors[16] = {};
    CHOOSECOLORW choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = GetSafeHwnd();
    choice.rgbResult = color;
    choice.lpCustColors = customColors;
    choice.Flags = CC_FULLOPEN | CC_RGBINIT;
    // On cancel the colour is left alone, and the callers then set the same value again.
    if (!ChooseColorW(&choice))
        return;
    // Pure black is replaced by RGB(1, 1, 1), so a pick never yields 0.
    color = choice.rgbResult == RGB(0, 0, 0) ? RGB(1, 1, 1) : choice.rgbResult;
}

void CLocalSetDlg::OnPickOsdBackColor()
{
    // A copy is passed so that the member changes through SetColors, together with its brush.
    COLORREF color = backColor;
    PickColor(color);
    SetColors(color, textColor);
}

void CLocalSetDlg::OnPickOsdTextColor()
{
    COLORREF color = textColor;
    PickColor(color);
    SetColors(backColor, color);
}

// Answers for the two colour buttons with brushes this object owns. The receiver must not delete
// them, and they stay valid until SetColors replaces them.
HBRUSH CLocalSetDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (ctlColor == CTLCOLOR_BTN && wnd != nullptr) {
        if (wnd->GetDlgCtrlID() == IDC_LOCAL_OSD_BACK)
            return static_cast<HBRUSH>(backBrush.GetSafeHandle());
        if (wnd->GetDlgCtrlID() == IDC_LOCAL_OSD_TEXT)
            return static_cast<HBRUSH>(textBrush.GetSafeHandle());
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CLocalSetDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != IDC_LOCAL_OSD_BACK && id != IDC_LOCAL_OSD_TEXT) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    // The colour buttons are painted with the brush their colour request answers.
    HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessageW(
        GetSafeHwnd(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(item->hDC), reinterpret_cast<LPARAM>(item->hwndItem)));
    ::FillRect(item->hDC, &item->rcItem, brush);
    // Made for this one paint and deleted below, unlike the fill brush, which belongs to the
    // dialog.
    HBRUSH frame = ::CreateSolidBrush(::GetSysColor(COLOR_3DSHADOW));
    ::FrameRect(item->hDC, &item->rcItem, frame);
    ::DeleteObject(frame);
}
