/*
 * Paints an owner-drawn button from bitmaps for its normal, pressed, hover and disabled states.
 * The mouse handlers keep the captured and hovering fields and ask for repaints; DrawItem reads
 * those fields with the item state, picks a picture, lets DrawBitmap stretch, tile or mask it, and
 * draws the caption. Tool tips go through one tip window per top-level window, found by a window
 * property. ButtonImagesToShow walks a window tree and gathers the pictures its visible buttons
 * would show at rest.
 */
#include "SkinButton.h"

#include "SkinDraw.h"

namespace {

// A null or empty source leaves the destination without a bitmap, which TakeBitmaps takes as no
// picture given.
void CopyWhole(CBitmap* source, CBitmap& destination)
{
    if (!source || !source->m_hObject)
        return;
    const SIZE size = GetSkinBitmapSize(*source);
    CopyBitmapRect(source, &destination, 0, 0, size.cx, size.cy);
}

// The tip window every skinned button of one top-level window shares: a tip window each would
// make a hundred windows at the start that nobody sees before the mouse rests on a button.
// It is owned by that top-level window and goes with it.
class CSharedButtonTips : public CToolTipCtrl {
public:
    static CToolTipCtrl* Of(CWnd& button, bool make)
    {
        HWND root = ::GetAncestor(button.GetSafeHwnd(), GA_ROOT);
        if (root == nullptr)
            return nullptr;
        const HWND shared = static_cast<HWND>(::GetPropW(root, kProperty));
        // The property holds a handle rather than a pointer; the lookup gives null when no tip
        // object is attached to that handle, and then a new one can be made.
        if (auto* tips = dynamic_cast<CSharedButtonTips*>(CWnd::FromHandlePermanent(shared)))
            return tips;
        if (!make)
            return nullptr;
        auto* tips = new CSharedButtonTips;
        if (!tips->Create(CWnd::FromHandle(root)))
            return nullptr;  // deleted as its window never came
        tips->Activate(TRUE);
        // Shown at once rather than after the platform's initial delay.
        tips->SetDelayTime(TTDT_INITIAL, 0);
        ::SetPropW(root, kProperty, tips->GetSafeHwnd());
        return tips;
    }

protected:
    // The object frees itself with its window, so it must be created with new, as Of does.
    void PostNcDestroy() override { delete this; }

private:
    static constexpr wchar_t kProperty[] = L"SkinButtonTips";
};

} // namespace

BEGIN_MESSAGE_MAP(CxSkinButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CxSkinButton::CxSkinButton() : textColor(::GetSysColor(COLOR_BTNTEXT)) {}

CxSkinButton::~CxSkinButton()
{
    // A button whose window outlives this object leaves no tool behind in the shared tips.
    if (GetSafeHwnd() != nullptr)
        ForgetToolTip();
}

void CxSkinButton::SetBitmaps(CBitmap* normal, CBitmap* pressed, CBitmap* hover, CBitmap* disabled)
{
    CBitmap copies[4];
    CopyWhole(normal, copies[0]);
    CopyWhole(pressed, copies[1]);
    CopyWhole(hover, copies[2]);
    CopyWhole(disabled, copies[3]);
    TakeBitmaps(copies[0], copies[1], copies[2], copies[3]);
}

// Moves the handles out of the arguments, which are left empty.
void CxSkinButton::TakeBitmaps(CBitmap& normal, CBitmap& pressed, CBitmap& hover, CBitmap& disabled)
{
    auto take = [](CBitmap& from, CBitmap& to) {
        if (from.m_hObject)
            to.Attach(from.Detach());
    };
    std::lock_guard<std::mutex> lock(imagesLock);
    // Attach does not free a bitmap already held, so the old ones are deleted first. The mask goes
    // too, so the new pictures are drawn unkeyed until another mask is set.
    normalImage.DeleteObject();
    pressedImage.DeleteObject();
    disabledImage.DeleteObject();
    maskImage.DeleteObject();
    hoverImage.DeleteObject();
    take(normal, normalImage);
    take(pressed, pressedImage);
    take(hover, hoverImage);
    // Without a disabled picture a copy of the normal one is used, so normalImage must be filled
    // before this point.
    if (disabled.m_hObject)
        take(disabled, disabledImage);
    else
        CopyWhole(&normalImage, disabledImage);
    edge = FALSE;
    focusInset = 0;
    drawMode = 1;
}

void CxSkinButton::SetCaption(const CString& text)
{
    if (!text.IsEmpty())
        caption = text;
}

void CxSkinButton::SetToolTipText(const CString& text)
{
    CToolTipCtrl* tips = CSharedButtonTips::Of(*this, true);
    if (tips == nullptr)
        return;
    // hasToolTip is set only when AddTool succeeds, so after a failure the next call tries to add
    // again instead of updating a tool that is not there.
    if (!hasToolTip)
        hasToolTip = tips->AddTool(this, text) != FALSE;
    else
        tips->UpdateTipText(text, this);
}

CString CxSkinButton::ToolTipText()
{
    CString text;
    if (CToolTipCtrl* tips = hasToolTip ? CSharedButtonTips::Of(*this, false) : nullptr)
        tips->GetText(text, this);
    return text;
}

void CxSkinButton::RelayToolTipEvent(UINT flags, CPoint point)
{
    CToolTipCtrl* tips = hasToolTip ? CSharedButtonTips::Of(*this, false) : nullptr;
    if (tips == nullptr)
        return;
    MSG msg{m_hWnd, WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y), 0, POINT{0, 0}};
    tips->RelayEvent(&msg);
}

