/*
 * Runs the cruise editor window: the operator picks a cruise, edits its name and points in the
 * controls, and the result goes into the cruise document that the panel hands out for the selected
 * channel. Edits live only in the controls until OnSave copies them into the document and asks the
 * panel to write the file. The operation field ties the steps together: an action sets it, the
 * panel's answer in OnCruiseSaved or OnCruiseSaveFailed branches on it, and both set it back to 0.
 * For a modify or a delete, SaveCopy must run before the document is touched, because its text is
 * what a failed write is undone from.
 */
#include "devices/CuriseDlg.h"

#include <vector>

#include "devices/DeviceTreeServices.h"
#include "devices/SetPresetDlg.h"
#include "res/PtzResources.h"
#include "win/Utf.h"
#include "skin/SkinServices.h"

namespace {

// The buttons that exist for the operator only during an edit; ShowEditButtons shows and enables
// them as a group.
constexpr int kEditButtons[] = {IDC_CRUISE_SAVE, IDC_CRUISE_CANCEL, IDC_CRUISE_ADD,
                                IDC_CRUISE_REMOVE, IDC_CRUISE_UP, IDC_CRUISE_DOWN};
// The edit buttons plus Delete, Modify and New. The exit button is not in the list, so
// EnableEditButtons leaves it usable while a write is pending.
constexpr int kAllButtons[] = {IDC_CRUISE_DELETE, IDC_CRUISE_MODIFY, IDC_CRUISE_NEW,    IDC_CRUISE_SAVE, IDC_CRUISE_CANCEL,
                               IDC_CRUISE_ADD,    IDC_CRUISE_REMOVE, IDC_CRUISE_UP,     IDC_CRUISE_DOWN};
constexpr const wchar_t* kDefaultStay = L"5";

// A cruise name as the document keeps it: ANSI, at most 31 bytes.
std::string CruiseName(const CString& name)
{
    // The document's names are UTF-8 here, and both storing and looking up go through this
    // function, so a name is compared in the same cut form in which it was stored.
    std::string text = WideToUtf8(name.GetString());
    // The limit counts bytes, not characters: 15 ASCII characters take 15 bytes and pass
    // unchanged, while 40 bytes would be cut to 31.
    if (text.size() > 31)
        text.resize(31);
    return text;
}

}  // namespace

// The exit button, WM_CLOSE and the dialog's Cancel command all end in OnExit, so an open edit is
// asked about whichever way the window is left.
BEGIN_MESSAGE_MAP(CCuriseDlg, CDialog)
ON_BN_CLICKED(IDC_CRUISE_NEW, &CCuriseDlg::OnNewButton)
ON_BN_CLICKED(IDC_CRUISE_MODIFY, &CCuriseDlg::OnModifyButton)
ON_BN_CLICKED(IDC_CRUISE_DELETE, &CCuriseDlg::OnDeleteButton)
ON_BN_CLICKED(IDC_CRUISE_ADD, &CCuriseDlg::OnAddButton)
ON_BN_CLICKED(IDC_CRUISE_REMOVE, &CCuriseDlg::OnRemoveButton)
ON_BN_CLICKED(IDC_CRUISE_UP, &CCuriseDlg::OnUpButton)
ON_BN_CLICKED(IDC_CRUISE_DOWN, &CCuriseDlg::OnDownButton)
ON_BN_CLICKED(IDC_CRUISE_SAVE, &CCuriseDlg::OnSaveButton)
ON_BN_CLICKED(IDC_CRUISE_CANCEL, &CCuriseDlg::OnCancelButton)
ON_BN_CLICKED(IDC_CRUISE_EXIT, &CCuriseDlg::OnExitButton)
ON_WM_CLOSE()
ON_CBN_SELCHANGE(IDC_CRUISE_NAMES, &CCuriseDlg::OnNameSelChange)
ON_NOTIFY(NM_DBLCLK, IDC_CRUISE_POINTS, &CCuriseDlg::OnPointDblClk)
END_MESSAGE_MAP()

CCuriseDlg::CCuriseDlg(CPTZControlDlg* owner) : panel(owner) {}

