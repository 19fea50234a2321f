/*
 * Connects window handles to Control objects and supplies the behaviour and drawing helpers that
 * controls share. DispatchToControl creates the object at WM_NCCREATE, finds it again for later
 * messages, runs its Handle, and frees it once WM_NCDESTROY has been seen and no message of that
 * window is still being handled. Messages that reach Control::Handle and are not dealt with there
 * go on to DefWindowProcW. The table of objects is guarded by one lock, which is released while
 * Handle runs.
 */
#include "controls/Control.h"

#include "controls/ScrollBars.h"

#include <mutex>
#include <unordered_map>

namespace vela::ui::controls {

namespace {

struct Entry {
    // Owned by the table entry; DispatchToControl deletes it.
    Control* control = nullptr;
    int depth = 0;      // messages of this window being handled, nested
    bool dead = false;  // WM_NCDESTROY seen: free when depth returns to 0
};

std::mutex& MapLock()
{
    static std::mutex m;
    return m;
}

// Guarded by MapLock().
std::unordered_map<HWND, Entry>& Map()
{
    static std::unordered_map<HWND, Entry> map;
    return map;
}

} // namespace

LRESULT DispatchToControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Control* (*make)(HWND))
{
    Control* control = nullptr;
    {
        std::lock_guard lock(MapLock());
        auto it = Map().find(hwnd);
        if (it == Map().end() && message == WM_NCCREATE) {
            Entry e;
            e.control = make(hwnd);
            it = Map().emplace(hwnd, e).first;
        }
        if (it == Map().end() || it->second.dead)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        ++it->second.depth;
        control = it->second.control;
        if (message == WM_NCDESTROY)
            it->second.dead = true;
    }
    // Runs without the lock, because handlers send messages that come back into this function, and
    // one thread cannot lock a std::mutex twice.
    const LRESULT result = control->Handle(message, wParam, lParam);
    Control* toFree = nullptr;
    {
        std::lock_guard lock(MapLock());
        // Looked up again, since windows created meanwhile may have rehashed the map and made the
        // old iterator invalid.
        auto it = Map().find(hwnd);
        // Suppose a control handles a key at depth 1 and its parent destroys it from a
        // notification. WM_NCDESTROY runs at depth 2 and marks the entry dead, but the return to
        // depth 1 keeps the object; it is freed when the key message ends and depth reaches 0.
        if (it != Map().end() && --it->second.depth == 0 && it->second.dead) {
            toFree = it->second.control;
            Map().erase(it);
        }
    }
    delete toFree;
    return result;
}

// A window past WM_NCDESTROY counts as gone even while its object still exists. The pointer stays
// owned by the table, so callers must not delete it.
Control* FindControl(HWND hwnd)
{
    std::lock_guard lock(MapLock());
    auto it = Map().find(hwnd);
    return it == Map().end() || it->second.dead ? nullptr : it->second.control;
}

bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT style, LPCWSTR cursor, int background)
{
    WNDCLASSW wc{};
    // CS_GLOBALCLASS lets other modules of the process create windows of this class.
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, cursor ? cursor : IDC_ARROW);
    // A class brush may be a system colour index plus one, so that index 0 differs from no brush;
    // COLOR_WINDOW, which is 5, is passed as 6. A negative background leaves the filling to the
    // control.
    wc.hbrBackground = background >= 0 ? reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(background + 1)) : nullptr;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

LRESULT Control::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_ENABLE:
        Redraw();
        return 0;
    // The scroll bars of controls with WS_HSCROLL/WS_VSCROLL; a quick second press on an arrow
    // comes as a double click and scrolls again.
    case WM_NCPAINT:
        // The default frame comes first, or it would paint over the scroll bars drawn next.
        Default(message, wParam, lParam);
        PaintWindowScrollBars(hwnd_);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL)) {
            TrackWindowScrollBar(hwnd_, static_cast<LRESULT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        return Default(message, wParam, lParam);
    default:
        return Default(message, wParam, lParam);
    }
}

LRESULT Control::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

DWORD Control::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }
HWND Control::Parent() const { return GetParent(hwnd_); }
int Control::Id() const { return GetDlgCtrlID(hwnd_); }
bool Control::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
bool Control::Focused() const { return GetFocus() == hwnd_; }

std::wstring Control::Text() const
{
    const int length = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

RECT Control::ClientRect() const
{
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
}

// SendMessageW returns only after the parent has handled the command, and that handler may destroy
// this window, so a caller cannot assume that hwnd_ is still valid afterwards.
void Control::NotifyCommand(WORD code)
{
    if (HWND parent = Parent())
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id()), code), reinterpret_cast<LPARAM>(hwnd_));
}

// header may be the first member of a larger notification structure, whose address the parent then
// receives. The result is the parent's answer, or 0 without a parent.
LRESULT Control::Notify(NMHDR& header, UINT code)
{
    header.hwndFrom = hwnd_;
    header.idFrom = static_cast<UINT_PTR>(Id());
    header.code = code;
    HWND parent = Parent();
    return parent ? SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

LRESULT Control::NotifySimple(UINT code)
{
    NMHDR header{};
    return Notify(header, code);
}

HFONT Control::Font() const
{
    return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HBRUSH Control::ParentColors(HDC dc, UINT ctlColorMessage)
{
    const bool window = ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX;
    // The defaults go in before the parent is asked, so that it can replace them. Grey text for a
    // disabled control is set again afterwards and wins over the parent's colour. The caller must
    // not delete the returned brush, which belongs to the parent or the system.
    SetTextColor(dc, GetSysColor(Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
    HBRUSH brush = nullptr;
    if (HWND parent = Parent())
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
    if (!brush)
        brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
    if (!Enabled())
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return brush;
}

void Control::Redraw(bool erase)
{
    InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE);
}

PaintScope::PaintScope(HWND hwnd, HFONT font) : hwnd_(hwnd)
{
    BeginPaint(hwnd, &ps_);
    if (ps_.hdc)
        oldFont_ = SelectObject(ps_.hdc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
}

PaintScope::~PaintScope()
{
    // The old font goes back while the dc is still valid; EndPaint releases it.
    if (ps_.hdc && oldFont_)
        SelectObject(ps_.hdc, oldFont_);
    EndPaint(hwnd_, &ps_);
}

int MeasureText(HFONT font, const std::wstring& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

int FontHeight(HFONT font)
{
    // GDI handles are never reused, so a font's height can be remembered by its handle.
    static std::mutex cacheLock;
    static std::unordered_map<HFONT, int> cache; // guarded by cacheLock
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    {
        std::lock_guard lock(cacheLock);
        if (auto it = cache.find(font); it != cache.end())
            return it->second;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    const int height = tm.tmHeight > 0 ? tm.tmHeight : 13;
    // The fallback of 13 is not remembered, so a later call measures again.
    if (tm.tmHeight > 0) {
        std::lock_guard lock(cacheLock);
        cache[font] = height;
    }
    return height;
}

// ETO_OPAQUE without text fills the rectangle with the background colour, so no brush has to be
// created.
void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF color)
{
    // An empty rectangle would otherwise put strips outside itself. As right and bottom are
    // exclusive, the strips at those edges start one pixel before them.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

// rect is a copy, because DrawText may write to its rectangle, as it does with DT_CALCRECT.
void DrawTextIn(HDC dc, const std::wstring& text, RECT rect, UINT format, COLORREF color)
{
    const COLORREF oldColor = SetTextColor(dc, color);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
}

} // namespace vela::ui::controls
