// Carets: one per thread, drawn by inverting its pixels in the owner's top-level surface and
// blinking on the platform clock from the owner thread's message loop.

#include "user/State.h"

#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/Time.h"

#include <algorithm>

using namespace vela::ui;

namespace {

constexpr UINT kDefaultBlinkTime = 530;
constexpr Pixel kInvert = 0x00FFFFFF; // the colour bits; alpha stays as it is
// Larger carets than this are refused rather than allocated.
constexpr int kMaxCaretSide = 4096;

// System-wide, as on Windows; guarded by the state lock.
UINT g_blinkTime = kDefaultBlinkTime;
std::uint64_t g_caretSerial = 0;

// The caret of the calling thread when it belongs to hwnd (or to any window when hwnd is null).
Caret* OwnCaretLocked(HWND hwnd)
{
    Caret& c = CurrentQueueLocked()->caret;
    if (!c.owner || (hwnd && hwnd != c.owner))
        return nullptr;
    return &c;
}

void XorLocked(Caret& c, Window& top)
{
    const bool drawing = !c.drawn.IsEmpty();
    if (drawing)
        GetBackend().WindowDrawing(top.handle, *top.surface, c.drawn.Bounds());
    Surface& s = *top.surface;
    c.drawn.ForEachRect([&](const RECT& r) {
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, s.Height()); ++y) {
            const int row = y - c.drawnOrigin.y;
            if (row < 0 || row >= c.height)
                continue;
            Pixel* line = s.Row(y);
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, s.Width()); ++x) {
                const int col = x - c.drawnOrigin.x;
                if (col >= 0 && col < c.width)
                    line[x] ^= c.shape[static_cast<std::size_t>(row) * c.width + col];
            }
        }
    });
    if (drawing) {
        ++GetState().screenGeneration;
        GetBackend().WindowPixelsChanged(TopLevelInfoLocked(top), c.drawn.Bounds());
        GetBackend().WindowDrawn(top.handle);
    }
}

void EraseLocked(Caret& c)
{
    if (c.drawnTop) {
        Window* top = FindWindowLocked(c.drawnTop);
        if (top && top->surface)
            XorLocked(c, *top);
    }
    c.drawnTop = nullptr;
    c.drawn.Clear();
}

void DrawLocked(Caret& c)
{
    Window* w = FindLiveWindowLocked(c.owner);
    if (!w || !IsVisibleLocked(*w) || c.width <= 0 || c.height <= 0)
        return;
    Window* top = FindWindowLocked(TopLevelOfLocked(*w));
    if (!top || !top->surface)
        return;
    // The caret lies where the client area shows: never over children or siblings above.
    Region vis = VisibleRegionLocked(*w, false, (w->style & WS_CLIPCHILDREN) != 0, true);
    const POINT client = ClientOriginOnScreenLocked(*w);
    const POINT topOrigin = WindowOriginOnScreenLocked(*top);
    const POINT origin{client.x - topOrigin.x + c.pos.x, client.y - topOrigin.y + c.pos.y};
    vis.IntersectRect(RECT{origin.x, origin.y, origin.x + c.width, origin.y + c.height});
    if (vis.IsEmpty())
        return;
    c.drawnTop = top->handle;
    c.drawn = std::move(vis);
    c.drawnOrigin = origin;
    XorLocked(c, *top);
}

// Puts on the screen what the caret's state asks for.
void SyncLocked(Caret& c)
{
    const bool wanted = c.owner && c.hideCount == 0 && c.phaseOn;
    if (!wanted)
        EraseLocked(c);
    else if (!c.drawnTop)
        DrawLocked(c);
}

// After the caret appears or moves it shows at once, and the blink starts over.
void RestartBlinkLocked(Caret& c)
{
    c.phaseOn = true;
    c.nextBlink = GetTickCount64() + g_blinkTime;
}

void ResetLocked(Caret& c)
{
    EraseLocked(c);
    c = Caret{};
}

} // namespace

