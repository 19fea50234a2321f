/*
 * Paints the latest picture of a video surface that is registered under the static's own window
 * handle. AttachVideo registers the surface with a callback that posts a message, OnVideoFrame
 * turns the message into a repaint, and OnPaint reads the frame and scales it to the client area.
 * The attached flag keeps registering and unregistering in pairs, and OnSize passes size changes
 * on while it is set.
 */
#include "SliceVideoStatic.h"

#include "video/VideoSurface.h"
#include "win/Gdi.h"
#include "win/User.h"

#include <vector>

namespace {

constexpr UINT WM_SLICE_VIDEO_FRAME = WM_USER + 640;

}  // namespace

BEGIN_MESSAGE_MAP(CSliceVideoStatic, CStaticEx)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SLICE_VIDEO_FRAME, &CSliceVideoStatic::OnVideoFrame)
END_MESSAGE_MAP()

CSliceVideoStatic::~CSliceVideoStatic()
{
    // OnDestroy clears attached, so a window that was destroyed first is not unregistered twice.
    if (attached && m_hWnd != nullptr)
        UnregisterVideoSurface(m_hWnd);
}

void CSliceVideoStatic::AttachVideo()
{
    HWND window = GetSafeHwnd();
    if (window == nullptr || attached)
        return;
    // Producers call this on their own threads: a posted message is the safe way to the GUI.
    RegisterVideoSurface(window, [window] { PostMessageW(window, WM_SLICE_VIDEO_FRAME, 0, 0); });
    attached = 1;
    CRect client;
    GetClientRect(&client);
    SetVideoSurfaceTarget(window, client.Width(), client.Height(), client.Width() > 0 && client.Height() > 0);
}

int CSliceVideoStatic::WindowId() const
{
    return IdFromWindow(m_hWnd);
}

bool CSliceVideoStatic::HasPicture() const
{
    return m_hWnd != nullptr && ReadVideoFrame(m_hWnd, [](const VideoFrame&) {});
}

void CSliceVideoStatic::OnSize(UINT type, int cx, int cy)
{
    CStaticEx::OnSize(type, cx, cy);
    if (attached)
        SetVideoSurfaceTarget(m_hWnd, cx, cy, cx > 0 && cy > 0);
}

void CSliceVideoStatic::OnDestroy()
{
    // The surface goes before the base class handles the destruction, while m_hWnd still names it.
    if (attached)
        UnregisterVideoSurface(m_hWnd);
    attached = 0;
    CStaticEx::OnDestroy();
}

LRESULT CSliceVideoStatic::OnVideoFrame(WPARAM, LPARAM)
{
    // No erase is needed: OnPaint covers the client area with the picture or the back colour, and
    // erasing first would flicker.
    Invalidate(FALSE);
    return 0;
}

void CSliceVideoStatic::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    bool drew = false;
    if (width > 0 && height > 0)
        ReadVideoFrame(m_hWnd, [&](const VideoFrame& frame) {
            if (frame.width <= 0 || frame.height <= 0)
                return;
            // Nearest pixel: the frame is made at the window's size, so this only bridges a resize.
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y) {
                // Integer scaling picks the source row: at half the frame's height, row 10 reads
                // frame row 20. The stride counts pixels here, not bytes.
                const std::uint32_t* row = frame.pixels + static_cast<std::size_t>(y * frame.height / height) *
                                                              static_cast<std::size_t>(frame.stride);
                for (int x = 0; x < width; ++x)
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)] = row[x * frame.width / width];
            }
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = -height;  // top-down rows
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc.GetSafeHdc(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                              static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
            drew = true;
        });
    // Still false when the window has no area, no frame was read or the frame is empty.
    if (!drew)
        dc.FillSolidRect(client, backColor);
}
