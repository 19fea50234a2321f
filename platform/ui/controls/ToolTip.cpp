// "tooltips_class32": a pop-up that shows a tool's text after the mouse rests on it. The mouse
// reaches it through TTM_RELAYEVENT or, for TTF_SUBCLASS tools, by watching the tool's window.
// Delays run on the platform clock through window timers.

#include "controls/Control.h"
#include "win/ToolTipTools.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vela::ui::controls {

namespace {

// These ids name the window's timers. Pop() kills both the show and the pop timer, so a tip that
// is hidden or cancelled leaves neither one pending.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kReshowTimer = 3;
constexpr int kMargin = 3;

// Windows whose procedure was replaced for TTF_SUBCLASS tools: the original procedure and the
// tool tips watching the window.
struct Watched {
    WNDPROC original = nullptr;
    std::vector<HWND> tips;
};

// Guards WatchedWindows(). The mutex is not recursive, so it must not be held while a message is
// sent: the receiver may come back into Watch() or Unwatch() on the same thread.
std::mutex& WatchLock()
{
    static std::mutex m;
    return m;
}

// Guarded by WatchLock().
std::map<HWND, Watched>& WatchedWindows()
{
    static std::map<HWND, Watched> map;
    return map;
}

// Stands in for the procedure of a watched window: it relays mouse messages to the tips, then lets
// the original procedure handle the message as before. With no entry left for the window it falls
// back to DefWindowProcW.
LRESULT WatchedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC original = nullptr;
    std::vector<HWND> tips;
    {
        // Procedure and tips are copied out so that the lock is released before anything is sent.
        // The copies also let WM_NCDESTROY, the last message a window gets, erase the entry and
        // still reach the original procedure.
        std::lock_guard lock(WatchLock());
        auto it = WatchedWindows().find(hwnd);
        if (it != WatchedWindows().end()) {
            original = it->second.original;
            tips = it->second.tips;
            if (message == WM_NCDESTROY)
                WatchedWindows().erase(it);
        }
    }
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
        MSG msg{hwnd, message, wParam, lParam, 0, {}};
        // The list is a copy, so a tip in it may have been destroyed since, for instance while an
        // earlier tip handled the message.
        for (HWND tip : tips)
            if (IsWindow(tip))
                SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    return original ? CallWindowProcW(original, hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

// Replaces a window's procedure once, however many tips or tools ask for it. Doing it twice would
// store WatchedProc as its own original and make it call itself without end. A tip already listed
// is not added again, so it gets one relay per message.
void Watch(HWND window, HWND tip)
{
    std::lock_guard lock(WatchLock());
    auto& entry = WatchedWindows()[window];
    if (!entry.original) {
        entry.original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchedProc));
    }
    if (std::find(entry.tips.begin(), entry.tips.end(), tip) == entry.tips.end())
        entry.tips.push_back(tip);
}

// Takes a destroyed tip out of the lists but leaves the replaced procedures and their entries in
// place, because an entry holds the original procedure that WatchedProc still has to call. The
// entry goes when its window does.
void Unwatch(HWND tip)
{
    std::lock_guard lock(WatchLock());
    for (auto& [hwnd, entry] : WatchedWindows())
        entry.tips.erase(std::remove(entry.tips.begin(), entry.tips.end(), tip), entry.tips.end());
}

