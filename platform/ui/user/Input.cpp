// Input, focus, activation, capture, cursors and monitors.

#include "user/Input.h"
#include "user/State.h"
#include "win/Utf.h"

#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vela::ui;

namespace vela::ui {

namespace {

// The caller holds the state lock, so the queue keeps the order of the calls. Events go in without
// a target window; InputTargetLocked picks that from the state at the time it is asked.
void PostInputLocked(const InputEvent& e)
{
    auto& s = GetState();
    s.input.push_back(e);
    // Every thread with windows may be the one to take it; each looks and leaves what is not its own.
    for (auto& [id, q] : s.queues)
        WakeQueueLocked(*q);
}

// Builds the lParam of a key message: repeat count 1 in the low word, the scan code in bits 16 to
// 23, the previous state in bit 30 and the release in bit 31. 'A' has scan code 0x1E, so its press
// gives 0x001E0001 and its release 0xC01E0001.
LPARAM KeyLParam(UINT vk, bool down, bool wasDown)
{
    // A key missing from the fixed table gives scan code 0; the message then carries just the
    // count and the state bits.
    const UINT scan = MapVirtualKeyW(vk, 0);
    LPARAM l = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    // A key that comes up was down before, so a release sets bit 30 whatever wasDown says.
    if (wasDown || !down)
        l |= LPARAM(1) << 30;
    if (!down)
        l |= LPARAM(1) << 31;
    // Passing through DWORD keeps the value to the 32 bits a key message defines, so bit 31 does
    // not spread as a sign into the upper half of a wider LPARAM.
    return static_cast<LPARAM>(static_cast<DWORD>(l));
}

// 0 left, 1 right, 2 middle; -1 for the messages of no button.
int ButtonIndex(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return 2;
    default:
        return -1;
    }
}

} // namespace

// Takes the state lock itself and holds it to the end, so a release made up here and the press
// that follows it stand next to each other in the queue.
void PostMouseInput(UINT message, POINT screen, int wheelDelta, HWND shown)
{
    EnsureStarted();
    auto lock = LockState();
    auto& s = GetState();
    // Moves and the wheel give -1 and leave the record of pressed buttons alone.
    if (const int button = ButtonIndex(message); button >= 0) {
        const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
        // Every window's handlers count on a press being followed by its release: one that took the
        // mouse for a press lets it go only then. A release the desktop gave elsewhere (another
        // program's grab, a window gone between the two) would leave the mouse with that window,
        // and with it the clicks a person makes on other windows; the next press of the button
        // first brings the release that never came, where the pointer now is.
        if (press && s.buttonsPosted[button]) {
            if (InputTraceOn())
                std::fprintf(stderr,
                             "input: %#x at %ld,%ld came with no release since the press before: one is given first\n",
                             message, static_cast<long>(screen.x), static_cast<long>(screen.y));
            InputEvent release;
            release.kind = InputEvent::Kind::Mouse;
            // Each button's up message is its down message plus one: WM_LBUTTONDOWN is 0x0201 and
            // WM_LBUTTONUP 0x0202. The code gets here with a down message alone, so the sum holds.
            release.message = message + 1;
            release.screen = screen;
            release.time = GetTickCount();
            release.shown = shown;
            PostInputLocked(release);
        }
        // A press sets the mark and a release clears it. Two presses in a row thus queue down, up,
        // down, and the mark stays set for the release still to come.
        s.buttonsPosted[button] = press;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.message = message;
    e.screen = screen;
    // The wheel distance travels in the high word as a signed 16-bit number: -120 becomes 0xFF88
    // there, so wParam is 0xFF880000. A handler has to read it back as a short to keep the sign.
    e.wParam = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(wheelDelta)));
    e.time = GetTickCount();
    e.shown = shown;
    PostInputLocked(e);
}

// The text goes with the press alone; on a release it is dropped, since characters are made from
// key presses.
void PostKeyInput(UINT vk, bool down, std::u16string text)
{
    EnsureStarted();
    auto lock = LockState();
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.message = down ? WM_KEYDOWN : WM_KEYUP;
    // Key codes are one byte; the mask matches the one GetKeyState uses to index the key table.
    e.wParam = vk & 0xFF;
    e.lParam = KeyLParam(vk, down, false);
    e.time = GetTickCount();
    if (down)
        e.text = std::move(text);
    PostInputLocked(e);
}

