/*
 * Holds one splash window and what it shows in a single shared state, and paints from that.
 * Setting the text or the progress changes the state and invalidates only the part concerned; the
 * refresh that follows forces the paint at once and then calls the registered callback. A picture
 * has to be set before the window can be shown, since it decides the window's size. Text and
 * progress set earlier are kept for the first paint, while closing frees the bitmaps and the font,
 * so a later show needs the picture again.
 */
#include "splash/Splash.h"

#include "win/FontLibrary.h"
#include "win/Gdi.h"
#include "win/System.h"
#include "win/User.h"
#include "win/Utf.h"

#include <algorithm>
#include <string>

namespace {

// The picture's layout: the step text sits in the band above the progress field, which runs
// along the bottom with margins of a twelfth of the width.
constexpr int kFieldBottomGap = 35;
constexpr int kFieldHeight = 14;
// With a picture 300 high the field runs from 251 to 265 and the text band from 211 to 247.
constexpr int kTextHeight = 40;
constexpr COLORREF kTextColor = RGB(0xC3, 0xCD, 0xDA);
constexpr COLORREF kBarColor = RGB(0x2F, 0x80, 0xED);
// Paints what the picture leaves uncovered; the unfilled part of the bar just shows the picture.
constexpr COLORREF kFieldColor = RGB(0x16, 0x1C, 0x25);

// Owns its bitmaps and font, which are copies or made here, until CloseSplash or a replacement
// frees them.
struct SplashState {
    SplashMessageCallbackFunc callback = nullptr;
    HBITMAP picture = nullptr;
    SIZE pictureSize{};
    POINT pictureOffset{};
    HBITMAP pieces[3] = {};  // left, middle, right
    HWND window = nullptr;
    HFONT font = nullptr;
    std::wstring text;
    // The text waits for the fonts, which a thread of the start reads meanwhile: until they are
    // ready the picture and the bar show without it, and the next step shows the text of then.
    bool textWaiting = false;
    int progress = 0;
};

SplashState& State()
{
    static SplashState state;
    return state;
}

// Gives back a copy the caller must release, or null for a null, unreadable or empty source. The
// size is written only on success, with a top-down bitmap's negative height made positive, so -300
// becomes 300.
HBITMAP CopyBitmap(HBITMAP source, SIZE* size)
{
    if (source == nullptr)
        return nullptr;
    BITMAP info{};
    if (GetObject(source, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight == 0)
        return nullptr;
    HBITMAP copy = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, 0));
    if (copy != nullptr && size != nullptr)
        *size = SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
    return copy;
}

void Release(HBITMAP& bitmap)
{
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    bitmap = nullptr;
}

