/*
 * Collects the search criteria from the page's controls, runs one search at a time on a worker
 * thread and lists the alarms it found. OnSearch validates the day and span, has TakeTarget and
 * CollectSources fix what to look for on the GUI thread, and then starts the worker through
 * StartWorker. The worker reports back with WM_SEARCH_ALARM_FINISHED, which OnSearchFinished turns
 * into TakeResults and FillResultList. Page and worker share the job object: its stop, closing,
 * searching and finished flags decide who may touch the results, and the page takes them after
 * finished is set. ConfirmStopSearch and OnDestroy end a running search before the page goes away.
 */
#include "SearchAlarmDlg.h"

#include "AlarmCentreShared.h"

#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/LocalDays.h"
#include "model/FLCursorChildren.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "model/SafeFileName.h"
#include "res/AlarmSearchResources.h"
#include "skin/SkinDraw.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kBand = RGB(36, 44, 56);  // the criteria band of the skin
// Must stay the index of the Link entry in kResultColumns: FillResultList puts the button into
// this column and OnResultButtonClick ignores clicks elsewhere.
constexpr int kLinkColumn = 3;

// One static text of the skin: name finds its entry in the ini file, caption is the key that gets
// translated.
struct SkinText {
    const wchar_t* name;
    const wchar_t* caption;  // null: the result text, empty until there is something to say
};
// Entry i belongs to texts[i] of the skin, so the order here must match the array there, and
// kResultText must stay the index of the Result entry.
constexpr SkinText kTexts[7] = {
    {L"Date", L"Date"},         {L"StartTime", L"StartTime"},  {L"EndTime", L"EndTime"},
    {L"UserList", L"UserList"}, {L"AlarmType", L"Alarm Type"}, {L"AlarmStatus", L"Status"},
    {L"Result", nullptr},
};
constexpr int kResultText = 6;

// The position of an entry is its combo index, which AlarmKindFilterOfEntry turns into a record
// type; reordering these changes what a choice finds.
constexpr const wchar_t* kKindEntries[7] = {L"AllInfo",     L"Video Lose", L"OutAlarm", L"Dynamic Detect",
                                            L"Video Cover", L"Discon",     L"HostAlarm"};

struct ResultColumn {
    const wchar_t* key;
    int format;
    int width;
};
// The state ("Exit(Unconfirmed)") and the three times wider than laid out, so that they show whole;
// the description, long and ending in an ellipsis anyway, gives the pixels up.
constexpr ResultColumn kResultColumns[7] = {
    {L"SerialNum", LVCFMT_CENTER, 40},    {L"EventDescribe", LVCFMT_LEFT, 257}, {L"State", LVCFMT_CENTER, 110},
    {L"Link", LVCFMT_CENTER, 60},         {L"AppearTime", LVCFMT_CENTER, 126},  {L"DisappearTime", LVCFMT_CENTER, 126},
    {L"ConfirmTime", LVCFMT_CENTER, 126},
};

std::string NarrowText(const CString& text)
{
    return WideToUtf8(text.GetString());
}

// Takes the day from the first argument and the time of day from the second. Both limits of a
// search use the same date, so a span lies within one day.
std::int64_t LocalTimeOf(const SYSTEMTIME& date, const SYSTEMTIME& clock)
{
    return LocalDateTime(date.wYear, date.wMonth, date.wDay, clock.wHour, clock.wMinute, clock.wSecond);
}

}  // namespace

int AlarmKindFilterOfEntry(int entry)
{
    // A combo without a selection reports -1 and ends up here, giving the same filter 0 as the
    // first entry, AllInfo.
    if (entry < 0 || entry > 6)
        return 0;
    // Entries 0 to 4 equal their record types; Discon (5) becomes 7 and HostAlarm (6) becomes 8,
    // the types that AlarmResultDescription names the same way.
    return entry <= 4 ? entry : entry + 2;
}

CString AlarmResultDescription(const tagAlarmLogRecord& record, const std::function<CString(const wchar_t*)>& tr)
{
    // An unlisted type yields just this word. With untranslated keys, type 1 from source "Lobby"
    // on channel "Door" gives "Alarm(VideoLose)! Device: Lobby, Channel: Door".
    CString text = tr(L"Alarm");
    const wchar_t* key = nullptr;
    switch (record.type) {
    case 1:
        key = L"VideoLose";
        break;
    case 2:
        key = L"OuterAlarm";
        break;
    case 3:
        key = L"Motion Detect";
        break;
    case 4:
        key = L"Video Cover";
        break;
    case 8:
        key = L"HostAlarm";
        break;
    case 7:
        key = L"Discon";
        break;
    default:
        return text;
    }
    text += L"(" + tr(key) + L")! " + tr(L"Device") + L": " + FieldCString(record.sourceName, sizeof record.sourceName);
    // A disconnection (type 7) concerns the device as a whole, so its text ends after the device
    // name.
    if (record.type != 7)
        text += L", " + tr(L"Channel") + L": " + FieldCString(record.channelName, sizeof record.channelName);
    return text;
}

