/*
 * Keeps the rows of an owner-data list by group and answers the control's requests for text,
 * images and item data from that store. Texts are added first and named by index; groups are then
 * appended at the end, and ShowRows tells the control how many rows there are. A group starts as a
 * few shared values and gets cells of its own when one is written. Names and images marked as
 * still to ask are fetched through askCells when a drawing request meets them, then settled so
 * that the question ends. Mouse moves feed a single tool tip with the text of the cell under the
 * mouse.
 */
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
    // Off the rows the hit test leaves iItem at -1, and the tip text is emptied. An unset cellTip
    // is tested too, as calling an empty std::function throws.
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    if (hit.iItem >= 0 && hit.iSubItem >= 0 && cellTip)
        SetTipText(cellTip(hit.iItem, hit.iSubItem));
    else
        SetTipText(L"");
    // Relayed after the text is set, so that a tip raised by this move already reads for the new
    // cell.
    RelayTipEvent(MAKELPARAM(point.x, point.y), flags);
    // The tip hears only the moves relayed to it: without the leave, a tip shown when the mouse
    // leaves from a cell stays beside whatever the mouse reaches next.
    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&leave);
    CListCtrl::OnMouseMove(flags, point);
}

// A leave request serves for one leave and is then used up, so OnMouseMove makes it again with
// each move.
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

// The first call makes the tip, with the client area as its single tool, id 1, and no initial
// delay. Later calls change that tool's text.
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

// Does nothing until the first SetTipText has made the tip window, so the text has to be set
// before the move is relayed.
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
    // The halves are read as signed 16-bit numbers, so a coordinate left of or above the client
    // area stays negative.
    message.pt.x = GET_X_LPARAM(point);
    message.pt.y = GET_Y_LPARAM(point);
    toolTip.RelayEvent(&message);
}

void CAlarmDevInfoListCtrl::OnArmingSwitch()
{
    // Sent, not posted: the parent has dealt with the press when this returns.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(1181, BN_CLICKED), 0);
}

// Takes the cursor's position at the time of the call, for handlers that are given no point. iItem
// is -1 when no row is there.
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

// Text indexes from AddText and row numbers are void after this. The vectors keep their capacity,
// so the next build fills the same memory. The counts are zero before the control is emptied, so a
// request that arrives meanwhile finds no group.
void CAlarmDevInfoListCtrl::ClearRows()
{
    groups.clear();
    typeRuns.clear();
    sharedRuns.clear();
    madeCells.clear();
    rowCount = 0;
    textChars.clear();
    textStarts.clear();
    shownRows = 0;
    if (GetSafeHwnd() != nullptr)
        DeleteAllItems();
}

void CAlarmDevInfoListCtrl::Reserve(int groupCount, int textCount)
{
    groups.reserve(static_cast<std::size_t>(std::max(0, groupCount)));
    const auto texts = static_cast<std::size_t>(std::max(0, textCount));
    textStarts.reserve(texts);
    // One character more for each text's closing zero: 1000 texts reserve 33000 characters. Longer
    // texts still fit, as the vector grows.
    textChars.reserve(texts * (kNameChars + 1));
}

// Returns the text's index, not its place. A first text "Door" starts at 0 and takes 5 characters
// with its zero, so the next one has index 1 and starts at 5.
int CAlarmDevInfoListCtrl::AddText(const CString& text)
{
    textStarts.push_back(static_cast<std::uint32_t>(textChars.size()));
    textChars.insert(textChars.end(), text.GetString(), text.GetString() + text.GetLength());
    textChars.push_back(L'\0');
    return static_cast<int>(textStarts.size()) - 1;
}

void CAlarmDevInfoListCtrl::AppendGroup(int nameText, int image, std::span<const std::int32_t> typeTexts,
                                        bool cellsToAsk)
{
    if (typeTexts.empty())
        return;
    Group group;
    // Each group starts where the rows so far end, which keeps the groups in ascending order; the
    // binary search in GroupOf depends on it.
    group.first = rowCount;
    group.name = nameText;
    // The row count is held in 16 bits: type texts past 65535 are dropped.
    group.rows = static_cast<std::uint16_t>(std::min<std::size_t>(typeTexts.size(), 0xffff));
    // kAsk is tested before the clamp, which would turn -2 into -1 and lose the question.
    group.image = image == kAsk ? kToAsk : static_cast<std::int8_t>(std::clamp(image, -1, 127));
    group.cellsToAsk = cellsToAsk;
    // A few kinds of group make up the list: their type texts are kept once for each kind.
    const std::span<const std::int32_t> types = typeTexts.first(group.rows);
    const auto shared = std::find_if(sharedRuns.begin(), sharedRuns.end(), [&](const auto& run) {
        return run.second == types.size() && std::equal(types.begin(), types.end(), typeRuns.begin() + run.first);
    });
    if (shared != sharedRuns.end()) {
        group.types = shared->first;
    } else {
        group.types = static_cast<std::uint32_t>(typeRuns.size());
        typeRuns.insert(typeRuns.end(), types.begin(), types.end());
        sharedRuns.emplace_back(group.types, static_cast<std::uint32_t>(types.size()));
    }
    groups.push_back(group);
    rowCount += group.rows;
}