void PostCharInput(wchar_t ch)
{
    EnsureStarted();
    auto lock = LockState();
    // Where wchar_t has 32 bits, one character can need two units: U+1F600 is queued as 0xD83D and
    // then 0xDE00. Both are posted under the one lock, so no other event can come between the
    // halves.
    for (char16_t unit : WideToUtf16(std::wstring_view(&ch, 1))) {
        InputEvent e;
        e.kind = InputEvent::Kind::Char;
        e.message = WM_CHAR;
        e.wParam = static_cast<WPARAM>(unit);
        e.lParam = 1;
        e.time = GetTickCount();
        PostInputLocked(e);
    }
}

std::size_t PendingInputCount()
{
    auto lock = LockState();
    return GetState().input.size();
}

// Gives the window an event belongs to, or null. Each remembered handle is tested for a live
// window first, so a capture or focus left on a destroyed window falls through to the next choice
// instead of swallowing the event.
HWND InputTargetLocked(const InputEvent& e)
{
    auto& s = GetState();
    if (e.kind == InputEvent::Kind::Mouse) {
        if (s.capture && FindLiveWindowLocked(s.capture))
            return s.capture;
        // The search begins in the window the desktop named. When that finds nothing at the point,
        // the lookup over the window manager's own order decides.
        if (HWND seen = e.shown ? WindowFromPointInLocked(e.shown, e.screen) : nullptr)
            return seen;
        return WindowFromPointLocked(e.screen);
    }
    // Keys and characters go to the focus window, and without one to the active window. With
    // neither alive the event has no target.
    if (s.focus && FindLiveWindowLocked(s.focus))
        return s.focus;
    return s.active && FindLiveWindowLocked(s.active) ? s.active : nullptr;
}

namespace {

// Gives "-" for no window and "(gone)" for a handle no longer known, so a trace tells the two
// apart. Otherwise it writes the handle, class name, id and place, and marks a window whose own
// WS_VISIBLE bit is off as hidden.
std::string DescribeWindowLocked(HWND hwnd)
{
    const Window* w = FindWindowLocked(hwnd);
    if (!w)
        return hwnd ? "(gone)" : "-";
    const RECT r = WindowRectOnScreenLocked(*w);
    char text[160];
    // The text is cut to fit the buffer, so a very long class name can lose the place and the
    // hidden mark behind it.
    std::snprintf(text, sizeof text, "%p %s#%ld %s%s", static_cast<void*>(hwnd),
                  WideToUtf8(w->cls ? w->cls->name : std::wstring()).c_str(), static_cast<long>(w->id),
                  PlaceText(r).c_str(), (w->style & WS_VISIBLE) ? "" : " hidden");
    return text;
}

}  // namespace

// A rectangle from (10, 20) to (110, 70) is written as 100x50+10+20.
std::string PlaceText(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "%ldx%ld+%ld+%ld", static_cast<long>(r.right - r.left),
                  static_cast<long>(r.bottom - r.top), static_cast<long>(r.left), static_cast<long>(r.top));
    return text;
}

bool InputTraceOn()
{
    // The variable is read once, at the first call; setting it later in the same run changes
    // nothing.
    static const bool on = std::getenv("VELA_TRACE_INPUT") != nullptr;
    return on;
}