CString AlarmResultState(const tagAlarmLogRecord& record, const std::function<CString(const wchar_t*)>& tr)
{
    // The confirm time doubles as a state: 0 is an open alarm, 1 one that ended without being
    // confirmed, and any other value counts as confirmed. This is why the list shows confirm times
    // from 2 upwards only.
    if (record.confirmTime == 1)
        return tr(L"Exit") + L"(" + tr(L"NoConfirm") + L")";
    return record.confirmTime == 0 ? tr(L"NoConfirm") : tr(L"AlarmConfirm");
}

CString AlarmResultTime(std::int64_t time, unsigned minimum)
{
    // Splitting the value lets the sign and the low part be tested apart: -1 has a high half of -1
    // and gives an empty text, and 1 with a minimum of 2 fails on the low half.
    const auto high = static_cast<std::int32_t>(static_cast<std::uint64_t>(time) >> 32);
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) & 0xFFFFFFFFu);
    std::tm fields{};
    if (high < 0 || low < minimum || !PlatformLocalTime(static_cast<std::time_t>(time), &fields))
        return CString();
    CString text;
    text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                fields.tm_hour, fields.tm_min, fields.tm_sec);
    return text;
}

// Builds the buttons, texts and combos from the skin's ini file. host must be set beforehand for
// translated captions, otherwise the bare keys are shown, and comboText must already hold its
// final colour because it is copied into the combos here.
void CSearchAlarmBmp::CreateControls()
{
    const CString ini = IniFilePath();
    auto tr = [this](const wchar_t* key) { return host != nullptr ? host->Translate(key) : CString(key); };
    struct ButtonRow {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
    };
    for (const ButtonRow& row : {ButtonRow{L"DeviceList", &deviceButton, IDC_SEARCH_ALARM_DEVICES},
                                 ButtonRow{L"HostList", &hostButton, IDC_SEARCH_ALARM_HOSTS},
                                 ButtonRow{L"Search", &searchButton, IDC_SEARCH_ALARM_SEARCH}}) {
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
        row.button->SetCaption(tr(row.name));
        row.button->SetWindowText(tr(row.name));
        row.button->textColor = kSkinWhite;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        LoadStatic(kTexts[i].name, L"StaticText", ini, &texts[i]);
        texts[i].textColor = kSkinWhite;
        // Filled with the band they stand on, so that a changed result text leaves no trace.
        texts[i].opaque = 1;
        texts[i].backColor = kBand;
        if (kTexts[i].caption != nullptr)
            texts[i].SetText(tr(kTexts[i].caption));
    }
    struct ComboRow {
        const wchar_t* name;
        CSkinCbx* combo;
        UINT id;
    };
    for (const ComboRow& row : {ComboRow{L"UserList", &userCombo, IDC_SEARCH_ALARM_USER},
                                ComboRow{L"AlarmType", &kindCombo, IDC_SEARCH_ALARM_KIND},
                                ComboRow{L"AlarmStatus", &statusCombo, IDC_SEARCH_ALARM_STATUS}}) {
        LOGFONTW face{};
        face.lfHeight = 15;
        std::wcscpy(face.lfFaceName, L"MS Shell Dlg");
        // The font is created once; a repeated call keeps the one that the combo already owns.
        if (row.combo->font.GetSafeHandle() == nullptr)
            row.combo->font.CreateFontIndirect(&face);
        row.combo->textColor = comboText;
        LoadComboBox(row.combo, row.name, L"Combo", ini, row.id, TRUE);
    }
}

