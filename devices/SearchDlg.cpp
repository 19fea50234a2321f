/*
 * Finds device tree items by text and moves the tree's selection from match to match. The dialog
 * template is built in memory and must be registered before the window is created. Each press of
 * the find button reads the controls, rebuilds the result list only if the text or the ticked
 * types have changed, and then asks for the next result. The list, its cursor and the last item
 * found are kept between presses, which is what makes "next" work.
 */
#include "devices/SearchDlg.h"

#include <algorithm>

#include "devices/DeviceTreeDlg.h"
#include "devices/DeviceTreeServices.h"
#include "win/Controls.h"
#include "win/Resources.h"
#include "skin/SkinServices.h"

void RegisterSearchTemplate()
{
    DialogTemplate t;
    t.id = IDD_TREE_SEARCH;
    t.caption = L"Search";
    // WS_VISIBLE is left out, so the dialog is created hidden.
    t.style = WS_CHILD | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 9;
    t.cx = 260;
    t.cy = 130;
    // The captions double as translation keys, which OnInitDialog reads back and replaces. The
    // list order is also the tab order.
    t.items = {
        DialogItemTemplate{WC_COMBOBOX, IDC_SEARCH_TEXT, L"", 10, 10, 240, 100,
                           WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0},
        DialogItemTemplate{WC_BUTTON, 0xFFFF, L"SearchType", 10, 40, 240, 44, WS_VISIBLE | BS_GROUPBOX, 0},
        DialogItemTemplate{WC_BUTTON, IDC_SEARCH_BY_ID, L"ID", 20, 58, 60, 18,
                           WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        DialogItemTemplate{WC_BUTTON, IDC_SEARCH_BY_NAME, L"Name", 95, 58, 70, 18,
                           WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        DialogItemTemplate{WC_BUTTON, IDC_SEARCH_BY_IP, L"IP", 180, 58, 60, 18,
                           WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        DialogItemTemplate{WC_BUTTON, IDC_SEARCH_FIND_NEXT, L"FindNext", 70, 96, 85, 24,
                           WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        DialogItemTemplate{WC_BUTTON, IDC_SEARCH_CANCEL, L"Cancel", 165, 96, 85, 24,
                           WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    };
    RegisterDialogTemplate(t);
}

namespace {

// The bit of a search type in a set of types.
int TypeBit(int searchType)
{
    // Types 1, 2 and 3 give 2, 4 and 8. Any other type gives 0 and so matches no selection.
    return searchType >= 1 && searchType <= 3 ? 1 << searchType : 0;
}

}  // namespace

void SizeSearchDropDown(CComboBox& box)
{
    CClientDC dc(&box);
    CFont* font = box.GetFont();
    // A fresh device context holds the system font; without selecting the box's own font the
    // widths would be measured wrongly.
    CFont* oldFont = font != nullptr ? dc.SelectObject(font) : nullptr;
    const int scrollBar = ::GetSystemMetrics(SM_CXVSCROLL);
    int widest = 0;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString item;
        box.GetLBText(i, item);
        widest = std::max<int>(widest, dc.GetTextExtent(item).cx + scrollBar);
    }
    // Adds one digit's width as a margin: a longest item of 120, a scroll bar of 17 and a "0" of 6
    // make 143. An empty box gets just the width of the "0".
    widest += dc.GetTextExtent(CString(L"0")).cx;
    // The old font goes back before the device context is released, so the box's font is not left
    // selected in it.
    if (oldFont != nullptr)
        dc.SelectObject(oldFont);
    box.SetDroppedWidth(static_cast<UINT>(widest));
}

BEGIN_MESSAGE_MAP(CSearchDLg, CDialog)
ON_COMMAND(IDC_SEARCH_FIND_NEXT, &CSearchDLg::OnFindNext)
ON_COMMAND(IDC_SEARCH_CANCEL, &CSearchDLg::OnCancelButton)
ON_CBN_DROPDOWN(IDC_SEARCH_TEXT, &CSearchDLg::OnTextDropDown)
END_MESSAGE_MAP()

BOOL CSearchDLg::Create(CWnd* panel)
{
    // Has to come before Create, which finds the template by its id.
    RegisterSearchTemplate();
    return CDialog::Create(IDD_TREE_SEARCH, panel);
}

void CSearchDLg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Ties the member to the combo box window, so that OnTextDropDown can measure its items.
    DDX_Control(dx, IDC_SEARCH_TEXT, textBox);
    DDX_Text(dx, IDC_SEARCH_TEXT, text);
    DDX_Check(dx, IDC_SEARCH_BY_ID, byId);
    DDX_Check(dx, IDC_SEARCH_BY_NAME, byName);
    DDX_Check(dx, IDC_SEARCH_BY_IP, byIp);
}

BOOL CSearchDLg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(TranslateSkinText(L"Search").GetString());
    // Each control's current text serves as its own key, so these captions must stay valid keys in
    // the template. The group box is handled separately below by its id 0xFFFF.
    for (UINT id : {IDC_SEARCH_BY_ID, IDC_SEARCH_BY_NAME, IDC_SEARCH_BY_IP, IDC_SEARCH_FIND_NEXT, IDC_SEARCH_CANCEL}) {
        CString key;
        GetDlgItemText(id, key);
        SetDlgItemText(id, TranslateSkinText(key.GetString()).GetString());
    }
    if (CWnd* group = GetDlgItem(0xFFFF))
        group->SetWindowText(TranslateSkinText(L"SearchType").GetString());
    // Set before UpdateData(FALSE), which copies the members to the controls, so the dialog opens
    // with "Name" ticked.
    byName = 1;
    UpdateData(FALSE);
    return TRUE;
}

void CSearchDLg::Prompt(const wchar_t* key)
{
    SkinPrompt(this, key, MB_ICONEXCLAMATION);
}

void CSearchDLg::OnFindNext()
{
    // Brings the typed text and the ticks into the members; everything below works on those.
    UpdateData(TRUE);
    // One bit for each ticked type: ID and IP together give 2 | 8 = 10.
    const int types = (byId ? TypeBit(1) : 0) | (byName ? TypeBit(2) : 0) | (byIp ? TypeBit(3) : 0);
    if (types == 0) {
        Prompt(L"Please select search type!");
        return;
    }
    if (text.IsEmpty()) {
        Prompt(L"SearchName cann't empty!");
        return;
    }
    const std::wstring wanted = text.GetString();
    // The same text and types mean the user wants the next match, so the list and cursor are kept.
    // The first press always builds the list, because lastTypes starts at 0 and types cannot be 0
    // here.
    if (wanted != lastText || types != lastTypes) {
        lastText = wanted;
        lastTypes = types;
        results.clear();
        cursor = 0;
        lastFound = nullptr;
        // A case-sensitive substring test: "cam" finds "cam12" but not "Cam12". An item with two
        // matching entries, say its ID and its name, is added twice.
        for (const tagSearchItem& entry : index)
            if ((TypeBit(entry.searchType) & types) != 0 && entry.text.find(wanted) != std::wstring::npos)
                results.push_back(entry.item);
    }
    HTREEITEM found = NextSearchResult(results, cursor, lastFound);
    // The cast gives null for a missing parent or one of another class, and the user then gets the
    // same message as for no match.
    auto* panel = dynamic_cast<CDeviceTreeDlg*>(GetParent());
    if (found == nullptr || panel == nullptr) {
        Prompt(L"Can't find next!");
        return;
    }
    panel->Tree().SelectItem(found);
    panel->Tree().SelectSetFirstVisible(found);
}

void CSearchDLg::OnCancelButton()
{
    OnCancel();
}

void CSearchDLg::OnTextDropDown()
{
    // Measured at each opening, so items added since the last one count too.
    SizeSearchDropDown(textBox);
}
