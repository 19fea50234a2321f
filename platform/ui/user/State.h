#pragma once
// The window manager's shared state: the window table, the classes and the per-thread queues.
//
// One process-wide mutex (StateLock) guards all of it. Window procedures, hooks and timer
// procedures are always called with it released, and every pointer into the table is looked up
// again after such a call, since the procedure may have destroyed the window.

#include "win/User.h"

#include "gdi/Region.h"
#include "gdi/Surface.h"
#include "backend/Backend.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vela::ui {

struct ThreadQueue;

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::wstring menuName;
    std::vector<BYTE> extra;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // the desktop for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, topmost first
    // Where this window last was in its parent's children: a hint that makes sibling walks
    // (GW_HWNDNEXT) constant per step while the list does not change.
    std::size_t siblingHint = 0;
    RECT rect{};                // window rectangle in the parent's client coordinates
    RECT client{};              // client rectangle relative to the window's top-left corner
    std::wstring text;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    std::vector<BYTE> extra;
    std::map<std::wstring, HANDLE> props;
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;

    bool created = false;    // WM_NCCREATE has been answered
    bool messageOnly = false; // HWND_MESSAGE: never shown, found or enumerated
    bool destroying = false; // DestroyWindow has begun
    bool destroyed = false;  // WM_NCDESTROY sent; only the table entry remains

    Region update;            // client coordinates
    bool erasePending = false;
    bool frameDirty = false;  // the non-client area needs WM_NCPAINT
    bool internalPaint = false;
    bool redrawOff = false;   // WM_SETREDRAW FALSE

    std::optional<Region> windowRegion; // window coordinates
    std::function<HRGN()> pendingShape;  // SetWindowRgnWhenShown: made before the window can be seen
    COLORREF colorKey = 0;
    BYTE alpha = 255;
    DWORD layeredFlags = 0;

    WINDOWPLACEMENT placement{}; // normal position kept while minimised or maximised
    bool hiddenWithOwner = false;  // hidden by ShowOwnedPopups (its owner minimised); shown with it
    bool shownInactive = false;    // last shown without activation: a window manager must not focus it

    std::unique_ptr<Surface> surface; // top-level windows only

    DWORD trackFlags = 0; // TrackMouseEvent request of this window
    HCURSOR cursor = nullptr;
};

struct PostedMessage {
    MSG msg{};
    std::uint64_t sequence = 0;
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool started = false;    // the receiver has taken it
    bool abandoned = false;  // the receiving thread ended without an answer
    bool notifyOnly = false; // SendNotifyMessage: nobody waits
    std::shared_ptr<ThreadQueue> sender;
    std::vector<wchar_t> text; // the receiver's copy of a text buffer, for timed sends
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    ULONGLONG due = 0;
    std::uint64_t order = 0; // creation order breaks ties between equal due times
};

struct Hook {
    HHOOK handle = nullptr;
    int kind = 0;
    HOOKPROC proc = nullptr;
    DWORD threadId = 0; // 0: every thread
};

// The caret of one thread (Windows keeps one per message queue). It is drawn by inverting its
// pixels in the top-level surface, and rubbed out by inverting exactly the same pixels again.
struct Caret {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    std::vector<Pixel> shape; // XOR value per pixel, row by row
    POINT pos{};              // client coordinates of the owner
    int hideCount = 1;
    bool phaseOn = true;      // the blink's half in which the caret shows
    ULONGLONG nextBlink = 0;
    std::uint64_t serial = 0; // tells one CreateCaret from the next
    // What is on the screen now.
    HWND drawnTop = nullptr;
    Region drawn;             // surface coordinates of drawnTop
    POINT drawnOrigin{};      // surface coordinates of the shape's top-left
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::deque<PostedMessage> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    std::vector<Timer> timers;
    std::vector<std::shared_ptr<SentMessage>> receiving; // sent messages being handled, innermost last
    MSG lastMessage{};
    int modalDepth = 0;
    Caret caret;
    // The text of the last key press taken from the input queue, for TranslateMessage.
    MSG keyTextFor{};
    std::u16string keyText;
    // For SMTO_ABORTIFHUNG: when the thread last looked at its queue, and whether it is blocked
    // in a message wait now (a waiting thread is never hung).
    ULONGLONG lastLook = 0;
    int waitingForMessages = 0;
    // The paint generation at which a search of every window found nothing for this thread to
    // paint: until the generation moves, an idle thread need not walk its windows again.
    std::uint64_t nothingToPaintAt = ~std::uint64_t{0};
};

