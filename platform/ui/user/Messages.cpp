// Messages: sending within and across threads, posting, the message retrieval order (sent,
// posted, input, quit, paint, timers), translation, dispatch, timers and hooks.

#include "user/Observers.h"
#include "user/State.h"

#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/Time.h"

#include <algorithm>
#include <cwchar>

using namespace vela::ui;

namespace {

// A thread that has not looked at its queue for this long, and is not waiting for messages,
// is hung for SMTO_ABORTIFHUNG, as on Windows.
constexpr ULONGLONG kHungAfterMs = 5000;
// Bounds the copy of a WM_GETTEXT buffer made for a timed send.
constexpr WPARAM kMaxCopiedText = WPARAM(1) << 24;

// How a send ended. TimedOut also covers a receiver found hung before anything was queued, and
// NoReceiver covers both an unknown window and a window whose thread queue is gone.
enum class SendOutcome { Answered, TimedOut, Abandoned, NoReceiver };

// Sent messages the calling thread is waiting on, innermost last.
thread_local std::vector<std::shared_ptr<SentMessage>> t_awaiting;

DWORD NowTick()
{
    return GetTickCount();
}

// Both bounds 0 means no filter. With reversed bounds such as min 0x0201 and max 0x0100, 0x0300
// and 0x0050 pass but 0x0150 does not.
bool InFilter(UINT message, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    if (min <= max)
        return message >= min && message <= max;
    return message >= min || message <= max; // reversed bounds wrap around, as on Windows
}

// A null filter takes everything and -1 takes only messages without a window. Any other filter
// must be the very same window: messages for its children don't match.
bool WindowMatches(HWND msgWindow, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return msgWindow == nullptr;
    return msgWindow == filter;
}

// Answers every message other threads have sent to this one. Called and returns with the lock held.
void HandleIncomingLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& q)
{
    while (!q.incoming.empty()) {
        // A shared reference of its own, because a sender that times out drops its reference while
        // the procedure may still be running.
        auto sent = q.incoming.front();
        q.incoming.pop_front();
        sent->started = true;
        q.lastLook = GetTickCount64();
        // A stack, since the procedure may itself send and so come back into this loop.
        // ReplyMessage and InSendMessage look at the innermost entry.
        q.receiving.push_back(sent);
        // Window procedures call back into functions that take this lock, so it can't be held
        // across the call. Other threads may add to `incoming` meanwhile, which is why the loop
        // tests the queue again each round.
        lock.unlock();
        LRESULT result = sent->hwnd ? CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam) : 0;
        lock.lock();
        q.receiving.pop_back();
        // ReplyMessage may have answered while the procedure was still running. That answer stands
        // and the procedure's own return value is dropped.
        if (!sent->done) {
            sent->result = result;
            sent->done = true;
        }
        // There is no sender to wake for a notify message or for a send that has timed out.
        if (sent->sender)
            WakeQueueLocked(*sent->sender);
    }
}

// Returns copies, so the caller can use them after the lock is gone. The order of the global list
// is kept, newest hook first, and a hook with thread id 0 applies to every thread.
std::vector<Hook> HooksOfKindLocked(int kind, DWORD threadId)
{
    std::vector<Hook> out;
    for (const Hook& h : GetState().hooks)
        if (h.kind == kind && (h.threadId == 0 || h.threadId == threadId))
            out.push_back(h);
    return out;
}

// Calls only the newest matching hook, with the lock released. Older ones run only if that hook
// passes the call on through CallNextHookEx. With no hook the result is 0, which the keyboard path
// reads as "not swallowed".
LRESULT RunHookChain(int kind, int code, WPARAM wParam, LPARAM lParam)
{
    HOOKPROC first = nullptr;
    {
        auto lock = LockState();
        auto hooks = HooksOfKindLocked(kind, CurrentThreadIdForUi());
        if (hooks.empty())
            return 0;
        first = hooks.front().proc;
    }
    return first(code, wParam, lParam);
}

} // namespace

