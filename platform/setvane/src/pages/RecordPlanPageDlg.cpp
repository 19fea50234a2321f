/*
 * Shows the weekly record periods of a plan file in a list and lets an administrator add or delete
 * them. Open reads the file into plans and Fill draws one row per period. OnAdd and OnRemove
 * change plans, then Save writes the whole set back and calls Fill again. Open has to come first,
 * since the file's path and the device checks both go through the store pointer it sets. The alarm
 * flag, fixed at construction, picks the file and adds the alarm type column and field.
 */
#include "RecordPlanPageDlg.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <vector>

#include "PageLayout.h"
#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Utf.h"

namespace setvane {
namespace {

constexpr int kRow = 24;
// The index is the day number: the combo box, a period's day and the list text share it, so Sunday
// has to stay 0.
const wchar_t* const kDays[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

DialogTemplate RecordPlanPageTemplate()
{
    DialogTemplate t;
    t.caption = L"Record Plan";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 800;
    t.cy = 600;
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    // Positions and most sizes here are placeholders until Layout places the controls. Close stays
    // last because Layout takes its presence to mean that the others exist.
    t.items = {
        DialogItemTemplate{WC_LISTVIEW, IDC_PLAN_LIST, L"", 0, 0, 10, 10,
                           WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0},
        DialogItemTemplate{L"Static", IDC_PLAN_FIELDS_LABEL, L"", 0, 0, 10, 10, WS_VISIBLE | SS_LEFT, 0},
        DialogItemTemplate{L"Edit", IDC_PLAN_DEVICE, L"", 0, 0, 10, 10, edit, 0},
        DialogItemTemplate{L"Edit", IDC_PLAN_CHANNEL, L"", 0, 0, 10, 10, edit, 0},
        DialogItemTemplate{L"Edit", IDC_PLAN_ALARM_TYPE, L"", 0, 0, 10, 10, edit, 0},
        DialogItemTemplate{L"ComboBox", IDC_PLAN_DAY, L"", 0, 0, 10, 200, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
        DialogItemTemplate{L"Edit", IDC_PLAN_START, L"", 0, 0, 10, 10, edit, 0},
        DialogItemTemplate{L"Edit", IDC_PLAN_END, L"", 0, 0, 10, 10, edit, 0},
        DialogItemTemplate{L"Button", IDC_PLAN_ADD, L"Add", 0, 0, 10, 10, button, 0},
        DialogItemTemplate{L"Button", IDC_PLAN_REMOVE, L"Delete", 0, 0, 10, 10, button, 0},
        DialogItemTemplate{L"Button", IDCANCEL, L"Close", 0, 0, 10, 10, button | BS_DEFPUSHBUTTON, 0},
    };
    return t;
}

// "hh:mm" with hours 0..23 and minutes 0..59.
bool ReadTime(const std::wstring& text, int& hour, int& minute)
{
    // The tail catches anything after the minutes: "12:30" converts two values and passes,
    // "12:30x" converts three and is refused. The outputs may be written even when the result is
    // false.
    wchar_t tail = 0;
    return swscanf(text.c_str(), L"%d:%d%lc", &hour, &minute, &tail) == 2 && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59;
}

bool ReadNumber(const std::wstring& text, long long& value)
{
    wchar_t* end = nullptr;
    // The end pointer refuses "12a", and the empty text needs its own test because there the end
    // is also a terminator. A number too large is clamped by wcstoll, so callers must check the
    // range.
    value = std::wcstoll(text.c_str(), &end, 10);
    return !text.empty() && end != nullptr && *end == 0;
}

std::wstring Clock(int hour, int minute)
{
    wchar_t text[8];
    swprintf(text, 8, L"%02d:%02d", hour, minute);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CRecordPlanPageDlg, CDialog)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_PLAN_ADD, &CRecordPlanPageDlg::OnAdd)
    ON_BN_CLICKED(IDC_PLAN_REMOVE, &CRecordPlanPageDlg::OnRemove)
END_MESSAGE_MAP()

CRecordPlanPageDlg::CRecordPlanPageDlg(bool alarmPage, std::function<std::wstring(const wchar_t*)> translateText,
                                       std::function<void()> closed)
    : alarm(alarmPage), translate(std::move(translateText)), onClosed(std::move(closed))
{
}

std::wstring CRecordPlanPageDlg::Tr(const wchar_t* key) const
{
    return translate ? translate(key) : std::wstring(key);
}

std::string CRecordPlanPageDlg::FilePath() const
{
    return store->Folder() + (alarm ? "/xml/AlarmRecordPlan.xml" : "/xml/RecordPlan.xml");
}

BOOL CRecordPlanPageDlg::Open(const AdminStore& adminStore, const RECT& placement)
{
    // The store is kept by pointer, not copied, so it must outlive the window. It is set before
    // FilePath and Fill use it.
    store = &adminStore;
    if (GetSafeHwnd() == nullptr) {
        static const DialogTemplate page = RecordPlanPageTemplate();
        if (!CreateIndirect(&page, nullptr))
            return FALSE;
    }
    // A file that is there but cannot be read is not written over by an edit of the page.
    if (!LoadRecordPlans(FilePath(), alarm, plans)) {
        Refuse(L"The record plan file cannot be read!");
        // Drops whatever the failed load left behind; the fresh object is then given the page's
        // kind again.
        plans = RecordPlans{};
        plans.alarm = alarm;
        GetDlgItem(IDC_PLAN_ADD)->EnableWindow(FALSE);
        GetDlgItem(IDC_PLAN_REMOVE)->EnableWindow(FALSE);
    }
    MoveWindow(&placement);
    Fill();
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    return TRUE;
}

void CRecordPlanPageDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PLAN_LIST, list);
    DDX_Control(dx, IDC_PLAN_DAY, day);
}

BOOL CRecordPlanPageDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches list and day to their controls; neither
    // can be used before it.
    CDialog::OnInitDialog();
    SetWindowText(Tr(alarm ? L"Alarm Record Plan" : L"Record Plan").c_str());
    SetDlgItemText(IDC_PLAN_ADD, Tr(L"Add").c_str());
    SetDlgItemText(IDC_PLAN_REMOVE, Tr(L"Delete").c_str());
    SetDlgItemText(IDCANCEL, Tr(L"Close").c_str());
    SetDlgItemText(IDC_PLAN_FIELDS_LABEL,
                   (Tr(L"Device") + L" / " + Tr(L"Channel") + (alarm ? L" / " + Tr(L"Alarm Type") : L"") + L" / " +
                    Tr(L"Day") + L" / " + Tr(L"Start") + L" (hh:mm) / " + Tr(L"End") + L" (hh:mm)")
                       .c_str());
    GetDlgItem(IDC_PLAN_ALARM_TYPE)->ShowWindow(alarm ? SW_SHOW : SW_HIDE);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // Counted rather than fixed, because the alarm type column shifts the later ones: Day is
    // column 3 on the alarm page and 2 on the other. Fill counts in the same way.
    int column = 0;
    list.InsertColumn(column++, Tr(L"Device").c_str(), LVCFMT_LEFT, 200);
    list.InsertColumn(column++, Tr(L"Channel").c_str(), LVCFMT_LEFT, 80);
    if (alarm)
        list.InsertColumn(column++, Tr(L"Alarm Type").c_str(), LVCFMT_LEFT, 90);
    list.InsertColumn(column++, Tr(L"Day").c_str(), LVCFMT_LEFT, 110);
    list.InsertColumn(column++, Tr(L"Start").c_str(), LVCFMT_LEFT, 80);
    list.InsertColumn(column++, Tr(L"End").c_str(), LVCFMT_LEFT, 80);
    for (const wchar_t* name : kDays)
        day.AddString(Tr(name).c_str());
    day.SetCurSel(0);
    // A size message that comes before the controls exist is dropped by Layout, so they are placed
    // here explicitly.
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
    return TRUE;
}