BEGIN_MESSAGE_MAP(CSearchAlarmDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SEARCH_ALARM_SEARCH, &CSearchAlarmDlg::OnSearchButton)
ON_BN_CLICKED(IDC_SEARCH_ALARM_DEVICES, &CSearchAlarmDlg::OnShowDevices)
ON_BN_CLICKED(IDC_SEARCH_ALARM_HOSTS, &CSearchAlarmDlg::OnShowHosts)
ON_MESSAGE(WM_SEARCH_ALARM_DEVICE_LIST_CHANGED, &CSearchAlarmDlg::OnDeviceListChanged)
ON_MESSAGE(WM_PLIST_BUTTON_CLICK, &CSearchAlarmDlg::OnResultButtonClick)
ON_MESSAGE(WM_SEARCH_ALARM_FINISHED, &CSearchAlarmDlg::OnSearchFinished)
ON_NOTIFY(TVN_GETINFOTIPW, IDC_SEARCH_ALARM_TREE, &CSearchAlarmDlg::OnTreeInfoTip)
END_MESSAGE_MAP()

CSearchAlarmDlg::CSearchAlarmDlg(ISearchAlarmHost& host) : linkDialog(host), host(host)
{
    // Set before any skin is loaded, since CreateControls translates its captions through this
    // pointer.
    skin.host = &host;
    background.CreateSolidBrush(RGB(52, 52, 52));
}

CSearchAlarmDlg::~CSearchAlarmDlg()
{
    // The window has to go while the members still exist, because OnDestroy uses the job, the
    // worker and the link dialog. OnDestroy also closes the worker handle and nulls it, so the
    // check below finds a handle only if no window was left.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (worker != nullptr)
        ::CloseHandle(worker);
}

BOOL CSearchAlarmDlg::Create(CWnd* parent)
{
    RegisterAlarmSearchResources();
    return CDialog::Create(IDD_SEARCH_ALARM, parent);
}

void CSearchAlarmDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEARCH_ALARM_TREE, tree);
    DDX_Control(dx, IDC_SEARCH_ALARM_RESULTS, resultList);
    DDX_Control(dx, IDC_SEARCH_ALARM_DATE, datePicker);
    DDX_Control(dx, IDC_SEARCH_ALARM_START, startPicker);
    DDX_Control(dx, IDC_SEARCH_ALARM_END, endPicker);
}

BOOL CSearchAlarmDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the tree, list and pickers to their windows;
    // the code below relies on that.
    CDialog::OnInitDialog();
    resultList.SetExtendedStyle(resultList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    ReadColours();
    InsertColumns();

    // The combo colours come before LoadSkin because CreateControls hands comboText on to the
    // combos.
    skin.comboBack = host.SearchColour(L"SearchAlarmSearchComboxBK", RGB(0, 0, 0));
    skin.comboText = host.SearchColour(L"SearchAlarmSearchComboxTextColor", kSkinWhite);
    skin.LoadSkin(this, L"\\Interface\\SearchAlarm_config.ini", L"\\Interface", host.ProgramFolder(), 0);
    skin.SetMaskRegionWhenShown(*this, kSkinMaskColor);

    if (CImageList* icons = host.DeviceTreeIcons())
        tree.SetImageList(icons, TVSIL_NORMAL);
    for (const wchar_t* entry : kKindEntries)
        skin.kindCombo.AddString(T(entry));
    skin.kindCombo.SetCurSel(0);
    // OnSearch uses the index of these entries directly as the status filter: 0 for unconfirmed, 1
    // for confirmed. Their order is therefore part of the search.
    skin.statusCombo.AddString(T(L"NoConfirm"));
    skin.statusCombo.AddString(T(L"AlarmOK"));
    skin.statusCombo.SetCurSel(0);
    tree.SetBkColor(host.SearchColour(L"SearchAlarmTreeBK", RGB(255, 255, 255)));
    tree.SetTextColor(host.SearchColour(L"SearchAlarmTreeTextColor", RGB(0, 0, 0)));

    tree.MoveWindow(24, 50, 255, 657);
    resultList.MoveWindow(305, 77, 698, 638);
    datePicker.MoveWindow(355, 18, 96, 21);
    startPicker.MoveWindow(520, 18, 85, 21);
    endPicker.MoveWindow(685, 18, 85, 21);
    ResetPickers();
    MarkTreeMode();
    // Created once and kept hidden; OnResultButtonClick fills and shows this same window for
    // whichever row is clicked.
    linkDialog.Create(this);
    linkDialog.ShowWindow(SW_HIDE);
    return TRUE;
}