namespace vela::ui {

// The caller holds the lock and passes a window that has a queue. Time and cursor position are
// stamped here, at posting, and are what GetMessageTime and GetMessagePos report later.
void PostLocked(Window& w, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& s = GetState();
    w.queue->posted.push_back(PostedMessage{MSG{w.handle, message, wParam, lParam, GetTickCount(), s.cursorPos}, ++s.postSequence});
    WakeQueueLocked(*w.queue);
}

// Looks only at the innermost send this thread is waiting on. Outer ones can't return before it
// does, even if their answers are already in.
bool SendAnsweredForCurrentThread()
{
    return !t_awaiting.empty() && t_awaiting.back()->done;
}

// True means a hook swallowed the key; TakeInputLocked then drops the event instead of delivering
// it.
bool RunKeyboardHooks(int code, WPARAM key, LPARAM flags)
{
    return RunHookChain(WH_KEYBOARD, code, key, flags) != 0;
}

LRESULT RunCbtHooks(int code, WPARAM wParam, LPARAM lParam)
{
    return RunHookChain(WH_CBT, code, wParam, lParam);
}

// Looks the procedure up under the lock but calls it without, so the procedure is free to use any
// function here. A window that has gone gives 0, and a window without a procedure of its own gets
// the default handling.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

// A thread parked in a message wait is not hung however long it sleeps. Otherwise the limit counts
// from its last look: after a look at 10000 ms it is fine at 14999 and hung at 15000.
bool IsHungLocked(const ThreadQueue& q)
{
    return q.waitingForMessages == 0 && GetTickCount64() - q.lastLook >= kHungAfterMs;
}

// Common path of the sends that wait for an answer. A window of the calling thread is called
// directly; for another thread a SentMessage goes into that thread's `incoming`, and this thread
// waits until HandleIncomingLocked or ReplyMessage over there sets `done`. `result` is 0 unless
// the outcome is Answered.
SendOutcome SendCore(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
    LRESULT& result)
{
    result = 0;
    EnsureStarted();
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return SendOutcome::NoReceiver;
    }
    const DWORD me = CurrentThreadIdForUi();
    // Queueing to oneself would wait for an answer nobody else can give, so the procedure is
    // called at once. Time-out and flags play no part on this path. The desktop is handled the
    // same way from any thread.
    if (w->threadId == me || hwnd == GetState().desktop) {
        lock.unlock();
        result = CallProcedure(hwnd, message, wParam, lParam);
        return SendOutcome::Answered;
    }
    auto target = w->queue;
    if (!target || !target->alive)
        return SendOutcome::NoReceiver;
    // Given up before queueing, so the hung thread won't find this message when it recovers.
    if ((flags & SMTO_ABORTIFHUNG) && IsHungLocked(*target))
        return SendOutcome::TimedOut;
    const bool timed = timeoutMs != INFINITE;
    auto self = CurrentQueueLocked();
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    // A sender that may give up must not leave the receiver its text buffer: the receiver gets
    // a copy, and the caller's buffer is written only with an answer in time.
    const bool copyText = timed && lParam && (message == WM_GETTEXT || message == WM_SETTEXT);
    if (copyText) {
        if (message == WM_GETTEXT) {
            sent->wParam = std::min<WPARAM>(wParam, kMaxCopiedText);
            sent->text.assign(sent->wParam, L'\0');
        } else {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            // The extra element carries the terminating null, which the receiver needs to find the
            // end of the text.
            sent->text.assign(text, text + std::wcslen(text) + 1);
        }
        // The pointer stays good as long as the shared SentMessage lives, because `text` is not
        // resized after this point. The receiver holds a reference of its own while it works on
        // the message.
        sent->lParam = reinterpret_cast<LPARAM>(sent->text.data());
    }
    target->incoming.push_back(sent);
    WakeQueueLocked(*target);
    // Pushed here and popped once the loop ends, so that SendAnsweredForCurrentThread sees nested
    // sends innermost last.
    t_awaiting.push_back(sent);
    const ULONGLONG deadline = timed ? GetTickCount64() + timeoutMs : 0;
    bool timedOut = false;
    while (!sent->done) {
        // While waiting, answer what others send to this thread, so two threads sending to each
        // other do not dead-lock; SMTO_BLOCK asks not to.
        if (!(flags & SMTO_BLOCK)) {
            HandleIncomingLocked(lock, *self);
            // Answering others releases the lock, so the reply to this send may have come in the
            // meantime. Going on to wait without this test could sleep past it.
            if (sent->done)
                break;
        }
        DWORD wait = INFINITE;
        if (timed) {
            const ULONGLONG now = GetTickCount64();
            ULONGLONG until = deadline;
            // Past the deadline, a receiver that isn't hung gets more time, up to the moment it
            // would count as hung. With a 1000 ms time-out from 0 and a last look at 800, the wait
            // goes on until 5800. If there has been no look by then, the receiver is hung, `until`
            // falls back to the deadline and the send times out.
            if (now >= deadline && (flags & SMTO_NOTIMEOUTIFNOTHUNG) && !IsHungLocked(*target) && target->alive)
                until = target->waitingForMessages ? now + kHungAfterMs : target->lastLook + kHungAfterMs;
            if (now >= until) {
                timedOut = true;
                break;
            }
            // The cap keeps a long wait from being cut off in the conversion or from turning into
            // INFINITE. Waking early does no harm, since the loop works out the rest again.
            wait = static_cast<DWORD>(std::min<ULONGLONG>(until - now, 0x7FFFFFFF));
        }
        const bool responsive = !(flags & SMTO_BLOCK);
        // While it answers incoming sends, this thread must not look hung to others. It is a
        // counter, not a flag, because waits can nest. With SMTO_BLOCK the thread answers nobody,
        // so it isn't counted.
        if (responsive)
            ++self->waitingForMessages;
        lock.unlock();
        const DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, responsive ? QS_SENDMESSAGE : 0);
        lock.lock();
        if (responsive)
            --self->waitingForMessages;
        if (r == WAIT_FAILED && !sent->done) {
            // The thread was asked to stop: give up waiting, the answer is dropped.
            sent->done = true;
            sent->result = 0;
        }
    }
    t_awaiting.pop_back();
    if (timedOut) {
        // Not taken yet: the receiver never sees it. Taken: its late answer lands in `sent`,
        // which nobody reads any more.
        auto& in = target->incoming;
        // Erasing does nothing if the receiver has already taken the message. Clearing `sender`
        // below then keeps its late answer from waking this thread.
        in.erase(std::remove(in.begin(), in.end(), sent), in.end());
        sent->sender = nullptr;
        return SendOutcome::TimedOut;
    }
    if (sent->abandoned)
        return SendOutcome::Abandoned;
    result = sent->result;
    if (copyText && message == WM_GETTEXT && wParam > 0) {
        // Leaves room for the terminator and distrusts the returned length. With a buffer of 10
        // and a result of 25, 9 characters are copied and the null goes to index 9; a negative
        // result copies nothing and stores just the null.
        const std::size_t count = std::min<std::size_t>(std::max<LRESULT>(result, 0), sent->wParam ? sent->wParam - 1 : 0);
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        std::copy_n(sent->text.begin(), count, out);
        out[count] = 0;
    }
    return SendOutcome::Answered;
}

// Waits without limit and drops the outcome, so a caller can't tell an answer of 0 from a window
// that doesn't exist, except by the last error.
LRESULT SendMessageInternal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    SendCore(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, result);
    return result;
}

// Finds the earliest time this thread has to wake by itself. `due` means something only when the
// result is true, and it may lie in the past for a timer that is already late.
bool NextTimerDueLockedFiltered(const ThreadQueue& q, HWND hwnd, UINT min, UINT max, ULONGLONG& due)
{
    // The caret blinks whatever the filter, as long as the thread looks at its queue.
    bool any = CaretDueLocked(q, due);
    if (!InFilter(WM_TIMER, min, max))
        return any;
    for (const auto& t : q.timers) {
        if (!WindowMatches(t.hwnd, hwnd))
            continue;
        if (!any || t.due < due)
            due = t.due;
        any = true;
    }
    return any;
}

} // namespace vela::ui