// Writes one line with the target and the windows it stands in, innermost first, and for a left or
// right press also the windows that hold the point. The caller holds the state lock, as the window
// lookups need it.
void TraceButtonLocked(const InputEvent& e, UINT message, HWND target)
{
    if (!InputTraceOn())
        return;
    const auto& s = GetState();
    std::string chain;
    // The walk ends below the desktop, or at a parent that is no longer known.
    for (const Window* w = FindWindowLocked(target); w && w->handle != s.desktop; w = FindWindowLocked(w->parent))
        chain += (chain.empty() ? "" : " in ") + DescribeWindowLocked(w->handle);
    std::fprintf(stderr, "input: %#x at %ld,%ld shown %s capture %s -> %s\n", message, static_cast<long>(e.screen.x),
                 static_cast<long>(e.screen.y), DescribeWindowLocked(e.shown).c_str(),
                 DescribeWindowLocked(s.capture).c_str(), chain.c_str());
    if (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN)
        return;
    // Every shown window whose rectangle holds the point, level by level from the top-level
    // window, topmost first: one standing larger than it paints shows here.
    const Window* level = FindWindowLocked(e.shown ? e.shown : target);
    // Climbs from the window to its top-level window, so the listing below starts from the outside
    // even when the target is a deeply nested child.
    while (level && level->handle != s.desktop && !IsTopLevel(*level))
        level = FindWindowLocked(level->parent);
    // Each pass lists one level and steps into its topmost holder. It ends when no child holds the
    // point, and at 12 levels in any case.
    for (int depth = 0; level && depth < 12; ++depth) {
        std::string holders;
        const Window* next = nullptr;
        for (HWND h : level->children) {
            const Window* c = FindWindowLocked(h);
            if (!c || !(c->style & WS_VISIBLE))
                continue;
            const RECT r = WindowRectOnScreenLocked(*c);
            if (!PtInRect(&r, e.screen))
                continue;
            // The first holder found is the topmost one: it gets the mark "> " and is the one
            // entered next. The others are listed to show what lies beneath it.
            holders += "\n    " + std::string(next ? "  " : "> ") + DescribeWindowLocked(h);
            if (!next)
                next = c;
        }
        if (!holders.empty())
            std::fprintf(stderr, "  holding the point in %s:%s\n", DescribeWindowLocked(level->handle).c_str(),
                         holders.c_str());
        level = next;
    }
}

void TraceKeyLocked(const InputEvent& e, HWND target)
{
    if (!InputTraceOn() || e.message != WM_KEYDOWN)
        return;
    const auto& s = GetState();
    std::string chain;
    for (const Window* w = FindWindowLocked(target); w && w->handle != s.desktop; w = FindWindowLocked(w->parent))
        chain += (chain.empty() ? "" : " in ") + DescribeWindowLocked(w->handle);
    std::fprintf(stderr, "input: key %#lx down, active %s -> %s\n", static_cast<unsigned long>(e.wParam),
                 DescribeWindowLocked(s.active).c_str(), chain.empty() ? "-" : chain.c_str());
}

// Moves are left out because they would flood the trace; presses, releases and the wheel are
// reported with the reason the caller gives.
void TraceButtonDroppedLocked(const InputEvent& e, HWND target, const char* why)
{
    if (!InputTraceOn() || e.kind != InputEvent::Kind::Mouse || e.message == WM_MOUSEMOVE)
        return;
    std::fprintf(stderr, "input: %#x at %ld,%ld shown %s capture %s thrown away (%s): %s\n", e.message,
                 static_cast<long>(e.screen.x), static_cast<long>(e.screen.y), DescribeWindowLocked(e.shown).c_str(),
                 DescribeWindowLocked(GetState().capture).c_str(), why, DescribeWindowLocked(target).c_str());
}

// Makes a top-level window the active one, or none when hwnd is null. The state lock is held just
// to read and change the state; hooks and messages run outside it, because their handlers may call
// back into this code. Since they may also destroy windows, each handle is tested again after such
// a step.
void ActivateWindowInternal(HWND hwnd, WPARAM how, bool raise)
{
    HWND old = nullptr;
    {
        auto lock = LockState();
        auto& s = GetState();
        // A window that is already active gets no messages and is not raised either, even when
        // raise is set.
        if (s.active == hwnd)
            return;
        Window* w = FindLiveWindowLocked(hwnd);
        if (hwnd && (!w || !IsTopLevel(*w)))
            return;
        old = s.active;
    }
    // The hook is asked before anything has changed, so a refusal leaves the old window active and
    // untold.
    if (hwnd && RunCbtHooks(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0) != 0)
        return;
    // The old window hears of the change while it is still the active one in the state; the switch
    // follows below.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
    }
    {
        auto lock = LockState();
        auto& s = GetState();
        // Handlers of the old window may have destroyed the new one by now; then no window is
        // active.
        s.active = FindLiveWindowLocked(hwnd) ? hwnd : nullptr;
        // Focus stays only inside the active window.
        if (s.focus) {
            Window* f = FindLiveWindowLocked(s.focus);
            if (!f || TopLevelOfLocked(*f) != s.active)
                s.focus = nullptr;
        }
        if (Window* w = raise ? FindLiveWindowLocked(hwnd) : nullptr) {
            Window* desktop = FindWindowLocked(s.desktop);
            auto& c = desktop->children;
            auto it = std::find(c.begin(), c.end(), hwnd);
            std::vector<HWND> ownedMoved;
            // A topmost window keeps its place in the desktop's list, yet the backend is still
            // asked to raise it.
            if (it != c.end() && !(w->exStyle & WS_EX_TOPMOST)) {
                c.erase(it);
                // The window is taken out first, so the position found is one in the list without
                // it and can be used for the insertion as it stands. The windows it owns are then
                // moved to stay above it.
                c.insert(TopOfZOrderLocked(c, *w), hwnd);
                KeepOwnedAboveLocked(c, *w, &ownedMoved);
            }
            ++GetState().screenGeneration;
            GetBackend().RaiseWindow(hwnd);
            RaiseOnBackendLocked(ownedMoved);
        }
    }
    if (hwnd && IsWindow(hwnd)) {
        SendMessageW(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
    }
}