// The controls' current colours serve as defaults, so a colour that the host does not define
// leaves the existing one in place.
void CSearchAlarmDlg::ReadColours()
{
    const COLORREF back = host.SearchColour(L"SearchAlarmListBK", RGB(255, 255, 255));
    resultList.SetBkColor(back);
    resultList.SetHeaderColors(host.SearchColour(L"SearchAlarmListHeadBgColor", resultList.headerBackColor),
                               host.SearchColour(L"SearchAlarmListHeadTextColor", resultList.headerTextColor));
    resultList.gridColor = host.SearchColour(L"SearchAlarmListCellBorderColor", resultList.gridColor);
    resultList.textColor = host.SearchColour(L"SearchAlarmListCellTextColor", resultList.textColor);
    resultList.backColor = host.SearchColour(L"SearchAlarmListCellBgColor", resultList.backColor);
    dropListBack = host.SearchColour(L"SearchAlarmComboxTextListBK", dropListBack);
    dropListText = host.SearchColour(L"SearchAlarmComboxTextListColor", dropListText);
    // Falls back to dropListBack, so it has to follow the line that reads that colour.
    dropListBrush.CreateSolidBrush(host.SearchColour(L"SearchAlarmComboxListBK", dropListBack));
}

void CSearchAlarmDlg::InsertColumns()
{
    // The column index equals the position in kResultColumns, and FillResultList writes its cells
    // by these same numbers.
    for (int i = 0; i < static_cast<int>(std::size(kResultColumns)); ++i)
        resultList.InsertColumn(i, T(kResultColumns[i].key), kResultColumns[i].format, kResultColumns[i].width);
    resultList.header.SetItemsOwnerDraw();
}

// Presets the whole of today: the date and start pickers share a time of 00:00:00, and the end
// picker gets 23:59:59 of the same day.
void CSearchAlarmDlg::ResetPickers()
{
    std::tm today{};
    PlatformLocalTime(PlatformTime(), &today);
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(today.tm_year + 1900);
    time.wMonth = static_cast<WORD>(today.tm_mon + 1);
    time.wDay = static_cast<WORD>(today.tm_mday);
    time.wDayOfWeek = static_cast<WORD>(today.tm_wday);
    datePicker.SetTime(&time);
    startPicker.SetTime(&time);
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 59;
    endPicker.SetTime(&time);
}

void CSearchAlarmDlg::MarkTreeMode()
{
    skin.deviceButton.checked = treeMode == 0 ? 1 : 0;
    skin.hostButton.checked = treeMode == 1 ? 1 : 0;
    for (CxSkinButton* button : {&skin.deviceButton, &skin.hostButton})
        if (button->GetSafeHwnd() != nullptr)
            button->Invalidate(FALSE);
}

void CSearchAlarmDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

BOOL CSearchAlarmDlg::OnEraseBkgnd(CDC*)
{
    // Claims the erasing as done, because OnPaint draws the whole background from the skin; a
    // separate erase would flicker.
    return TRUE;
}

HBRUSH CSearchAlarmDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    // Colours the list boxes, which covers the drop-down lists of the combos. The brush stays
    // owned by the page and must outlive the painting, so the handle is returned without being
    // detached.
    if (kind == CTLCOLOR_LISTBOX && dropListBrush.GetSafeHandle() != nullptr) {
        dc->SetTextColor(dropListText);
        dc->SetBkColor(dropListBack);
        return static_cast<HBRUSH>(dropListBrush.GetSafeHandle());
    }
    return CDialog::OnCtlColor(dc, window, kind);
}

CString CSearchAlarmDlg::ResultText() const
{
    return skin.texts[kResultText].text;
}

// Before the skin has made the control, the text is stored in the object alone, so that ResultText
// returns it either way.
void CSearchAlarmDlg::SetResultText(const CString& text)
{
    if (skin.texts[kResultText].GetSafeHwnd() != nullptr)
        skin.texts[kResultText].SetText(text);
    else
        skin.texts[kResultText].text = text;
}

void CSearchAlarmDlg::SetSearchCaption(const wchar_t* key)
{
    const CString caption = T(key);
    // A key that translates to nothing keeps the old caption rather than blanking the button.
    if (caption.IsEmpty())
        return;
    skin.searchButton.SetCaption(caption);
    // The window text follows the drawn caption, for readers of the button's text.
    if (skin.searchButton.GetSafeHwnd() != nullptr) {
        skin.searchButton.SetWindowText(caption);
        skin.searchButton.Invalidate(FALSE);
    }
}