namespace {

// `frameOnly` says that just the frame needs drawing; PeekCore then sends WM_NCPAINT itself
// instead of handing out a WM_PAINT.
struct PaintCandidate {
    HWND hwnd = nullptr;
    bool frameOnly = false;
};

// Walks depth first and stops at the first hit, a parent before its children. A hidden or
// destroyed window cuts off everything below it. Windows of other threads are not reported, but
// the walk still goes through them, since their children may belong to this queue.
bool FindPaintLocked(const Window& w, const ThreadQueue& q, HWND filter, PaintCandidate& out)
{
    if (!(w.style & WS_VISIBLE) || w.destroyed)
        return false;
    if (w.queue.get() == &q && (!filter || filter == w.handle || filter == reinterpret_cast<HWND>(-1) ? true : false)) {
        const bool clientDirty = !w.update.IsEmpty() || w.internalPaint;
        if ((clientDirty || w.frameDirty) && (!filter || filter == w.handle)) {
            out.hwnd = w.handle;
            // If client and frame are both dirty, the client wins and the window gets a normal
            // WM_PAINT.
            out.frameOnly = !clientDirty;
            return true;
        }
    }
    // Siblings paint from the bottom of the z-order up, so where they overlap the one above is drawn last.
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it)
        if (const Window* c = FindWindowLocked(*it); c && FindPaintLocked(*c, q, filter, out))
            return true;
    return false;
}

// An idle thread looks for paint at every wake; the walk over every window is done again only
// when something may have made a window need painting since a walk found nothing.
bool FindPaintForQueueLocked(ThreadQueue& q, HWND filter, PaintCandidate& out)
{
    // Read before the walk and stored only after it failed. Equal numbers mean that nothing has
    // asked for painting since, so the walk can be skipped.
    const std::uint64_t generation = GetState().paintGeneration;
    if (q.nothingToPaintAt == generation)
        return false;
    const Window* desktop = FindWindowLocked(GetState().desktop);
    for (HWND h : desktop->children)
        if (const Window* w = FindWindowLocked(h); w && FindPaintLocked(*w, q, filter, out))
            return true;
    // A walk with a filter says nothing about the other windows, so only an unfiltered miss may be
    // remembered.
    if (filter == nullptr)
        q.nothingToPaintAt = generation;
    return false;
}

LPARAM KeyFlags(const InputEvent& e)
{
    return e.lParam;
}