// A picture 480 wide gives margins of 40 and a field from 40 to 440.
RECT FieldRect(const SplashState& state)
{
    const int width = state.pictureSize.cx;
    const int height = state.pictureSize.cy;
    const int margin = width / 12;
    return RECT{margin, height - kFieldBottomGap - kFieldHeight, width - margin, height - kFieldBottomGap};
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (bitmap == nullptr || GetObject(bitmap, sizeof(info), &info) == 0)
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

void DrawPiece(HDC target, HDC source, HBITMAP piece, int x, int y, int width, int height)
{
    const SIZE size = BitmapSize(piece);
    if (size.cx <= 0 || width <= 0)
        return;
    HGDIOBJ old = SelectObject(source, piece);
    StretchBlt(target, x, y, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
    SelectObject(source, old);
}

void DrawProgress(HDC dc, const SplashState& state)
{
    const RECT field = FieldRect(state);
    const int inner = field.right - field.left;
    // Multiplied before dividing to keep the fraction: 400 pixels at 35 percent fill 140.
    const int filled = inner * std::clamp(state.progress, 0, 100) / 100;
    if (filled <= 0)
        return;
    const int height = field.bottom - field.top;
    if (state.pieces[0] == nullptr || state.pieces[1] == nullptr || state.pieces[2] == nullptr) {
        RECT bar{field.left, field.top + 2, field.left + filled, field.bottom - 2};
        HBRUSH brush = CreateSolidBrush(kBarColor);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
        return;
    }
    HDC source = CreateCompatibleDC(dc);
    // The end pieces shrink when the bar is short: ends 8 wide in a fill of 10 become 5 and 5 with
    // no middle, while a fill of 140 leaves 124 for it.
    const int leftWidth = std::min(BitmapSize(state.pieces[0]).cx, filled / 2);
    const int rightWidth = std::min(BitmapSize(state.pieces[2]).cx, filled - leftWidth);
    DrawPiece(dc, source, state.pieces[0], field.left, field.top, leftWidth, height);
    DrawPiece(dc, source, state.pieces[1], field.left + leftWidth, field.top, filled - leftWidth - rightWidth, height);
    DrawPiece(dc, source, state.pieces[2], field.left + filled - rightWidth, field.top, rightWidth, height);
    DeleteDC(source);
}

// The band the step text is drawn in, above the progress field.
RECT TextRect(const SplashState& state)
{
    const RECT field = FieldRect(state);
    return RECT{field.left, field.top - kTextHeight, field.right, field.top - 4};
}

// Only what lies in the paint's rectangle is drawn: a step repaints its text band or its field,
// and the picture's other pixels are left as they are.
void Paint(HWND hwnd)
{
    SplashState& state = State();
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT area{};
    if (!IntersectRect(&area, &client, &paint.rcPaint)) {
        EndPaint(hwnd, &paint);
        return;
    }
    const RECT pictureRect{state.pictureOffset.x, state.pictureOffset.y, state.pictureOffset.x + state.pictureSize.cx,
                           state.pictureOffset.y + state.pictureSize.cy};
    RECT shown{};
    // The background shows only where the picture does not cover.
    if (state.picture == nullptr || !IntersectRect(&shown, &pictureRect, &area) || !EqualRect(&shown, &area)) {
        HBRUSH background = CreateSolidBrush(kFieldColor);
        FillRect(dc, &area, background);
        DeleteObject(background);
    }
    if (state.picture != nullptr && IntersectRect(&shown, &pictureRect, &area)) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, state.picture);
        // The source position is taken relative to the picture: at offset 10, a paint starting at
        // 50 copies from column 40.
        BitBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, source,
               shown.left - pictureRect.left, shown.top - pictureRect.top, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    // Bar and text come after the picture, whose fresh pixels have wiped the earlier ones.
    const RECT field = FieldRect(state);
    if (IntersectRect(&shown, &field, &area))
        DrawProgress(dc, state);
    RECT textRect = TextRect(state);
    if (IntersectRect(&shown, &textRect, &area)) {
        // Remembered for Refresh, which repaints this band once the fonts are ready.
        state.textWaiting = FontLibraryLoading();
        if (!state.textWaiting) {
            HGDIOBJ oldFont = state.font != nullptr ? SelectObject(dc, state.font) : nullptr;
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, kTextColor);
            DrawText(dc, state.text.c_str(), static_cast<int>(state.text.size()), &textRect,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
            if (oldFont != nullptr)
                SelectObject(dc, oldFont);
        }
    }
    EndPaint(hwnd, &paint);
}

LRESULT SplashProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    // Claims the background as erased, which avoids flicker; Paint covers the whole area itself.
    case WM_ERASEBKGND:
        return 1;
    // Covers a window destroyed by other means than CloseSplash, so later calls do not use a dead
    // handle.
    case WM_NCDESTROY:
        if (State().window == hwnd)
            State().window = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* SplashClass()
{
    // Registered once on first use; a failure is remembered too and keeps ShowSplash at -1.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &SplashProc;
        wc.lpszClassName = L"VelaSplash";
        wc.hCursor = LoadCursorW(nullptr, IDC_WAIT);
        return RegisterClassW(&wc) != 0;
    }();
    return registered ? L"VelaSplash" : nullptr;
}

// Shown at once, as the start has no message loop yet; `changed` null repaints the whole splash.
void Refresh(const RECT* changed = nullptr)
{
    SplashState& state = State();
    if (state.window == nullptr)
        return;
    InvalidateRect(state.window, changed, FALSE);
    // A progress step invalidates only its field, so the band is added here once the fonts are in;
    // both then go into one paint.
    if (state.textWaiting && !FontLibraryLoading()) {
        const RECT band = TextRect(state);
        InvalidateRect(state.window, &band, FALSE);
    }
    // Sends WM_PAINT straight to SplashProc, so the callback below runs after the new pixels are
    // drawn.
    UpdateWindow(state.window);
    if (state.callback != nullptr)
        state.callback();
}

} // namespace