namespace vela::ui {

void CaretTickLocked(ThreadQueue& q)
{
    Caret& c = q.caret;
    if (!c.owner || c.hideCount > 0)
        return;
    if (g_blinkTime == INFINITE) {
        if (!c.phaseOn) {
            c.phaseOn = true;
            SyncLocked(c);
        }
        return;
    }
    const ULONGLONG now = GetTickCount64();
    if (now < c.nextBlink)
        return;
    // However late, one blink per look, as timers do.
    c.phaseOn = !c.phaseOn;
    c.nextBlink = now + g_blinkTime;
    SyncLocked(c);
}

bool CaretDueLocked(const ThreadQueue& q, ULONGLONG& due)
{
    const Caret& c = q.caret;
    if (!c.owner || c.hideCount > 0)
        return false;
    if (g_blinkTime == INFINITE) {
        if (c.phaseOn)
            return false;
        due = 0;
        return true;
    }
    due = c.nextBlink;
    return true;
}

bool HideCaretForPaintLocked(ThreadQueue& q, HWND topLevel, std::uint64_t& serial)
{
    Caret& c = q.caret;
    if (!c.owner)
        return false;
    Window* w = FindWindowLocked(c.owner);
    if (c.drawnTop != topLevel && (!w || TopLevelOfLocked(*w) != topLevel))
        return false;
    ++c.hideCount;
    SyncLocked(c);
    serial = c.serial;
    return true;
}

void RestoreCaretAfterPaintLocked(ThreadQueue& q, std::uint64_t serial)
{
    Caret& c = q.caret;
    // The caret may have been destroyed or made anew while the window painted.
    if (!c.owner || c.serial != serial || c.hideCount == 0)
        return;
    --c.hideCount;
    SyncLocked(c);
}

bool LiftCaretForScrollLocked(ThreadQueue& q, HWND hwnd)
{
    Caret& c = q.caret;
    if (!c.owner || c.owner != hwnd)
        return false;
    ++c.hideCount;
    SyncLocked(c);
    return true;
}

void DropCaretAfterScrollLocked(ThreadQueue& q, const RECT& scrolled, int dx, int dy)
{
    Caret& c = q.caret;
    if (!c.owner || c.hideCount == 0)
        return;
    if (PtInRect(&scrolled, c.pos)) {
        c.pos.x += dx;
        c.pos.y += dy;
    }
    --c.hideCount;
    SyncLocked(c);
}

void DestroyCaretOfWindowLocked(HWND hwnd)
{
    Window* w = FindWindowLocked(hwnd);
    if (!w || !w->queue || w->queue->caret.owner != hwnd)
        return;
    ResetLocked(w->queue->caret);
}

void ForgetCaretPixelsLocked(HWND topLevel)
{
    for (auto& [id, q] : GetState().queues)
        if (q->caret.drawnTop == topLevel) {
            q->caret.drawnTop = nullptr;
            q->caret.drawn.Clear();
        }
}

} // namespace vela::ui

namespace {

// The XOR values of a bitmap caret: each bitmap pixel's colour combined with the screen.
bool ShapeFromBitmap(HBITMAP bitmap, std::vector<Pixel>& shape, int& width, int& height)
{
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > kMaxCaretSide ||
        bm.bmHeight > kMaxCaretSide)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<Pixel> bits(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
    if (GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), bits.data(), &info, DIB_RGB_COLORS) == 0)
        return false;
    for (auto& p : bits)
        p &= kInvert;
    shape = std::move(bits);
    width = bm.bmWidth;
    height = bm.bmHeight;
    return true;
}

} // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height)
{
    // (HBITMAP)1 asks for a grey caret: a halftone, every other pixel inverted.
    const bool grey = reinterpret_cast<ULONG_PTR>(bitmap) == 1;
    std::vector<Pixel> shape;
    if (bitmap && !grey) {
        if (!ShapeFromBitmap(bitmap, shape, width, height)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else {
        // Zero takes the width or height of a window border.
        width = width ? width : 1;
        height = height ? height : 1;
        if (width < 0 || height < 0 || width > kMaxCaretSide || height > kMaxCaretSide) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        shape.assign(static_cast<std::size_t>(width) * height, kInvert);
        if (grey)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((x + y) % 2)
                        shape[static_cast<std::size_t>(y) * width + x] = 0;
    }
    EnsureStarted();
    auto lock = LockState();
    Window* w = FindLiveWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A thread's caret lives in its own windows.
    if (w->threadId != CurrentThreadIdForUi()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Caret& c = CurrentQueueLocked()->caret;
    ResetLocked(c);
    c.owner = hwnd;
    c.width = width;
    c.height = height;
    c.shape = std::move(shape);
    c.serial = ++g_caretSerial;
    RestartBlinkLocked(c);
    return TRUE;
}

BOOL DestroyCaret()
{
    auto lock = LockState();
    Caret* c = OwnCaretLocked(nullptr);
    if (!c)
        return FALSE;
    ResetLocked(*c);
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    auto lock = LockState();
    Caret* c = OwnCaretLocked(hwnd);
    if (!c)
        return FALSE;
    if (c->hideCount > 0 && --c->hideCount == 0) {
        RestartBlinkLocked(*c);
        SyncLocked(*c);
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    auto lock = LockState();
    Caret* c = OwnCaretLocked(hwnd);
    if (!c)
        return FALSE;
    ++c->hideCount;
    SyncLocked(*c);
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    auto lock = LockState();
    Caret* c = OwnCaretLocked(nullptr);
    if (!c)
        return FALSE;
    if (c->pos.x == x && c->pos.y == y)
        return TRUE;
    EraseLocked(*c);
    c->pos = POINT{x, y};
    RestartBlinkLocked(*c);
    SyncLocked(*c);
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    auto lock = LockState();
    Caret* c = OwnCaretLocked(nullptr);
    *point = c ? c->pos : POINT{0, 0};
    return TRUE;
}

BOOL SetCaretBlinkTime(UINT milliseconds)
{
    if (milliseconds == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    EnsureStarted();
    auto lock = LockState();
    g_blinkTime = milliseconds;
    const ULONGLONG now = GetTickCount64();
    // Every thread's caret takes the new pace from now on.
    for (auto& [id, q] : GetState().queues)
        if (q->caret.owner) {
            q->caret.nextBlink = milliseconds == INFINITE ? now : now + milliseconds;
            WakeQueueLocked(*q);
        }
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    auto lock = LockState();
    return g_blinkTime;
}
