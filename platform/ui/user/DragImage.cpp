// The image lists' drag image, shown by the window system: a top-most pop-up that lets the mouse
// through and keys out the image's transparent pixels, so the image follows the mouse over every
// window, in both backends, without touching the pixels of the windows under it.

#include "gdi/ImageList.h"
#include "win/Gdi.h"
#include "win/ImageList.h"
#include "win/User.h"

namespace {

constexpr const wchar_t* kClassName = L"VelaDragImage";
// Painted where the image is transparent, and keyed out. A dark tone, so that a display that cannot
// key a window out shows the image on a dark tile rather than on a glaring one.
constexpr COLORREF kKeyColour = RGB(31, 37, 49);

HWND dragWindow = nullptr;
HIMAGELIST shownList = nullptr;

LRESULT CALLBACK DragImageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH key = CreateSolidBrush(kKeyColour);
        FillRect(dc, &client, key);
        DeleteObject(key);
        const vela::ui::DragImageState state = vela::ui::CurrentDragImage();
        if (state.dragging && state.list != nullptr)
            ImageList_Draw(state.list, 0, dc, 0, 0, ILD_TRANSPARENT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void DestroyDragWindow()
{
    if (dragWindow != nullptr && IsWindow(dragWindow))
        DestroyWindow(dragWindow);
    dragWindow = nullptr;
    shownList = nullptr;
}

}  // namespace

namespace vela::ui {

void RegisterDragImageClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = &DragImageProc;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
}

void UpdateDragImageWindow()
{
    const DragImageState state = CurrentDragImage();
    if (!state.dragging || state.list == nullptr) {
        DestroyDragWindow();
        return;
    }
    if (!state.shown) {
        if (dragWindow != nullptr && IsWindow(dragWindow))
            ShowWindow(dragWindow, SW_HIDE);
        return;
    }
    // The position is taken from the locked window's top left corner, the desktop's without one.
    RECT origin{0, 0, 0, 0};
    if (state.lock != nullptr && IsWindow(state.lock))
        GetWindowRect(state.lock, &origin);
    const int x = origin.left + state.position.x - state.hotspot.x;
    const int y = origin.top + state.position.y - state.hotspot.y;
    const int cx = state.image.Width();
    const int cy = state.image.Height();
    if (dragWindow == nullptr || !IsWindow(dragWindow)) {
        dragWindow =
            CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                            kClassName, L"", WS_POPUP, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
        if (dragWindow == nullptr)
            return;
        SetLayeredWindowAttributes(dragWindow, kKeyColour, 0, LWA_COLORKEY);
        shownList = nullptr;
    }
    SetWindowPos(dragWindow, HWND_TOPMOST, x, y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A new drag brings a new image; moves keep the one drawn.
    if (shownList != state.list) {
        shownList = state.list;
        InvalidateRect(dragWindow, nullptr, FALSE);
        UpdateWindow(dragWindow);
    }
}

}  // namespace vela::ui