// Turns the front input event into a message for this thread. Returns false when there is none
// for it now; an event nobody can take is dropped.
bool TakeInputLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& q, MSG& msg, HWND hwndFilter, UINT min,
    UINT max, bool remove)
{
    auto& s = GetState();
    while (!s.input.empty()) {
        // A copy, because the lock is released several times below and other threads can change
        // the deque in the meantime.
        InputEvent e = s.input.front();
        HWND target = InputTargetLocked(e);
        Window* tw = FindLiveWindowLocked(target);
        if (!tw) {
            if (e.kind == InputEvent::Kind::Mouse) {
                s.cursorPos = e.screen;
                if (s.mouseOver) {
                    // Tracking is one-shot: the flag is cleared as the message is posted, and the
                    // window has to ask again to hear of the next leave.
                    if (Window* old = FindLiveWindowLocked(s.mouseOver); old && (old->trackFlags & TME_LEAVE)) {
                        old->trackFlags &= ~TME_LEAVE;
                        PostLocked(*old, WM_MOUSELEAVE, 0, 0);
                    }
                    s.mouseOver = nullptr;
                }
            }
            TraceButtonDroppedLocked(e, target, "no window there");
            if (e.kind == InputEvent::Kind::Key)
                TraceKeyLocked(e, nullptr);
            s.input.pop_front();
            continue;
        }
        // The input queue is shared by the threads and taken strictly from the front. An event for
        // another thread stays where it is, and this thread gets no input until the owner has
        // taken it, even if later events are its own.
        if (tw->queue.get() != &q)
            return false;
        if (e.kind == InputEvent::Kind::Mouse) {
            Window* top = FindWindowLocked(TopLevelOfLocked(*tw));
            // A window holding the capture gets its mouse input without this test.
            if (!s.capture && top && (top->style & WS_DISABLED)) {
                // Input to a window disabled by a modal loop is thrown away.
                TraceButtonDroppedLocked(e, target, "its window is disabled");
                s.input.pop_front();
                continue;
            }
            // Hit testing and cursor shape, before the mouse message itself.
            lock.unlock();
            LRESULT hit = HTCLIENT;
            // With the capture, the hit test is skipped and the hit stays HTCLIENT, so the
            // capturing window gets client messages even when the pointer is outside it.
            if (target != s.capture) {
                hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(e.screen.x, e.screen.y));
                // A transparent window (a group box) passes the point to what lies below it: a sibling
                // under it in z-order first, its parent last.
                std::vector<HWND> passed;
                int guard = 0;
                // Each round adds the transparent window to `passed` and searches again without
                // it. Top-level windows end the search, and the counter stops it after 32 rounds.
                while (hit == HTTRANSPARENT && guard++ < 32) {
                    if (!(GetWindowLongW(target, GWL_STYLE) & WS_CHILD) || !GetParent(target))
                        break;
                    passed.push_back(target);
                    lock.lock();
                    HWND below = WindowFromPointLocked(e.screen, &passed);
                    lock.unlock();
                    if (!below)
                        break;
                    target = below;
                    hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(e.screen.x, e.screen.y));
                }
            }
            lock.lock();
            // The hit test ran without the lock, and its handlers may have destroyed the window.
            if (!FindLiveWindowLocked(target)) {
                TraceButtonDroppedLocked(e, target, "its window went during the hit test");
                s.input.pop_front();
                continue;
            }
            UINT message = e.message;
            const bool client = hit == HTCLIENT || target == s.capture;
            // A press is a double click when the one before it went to the same window within the
            // double-click time and rectangle. The decision is remembered only when the press is
            // taken off the queue: a look ahead must not make the same press count twice.
            const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
            const UINT pressed = message;
            if (press) {
                Window* w = FindLiveWindowLocked(target);
                // Two pixels either way are allowed: after a press at (100, 100), one at (102, 99)
                // can pair with it, one at (103, 100) can't. Button and window must be the same
                // too.
                const bool twice = s.lastClickMessage == message && s.lastClickWindow == target &&
                                   e.time - s.lastClickTime <= GetDoubleClickTime() &&
                                   std::abs(e.screen.x - s.lastClickPos.x) <= 2 && // SM_CXDOUBLECLK 4, centred
                                   std::abs(e.screen.y - s.lastClickPos.y) <= 2;
                // Inside the client area the class has to ask for double clicks with CS_DBLCLKS;
                // on the frame, such as the caption, they come regardless.
                const bool wantsDbl = w && (w->cls->style & CS_DBLCLKS || !client);
                if (twice && wantsDbl)
                    message += 2; // the ...DBLCLK message follows ...UP
            }
            if (!InFilter(message, min, max) && !InFilter(client ? message : message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, min, max))
                return false;
            if (!WindowMatches(target, hwndFilter))
                return false;
            // A look without removal leaves here, before the cursor, click, key and hover states
            // are touched. Those change only when the event is really taken.
            if (!remove) {
                msg = MSG{target, message, 0, 0, e.time, e.screen};
                return true;
            }
            s.input.pop_front();
            s.cursorPos = e.screen;
            if (message != WM_MOUSEMOVE)
                TraceButtonLocked(e, message, target);
            if (press) {
                if (message != pressed) {
                    s.lastClickMessage = 0; // a third press starts a new pair
                } else {
                    s.lastClickMessage = pressed;
                    s.lastClickWindow = target;
                    s.lastClickTime = e.time;
                    s.lastClickPos = e.screen;
                }
            }
            // Moves and wheel turns carry no button change and must leave the key state alone.
            if (message != WM_MOUSEMOVE && message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL) {
                const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                                  message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
                int vk = VK_LBUTTON;
                if (message >= WM_RBUTTONDOWN && message <= WM_RBUTTONDBLCLK)
                    vk = VK_RBUTTON;
                else if (message >= WM_MBUTTONDOWN)
                    vk = VK_MBUTTON;
                s.keyState[vk] = down ? 0x80 : 0;
            }
            // The pointer went to another window: the old one hears of it if it asked to, and the
            // new one is remembered for next time.
            if (s.mouseOver != target) {
                if (Window* old = FindLiveWindowLocked(s.mouseOver); old && (old->trackFlags & TME_LEAVE)) {
                    old->trackFlags &= ~TME_LEAVE;
                    PostLocked(*old, WM_MOUSELEAVE, 0, 0);
                }
                s.mouseOver = target;
            }
            // Built after the key state was updated, so a press already shows its own button and a
            // release no longer does.
            WPARAM keys = 0;
            if (s.keyState[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
            if (s.keyState[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
            if (s.keyState[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
            if (s.keyState[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
            if (s.keyState[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
            Window* w = FindLiveWindowLocked(target);
            HWND topLevel = TopLevelOfLocked(*w);
            const bool buttonDown = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
            // Only presses activate. The top-level window is compared, so a click on another child
            // of the active window doesn't activate again.
            const bool needActivate = buttonDown && s.active != topLevel && topLevel;
            // A press on the active window still brings it to the top: a window shown without
            // activation (an alarm's pop-up) may lie over it.
            const Window* clickedTop = topLevel ? FindLiveWindowLocked(topLevel) : nullptr;
            const bool needRaise =
                buttonDown && s.active == topLevel && clickedTop && RaiseWouldUncoverLocked(*clickedTop);
            // The messages below run window procedures, which take the lock themselves. From here
            // on the event is already off the queue and the target may vanish.
            lock.unlock();
            SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, message));
            if (needActivate) {
                const LRESULT how = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topLevel),
                    MAKELPARAM(hit, message));
                if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) {
                    if (!(GetWindowLongW(topLevel, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
                        ActivateWindowInternal(topLevel, WA_CLICKACTIVE);
                }
                // The two EAT answers discard the press after any activation has been done. The
                // event was removed above, so the loop simply goes on to the next one.
                if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) {
                    lock.lock();
                    TraceButtonDroppedLocked(e, target, "the activation ate it");
                    continue;
                }
            } else if (needRaise) {
                SetWindowPos(topLevel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            lock.lock();
            if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
                // Wheel messages go to the window under the pointer (or the capture), with screen
                // coordinates, as a person on any desktop of today expects: a list scrolls when the
                // wheel turns over it, not only after a click has given it the focus.
                msg = MSG{target, message, MAKEWPARAM(keys, HIWORD(e.wParam)), MAKELPARAM(e.screen.x, e.screen.y),
                          e.time, e.screen};
                return true;
            }
            if (client) {
                // Looked up again because the handlers above may have destroyed the window; the
                // origin (0, 0) then stands in for the missing one.
                Window* cw = FindLiveWindowLocked(target);
                POINT o = cw ? ClientOriginOnScreenLocked(*cw) : POINT{0, 0};
                msg = MSG{target, message, keys, MAKELPARAM(e.screen.x - o.x, e.screen.y - o.y), e.time, e.screen};
            } else {
                // The non-client messages follow the same order as the client ones. WM_LBUTTONDOWN
                // gives 0x0201 - 0x0200 + 0x00A0 = 0x00A1, WM_NCLBUTTONDOWN. They carry the hit
                // code in wParam and screen coordinates in lParam.
                msg = MSG{target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                    MAKELPARAM(e.screen.x, e.screen.y), e.time, e.screen};
            }
            return true;
        }
        // Keyboard.
        UINT message = e.message;
        if (e.kind == InputEvent::Kind::Key) {
            // While Alt is held, other keys become system keys. The Alt key itself is left out, so
            // its own events keep their plain messages.
            const bool alt = (s.keyState[VK_MENU] & 0x80) && e.wParam != VK_MENU;
            if (alt)
                message = message == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP;
        }
        if (!InFilter(message, min, max) || !WindowMatches(target, hwndFilter))
            return false;
        msg = MSG{target, message, e.wParam, KeyFlags(e), e.time, s.cursorPos};
        if (e.kind == InputEvent::Kind::Key) {
            lock.unlock();
            // The hook also runs for a look without removal, told apart by the code. The lock is
            // released for it, as hooks may call any function here.
            const bool swallowed = RunKeyboardHooks(remove ? HC_ACTION : HC_NOREMOVE, e.wParam, e.lParam);
            lock.lock();
            // A swallowed key leaves the queue even on a mere look, or the next look would offer
            // it again. The key state still follows the key, so it doesn't seem stuck down.
            if (swallowed) {
                if (!s.input.empty())
                    s.input.pop_front();
                if (e.message == WM_KEYDOWN || e.message == WM_KEYUP)
                    s.keyState[e.wParam & 0xFF] = e.message == WM_KEYDOWN ? 0x80 : 0;
                continue;
            }
        }
        if (remove) {
            if (!s.input.empty())
                s.input.pop_front();
            if (e.kind == InputEvent::Kind::Key)
                TraceKeyLocked(e, target);
            // The text the key gave is kept beside its message, because MSG has no room for it.
            // TranslateMessage compares the two before it uses the text.
            if (e.kind == InputEvent::Kind::Key && e.message == WM_KEYDOWN) {
                q.keyTextFor = msg;
                q.keyText = std::move(e.text);
            }
            if (e.kind == InputEvent::Kind::Key) {
                const int vk = static_cast<int>(e.wParam & 0xFF);
                const bool down = e.message == WM_KEYDOWN;
                BYTE toggled = s.keyState[vk] & 0x01;
                // Bit 0 flips on a fresh press only, not on auto-repeat. From 0x00: press gives
                // 0x81, repeat 0x81, release 0x01, the next press 0x80, release 0x00.
                // TranslateMessage reads this bit for Caps Lock.
                if (down && !(s.keyState[vk] & 0x80))
                    toggled ^= 0x01;
                s.keyState[vk] = static_cast<BYTE>((down ? 0x80 : 0) | toggled);
                // Keeps the generic key down while either side is down: with both Shift keys held,
                // releasing the left one leaves VK_SHIFT pressed.
                auto mirror = [&](int generic, int left, int right) {
                    if (vk == left || vk == right)
                        s.keyState[generic] = static_cast<BYTE>((s.keyState[left] | s.keyState[right]) & 0x80);
                };
                mirror(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
                mirror(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
                mirror(VK_MENU, VK_LMENU, VK_RMENU);
            }
        }
        return true;
    }
    return false;
}

// One look at the queue in Windows' order. Called and returns with the lock held.
bool PeekCore(std::unique_lock<std::mutex>& lock, ThreadQueue& q, MSG& msg, HWND hwnd, UINT min, UINT max, UINT flags)
{
    const bool remove = (flags & PM_REMOVE) != 0;
    // Every look counts as a sign of life for IsHungLocked, even one that finds nothing.
    q.lastLook = GetTickCount64();
    HandleIncomingLocked(lock, q);
    CaretTickLocked(q);
    // Takes the oldest message that passes the filter. Those skipped keep their place for a later
    // look with another filter.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!InFilter(it->msg.message, min, max) || !WindowMatches(it->msg.hwnd, hwnd))
            continue;
        msg = it->msg;
        if (remove)
            q.posted.erase(it);
        return true;
    }
    if (TakeInputLocked(lock, q, msg, hwnd, min, max, remove))
        return true;
    // Taking input may have released the lock for hit tests or hooks, so sends may have arrived
    // since the first call.
    HandleIncomingLocked(lock, q);
    // Comes after posted messages and input, so work already queued is done before the loop ends.
    // The filter isn't asked: a loop that reads only some messages must still see the quit.
    if (q.quit) {
        msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowTick(), GetState().cursorPos};
        if (remove)
            q.quit = false;
        return true;
    }
    // Each pass either hands out a WM_PAINT or draws one frame and looks again. The limit keeps
    // windows that dirty their frames again and again from holding the thread here.
    for (int guard = 0; guard < 1000 && InFilter(WM_PAINT, min, max); ++guard) {
        PaintCandidate c;
        if (!FindPaintForQueueLocked(q, hwnd, c))
            break;
        if (c.frameOnly) {
            Window* w = FindWindowLocked(c.hwnd);
            // Cleared before the send, so a request made while the frame is being drawn sets it
            // again and isn't lost.
            w->frameDirty = false;
            lock.unlock();
            SendMessageW(c.hwnd, WM_NCPAINT, 1, 0);
            lock.lock();
            continue;
        }
        // Nothing is marked as painted, not even with PM_REMOVE. The same window is reported again
        // until its update region is empty and no internal paint is pending.
        msg = MSG{c.hwnd, WM_PAINT, 0, 0, NowTick(), GetState().cursorPos};
        return true;
    }
    if (InFilter(WM_TIMER, min, max)) {
        const ULONGLONG now = GetTickCount64();
        Timer* best = nullptr;
        for (auto& t : q.timers) {
            if (t.due > now || !WindowMatches(t.hwnd, hwnd))
                continue;
            // The timer that is longest overdue goes first; at equal times, the one created
            // earlier. Without this order a short timer could starve the others.
            if (!best || t.due < best->due || (t.due == best->due && t.order < best->order))
                best = &t;
        }
        if (best) {
            msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), NowTick(), GetState().cursorPos};
            // Counted from now and not from the old due time, so missed ticks merge into one. A
            // 100 ms timer due at 1000 but taken at 1350 is due next at 1450.
            if (remove)
                best->due = now + best->elapse; // one pending WM_TIMER per timer, however late
            return true;
        }
    }
    return false;
}

// Hooks get a pointer to the caller's local MSG and may change it. Both callers copy it out only
// afterwards, so the program sees the changed message.
void RunGetMessageHook(MSG& msg, UINT flags)
{
    bool any = false;
    {
        auto lock = LockState();
        any = !HooksOfKindLocked(WH_GETMESSAGE, CurrentThreadIdForUi()).empty();
    }
    if (any)
        RunHookChain(WH_GETMESSAGE, HC_ACTION, flags & PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
}

} // namespace

namespace vela::ui {

// Tells whether a look at the queue would find something of the kinds in the mask. Callers test it
// under the same lock in which they mark themselves as waiting, so nothing can slip in between the
// two.
bool QueueHasInputLocked(ThreadQueue& q, DWORD wakeMask)
{
    if ((wakeMask & QS_SENDMESSAGE) && !q.incoming.empty())
        return true;
    if ((wakeMask & QS_POSTMESSAGE) && (!q.posted.empty() || q.quit))
        return true;
    if (wakeMask & QS_TIMER) {
        ULONGLONG due = 0;
        if (NextTimerDueLocked(q, due) && due <= GetTickCount64())
            return true;
    }
    if (wakeMask & QS_PAINT) {
        PaintCandidate c;
        // No filter is used, so a walk that finds nothing is remembered and the next idle check is
        // cheap.
        if (FindPaintForQueueLocked(q, nullptr, c))
            return true;
    }
    if ((wakeMask & QS_INPUT) && !GetState().input.empty()) {
        HWND target = InputTargetLocked(GetState().input.front());
        Window* w = FindLiveWindowLocked(target);
        if (!w || w->queue.get() == &q)
            return true; // ours, or to be dropped by whoever looks first
    }
    return false;
}

} // namespace vela::ui

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        // The handles are copied because each send releases the lock, and a handler may open or
        // close windows. One that has gone by its turn just fails on its own.
        std::vector<HWND> tops;
        {
            EnsureStarted();
            auto lock = LockState();
            for (HWND h : FindWindowLocked(GetState().desktop)->children)
                tops.push_back(h);
        }
        for (HWND h : tops)
            SendMessageInternal(h, message, wParam, lParam);
        return 0;
    }
    return SendMessageInternal(hwnd, message, wParam, lParam);
}

// Returns 1 when the send went through and 0 when it didn't, and writes `*result` only in the
// first case. A receiver that went away counts as success with a result of 0, unless
// SMTO_ERRORONEXIT is set.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
    DWORD_PTR* result)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT r = 0;
    // INFINITE is a time-out like any other here: the longest one.
    const DWORD timeout = timeoutMs == INFINITE ? INFINITE - 1 : timeoutMs;
    // The time-out passed here is below INFINITE, so SendCore treats the send as timed and copies
    // text buffers.
    switch (SendCore(hwnd, message, wParam, lParam, flags, timeout, r)) {
    case SendOutcome::Answered:
        break;
    case SendOutcome::TimedOut:
        SetLastError(ERROR_TIMEOUT);
        return 0;
    case SendOutcome::Abandoned:
        if (flags & SMTO_ERRORONEXIT)
            return 0;
        break;
    case SendOutcome::NoReceiver:
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (result)
        *result = static_cast<DWORD_PTR>(r);
    return 1;
}

// Never waits for another thread: the message goes into the receiver's `incoming`, ahead of its
// posted messages. For a window of the calling thread the procedure has already run on return.
BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    EnsureStarted();
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->threadId == CurrentThreadIdForUi()) {
        lock.unlock();
        CallProcedure(hwnd, message, wParam, lParam);
        return TRUE;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    // `sender` stays null, so HandleIncomingLocked runs the procedure and wakes nobody with the
    // result.
    sent->notifyOnly = true;
    w->queue->incoming.push_back(sent);
    WakeQueueLocked(*w->queue);
    return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    EnsureStarted();
    if (!hwnd)
        return PostThreadMessageW(CurrentThreadIdForUi(), message, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        // Handles are collected first and the lock let go, since PostMessageW takes it again for
        // each window and the mutex isn't recursive.
        std::vector<HWND> tops;
        {
            auto lock = LockState();
            for (HWND h : FindWindowLocked(GetState().desktop)->children)
                tops.push_back(h);
        }
        for (HWND h : tops)
            PostMessageW(h, message, wParam, lParam);
        return TRUE;
    }
    auto lock = LockState();
    Window* w = FindLiveWindowLocked(hwnd);
    if (!w || !w->queue || !w->queue->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& s = GetState();
    w->queue->posted.push_back(PostedMessage{MSG{hwnd, message, wParam, lParam, NowTick(), s.cursorPos}, ++s.postSequence});
    WakeQueueLocked(*w->queue);
    return TRUE;
}

// Such a message has no window, so DispatchMessageW ignores it. The receiving thread has to pick
// it up in its own message loop.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    EnsureStarted();
    auto lock = LockState();
    std::shared_ptr<ThreadQueue> q = threadId == CurrentThreadIdForUi() ? CurrentQueueLocked() : QueueOfThreadLocked(threadId);
    if (!q || !q->alive) {
        SetLastError(ERROR_INVALID_PARAMETER); // ERROR_INVALID_THREAD_ID on Windows
        return FALSE;
    }
    auto& s = GetState();
    q->posted.push_back(PostedMessage{MSG{nullptr, message, wParam, lParam, NowTick(), s.cursorPos}, ++s.postSequence});
    WakeQueueLocked(*q);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    EnsureStarted();
    auto lock = LockState();
    auto q = CurrentQueueLocked();
    // A flag and not a posted message, so that PeekCore can make up WM_QUIT once posted messages
    // and input have run out. A second call before then only replaces the exit code.
    q->quit = true;
    q->quitCode = exitCode;
    WakeQueueLocked(*q);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags)
{
    if (!msg)
        return FALSE;
    EnsureStarted();
    auto lock = LockState();
    auto q = CurrentQueueLocked();
    // A local message, so the caller's structure stays untouched when nothing is found, and the
    // hook can change it before it is copied out.
    MSG m{};
    if (!PeekCore(lock, *q, m, hwnd, min, max, flags))
        return FALSE;
    // Stored before the hook runs, so GetMessageTime and GetMessagePos already speak of this
    // message inside it.
    q->lastMessage = m;
    lock.unlock();
    RunGetMessageHook(m, flags);
    *msg = m;
    return TRUE;
}