// The window is destroyed in the destructor's body because the list, combo and edit members
// attached to its controls are still alive at that point; they are gone once the body has ended.
CCuriseDlg::~CCuriseDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

CString CCuriseDlg::Text(const wchar_t* key)
{
    return TranslateSkinText(key);
}

void CCuriseDlg::Warn(const wchar_t* key)
{
    SkinPrompt(this, key, MB_ICONWARNING);
}

// True only for an explicit Yes; every other result of the prompt counts as a refusal.
bool CCuriseDlg::Ask(const wchar_t* key)
{
    return SkinPrompt(this, key, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

BOOL CCuriseDlg::Create(CWnd* parent)
{
    RegisterPtzResources();
    return CDialog::Create(IDD_CRUISE, parent);
}

BOOL CCuriseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Text(L"CruiseConfig"));
    // The template's control texts serve as translation keys, so each child's text is read,
    // translated and written back. The four controls skipped hold data instead of captions.
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (id == IDC_CRUISE_NAMES || id == IDC_CRUISE_NAME_EDIT || id == IDC_CRUISE_POINTS || id == IDC_CRUISE_PRESETS)
            continue;
        CString text;
        child->GetWindowText(text);
        if (!text.IsEmpty())
            child->SetWindowText(Text(text.GetString()));
    }
    // The members must be attached to their controls before the column, limit and visibility calls
    // below, which go through them.
    presetChoices.SubclassDlgItem(IDC_CRUISE_PRESETS, this);
    points.SubclassDlgItem(IDC_CRUISE_POINTS, this);
    names.SubclassDlgItem(IDC_CRUISE_NAMES, this);
    nameEdit.SubclassDlgItem(IDC_CRUISE_NAME_EDIT, this);
    presetChoices.InsertColumn(0, Text(L"NO."), LVCFMT_CENTER, 50);
    presetChoices.InsertColumn(1, Text(L"Name"), LVCFMT_CENTER, 80);
    points.InsertColumn(0, Text(L"NO."), LVCFMT_CENTER, 50);
    points.InsertColumn(1, Text(L"Name"), LVCFMT_CENTER, 80);
    points.InsertColumn(2, Text(L"StayTime(s)"), LVCFMT_CENTER, 80);
    for (CListCtrl* list : {&presetChoices, &points})
        list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // Limits typing to 15 characters; OnSave cuts the text to the same length again, which also
    // covers text set by code.
    nameEdit.SendMessage(EM_LIMITTEXT, kMaxNameLength);
    // The dialog starts in browse mode: the name edit and the edit buttons stay hidden until
    // EnterEditMode.
    nameEdit.EnableWindow(FALSE);
    nameEdit.ShowWindow(SW_HIDE);
    ShowEditButtons(false);
    return TRUE;
}

