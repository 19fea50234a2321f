// The window manager's state, per-thread queues, window classes and registered messages.

#include "user/State.h"

#include "backend/Backend.h"
#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/Library.h"
#include "win/User.h"
#include "win/System.h"
#include "win/Time.h"

#if __has_include("win/Threads.h")
#include "win/Threads.h"
#define VELA_UI_HAVE_THREADS 1
#endif

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <utility>
#include <unistd.h>
#include <sys/syscall.h>

namespace vela::ui {

// The local static is set up by a lambda that C++ runs once, even when several threads make the
// first call together. Code called from that lambda must not come back to GetState, because
// re-entering the set-up of a static is undefined.
State& GetState()
{
    static State* state = [] {
        // Programs look the layered-window call up at run time in "User32.DLL".
        RegisterStandInExport("user32", "SetLayeredWindowAttributes",
                              reinterpret_cast<FARPROC>(&::SetLayeredWindowAttributes));
        return new State;  // never destroyed: threads may outlive static destruction
    }();
    return *state;
}

// The mutex is not recursive: a thread that holds this lock and calls something that takes it
// again hangs. Functions with Locked in their name expect the caller to hold it, and messages are
// sent after it is released, since window procedures take it themselves.
std::unique_lock<std::mutex> LockState()
{
    return std::unique_lock<std::mutex>(GetState().lock);
}

// The result is the key of the queues map and the id that WakeQueueLocked passes on, so one
// numbering has to serve both. Without the threads header the kernel's thread id is used.
DWORD CurrentThreadIdForUi()
{
#ifdef VELA_UI_HAVE_THREADS
    return ::GetCurrentThreadId();
#else
    return static_cast<DWORD>(::syscall(SYS_gettid));
#endif
}

// Gives null for a null handle, an unknown one, and a window marked destroyed whose entry is still
// in the map. A window that is merely being destroyed is still found. The map owns the window, so
// the pointer is good only while the lock is held.
Window* FindWindowLocked(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& s = GetState();
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end() || it->second->destroyed)
        return nullptr;
    return it->second.get();
}

// The stricter lookup, for code that changes a window: it also refuses one whose destruction has
// begun. Reading the text goes through FindWindowLocked instead, so it still works while the
// window is going.
Window* FindLiveWindowLocked(HWND hwnd)
{
    Window* w = FindWindowLocked(hwnd);
    return w && !w->destroying ? w : nullptr;
}

namespace {

// Tears the queue down when its thread ends: windows still open are destroyed and senders
// waiting on this thread are released with a result of 0.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        // A thread that never asked for a queue has nothing to tear down.
        if (!queue)
            return;
        std::vector<HWND> mine;
        {
            // The handles are gathered first and the windows destroyed after the lock is released,
            // so the walk over the map is finished before any window goes. Child windows are left
            // out because they go with their top-level window.
            auto lock = LockState();
            for (auto& [key, w] : GetState().windows)
                if (w->queue == queue && !w->destroying && !w->destroyed && IsTopLevel(*w))
                    mine.push_back(w->handle);
        }
        for (HWND h : mine)
            DestroyWindow(h);
        auto lock = LockState();
        // Marking the queue dead and emptying its incoming list happen under one hold of the lock,
        // so no sender can add a message between the two steps and wait for an answer that cannot
        // come.
        queue->alive = false;
        for (auto& sent : queue->incoming) {
            sent->done = true;
            sent->abandoned = true;
            if (sent->sender)
                WakeQueueLocked(*sent->sender);
        }
        queue->incoming.clear();
        // This drops the map's reference only. Whoever still holds the shared pointer keeps a
        // valid queue and can see from alive that its thread has gone.
        GetState().queues.erase(queue->threadId);
    }
};

// Being thread_local, the holder is destroyed when its thread ends, and that is what starts the
// teardown above.
thread_local QueueHolder t_queue;

bool ProbeQueue(DWORD wakeMask);

} // namespace

// Makes the calling thread's queue on first use. Two references are kept: the map's lets other
// threads find the queue by id, and the thread-local one ties its end to the thread.
std::shared_ptr<ThreadQueue> CurrentQueueLocked()
{
    if (!t_queue.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = CurrentThreadIdForUi();
        q->lastLook = GetTickCount64();
        GetState().queues[q->threadId] = q;
        t_queue.queue = q;
    }
    return t_queue.queue;
}

// Null means the thread has not made a queue yet or has already ended. The shared pointer keeps
// the queue's memory valid after the lock is released, though not its thread.
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId)
{
    auto& s = GetState();
    auto it = s.queues.find(threadId);
    return it == s.queues.end() ? nullptr : it->second;
}

