/*
 * Lets the user set and delete numbered presets and keeps the list on screen in step with the PTZ
 * panel. OnSet and OnDelete check the edits and fill pendingNumber and pendingName; SendPreset
 * then posts the command, changes the panel's map and file, and lets the matching row method
 * finish the list. The pending fields can be read through GetPendingPreset until a row method or
 * ShowOperateFailed clears them. What the last send replaced stays in last, so that
 * RevertLastChange can undo it. Clicking a row locks the number, which turns the next set into an
 * overwrite of that row.
 */
#include "devices/SetPresetDlg.h"

#include <algorithm>
#include <vector>

#include "devices/DeviceTreeServices.h"
#include "devices/PtzControlDlg.h"
#include "res/PtzResources.h"
#include "win/Utf.h"
#include "skin/SkinServices.h"

namespace {

// The "No." texts compare as the device's list did: their first three characters.
bool SameNumberText(const CString& a, const CString& b)
{
    // Three characters hold a whole number up to 128, so "12" and "128" differ here, while a
    // fourth digit would be ignored: "1280" would match "128".
    return WideToUtf8(a.GetString()).substr(0, 3) == WideToUtf8(b.GetString()).substr(0, 3);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSetPreset, CDialog)
ON_BN_CLICKED(IDC_PRESET_SET, &CSetPreset::OnSetButton)
ON_BN_CLICKED(IDC_PRESET_DELETE, &CSetPreset::OnDeleteButton)
ON_NOTIFY(NM_CLICK, IDC_PRESET_LIST, &CSetPreset::OnListClickNotify)
END_MESSAGE_MAP()

CSetPreset::CSetPreset(CPTZControlDlg* owner) : panel(owner)
{}

CSetPreset::~CSetPreset()
{
    // The window goes while the list member and this class's overrides still exist; after this
    // body the members are destroyed.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

CString CSetPreset::Text(const wchar_t* key)
{
    return TranslateSkinText(key);
}

void CSetPreset::Warn(const wchar_t* key)
{
    SkinPrompt(this, key, MB_ICONWARNING);
}

BOOL CSetPreset::Create(CWnd* parent)
{
    RegisterPtzResources();
    return CDialog::Create(IDD_SET_PRESET, parent);
}

// The texts the dialog template gives its controls serve as translation keys. The number, name and
// list controls are passed over because they hold data, not captions.
BOOL CSetPreset::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Text(L"PresetPoint Set"));
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (id == IDC_PRESET_NUMBER || id == IDC_PRESET_NAME || id == IDC_PRESET_LIST)
            continue;
        CString text;
        child->GetWindowText(text);
        if (!text.IsEmpty())
            child->SetWindowText(Text(text.GetString()));
    }
    // From here on list has a window. The methods that test its handle first can be called earlier
    // and then do nothing or return an empty result.
    list.SubclassDlgItem(IDC_PRESET_LIST, this);
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_ONECLICKACTIVATE);
    list.InsertColumn(0, Text(L"No."), LVCFMT_CENTER, 40);
    list.InsertColumn(1, Text(L"Name"), LVCFMT_CENTER, 160);
    // The edit stops typing at 15 characters; OnSet still checks the length itself.
    if (CWnd* name = GetDlgItem(IDC_PRESET_NAME))
        name->SendMessage(EM_LIMITTEXT, kMaxNameLength);
    ClearEdits();
    return TRUE;
}

void CSetPreset::ClearEdits()
{
    SetDlgItemText(IDC_PRESET_NUMBER, L"");
    SetDlgItemText(IDC_PRESET_NAME, L"");
}

void CSetPreset::SetNumberReadOnly(bool readOnly)
{
    if (CWnd* number = GetDlgItem(IDC_PRESET_NUMBER))
        number->SendMessage(EM_SETREADONLY, readOnly ? TRUE : FALSE);
}

// The lock is kept in the edit's own style bit, which EM_SETREADONLY changes, so no separate flag
// can get out of step with the control.
bool CSetPreset::NumberReadOnly()
{
    CWnd* number = GetDlgItem(IDC_PRESET_NUMBER);
    return number != nullptr && (number->GetStyle() & ES_READONLY) != 0;
}