// Rebuilds the user combo with the logged-in user first, so that the final SetCurSel(0) preselects
// that user. Other names are added only when all rights are unlocked, taken from the folder names
// under "log".
void CSearchAlarmDlg::FillUserList()
{
    CSkinCbx& combo = skin.userCombo;
    if (combo.GetSafeHwnd() == nullptr)
        return;
    combo.ResetContent();
    std::string server, user;
    host.LoginIdentity(server, user);
    const CString self(Utf8ToWide(user).c_str());
    combo.AddString(self);
    if (host.AllRightsUnlocked()) {
        const CString folder = host.ProgramFolder() + L"log";
        ::CreateDirectoryW(folder, nullptr);
        WIN32_FIND_DATAW entry{};
        HANDLE find = ::FindFirstFileW(folder + L"\\*.*", &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const CString name = entry.cFileName;
                const DWORD attributes = entry.dwFileAttributes;
                // Keeps plain visible folders; the comparison with self prevents the logged-in
                // user from being listed twice.
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                    (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 || name == L"." ||
                    name == L".." || name == self)
                    continue;
                // A folder whose name would change as a file name part cannot be a user's log
                // folder; offering it would read outside the user folders.
                if (SafeFileNamePart(name) != name)
                    continue;
                combo.AddString(name);
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
    }
    combo.SetCurSel(0);
}

bool CSearchAlarmDlg::IsSearching() const
{
    return job != nullptr && job->searching.load() != 0;
}

bool CSearchAlarmDlg::WaitForWorker(DWORD milliseconds)
{
    // Having no worker counts as ended, and so does any wait result other than a timeout.
    return worker == nullptr || ::WaitForSingleObject(worker, milliseconds) != WAIT_TIMEOUT;
}

// The state of the worker thread, not the button's caption, decides the role: a thread still
// running means stop, otherwise a new search starts.
void CSearchAlarmDlg::OnSearch()
{
    // A wait of 0 ms merely polls the thread without blocking the page.
    if (worker != nullptr && ::WaitForSingleObject(worker, 0) == WAIT_TIMEOUT) {
        job->stop = 1;
        // The GUI thread blocks here for at most kStopWaitMs. After a timeout the job and handle
        // stay as they are, so another click tries to stop the same worker again.
        if (!WaitForWorker(kStopWaitMs)) {
            SetResultText(T(L"Searching is doing!"));
            return;
        }
        // What the worker collected before it stopped is still listed.
        if (job->searching.load() != 0 && job->finished.load() != 0)
            TakeResults();
        // With searching at 0, a finished message still waiting in the queue is ignored by
        // OnSearchFinished, and the results are not taken twice.
        job->searching = 0;
        SetSearchCaption(L"Search");
        Invalidate(FALSE);
        // Written last, because FillResultList puts its total into this same text.
        SetResultText(T(L"Searching had been stopped!"));
        return;
    }

    if (worker != nullptr) {
        ::CloseHandle(worker);
        worker = nullptr;
    }
    SYSTEMTIME date{}, from{}, to{};
    datePicker.GetTime(&date);
    startPicker.GetTime(&from);
    endPicker.GetTime(&to);
    criteria.start = LocalTimeOf(date, from);
    criteria.end = LocalTimeOf(date, to);
    // Equal limits are refused as well: 10:00:00 to 10:00:00 does not start a search.
    if (criteria.start >= criteria.end) {
        SetResultText(T(L"Begin Date greater than End Date!"));
        startPicker.SetFocus();
        return;
    }
    if (!TakeTarget()) {
        SetResultText(T(L"Please select tree item first!"));
        return;
    }
    // The old rows stay visible until the next FillResultList; a click on their Link cell finds no
    // record any more and does nothing.
    resultMap.clear();
    // Without a selection the index is -1, which is raised to 0, the unconfirmed filter.
    criteria.statusFilter = std::max(0, skin.statusCombo.GetCurSel());
    criteria.kindFilter = AlarmKindFilterOfEntry(skin.kindCombo.GetCurSel());
    SetResultText(T(L"Search is doing..."));

    const CString alarmFolder = host.ProgramFolder() + L"Alarm";
    ::CreateDirectoryW(alarmFolder, nullptr);
    std::string server, user;
    host.LoginIdentity(server, user);
    CString chosen;
    const int selected = skin.userCombo.GetCurSel();
    if (selected >= 0)
        skin.userCombo.GetLBText(selected, chosen);
    // Named as the alarm centre names its files, so that an odd server or user name can neither
    // miss its own log nor reach outside the folder.
    const CString safeUser = SafeFileNamePart(chosen);
    // For server "main" and user "guard", if SafeFileNamePart leaves both unchanged, the prefix is
    // "main_guard" and the folder ends in "Alarm\guard".
    criteria.filePrefix = (SafeFileNamePart(CString(Utf8ToWide(server).c_str())) + L"_" + safeUser).GetString();
    criteria.logFolder = (alarmFolder + L"\\" + safeUser).GetString();
    // Translated here on the GUI thread and stored with the criteria, so the job carries its own
    // texts and does not need the page for them.
    for (std::size_t k = 0; k < criteria.kindTexts.size(); ++k)
        criteria.kindTexts[k] = NarrowText(T(kAlarmLogKindKeys[k]));
    CollectSources();

    job = std::make_shared<CAlarmSearchJob>(criteria, host.AlarmCentreRecords());
    // Must be set before the thread starts: the worker posts its finished message only while this
    // is nonzero, and a short search could end at once.
    job->searching = 1;
    if (onJobCreated)
        onJobCreated(*job);
    if (!StartWorker()) {
        job->searching = 0;
        return;
    }
    SetSearchCaption(L"Stop");
    Invalidate(FALSE);
}

bool CSearchAlarmDlg::StartWorker()
{
    // The new number makes a late message from an earlier search recognisable, since
    // OnSearchFinished compares it with the current one.
    const int number = ++searchNumber;
    std::shared_ptr<CAlarmSearchJob> running = job;
    const HWND page = GetSafeHwnd();
    // The thread captures the job pointer, the window handle and the number by value, and not the
    // page itself. It can therefore outlive the page, with its own reference keeping the job
    // alive.
    worker = PlatformCreateThread(
        [running, page, number]() -> DWORD {
            running->ScanLogFiles();
            running->QueryAlarmCentre();
            // Set after both collecting steps and before the post, because the page takes the
            // results only once it sees this flag.
            running->finished = 1;
            // A page left or destroyed during the search lists nothing.
            if (running->searching.load() != 0 && running->closing.load() == 0)
                ::PostMessage(page, WM_SEARCH_ALARM_FINISHED, static_cast<WPARAM>(number), 0);
            return 0;
        },
        0, 0, nullptr);
    return worker != nullptr;
}

LRESULT CSearchAlarmDlg::OnSearchFinished(WPARAM number, LPARAM)
{
    // Drops messages of an older search, of one already stopped or listed, and of a page that is
    // closing.
    if (job == nullptr || static_cast<int>(number) != searchNumber || job->searching.load() == 0 ||
        job->closing.load() != 0 || job->finished.load() == 0)
        return 0;
    TakeResults();
    return 0;
}

// Callers must have seen finished set, since the worker writes to the same results until then and
// no lock is taken here.
void CSearchAlarmDlg::TakeResults()
{
    resultMap = std::move(job->results);
    job->results.clear();
    FillResultList();
}

void CSearchAlarmDlg::FillResultList()
{
    // Redrawing is off while the rows are replaced, which avoids flicker and a repaint per row; it
    // has to be switched on again below.
    resultList.SendMessage(WM_SETREDRAW, FALSE, 0);
    resultList.ClearCellData();
    resultList.DeleteAllItems();
    CString total = T(L"Search is finished!Total num %d result");
    // The count is put in by text replacement instead of Format, so a translation with a missing
    // or different placeholder cannot misread an argument.
    total.Replace(L"%d", std::to_wstring(resultMap.size()).c_str());
    SetResultText(total);
    rowMap.clear();
    auto tr = [this](const wchar_t* key) { return T(key); };
    const CString linkLabel = T(L"Link");
    // Rows follow the key order of the map. The first column counts from 1, while rowMap keeps the
    // zero-based row that a button click reports.
    for (const auto& [key, record] : resultMap) {
        const int row = resultList.GetItemCount();
        resultList.InsertItem(row, std::to_wstring(row + 1).c_str());
        resultList.SetItemText(row, 1, AlarmResultDescription(record, tr));
        resultList.SetItemText(row, 2, AlarmResultState(record, tr));
        resultList.SetButtonCell(row, kLinkColumn, linkLabel, std::to_wstring(record.cameras.size()).c_str());
        // The minimum hides values that are not times: a disappear time of 0 means still present,
        // and a confirm time of 0 or 1 is a state. The appear time has no such marker.
        resultList.SetItemText(row, 4, AlarmResultTime(record.appearTime, 0));
        resultList.SetItemText(row, 5, AlarmResultTime(record.disappearTime, 1));
        resultList.SetItemText(row, 6, AlarmResultTime(record.confirmTime, 2));
        rowMap[row] = key;
    }
    resultList.SendMessage(WM_SETREDRAW, TRUE, 0);
    resultList.Invalidate(FALSE);
    if (job != nullptr)
        job->searching = 0;
    SetSearchCaption(L"Search");
}

bool CSearchAlarmDlg::TakeTarget()
{
    const HTREEITEM item = tree.GetSafeHwnd() != nullptr ? tree.GetSelectedItem() : nullptr;
    if (item == nullptr)
        return false;
    CFLXmlNode* node = tree.TreeNode(item);
    if (node == nullptr)
        return true;
    auto idOf = [](const char* field) { return std::string(FieldText(field, 32)); };
    // The target kinds are 0 department, 1 device, 2 camera, 3 device channel, 4 alarm host, 5
    // host channel and 6 alarm input. Kinds 3, 5 and 6 take the id from the parent node and their
    // own number as the index.
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        criteria.targetKind = device->IsCamera() ? 2 : 1;
        criteria.targetId = idOf(device->deviceId);
        criteria.targetIndex = 0;
        break;
    }
    case FL_NODE_CHANNEL:
    case FL_NODE_ALARM: {
        auto* device = dynamic_cast<CFLDevice*>(node->parent);
        if (device == nullptr)
            break;
        criteria.targetKind = node->GetNodeType() == FL_NODE_CHANNEL ? 3 : 6;
        criteria.targetId = idOf(device->deviceId);
        criteria.targetIndex = node->GetNodeType() == FL_NODE_CHANNEL ? static_cast<CFLChannel*>(node)->number
                                                                      : static_cast<CFLAlarm*>(node)->number;
        break;
    }
    case FL_NODE_DEPARTMENT:
        criteria.targetKind = 0;
        // CollectDepartmentIds only adds to these sets, so they are emptied before the recursion
        // and not inside it.
        departmentDevices.clear();
        departmentHosts.clear();
        CollectDepartmentIds(node);
        break;
    case FL_NODE_ALARMHOST:
        criteria.targetKind = 4;
        criteria.targetId = idOf(static_cast<CFLAlarmHost*>(node)->hostId);
        criteria.targetIndex = 0;
        break;
    case FL_NODE_HOSTCHANNEL: {
        auto* alarmHost = dynamic_cast<CFLAlarmHost*>(node->parent);
        if (alarmHost == nullptr)
            break;
        criteria.targetKind = 5;
        criteria.targetId = idOf(alarmHost->hostId);
        criteria.targetIndex = static_cast<CFLHostChannel*>(node)->number;
        break;
    }
    default:
        break;
    }
    criteria.deviceIds = departmentDevices;
    criteria.hostIds = departmentHosts;
    return true;
}