void RegisterMessageCallback(SplashMessageCallbackFunc callback)
{
    State().callback = callback;
}

int SetSplashLogBmp(HBITMAP bitmap, int x, int y)
{
    SplashState& state = State();
    SIZE size{};
    // Copied before the old picture is released, so a bad bitmap leaves the earlier one in place.
    // An open window keeps its size.
    HBITMAP copy = CopyBitmap(bitmap, &size);
    if (copy == nullptr)
        return -1;
    Release(state.picture);
    state.picture = copy;
    state.pictureSize = size;
    state.pictureOffset = POINT{x, y};
    return 0;
}

int SetSplashProgressBmp(HBITMAP left, HBITMAP middle, HBITMAP right)
{
    SplashState& state = State();
    HBITMAP copies[3] = {CopyBitmap(left, nullptr), CopyBitmap(middle, nullptr), CopyBitmap(right, nullptr)};
    // All or nothing: one missing piece drops the other copies and the earlier pieces too, and the
    // bar is drawn flat.
    const bool complete = copies[0] != nullptr && copies[1] != nullptr && copies[2] != nullptr;
    for (int i = 0; i < 3; ++i) {
        Release(state.pieces[i]);
        state.pieces[i] = complete ? copies[i] : nullptr;
        if (!complete)
            Release(copies[i]);
    }
    return complete ? 0 : -1;
}

int ShowSplash()
{
    SplashState& state = State();
    if (state.picture == nullptr || SplashClass() == nullptr)
        return -1;
    if (state.window == nullptr) {
        RECT work{};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
            work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // The offset adds room on the left and top only: 480 wide at offset 10 makes a window of
        // 490.
        const int width = state.pictureSize.cx + state.pictureOffset.x;
        const int height = state.pictureSize.cy + state.pictureOffset.y;
        // work.left counts because the work area need not start at zero; 490 in a work area of
        // 1920 from 0 gives 715.
        const int x = work.left + (work.right - work.left - width) / 2;
        const int y = work.top + (work.bottom - work.top - height) / 2;
        state.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, SplashClass(), L"Splash", WS_POPUP, x, y,
                                       width, height, nullptr, nullptr, nullptr, nullptr);
        if (state.window == nullptr)
            return -1;
        if (state.font == nullptr) {
            const LOGFONTW font = SplashTextFont();
            state.font = CreateFontIndirect(&font);
        }
    }
    ShowWindow(state.window, SW_SHOWNOACTIVATE);
    Refresh();
    return 0;
}

void CloseSplash()
{
    SplashState& state = State();
    // The window goes first, so no paint can reach the picture or font once they are deleted. The
    // callback stays registered.
    if (state.window != nullptr)
        DestroyWindow(state.window);
    state.window = nullptr;
    Release(state.picture);
    for (HBITMAP& piece : state.pieces)
        Release(piece);
    if (state.font != nullptr)
        DeleteObject(state.font);
    state.font = nullptr;
    state.text.clear();
    state.textWaiting = false;
    state.progress = 0;
}

void SetSplashText(const char* text)
{
    SplashState& state = State();
    state.text = text != nullptr ? Utf8ToWide(text) : std::wstring();
    const RECT band = TextRect(state);
    Refresh(&band);
}

void SetSplashProgress(int percent)
{
    SplashState& state = State();
    // Negative steps count as 0 and the sum is capped: 90 plus 25 gives 100.
    state.progress = std::clamp(state.progress + std::max(percent, 0), 0, 100);
    const RECT field = FieldRect(state);
    Refresh(&field);
}

LOGFONTW SplashTextFont()
{
    LOGFONTW font{};
    // Negative asks for a character height of 14 rather than a cell height.
    font.lfHeight = -14;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    wcscpy(font.lfFaceName, L"MS Shell Dlg");
    return font;
}

HWND GetSplashWindow()
{
    return State().window;
}

// Points into the state's own string, so it holds only until the next SetSplashText or
// CloseSplash.
const wchar_t* GetSplashText()
{
    return State().text.c_str();
}

int GetSplashProgress()
{
    return State().progress;
}
