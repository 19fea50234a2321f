/*
 * Draws and runs a slider, turning its position into a thumb corner for painting and hit tests,
 * and cursor points back into positions for clicks and drags. SetBitmaps comes before
 * CreateSlider, because OnCreate derives the thumb's shape from the normal image. Mouse capture
 * marks a drag: moves then change the position and SetPos is refused. The parent hears of the
 * position by a posted message, on button release or when the mouse leaves.
 */
#include "SkinSlider.h"

#include "SkinDraw.h"

#include <algorithm>

namespace {

constexpr COLORREF kFillColor = RGB(240, 130, 0);
constexpr int kFillTop = 5;
constexpr int kFillBottom = 11;

void CopySliderImage(CBitmap* source, CBitmap& destination)
{
    if (!source || !source->m_hObject)
        return;
    const SIZE size = GetSkinBitmapSize(*source);
    CBitmap copy;
    // The old image goes only once the copy has succeeded; Detach then hands the handle over, so
    // the local bitmap does not delete it.
    if (CopyBitmapRect(source, &copy, 0, 0, size.cx, size.cy)) {
        destination.DeleteObject();
        destination.Attach(copy.Detach());
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CSkinSlider, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ENABLE()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinSlider::CSkinSlider() = default;

CSkinSlider::~CSkinSlider()
{
    // The tool tip goes first: it refers to this window.
    if (toolTip.m_hWnd)
        toolTip.DestroyWindow();
}

void CSkinSlider::SetBitmaps(CBitmap* normal, CBitmap* pressedImage, CBitmap* hover, CBitmap* disabled,
                             CBitmap* track)
{
    CopySliderImage(normal, thumbImages[kNormal]);
    CopySliderImage(pressedImage, thumbImages[kPressed]);
    CopySliderImage(hover, thumbImages[kHover]);
    CopySliderImage(disabled, thumbImages[kDisabled]);
    CopySliderImage(track, trackImage);
}

BOOL CSkinSlider::CreateSlider(const RECT& rect, CWnd* parent, UINT id)
{
    const CString windowClass = AfxRegisterWndClass(0);
    return CreateEx(WS_EX_TOOLWINDOW, windowClass, L"StepLen", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent,
                    id);
}

SIZE CSkinSlider::ThumbSize() const
{
    if (thumbState < 0 || thumbState > 3)
        return SIZE{0, 0};
    return GetSkinBitmapSize(thumbImages[thumbState]);
}

CPoint CSkinSlider::ThumbCorner() const
{
    const SIZE thumb = ThumbSize();
    const int range = maximum - minimum;
    if (range <= 0 || thumb.cx <= 0 || thumb.cy <= 0 || !m_hWnd)
        return CPoint(0, 0);
    CRect client;
    GetClientRect(&client);
    const long long offset = static_cast<long long>(position) - minimum;
    // The vertical axis runs upwards, with the minimum at the bottom. With 80 free pixels and
    // position 25 of 0 to 100, the corner is at 80 - 80 * 25 / 100 = 60.
    if (style & kVertical) {
        const long long free = client.Height() - thumb.cy;
        return CPoint((client.Width() - thumb.cx) / 2, static_cast<int>(free - free * offset / range));
    }
    const long long free = client.Width() - thumb.cx;
    // A client of 249 by 23 with an 11 by 9 thumb leaves 238 pixels of travel, so position 50 of 0
    // to 100 gives the corner (119, 7).
    return CPoint(static_cast<int>(offset * free / range), (client.Height() - thumb.cy) / 2);
}

int CSkinSlider::PositionFromCorner(CPoint corner) const
{
    const SIZE thumb = ThumbSize();
    const long long range = static_cast<long long>(maximum) - minimum;
    if (!m_hWnd)
        return 0;
    CRect client;
    GetClientRect(&client);
    long long a = 0, b = 0;
    if (style & kVertical) {
        a = client.Height() - thumb.cy;
        b = a - corner.y;
    } else {
        a = client.Width() - thumb.cx;
        b = corner.x;
    }
    // Past this test the divisor is positive and minimum lies below maximum, which std::clamp
    // relies on.
    if (range <= 0 || client.Width() == 0 || a <= 0)
        return 0;
    // Inverse of ThumbCorner: with 238 pixels of travel, corner 119 gives 100 * 119 / 238 = 50. A
    // cursor dragged outside the window yields values beyond the range, such as 126 at 300, hence
    // the clamp.
    const long long value = range * b / a + minimum;
    return static_cast<int>(std::clamp<long long>(value, minimum, maximum));
}

HRGN CSkinSlider::CreateThumbRegion() const
{
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // The shape is copied before it is moved, so thumbShape stays in image coordinates. The normal
    // image's shape serves all thumb states.
    if (thumbShape.m_hObject) {
        ::CombineRgn(region, thumbShape, nullptr, RGN_COPY);
        const CPoint corner = ThumbCorner();
        ::OffsetRgn(region, corner.x, corner.y);
    }
    return region;
}

bool CSkinSlider::InThumb(CPoint point) const
{
    HRGN region = CreateThumbRegion();
    const bool inside = ::PtInRegion(region, point.x, point.y) != FALSE;
    ::DeleteObject(region);
    return inside;
}

CPoint CSkinSlider::CornerAt(CPoint point) const
{
    // The thumb's top left corner goes to the cursor, not its centre; the other axis keeps its
    // value.
    CPoint corner = ThumbCorner();
    if (style & kVertical)
        corner.y = point.y;
    else
        corner.x = point.x;
    return corner;
}

void CSkinSlider::SetPos(int newPosition)
{
    if (newPosition < minimum || newPosition > maximum || newPosition == position)
        return;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        return;
    position = newPosition;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CSkinSlider::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    thumbShape.DeleteObject();
    thumbShape.CreateRectRgn(0, 0, 0, 0);
    AddBitmapRegion(thumbShape, thumbImages[kNormal], kSkinMaskColor);
    thumbState = kNormal;
    hovering = 0;
    return 0;
}

void CSkinSlider::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawImageFitted(&dc, trackImage, client);
    if (fillLength > 0)
        dc.FillSolidRect(CRect(client.left, client.top + kFillTop, client.left + fillLength, client.top + kFillBottom),
                         kFillColor);
    if (!(style & kShowThumb) || position < minimum || position > maximum)
        return;
    if (thumbState < 0 || thumbState > 3 || !thumbImages[thumbState].m_hObject)
        return;
    const CPoint corner = ThumbCorner();
    const SIZE thumb = ThumbSize();
    HRGN region = CreateThumbRegion();
    // The clip keeps the mask-coloured pixels around the thumb off the track, and the saved state
    // lets RestoreDC undo it.
    const int saved = dc.SaveDC();
    ::ExtSelectClipRgn(dc, region, RGN_AND);
    CDC image;
    if (image.CreateCompatibleDC(&dc)) {
        const HGDIOBJ old = image.SelectObject(static_cast<HGDIOBJ>(thumbImages[thumbState].m_hObject));
        dc.BitBlt(corner.x, corner.y, thumb.cx, thumb.cy, &image, 0, 0, SRCCOPY);
        image.SelectObject(old);
    }
    dc.RestoreDC(saved);
    ::DeleteObject(region);
}

void CSkinSlider::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    thumbState = enable ? kNormal : kDisabled;
    Invalidate(FALSE);
}

void CSkinSlider::RelayToolTip(UINT message, UINT flags, CPoint point)
{
    if (!toolTip.m_hWnd)
        return;
    MSG msg{m_hWnd, message, flags, MAKELPARAM(point.x, point.y), 0, POINT{0, 0}};
    toolTip.RelayEvent(&msg);
}

void CSkinSlider::ShowPositionTip()
{
    CString text;
    text.Format(L"%d", position);
    if (toolTip.m_hWnd) {
        toolTip.UpdateTipText(text, this);
        return;
    }
    if (toolTip.Create(this) && toolTip.AddTool(this, text))
        toolTip.Activate(TRUE);
    if (toolTip.m_hWnd)
        toolTip.SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, 0);
}

