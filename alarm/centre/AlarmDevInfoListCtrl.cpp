#include "AlarmDevInfoListCtrl.h"

#include <algorithm>
#include <cwchar>

BEGIN_MESSAGE_MAP(CAlarmDevInfoListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_GETDISPINFOW, &CAlarmDevInfoListCtrl::OnGetDisplayInfo)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_BN_CLICKED(1181, &CAlarmDevInfoListCtrl::OnArmingSwitch)
END_MESSAGE_MAP()

void CAlarmDevInfoListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    if (hit.iItem >= 0 && hit.iSubItem >= 0 && cellTip)
        SetTipText(cellTip(hit.iItem, hit.iSubItem));
    else
        SetTipText(L"");
    RelayTipEvent(MAKELPARAM(point.x, point.y), flags);
    // The tip hears only the moves relayed to it: without the leave, a tip shown when the mouse
    // leaves from a cell stays beside whatever the mouse reaches next.
    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&leave);
    CListCtrl::OnMouseMove(flags, point);
}

void CAlarmDevInfoListCtrl::OnMouseLeave()
{
    if (toolTip.GetSafeHwnd() != nullptr) {
        MSG message{};
        message.hwnd = m_hWnd;
        message.message = WM_MOUSELEAVE;
        toolTip.RelayEvent(&message);
    }
    CListCtrl::OnMouseLeave();
}

void CAlarmDevInfoListCtrl::SetTipText(const CString& text)
{
    tipText = text;
    if (toolTip.GetSafeHwnd() == nullptr) {
        if (toolTip.Create(this)) {
            CRect client;
            GetClientRect(&client);
            toolTip.AddTool(this, text, client, 1);
            toolTip.Activate(TRUE);
        }
        toolTip.SetDelayTime(TTDT_INITIAL, 0);
        return;
    }
    toolTip.UpdateTipText(text, this, 1);
}

void CAlarmDevInfoListCtrl::RelayTipEvent(LPARAM point, WPARAM flags)
{
    if (toolTip.GetSafeHwnd() == nullptr)
        return;
    MSG message{};
    message.hwnd = m_hWnd;
    message.message = WM_MOUSEMOVE;
    message.wParam = flags;
    message.lParam = point;
    message.time = 0;
    message.pt.x = GET_X_LPARAM(point);
    message.pt.y = GET_Y_LPARAM(point);
    toolTip.RelayEvent(&message);
}

void CAlarmDevInfoListCtrl::OnArmingSwitch()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(1181, BN_CLICKED), 0);
}

LVHITTESTINFO CAlarmDevInfoListCtrl::CellAtCursor()
{
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    return hit;
}

void CAlarmDevInfoListCtrl::ClearRows()
{
    rows.clear();
    textChars.clear();
    textStarts.clear();
    shownRows = 0;
    if (GetSafeHwnd() != nullptr)
        DeleteAllItems();
}

void CAlarmDevInfoListCtrl::Reserve(int rowCount, int textCount)
{
    rows.reserve(static_cast<std::size_t>(std::max(0, rowCount)));
    const auto texts = static_cast<std::size_t>(std::max(0, textCount));
    textStarts.reserve(texts);
    textChars.reserve(texts * (kNameChars + 1));
}

int CAlarmDevInfoListCtrl::AddText(const CString& text)
{
    textStarts.push_back(static_cast<std::uint32_t>(textChars.size()));
    textChars.insert(textChars.end(), text.GetString(), text.GetString() + text.GetLength());
    textChars.push_back(L'\0');
    return static_cast<int>(textStarts.size()) - 1;
}

void CAlarmDevInfoListCtrl::InsertRow(int index, int nameText, int typeText, int image, int group, bool cellsToAsk)
{
    Row row;
    row.group = group;
    row.name = nameText;
    row.type = typeText;
    row.images.fill(cellsToAsk ? kToAsk : -1);
    row.images[0] = image == kAsk ? kToAsk : static_cast<std::int8_t>(std::clamp(image, -1, 127));
    row.images[1] = -1;
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(rows.size())));
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), row);
}

void CAlarmDevInfoListCtrl::ShowRows()
{
    shownRows = static_cast<int>(rows.size());
    if (GetSafeHwnd() != nullptr)
        SetItemCount(shownRows);
}