BOOL CCuriseDlg::PreTranslateMessage(MSG* msg)
{
    // Neither key closes the editor; the stay-time cell takes its own keys first.
    if (stayEditor.GetSafeHwnd() != nullptr && msg->hwnd == stayEditor.GetSafeHwnd() &&
        stayEditor.PreTranslateMessage(msg))
        return TRUE;
    // Swallowed before the dialog's own key handling can turn Enter into OnOK or Escape into
    // OnCancel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Hides the window instead of ending the dialog, so the same window and its controls can be shown
// again later.
void CCuriseDlg::OnOK()
{
    ShowWindow(SW_HIDE);
}

void CCuriseDlg::OnCancel()
{
    OnExit();
}

void CCuriseDlg::OnClose()
{
    OnExit();
}

// ---- lists ----

int CCuriseDlg::CruiseIdByName(const CString& cruiseName)
{
    // Without a panel or a document the answer is -1, which callers treat as no cruise.
    XMLCruiseConfig* document = panel != nullptr ? panel->GetSelectedCruiseConfig() : nullptr;
    if (document == nullptr)
        return -1;
    return document->GetCruiseIdByName(CruiseName(cruiseName).c_str());
}

void CCuriseDlg::ClearCruiseNames()
{
    if (names.GetSafeHwnd() != nullptr)
        names.ResetContent();
}

// Keeps the combo in order of cruise id although its entries show only names: each entry's id is
// looked up in the document, and the new name goes before the first larger one. With ids 1 and 4
// listed, id 3 is inserted at index 1. The cruise must already be in the document, or its place
// cannot be worked out.
void CCuriseDlg::InsertCruiseName(const CString& cruiseName)
{
    if (names.GetSafeHwnd() == nullptr)
        return;
    const int id = CruiseIdByName(cruiseName);
    for (int i = 0; i < names.GetCount(); ++i) {
        CString entry;
        names.GetLBText(i, entry);
        if (CruiseIdByName(entry) > id) {
            names.InsertString(i, cruiseName);
            return;
        }
    }
    names.AddString(cruiseName);
}

void CCuriseDlg::FillCruiseNames()
{
    ClearCruiseNames();
    XMLCruiseConfig* document = panel != nullptr ? panel->GetSelectedCruiseConfig() : nullptr;
    if (document == nullptr)
        return;
    // The names are collected before any is inserted: NextCruise takes no position from the
    // caller, and InsertCruiseName searches the same document, which could disturb a walk in
    // progress.
    std::vector<CString> found;
    for (XMLCruise* cruise = document->FirstCruise(); cruise != nullptr; cruise = document->NextCruise())
        found.emplace_back(Utf8ToWide(FieldText(cruise->name)).c_str());
    for (const CString& cruiseName : found)
        InsertCruiseName(cruiseName);
}

void CCuriseDlg::FillPresetChoices()
{
    presetChoices.DeleteAllItems();
    if (panel == nullptr || panel->presetDlg == nullptr)
        return;
    // Held for the whole copy, so that the row count and the texts read belong to the same state
    // of the panel's preset list.
    CLockGuard guard(panel->presetLock);
    CSetPreset& list = *panel->presetDlg;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const int inserted = presetChoices.InsertItem(row, list.GetRowText(row, 0));
        presetChoices.SetItemText(inserted, 1, list.GetRowText(row, 1));
    }
}

// Also the way back to a consistent view after an edit: it reloads the points from the document
// and so drops whatever rows the operator had changed.
void CCuriseDlg::SelectFirstCruise()
{
    if (names.GetCount() == 0) {
        names.SetCurSel(-1);
        points.DeleteAllItems();
        return;
    }
    // Selecting from code sends no CBN_SELCHANGE, so the handler is called directly to load the
    // points.
    names.SetCurSel(0);
    OnSelChangeCruise();
}

// May be called repeatedly. The editor window is created only when there is none, which is the
// case the first time and again after OnExit has destroyed it; the binding to column 2, the stay
// time, is renewed on each call.
void CCuriseDlg::RegisterStayEditor()
{
    if (stayEditor.GetSafeHwnd() == nullptr && CListCtrlEdit::CreateForList(this, &stayEditor, &points)) {
        // Stay times typed into the cell are bounded to 3 to 6000 seconds.
        stayEditor.minimum = kStayMinimum;
        stayEditor.maximum = kStayMaximum;
    }
    if (stayEditor.GetSafeHwnd() != nullptr)
        stayEditor.columnEditors.SetColumnEditor(&points, 2, &stayEditor);
}

bool CCuriseDlg::RunningTourIs(int cruiseId)
{
    if (panel == nullptr)
        return false;
    // The panel's running-cruise data is read under its cruise lock.
    CLockGuard guard(panel->cruiseLock);
    // The test for cruiseId >= 0 keeps the -1 of an unknown cruise from ever counting as the
    // running one, whatever the panel reports for a channel without a tour.
    return panel->RunningCruiseId(panel->GetSelectedChannelKey()) == cruiseId && cruiseId >= 0;
}