// Looks, and if nothing is there, runs the idle handlers, checks once more and sleeps until a wake
// or the next timer. Every wake goes back to a full look, because it doesn't say whether anything
// passes the filter.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    EnsureStarted();
    for (;;) {
        auto lock = LockState();
        auto q = CurrentQueueLocked();
        MSG m{};
        if (PeekCore(lock, *q, m, hwnd, min, max, PM_REMOVE)) {
            q->lastMessage = m;
            lock.unlock();
            RunGetMessageHook(m, PM_REMOVE);
            *msg = m;
            // Judged after the hook has run, so a hook that turns the message into WM_QUIT, or
            // away from it, decides whether the loop ends.
            return m.message == WM_QUIT ? FALSE : TRUE;
        }
        DWORD timeout = INFINITE;
        ULONGLONG due = 0;
        if (NextTimerDueLockedFiltered(*q, hwnd, min, max, due)) {
            const ULONGLONG now = GetTickCount64();
            // A timer already due gives 0, so the wait only polls. Longer waits are capped to fit
            // a DWORD and stay clear of INFINITE.
            timeout = due <= now ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(due - now, 0x7FFFFFFF));
        }
        lock.unlock();
        // Runs without the lock, as the handlers may post, send or invalidate.
        RunIdleHandlers();
        {
            auto relock = LockState();
            // The idle handlers or another thread may have added something since the look above.
            // Sleeping without this check could miss it.
            if (QueueHasInputLocked(*q, QS_ALLINPUT))
                continue;
            ++q->waitingForMessages;
        }
        const DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_ALLINPUT);
        {
            auto relock = LockState();
            --q->waitingForMessages;
        }
        if (r == WAIT_FAILED) {
            // The thread was asked to stop: end its message loop.
            *msg = MSG{nullptr, WM_QUIT, 0, 0, NowTick(), POINT{}};
            return FALSE;
        }
    }
}

