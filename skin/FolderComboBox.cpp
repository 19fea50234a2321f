/*
 * Fills a self-drawn combo from a tree of XML nodes and, separately, makes an editable combo jump
 * to the best match for typed text. A refill detaches and frees the old records, empties the list
 * and walks the tree again. The item data of an entry points to a record held in the records
 * vector, from which DrawItem takes indent, icon and text. Filling happens on subclassing and
 * again on creation, because the list may not exist yet the first time.
 */
#include "FolderComboBox.h"

#include "SkinServices.h"
#include "model/XMLHistory.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr int kFolderType = 1;
constexpr int kIndent = 18;
constexpr int kEditId = 1001;

CString FromAnsi(const char* text, std::size_t size)
{
    const int length = static_cast<int>(strnlen(text, size));
    if (length == 0)
        return CString();
    const int units = std::min(MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0), 1024);
    CString wide;
    if (units > 0) {
        MultiByteToWideChar(CP_ACP, 0, text, length, wide.GetBuffer(units), units);
        wide.ReleaseBuffer(units);
    }
    return wide;
}

XMLDirectory* AsFolder(XMLHistoryBase* item)
{
    return item && item->xmltype == kFolderType ? dynamic_cast<XMLDirectory*>(item) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CFolderComboBox, CComboBox)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFolderComboBox::CFolderComboBox() = default;

CFolderComboBox::~CFolderComboBox()
{
    if (m_hWnd)
        DestroyWindow();
}

void CFolderComboBox::PreSubclassWindow()
{
    // The only automatic fill for a combo subclassed from an existing window, which gets no
    // WM_CREATE any more. For one created through MFC, OnCreate fills it again once the list
    // exists.
    LoadFolders();
    SetCurSel(0);
    CComboBox::PreSubclassWindow();
}

int CFolderComboBox::OnCreate(LPCREATESTRUCT create)
{
    if (CComboBox::OnCreate(create) == -1)
        return -1;
    LoadFolders();
    SetCurSel(0);
    return 0;
}

void CFolderComboBox::OnDestroy()
{
    FreeRecords();
    CComboBox::OnDestroy();
}

void CFolderComboBox::FreeRecords()
{
    if (m_hWnd) {
        const int count = GetCount();
        // Entries left in the list must not keep pointers to records that are about to be freed,
        // since DrawItem follows them.
        for (int i = 0; i < count; ++i)
            SetItemDataPtr(i, nullptr);
    }
    records.clear();
    rootItem = nullptr;
}

void CFolderComboBox::AddEntry(int kind, int depth, const CString& name, XMLDirectory* node)
{
    const int index = AddString(name);
    // A list that is out of room, or not made yet, keeps no record.
    if (index < 0)
        return;
    // The list gets only a plain pointer, while the vector keeps the record alive; the record
    // stays at its address when the vector grows.
    auto record = std::make_unique<tagFolderItem>(tagFolderItem{kind, depth, name, node});
    if (SetItemDataPtr(index, record.get()) == CB_ERR)
        return;
    if (kind == 0)
        rootItem = record.get();
    records.push_back(std::move(record));
}

void CFolderComboBox::AddSubFolders(XMLDirectory* folder, int depth)
{
    // Walked with a stack of its own: each folder keeps its own cursor, so any depth of nesting
    // costs no call depth.
    struct Level {
        XMLDirectory* folder;
        int depth;
        bool started;
    };
    // Depth first: a folder is listed, then its whole subtree, before its next sibling, so that
    // list order and indent together show the tree.
    std::vector<Level> stack{{folder, depth, false}};
    while (!stack.empty()) {
        Level& level = stack.back();
        XMLHistoryBase* item = level.started ? level.folder->NextItem() : level.folder->FirstItem();
        level.started = true;
        if (!item) {
            stack.pop_back();
            continue;
        }
        if (XMLDirectory* sub = AsFolder(item)) {
            // Read before push_back, which may move the stack and leave the reference level
            // dangling.
            const int subDepth = level.depth;
            AddEntry(1, subDepth, FromAnsi(sub->name, sizeof sub->name), sub);
            stack.push_back({sub, subDepth == INT_MAX ? subDepth : subDepth + 1, false});
        }
    }
}