// Appends one row per point in the cruise's order: a point with code 7 and stay 10 becomes "7",
// the preset's name, "10". The panel must not be null, which holds for the caller because it got
// the cruise through the panel.
void CCuriseDlg::AddPointRows(XMLCruise& cruise)
{
    for (XMLPrePoint* point = cruise.FirstPrePoint(); point != nullptr; point = cruise.NextPrePoint()) {
        // The preset's name as the panel lists it; a point whose preset is not listed is not
        // shown, but stays in the cruise.
        int found = -1;
        CString presetName;
        // Ends at the first entry with the point's number; found then serves only as the sign that
        // there was one.
        for (int i = 0; i < panel->presetCombo.GetCount() && found < 0; ++i) {
            CString entry;
            panel->presetCombo.GetLBText(i, entry);
            int number = 0;
            CString entryName;
            if (ParsePresetComboText(entry, number, entryName) && number == point->code) {
                found = i;
                presetName = entryName;
            }
        }
        if (found < 0)
            continue;
        CString text;
        text.Format(L"%d", point->code);
        const int row = points.InsertItem(points.GetItemCount(), text);
        points.SetItemText(row, 1, presetName);
        text.Format(L"%d", point->stay);
        points.SetItemText(row, 2, text);
    }
}

// Loads the selected cruise into the point list and records its id and name. OnSave uses the id to
// find the cruise being modified, and OnCruiseSaved uses both to replace its entries, so these
// fields must be current before an edit starts. With nothing selected the text is empty and the
// list is simply cleared unless that name resolves to a cruise.
void CCuriseDlg::OnSelChangeCruise()
{
    const int selected = names.GetCurSel();
    CString text;
    if (selected >= 0)
        names.GetLBText(selected, text);
    name = text;
    points.DeleteAllItems();
    selectedCruiseId = CruiseIdByName(text);
    selectedCruiseName = text;
    XMLCruiseConfig* document = panel != nullptr ? panel->GetSelectedCruiseConfig() : nullptr;
    XMLCruise* cruise = document != nullptr ? document->FindCruise(selectedCruiseId) : nullptr;
    if (cruise != nullptr)
        AddPointRows(*cruise);
}

void CCuriseDlg::OnNameSelChange()
{
    OnSelChangeCruise();
}

// ---- edit mode ----

void CCuriseDlg::ShowEditButtons(bool show)
{
    for (int id : kEditButtons)
        if (CWnd* button = GetDlgItem(id)) {
            button->EnableWindow(show);
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
        }
}

// Swaps the name combo for the edit field and the browse buttons for the edit buttons.
// LeaveEditMode is its counterpart.
void CCuriseDlg::EnterEditMode()
{
    for (int id : {IDC_CRUISE_DELETE, IDC_CRUISE_NEW, IDC_CRUISE_MODIFY})
        GetDlgItem(id)->EnableWindow(FALSE);
    ShowEditButtons(true);
    // The edit takes the combo's place: the rectangle comes in screen coordinates and MoveWindow
    // wants the parent's, hence the conversion.
    CRect rect;
    names.GetWindowRect(&rect);
    ScreenToClient(&rect);
    names.ShowWindow(SW_HIDE);
    nameEdit.EnableWindow(TRUE);
    nameEdit.MoveWindow(rect.left, rect.top, rect.Width(), 20);
    nameEdit.ShowWindow(SW_SHOW);
    nameEdit.SetFocus();
}

void CCuriseDlg::LeaveEditMode()
{
    for (int id : {IDC_CRUISE_DELETE, IDC_CRUISE_NEW, IDC_CRUISE_MODIFY})
        GetDlgItem(id)->EnableWindow(TRUE);
    ShowEditButtons(false);
    names.ShowWindow(SW_SHOW);
    names.EnableWindow(TRUE);
    nameEdit.ShowWindow(SW_HIDE);
}

// Changes only whether the buttons respond, not whether they are seen. It locks them between the
// request to write the file and the panel's answer, so that no second change starts meanwhile.
void CCuriseDlg::EnableEditButtons(bool enable)
{
    for (int id : kAllButtons)
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(enable);
}