void CAlarmDevInfoListCtrl::AppendGroupRows(std::span<const std::int32_t> typeTexts)
{
    if (groups.empty() || typeTexts.empty())
        return;
    Group& group = groups.back();
    // Only what the 16-bit count still holds is taken: a group of 65534 rows given two more takes
    // one.
    const std::size_t added = std::min<std::size_t>(typeTexts.size(), 0xffffu - group.rows);
    // The group's own texts go on at the end of the runs, a shared run copied there first.
    if (group.types + group.rows != typeRuns.size()) {
        const auto from = static_cast<std::ptrdiff_t>(group.types);
        // Copied out first, because a vector may not insert a range of its own elements: growing
        // could move them away.
        const std::vector<std::int32_t> own(typeRuns.begin() + from, typeRuns.begin() + from + group.rows);
        group.types = static_cast<std::uint32_t>(typeRuns.size());
        typeRuns.insert(typeRuns.end(), own.begin(), own.end());
    }
    typeRuns.insert(typeRuns.end(), typeTexts.begin(), typeTexts.begin() + static_cast<std::ptrdiff_t>(added));
    if (group.cells >= 0) {
        // Its cells are the last made only when no group was drawn since: else they move there.
        RowCells blank;
        // The new rows begin as the group was made: cells past the type are to ask or empty, and
        // the name and type columns have no image.
        blank.fill(group.cellsToAsk ? kToAsk : -1);
        blank[0] = -1;
        blank[1] = -1;
        if (static_cast<std::size_t>(group.cells) + group.rows != madeCells.size()) {
            const auto from = static_cast<std::ptrdiff_t>(group.cells);
            const std::vector<RowCells> own(madeCells.begin() + from, madeCells.begin() + from + group.rows);
            group.cells = static_cast<std::int32_t>(madeCells.size());
            madeCells.insert(madeCells.end(), own.begin(), own.end());
        }
        madeCells.insert(madeCells.end(), added, blank);
    }
    // Changed last, as the tests above compare the old row count with the ends of typeRuns and
    // madeCells.
    group.rows = static_cast<std::uint16_t>(group.rows + added);
    rowCount += static_cast<int>(added);
}

CAlarmDevInfoListCtrl::Group* CAlarmDevInfoListCtrl::GroupOf(int row)
{
    return const_cast<Group*>(std::as_const(*this).GroupOf(row));
}

const CAlarmDevInfoListCtrl::Group* CAlarmDevInfoListCtrl::GroupOf(int row) const
{
    if (row < 0 || row >= rowCount)
        return nullptr;
    // Finds the first group that starts after the row and steps back one. With groups at 0, 4 and
    // 8, row 5 finds the one at 8 and returns the one at 4.
    const auto after =
        std::upper_bound(groups.begin(), groups.end(), row, [](int r, const Group& group) { return r < group.first; });
    return after == groups.begin() ? nullptr : &*(after - 1);
}

// The caller has checked row and column. Until the group has cells, the image is worked out from
// the group's own fields.
std::int8_t CAlarmDevInfoListCtrl::ImageAt(const Group& group, int row, int column) const
{
    if (group.cells >= 0)
        return madeCells[static_cast<std::size_t>(group.cells + row - group.first)][static_cast<std::size_t>(column)];
    if (column == 0)
        return row == group.first ? group.image : std::int8_t{-1};
    return column > 1 && group.cellsToAsk ? kToAsk : std::int8_t{-1};
}

void CAlarmDevInfoListCtrl::ShowRows()
{
    shownRows = rowCount;
    if (GetSafeHwnd() != nullptr)
        SetItemCount(shownRows);
}

// The first write to a group makes cells for all its rows, filled with what they read as before.
// The pointer holds until madeCells grows or is cleared.
std::int8_t* CAlarmDevInfoListCtrl::Cell(int row, int column)
{
    Group* group = GroupOf(row);
    if (group == nullptr || column < 0 || column >= kColumns)
        return nullptr;
    if (group->cells < 0) {
        const auto at = static_cast<std::int32_t>(madeCells.size());
        for (int r = group->first; r < group->first + group->rows; ++r) {
            RowCells cells;
            for (int c = 0; c < kColumns; ++c)
                cells[static_cast<std::size_t>(c)] = ImageAt(*group, r, c);
            madeCells.push_back(cells);
        }
        // Set after the loop: ImageAt reads the group's fields while cells is negative, and would
        // otherwise read the rows being made.
        group->cells = at;
    }
    return &madeCells[static_cast<std::size_t>(group->cells + row - group->first)][static_cast<std::size_t>(column)];
}