// Takes nothing off the queue. It returns at once if something is already there, and FALSE only
// when the wait itself fails.
BOOL WaitMessage()
{
    EnsureStarted();
    std::shared_ptr<ThreadQueue> q;
    {
        auto lock = LockState();
        q = CurrentQueueLocked();
        if (QueueHasInputLocked(*q, QS_ALLINPUT))
            return TRUE;
        ++q->waitingForMessages;
    }
    const DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    auto lock = LockState();
    --q->waitingForMessages;
    return r != WAIT_FAILED;
}

DWORD GetQueueStatus(UINT flags)
{
    EnsureStarted();
    auto lock = LockState();
    auto q = CurrentQueueLocked();
    DWORD status = 0;
    // Key and mouse are tested as one, so asking for either reports both bits when input is
    // waiting.
    for (DWORD bit : {QS_SENDMESSAGE, QS_POSTMESSAGE, QS_TIMER, QS_PAINT, QS_KEY | QS_MOUSE})
        if ((flags & bit) && QueueHasInputLocked(*q, bit))
            status |= bit;
    // Both halves carry the same bits, with no split between new and already seen: a waiting
    // posted message (0x0008) gives 0x00080008.
    return status << 16 | status;
}

BOOL InSendMessage()
{
    auto lock = LockState();
    auto q = CurrentQueueLocked();
    return !q->receiving.empty();
}

