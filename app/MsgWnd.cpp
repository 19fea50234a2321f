#include "MsgWnd.h"

#include "EventDispatch.h"
#include "win/Time.h"

#include <cstring>
#include <mutex>
#include <thread>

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
    pending.reserve(kSpareBlocks);
    draining.reserve(kSpareBlocks);
}

CMsgWnd::~CMsgWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    // What was never dispatched goes with the window; the blocks the library handed over with it
    // are ours to free.
    std::lock_guard guard(queueLock);
    for (const BlockPtr& block : pending)
        for (std::size_t i = 0; i < block->taken; ++i)
            FreeLibraryBlock(block->records[i]);
    for (std::size_t b = drainBlock; b < draining.size(); ++b)
        for (std::size_t i = b == drainBlock ? drainRecord : 0; i < draining[b]->taken; ++i)
            FreeLibraryBlock(draining[b]->records[i]);
}

int CMsgWnd::PushMessage(const LogicCommand& record)
{
    Block* block;
    std::size_t slot;
    {
        std::lock_guard guard(queueLock);
        if (pending.empty() || pending.back()->taken == kRecordsPerBlock) {
            if (spare.empty()) {
                // Left uninitialised: every slot is written before it is read.
                pending.emplace_back(new Block);
            } else {
                pending.push_back(std::move(spare.back()));
                spare.pop_back();
            }
        }
        block = pending.back().get();
        slot = block->taken++;
    }
    std::memcpy(&block->records[slot], &record, sizeof(LogicCommand));
    block->filled.fetch_add(1, std::memory_order_release);
    const HWND target = wakeTarget.load();
    if (target != nullptr && !awake.exchange(true) && !::PostMessageW(target, WM_LOGIC_EVENTS_WAKE, 0, 0))
        awake = false;
    return 0;
}

LogicCommand* CMsgWnd::NextRecord()
{
    for (;;) {
        if (drainBlock < draining.size()) {
            Block& block = *draining[drainBlock];
            if (drainRecord < block.taken) {
                // A producer that took a slot of this block may still be copying into it.
                for (int spins = 0; block.filled.load(std::memory_order_acquire) < block.taken; ++spins)
                    if (spins >= 64)
                        std::this_thread::yield();
                return &block.records[drainRecord++];
            }
            retired.push_back(std::move(draining[drainBlock]));
            ++drainBlock;
            drainRecord = 0;
            continue;
        }
        // The batch is done: take everything queued since in one step.
        draining.clear();
        drainBlock = 0;
        drainRecord = 0;
        {
            std::lock_guard guard(queueLock);
            draining.swap(pending);
        }
        if (draining.empty())
            return nullptr;
    }
}

void CMsgWnd::RecycleRetired()
{
    std::vector<BlockPtr> freed;
    {
        std::lock_guard guard(queueLock);
        for (BlockPtr& block : retired) {
            block->taken = 0;
            block->filled.store(0, std::memory_order_relaxed);
            if (spare.size() < kSpareBlocks)
                spare.push_back(std::move(block));
            else
                freed.push_back(std::move(block));
        }
    }
    retired.clear();
}

void CMsgWnd::Dispatch(LogicCommand& record)
{
    // The lock is left before the dispatch, so producers never wait for GUI work.
    ++dispatchDepth;
    handler(record);
    --dispatchDepth;
    if (dispatchDepth == 0 && !retired.empty())
        RecycleRetired();
}

LRESULT CMsgWnd::OnDispatchEvent(WPARAM wParam, LPARAM)
{
    if (static_cast<INT_PTR>(wParam) < 0 || destroyed)
        return 0;
    if (LogicCommand* record = NextRecord())
        Dispatch(*record);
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
    bool any = false;
    while (LogicCommand* record = NextRecord()) {
        any = true;
        Dispatch(*record);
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
    std::size_t count = 0;
    for (std::size_t b = drainBlock; b < draining.size(); ++b)
        count += draining[b]->taken - (b == drainBlock ? drainRecord : 0);
    std::lock_guard guard(queueLock);
    for (const BlockPtr& block : pending)
        count += block->taken;
    return static_cast<INT_PTR>(count);
}