void CRecordPlanPageDlg::Fill()
{
    // Rows are rebuilt in the order of plans.periods, so a row's number is its period's index;
    // OnRemove depends on this, and sorting the list would break it.
    list.DeleteAllItems();
    int row = 0;
    for (const RecordPlanPeriod& p : plans.periods) {
        // A period whose device is no longer in the site is still listed, by its number alone, and
        // so can still be deleted.
        const DeviceInfo* device = store->Site().FindDevice(static_cast<int>(p.device));
        const std::wstring name = std::to_wstring(p.device) + (device != nullptr ? L" " + Utf8ToWide(device->name) : L"");
        list.InsertItem(row, name.c_str());
        int column = 1;
        list.SetItemText(row, column++, std::to_wstring(p.channel).c_str());
        if (alarm)
            list.SetItemText(row, column++, std::to_wstring(p.alarmType).c_str());
        list.SetItemText(row, column++, Tr(kDays[p.day]).c_str());
        list.SetItemText(row, column++, Clock(p.startHour, p.startMinute).c_str());
        list.SetItemText(row, column++, Clock(p.endHour, p.endMinute).c_str());
        ++row;
    }
}

void CRecordPlanPageDlg::Refuse(const wchar_t* key)
{
    MessageBoxW(GetSafeHwnd(), Tr(key).c_str(), Tr(L"System Prompt").c_str(), MB_ICONEXCLAMATION | MB_OK);
}

void CRecordPlanPageDlg::Save()
{
    // A folder that cannot be made is not reported here, as the write that follows then fails and
    // is.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(FilePath()).parent_path(), ignored);
    if (!SaveRecordPlans(FilePath(), plans))
        Refuse(L"Failed to save the record plan!");
    Fill();
}