void WakeQueueLocked(ThreadQueue& queue)
{
    WakeThreadForMessage(queue.threadId);
}

bool IsTopLevel(const Window& w)
{
    return w.parent == GetState().desktop;
}

// A window's rect is relative to its parent's client area, so this and ClientOriginOnScreenLocked
// call each other up the chain until the desktop. A child at left 10, in a top-level window at
// left 100 whose client area starts at 4, gets 10 + 100 + 4 = 114.
POINT WindowOriginOnScreenLocked(const Window& w)
{
    POINT p{w.rect.left, w.rect.top};
    const Window* parent = FindWindowLocked(w.parent);
    if (parent && parent->handle != GetState().desktop) {
        POINT o = ClientOriginOnScreenLocked(*parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

POINT ClientOriginOnScreenLocked(const Window& w)
{
    // Ends the recursion. Screen coordinates have their origin here even when the desktop's own
    // rect, taken from the virtual screen, starts at a negative position.
    if (w.handle == GetState().desktop)
        return POINT{0, 0};
    POINT p = WindowOriginOnScreenLocked(w);
    p.x += w.client.left;
    p.y += w.client.top;
    return p;
}

RECT WindowRectOnScreenLocked(const Window& w)
{
    POINT p = WindowOriginOnScreenLocked(w);
    return RECT{p.x, p.y, p.x + (w.rect.right - w.rect.left), p.y + (w.rect.bottom - w.rect.top)};
}

// A window counts as visible when it and each ancestor below the desktop have WS_VISIBLE. If a
// parent can no longer be found, the walk ends on null and the answer is false.
bool IsVisibleLocked(const Window& w)
{
    const Window* cur = &w;
    while (cur && cur->handle != GetState().desktop) {
        if (!(cur->style & WS_VISIBLE))
            return false;
        cur = FindWindowLocked(cur->parent);
    }
    return cur != nullptr;
}

// A top-level window gives its own handle. The result is null when the chain of parents breaks
// before one is reached.
HWND TopLevelOfLocked(const Window& w)
{
    const Window* cur = &w;
    while (cur && !IsTopLevel(*cur))
        cur = FindWindowLocked(cur->parent);
    return cur ? cur->handle : nullptr;
}

namespace {

// A function-local static exists from its first use, so listeners can be added during static
// initialisation too. Both users reach the list under the state lock.
std::vector<DestroyListener>& DestroyListeners()
{
    static std::vector<DestroyListener> listeners;
    return listeners;
}

// Builds the map key that makes class and message names ignore case; a null name becomes an empty
// key. towupper follows the C locale, so changing the locale between registering and looking up
// can alter keys with letters outside ASCII.
std::wstring UpperName(LPCWSTR name)
{
    std::wstring s(name ? name : L"");
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name)
{
    auto& s = GetState();
    // A class may be given by atom, carried in the low word of the pointer. The map is keyed by
    // name, so an atom needs a walk over the classes. A null name also comes this way, as atom 0.
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& [key, c] : s.classes)
            if (c->atom == atom)
                return c;
        return nullptr;
    }
    auto it = s.classes.find(UpperName(name));
    return it == s.classes.end() ? nullptr : it->second;
}

// The clock's advance listener: threads with timers or a blinking caret re-check them.
void OnClockAdvanced(ULONGLONG)
{
    auto lock = LockState();
    // CaretDueLocked needs somewhere to put its time, but the value is not used: a thread is woken
    // even if its timers are not due yet, and works that out for itself.
    ULONGLONG due = 0;
    for (auto& [id, q] : GetState().queues)
        if (!q->timers.empty() || CaretDueLocked(*q, due))
            WakeQueueLocked(*q);
}

} // namespace

void AddDestroyListener(DestroyListener listener)
{
    auto lock = LockState();
    auto& list = DestroyListeners();
    // A listener added twice is kept once, so it hears of each destroyed window a single time.
    if (std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
}

void NotifyDestroyListeners(HWND hwnd)
{
    // The listeners run from a copy with the lock released, so they may take the lock or add
    // listeners themselves. One added during the round is first called for a later window.
    std::vector<DestroyListener> copy;
    {
        auto lock = LockState();
        copy = DestroyListeners();
    }
    for (auto l : copy)
        l(hwnd);
}

std::shared_ptr<WindowClass> LookupClass(LPCWSTR name)
{
    auto lock = LockState();
    return FindClassLocked(name);
}

void RegisterBuiltinClasses();
void RegisterStandardControlsIfPresent();

void EnsureStarted()
{
    static std::once_flag once;
    // Registering the built-in classes comes back here on the starting thread.
    static thread_local bool starting = false;
    // Calling call_once again from inside its own function would deadlock. The flag is per thread,
    // so other threads do not take this exit: they wait in call_once until everything is set up.
    if (starting)
        return;
    std::call_once(once, [] {
        starting = true;
        {
            auto lock = LockState();
            auto& s = GetState();
            auto desktop = std::make_unique<Window>();
            desktop->handle = reinterpret_cast<HWND>(s.nextHandle);
            s.nextHandle += 4;
            desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
            // The desktop gets a class object of its own that is not entered in the class map, so
            // FindClassLocked does not find it by name.
            desktop->cls = std::make_shared<WindowClass>();
            desktop->cls->name = L"#32769";
            desktop->created = true;
            s.desktop = desktop->handle;
            // std::move is only a cast here: the pointer leaves desktop inside the assignment,
            // after the key has been read from it.
            s.windows[reinterpret_cast<std::uintptr_t>(desktop->handle)] = std::move(desktop);
        }
        SetMessageQueueProbe(&ProbeQueue);
        // GetSystemMetrics answers from the backend's monitors.
        SetDisplayMetricsProvider([] {
            DisplayMetrics m;
            // The provider takes the state lock, so GetSystemMetrics must not be called by code
            // already holding it. With no primary monitor, the screen size and work area keep
            // their defaults.
            auto lock = LockState();
            const auto monitors = GetBackend().Monitors();
            for (const auto& mon : monitors)
                if (mon.primary) {
                    m.screenWidth = mon.rect.right - mon.rect.left;
                    m.screenHeight = mon.rect.bottom - mon.rect.top;
                    m.workArea = mon.work;
                }
            m.virtualScreen = GetBackend().VirtualScreen();
            m.monitorCount = static_cast<int>(monitors.size());
            return m;
        });
        // The listener takes the state lock when called, so it is added with the lock free and its
        // id stored afterwards.
        const int listener = PlatformClock::AddAdvanceListener(&OnClockAdvanced);
        {
            auto lock = LockState();
            GetState().advanceListener = listener;
            Window* d = FindWindowLocked(GetState().desktop);
            d->rect = GetBackend().VirtualScreen();
            // The client area is relative to the desktop's own corner. A virtual screen from -1920
            // to 1920 gives a client area from 0 to 3840.
            d->client = RECT{0, 0, d->rect.right - d->rect.left, d->rect.bottom - d->rect.top};
        }
        // Registering a class takes the lock, so this has to come after the block above has
        // released it.
        RegisterBuiltinClasses();
        RegisterStandardControlsIfPresent();
        starting = false;
    });
}

std::unique_ptr<Backend>& BackendSlot();

void SetBackend(std::unique_ptr<Backend> backend)
{
    EnsureStarted();
    // The old backend goes once the lock is let go: its thread may be waiting for the lock.
    std::unique_ptr<Backend> old;
    // Locals are destroyed in reverse order, so old must stay declared before lock for the old
    // backend to outlive the locked stretch.
    auto lock = LockState();
    old = std::exchange(BackendSlot(), std::move(backend));
    Window* d = FindWindowLocked(GetState().desktop);
    d->rect = GetBackend().VirtualScreen();
    d->client = RECT{0, 0, d->rect.right - d->rect.left, d->rect.bottom - d->rect.top};
    // The new backend knows none of the existing windows, so each one directly under the desktop
    // is announced to it.
    for (HWND h : d->children)
        if (Window* w = FindWindowLocked(h))
            NotifyBackendLocked(*w);
}

// Finds the earliest of the caret's time and the timers' times. With the caret due at 500 and
// timers at 700 and 300, due ends as 300. When the result is false there is nothing to wait for
// and due must not be used.
bool NextTimerDueLocked(const ThreadQueue& queue, ULONGLONG& due)
{
    bool any = CaretDueLocked(queue, due);
    for (const auto& t : queue.timers) {
        if (!any || t.due < due)
            due = t.due;
        any = true;
    }
    return any;
}

namespace {

bool ProbeQueue(DWORD wakeMask)
{
    auto lock = LockState();
    // Reads the thread's queue directly instead of calling CurrentQueueLocked, so that merely
    // probing does not create one. An answered send counts as a wake-up whatever the mask asks
    // for.
    auto q = t_queue.queue;
    if (SendAnsweredForCurrentThread())
        return true;
    return q && QueueHasInputLocked(*q, wakeMask);
}

} // namespace

} // namespace vela::ui

using namespace vela::ui;

namespace {

ATOM RegisterClassCommon(const WNDCLASSEXW& wc)
{
    // Extra bytes are limited to 40 * 1024 = 40960 each. Refusing negative sizes here matters
    // because clsExtra is later cast to an unsigned size for the buffer.
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
        wc.cbClsExtra > 40 * 1024 || wc.cbWndExtra > 40 * 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    EnsureStarted();
    auto lock = LockState();
    auto& s = GetState();
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring key = UpperName(wc.lpszClassName);
    // The key ignores case and leaves out the instance, so "Edit" and "EDIT" clash even when
    // different modules register them.
    if (s.classes.count(key)) {
        SetLastError(1410); // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc.lpszClassName;
    c->atom = s.nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    // A menu given by resource number is not a string and cannot be copied. The name then stays
    // empty, and GetClassInfoExW reports a null menu.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
        c->menuName = wc.lpszMenuName;
    c->extra.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
    s.classes[key] = c;
    return c->atom;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The values are matched by position, so they must follow the field order of WNDCLASSEXW: its
    // size comes first and the small icon, which WNDCLASSW lacks, last.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
        wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassCommon(ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterClassCommon(*wc);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    EnsureStarted();
    auto lock = LockState();
    auto c = FindClassLocked(className);
    if (!c) {
        SetLastError(1411); // ERROR_CLASS_DOES_NOT_EXIST
        return FALSE;
    }
    // Windows are matched by class object, not by name. Destroyed windows still in the map do not
    // hold the class back.
    for (auto& [key, w] : GetState().windows)
        if (w->cls == c && !w->destroyed) {
            SetLastError(1412); // ERROR_CLASS_HAS_WINDOWS
            return FALSE;
        }
    // The key is rebuilt from the stored name because className may have been an atom.
    GetState().classes.erase(UpperName(c->name.c_str()));
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out)
{
    EnsureStarted();
    auto lock = LockState();
    auto c = FindClassLocked(className);
    if (!c || !out) {
        SetLastError(1411);
        return FALSE;
    }
    out->cbSize = sizeof(WNDCLASSEXW);
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // The menu and class names handed out point into the class object's own strings, so the caller
    // may use them only as long as the class exists.
    out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    out->lpszClassName = c->name.c_str();
    out->hIconSm = c->iconSmall;
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out)
{
    WNDCLASSEXW ex{};
    if (!out || !GetClassInfoExW(instance, className, &ex))
        return FALSE;
    *out = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor,
        ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w || !name || maxCount <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::wstring& n = w->cls->name;
    // One place is kept for the terminator. "Button" with maxCount 4 copies "But" and returns 3.
    const int count = std::min<int>(static_cast<int>(n.size()), maxCount - 1);
    std::copy_n(n.begin(), count, name);
    name[count] = 0;
    return count;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const WindowClass& c = *w->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCW_ATOM: return c.atom;
    default:
        // Indexes from 0 up are byte offsets into the class's extra bytes, and the whole value
        // must fit. With 16 extra bytes and 8-byte values, 8 is the last valid index. memcpy is
        // used because the offset need not be aligned.
        if (index >= 0 && index + static_cast<int>(sizeof(ULONG_PTR)) <= c.clsExtra) {
            ULONG_PTR v = 0;
            std::memcpy(&v, c.extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(1413); // ERROR_INVALID_INDEX
        return 0;
    }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The class object is shared, so a change here shows through every window of the class. The
    // instance, atom and both extra sizes have no case and end in the invalid index error; the
    // bounds check below relies on clsExtra matching the buffer.
    WindowClass& c = *w->cls;
    ULONG_PTR old = 0;
    switch (index) {
    case GCLP_HBRBACKGROUND: old = reinterpret_cast<ULONG_PTR>(c.background); c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: old = reinterpret_cast<ULONG_PTR>(c.cursor); c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: old = reinterpret_cast<ULONG_PTR>(c.icon); c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: old = reinterpret_cast<ULONG_PTR>(c.iconSmall); c.iconSmall = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: old = reinterpret_cast<ULONG_PTR>(c.proc); c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: old = c.style; c.style = static_cast<UINT>(value); break;
    default:
        if (index >= 0 && index + static_cast<int>(sizeof(ULONG_PTR)) <= c.clsExtra) {
            std::memcpy(&old, c.extra.data() + index, sizeof old);
            std::memcpy(c.extra.data() + index, &value, sizeof value);
            break;
        }
        SetLastError(1413);
        return 0;
    }
    return old;
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto lock = LockState();
    auto& s = GetState();
    const std::wstring key = UpperName(name);
    // A name registered before, in any case, gives the same number again, which is how separate
    // callers agree on a message.
    auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end())
        return it->second;
    // Tested before the number is handed out, so 0xFFFF itself can still be given and the next new
    // name fails.
    if (s.nextRegisteredMessage > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const UINT id = s.nextRegisteredMessage++;
    s.registeredMessages[key] = id;
    return id;
}
