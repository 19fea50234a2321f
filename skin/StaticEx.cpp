/*
 * Paints a static control entirely by itself, in one of two modes that OnPaint picks from the
 * opaque flag. Transparent mode draws text over whatever is already on the screen, with the
 * picture under it if asked; opaque mode fills the control with either the picture or the back
 * colour and text. The setters only store state and invalidate, and only once a window exists, so
 * they can be called before creation. The font is made at the first paint that needs it.
 */
#include "StaticEx.h"

#include "SkinDraw.h"

namespace {

// The font height of opaque-mode text, whatever the control's height.
constexpr int kOpaqueFontHeight = 15;

} // namespace

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CStaticEx::CStaticEx() = default;

CStaticEx::~CStaticEx() = default;

void CStaticEx::SetText(const CString& newText)
{
    text = newText;
    pictureShown = 0;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CStaticEx::SetTextAndColor(const CString& newText, COLORREF color)
{
    SetText(newText);
    textColor = color;
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CStaticEx::LoadImageFile(const CString& path)
{
    // The old bitmap has to go first, because Attach expects an object that holds no handle.
    picture.DeleteObject();
    HANDLE image = ::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!image)
        return FALSE;
    picture.Attach(image);
    pictureShown = 1;
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

void CStaticEx::CreateFontFromParent(int height)
{
    LOGFONT description{};
    CWnd* parent = GetParent();
    HFONT parentFont = parent ? reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT, 0, 0)) : nullptr;
    if (parentFont)
        ::GetObject(parentFont, sizeof(description), &description);
    // A positive lfHeight is a cell height. Without a parent font the rest of the description
    // stays zero, which lets GDI choose the face.
    description.lfHeight = height;
    font.CreateFontIndirect(&description);
}

void CStaticEx::PaintTransparent(CDC& dc, const CRect& client)
{
    // Made once: a control resized later keeps the font height of its first paint.
    if (!font.m_hObject)
        CreateFontFromParent(client.Height());
    if (backgroundPicture && picture.m_hObject)
        DrawImageFitted(&dc, picture, client);
    CFont* oldFont = font.m_hObject ? dc.SelectObject(&font) : nullptr;
    dc.SetTextColor(textColor);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.ExtTextOut(0, 0, ETO_CLIPPED, client, text, nullptr);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CStaticEx::PaintOpaque(CDC& dc, const CRect& client)
{
    if (pictureShown) {
        if (!picture.m_hObject)
            return;
        const SIZE size = GetSkinBitmapSize(picture);
        // Halftone is set only when the picture is really scaled: a 100 by 20 bitmap in a 100 by
        // 20 control skips it.
        const bool smooth = plainStretch == 0 && (size.cx != client.Width() || size.cy != client.Height());
        const int oldMode = smooth ? dc.SetStretchBltMode(HALFTONE) : 0;
        DrawImageFitted(&dc, picture, client);
        if (smooth)
            dc.SetStretchBltMode(oldMode);
        return;
    }
    dc.FillSolidRect(client, backColor);
    if (!font.m_hObject)
        CreateFontFromParent(kOpaqueFontHeight);
    CFont* oldFont = font.m_hObject ? dc.SelectObject(&font) : nullptr;
    dc.SetTextColor(textColor);
    dc.SetBkMode(TRANSPARENT);
    CRect area = client;
    dc.DrawText(text, area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CStaticEx::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (opaque)
        PaintOpaque(dc, client);
    else
        PaintTransparent(dc, client);
}

// Claims the erasing as done, so the class brush does not wipe out the parent's background under
// transparent text.
BOOL CStaticEx::OnEraseBkgnd(CDC*) { return TRUE; }