// Walks the subdepartments first and then adds this department's own entries. The tree mode
// decides which set is filled, so a department search covers either devices or alarm hosts; being
// sets, they hold an id once.
void CSearchAlarmDlg::CollectDepartmentIds(CFLXmlNode* department)
{
    for (CFLDepartment* sub : DepartmentsOf(department))
        CollectDepartmentIds(sub);
    if (treeMode == 0) {
        for (CFLDevice* device : DevicesOf(department))
            departmentDevices.insert(std::string(FieldText(device->deviceId)));
    } else {
        for (CFLAlarmHost* alarmHost : AlarmHostsOf(department))
            departmentHosts.insert(std::string(FieldText(alarmHost->hostId)));
    }
}

// The worker asks the alarm centre per channel and alarm input: the counts are read here, on the
// GUI thread, where the organisation is rebuilt.
void CSearchAlarmDlg::CollectSources()
{
    criteria.devices.clear();
    criteria.hosts.clear();
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    // An id that the cache does not know is left out. A device is stored with its channel and
    // alarm input counts, a host with its channel count and 0.
    auto addDevice = [&](const std::string& id) {
        if (CFLDevice* device = cache->FindDevice(id.c_str()))
            criteria.devices[id] = {device->GetChannelCount(), device->GetAlarmCount()};
    };
    auto addHost = [&](const std::string& id) {
        if (CFLAlarmHost* alarmHost = cache->FindAlarmHost(id.c_str()))
            criteria.hosts[id] = {alarmHost->GetChannelCount(), 0};
    };
    // Needs the target fixed by TakeTarget. For a camera, a single channel or an alarm input both
    // maps stay empty.
    if (criteria.targetKind == 0) {
        for (const std::string& id : criteria.deviceIds)
            addDevice(id);
        for (const std::string& id : criteria.hostIds)
            addHost(id);
    } else if (criteria.targetKind == 1) {
        addDevice(criteria.targetId);
    } else if (criteria.targetKind == 4) {
        addHost(criteria.targetId);
    }
}

