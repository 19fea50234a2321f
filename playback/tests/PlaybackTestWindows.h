#pragma once
// A plain top-level window that keeps every WM_USER-range message it receives, as the owner of
// the playback windows under test.

#include "mfc/AfxWin.h"
#include "win/Gdi.h"
#include "win/User.h"

#include <vector>

class MessageLog {
public:
    MessageLog(int width = 800, int height = 200)
    {
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &MessageLog::Proc;
            wc.lpszClassName = L"PlaybackTestOwner";
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            return RegisterClassW(&wc);
        }();
        (void)registered;
        hwnd = CreateWindowExW(0, L"PlaybackTestOwner", L"Owner", WS_POPUP | WS_VISIBLE, 50, 50, width, height, nullptr,
                               nullptr, nullptr, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window.Attach(hwnd);
    }
    ~MessageLog()
    {
        window.Detach();
        DestroyWindow(hwnd);
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    int Count(UINT message) const
    {
        int count = 0;
        for (UINT m : received)
            count += m == message;
        return count;
    }

    HWND hwnd = nullptr;
    CWnd window;
    std::vector<UINT> received;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message >= WM_USER && message < 0x8000)
            if (auto* self = reinterpret_cast<MessageLog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                self->received.push_back(message);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// A screen point of a window's client point.
inline POINT ScreenPoint(HWND hwnd, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(hwnd, &point);
    return point;
}

// The ids of the shown child windows of a page that overlap a place of its client area.
inline std::vector<int> ShownControlsOver(HWND page, const RECT& place)
{
    std::vector<int> ids;
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
        RECT common{};
        if (IntersectRect(&common, &rect, &place))
            ids.push_back(GetDlgCtrlID(child));
    }
    return ids;
}

// A window printed into a bitmap of its own (a fresh paint of it), read pixel by pixel.
class PrintedWindow {
public:
    explicit PrintedWindow(HWND hwnd)
    {
        RECT rect;
        GetWindowRect(hwnd, &rect);
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, rect.right - rect.left, rect.bottom - rect.top);
        old = SelectObject(dc, bitmap);
        ReleaseDC(nullptr, screen);
        PrintWindow(hwnd, dc, 0);
    }
    ~PrintedWindow()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    PrintedWindow(const PrintedWindow&) = delete;
    PrintedWindow& operator=(const PrintedWindow&) = delete;
    COLORREF Pixel(int x, int y) const { return GetPixel(dc, x, y); }

private:
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};