bool CCuriseDlg::SaveCopy(XMLCruiseConfig& document)
{
    // Zero-filled, so the text assigned below ends at the first byte the document did not write.
    std::vector<char> buffer(XML_CRUISE_TEXT_SIZE, 0);
    int counter = 0;
    if (document.SaveToBuffer(buffer.data(), &counter) != 0) {
        // An older copy is dropped on failure, otherwise a later undo could put back an outdated
        // document.
        hasSavedCopy = false;
        savedCopy.clear();
        return false;
    }
    savedCopy.assign(buffer.data());
    hasSavedCopy = true;
    return true;
}

// ---- the operator's actions ----

void CCuriseDlg::OnNew()
{
    // newCruiseId keeps the number proposed by an earlier New that was not completed. The search
    // below may also stop above 128; OnSave refuses such a number and the next New ends here.
    if (newCruiseId > kMaxCruiseId) {
        Warn(L"MAX Curise Number");
        return;
    }
    points.DeleteAllItems();
    EnterEditMode();
    const CString prefix = Text(L"NewCurise");
    CString proposal;
    if (newCruiseId < 0) {
        XMLCruiseConfig* document = panel != nullptr ? panel->GetSelectedCruiseConfig() : nullptr;
        int n = 1;
        proposal.Format(L"%s%d", prefix.GetString(), n);
        if (document == nullptr)
            return;
        // A proposal needs both a free name and a free number. If numbers 1 and 2 are taken and
        // the name made with 3 is unused, the loop ends with n = 3.
        while (document->CruiseNameExists(CruiseName(proposal).c_str()) || document->CruiseExists(n)) {
            ++n;
            proposal.Format(L"%s%d", prefix.GetString(), n);
        }
        newCruiseId = n;
    } else {
        // The number of an abandoned or failed New is offered again without a new search.
        proposal.Format(L"%s%d", prefix.GetString(), newCruiseId);
    }
    nameEdit.SetWindowText(proposal);
    nameEdit.SetSel(0, -1);
    operation = 1;
}

void CCuriseDlg::OnModify()
{
    const int selected = names.GetCurSel();
    if (selected < 0)
        return;
    CString entry;
    names.GetLBText(selected, entry);
    // A cruise in use by the running tour may not be edited; OnSave tests this again because a
    // tour can start while the edit is open.
    if (RunningTourIs(CruiseIdByName(entry))) {
        Warn(L"This cruise is running now,can not be modified!");
        return;
    }
    nameEdit.SetWindowText(entry);
    nameEdit.SetSel(0, -1);
    operation = 2;
    EnterEditMode();
}

void CCuriseDlg::OnDelete()
{
    CString entry;
    names.GetWindowText(entry);
    if (entry.IsEmpty()) {
        Warn(L"Please select an item!");
        return;
    }
    const int id = CruiseIdByName(entry);
    if (RunningTourIs(id)) {
        Warn(L"This cruise is running now,can not be deleted!");
        return;
    }
    // Everything before this point only reads, so a No leaves the document and the operation field
    // as they were.
    if (!Ask(L"Do you really want to delete this cruise?"))
        return;
    XMLCruiseConfig* document = panel->GetSelectedCruiseConfig();
    if (document == nullptr)
        return;
    // Without a copy a failed save could not be undone: the delete is not made.
    if (!SaveCopy(*document)) {
        Warn(L"Failed to delete this cruise!");
        return;
    }
    // Remembered because the cruise is gone from the document by the time OnCruiseSaved cleans up
    // the lists.
    deletedCruiseId = id;
    document->RemoveCruise(id);
    // The panel's answer is handled according to this value, so it is set before the write is
    // requested.
    operation = 3;
    EnableEditButtons(false);
    panel->SaveCruiseFile();
}