void CSetPreset::EnableButtons(bool enable)
{
    for (int id : {IDC_PRESET_SET, IDC_PRESET_DELETE})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(enable);
}

void CSetPreset::ResetForShow()
{
    ClearEdits();
    SetNumberReadOnly(false);
    if (list.GetSafeHwnd() != nullptr)
        list.SetSelectionMark(-1);
    // A dialog already on screen keeps the state of its buttons, which SendPreset may have
    // disabled; a hidden one starts with both enabled.
    if (!IsWindowVisible())
        EnableButtons(true);
}

void CSetPreset::ClearRows()
{
    if (list.GetSafeHwnd() != nullptr)
        list.DeleteAllItems();
}

// Puts the row at the end, whatever its number; the order by number comes from SortRows.
void CSetPreset::AppendRow(int number, const CString& name)
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    CString text;
    text.Format(L"%d", number);
    const int row = list.InsertItem(list.GetItemCount(), text);
    list.SetItemText(row, 1, name);
}

int CSetPreset::GetRowCount()
{
    return list.GetSafeHwnd() != nullptr ? list.GetItemCount() : 0;
}

CString CSetPreset::GetRowText(int row, int column)
{
    return list.GetSafeHwnd() != nullptr ? list.GetItemText(row, column) : CString();
}

// Copies the rows out, sorts them by numeric value and fills the list again. Compared as text,
// "10" would come before "9"; as numbers 9 comes first. Rows with equal numbers keep their order.
// Row indexes held from before the call may point at other rows afterwards.
void CSetPreset::SortRows()
{
    if (list.GetSafeHwnd() == nullptr)
        return;
    std::vector<std::pair<CString, CString>> rows;
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows.emplace_back(list.GetItemText(row, 0), list.GetItemText(row, 1));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return _wtoi(a.first) < _wtoi(b.first); });
    list.DeleteAllItems();
    for (const auto& [number, name] : rows) {
        const int row = list.InsertItem(list.GetItemCount(), number);
        list.SetItemText(row, 1, name);
    }
    list.Invalidate();
}

// Returns the first matching row, or -1. Without a list window GetRowCount gives 0, so the loop is
// not entered.
int CSetPreset::FindRow(const CString& numberText)
{
    for (int row = 0; row < GetRowCount(); ++row)
        if (SameNumberText(list.GetItemText(row, 0), numberText))
            return row;
    return -1;
}

bool CSetPreset::HasPreset(int number)
{
    CString text;
    text.Format(L"%d", number);
    return FindRow(text) >= 0;
}

// A pendingNumber of 0 means that nothing is pending, which works because valid numbers start at
// 1. In that case the output arguments are left untouched.
bool CSetPreset::GetPendingPreset(int& number, CString& name)
{
    if (pendingNumber == 0)
        return false;
    pendingName = pendingName.Left(kMaxNameLength);
    number = pendingNumber;
    name = pendingName;
    return true;
}

// Ends a failed change: warns, then drops the pending preset and row and enables the buttons that
// SendPreset disabled. The list rows themselves are not changed.
void CSetPreset::ShowOperateFailed()
{
    Warn(L"Preset Operate Failed!");
    if (pendingRow != -1) {
        editKind = 0;
        pendingRow = -1;
    }
    pendingName.Empty();
    pendingNumber = 0;
    if (list.GetSafeHwnd() != nullptr)
        list.SetSelectionMark(-1);
    EnableButtons(true);
}

// The row is added from the pending fields before they are cleared, and SortRows then moves it to
// its place. A new 5 in a list of 3 and 9 is appended third and ends up second.
void CSetPreset::AppendPendingRow()
{
    AppendRow(pendingNumber, pendingName);
    list.SetSelectionMark(-1);
    SortRows();
    ClearEdits();
    pendingName.Empty();
    pendingNumber = 0;
    EnableButtons(true);
}

// Deletes the old row and inserts the new one at the same index. The number of an overwritten
// preset does not change, so the list stays sorted without SortRows. With no valid pendingRow the
// list is left alone, but the edits and pending fields are still cleared.
void CSetPreset::ReplacePendingRow()
{
    if ((editKind == 1 || editKind == 2) && pendingRow >= 0 && pendingRow < GetRowCount()) {
        list.DeleteItem(pendingRow);
        CString text;
        text.Format(L"%d", pendingNumber);
        const int row = list.InsertItem(pendingRow, text);
        list.SetItemText(row, 1, pendingName);
    }
    list.SetSelectionMark(-1);
    ClearEdits();
    EnableButtons(true);
    pendingName.Empty();
    pendingNumber = 0;
    pendingRow = -1;
}

