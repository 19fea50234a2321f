#include "MsgWnd.h"

#include "EventDispatch.h"
#include "win/Time.h"

#include <cstring>
#include <mutex>
#include <thread>

namespace {
constexpr std::size_t kMsgWndInitialRoom = 1024;
}

IMPLEMENT_DYNAMIC(CMsgWnd, CWnd)

BEGIN_MESSAGE_MAP(CMsgWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_LOGIC_EVENT, &CMsgWnd::OnDispatchEvent)
    ON_MESSAGE(WM_LOGIC_EVENTS_WAKE, &CMsgWnd::OnWake)
END_MESSAGE_MAP()

CMsgWnd::CMsgWnd(LogicEventHandler eventHandler) : handler(eventHandler != nullptr ? eventHandler : DispatchLogicEvent)
{
    // Room for a burst, so producers seldom grow the queue while they hold its lock.
    pending.reserve(kMsgWndInitialRoom);
    draining.reserve(kMsgWndInitialRoom);
}

CMsgWnd::~CMsgWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    // What was never dispatched goes with the window; the blocks the library handed over with it
    // are ours to free.
    std::lock_guard guard(queueLock);
    for (LogicCommand& record : pending)
        FreeLibraryBlock(record);
    for (std::size_t next = drainNext; next < draining.size(); ++next)
        FreeLibraryBlock(draining[next]);
}

void CMsgWnd::QueueLock::lock()
{
    for (int spins = 0; held.test_and_set(std::memory_order_acquire); ++spins)
        if (spins >= 64)
            std::this_thread::yield();
}

int CMsgWnd::PushMessage(const LogicCommand& record)
{
    {
        std::lock_guard guard(queueLock);
        pending.push_back(record);
    }
    const HWND target = wakeTarget.load();
    if (target != nullptr && !awake.exchange(true) && !::PostMessageW(target, WM_LOGIC_EVENTS_WAKE, 0, 0))
        awake = false;
    return 0;
}

bool CMsgWnd::TakeHead(LogicCommand& record)
{
    if (drainNext >= draining.size()) {
        // The batch is done: take everything queued since in one step, keeping both buffers.
        draining.clear();
        drainNext = 0;
        {
            std::lock_guard guard(queueLock);
            draining.swap(pending);
        }
        if (draining.empty())
            return false;
    }
    // A copy: a nested drain inside the handler may swap the batch away.
    std::memcpy(&record, &draining[drainNext], sizeof(LogicCommand));
    ++drainNext;
    return true;
}

LRESULT CMsgWnd::OnDispatchEvent(WPARAM wParam, LPARAM)
{
    if (static_cast<INT_PTR>(wParam) < 0 || destroyed)
        return 0;
    LogicCommand record;
    if (!TakeHead(record))
        return 0;
    // The lock is left before the dispatch, so producers never wait for GUI work.
    handler(record);
    return 0;
}

int CMsgWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Records queued before the window existed wake it now; after this, producers do.
    wakeTarget = m_hWnd;
    awake = true;
    SetTimer(kMsgWndDrainTimer, kMsgWndDrainPeriodMs, nullptr);
    return 0;
}

bool CMsgWnd::Drain()
{
    // Take until empty; a record pushed by a handler during the drain is handled in this turn,
    // unless the slice is used up.
    const DWORD start = GetTickCount();
    LogicCommand record;
    bool any = false;
    while (TakeHead(record)) {
        any = true;
        handler(record);
        if (destroyed)
            break;
        if (GetTickCount() - start >= kMsgWndDrainSliceMs)
            break;
    }
    return any;
}

LRESULT CMsgWnd::OnWake(WPARAM, LPARAM)
{
    if (destroyed)
        return 0;
    Drain();
    if (!destroyed && m_hWnd != nullptr)
        SetTimer(kMsgWndDrainTimer, kMsgWndDrainPeriodMs, nullptr);
    return 0;
}

void CMsgWnd::OnTimer(UINT_PTR id)
{
    if (id != kMsgWndDrainTimer || destroyed) {
        CWnd::OnTimer(id);
        return;
    }
    if (Drain() || destroyed || m_hWnd == nullptr || wakeTarget.load() == nullptr) {
        if (!destroyed)
            CWnd::OnTimer(id);
        return;
    }
    // A tick found nothing: the timer stops until a producer wakes the window again. A record
    // pushed while the flag was still up did not post, so the queue is looked at once more.
    KillTimer(kMsgWndDrainTimer);
    awake = false;
    if (GetQueuedCount() > 0 && !awake.exchange(true))
        SetTimer(kMsgWndDrainTimer, kMsgWndDrainPeriodMs, nullptr);
    CWnd::OnTimer(id);
}

void CMsgWnd::OnDestroy()
{
    CWnd::OnDestroy();
    wakeTarget = nullptr;
    if (m_hWnd != nullptr)
        KillTimer(kMsgWndDrainTimer);
    destroyed = true;
}

INT_PTR CMsgWnd::GetQueuedCount()
{
    std::lock_guard guard(queueLock);
    return static_cast<INT_PTR>(pending.size() + (draining.size() - drainNext));
}