void CRecordPlanPageDlg::OnAdd()
{
    auto text = [this](int id) {
        CString value;
        GetDlgItemText(id, value);
        return std::wstring(value.GetString());
    };
    RecordPlanPeriod period;
    long long device = 0, channel = 0, alarmType = 0;
    const DeviceInfo* info = nullptr;
    // The range is checked before the cast: 4294967297 would otherwise be cut to 1 and find device
    // 1. The lookup also sets info, which the channel check needs.
    if (!ReadNumber(text(IDC_PLAN_DEVICE), device) || device < INT32_MIN || device > INT32_MAX ||
        (info = store->Site().FindDevice(static_cast<int>(device))) == nullptr) {
        Refuse(L"No such device!");
        return;
    }
    // Channels count from 1 to the number the device lists; a device that lists none still takes
    // channel 1.
    if (!ReadNumber(text(IDC_PLAN_CHANNEL), channel) || channel < 1 ||
        channel > static_cast<long long>(std::max<std::size_t>(info->channels.size(), 1))) {
        Refuse(L"No such channel!");
        return;
    }
    if (alarm && (!ReadNumber(text(IDC_PLAN_ALARM_TYPE), alarmType) || alarmType < 0 || alarmType > 99)) {
        Refuse(L"Invalid alarm type!");
        return;
    }
    if (!ReadTime(text(IDC_PLAN_START), period.startHour, period.startMinute) ||
        !ReadTime(text(IDC_PLAN_END), period.endHour, period.endMinute)) {
        Refuse(L"Invalid time!");
        return;
    }
    period.device = device;
    period.channel = static_cast<int>(channel);
    period.alarmType = static_cast<int>(alarmType);
    // GetCurSel gives -1 when nothing is selected, which becomes Sunday.
    period.day = std::max(0, day.GetCurSel());
    // Compared as minutes since midnight: 22:00 to 06:00 is 1320 against 360 and is refused, while
    // equal times pass.
    if (period.endHour * 60 + period.endMinute < period.startHour * 60 + period.startMinute) {
        // The program takes no period over midnight: it needs one on each day.
        Refuse(L"The end time must not be before the start time!");
        return;
    }
    if (!plans.Add(period)) {
        Refuse(L"A day holds at most six periods!");
        return;
    }
    Save();
}

void CRecordPlanPageDlg::OnRemove()
{
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    plans.Remove(static_cast<std::size_t>(row));
    Save();
}

// Rows are stacked from the bottom up and the list takes what is left. In a client area of 800 by
// 600 the buttons are at 564, the fields at 528, the label at 504, and the list runs from 12 to
// 492. The max calls keep a small window from giving negative sizes.
void CRecordPlanPageDlg::Layout(int width, int height)
{
    CWnd* close = GetDlgItem(IDCANCEL);
    if (close == nullptr)
        return;
    const int inner = std::max(0, width - 2 * kPageMargin);
    const int bottom = std::max(kPageMargin, height - kPageMargin - kRow);
    const int fieldsTop = std::max(kPageMargin, bottom - kPageMargin - kRow);
    const int labelTop = std::max(kPageMargin, fieldsTop - kRow);
    GetDlgItem(IDC_PLAN_LIST)->MoveWindow(kPageMargin, kPageMargin, inner, std::max(0, labelTop - 2 * kPageMargin));
    GetDlgItem(IDC_PLAN_FIELDS_LABEL)->MoveWindow(kPageMargin, labelTop, inner, kRow - 4);
    int x = kPageMargin;
    for (int id : {IDC_PLAN_DEVICE, IDC_PLAN_CHANNEL, IDC_PLAN_ALARM_TYPE, IDC_PLAN_DAY, IDC_PLAN_START, IDC_PLAN_END}) {
        // Skipping the hidden field closes its gap: Add lands at x 482 on the ordinary page and
        // 568 on the alarm page.
        if (id == IDC_PLAN_ALARM_TYPE && !alarm)
            continue;
        const int fieldWidth = id == IDC_PLAN_DAY ? 120 : 80;
        // A combo box's height includes its dropped list, hence 200 instead of one row.
        GetDlgItem(id)->MoveWindow(x, fieldsTop, fieldWidth, id == IDC_PLAN_DAY ? 200 : kRow);
        x += fieldWidth + 6;
    }
    GetDlgItem(IDC_PLAN_ADD)->MoveWindow(x, fieldsTop, kPageButtonWidth, kRow);
    GetDlgItem(IDC_PLAN_REMOVE)->MoveWindow(kPageMargin, bottom, kPageButtonWidth, kRow);
    close->MoveWindow(std::max(kPageMargin, width - kPageMargin - kPageButtonWidth), bottom, kPageButtonWidth, kRow);
}

void CRecordPlanPageDlg::OnSize(UINT, int cx, int cy)
{
    Layout(cx, cy);
}

// The dialog's OK command adds the period and leaves the window open, since the base handler is
// not called.
void CRecordPlanPageDlg::OnOK()
{
    OnAdd();
}

void CRecordPlanPageDlg::OnCancel()
{
    // The window is modeless, so it is destroyed rather than ended; that leads to PostNcDestroy.
    DestroyWindow();
}

void CRecordPlanPageDlg::PostNcDestroy()
{
    // The callback is moved to a local because deleting the object destroys the member. It runs
    // last, when the object is already gone, so nothing after the delete may touch a member, and
    // the object must have been made with new.
    std::function<void()> closed = std::move(onClosed);
    delete this;
    if (closed)
        closed();
}

}  // namespace setvane