// Works on the selection mark, not on pendingNumber, so the mark must still be on the deleted
// preset's row when this runs. It therefore comes before the mark is set to -1.
void CSetPreset::RemoveMarkedRow()
{
    const int marked = list.GetSafeHwnd() != nullptr ? list.GetSelectionMark() : -1;
    if (marked >= 0)
        list.DeleteItem(marked);
    list.SetSelectionMark(-1);
    ClearEdits();
    pendingName.Empty();
    pendingNumber = 0;
    SetNumberReadOnly(false);
    EnableButtons(true);
}

void CSetPreset::RevertLastChange()
{
    if (!last.valid || panel == nullptr)
        return;
    // Cleared first, so one send is taken back once; a second call returns at the test above.
    last.valid = false;
    tagPresetEntry entry = MakePresetEntry(last.number, "");
    // An overwritten or deleted preset gets its earlier entry back; one that did not exist before
    // the send is removed.
    if (last.existed)
        panel->StorePresetEntry(last.before);
    else
        panel->RemovePresetEntry(entry);
    panel->SavePresetFile(last.deviceId.c_str(), last.channel);
    // The map and file are put right in any case, but the lists show the selected channel, so they
    // are refilled only when that is still the channel of the change.
    std::string deviceId;
    int channel = 0;
    if (panel->GetSelectedChannel(deviceId, channel) && deviceId == last.deviceId && channel == last.channel)
        panel->FillPresetLists();
}

// Enter arrives here and acts as the set button. The base version is not called, so the dialog
// stays open for the next preset.
void CSetPreset::OnOK()
{
    OnSet();
}

void CSetPreset::OnSetButton()
{
    OnSet();
}

void CSetPreset::OnDeleteButton()
{
    OnDelete();
}

void CSetPreset::OnListClickNotify(NMHDR*, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    OnListClick();
}

// Validates the edits, then chooses between adding (operation 1) and overwriting (operation 2). A
// locked number means the row was picked in the list and is overwritten without a question; a
// typed number that is already listed needs a Yes first.
void CSetPreset::OnSet()
{
    CString numberText;
    GetDlgItemText(IDC_PRESET_NUMBER, numberText);
    const std::wstring digits = numberText.GetString();
    // Signs, blanks and empty text are refused, and six digits at most keep _wtoi far from
    // overflow. "007" passes and becomes 7; "+7" does not pass.
    const bool allDigits = !digits.empty() && digits.size() <= 6 &&
                           std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    const int number = allDigits ? _wtoi(numberText) : 0;
    if (!allDigits || number < 1 || number > kMaxPresetNumber) {
        Warn(L"Please enter an integer between 1 and 128!");
        return;
    }
    CString name;
    GetDlgItemText(IDC_PRESET_NAME, name);
    if (name.IsEmpty()) {
        Warn(L"Please input preset Name!");
        SetDlgItemText(IDC_PRESET_NAME, L"");
        return;
    }
    if (name.GetLength() > kMaxNameLength) {
        Warn(L"Please input the preset Name 1 to 15 charector!");
        SetDlgItemText(IDC_PRESET_NAME, L"");
        return;
    }
    pendingNumber = number;
    pendingName = name.Left(kMaxNameLength);
    if (panel == nullptr || panel->GetSelectedChannelKey() < 0)
        return;
    if (panel->IsTourRunning(panel->GetSelectedChannelKey())) {
        Warn(L"One cruise of this camera is running now,can not set preset point!");
        return;
    }
    // The row is looked up by the number written afresh, not by the typed text, so a typed "007"
    // finds the row "7".
    CString formatted;
    formatted.Format(L"%d", pendingNumber);
    if (NumberReadOnly()) {
        editKind = 1;
        pendingRow = list.GetNextItem(-1, LVNI_SELECTED);
        SendPreset(2);
    } else if (const int row = FindRow(formatted); row >= 0) {
        if (SkinPrompt(this, L"This preset point has already been existed, do you want to cover it?",
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            editKind = 2;
            pendingRow = row;
            SendPreset(2);
        } else {
            // After a No the name stays in its edit, so only another number has to be typed.
            SetDlgItemText(IDC_PRESET_NUMBER, L"");
        }
    } else {
        SendPreset(1);
    }
    SetNumberReadOnly(false);
    list.SetSelectionMark(-1);
}

// Needs a marked row, but takes the number and name from the edits, which OnListClick filled from
// that row. The locked number keeps the two together until RemoveMarkedRow deletes the marked row.
void CSetPreset::OnDelete()
{
    if (panel == nullptr || panel->GetSelectedChannelKey() < 0)
        return;
    if (list.GetSelectionMark() < 0) {
        Warn(L"Please select an item!");
        return;
    }
    CString numberText;
    GetDlgItemText(IDC_PRESET_NUMBER, numberText);
    const int number = _wtoi(numberText);
    if (number < 1 || number > kMaxPresetNumber)
        return;
    CString name;
    GetDlgItemText(IDC_PRESET_NAME, name);
    pendingNumber = number;
    pendingName = name.Left(kMaxNameLength);
    SendPreset(3);
}

void CSetPreset::OnListClick()
{
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        list.SetSelectionMark(-1);
        SetNumberReadOnly(false);
        return;
    }
    // The mark is set by hand because OnDelete and RemoveMarkedRow read the mark and not the
    // selection.
    list.SetSelectionMark(row);
    SetDlgItemText(IDC_PRESET_NUMBER, list.GetItemText(row, 0));
    SetDlgItemText(IDC_PRESET_NAME, list.GetItemText(row, 1));
    SetNumberReadOnly(true);
}

