#include "VideoForRoomDlg.h"

#include <cstring>

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "video/VideoSurface.h"
#include "win/Utf.h"

namespace {

enum : DISPID {
    kGridSetSplitCount = 6,
    kGridGetWindowHandle = 21,
    kGridSetWindowIdle = 23,
    kGridInit = 28,
    kGridRefreshWindow = 32,
    kGridSetOwner = 50,
};

constexpr float kSmallestScale = 2.0f;
constexpr float kLargestScale = 4.0f;
constexpr float kScaleStep = 0.5f;

}  // namespace

BEGIN_MESSAGE_MAP(CVideoForRoomDlg, CDialog)
ON_WM_MOUSEWHEEL()
ON_WM_SHOWWINDOW()
ON_WM_SETCURSOR()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CVideoForRoomDlg, CDialog)
ON_EVENT(CVideoForRoomDlg, IDC_ZOOM_GRID, DISPID_MOUSEMOVE, CVideoForRoomDlg::OnGridMouseMove,
         VTS_I2 VTS_I2 VTS_I4 VTS_I4)
ON_EVENT(CVideoForRoomDlg, IDC_ZOOM_GRID, 1, CVideoForRoomDlg::OnGridEvent1, VTS_I4 VTS_I4 VTS_I4)
ON_EVENT(CVideoForRoomDlg, IDC_ZOOM_GRID, DISPID_CLICK, CVideoForRoomDlg::OnGridClick, VTS_NONE)
END_EVENTSINK_MAP()

CVideoForRoomDlg::CVideoForRoomDlg() = default;

CVideoForRoomDlg::~CVideoForRoomDlg()
{
    FreeRect(lastSwitchRect);
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CVideoForRoomDlg::Create(IZoomHost* zoomHost)
{
    host = zoomHost;
    RegisterLivePopupResources();
    if (!CDialog::Create(IDD_ZOOM_WINDOW, nullptr))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CVideoForRoomDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ZOOM_GRID, grid);
}

BOOL CVideoForRoomDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (grid.GetSafeHwnd() != nullptr) {
        long ignored = 0;
        grid.InvokeHelper(kGridInit, DISPATCH_METHOD, VT_I4, &ignored, VTS_BSTR, L"");
        // The control keeps the owner's address only as a value; 32 bits of it travel.
        grid.InvokeHelper(kGridSetOwner, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4,
                          static_cast<long>(reinterpret_cast<std::intptr_t>(this) & 0x7FFFFFFF));
        BOOL done = FALSE;
        grid.InvokeHelper(kGridSetSplitCount, DISPATCH_METHOD, VT_BOOL, &done, VTS_I4, 1L);
    }
    return TRUE;
}

BOOL CVideoForRoomDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape neither close nor reach the window.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

std::int32_t CVideoForRoomDlg::ZoomWindowId()
{
    long window = 0;
    if (grid.GetSafeHwnd() != nullptr)
        grid.InvokeHelper(kGridGetWindowHandle, DISPATCH_METHOD, VT_I4, &window, VTS_I4, 0L);
    return static_cast<std::int32_t>(window);
}

std::int32_t CVideoForRoomDlg::NewRect(const RECT& rect)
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

void CVideoForRoomDlg::FreeRect(std::int32_t& handle)
{
    if (void* block = TakeHeapPart(handle))
        DeleteMemory(block);
}

bool CVideoForRoomDlg::Post(LogicCommand& record)
{
    return host != nullptr && host->PostZoomCommand(record);
}

void CVideoForRoomDlg::Place(POINT centre)
{
    POINT client = centre;
    ::ScreenToClient(WindowFromId(sourceWindow), &client);
    POINT corner{static_cast<int>(client.x - regionWidth * scale * 0.5f),
                 static_cast<int>(client.y - regionHeight * scale * 0.5f)};
    ::ClientToScreen(WindowFromId(sourceWindow), &corner);
    CRect now;
    GetWindowRect(&now);
    if (now.left == corner.x && now.top == corner.y)
        return;
    SetWindowPos(nullptr, corner.x, corner.y, static_cast<int>(regionWidth * scale),
                 static_cast<int>(regionHeight * scale), SWP_NOZORDER | SWP_NOACTIVATE);
    if (!IsWindowVisible())
        ShowWindow(SW_SHOW);
}

void CVideoForRoomDlg::StartZoom(const char* device, int width, int height, int zoomChannel, std::int32_t source,
                                 POINT centre, RECT rect)
{
    if (device == nullptr || device[0] == '\0' || zoomChannel < 0 || source == 0)
        return;
    SetFocus();
    scale = kSmallestScale;
    regionWidth = width;
    regionHeight = height;
    const std::int32_t previousSource = sourceWindow;
    sourceWindow = source;
    Place(centre);
    sourceWindow = previousSource;

    const bool sameChannel =
        std::strncmp(deviceId, device, sizeof deviceId) == 0 && channel == zoomChannel && stream == 0;
    if (sameChannel) {
        sourceWindow = source;
        stream = 0;
        LogicCommand region = MakeLogicCommand(LOGIC_CMD_START_ZOOM);
        region.kind = kZoomWindowKind;
        region.value = sourceWindow;
        region.channel = channel;
        region.part1 = NewRect(rect);
        region.wide32 = stream;
        region.wide40 = ZoomWindowId();
        CopyFixedText(region.deviceId, sizeof deviceId, deviceId);
        // The block comes back with the event 216, whose dispatch frees it; unsent, it is ours.
        if (!Post(region))
            FreeRect(region.part1);
        long pane = 0;
        grid.InvokeHelper(kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, pane, TRUE);
        grid.InvokeHelper(kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, pane);
        return;
    }
    StopZoom(sourceWindow);
    CloseZoomVideo();
    // The library handles requests in order, so the close is done before the new zoom starts.
    CopyFixedText(deviceId, sizeof deviceId, device);
    channel = zoomChannel;
    sourceWindow = source;
    stream = 0;
    scale = kSmallestScale;
    regionWidth = width;
    regionHeight = height;
    LogicCommand on = MakeLogicCommand(LOGIC_CMD_UPDATE_ZOOM);
    on.value = sourceWindow;
    on.channel = ZoomWindowId();
    on.part1 = NewRect(rect);
    on.wide32 = stream;
    on.wide40 = 1;
    CopyFixedText(on.deviceId, sizeof deviceId, deviceId);
    Post(on);
    FreeRect(lastSwitchRect);
    lastSwitchRect = on.part1;
}