// The tip window itself. Relay() turns mouse messages into a current tool and starts the show
// timer; OnTimer() calls Show(), which fetches the text, sizes and places the window and starts
// the pop timer; Pop() hides it. The methods share current_, an index into tools_ that stays set
// while the tip is hidden, so the pointer resting on one tool does not bring its tip up again.
class ToolTip : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // The tip lets the mouse through to the window below, so a tip lying under the pointer
        // does not cut the tool off from its mouse messages.
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_DESTROY:
            Unwatch(hwnd_);
            return 0;
        // WM_PAINT fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc()) {
                const RECT c = ClientRect();
                FillSolid(paint.dc(), c, back_);
                FrameSolid(paint.dc(), c, GetSysColor(COLOR_INFOTEXT));
                RECT text = c;
                InflateRect(&text, -kMargin, -kMargin / 2);
                // Draws the text Show() stored, so a repaint does not ask the tool's owner for it
                // again.
                DrawTextIn(paint.dc(), shownText_, text, Format(), textColor_);
            }
            return 0;
        }
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case TTM_ACTIVATE:
            active_ = wParam != 0;
            if (!active_)
                Pop();
            return 0;
        case TTM_ADDTOOLW: {
            auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
            if (!ti || ti->cbSize < offsetof(TTTOOLINFOW, lParam))
                return FALSE;
            Tool tool;
            Apply(tool, *ti, true);
            tools_.push_back(tool);
            if (tool.flags & TTF_SUBCLASS) {
                // With TTF_IDISHWND the id is itself the window to watch; otherwise the tool is an
                // area of hwnd.
                HWND window = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
                if (window && IsWindow(window))
                    Watch(window, hwnd_);
            }
            return TRUE;
        }
        case TTM_DELTOOLW: {
            auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
            if (!ti)
                return 0;
            const int index = Find(ti->hwnd, ti->uId);
            if (index >= 0) {
                // Pop() comes before the erase because its TTN_POP reads the tool through
                // current_.
                if (index == current_)
                    Pop();
                tools_.erase(tools_.begin() + index);
                // Erasing moves the later tools down by one (after erasing 1, the old 2 is 1), so
                // a kept index could name the wrong tool. With -1 a show timer still pending does
                // nothing, and the next mouse move finds the tool afresh.
                current_ = -1;
            }
            return 0;
        }
        case TTM_UPDATETIPTEXTW:
        case TTM_NEWTOOLRECTW:
        case TTM_SETTOOLINFOW: {
            auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
            if (!ti)
                return 0;
            const int index = Find(ti->hwnd, ti->uId);
            if (index < 0)
                return 0;
            Tool& tool = tools_[static_cast<std::size_t>(index)];
            if (message == TTM_UPDATETIPTEXTW) {
                SetToolText(tool, ti->lpszText);
            } else if (message == TTM_NEWTOOLRECTW) {
                tool.rect = ti->rect;
            } else {
                Apply(tool, *ti, true);
            }
            // A tip on screen is measured and placed anew for its changed tool. emptied_ covers
            // the tip hidden for want of text; one that timed out stays hidden.
            if (index == current_ && (IsWindowVisible(hwnd_) || emptied_))
                Show();
            return 0;
        }
        case TTM_ENUMTOOLSW: {
            auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
            if (!ti || wParam >= tools_.size())
                return FALSE;
            const Tool& tool = tools_[wParam];
            ti->uFlags = tool.flags;
            ti->hwnd = tool.hwnd;
            ti->uId = tool.id;
            ti->rect = tool.rect;
            ti->lParam = tool.param;
            // The caller's buffer must hold 80 characters, terminator included.
            // LPSTR_TEXTCALLBACKW is a marker and not a buffer, so nothing is written through it.
            if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW)
                CopyOut(tool.callback ? std::wstring() : tool.text, ti->lpszText, 80);
            return TRUE;
        }
        case TTM_GETTOOLINFOW: {
            auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
            if (!ti)
                return FALSE;
            const int index = Find(ti->hwnd, ti->uId);
            if (index < 0)
                return FALSE;
            const Tool& tool = tools_[static_cast<std::size_t>(index)];
            ti->uFlags = tool.flags;
            ti->rect = tool.rect;
            ti->lParam = tool.param;
            if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW)
                CopyOut(tool.text, ti->lpszText, 80);
            return TRUE;
        }
        case TTM_GETTEXTW: {
            auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
            if (!ti || !ti->lpszText)
                return 0;
            const int index = Find(ti->hwnd, ti->uId);
            // wParam is the room in the buffer in characters, with 0 taken as 80. An unknown tool
            // yields an empty string.
            CopyOut(index >= 0 ? tools_[static_cast<std::size_t>(index)].text : std::wstring(), ti->lpszText,
                wParam ? static_cast<std::size_t>(wParam) : 80);
            return 0;
        }
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(tools_.size());
        case TTM_SETDELAYTIME: {
            // The time is a signed 16-bit count of milliseconds, so 32767 is the longest; a
            // negative value brings back the default.
            const int value = static_cast<SHORT>(LOWORD(lParam));
            switch (wParam) {
            case TTDT_AUTOMATIC:
                // The other two delays follow from the initial one: 1000 gives 10000 for autopop
                // and 200 for reshow, and the default 500 gives 5000 and 100.
                initial_ = value < 0 ? 500 : value;
                autoPop_ = initial_ * 10;
                reshow_ = initial_ / 5;
                break;
            case TTDT_INITIAL: initial_ = value < 0 ? 500 : value; break;
            case TTDT_AUTOPOP: autoPop_ = value < 0 ? 5000 : value; break;
            case TTDT_RESHOW: reshow_ = value < 0 ? 100 : value; break;
            default: break;
            }
            return 0;
        }
        case TTM_GETDELAYTIME:
            switch (wParam) {
            case TTDT_INITIAL: return initial_;
            case TTDT_AUTOPOP: return autoPop_;
            case TTDT_RESHOW: return reshow_;
            default: return initial_;
            }
        case TTM_RELAYEVENT: {
            auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg)
                Relay(*msg);
            return 0;
        }
        case TTM_POP:
            Pop();
            return 0;
        case TTM_POPUP:
            if (current_ >= 0)
                Show();
            return 0;
        case TTM_UPDATE:
            if (IsWindowVisible(hwnd_))
                Show();
            return 0;
        case TTM_SETMAXTIPWIDTH: {
            const int old = maxWidth_;
            maxWidth_ = static_cast<int>(lParam);
            return old;
        }
        case TTM_GETMAXTIPWIDTH:
            return maxWidth_;
        case TTM_SETTIPBKCOLOR:
            back_ = static_cast<COLORREF>(wParam);
            Redraw(false);
            return 0;
        case TTM_SETTIPTEXTCOLOR:
            textColor_ = static_cast<COLORREF>(wParam);
            Redraw(false);
            return 0;
        case TTM_GETTIPBKCOLOR:
            return static_cast<LRESULT>(back_);
        case TTM_GETTIPTEXTCOLOR:
            return static_cast<LRESULT>(textColor_);
        case TTM_TRACKACTIVATE: {
            auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
            if (!wParam) {
                Pop();
                return 0;
            }
            if (ti) {
                // Tracking picks the current tool directly, without the mouse or the show delay.
                // An unknown tool leaves current_ at -1 and shows nothing.
                current_ = Find(ti->hwnd, ti->uId);
                if (current_ >= 0)
                    Show();
            }
            return 0;
        }
        case TTM_TRACKPOSITION:
            // Screen coordinates. The macros keep the sign, which matters on monitors left of or
            // above the primary one: a low word of 0xFF9C is -100.
            trackPos_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (IsWindowVisible(hwnd_))
                Show();
            return 0;
        case TTM_WINDOWFROMPOINT: {
            auto* p = reinterpret_cast<const POINT*>(lParam);
            return p ? reinterpret_cast<LRESULT>(WindowFromPoint(*p)) : 0;
        }
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    // One registered tool, known by the pair hwnd and id. hwnd gets the notifications, and rect is
    // in its client coordinates; under TTF_IDISHWND the id is the tool's window and rect is not
    // used for hit testing.
    struct Tool {
        UINT flags = 0;
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        RECT rect{};
        std::wstring text;
        bool callback = false;
        LPARAM param = 0;
    };

    // Used both for measuring in Show() and for painting, so that the lines break at the same
    // places in both.
    UINT Format() const { return DT_LEFT | DT_NOPREFIX | (maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE); }

    // room counts the terminator: with 80, at most 79 characters are copied and the text is cut
    // there. With 0 nothing is written, not even the terminator.
    static void CopyOut(const std::wstring& text, LPWSTR out, std::size_t room)
    {
        if (room == 0)
            return;
        const std::size_t n = std::min(text.size(), room - 1);
        std::copy_n(text.begin(), n, out);
        out[n] = 0;
    }

    // The order of the tests matters: the callback marker, null and resource ids are not pointers
    // to text and must be ruled out before the string is read. A callback tool keeps no text;
    // Show() asks for it.
    static void SetToolText(Tool& tool, LPCWSTR text)
    {
        tool.callback = text == LPSTR_TEXTCALLBACKW;
        if (tool.callback || !text)
            tool.text.clear();
        else if (IS_INTRESOURCE(text))
            tool.text.clear(); // string resources are not kept by tool tips of this program
        else
            tool.text = text;
    }

    static void Apply(Tool& tool, const TTTOOLINFOW& ti, bool withText)
    {
        tool.flags = ti.uFlags;
        tool.hwnd = ti.hwnd;
        tool.id = ti.uId;
        tool.rect = ti.rect;
        tool.param = ti.lParam;
        if (withText)
            SetToolText(tool, ti.lpszText);
    }

    // Returns the index of the first tool with this hwnd and id, or -1. Adding does not reject
    // duplicates, so of two equal tools the one added first is found.
    int Find(HWND hwnd, UINT_PTR id) const
    {
        for (std::size_t i = 0; i < tools_.size(); ++i)
            if (tools_[i].hwnd == hwnd && tools_[i].id == id)
                return static_cast<int>(i);
        return -1;
    }

    static HWND WindowOf(const Tool& tool)
    {
        return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
    }

    // The tool under a point of `window`, in that window's client coordinates.
    int ToolAt(HWND window, POINT p) const
    {
        // The first match in the order of adding wins where tools overlap. A TTF_IDISHWND tool
        // matches anywhere in its window; for the rest the right and bottom edges of the rectangle
        // lie outside it.
        for (std::size_t i = 0; i < tools_.size(); ++i) {
            const Tool& t = tools_[i];
            if (t.flags & TTF_IDISHWND) {
                if (reinterpret_cast<HWND>(t.id) == window)
                    return static_cast<int>(i);
            } else if (t.hwnd == window && PtInRect(&t.rect, p)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Follows the pointer from tool to tool. Messages other than those below are ignored, as is
    // everything while the tip is deactivated.
    void Relay(const MSG& msg)
    {
        if (!active_)
            return;
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            const POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            const int tool = ToolAt(msg.hwnd, p);
            // Read before the early return below, so that moves within a tool still update it and
            // the tip appears where the pointer is when the timer fires.
            GetCursorPos(&lastCursor_);
            // Moving within one tool does not restart the delay, and a tip that timed out stays
            // away until the pointer has left the tool.
            if (tool == current_)
                return;
            // Must be read before Pop() hides the window. Going straight from a shown tip to
            // another tool waits the shorter reshow_ (100 ms by default) in place of initial_ (500
            // ms).
            const bool wasShown = IsWindowVisible(hwnd_) != FALSE;
            Pop();
            current_ = tool;
            if (tool >= 0)
                SetTimer(hwnd_, kShowTimer, static_cast<UINT>(std::max(1, wasShown ? reshow_ : initial_)), nullptr);
            return;
        }
        case WM_MOUSELEAVE:
            // The mouse may reach the next tool's window before the last one hears it left:
            // only the leave of the current tool's window ends its tip.
            if (current_ >= 0 && WindowOf(tools_[static_cast<std::size_t>(current_)]) != msg.hwnd)
                return;
            Pop();
            current_ = -1;
            return;
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            // A click ends the tip. Pop() needs current_ for its notification, so it is reset
            // afterwards; the next move over the same tool then counts as entering it and starts
            // the full delay.
            Pop();
            current_ = -1;
            return;
        default:
            return;
        }
    }

    void OnTimer(UINT_PTR id)
    {
        // Window timers repeat until killed, and both uses here are one-shot.
        KillTimer(hwnd_, id);
        if (id == kShowTimer && current_ >= 0 && active_)
            Show();
        else if (id == kPopTimer)
            Pop();
    }

    // Shows the current tool's tip, or refreshes it if it is already up: text first, then size,
    // place and notification. It returns without showing when there is no current tool, its
    // top-level window is disabled or the text is empty.
    void Show()
    {
        if (current_ < 0 || current_ >= static_cast<int>(tools_.size()))
            return;
        Tool& tool = tools_[static_cast<std::size_t>(current_)];
        // A window a modal dialog has disabled (the dialog its button opened) shows no tip: the
        // pointer's leaving it is not told while the dialog runs.
        const HWND toolWindow = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
        if (const HWND root = toolWindow ? GetAncestor(toolWindow, GA_ROOT) : nullptr; root && !IsWindowEnabled(root)) {
            Pop();
            return;
        }
        shownText_ = tool.text;
        if (tool.callback) {
            // The owner supplies a callback tool's text at each showing, either through lpszText
            // or in the szText array. szText need not be terminated, so wcsnlen stops at its 80
            // characters.
            NMTTDISPINFOW info{};
            info.hdr.hwndFrom = hwnd_;
            info.hdr.idFrom = tool.id;
            info.hdr.code = TTN_GETDISPINFOW;
            info.lParam = tool.param;
            info.uFlags = tool.flags;
            if (tool.hwnd)
                SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
            if (!IsWindow(hwnd_))
                return;
            if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText))
                shownText_ = info.lpszText;
            else
                shownText_ = std::wstring(info.szText, wcsnlen(info.szText, 80));
        }
        if (shownText_.empty()) {
            // A tool whose text went empty while its tip showed (a list over a cell without a
            // tip) hides the tip, and shows it again once given a text, without the mouse
            // leaving the tool.
            if (IsWindowVisible(hwnd_)) {
                // If the pop timer stayed, its Pop() would clear emptied_, and a later text could
                // no longer bring the tip back.
                KillTimer(hwnd_, kPopTimer);
                ShowWindow(hwnd_, SW_HIDE);
                emptied_ = true;
            }
            return;
        }
        emptied_ = false;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, Font());
        // DT_CALCRECT shrinks or extends this rectangle to the text. Without a maximum width the
        // 10000 is just ample room for one line.
        RECT measure{0, 0, maxWidth_ > 0 ? maxWidth_ : 10000, 0};
        DrawText(dc, shownText_.c_str(), static_cast<int>(shownText_.size()), &measure, Format() | DT_CALCRECT);
        // The font is deselected before the DC is deleted, as GDI expects.
        SelectObject(dc, old);
        DeleteDC(dc);
        // A text of 100 by 16 pixels gives a window of 106 by 21. WM_PAINT insets by 3 at the
        // sides and 1 at top and bottom, leaving 100 by 19 for it.
        const int width = measure.right - measure.left + 2 * kMargin;
        const int height = measure.bottom - measure.top + kMargin + 2;
        // Default place: 20 pixels below the pointer, so that the arrow does not cover the text.
        // TTF_TRACK takes precedence over TTF_CENTERTIP, and both over this.
        POINT at{lastCursor_.x, lastCursor_.y + 20};
        if (tool.flags & TTF_TRACK) {
            at = trackPos_;
        } else if (tool.flags & TTF_CENTERTIP) {
            RECT r = tool.rect;
            HWND window = tool.hwnd;
            if (tool.flags & TTF_IDISHWND) {
                window = reinterpret_cast<HWND>(tool.id);
                GetClientRect(window, &r);
            }
            // Centred under the tool with a gap of 2 pixels: a centre at x 300 and a width of 106
            // put the left edge at 247.
            POINT bottomCentre{(r.left + r.right) / 2, r.bottom};
            ClientToScreen(window, &bottomCentre);
            at = POINT{bottomCentre.x - width / 2, bottomCentre.y + 2};
        }
        at = KeptOnMonitor(at, SIZE{width, height}, !(tool.flags & (TTF_TRACK | TTF_CENTERTIP)));
        SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        Redraw(false);
        NotifyTool(tool, TTN_SHOW);
        // Setting a running timer again restarts it, so refreshing a visible tip gives it the full
        // time anew. Tracked tips have no time limit here, nor do others when autoPop_ is 0.
        if (autoPop_ > 0 && !(tool.flags & TTF_TRACK))
            SetTimer(hwnd_, kPopTimer, static_cast<UINT>(autoPop_), nullptr);
    }

    // The tip wholly on the monitor it shows on: one placed by the pointer goes to the pointer's
    // left, or above it, where it would cross the monitor's edge; any other is pushed inside.
    POINT KeptOnMonitor(POINT at, SIZE size, bool byPointer) const
    {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // For a tip by the pointer the pointer picks the monitor, since the point 20 pixels below
        // it may already lie on another one.
        if (!GetMonitorInfoW(MonitorFromPoint(byPointer ? lastCursor_ : at, MONITOR_DEFAULTTONEAREST), &monitor))
            return at;
        const RECT& m = monitor.rcMonitor;
        // With the right edge at 1920, a pointer at x 1900 and a width of 106, 2006 would cross
        // the edge, so the tip starts at 1794 and ends at the pointer.
        if (byPointer && at.x + size.cx > m.right)
            at.x = lastCursor_.x - size.cx;
        if (byPointer && at.y + size.cy > m.bottom)
            at.y = lastCursor_.y - size.cy - 2;
        // The left and top limits are applied last, so a tip larger than the monitor keeps its
        // beginning visible and runs over at the right or bottom.
        at.x = std::max<LONG>(m.left, std::min<LONG>(at.x, m.right - size.cx));
        at.y = std::max<LONG>(m.top, std::min<LONG>(at.y, m.bottom - size.cy));
        return at;
    }

    // Sent synchronously to the tool's hwnd, which is the receiver even when the id is the tool's
    // own window.
    void NotifyTool(const Tool& tool, UINT code)
    {
        NMHDR header{hwnd_, tool.id, code};
        if (tool.hwnd && IsWindow(tool.hwnd))
            SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
    }

    // Cancels a pending tip or hides the shown one, and sends TTN_POP only if it was visible.
    // current_ is left alone: callers that want the tool forgotten reset it after this call.
    void Pop()
    {
        emptied_ = false;
        KillTimer(hwnd_, kShowTimer);
        KillTimer(hwnd_, kPopTimer);
        if (IsWindowVisible(hwnd_)) {
            ShowWindow(hwnd_, SW_HIDE);
            if (current_ >= 0 && current_ < static_cast<int>(tools_.size()))
                NotifyTool(tools_[static_cast<std::size_t>(current_)], TTN_POP);
        }
    }

    std::vector<Tool> tools_;
    // Index into tools_, or -1 for none. It can be set with no tip visible, during the delay or
    // after the tip timed out.
    int current_ = -1;
    bool active_ = true;
    int initial_ = 500;
    int autoPop_ = 5000;
    int reshow_ = 100;
    int maxWidth_ = -1;
    COLORREF back_ = GetSysColor(COLOR_INFOBK);
    COLORREF textColor_ = GetSysColor(COLOR_INFOTEXT);
    std::wstring shownText_;
    // Screen position of the pointer at the last relayed move; Show() and KeptOnMonitor() place
    // the tip from it.
    POINT lastCursor_{};
    bool emptied_ = false;  // the current tool's tip hidden because its text went empty
    POINT trackPos_{};
};

} // namespace

// CS_SAVEBITS lets Windows keep the pixels the tip covers and put them back when it hides, which
// spares the windows below a repaint.
void RegisterToolTip()
{
    RegisterControlClass(TOOLTIPS_CLASS, &ControlProc<ToolTip>, CS_SAVEBITS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
