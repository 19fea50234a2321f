/*
 * Covers the virtual screen with a snapshot of the desktop and drains its colour step by step.
 * StartFade takes the snapshot, creates the window and starts a timer; each tick up to 100 percent
 * builds a new picture from the untouched snapshot and asks for a repaint, which copies it one to
 * one. FadePixels does the arithmetic on the raw pixels of the bitmap that MakeFadedPicture
 * creates. The window object owns both bitmaps and frees them after its window is gone.
 */
#include "FadeWnd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr UINT_PTR kFadeTimer = 1;
constexpr UINT kFadeStepMs = 500;
constexpr int kStepPercent = 10;

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, std::abs(info.bmHeight)};
}

} // namespace

void FadePixels(std::uint8_t* pixels, std::size_t count, int percentage)
{
    if (!pixels)
        return;
    // Every output is a function of the pixel's grey and the channel alone: one table per step,
    // filled with the very formula, so that the table gives exactly what the formula gives.
    const double c = percentage / 100.0;
    // Indexed by grey x 256 + channel. With percentage 50, grey 100 and channel 200 the entry is
    // trunc(50 + 100) = 150; the clamp matters only for percentages outside 0 to 100.
    std::vector<std::uint8_t> blend(256 * 256);
    for (int grey = 0; grey < 256; ++grey)
        for (int x = 0; x < 256; ++x) {
            const double value = std::trunc(grey * c + x * (1 - c));
            blend[static_cast<std::size_t>(grey) * 256 + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
        }
    std::array<std::uint16_t, 766> third{};
    for (int sum = 0; sum < 766; ++sum)
        third[static_cast<std::size_t>(sum)] = static_cast<std::uint16_t>(sum / 3);
    // A pixel at a time as one word: one load and one store.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t word;
        std::memcpy(&word, pixels + i * 4, 4);
        const std::uint32_t b = word & 0xFF;
        const std::uint32_t g = word >> 8 & 0xFF;
        const std::uint32_t r = word >> 16 & 0xFF;
        const std::uint8_t* row = &blend[static_cast<std::size_t>(third[b + g + r]) * 256];
        // Blue 30, green 60 and red 210 sum to 300, so grey is 100 and at 50 percent they become
        // 65, 80 and 155.
        word = row[b] | static_cast<std::uint32_t>(row[g]) << 8 | static_cast<std::uint32_t>(row[r]) << 16;
        std::memcpy(pixels + i * 4, &word, 4);
    }
}

HBITMAP MakeFadedPicture(HBITMAP snapshot, int percentage)
{
    const SIZE size = BitmapSize(snapshot);
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    HDC source = ::CreateCompatibleDC(nullptr);
    HDC target = ::CreateCompatibleDC(nullptr);
    if (!source || !target) {
        if (source)
            ::DeleteDC(source);
        if (target)
            ::DeleteDC(target);
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Rows of 32-bit pixels have no padding, so the bits are one run of width x height pixels that
    // FadePixels can walk without regard to rows. The caller owns the returned bitmap.
    HBITMAP picture = ::CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (picture && bits) {
        HGDIOBJ oldSource = ::SelectObject(source, snapshot);
        HGDIOBJ oldTarget = ::SelectObject(target, picture);
        ::BitBlt(target, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
        FadePixels(static_cast<std::uint8_t*>(bits), static_cast<std::size_t>(size.cx) * size.cy, percentage);
        ::SelectObject(source, oldSource);
        ::SelectObject(target, oldTarget);
    } else if (picture) {
        ::DeleteObject(picture);
        picture = nullptr;
    }
    ::DeleteDC(source);
    ::DeleteDC(target);
    return picture;
}

BEGIN_MESSAGE_MAP(CFadeWnd, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFadeWnd::CFadeWnd() = default;

CFadeWnd::~CFadeWnd()
{
    // The window goes first, while this class's handlers still exist and before the bitmaps that
    // OnPaint draws from are deleted.
    if (m_hWnd)
        DestroyWindow();
    if (snapshot)
        ::DeleteObject(snapshot);
    if (fadedPicture)
        ::DeleteObject(fadedPicture);
}

BOOL CFadeWnd::StartFade()
{
    // The origin is negative when a monitor lies left of or above the primary one, so it has to be
    // carried into both the capture and the window position.
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const CRect screen(left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN));

    // Taken before the window shows, so that the picture is the desktop and not the window.
    HBITMAP taken = nullptr;
    if (!screen.IsRectEmpty()) {
        HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
        HDC memory = display ? ::CreateCompatibleDC(display) : nullptr;
        taken = memory ? ::CreateCompatibleBitmap(display, screen.Width(), screen.Height()) : nullptr;
        if (taken) {
            HGDIOBJ old = ::SelectObject(memory, taken);
            ::BitBlt(memory, 0, 0, screen.Width(), screen.Height(), display, screen.left, screen.top, SRCCOPY);
            ::SelectObject(memory, old);
        }
        if (memory)
            ::DeleteDC(memory);
        if (display)
            ::DeleteDC(display);
    }

    const CString windowClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS, nullptr,
                                                    nullptr, nullptr);
    // A picture behind the dialog that asked for it: it never takes the keyboard from that
    // dialog, and the desktop does not list it as a window of its own.
    if (!CreateEx(WS_EX_NOACTIVATE, windowClass, L"", WS_POPUP | WS_VISIBLE, screen, nullptr, 0)) {
        if (taken)
            ::DeleteObject(taken);
        return FALSE;
    }
    // Ownership passes to the member only once the window exists; a failed capture leaves it null
    // and the window then paints nothing.
    snapshot = taken;
    SetTimer(kFadeTimer, kFadeStepMs, nullptr);
    return TRUE;
}

void CFadeWnd::OnTimer(UINT_PTR id)
{
    if (id != kFadeTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // Ticks give 10, 20 and so on up to 100; the eleventh reaches 110, stops the timer and leaves
    // the fully grey picture in place.
    percentage += kStepPercent;
    if (percentage > 100) {
        KillTimer(kFadeTimer);
        return;
    }
    if (fadedPicture)
        ::DeleteObject(fadedPicture);
    // Made from the snapshot each time, since greying the previous result again would compound the
    // steps. A null result makes OnPaint fall back to the snapshot.
    fadedPicture = MakeFadedPicture(snapshot, percentage);
    Invalidate(TRUE);
    CWnd::OnTimer(id);
}

void CFadeWnd::OnPaint()
{
    // Constructed before any early return: BeginPaint validates the window, without which WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    // Until the first step the untouched snapshot stands in: never an empty screen.
    HBITMAP picture = fadedPicture ? fadedPicture : snapshot;
    if (!picture)
        return;
    CRect client;
    GetClientRect(&client);
    HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
    if (!memory)
        return;
    HGDIOBJ old = ::SelectObject(memory, picture);
    ::BitBlt(dc.GetSafeHdc(), 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

// Claims the erase as done, so that no background flashes between two pictures.
BOOL CFadeWnd::OnEraseBkgnd(CDC*) { return TRUE; }
