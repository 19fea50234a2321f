/*
 * Places a magnifier window centred on the part of a source window under the cursor. The wheel
 * changes the scale in steps, and Place then makes the dialog as large as the region times the
 * scale. The grid control inside fills the dialog and has a single pane, whose window HostPaneId
 * hands out. Region size, scale and source window are shared state that has to be set before the
 * wheel is handled.
 */
#include "RegionZoomDlg.h"

#include "corvex/Corvex.h"
#include "corvex/LogicCommand.h"
#include "panelux/PaneluxGrid.h"
#include "video/VideoSurface.h"
#include "win/User.h"

namespace {

constexpr float kSmallestScale = 2.0f;
constexpr float kLargestScale = 4.0f;
constexpr float kScaleStep = 0.5f;

}  // namespace

// Shifts the box, without shrinking it, until it lies inside the source: with a source from 0 to
// 1000, a width of 200 and the cursor at 50, left goes from -50 to 0 and the centre to 100. Right
// and bottom are settled last, so they win when the box is larger than the source.
POINT RegionBoxCentre(POINT cursor, const RECT& source, int width, int height)
{
    int left = cursor.x - width / 2;
    int top = cursor.y - height / 2;
    int right = left + width;
    int bottom = top + height;
    if (left < source.left) {
        left = source.left;
        right = left + width;
    }
    if (top < source.top) {
        top = source.top;
        bottom = top + height;
    }
    if (right > source.right) {
        right = source.right;
        left = right - width;
    }
    if (bottom > source.bottom) {
        bottom = source.bottom;
        top = bottom - height;
    }
    return POINT{(left + right) / 2, (top + bottom) / 2};
}

// Only the sign of delta counts, and 0 steps up. The result is false when the step was cut off:
// 3.5 goes to 4 with true, then 4 stays 4 with false.
bool NextRegionScale(float& scale, short delta)
{
    scale += delta < 0 ? -kScaleStep : kScaleStep;
    if (scale < kSmallestScale) {
        scale = kSmallestScale;
        return false;
    }
    if (scale > kLargestScale) {
        scale = kLargestScale;
        return false;
    }
    return true;
}

BEGIN_MESSAGE_MAP(CRegionZoomDlg, CDialog)
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CRegionZoomDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(gridId), grid);
}

BOOL CRegionZoomDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the grid; calls to it have to come after.
    CDialog::OnInitDialog();
    if (grid.GetSafeHwnd() != nullptr) {
        long ignored = 0;
        grid.InvokeHelper(panelux::kGridInit, DISPATCH_METHOD, VT_I4, &ignored, VTS_BSTR, L"");
        grid.InvokeHelper(panelux::kGridSetOwner, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                          panelux::GridOwnerValue(this));
        BOOL done = FALSE;
        grid.InvokeHelper(panelux::kGridSetSplitCount, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, 1L);
    }
    return TRUE;
}

BOOL CRegionZoomDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape neither close nor reach the window.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

std::int32_t CRegionZoomDlg::HostPaneId()
{
    long window = 0;
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridGetWindowHandle, DISPATCH_METHOD, VT_I4, &window, VTS_I4, 0L);
    return static_cast<std::int32_t>(window);
}

void CRegionZoomDlg::GridCall(long dispid, long pane, BOOL flag)
{
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(static_cast<DISPID>(dispid), DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, pane, flag);
}

void CRegionZoomDlg::RefreshPane()
{
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
}

// The centre is in screen coordinates. A region of 200 by 100 at scale 2 makes a window of 400 by
// 200, whose corner lies 200 left of and 100 above the centre.
void CRegionZoomDlg::Place(std::int32_t source, POINT centre)
{
    HWND sourceHwnd = WindowFromId(source);
    POINT client = centre;
    ::ScreenToClient(sourceHwnd, &client);
    POINT corner{static_cast<int>(client.x - regionWidth * scale * 0.5f),
                 static_cast<int>(client.y - regionHeight * scale * 0.5f)};
    ::ClientToScreen(sourceHwnd, &corner);
    CRect now;
    GetWindowRect(&now);
    if (now.left == corner.x && now.top == corner.y)
        return;
    SetWindowPos(nullptr, corner.x, corner.y, static_cast<int>(regionWidth * scale),
                 static_cast<int>(regionHeight * scale), SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(FALSE);
    if (!IsWindowVisible())
        ShowWindow(SW_SHOW);
}

POINT CRegionZoomDlg::BoxCentreAt(POINT cursor)
{
    RECT source{};
    ::GetWindowRect(WindowFromId(sourceWindow), &source);
    return RegionBoxCentre(cursor, source, regionWidth, regionHeight);
}

POINT CRegionZoomDlg::BoxCentreAtCursor()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    return BoxCentreAt(cursor);
}

// Four 32-bit values in the order left, top, right, bottom fill the 16 bytes. A failed allocation
// gives 0, which callers must expect.
std::int32_t CRegionZoomDlg::NewRectBlock(const RECT& rect)
{
    auto* block = static_cast<std::int32_t*>(NewMemory(16));
    if (block == nullptr)
        return 0;
    block[0] = rect.left;
    block[1] = rect.top;
    block[2] = rect.right;
    block[3] = rect.bottom;
    std::int32_t handle = 0;
    AttachHeapPart(handle, block);
    return handle;
}

void CRegionZoomDlg::TakeFocus()
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
}

void CRegionZoomDlg::OnWheel(short delta)
{
    if (!IsWindowVisible())
        return;
    // At either limit the scale does not change, so the window is not placed again.
    if (NextRegionScale(scale, delta))
        Place(sourceWindow, BoxCentreAtCursor());
}

BOOL CRegionZoomDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    OnWheel(delta);
    return CDialog::OnMouseWheel(flags, delta, point);
}

void CRegionZoomDlg::OnSize(UINT type, int cx, int cy)
{
    // WM_SIZE can arrive before the grid is attached.
    if (grid.GetSafeHwnd() != nullptr) {
        CRect outer;
        GetWindowRect(&outer);
        grid.MoveWindow(0, 0, outer.Width(), outer.Height());
        grid.Invalidate(FALSE);
    }
    CDialog::OnSize(type, cx, cy);
}

BOOL CRegionZoomDlg::OnEraseBkgnd(CDC*)
{
    // Claiming the background as erased keeps Windows from painting it before the grid draws,
    // which would flicker.
    return TRUE;
}
