// The out-of-line parts of MFC's control wrappers: run-time classes and the owner-draw calls
// their parents pass on.

#include "mfc/Controls.h"

// Implements run-time class records for the control wrappers and the path by which owner-draw
// requests reach the controls they concern. OnChildNotify receives a message and hands it to one
// of two helpers: DrawOnly where the sole request is drawing, OwnerDrawNotify where list items are
// also measured, compared and deleted. A helper that recognises the message calls the control's
// virtual method, fills in the result and stops the routing; otherwise CWnd::OnChildNotify gets
// the message. The accessors at the end turn window handles returned by messages into wrapper
// pointers.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

namespace {

// The owner-draw messages every list-like control answers; the rest goes to the reflection map.
template <class Control>
bool OwnerDrawNotify(Control& control, UINT message, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    // Returns from inside the case because the answer is the sort order itself; falling out to the
    // shared code below would overwrite it with TRUE.
    case WM_COMPAREITEM: {
        const int order = control.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        if (result)
            *result = order;
        return true;
    }
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return false;
    }
    // A caller may pass a null result when it has no use for the answer.
    if (result)
        *result = TRUE;
    return true;
}

// Takes a plain function pointer and an untyped self, so one ordinary function serves unrelated
// classes. An unhandled message leaves result untouched.
bool DrawOnly(UINT message, LPARAM lParam, LRESULT* result, void (*draw)(void*, LPDRAWITEMSTRUCT), void* self)
{
    if (message != WM_DRAWITEM)
        return false;
    draw(self, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return true;
}

} // namespace

// Owner-drawn controls must draw themselves in a derived class; the bases draw nothing.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero ranks any two items as equal, so a derived class has to override this for a meaningful sort
// order.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

// The lambda captures nothing, which lets it convert to DrawOnly's function pointer. It casts self
// back to the same Class that passed this, and the virtual DrawItem call then reaches a derived
// override.
#define VELA_DRAW_ONLY_NOTIFY(Class)                                                                  \
    BOOL Class::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)           \
    {                                                                                                \
        if (DrawOnly(message, lParam, result,                                                        \
                [](void* self, LPDRAWITEMSTRUCT d) { static_cast<Class*>(self)->DrawItem(d); }, this)) \
            return TRUE;                                                                             \
        return CWnd::OnChildNotify(message, wParam, lParam, result);                                 \
    }

VELA_DRAW_ONLY_NOTIFY(CButton)
VELA_DRAW_ONLY_NOTIFY(CStatic)
VELA_DRAW_ONLY_NOTIFY(CHeaderCtrl)
VELA_DRAW_ONLY_NOTIFY(CListCtrl)
VELA_DRAW_ONLY_NOTIFY(CTabCtrl)

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (OwnerDrawNotify(*this, message, lParam, result))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (OwnerDrawNotify(*this, message, lParam, result))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    // The message answers with a window handle, which FromHandle maps to a wrapper. The
    // static_cast makes no run-time check of the wrapper's type.
    return static_cast<CHeaderCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
}

CToolTipCtrl* CTreeCtrl::GetToolTips() const
{
    return static_cast<CToolTipCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_GETTOOLTIPS))));
}

CToolTipCtrl* CTreeCtrl::SetToolTips(CToolTipCtrl* tip)
{
    // A null tip is sent as a null handle. The handle the message answers with becomes the return
    // value.
    return static_cast<CToolTipCtrl*>(CWnd::FromHandle(
        reinterpret_cast<HWND>(SendMessage(TVM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip ? tip->GetSafeHwnd() : nullptr)))));
}