// Lets the sender go on while the procedure is still running, for instance before it opens a
// dialog. Only the first reply counts; FALSE means no sent message is being handled or it has been
// answered already.
BOOL ReplyMessage(LRESULT result)
{
    auto lock = LockState();
    auto q = CurrentQueueLocked();
    if (q->receiving.empty())
        return FALSE;
    auto& sent = q->receiving.back();
    if (sent->done)
        return FALSE;
    sent->result = result;
    sent->done = true;
    if (sent->sender)
        WakeQueueLocked(*sent->sender);
    return TRUE;
}

LONG GetMessageTime()
{
    auto lock = LockState();
    return static_cast<LONG>(CurrentQueueLocked()->lastMessage.time);
}

DWORD GetMessagePos()
{
    auto lock = LockState();
    const POINT p = CurrentQueueLocked()->lastMessage.pt;
    // Each coordinate is cut to 16 bits, so callers must read them as signed values to get
    // negative positions right.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

namespace {

// The character a key gives on a US keyboard; 0 for keys that give none.
wchar_t CharForKey(UINT vk, bool shift, bool ctrl, bool caps)
{
    // Letter key codes equal the capital's ASCII code. Ctrl gives the control character, so Ctrl+C
    // is 'C' - 'A' + 1 = 3. Shift and Caps Lock cancel each other out; adding 32 makes the small
    // letter.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return static_cast<wchar_t>(vk - 'A' + 1);
        const bool upper = shift != caps;
        return static_cast<wchar_t>(upper ? vk : vk + 32);
    }
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so it starts with the character over 0: Shift+2 takes index 2,
        // '@'.
        static const wchar_t shifted[] = L")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<wchar_t>(vk);
    }
    if (vk >= static_cast<UINT>(VK_NUMPAD0) && vk <= static_cast<UINT>(VK_NUMPAD9))
        return static_cast<wchar_t>('0' + vk - VK_NUMPAD0);
    struct Entry { int vk; wchar_t plain; wchar_t shifted; };
    static const Entry table[] = {
        {VK_SPACE, L' ', L' '}, {VK_RETURN, L'\r', L'\r'}, {VK_BACK, 8, 8}, {VK_TAB, L'\t', L'\t'},
        {VK_ESCAPE, 27, 27}, {VK_OEM_1, L';', L':'}, {VK_OEM_PLUS, L'=', L'+'}, {VK_OEM_COMMA, L',', L'<'},
        {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PERIOD, L'.', L'>'}, {VK_OEM_2, L'/', L'?'}, {VK_OEM_3, L'`', L'~'},
        {VK_OEM_4, L'[', L'{'}, {VK_OEM_5, L'\\', L'|'}, {VK_OEM_6, L']', L'}'}, {VK_OEM_7, L'\'', L'"'},
        {VK_MULTIPLY, L'*', L'*'}, {VK_ADD, L'+', L'+'}, {VK_SUBTRACT, L'-', L'-'}, {VK_DECIMAL, L'.', L'.'},
        {VK_DIVIDE, L'/', L'/'},
    };
    for (const auto& e : table)
        if (static_cast<UINT>(e.vk) == vk)
            return shift ? e.shifted : e.plain;
    return 0;
}

} // namespace