// Appends the selected presets as new points with a stay of 5 seconds. The same preset may be
// added any number of times, since a tour can visit it more than once.
void CCuriseDlg::OnAddPoints()
{
    if (presetChoices.GetNextItem(-1, LVNI_SELECTED) < 0) {
        Warn(L"Please select an item!");
        return;
    }
    int last = -1;
    for (int row = presetChoices.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = presetChoices.GetNextItem(row, LVNI_SELECTED)) {
        // Clearing the mark does not upset the loop, because the next search starts after this
        // row.
        presetChoices.SetItemState(row, 0, LVIS_SELECTED);
        const int added = points.InsertItem(points.GetItemCount(), presetChoices.GetItemText(row, 0));
        points.SetItemText(added, 1, presetChoices.GetItemText(row, 1));
        points.SetItemText(added, 2, kDefaultStay);
        last = row;
    }
    if (points.GetItemCount() > 0)
        points.EnsureVisible(points.GetItemCount() - 1, FALSE);
    // The selection moves on to the preset after the last one added, so repeated clicks walk down
    // the list. At the end it stays on the last row.
    const int next = last + 1 < presetChoices.GetItemCount() ? last + 1 : last;
    presetChoices.SetItemState(next, LVIS_SELECTED, LVIS_SELECTED);
}

void CCuriseDlg::OnRemovePoints()
{
    int lowest = -1;
    // From the bottom up, so that a deletion shifts only rows already visited. The last value
    // given to lowest is the topmost deleted row.
    for (int row = points.GetItemCount() - 1; row >= 0; --row)
        if (points.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
            points.DeleteItem(row);
            lowest = row;
        }
    if (lowest < 0) {
        Warn(L"please select one channel to remove!");
        return;
    }
    if (points.GetItemCount() > 0) {
        // The row that moved into the topmost gap is selected. Removing rows 1 and 3 of five
        // selects the new row 1, formerly row 2; removing only row 4 leaves four rows and selects
        // row 3.
        const int select = lowest < points.GetItemCount() ? lowest : points.GetItemCount() - 1;
        points.SetItemState(select, LVIS_SELECTED, LVIS_SELECTED);
    }
}

// Exchanges the texts of all three columns. The selection stays with the row number, so the
// callers move it themselves.
void CCuriseDlg::SwapRows(int a, int b)
{
    for (int column = 0; column < 3; ++column) {
        const CString first = points.GetItemText(a, column);
        points.SetItemText(a, column, points.GetItemText(b, column));
        points.SetItemText(b, column, first);
    }
}

void CCuriseDlg::OnPointUp()
{
    const int count = points.GetItemCount();
    // When the top row is selected nothing moves at all, which keeps a selected group from being
    // squeezed together against the edge.
    if (count > 0 && (points.GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED)) {
        points.EnsureVisible(0, FALSE);
        return;
    }
    // Going downwards through the rows moves a block as a whole: with 2 and 3 selected, 2 changes
    // places with 1, then 3 with the row that has just landed on 2. The opposite order would carry
    // the item from row 3 past its neighbour.
    for (int row = 1; row < count; ++row)
        if (points.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
            SwapRows(row, row - 1);
            points.SetItemState(row, 0, LVIS_SELECTED);
            points.SetItemState(row - 1, LVIS_SELECTED, LVIS_SELECTED);
            points.EnsureVisible(row - 1, FALSE);
        }
}

void CCuriseDlg::OnPointDown()
{
    const int count = points.GetItemCount();
    if (count > 0 && (points.GetItemState(count - 1, LVIS_SELECTED) & LVIS_SELECTED)) {
        points.EnsureVisible(count - 1, FALSE);
        return;
    }
    // The mirror image of OnPointUp: the lowest selected row must move first, so that the one
    // above it finds an unselected row to change with.
    for (int row = count - 2; row >= 0; --row)
        if (points.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
            SwapRows(row, row + 1);
            points.SetItemState(row, 0, LVIS_SELECTED);
            points.SetItemState(row + 1, LVIS_SELECTED, LVIS_SELECTED);
            points.EnsureVisible(row + 1, FALSE);
        }
}

