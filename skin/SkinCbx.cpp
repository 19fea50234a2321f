/*
 * Paints a combo box's closed face from a state image and the selected text, and fits the
 * drop-down list to its items. Mouse and enable messages store a face state and invalidate the
 * control; OnPaint and DrawItem both end in PaintFace, which uses that state to pick the image. A
 * button press also measures the items before the list opens. The font has to be set before the
 * window exists, because OnCreate is where the control receives it.
 */
#include "SkinCbx.h"

#include "SkinDraw.h"
#include "SkinValues.h"
#include "win/Contrast.h"

#include "win/System.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CSkinCbx, CComboBox)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ENABLE()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinCbx::CSkinCbx() : textColor(::GetSysColor(COLOR_WINDOWTEXT)) {}

CSkinCbx::~CSkinCbx() = default;

void CSkinCbx::SetBitmaps(CBitmap* normal, CBitmap* pressed, CBitmap* hover, CBitmap* disabled)
{
    // In FaceState order, so that the index is the state PaintFace looks up.
    CBitmap* given[4] = {normal, pressed, hover, disabled};
    for (int state = 0; state < 4; ++state) {
        CBitmap* source = given[state];
        if (!source || !source->m_hObject)
            continue;
        const SIZE size = GetSkinBitmapSize(*source);
        CBitmap copy;
        // The old image goes only once the new copy has succeeded; Detach keeps the local's
        // destructor from deleting the bitmap just handed over.
        if (CopyBitmapRect(source, &copy, 0, 0, size.cx, size.cy)) {
            images[state].DeleteObject();
            images[state].Attach(copy.Detach());
        }
    }
}

int CSkinCbx::InsertStringNumericOrder(LPCTSTR text)
{
    const int number = ParseSkinInt(text);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CString item;
        GetLBText(i, item);
        // With 10, 20 and 30 listed, a new 20 goes in at index 2, behind its equal, because the
        // comparison is strict.
        if (ParseSkinInt(item) > number)
            return InsertString(i, text);
    }
    return AddString(text);
}

void CSkinCbx::PaintFace(CDC* dc, const CRect& client)
{
    if (faceState >= 0 && faceState < 4)
        DrawImageFitted(dc, images[faceState], client);

    const int selected = GetCurSel();
    if (selected < 0 || GetLBTextLen(selected) < 0)
        return;
    CString text;
    GetLBText(selected, text);
    CFont* oldFont = font.m_hObject ? dc->SelectObject(&font) : nullptr;
    CRect area = client;
    area.DeflateRect(5, 0, 14, 0);
    // The text's colour when it reads on the face's image, else black or white, whichever reads.
    const COLORREF face = dc->GetPixel(area.left + 1, area.CenterPoint().y);
    // The pixel was sampled after the image and before the text; GetPixel gives CLR_INVALID where
    // the point is clipped away, and textColor is then used unchanged.
    dc->SetTextColor(face == CLR_INVALID ? textColor : vela::ui::ReadableOn(face, textColor));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void CSkinCbx::DrawItem(LPDRAWITEMSTRUCT item)
{
    PaintFace(CDC::FromHandle(item->hDC), CRect(item->rcItem));
}

int CSkinCbx::OnCreate(LPCREATESTRUCT create)
{
    if (CComboBox::OnCreate(create) == -1)
        return -1;
    faceState = kNormal;
    hovering = 0;
    if (font.m_hObject)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
    return 0;
}

void CSkinCbx::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintFace(&dc, client);
}

void CSkinCbx::OnEnable(BOOL enable)
{
    CComboBox::OnEnable(enable);
    faceState = enable ? kNormal : kDisabled;
    Invalidate(TRUE);
}

void CSkinCbx::OnMouseMove(UINT flags, CPoint point)
{
    // Tracking ends with each WM_MOUSELEAVE, so it is armed once per visit; OnMouseLeave clears
    // the flag to let the next visit arm it again.
    if (!hovering) {
        hovering = 1;
        faceState = kHover;
        Invalidate(TRUE);
        TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&leave);
    }
    CComboBox::OnMouseMove(flags, point);
}

void CSkinCbx::OnMouseLeave()
{
    faceState = kNormal;
    hovering = 0;
    Invalidate(FALSE);
}

void CSkinCbx::OnLButtonDown(UINT flags, CPoint point)
{
    faceState = kPressed;
    Invalidate(TRUE);
    // Must precede the base class, whose handling of the press opens the list.
    WidenDropDown();
    CComboBox::OnLButtonDown(flags, point);
}

void CSkinCbx::OnLButtonUp(UINT flags, CPoint point)
{
    faceState = kNormal;
    Invalidate(TRUE);
    CComboBox::OnLButtonUp(flags, point);
}

void CSkinCbx::WidenDropDown()
{
    CClientDC dc(this);
    CFont* current = GetFont();
    // A fresh client DC holds the system font, whose extents would not match the list's text.
    CFont* oldFont = current ? dc.SelectObject(current) : nullptr;
    const int scrollBar = ::GetSystemMetrics(SM_CXVSCROLL);
    int widest = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CString text;
        GetLBText(i, text);
        widest = std::max<int>(widest, dc.GetTextExtent(text).cx + scrollBar);
    }
    // A widest item of 120 pixels, a 17-pixel scroll bar and a 7-pixel zero give 144.
    widest += dc.GetTextExtent(CString(L"0")).cx;
    if (oldFont)
        dc.SelectObject(oldFont);
    SetDroppedWidth(static_cast<UINT>(widest));
}