std::int8_t* CAlarmDevInfoListCtrl::Cell(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= kColumns)
        return nullptr;
    return &rows[static_cast<std::size_t>(row)].images[static_cast<std::size_t>(column)];
}

void CAlarmDevInfoListCtrl::SetCellImage(int row, int column, int image)
{
    std::int8_t* cell = Cell(row, column);
    if (cell == nullptr)
        return;
    const auto value = static_cast<std::int8_t>(std::clamp(image, -1, 127));
    if (*cell == value)
        return;
    // A cell still to ask about has not been drawn since it was marked, nor read: in view it is
    // drawn already with what it is given now.
    const bool drawn = *cell != kToAsk;
    *cell = value;
    if (drawn && row < shownRows && GetSafeHwnd() != nullptr)
        RedrawItems(row, row);
}

void CAlarmDevInfoListCtrl::SetRowName(int row, int nameText)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    std::int32_t& name = rows[static_cast<std::size_t>(row)].name;
    if (name == nameText)
        return;
    const bool drawn = name != kAsk;
    name = nameText;
    if (drawn && row < shownRows && GetSafeHwnd() != nullptr)
        RedrawItems(row, row);
}

bool CAlarmDevInfoListCtrl::IsNameToAsk(int row) const
{
    return row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].name == kAsk;
}

void CAlarmDevInfoListCtrl::MarkCellToAsk(int row, int column)
{
    if (std::int8_t* cell = Cell(row, column))
        *cell = kToAsk;
}

bool CAlarmDevInfoListCtrl::IsCellToAsk(int row, int column) const
{
    return row >= 0 && row < static_cast<int>(rows.size()) && column >= 0 && column < kColumns &&
           rows[static_cast<std::size_t>(row)].images[static_cast<std::size_t>(column)] == kToAsk;
}

void CAlarmDevInfoListCtrl::OnGetDisplayInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    if (item.iItem < 0 || item.iItem >= static_cast<int>(rows.size()))
        return;
    const auto index = static_cast<std::size_t>(item.iItem);
    const bool cell = item.iSubItem >= 0 && item.iSubItem < kColumns;
    const bool imageToAsk =
        (item.mask & LVIF_IMAGE) && cell && rows[index].images[static_cast<std::size_t>(item.iSubItem)] == kToAsk;
    const bool nameToAsk = (item.mask & LVIF_TEXT) && item.iSubItem == 0 && rows[index].name == kAsk;
    if (imageToAsk || nameToAsk) {
        const std::int32_t group = rows[index].group;
        if (askCells)
            askCells(group);
        // The owner answered for the whole group: what of it is still to ask about is no
        // source's and shows none (not asking again for each of the group's cells).
        auto settle = [](Row& row) {
            for (std::int8_t& image : row.images)
                if (image == kToAsk)
                    image = -1;
            if (row.name == kAsk)
                row.name = -1;
        };
        for (std::size_t at = std::min(static_cast<std::size_t>(std::max(group, 0)), rows.size());
             at < rows.size() && rows[at].group == group; ++at)
            settle(rows[at]);
        if (index < rows.size())
            settle(rows[index]);
    }
    if (item.iItem >= static_cast<int>(rows.size()))
        return;
    const Row& row = rows[index];
    if ((item.mask & LVIF_TEXT) && item.pszText != nullptr && item.cchTextMax > 0) {
        const int text = item.iSubItem == 0 ? row.name : item.iSubItem == 1 ? row.type : -1;
        const wchar_t* value = text >= 0 && static_cast<std::size_t>(text) < textStarts.size()
                                   ? textChars.data() + textStarts[static_cast<std::size_t>(text)]
                                   : L"";
        std::wcsncpy(item.pszText, value, static_cast<std::size_t>(item.cchTextMax - 1));
        item.pszText[item.cchTextMax - 1] = L'\0';
    }
    if (item.mask & LVIF_IMAGE)
        item.iImage = cell ? row.images[static_cast<std::size_t>(item.iSubItem)] : -1;
    if (item.mask & LVIF_PARAM)
        item.lParam = row.group;
}