struct InputEvent {
    enum class Kind { Mouse, Key, Char } kind = Kind::Mouse;
    UINT message = 0;   // WM_MOUSEMOVE, WM_LBUTTONDOWN..., WM_KEYDOWN, WM_KEYUP, WM_CHAR
    POINT screen{};     // mouse position
    WPARAM wParam = 0;  // virtual key, character or wheel data
    LPARAM lParam = 0;  // key flags
    DWORD time = 0;
    // A key press's text as the display's keyboard map gives it (UTF-16); empty: the window
    // system's own US map gives it.
    std::u16string text;
    // The top-level window the desktop showed at the point and gave the event to (null when the
    // desktop does not say): the window the person sees there, whatever the stacking here says.
    HWND shown = nullptr;
};

struct State {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::uintptr_t nextHandle = 0x10010;
    HWND desktop = nullptr;
    std::map<std::wstring, std::shared_ptr<WindowClass>> classes; // by upper-case name
    ATOM nextAtom = 0xC000;
    std::map<std::wstring, UINT> registeredMessages;
    UINT nextRegisteredMessage = 0xC100;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::uint64_t postSequence = 0;
    std::uint64_t timerOrder = 0;
    std::uintptr_t nextHook = 1;
    std::deque<InputEvent> input;
    // The mouse buttons (left, right, middle) whose last event put on the input queue was a press.
    bool buttonsPosted[3]{};
    std::vector<Hook> hooks; // most recently installed first

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND mouseOver = nullptr; // the window the mouse was last over, for WM_MOUSELEAVE
    POINT cursorPos{};
    HCURSOR cursor = nullptr;
    BYTE keyState[256]{};
    int advanceListener = -1;
    // Double-click detection.
    // Bumped whenever what the screen shows may have changed (pixels, places, order, windows
    // gone), so that a composed picture of the screen is made again only when needed.
    std::uint64_t screenGeneration = 0;
    // Bumped wherever a window may come to need WM_PAINT or WM_NCPAINT where it did not (an update
    // region or frame marked, a window shown, moved under another parent or restyled).
    std::uint64_t paintGeneration = 0;
    UINT lastClickMessage = 0;
    HWND lastClickWindow = nullptr;
    DWORD lastClickTime = 0;
    POINT lastClickPos{};
};

State& GetState();
std::unique_lock<std::mutex> LockState();
inline void PaintMayBeDueLocked() { ++GetState().paintGeneration; }

// Lookups under the lock. Null for unknown or fully destroyed handles.
Window* FindWindowLocked(HWND hwnd);
Window* FindLiveWindowLocked(HWND hwnd); // also null once DestroyWindow has begun
std::shared_ptr<ThreadQueue> CurrentQueueLocked();
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId);
DWORD CurrentThreadIdForUi();

// Posts to a window's queue with the lock held.
void PostLocked(Window& w, UINT message, WPARAM wParam, LPARAM lParam);

// Wakes the thread owning the queue from its message wait (win/Sync.h).
void WakeQueueLocked(ThreadQueue& queue);

// Geometry under the lock.
POINT ClientOriginOnScreenLocked(const Window& w);
POINT WindowOriginOnScreenLocked(const Window& w);
RECT WindowRectOnScreenLocked(const Window& w);
bool IsVisibleLocked(const Window& w); // the window and all its ancestors are visible
HWND TopLevelOfLocked(const Window& w);
bool IsTopLevel(const Window& w);

// The procedure call path: hooks, then the window's procedure. Called without the lock.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends to a window of the calling thread or across threads.
LRESULT SendMessageInternal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Hooks of the calling thread. True when the hook chain swallowed the event.
bool RunKeyboardHooks(int code, WPARAM key, LPARAM flags);
LRESULT RunCbtHooks(int code, WPARAM wParam, LPARAM lParam);

// Non-client metrics.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);
int CaptionHeight();

// Paint bookkeeping after geometry changes, under the lock.
void InvalidateWindowLocked(Window& w, const Region* clientRegion, bool erase, bool frame, bool children);
void ExposeParentAreaLocked(Window& parent, const RECT& rectInParentClient);
void ResizeSurfaceLocked(Window& w);
// The region of the top-level surface where the window's client (or whole window) is visible,
// in surface coordinates; only its part within `within` (surface coordinates) when given.
Region VisibleRegionLocked(const Window& w, bool wholeWindow, bool clipChildren, bool clipSiblings,
                           const RECT* within = nullptr);

// Called on WM_NCDESTROY of any window (the MFC layer drops its handle map entry).
using DestroyListener = void (*)(HWND);
void AddDestroyListener(DestroyListener listener);
void NotifyDestroyListeners(HWND hwnd);

// Keyboard focus bookkeeping when a window goes away.
void ForgetWindowLocked(HWND hwnd);