// Turns a key press into WM_CHAR or WM_SYSCHAR messages in the window's queue; the key message
// itself isn't changed. FALSE means the key gave no character or the message was no key press.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    auto lock = LockState();
    auto& s = GetState();
    // The display's keyboard map said what the key gives (any language, possibly a surrogate
    // pair); otherwise the US map's character.
    std::u16string units;
    const auto q = CurrentQueueLocked();
    const MSG& pressed = q->keyTextFor;
    // The stored text belongs to the last key press taken off the queue. All four fields must
    // agree, or a message the program kept or made up itself would get the text of another key.
    if (!q->keyText.empty() && msg->message == WM_KEYDOWN && pressed.hwnd == msg->hwnd &&
        pressed.wParam == msg->wParam && pressed.lParam == msg->lParam && pressed.time == msg->time) {
        units = q->keyText;
    } else {
        const wchar_t ch = CharForKey(static_cast<UINT>(msg->wParam), (s.keyState[VK_SHIFT] & 0x80) != 0,
                                      (s.keyState[VK_CONTROL] & 0x80) != 0, (s.keyState[VK_CAPITAL] & 0x01) != 0);
        if (ch)
            units.push_back(static_cast<char16_t>(ch));
    }
    if (units.empty())
        return FALSE;
    Window* w = FindLiveWindowLocked(msg->hwnd);
    if (!w)
        return FALSE;
    // The characters come next, in order, before anything posted later.
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
        w->queue->posted.push_front(PostedMessage{MSG{msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                                                      static_cast<WPARAM>(*unit), msg->lParam, msg->time, msg->pt},
                                                  ++s.postSequence});
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if ((msg->message == WM_TIMER || msg->message == WM_SYSCOMMAND + 0x100) && msg->lParam) {
        // Timer procedures run in place of the window procedure.
        bool live = false;
        {
            auto lock = LockState();
            auto q = CurrentQueueLocked();
            // The timer may have been killed or given another procedure after the message was
            // fetched. Only a timer that still exists with this very procedure is called.
            for (auto& t : q->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    live = true;
        }
        if (!live)
            return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    {
        auto lock = LockState();
        Window* w = FindWindowLocked(msg->hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // A window procedure must run on the thread that owns the window, so a message for another
        // thread's window is refused.
        if (w->threadId != CurrentThreadIdForUi()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return proc(hwnd, message, wParam, lParam);
}

// The same window and id means the same timer: a second call restarts it with the new interval and
// procedure. The timer is kept in the queue of the thread that owns the window, which may not be
// the calling one.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    EnsureStarted();
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    auto lock = LockState();
    auto& s = GetState();
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        q = w->queue;
    } else {
        q = CurrentQueueLocked();
        // Without a window, an id is honoured only if it names an existing thread timer, which is
        // then changed. Otherwise a new number is handed out, the first being 0x7FF1, and the
        // caller must use the returned value.
        if (id == 0 || std::none_of(q->timers.begin(), q->timers.end(),
                                    [&](const Timer& t) { return !t.hwnd && t.id == id; })) {
            // Thread timers get an id of their own.
            static UINT_PTR nextThreadTimer = 0x7FF0;
            id = ++nextThreadTimer;
        }
    }
    const ULONGLONG now = GetTickCount64();
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = now + elapse;
            // Wakes the thread because it may be sleeping with a time-out worked out before this
            // timer was set.
            WakeQueueLocked(*q);
            // 0 would mean failure, so a window timer with id 0 is reported as 1. Its stored id
            // stays 0, and that is what WM_TIMER carries.
            return hwnd ? (id ? id : 1) : id;
        }
    q->timers.push_back(Timer{hwnd, id, elapse, proc, now + elapse, ++s.timerOrder});
    WakeQueueLocked(*q);
    return hwnd ? (id ? id : 1) : id;
}

// WM_TIMER messages are made on demand when the queue is looked at, so once the timer is erased no
// further one can turn up. One that has already been fetched is unaffected.
BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto lock = LockState();
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        Window* w = FindWindowLocked(hwnd);
        if (!w)
            return FALSE;
        q = w->queue;
    } else {
        q = CurrentQueueLocked();
    }
    auto& t = q->timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    return TRUE;
}

HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (!proc || kind < WH_MSGFILTER || kind > WH_MOUSE_LL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    EnsureStarted();
    auto lock = LockState();
    auto& s = GetState();
    Hook h;
    h.handle = reinterpret_cast<HHOOK>(s.nextHook++);
    h.kind = kind;
    h.proc = proc;
    h.threadId = threadId;
    // New hooks go to the front, so the newest runs first and CallNextHookEx walks on towards
    // older ones.
    s.hooks.insert(s.hooks.begin(), h);
    return h.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto lock = LockState();
    auto& v = GetState().hooks;
    auto it = std::find_if(v.begin(), v.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == v.end()) {
        SetLastError(1404); // ERROR_INVALID_HOOK_HANDLE
        return FALSE;
    }
    v.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    HOOKPROC next = nullptr;
    {
        auto lock = LockState();
        const auto& v = GetState().hooks;
        // The place of the calling hook in the list is found by its handle, so the chain goes on
        // from there even if others were added meanwhile. If the hook has been removed, its place
        // is lost and the chain ends with 0.
        auto it = std::find_if(v.begin(), v.end(), [&](const Hook& h) { return h.handle == hook; });
        if (it == v.end())
            return 0;
        const int kind = it->kind;
        const DWORD me = CurrentThreadIdForUi();
        for (++it; it != v.end(); ++it)
            if (it->kind == kind && (it->threadId == 0 || it->threadId == me)) {
                next = it->proc;
                break;
            }
    }
    // Called with the lock released, like the first hook in the chain, so that it can itself go on
    // with CallNextHookEx.
    return next ? next(code, wParam, lParam) : 0;
}