// Checks the input, copies name and rows into the document and asks the panel to write the file.
// The lists of names are updated only in OnCruiseSaved, once the write has succeeded.
void CCuriseDlg::OnSave()
{
    if (operation != 1 && operation != 2)
        return;
    nameEdit.GetWindowText(name);
    name = name.Left(kMaxNameLength);
    // Row order becomes the order of the points; column 0 holds the preset number and column 2 the
    // stay time.
    const auto addRows = [this](XMLCruise& cruise) {
        for (int row = 0; row < points.GetItemCount(); ++row)
            cruise.AddPrePoint(_wtoi(points.GetItemText(row, 0)), _wtoi(points.GetItemText(row, 2)));
    };
    // A new cruise needs no saved copy: a failed write is undone by removing the cruise with this
    // number again.
    if (operation == 1) {
        if (newCruiseId < 1 || newCruiseId > kMaxCruiseId) {
            Warn(L"Please enter an integer between 1 and 128!");
            return;
        }
        if (name.IsEmpty()) {
            Warn(L"Please input the tour Name!");
            return;
        }
        XMLCruiseConfig* document = panel->GetSelectedCruiseConfig();
        if (document == nullptr)
            return;
        // The cut form is what gets tested for duplicates, since that is the form the document
        // stores.
        const std::string cruiseName = CruiseName(name);
        if (document->CruiseExists(newCruiseId)) {
            Warn(L"This cruise has already existed!");
            return;
        }
        if (document->CruiseNameExists(cruiseName.c_str())) {
            Warn(L"This cruise has already existed!");
            nameEdit.SetFocus();
            return;
        }
        XMLCruise* cruise = document->AddCruise(cruiseName.c_str(), newCruiseId);
        if (cruise == nullptr) {
            Warn(L"Add this Cruise failed!");
            return;
        }
        cruise->id = newCruiseId;
        cruise->SetName(cruiseName.c_str());
        addRows(*cruise);
        EnableEditButtons(false);
        panel->SaveCruiseFile();
        return;
    }
    if (name.IsEmpty()) {
        Warn(L"Please input the tour Name!");
        return;
    }
    // selectedCruiseId was set when the cruise was selected, so it still names the right one even
    // if the name has been edited.
    if (RunningTourIs(selectedCruiseId)) {
        Warn(L"This cruise is running now,can not be modified!");
        return;
    }
    XMLCruiseConfig* document = panel->GetSelectedCruiseConfig();
    if (document == nullptr)
        return;
    XMLCruise* cruise = document->FindCruise(selectedCruiseId);
    // The copy has to be taken before the name and points change below; without one the
    // modification is not made.
    if (cruise == nullptr || !SaveCopy(*document)) {
        Warn(L"Failed to save this cruise!");
        return;
    }
    cruise->SetName(CruiseName(name).c_str());
    // The old points are removed first, as AddPrePoint would otherwise add the rows to them.
    cruise->ClearPrePoints();
    addRows(*cruise);
    EnableEditButtons(false);
    panel->SaveCruiseFile();
}

// Brings the editor's combo and the panel's cruise combo in line with the file just written, then
// returns to browse mode.
void CCuriseDlg::OnCruiseSaved()
{
    savedCopy.clear();
    hasSavedCopy = false;
    CString text;
    if (operation == 1) {
        text.Format(L"%d  %s", newCruiseId, name.GetString());
        panel->cruiseCombo.InsertStringNumericOrder(text);
        InsertCruiseName(name);
        // With -1 the next New searches for the lowest free number again.
        newCruiseId = -1;
    } else if (operation == 2) {
        // The id is unchanged by a modification, so the new name can take the old one's position
        // without breaking the order by id.
        const int index = names.FindStringExact(-1, selectedCruiseName);
        if (index >= 0) {
            names.DeleteString(static_cast<UINT>(index));
            names.InsertString(index, name);
        } else {
            InsertCruiseName(name);
        }
        CString prefix;
        // The panel's entry is found by its number alone. The two spaces belong to the prefix: "1
        // " does not match "12  ...".
        prefix.Format(L"%d  ", selectedCruiseId);
        if (const int old = panel->cruiseCombo.FindString(-1, prefix); old >= 0)
            panel->cruiseCombo.DeleteString(static_cast<UINT>(old));
        text.Format(L"%d  %s", selectedCruiseId, name.GetString());
        panel->cruiseCombo.InsertStringNumericOrder(text);
        selectedCruiseName.Empty();
    } else if (operation == 3) {
        if (const int selected = names.GetCurSel(); selected >= 0)
            names.DeleteString(static_cast<UINT>(selected));
        // Lowers a remembered proposal to the number just freed: with 7 pending and cruise 3
        // deleted, the next New offers 3. A value of -1 is never replaced, since the search finds
        // the gap by itself.
        if (deletedCruiseId < newCruiseId)
            newCruiseId = deletedCruiseId;
        text.Format(L"%d  %s", deletedCruiseId, name.GetString());
        if (const int old = panel->cruiseCombo.FindStringExact(-1, text); old >= 0)
            panel->cruiseCombo.DeleteString(static_cast<UINT>(old));
        deletedCruiseId = -1;
    }
    operation = 0;
    // This must come before LeaveEditMode, which then hides and disables the edit buttons again.
    EnableEditButtons(true);
    LeaveEditMode();
    SelectFirstCruise();
}