void CxSkinButton::ForgetToolTip()
{
    if (CToolTipCtrl* tips = hasToolTip ? CSharedButtonTips::Of(*this, false) : nullptr)
        tips->DelTool(this);
    hasToolTip = false;
}

void CxSkinButton::OnDestroy()
{
    // Runs before the base call, while the window handle is still attached, because the tool is
    // found by that handle. It clears hasToolTip, so a second call does nothing.
    ForgetToolTip();
    CButton::OnDestroy();
}

bool CxSkinButton::CursorOverButton() const
{
    POINT cursor{};
    return ::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == m_hWnd;
}

void CxSkinButton::FillFace(CDC* dc, const CRect& rect) { dc->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE)); }

void CxSkinButton::DrawCaption(CDC* dc, const CRect& clip, int x, int y, COLORREF color)
{
    dc->SetTextColor(color);
    dc->SetTextAlign(static_cast<UINT>(textAlign));
    dc->ExtTextOut(x, y, ETO_CLIPPED, clip, caption, nullptr);
}

HBITMAP CxSkinButton::RestingImage()
{
    // Follows DrawItem's order, in which checked wins over disabled; hover is left out.
    if (checked)
        return static_cast<HBITMAP>(pressedImage.m_hObject);
    if (!IsWindowEnabled())
        return static_cast<HBITMAP>(disabledImage.m_hObject);
    if ((GetState() & BST_PUSHED) && showPressedImage)
        return static_cast<HBITMAP>(pressedImage.m_hObject);
    return static_cast<HBITMAP>(normalImage.m_hObject);
}

namespace {

// Hidden windows are passed over with all they hold: most of the main window's are (the video
// grids' panes beyond the split, the pages not shown).
void AddShownButtonImages(HWND parent, std::vector<HBITMAP>& images)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Reads the child's own style, so a hidden ancestor does not count, as it would with
        // IsWindowVisible.
        if ((::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) == 0)
            continue;
        if (auto* button = dynamic_cast<CxSkinButton*>(CWnd::FromHandlePermanent(child)))
            if (HBITMAP image = button->RestingImage())
                images.push_back(image);
        AddShownButtonImages(child, images);
    }
}

}  // namespace

std::vector<HBITMAP> ButtonImagesToShow(HWND window)
{
    std::vector<HBITMAP> images;
    AddShownButtonImages(window, images);
    return images;
}

void CxSkinButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    // While the left button is held, the pushed state follows the cursor; changing it repaints.
    if (captured && ::GetCapture() == m_hWnd) {
        POINT cursor{};
        if (::GetCursorPos(&cursor)) {
            const bool over = ::WindowFromPoint(cursor) == m_hWnd;
            const bool pushed = (GetState() & BST_PUSHED) != 0;
            if (over && !pushed) {
                SetState(TRUE);
                return;
            }
            if (!over && pushed) {
                SetState(FALSE);
                return;
            }
        }
    }

    CDC* dc = CDC::FromHandle(item->hDC);
    CRect rect(item->rcItem);
    dc->SetBkMode(TRANSPARENT);
    CGdiObject* oldFont = dc->SelectStockObject(DEFAULT_GUI_FONT);
    TEXTMETRIC metrics{};
    dc->GetTextMetrics(&metrics);
    const int x = rect.Width() / 2;
    const int y = (rect.Height() - metrics.tmHeight) / 2;

    if (checked) {
        DrawBitmap(dc, pressedImage, rect, drawMode);
    } else if (item->itemState & ODS_DISABLED) {
        if (disabledImage.m_hObject)
            DrawBitmap(dc, disabledImage, rect, drawMode);
        else
            FillFace(dc, rect);
        if (edge)
            dc->DrawEdge(rect, EDGE_RAISED, BF_RECT);
        DrawDisabledCaption(dc, rect, x, y);
        dc->SelectObject(oldFont);
        return;
    } else {
        if ((item->itemState & ODS_SELECTED) && showPressedImage) {
            if (pressedImage.m_hObject)
                DrawBitmap(dc, pressedImage, rect, drawMode);
            else
                FillFace(dc, rect);
            if (edge)
                dc->DrawEdge(rect, EDGE_SUNKEN, BF_RECT);
        } else {
            // The hover picture is used only when a normal one exists too; a button without a
            // normal picture shows the plain face.
            if (!normalImage.m_hObject)
                FillFace(dc, rect);
            else if ((hovering || highlight) && hoverImage.m_hObject)
                DrawBitmap(dc, hoverImage, rect, drawMode);
            else
                DrawBitmap(dc, normalImage, rect, drawMode);
            if (edge)
                dc->DrawEdge(rect, EDGE_RAISED, BF_RECT);
        }
        if ((item->itemState & ODS_FOCUS) && focusInset > 0) {
            rect.DeflateRect(focusInset, focusInset);
            dc->DrawFocusRect(rect);
        }
    }
    // Only a checked button can arrive here disabled, since the unchecked disabled case has
    // already returned; it shows the pressed picture with a greyed caption.
    if (item->itemState & ODS_DISABLED)
        DrawDisabledCaption(dc, rect, x, y);
    else
        DrawCaption(dc, rect, x, y, textColor);
    dc->SelectObject(oldFont);
}

void CxSkinButton::DrawDisabledCaption(CDC* dc, const CRect& rect, int x, int y)
{
    if (caption.IsEmpty())
        return;
    // Light faces (the system's button face) take the embossed grey text of a disabled push button;
    // on a dark skin the white relief would read as a white caption, so the text is only greyed.
    int light = 0, samples = 0;
    // Samples seven points across the middle line, so the face must already be drawn and the text
    // not yet.
    for (int i = 1; i < 8; ++i) {
        const COLORREF c = dc->GetPixel(rect.left + rect.Width() * i / 8, rect.top + rect.Height() / 2);
        if (c == CLR_INVALID)
            continue;
        ++samples;
        // Weighted brightness from 0 to 255: RGB(240, 240, 240) gives 240 and counts as light,
        // RGB(255, 0, 0) gives 76 and does not.
        light += (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000 >= 128 ? 1 : 0;
    }
    // Four light samples of seven give 8 > 7 and the relief; three give 6 and plain grey, which is
    // also the result when no sample could be read.
    if (samples > 0 && light * 2 > samples)
        DrawCaption(dc, rect, x + 1, y + 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawCaption(dc, rect, x, y, ::GetSysColor(COLOR_GRAYTEXT));
}

void CxSkinButton::DrawBitmap(CDC* dc, HBITMAP bitmap, const CRect& target, int mode)
{
    // Mode 2 tiles and ignores the mask, mode 1 stretches, and other values copy at the original
    // size from the top-left corner.
    if (mode == 2) {
        TileBitmap(dc, bitmap, target);
        return;
    }
    if (!bitmap || !dc)
        return;
    const int width = target.Width();
    const int height = target.Height();
    const SIZE size = GetSkinBitmapSize(bitmap);
    CDC image;
    if (!image.CreateCompatibleDC(dc))
        return;
    const HGDIOBJ oldImage = image.SelectObject(static_cast<HGDIOBJ>(bitmap));

    if (!maskImage.m_hObject) {
        if (mode == 1)
            dc->StretchBlt(target.left, target.top, width, height, &image, 0, 0, size.cx, size.cy, SRCCOPY);
        else
            dc->BitBlt(target.left, target.top, width, height, &image, 0, 0, SRCCOPY);
        image.SelectObject(oldImage);
        return;
    }

    // Keyed through the mask: black mask pixels show the image, white ones keep the background.
    CDC mask, buffer;
    CBitmap composed;
    if (mask.CreateCompatibleDC(dc) && buffer.CreateCompatibleDC(dc) &&
        composed.CreateCompatibleBitmap(dc, width, height)) {
        // The mask is read with the image's size, so both must have the same dimensions.
        const HGDIOBJ oldMask = mask.SelectObject(static_cast<HGDIOBJ>(maskImage.m_hObject));
        CBitmap* oldBuffer = buffer.SelectObject(&composed);
        buffer.BitBlt(0, 0, width, height, dc, target.left, target.top, SRCCOPY);
        auto apply = [&](CDC* source, DWORD rop) {
            if (mode == 1)
                buffer.StretchBlt(0, 0, width, height, source, 0, 0, size.cx, size.cy, rop);
            else
                buffer.BitBlt(0, 0, width, height, source, 0, 0, rop);
        };
        // XOR, AND, XOR needs no second mask. With background 0x0F and image 0x3C the first step
        // gives 0x33. A black mask pixel turns that into 0 and the last step into 0x3C, the image;
        // a white one keeps 0x33, and the last step gives back 0x0F, the background.
        apply(&image, SRCINVERT);
        apply(&mask, SRCAND);
        apply(&image, SRCINVERT);
        dc->BitBlt(target.left, target.top, width, height, &buffer, 0, 0, SRCCOPY);
        // composed is destroyed before the device contexts, as it was declared last, and a bitmap
        // that is still selected cannot be deleted.
        buffer.SelectObject(oldBuffer);
        mask.SelectObject(oldMask);
    }
    image.SelectObject(oldImage);
}

void CxSkinButton::TileBitmap(CDC* dc, HBITMAP bitmap, const CRect& target)
{
    const SIZE size = GetSkinBitmapSize(bitmap);
    // A zero size would keep the loops below from ever advancing.
    if (!dc || size.cx <= 0 || size.cy <= 0)
        return;
    CDC image;
    if (!image.CreateCompatibleDC(dc))
        return;
    const HGDIOBJ old = image.SelectObject(static_cast<HGDIOBJ>(bitmap));
    for (int y = target.top; y < target.bottom; y += size.cy) {
        const int height = std::min<int>(size.cy, target.bottom - y);
        for (int x = target.left; x < target.right; x += size.cx) {
            const int width = std::min<int>(size.cx, target.right - x);
            dc->BitBlt(x, y, width, height, &image, 0, 0, SRCCOPY);
        }
    }
    image.SelectObject(old);
}

void CxSkinButton::OnLButtonDown(UINT flags, CPoint point)
{
    if (hovering) {
        // Ends the leave tracking, so the hover state is gone during the press and OnMouseMove can
        // start it anew afterwards.
        TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&cancel))
            hovering = 0;
    }
    // Set before the base call, which takes the capture and may repaint, since DrawItem reads this
    // field.
    captured = 1;
    CButton::OnLButtonDown(flags, point);
}

