#include "AlarmDevInfoListCtrl.h"

BEGIN_MESSAGE_MAP(CAlarmDevInfoListCtrl, CListCtrl)
    ON_WM_MOUSEMOVE()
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
        CListCtrl::OnMouseMove(flags, point);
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