void CVideoForRoomDlg::StopZoom(std::int32_t source)
{
    if (source == 0)
        return;
    LogicCommand off = MakeLogicCommand(LOGIC_CMD_UPDATE_ZOOM);
    off.value = source;
    off.channel = ZoomWindowId();
    off.part1 = lastSwitchRect;
    off.wide32 = stream;
    off.wide40 = 0;
    CopyFixedText(off.deviceId, sizeof deviceId, deviceId);
    Post(off);
}

void CVideoForRoomDlg::CloseZoomVideo()
{
    if (deviceId[0] != '\0' && channel >= 0 && sourceWindow != 0) {
        LogicCommand close = MakeLogicCommand(LOGIC_CMD_CLOSE_VIDEO);
        close.kind = kZoomWindowKind;
        close.value = ZoomWindowId();
        close.channel = channel;
        close.wide32 = stream;
        CopyFixedText(close.deviceId, sizeof deviceId, deviceId);
        Post(close);
        scale = kSmallestScale;
        regionWidth = 0;
        regionHeight = 0;
    }
    // The zoom has ended: its last rectangle is no longer passed anywhere.
    FreeRect(lastSwitchRect);
    channel = 0;
    sourceWindow = 0;
    stream = 0;
    std::memset(deviceId, 0, sizeof deviceId);
}

POINT CVideoForRoomDlg::BoxCentreAtCursor(POINT cursor)
{
    RECT source{};
    ::GetWindowRect(WindowFromId(sourceWindow), &source);
    int left = cursor.x - regionWidth / 2;
    int top = cursor.y - regionHeight / 2;
    int right = left + regionWidth;
    int bottom = top + regionHeight;
    // Pushed inside the source pane, edge by edge: left, top, right, bottom.
    if (left < source.left) {
        left = source.left;
        right = left + regionWidth;
    }
    if (top < source.top) {
        top = source.top;
        bottom = top + regionHeight;
    }
    if (right > source.right) {
        right = source.right;
        left = right - regionWidth;
    }
    if (bottom > source.bottom) {
        bottom = source.bottom;
        top = bottom - regionHeight;
    }
    return POINT{(left + right) / 2, (top + bottom) / 2};
}

void CVideoForRoomDlg::OnZoomMouseMove()
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    Place(BoxCentreAtCursor(cursor));
    StopZoom(sourceWindow);
    if (sourceWindow == 0)
        return;
    POINT client = cursor;
    ::ScreenToClient(WindowFromId(sourceWindow), &client);
    // Centred on the raw cursor, not on the box pushed inside the pane.
    const RECT rect{client.x - regionWidth / 2, client.y - regionHeight / 2, client.x + regionWidth / 2,
                    client.y + regionHeight / 2};
    LogicCommand on = MakeLogicCommand(LOGIC_CMD_UPDATE_ZOOM);
    on.value = sourceWindow;
    on.channel = ZoomWindowId();
    on.part1 = NewRect(rect);
    on.wide32 = stream;
    on.wide40 = 1;
    CopyFixedText(on.deviceId, sizeof deviceId, deviceId);
    Post(on);
    FreeRect(lastSwitchRect);
    lastSwitchRect = on.part1;
}

void CVideoForRoomDlg::OnWheel(short delta)
{
    if (!IsWindowVisible())
        return;
    scale += delta < 0 ? -kScaleStep : kScaleStep;
    if (scale < kSmallestScale) {
        scale = kSmallestScale;
        return;
    }
    if (scale > kLargestScale) {
        scale = kLargestScale;
        return;
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    Place(BoxCentreAtCursor(cursor));
}

BOOL CVideoForRoomDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    OnWheel(delta);
    return CDialog::OnMouseWheel(flags, delta, point);
}

void CVideoForRoomDlg::OnShowWindow(BOOL show, UINT status)
{
    if (!show) {
        StopZoom(sourceWindow);
        CloseZoomVideo();
    }
    CDialog::OnShowWindow(show, status);
}

BOOL CVideoForRoomDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (IsWindowVisible()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CVideoForRoomDlg::OnSize(UINT type, int cx, int cy)
{
    if (grid.GetSafeHwnd() != nullptr) {
        CRect outer;
        GetWindowRect(&outer);
        grid.MoveWindow(0, 0, outer.Width(), outer.Height());
    }
    CDialog::OnSize(type, cx, cy);
}

BOOL CVideoForRoomDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