void CxSkinButton::OnLButtonUp(UINT flags, CPoint point)
{
    // Cleared before the base call, because that may send the click to the parent, whose handler
    // can run any code, even destroy the button.
    captured = 0;
    CButton::OnLButtonUp(flags, point);
}

void CxSkinButton::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A double click is a second press.
    SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CxSkinButton::OnMouseMove(UINT flags, CPoint point)
{
    RelayToolTipEvent(flags, point);
    if (captured && ::GetCapture() == m_hWnd) {
        const bool over = CursorOverButton();
        const bool pushed = (GetState() & BST_PUSHED) != 0;
        if (over != pushed) {
            SetState(over);
            Invalidate(TRUE);
        }
    } else if (!hovering) {
        TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        // Tracking reports one leave and then ends, so OnMouseLeave clears hovering and the next
        // move asks again. On failure hovering stays 0, as no leave message would come to take the
        // hover picture back.
        if (::TrackMouseEvent(&leave)) {
            hovering = 1;
            Invalidate(TRUE);
        }
    }
    CButton::OnMouseMove(flags, point);
}

void CxSkinButton::OnMouseLeave()
{
    hovering = 0;
    Invalidate(TRUE);
}

void CxSkinButton::OnKillFocus(CWnd* newWindow)
{
    // Losing the focus during a press ends it; otherwise mouse moves would keep switching the
    // pushed state.
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        captured = 0;
    }
    CButton::OnKillFocus(newWindow);
}

BOOL CxSkinButton::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (cursor) {
        ::SetCursor(cursor);
        return TRUE;
    }
    return CButton::OnSetCursor(window, hitTest, message);
}

// Claims the erase is done, so no background flashes up before DrawItem paints, even after
// Invalidate(TRUE).
BOOL CxSkinButton::OnEraseBkgnd(CDC*) { return TRUE; }