// Hands activation on from hwnd: first to its owner if that is visible and enabled, otherwise to
// the first suitable window in the desktop's order. If none is found, hwnd is just deactivated.
void ActivateOtherWindow(HWND hwnd)
{
    HWND next = nullptr;
    {
        auto lock = LockState();
        auto& s = GetState();
        Window* w = FindWindowLocked(hwnd);
        if (w && w->owner) {
            Window* o = FindLiveWindowLocked(w->owner);
            if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                next = o->handle;
        }
        if (!next) {
            // The desktop's children stand topmost first, so the first match is the one nearest
            // the user. Tool windows, minimized, message-only and no-activate windows are passed
            // over.
            for (HWND h : FindWindowLocked(s.desktop)->children) {
                Window* c = FindLiveWindowLocked(h);
                if (c && h != hwnd && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !c->messageOnly &&
                    !(c->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !(c->style & WS_MINIMIZE)) {
                    next = h;
                    break;
                }
            }
        }
        // With no successor the active window is cleared here, and with it a focus that is gone or
        // lies inside hwnd. A focus in another top-level window stays.
        if (!next && s.active == hwnd) {
            s.active = nullptr;
            if (s.focus) {
                Window* f = FindWindowLocked(s.focus);
                if (!f || TopLevelOfLocked(*f) == hwnd)
                    s.focus = nullptr;
            }
        }
    }
    if (next)
        ActivateWindowInternal(next, WA_ACTIVE);
    else if (IsWindow(hwnd)) {
        // ActivateWindowInternal would send these to the window losing activation. It is not
        // called without a successor, so they are sent here, with no other window to name.
        SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    }
}

} // namespace vela::ui