void CAlarmDevInfoListCtrl::SetCellImage(int row, int column, int image)
{
    const Group* group = GroupOf(row);
    if (group == nullptr || column < 0 || column >= kColumns)
        return;
    // The clamp also keeps a given image from being taken for the mark kToAsk, which is -2.
    const auto value = static_cast<std::int8_t>(std::clamp(image, -1, 127));
    const std::int8_t current = ImageAt(*group, row, column);
    // Leaves before Cell is called, so a group gets no cells merely to store what it already
    // shows.
    if (current == value)
        return;
    // A cell still to ask about has not been drawn since it was marked, nor read: in view it is
    // drawn already with what it is given now.
    const bool drawn = current != kToAsk;
    *Cell(row, column) = value;
    if (drawn && row < shownRows && GetSafeHwnd() != nullptr)
        RedrawItems(row, row);
}

void CAlarmDevInfoListCtrl::SetRowName(int row, int nameText)
{
    Group* group = GroupOf(row);
    if (group == nullptr || group->first != row || group->name == nameText)
        return;
    // A name still to ask has not been drawn yet, so giving it needs no redraw.
    const bool drawn = group->name != kAsk;
    group->name = nameText;
    if (drawn && row < shownRows && GetSafeHwnd() != nullptr)
        RedrawItems(row, row);
}

bool CAlarmDevInfoListCtrl::IsNameToAsk(int row) const
{
    const Group* group = GroupOf(row);
    return group != nullptr && group->first == row && group->name == kAsk;
}

// Makes the group's cells, unlike the cellsToAsk flag, which marks a whole group at no cost.
void CAlarmDevInfoListCtrl::MarkCellToAsk(int row, int column)
{
    if (std::int8_t* cell = Cell(row, column))
        *cell = kToAsk;
}

bool CAlarmDevInfoListCtrl::IsCellToAsk(int row, int column) const
{
    const Group* group = GroupOf(row);
    return group != nullptr && column >= 0 && column < kColumns && ImageAt(*group, row, column) == kToAsk;
}

void CAlarmDevInfoListCtrl::Settle(Group& group)
{
    if (group.name == kAsk)
        group.name = -1;
    // Without cells of its own the group reads from two fields, and clearing their marks settles
    // all its rows at once.
    if (group.cells < 0) {
        group.cellsToAsk = false;
        if (group.image == kToAsk)
            group.image = -1;
        return;
    }
    for (int r = 0; r < group.rows; ++r)
        for (std::int8_t& image : madeCells[static_cast<std::size_t>(group.cells + r)])
            if (image == kToAsk)
                image = -1;
}

void CAlarmDevInfoListCtrl::OnGetDisplayInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    Group* group = GroupOf(item.iItem);
    if (group == nullptr)
        return;
    const bool cell = item.iSubItem >= 0 && item.iSubItem < kColumns;
    const bool imageToAsk = (item.mask & LVIF_IMAGE) && cell && ImageAt(*group, item.iItem, item.iSubItem) == kToAsk;
    const bool nameToAsk =
        (item.mask & LVIF_TEXT) && item.iSubItem == 0 && group->first == item.iItem && group->name == kAsk;
    if (imageToAsk || nameToAsk) {
        // Copied before the call, as the owner may change the groups while it answers.
        const std::int32_t first = group->first;
        if (askCells)
            askCells(first);
        // The owner answered for the whole group: what of it is still to ask about is no
        // source's and shows none (not asking again for each of the group's cells). The owner
        // may have rebuilt the list meanwhile.
        group = GroupOf(item.iItem);
        if (group == nullptr)
            return;
        Settle(*group);
    }
    if ((item.mask & LVIF_TEXT) && item.pszText != nullptr && item.cchTextMax > 0) {
        const int offset = item.iItem - group->first;
        // The name stands on the group's first row alone and the type on each row; other columns
        // have no text.
        const int text = item.iSubItem == 0   ? (offset == 0 ? group->name : -1)
                         : item.iSubItem == 1 ? typeRuns[group->types + static_cast<std::size_t>(offset)]
                                              : -1;
        // No text, or an index past the texts kept, shows as an empty string.
        const wchar_t* value = text >= 0 && static_cast<std::size_t>(text) < textStarts.size()
                                   ? textChars.data() + textStarts[static_cast<std::size_t>(text)]
                                   : L"";
        // wcsncpy writes no closing zero when the text fills the room, so the last character is
        // set by hand.
        std::wcsncpy(item.pszText, value, static_cast<std::size_t>(item.cchTextMax - 1));
        item.pszText[item.cchTextMax - 1] = L'\0';
    }
    if (item.mask & LVIF_IMAGE)
        item.iImage = cell ? ImageAt(*group, item.iItem, item.iSubItem) : -1;
    // Item data is the group's first row, so any row leads a caller to its group.
    if (item.mask & LVIF_PARAM)
        item.lParam = group->first;
}