void CSkinSlider::NotifyParent(LPARAM extra)
{
    // Posted, not sent: the parent handles it later, so the slider object must still exist then.
    // Only the low 16 bits of the position travel.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_SLIDER_MOVED, reinterpret_cast<WPARAM>(this), (position & 0xFFFF) | extra);
}

void CSkinSlider::OnMouseMove(UINT flags, CPoint point)
{
    if (inputOff)
        return;
    RelayToolTip(WM_MOUSEMOVE, flags, point);
    ShowPositionTip();
    // Without capture the cursor merely hovers; with it the thumb is being dragged. Windows can
    // repeat WM_MOUSEMOVE at the same point, and such repeats leave the position alone.
    if (::GetCapture() != m_hWnd) {
        hovering = 1;
        thumbState = InThumb(point) ? kHover : kNormal;
    } else if (point != lastPoint) {
        position = PositionFromCorner(CornerAt(point));
    }
    Invalidate(FALSE);
    lastPoint = point;
    // TrackMouseEvent reports a single leave, so each handled move arms it again.
    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&leave);
}

void CSkinSlider::OnLButtonDown(UINT flags, CPoint point)
{
    RelayToolTip(WM_LBUTTONDOWN, flags, point);
    if (!pressed && (style & kShowThumb)) {
        pressed = 1;
        released = 0;
        // A hit on the thumb starts a drag. Elsewhere the position changes at once, but the parent
        // is told on release.
        if (InThumb(point)) {
            thumbState = kPressed;
            SetCapture();
        } else if (style & kJumpToClick) {
            position = PositionFromCorner(CornerAt(point));
        } else {
            // Paging moves one step towards the click: from 98 with a page step of 5 and a maximum
            // of 100, the position becomes 100. The 64-bit sum cannot overflow before the limit
            // applies.
            const int clicked = PositionFromCorner(CornerAt(point));
            if (clicked > position)
                position = static_cast<int>(std::min<long long>(static_cast<long long>(position) + pageStep, maximum));
            else if (clicked < position)
                position = static_cast<int>(std::max<long long>(static_cast<long long>(position) - pageStep, minimum));
        }
        Invalidate(FALSE);
    }
    CWnd::OnLButtonDown(flags, point);
}

void CSkinSlider::OnLButtonUp(UINT flags, CPoint point)
{
    RelayToolTip(WM_LBUTTONUP, flags, point);
    if (!released) {
        pressed = 0;
        released = 1;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        NotifyParent(0);
    }
    CWnd::OnLButtonUp(flags, point);
}

void CSkinSlider::OnMouseLeave()
{
    if (inputOff)
        return;
    // A leave after hovering reports the position with its own flag in the message.
    if (hovering)
        NotifyParent(kSliderMovedByLeave);
    thumbState = kNormal;
    hovering = 0;
    pressed = 0;
    released = 0;
    Invalidate(FALSE);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}