// Carries out operation 1 (add), 2 (overwrite) or 3 (delete) with the pending preset. The pending
// fields must be filled beforehand, and panel must not be null. The buttons are disabled on entry,
// and the paths out of here enable them again, directly or through the row methods and
// ShowOperateFailed.
void CSetPreset::SendPreset(int operation)
{
    EnableButtons(false);
    panel->pendingOperation = operation;
    IPtzHost* host = panel->Host();
    std::string deviceId;
    int channel = 0;
    // Nothing can be sent: the dialog is left ready for the next try.
    if (host == nullptr || host->GetCurrentWindow() == -1 || !panel->SelectedPaneHasStream() ||
        !panel->GetSelectedChannel(deviceId, channel)) {
        panel->pendingOperation = 0;
        EnableButtons(true);
        return;
    }
    int number = 0;
    CString name;
    if (!GetPendingPreset(number, name)) {
        ShowOperateFailed();
        panel->pendingOperation = 0;
        return;
    }
    const std::string ansiName = WideToUtf8(name.GetString());
    // Adding and overwriting are the same command on the wire; the difference matters only for the
    // combo and the list.
    const int wire = operation == 3 ? PRESET_DELETE : PRESET_SET;
    host->PostLogicCommand(MakePresetRecord(deviceId, channel, wire, number, ansiName));

    // Remembered so that a refusal by the device can take the change back.
    last = LastChange{};
    last.valid = true;
    last.deviceId = deviceId;
    last.channel = channel;
    last.number = number;
    // The old entry has to be copied before the map is changed below, otherwise last.before would
    // hold the new name.
    if (const auto found = panel->Presets().find(number); found != panel->Presets().end()) {
        last.existed = true;
        last.before = found->second;
    }
    const tagPresetEntry entry = MakePresetEntry(number, ansiName);
    if (operation == 3)
        panel->RemovePresetEntry(entry);
    else
        panel->StorePresetEntry(entry);

    // In each branch the combo comes first, because the row method after it clears pendingNumber
    // and pendingName.
    if (panel->SavePresetFile(deviceId.c_str(), channel)) {
        if (operation == 1) {
            panel->AddPendingPresetToCombo();
            AppendPendingRow();
        } else if (operation == 2) {
            panel->ReplacePendingPresetInCombo();
            ReplacePendingRow();
        } else {
            panel->RemovePendingPresetFromCombo();
            RemoveMarkedRow();
        }
    } else {
        ShowOperateFailed();
    }
    panel->pendingOperation = 0;
}
