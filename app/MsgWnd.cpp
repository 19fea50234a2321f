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
}

void CMsgWnd::QueueLock::lock()
{
    for (int spins = 0; held.test_and_set(std::memory_order_acquire); ++spins)
        if (spins >= 64)
            std::this_thread::yield();
}

int CMsgWnd::PushMessage(const LogicCommand& record)
{
    std::lock_guard guard(queueLock);
    pending.push_back(record);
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
    SetTimer(kMsgWndDrainTimer, kMsgWndDrainPeriodMs, nullptr);
    return 0;
}

void CMsgWnd::OnTimer(UINT_PTR id)
{
    if (id != kMsgWndDrainTimer || destroyed) {
        CWnd::OnTimer(id);
        return;
    }
    // Take until empty; a record pushed by a handler during the drain is handled in this tick,
    // unless the slice is used up.
    const DWORD start = GetTickCount();
    LogicCommand record;
    while (TakeHead(record)) {
        handler(record);
        if (destroyed)
            return;
        if (GetTickCount() - start >= kMsgWndDrainSliceMs)
            break;
    }
    CWnd::OnTimer(id);
}

void CMsgWnd::OnDestroy()
{
    CWnd::OnDestroy();
    if (m_hWnd != nullptr)
        KillTimer(kMsgWndDrainTimer);
    destroyed = true;
}

INT_PTR CMsgWnd::GetQueuedCount()
{
    std::lock_guard guard(queueLock);
    return static_cast<INT_PTR>(pending.size() + (draining.size() - drainNext));
}