void CFolderComboBox::LoadFolders()
{
    if (!m_hWnd)
        return;
    if (loaded) {
        FreeRecords();
        ResetContent();
    } else if (!images.m_hImageList) {
        images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        // Order matters: the first icon becomes image 0 and the second image 1, matching the kind
        // values that DrawItem passes to the image list.
        for (const UINT icon : {224u, 220u})
            if (HICON handle = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(icon)))
                images.Add(handle);
    }
    AddEntry(0, 1, TranslateSkinText(L"Favorite"), nullptr);
    if (XMLHistory* favourites = SkinFavourites()) {
        for (XMLHistoryBase* item = favourites->FirstItem(); item; item = favourites->NextItem()) {
            if (XMLDirectory* folder = AsFolder(item)) {
                AddEntry(1, 2, FromAnsi(folder->name, sizeof folder->name), folder);
                AddSubFolders(folder, 3);
            }
        }
    }
    loaded = 1;
}

void CFolderComboBox::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const CRect rect(drawItem->rcItem);
    const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
    COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    if (selected)
        text = ~text & 0xFFFFFF;
    dc->FillSolidRect(rect, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (drawItem->itemState & ODS_FOCUS)
        dc->DrawFocusRect(rect);
    if (drawItem->itemID == static_cast<UINT>(-1))
        return;
    const auto* record = reinterpret_cast<const tagFolderItem*>(drawItem->itemData);
    if (!record || drawItem->itemData == static_cast<ULONG_PTR>(CB_ERR))
        return;
    const bool dropped = GetDroppedState() != FALSE;
    // In the open list depth 3 puts the icon 36 pixels in and the text 56; the closed box ignores
    // depth and draws the entry at the root's place, 0 and 20.
    const int imageX = dropped ? rect.left + kIndent * (record->depth - 1) : rect.left;
    const int textX = dropped ? rect.left + kIndent * record->depth + 2 : rect.left + 20;
    if (images.m_hImageList)
        images.Draw(dc, record->kind, CPoint(imageX, rect.top), ILD_TRANSPARENT);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(text);
    dc->TextOut(textX, rect.top + 2, record->name);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

CAutoSelectCmb::~CAutoSelectCmb()
{
    // The child window belongs to the combo, so it is detached first; deleting a still attached
    // CEdit would destroy that window.
    if (edit && edit->m_hWnd)
        edit->UnsubclassWindow();
    delete edit;
}

BOOL CAutoSelectCmb::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
        OnEditChange();
        return TRUE;
    }
    return CComboBox::OnCommand(wParam, lParam);
}

void CAutoSelectCmb::OnEditChange()
{
    if (!edit) {
        HWND child = ::GetDlgItem(m_hWnd, kEditId);
        if (!child)
            return;
        edit = new CEdit;
        if (!edit->SubclassWindow(child)) {
            delete edit;
            edit = nullptr;
            return;
        }
    }
    CString typed;
    edit->GetWindowText(typed);
    int selStart = 0;
    int selEnd = 0;
    edit->GetSel(selStart, selEnd);

    int best = -1;
    int bestPosition = INT_MAX;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CString entry;
        GetLBText(i, entry);
        const int position = entry.Find(typed);
        // The strict comparison leaves ties to the entry higher in the list. For "an", "Japan"
        // matches at 3 and "Tango" at 1, so "Tango" wins.
        if (position >= 0 && position < bestPosition) {
            best = i;
            bestPosition = position;
        }
    }
    if (best < 0 || best == GetCurSel())
        return;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ShowDropDown(TRUE);
    SetCurSel(best);
    // SetCurSel has put the whole entry into the edit; the typed text and its selection go back,
    // so that typing can continue.
    edit->SetWindowText(typed);
    edit->SetSel(selStart, selEnd, TRUE);
    edit->SendMessage(EM_SCROLLCARET);
}
