/*
 * Fits one column of a report list to the width the others leave and shows cut cell texts in a
 * tooltip. The list passes its size changes to Resized and its mouse to MouseMoved and MouseLeft.
 * A move measures the cell under the pointer through CutTextAt, keeps the result in shown and
 * relays a mouse message to the tip, which is created on the first move with tips on. GiveRoomTo
 * and ShowCutTextsInTips switch the two parts on.
 */
#include "ListRoom.h"

#include <algorithm>

void CListRoom::GiveRoomTo(CListCtrl& list, int column)
{
    fillColumn = column;
    Resized(list);
}

void CListRoom::ShowCutTextsInTips(int textMargin, HFONT font)
{
    tips = true;
    margin = textMargin;
    cellFont = font;
}

void CListRoom::Resized(CListCtrl& list)
{
    CHeaderCtrl* header = list.GetHeaderCtrl();
    if (fillColumn < 0 || fitting || header == nullptr || fillColumn >= header->GetItemCount())
        return;
    // Fitting may bring or take a scroll bar, which resizes the list again.
    fitting = true;
    CRect client;
    list.GetClientRect(&client);
    int others = 0;
    for (int column = 0; column < header->GetItemCount(); ++column)
        if (column != fillColumn)
            others += list.GetColumnWidth(column);
    // With a client 500 wide and other columns of 120 and 80, the column gets 300; when the others
    // already need more than the client, it gets 0 instead of a negative width.
    list.SetColumnWidth(fillColumn, std::max(0, client.Width() - others));
    fitting = false;
}

CString CListRoom::CutTextAt(CListCtrl& list, CPoint point) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    list.SubItemHitTest(&hit);
    CRect label;
    if (hit.iItem < 0 || hit.iSubItem < 0 || !list.GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_LABEL, label))
        return CString();
    const CString text = list.GetItemText(hit.iItem, hit.iSubItem);
    CClientDC dc(&list);
    HFONT font = cellFont != nullptr ? cellFont : reinterpret_cast<HFONT>(list.SendMessage(WM_GETFONT));
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font);
    // With a label 100 wide and a margin of 12, a text of 88 still fits and one of 89 counts as
    // cut.
    const bool cut = dc.GetTextExtent(text).cx > label.Width() - margin;
    ::SelectObject(dc.GetSafeHdc(), old);
    return cut ? text : CString();
}

void CListRoom::Relay(CListCtrl& list, UINT message, CPoint point, UINT flags)
{
    MSG relayed{};
    relayed.hwnd = list.GetSafeHwnd();
    relayed.message = message;
    relayed.wParam = flags;
    relayed.lParam = MAKELPARAM(point.x, point.y);
    relayed.pt = point;
    // A message carries its position twice: client coordinates in lParam, screen coordinates in
    // pt.
    list.ClientToScreen(&relayed.pt);
    tip.RelayEvent(&relayed);
}

void CListRoom::MouseMoved(CListCtrl& list, UINT flags, CPoint point)
{
    if (!tips)
        return;
    const CString text = CutTextAt(list, point);
    if (tip.GetSafeHwnd() == nullptr && tip.Create(&list)) {
        CRect client;
        list.GetClientRect(&client);
        // One tool spans the client area, so a change of cell only needs new text for id 1.
        tip.AddTool(&list, text, client, 1);
        tip.Activate(TRUE);
    } else if (text != shown) {
        tip.UpdateTipText(text, &list, 1);
        // Another cell under the mouse: its tip comes after its own wait, as a new tool's would.
        Relay(list, WM_MOUSELEAVE, CPoint(), 0);
    }
    shown = text;
    if (tip.GetSafeHwnd() != nullptr)
        Relay(list, WM_MOUSEMOVE, point, flags);
    // Without the leave, a tip shown as the mouse leaves stays beside whatever it reaches next.
    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, list.GetSafeHwnd(), HOVER_DEFAULT};
    ::TrackMouseEvent(&leave);
}

void CListRoom::MouseLeft(CListCtrl& list)
{
    if (tip.GetSafeHwnd() != nullptr)
        Relay(list, WM_MOUSELEAVE, CPoint(), 0);
}