// Moves the keyboard focus and returns the window that had it, or null for a dead handle or a
// refusal by a hook. Messages are sent without the lock, and the state is read again after each,
// as a handler may have moved the focus or destroyed a window.
HWND SetFocus(HWND hwnd)
{
    HWND old = nullptr;
    HWND top = nullptr;
    {
        auto lock = LockState();
        auto& s = GetState();
        old = s.focus;
        if (hwnd) {
            Window* w = FindLiveWindowLocked(hwnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            top = TopLevelOfLocked(*w);
        }
        if (old == hwnd)
            return old;
    }
    // Asked before the activation below, so a refusal leaves both the focus and the active window
    // as they were.
    if (hwnd && RunCbtHooks(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)) != 0)
        return nullptr;
    if (top) {
        HWND active = nullptr;
        {
            auto lock = LockState();
            active = GetState().active;
        }
        if (active != top) {
            // Focus stays inside the active window, so the top-level window has to be made active
            // first.
            ActivateWindowInternal(top, WA_ACTIVE);
            auto lock = LockState();
            // The handler of WM_ACTIVATE may itself have put the focus on hwnd. Going on would
            // send that window WM_KILLFOCUS and a second WM_SETFOCUS.
            if (GetState().focus == hwnd)
                return old;
        }
    }
    {
        auto lock = LockState();
        auto& s = GetState();
        // Read again, since the activation may have moved or cleared the focus. It is null while
        // WM_KILLFOCUS is handled, so GetFocus called there gives null.
        old = s.focus;
        s.focus = nullptr;
    }
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    {
        auto lock = LockState();
        // The handler of WM_KILLFOCUS may have destroyed the window the focus was meant for.
        if (hwnd && !FindLiveWindowLocked(hwnd))
            return old;
        GetState().focus = hwnd;
    }
    if (hwnd)
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    auto lock = LockState();
    return GetState().focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    // Read before the change. The caller gets this window back even when a hook refuses the
    // activation; a null hwnd leaves no window active.
    HWND old = GetActiveWindow();
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    ActivateWindowInternal(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow()
{
    auto lock = LockState();
    return GetState().active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // ActivateWindowInternal turns child windows away, so the request goes to the top-level window
    // around hwnd.
    HWND top = GetAncestor(hwnd, GA_ROOT);
    ActivateWindowInternal(top ? top : hwnd, WA_ACTIVE);
    return TRUE;
}

// The window system keeps one active window, and it serves as the foreground window too.
HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

HWND SetCapture(HWND hwnd)
{
    HWND old = nullptr;
    {
        auto lock = LockState();
        auto& s = GetState();
        old = s.capture;
        if (hwnd && !FindLiveWindowLocked(hwnd))
            return nullptr;
        // The new holder is recorded before the old one is told, so a handler of WM_CAPTURECHANGED
        // that calls GetCapture sees the new one. Capturing again for the same window sends
        // nothing.
        s.capture = hwnd;
    }
    if (old && old != hwnd && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

HWND GetCapture()
{
    auto lock = LockState();
    return GetState().capture;
}

BOOL ReleaseCapture()
{
    HWND old = nullptr;
    {
        auto lock = LockState();
        old = GetState().capture;
        // Cleared before the message goes out: a handler that calls ReleaseCapture again finds no
        // holder, so the calls do not go round in a circle.
        GetState().capture = nullptr;
    }
    if (old && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT event)
{
    if (!event || event->cbSize < sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = LockState();
    auto& s = GetState();
    // A query reports on the window the mouse is over, not on one the caller names, and gives no
    // window when nothing is tracked there.
    if (event->dwFlags & TME_QUERY) {
        Window* w = FindLiveWindowLocked(s.mouseOver);
        event->dwFlags = w ? w->trackFlags : 0;
        event->hwndTrack = w && w->trackFlags ? w->handle : nullptr;
        return TRUE;
    }
    Window* w = FindLiveWindowLocked(event->hwndTrack);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DWORD kinds = event->dwFlags & (TME_HOVER | TME_LEAVE);
    if (event->dwFlags & TME_CANCEL) {
        // Cancelling clears just the kinds named; a hover request survives the cancelling of a
        // leave.
        w->trackFlags &= ~kinds;
        return TRUE;
    }
    if ((kinds & TME_LEAVE) && s.mouseOver != w->handle) {
        // The mouse is not over the window: the leave comes at once, as on Windows.
        PostLocked(*w, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // Requests add up: asking for hover after leave keeps both.
    w->trackFlags |= kinds;
    return TRUE;
}

// A table byte of 0x81, down and toggled on, becomes 0x8001. As a SHORT that is negative, so a
// caller can test for "less than zero" to learn that the key is down.
SHORT GetKeyState(int vk)
{
    auto lock = LockState();
    const BYTE b = GetState().keyState[vk & 0xFF];
    return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

// Reads the same table as GetKeyState, without the toggle bit.
SHORT GetAsyncKeyState(int vk)
{
    auto lock = LockState();
    return (GetState().keyState[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* keyState)
{
    if (!keyState)
        return FALSE;
    auto lock = LockState();
    std::copy(std::begin(GetState().keyState), std::end(GetState().keyState), keyState);
    return TRUE;
}

namespace {

// System cursors are small numbered handles; the backend maps them to its own shapes.
bool IsSystemCursorId(ULONG_PTR id)
{
    // Both ranges include their ends: 32512 and 32651 pass, while 32600 in the gap between them
    // does not.
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651);
}

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // A system cursor's number serves as its handle, so nothing is loaded for it. With an instance
    // given, the same number is looked up as a resource.
    if (!instance && IS_INTRESOURCE(name) && IsSystemCursorId(reinterpret_cast<ULONG_PTR>(name)))
        return reinterpret_cast<HCURSOR>(reinterpret_cast<ULONG_PTR>(name));
    return reinterpret_cast<HCURSOR>(LoadImageW(instance, name, 2 /* IMAGE_CURSOR */, 0, 0, 0x8000 /* LR_SHARED */));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    auto lock = LockState();
    HCURSOR old = GetState().cursor;
    GetState().cursor = cursor;
    return old;
}

HCURSOR GetCursor()
{
    auto lock = LockState();
    return GetState().cursor;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    auto lock = LockState();
    *point = GetState().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    EnsureStarted();
    // Posted before the lock is taken here, because PostMouseInput takes it itself. The windows
    // under the new place get an ordinary move.
    PostMouseInput(WM_MOUSEMOVE, POINT{x, y});
    auto lock = LockState();
    // Stored at once, so GetCursorPos gives the new place even before a thread has taken the move
    // from the queue.
    GetState().cursorPos = POINT{x, y};
    GetBackend().SetCursorPos(POINT{x, y});
    return TRUE;
}

int ShowCursor(BOOL show)
{
    static int counter = 0;
    auto lock = LockState();
    counter += show ? 1 : -1;
    return counter;
}

BOOL ClipCursor(const RECT*)
{
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return 500;
}

BOOL MessageBeep(UINT)
{
    auto lock = LockState();
    GetBackend().Beep();
    return TRUE;
}

UINT MapVirtualKeyW(UINT code, UINT mapType)
{
    // A fixed US layout: enough for the scan codes of key messages and their reverse.
    static const struct { UINT vk; UINT scan; } table[] = {
        {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
        {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
        {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14},
        {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B},
        {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21}, {'G', 0x22},
        {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28}, {VK_OEM_3, 0x29},
        {VK_SHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30},
        {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35},
        {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B},
        {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}, {VK_F6, 0x40}, {VK_F7, 0x41}, {VK_F8, 0x42},
        {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_HOME, 0x47}, {VK_UP, 0x48}, {VK_PRIOR, 0x49}, {VK_LEFT, 0x4B},
        {VK_RIGHT, 0x4D}, {VK_END, 0x4F}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51}, {VK_INSERT, 0x52}, {VK_DELETE, 0x53},
        {VK_F11, 0x57}, {VK_F12, 0x58},
    };
    // Type 0 goes from key to scan code and type 1 back: 'A' gives 0x1E and 0x1E gives 'A'. Other
    // types and codes missing from the table give 0.
    for (const auto& e : table) {
        if (mapType == 0 && e.vk == code)
            return e.scan;
        if (mapType == 1 && e.scan == code)
            return e.vk;
    }
    return 0;
}

// The low byte is the key and 0x100 says that Shift is held: 'a' gives 0x41, 'A' gives 0x141 and
// '!' gives 0x131. A character the US layout lacks gives -1.
SHORT VkKeyScanW(WCHAR ch)
{
    if (ch >= L'a' && ch <= L'z')
        return static_cast<SHORT>(ch - 32);
    if (ch >= L'A' && ch <= L'Z')
        return static_cast<SHORT>(0x100 | ch);
    if (ch >= L'0' && ch <= L'9')
        return static_cast<SHORT>(ch);
    static const struct { wchar_t ch; int vk; bool shift; } table[] = {
        {L' ', VK_SPACE, false}, {L'\r', VK_RETURN, false}, {L'\n', VK_RETURN, false}, {L'\t', VK_TAB, false},
        {L'\b', VK_BACK, false}, {L')', '0', true}, {L'!', '1', true}, {L'@', '2', true}, {L'#', '3', true},
        {L'$', '4', true}, {L'%', '5', true}, {L'^', '6', true}, {L'&', '7', true}, {L'*', '8', true},
        {L'(', '9', true}, {L';', VK_OEM_1, false}, {L':', VK_OEM_1, true}, {L'=', VK_OEM_PLUS, false},
        {L'+', VK_OEM_PLUS, true}, {L',', VK_OEM_COMMA, false}, {L'<', VK_OEM_COMMA, true},
        {L'-', VK_OEM_MINUS, false}, {L'_', VK_OEM_MINUS, true}, {L'.', VK_OEM_PERIOD, false},
        {L'>', VK_OEM_PERIOD, true}, {L'/', VK_OEM_2, false}, {L'?', VK_OEM_2, true}, {L'`', VK_OEM_3, false},
        {L'~', VK_OEM_3, true}, {L'[', VK_OEM_4, false}, {L'{', VK_OEM_4, true}, {L'\\', VK_OEM_5, false},
        {L'|', VK_OEM_5, true}, {L']', VK_OEM_6, false}, {L'}', VK_OEM_6, true}, {L'\'', VK_OEM_7, false},
        {L'"', VK_OEM_7, true},
    };
    for (const auto& e : table)
        if (e.ch == ch)
            return static_cast<SHORT>((e.shift ? 0x100 : 0) | e.vk);
    return -1;
}

namespace {

// Monitors are numbered 1.. in the backend's order; the handle is the number.
HMONITOR MonitorHandle(std::size_t index)
{
    // Counting from 1 keeps the null handle free to mean no monitor.
    return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(index + 1));
}

// Gives the squared distance, 0 inside; that is enough to compare and needs no root. The right and
// bottom edges lie outside the rectangle, hence the + 1: against a right edge of 1920, x = 1919 is
// 0 away and x = 1920 is 1 away.
long DistanceToRect(const RECT& r, POINT p)
{
    const long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Picks the monitor that shares the largest area with the rectangle; flags decide when none shares
// any.
HMONITOR MonitorFromRectImpl(const RECT& rect, DWORD flags)
{
    EnsureStarted();
    std::vector<MonitorDesc> monitors;
    {
        auto lock = LockState();
        // The list is copied, so the lock is free again before the search starts.
        monitors = GetBackend().Monitors();
    }
    long bestArea = 0;
    std::size_t best = monitors.size();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        RECT r{};
        if (IntersectRect(&r, &monitors[i].rect, &rect)) {
            const long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
            // Strictly greater, so of two monitors with equal shares the earlier one wins.
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
    }
    // A point comes in as an empty rectangle, which intersects nothing, so it is looked up by
    // containment instead.
    if (best == monitors.size() && rect.left == rect.right && rect.top == rect.bottom) {
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (PtInRect(&monitors[i].rect, POINT{rect.left, rect.top}))
                best = i;
    }
    if (best < monitors.size())
        return MonitorHandle(best);
    if (flags == MONITOR_DEFAULTTONULL || monitors.empty())
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].primary)
                return MonitorHandle(i);
        return MonitorHandle(0);
    }
    // Nearness is measured from the middle of the rectangle; at equal distance the earlier monitor
    // is kept.
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < monitors.size(); ++i)
        if (DistanceToRect(monitors[i].rect, centre) < DistanceToRect(monitors[nearest].rect, centre))
            nearest = i;
    return MonitorHandle(nearest);
}

} // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    return MonitorFromRectImpl(RECT{point.x, point.y, point.x, point.y}, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    return MonitorFromRectImpl(*rect, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r{};
    // Without a window to measure, the answer is the monitor holding the point (0, 0), or else the
    // primary one, unless the caller wants null.
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromRectImpl(RECT{0, 0, 0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromRectImpl(r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    if (!info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    EnsureStarted();
    std::vector<MonitorDesc> monitors;
    {
        auto lock = LockState();
        monitors = GetBackend().Monitors();
    }
    const ULONG_PTR index = reinterpret_cast<ULONG_PTR>(monitor);
    // The handle is a position in the list plus one, so it is checked against the list as it is
    // now; a number past its end fails.
    if (index == 0 || index > monitors.size())
        return FALSE;
    const MonitorDesc& m = monitors[index - 1];
    info->rcMonitor = m.rect;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    // The caller's size tells which of the two structures it passed; the name is written to the
    // longer one alone.
    if (info->cbSize >= sizeof(MONITORINFOEXW)) {
        auto* ex = static_cast<MONITORINFOEXW*>(info);
        // A monitor without a name is called after its number: the first becomes \\.\DISPLAY1. The
        // name is then cut to leave room for the closing null.
        std::wstring name = m.deviceName.empty() ? L"\\\\.\\DISPLAY" + std::to_wstring(index) : m.deviceName;
        name.resize(std::min<std::size_t>(name.size(), CCHDEVICENAME - 1));
        std::copy(name.begin(), name.end(), ex->szDevice);
        ex->szDevice[name.size()] = 0;
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data)
{
    if (!proc)
        return FALSE;
    EnsureStarted();
    std::vector<MonitorDesc> monitors;
    {
        auto lock = LockState();
        // A copy, so the callback runs without the lock and may call other functions of the window
        // system.
        monitors = GetBackend().Monitors();
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // With a clip the callback gets the common part, not the whole monitor; monitors outside
        // it are skipped.
        RECT r = monitors[i].rect;
        if (clip && !IntersectRect(&r, &r, clip))
            continue;
        if (!proc(MonitorHandle(i), nullptr, &r, data))
            break;
    }
    return TRUE;
}