int CSearchAlarmDlg::ConfirmStopSearch()
{
    // A finished or absent worker lets the page close without a question.
    if (worker == nullptr || ::WaitForSingleObject(worker, 0) != WAIT_TIMEOUT)
        return 0;
    if (::MessageBoxW(GetSafeHwnd(), T(L"Are you sure to exit while Recode is searching?"), T(L"System Prompt"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    job->stop = 1;
    // Keeps the worker from posting its finished message, so nothing is listed on a page about to
    // close.
    job->closing = 1;
    // On a timeout the page stays open with the stop request still set; once the thread has ended,
    // a later call returns 0 without asking.
    if (!WaitForWorker(kStopWaitMs)) {
        SetResultText(T(L"Faied to exit Searching Thread!Waiting..."));
        return 1;
    }
    job->searching = 0;
    SetSearchCaption(L"Search");
    ::CloseHandle(worker);
    worker = nullptr;
    return 0;
}

void CSearchAlarmDlg::OnDestroy()
{
    if (job != nullptr) {
        job->stop = 1;
        job->closing = 1;
        // The outcome is not checked: a worker still running after the wait keeps its own
        // reference to the job, and closing the handle below does not end the thread.
        WaitForWorker(kStopWaitMs);
        job->searching = 0;
    }
    if (worker != nullptr) {
        ::CloseHandle(worker);
        worker = nullptr;
    }
    if (linkDialog.GetSafeHwnd() != nullptr)
        linkDialog.DestroyWindow();
    CDialog::OnDestroy();
}

void CSearchAlarmDlg::OnShowDevices()
{
    if (treeMode == 0)
        return;
    treeMode = 0;
    MarkTreeMode();
    // Sent rather than posted, so the tree is already refilled for the new mode when this returns.
    SendMessage(WM_SEARCH_ALARM_DEVICE_LIST_CHANGED, 0, 0);
}

void CSearchAlarmDlg::OnShowHosts()
{
    if (treeMode == 1)
        return;
    treeMode = 1;
    MarkTreeMode();
    SendMessage(WM_SEARCH_ALARM_DEVICE_LIST_CHANGED, 0, 0);
}

// Serves both mode buttons and changes of the organisation; treeMode goes along as the family and
// selects devices or alarm hosts.
LRESULT CSearchAlarmDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    tree.ClearItemMaps();
    if (tree.GetSafeHwnd() != nullptr) {
        FillOrganizationTree({.tree = &tree,
                              .purpose = ORG_TREE_PURPOSE_ALARM,
                              .kinds = 2,
                              .streamMask = 256,
                              .family = treeMode,
                              .armedOnly = 0,
                              .searched = false});
    }
    return 0;
}

LRESULT CSearchAlarmDlg::OnResultButtonClick(WPARAM cell, LPARAM)
{
    // The row is in the low word and the column in the high word: 0x00030005 is row 5, column 3,
    // the Link cell.
    const int row = static_cast<int>(cell & 0xFFFF);
    const int column = static_cast<int>((cell >> 16) & 0xFFFF);
    if (column != kLinkColumn)
        return 0;
    auto key = rowMap.find(row);
    if (key == rowMap.end())
        return 0;
    auto found = resultMap.find(key->second);
    // An alarm without linked cameras opens nothing, although its cell shows a count of 0.
    if (found == resultMap.end() || found->second.cameras.empty())
        return 0;
    linkDialog.SetLinks(found->second.cameras, found->second.appearTime);
    linkDialog.FillList();
    CRect page, dialog;
    GetWindowRect(&page);
    linkDialog.GetWindowRect(&dialog);
    // Centres the dialog over the page in screen coordinates: a page at 100 with width 1000 and a
    // dialog 400 wide give 100 + 600 / 2 = 400.
    const int left = page.left + (page.Width() - dialog.Width()) / 2;
    const int top = page.top + (page.Height() - dialog.Height()) / 2;
    linkDialog.SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    return 0;
}

void CSearchAlarmDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    CString text;
    if (tip == nullptr || tip->pszText == nullptr || tip->cchTextMax <= 0 || !tree.BuildItemInfoTip(tip->hItem, text))
        return;
    // cchTextMax includes the terminating null, so a buffer of 80 takes at most 79 characters and
    // longer text is cut.
    const int length = std::min(text.GetLength(), tip->cchTextMax - 1);
    std::wmemcpy(tip->pszText, text.GetString(), static_cast<std::size_t>(length));
    tip->pszText[length] = L'\0';
}