// Activation and focus, called without the lock. Without raise the window keeps its place in the
// stacking order: a window manager that focused it stacks it as it chose.
void ActivateWindowInternal(HWND hwnd, WPARAM how, bool raise = true);
// Picks another top-level window to activate when hwnd stops being active.
void ActivateOtherWindow(HWND hwnd);
// Tells the backend a top-level window changed (under the lock).
void NotifyBackendLocked(const Window& w);
TopLevelInfo TopLevelInfoLocked(const Window& w);
// Where a top-level window brought to the top goes among the desktop's children (topmost first).
std::vector<HWND>::iterator TopOfZOrderLocked(std::vector<HWND>& topLevels, const Window& w);
// An owned window is never under its owner: the windows w owns (directly or not) that lie below it
// go right above it, keeping their order among themselves. Those moved are added to `moved`,
// lowest first, the order in which a backend raises them.
void KeepOwnedAboveLocked(std::vector<HWND>& topLevels, const Window& w, std::vector<HWND>* moved);
// True when bringing the top-level window w to the top would put it over a shown window or bring
// shown windows it owns up with it.
bool RaiseWouldUncoverLocked(const Window& w);
// Puts the windows of topFirst that topLevels holds into the places they hold there, in the order
// of topFirst; the others keep their places.
void AdoptStacking(std::vector<HWND>& topLevels, const std::vector<HWND>& topFirst);
// Asks the backend to raise the shown windows of the list, in its order (lowest first).
void RaiseOnBackendLocked(const std::vector<HWND>& topLevels);
// Marks a dialog while a modal loop runs it: the desktop keeps it above the windows it blocks.
constexpr const wchar_t* kPropModal = L"#modal-loop";

// Internal SetWindowPos flags, as on Windows, carried to WM_WINDOWPOSCHANGED.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;

std::shared_ptr<WindowClass> LookupClass(LPCWSTR name);

// Starts the window manager once: desktop, system classes, clock listener, backend.
void EnsureStarted();

// The due time of the calling thread's next timer, for waits; false when it has none.
bool NextTimerDueLocked(const ThreadQueue& queue, ULONGLONG& due);

// The window an input event goes to now (capture, focus or the window under the point).
HWND InputTargetLocked(const InputEvent& event);
// With VELA_TRACE_INPUT set, each button press and release taken off the input queue is written to
// standard error: where it was, the window the desktop gave it to, the capture, and the window
// that took it with its parents' places, so that a click that went astray says where and why.
void TraceButtonLocked(const InputEvent& event, UINT message, HWND target);
void TraceKeyLocked(const InputEvent& event, HWND target);
// And a button press or release thrown away, with the reason.
void TraceButtonDroppedLocked(const InputEvent& event, HWND target, const char* why);
// The deepest visible window under a screen point, passing over the windows in `skip` (and what
// lies inside them) as if they were not there.
HWND WindowFromPointLocked(POINT screen, const std::vector<HWND>* skip = nullptr);
// The deepest visible window under a screen point inside the given shown top-level window; null
// when that window does not hold the point.
HWND WindowFromPointInLocked(HWND topLevel, POINT screen);
// The deepest visible enabled window under a screen point from a window that holds it down.
HWND DeepestFromPointLocked(HWND top, POINT screen, const std::vector<HWND>* skip);
// Whether the calling thread's queue holds something of the wake mask (the kernel's probe).
bool QueueHasInputLocked(ThreadQueue& queue, DWORD wakeMask);
// Set while the calling thread waits for the answer to a message it sent to another thread.
bool SendAnsweredForCurrentThread();

// Carets (user/Caret.cpp), under the lock. The blink runs in the owning thread's queue.
// Blinks the calling thread's caret when due.
void CaretTickLocked(ThreadQueue& queue);
// When the queue's caret blinks next; false when it does not blink.
bool CaretDueLocked(const ThreadQueue& queue, ULONGLONG& due);
// Rubs the caret out while a window of the same top-level surface paints; true when it did, and
// then RestoreCaretAfterPaintLocked(serial) shows it again.
bool HideCaretForPaintLocked(ThreadQueue& queue, HWND topLevel, std::uint64_t& serial);
void RestoreCaretAfterPaintLocked(ThreadQueue& queue, std::uint64_t serial);
// Before and after the window's pixels are scrolled: the caret is lifted off and put back moved.
bool LiftCaretForScrollLocked(ThreadQueue& queue, HWND hwnd);
void DropCaretAfterScrollLocked(ThreadQueue& queue, const RECT& scrolled, int dx, int dy);
// The window is going away: its caret goes with it.
void DestroyCaretOfWindowLocked(HWND hwnd);
// The top-level surface was cleared or freed: carets drawn on it are no longer there.
void ForgetCaretPixelsLocked(HWND topLevel);

} // namespace vela::ui