// Takes the change back out of the document, reports the failure and rebuilds the name list from
// the document, as the entries may no longer match it.
void CCuriseDlg::OnCruiseSaveFailed()
{
    if (operation == 1) {
        if (XMLCruiseConfig* document = panel->GetSelectedCruiseConfig())
            document->RemoveCruise(newCruiseId);
        EnableEditButtons(true);
        Warn(L"Failed to save this cruise!");
    } else if (operation == 2 || operation == 3) {
        const int key = panel->GetSelectedChannelKey();
        // The document is replaced as a whole from the saved text, which is done only if a copy
        // exists and no tour is running on the channel.
        if (hasSavedCopy && !panel->IsTourRunning(key)) {
            panel->RemoveSelectedCruiseConfig();
            panel->StoreCruiseConfig(savedCopy.c_str(), key);
        }
        savedCopy.clear();
        hasSavedCopy = false;
        EnableEditButtons(true);
        Warn(operation == 2 ? L"Failed to modify this cruise!" : L"Failed to delete this cruise!");
    }
    operation = 0;
    LeaveEditMode();
    FillCruiseNames();
    SelectFirstCruise();
}

// No undo is needed: until OnSave the edits exist only in the controls, and selecting the first
// cruise reloads them from the document.
void CCuriseDlg::OnCancelEdit()
{
    if (!Ask(L"Are you sure to cancel this cruise edit?"))
        return;
    points.DeleteAllItems();
    SelectFirstCruise();
    LeaveEditMode();
    operation = 0;
}

void CCuriseDlg::OnExit()
{
    if (operation != 0 && Ask(L"Are you sure to cancel this cruise edit and exit?")) {
        points.DeleteAllItems();
        SelectFirstCruise();
        LeaveEditMode();
        operation = 0;
        EnableEditButtons(true);
    }
    // Still nonzero only if the operator answered No; the window then stays open with the edit
    // intact.
    if (operation != 0)
        return;
    // The cell editor goes with each exit; RegisterStayEditor creates it again for the next use.
    if (stayEditor.GetSafeHwnd() != nullptr)
        stayEditor.DestroyWindow();
    OnOK();
}

void CCuriseDlg::OnPointDblClk(NMHDR* header, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    // Stay times can be changed only during a new or modify edit, as only OnSave carries the cells
    // into the document.
    if (operation == 1 || operation == 2)
        CListCtrlEditBase::DispatchCellClick(&points, &stayEditor, header);
}

// From here down the button handlers only forward, so each action has a public method that can be
// called without a click.
void CCuriseDlg::OnNewButton()
{
    OnNew();
}
void CCuriseDlg::OnModifyButton()
{
    OnModify();
}
void CCuriseDlg::OnDeleteButton()
{
    OnDelete();
}
void CCuriseDlg::OnAddButton()
{
    OnAddPoints();
}
void CCuriseDlg::OnRemoveButton()
{
    OnRemovePoints();
}
void CCuriseDlg::OnUpButton()
{
    OnPointUp();
}
void CCuriseDlg::OnDownButton()
{
    OnPointDown();
}
void CCuriseDlg::OnSaveButton()
{
    OnSave();
}
void CCuriseDlg::OnCancelButton()
{
    OnCancelEdit();
}
void CCuriseDlg::OnExitButton()
{
    OnExit();
}
