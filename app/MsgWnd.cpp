#include "MsgWnd.h"

#include "EventDispatch.h"
#include "win/Time.h"

#include <algorithm>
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
    blocks.push_back(std::make_unique<Block>());
    head = blocks.back().get();
    head->slots = std::make_unique_for_overwrite<Slot[]>(kRecordsPerBlock);
    tail = head;
    drainThread = std::this_thread::get_id();
}

CMsgWnd::~CMsgWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    // What was never dispatched goes with the window; the blocks the library handed over with it
    // are ours to free.
    for (Block* block = head; block != nullptr; block = block->next.load(std::memory_order_acquire)) {
        const std::size_t taken = std::min(block->reserved.load(std::memory_order_acquire), kRecordsPerBlock);
        const std::size_t sequence = block->sequence.load(std::memory_order_relaxed);
        for (std::size_t i = block == head ? headSlot : 0; i < taken; ++i)
            if (block->slots[i].filledIn.load(std::memory_order_acquire) == sequence)
                FreeLibraryBlock(block->slots[i].record);
    }
}

std::size_t CMsgWnd::QueuedBlocks() const
{
    // A producer's look may be older than the drain's: never less than none.
    const std::size_t newest = tail.load(std::memory_order_acquire)->sequence.load(std::memory_order_relaxed);
    const std::size_t drained = drainedBlocks.load();
    return newest > drained ? newest - drained : 0;
}

void CMsgWnd::WaitForRoom()
{
    if (drainStopped.load(std::memory_order_relaxed) || stalledAt.load() == drainedBlocks.load() ||
        drainThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        return;
    std::unique_lock lock(roomLock);
    ++roomWaiters;
    // Real time, not the platform clock: the bound only keeps a stalled GUI thread from holding the
    // producers, and a test's stopped clock must not turn it into a hang.
    const bool room = roomFreed.wait_for(lock, kLongestWait, [this] {
        return QueuedBlocks() <= kResumeAtBlocks || drainStopped.load(std::memory_order_relaxed);
    });
    --roomWaiters;
    if (!room)
        stalledAt = drainedBlocks.load();
}

void CMsgWnd::HeadMoved()
{
    drainedBlocks = head->sequence.load(std::memory_order_relaxed);
    if (roomWaiters.load() > 0 && QueuedBlocks() <= kResumeAtBlocks) {
        { std::lock_guard guard(roomLock); }
        roomFreed.notify_all();
    }
}

int CMsgWnd::PushMessage(const LogicCommand& record)
{
    if (QueuedBlocks() >= kWaitAtBlocks)
        WaitForRoom();
    for (;;) {
        Block* block = tail.load(std::memory_order_acquire);
        const std::size_t slot = block->reserved.fetch_add(1);
        if (slot < kRecordsPerBlock) {
            Slot& into = block->slots[slot];
            std::memcpy(&into.record, &record, sizeof(LogicCommand));
            into.filledIn.store(block->sequence.load(std::memory_order_relaxed), std::memory_order_release);
            break;
        }
        Grow(block);
    }
    // The increment above and this load pair with the idle tick's clearing of the flag and its look
    // at the queue: either the tick sees the record or this producer sees the flag down.
    const HWND target = wakeTarget.load();
    if (target != nullptr && !awake.load() && !awake.exchange(true) &&
        !::PostMessageW(target, WM_LOGIC_EVENTS_WAKE, 0, 0))
        awake = false;
    return 0;
}

void CMsgWnd::Grow(Block* full)
{
    std::lock_guard guard(growLock);
    // Another producer chained the next block, or `full` is an old pointer to a header chained anew
    // since: either way the producer tries the newest block again.
    if (tail.load(std::memory_order_relaxed) != full ||
        full->reserved.load(std::memory_order_acquire) < kRecordsPerBlock)
        return;
    Block* next;
    if (spare.empty()) {
        blocks.push_back(std::make_unique<Block>());
        next = blocks.back().get();
    } else {
        next = spare.back();
        spare.pop_back();
        if (next->slots)
            --spareWithSlots;
    }
    if (!next->slots)
        next->slots = std::make_unique_for_overwrite<Slot[]>(kRecordsPerBlock);
    next->next.store(nullptr, std::memory_order_relaxed);
    next->sequence.store(full->sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // From here a producer holding an old pointer to this header may take a slot: the block is
    // chained before the lock is left, so its record is not lost.
    next->reserved.store(0, std::memory_order_release);
    full->next.store(next, std::memory_order_release);
    tail.store(next, std::memory_order_release);
}

LogicCommand* CMsgWnd::NextRecord()
{
    for (;;) {
        if (headSlot < kRecordsPerBlock) {
            if (headSlot >= headTaken) {
                headTaken = std::min(head->reserved.load(std::memory_order_acquire), kRecordsPerBlock);
                if (headSlot >= headTaken)
                    return nullptr;
            }
            // The producer that took this slot may still be copying into it.
            Slot& slot = head->slots[headSlot];
            const std::size_t sequence = head->sequence.load(std::memory_order_relaxed);
            for (int spins = 0; slot.filledIn.load(std::memory_order_acquire) != sequence; ++spins)
                if (spins >= 64)
                    std::this_thread::yield();
            ++headSlot;
            return &slot.record;
        }
        // The block is drained; a full block whose successor is not chained yet means the producer
        // chaining it has not queued its record either.
        Block* next = head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return nullptr;
        retired.push_back(head);
        head = next;
        headSlot = 0;
        headTaken = 0;
        HeadMoved();
    }
}

void CMsgWnd::RecycleRetired()
{
    std::vector<std::unique_ptr<Slot[]>> freed;
    {
        std::lock_guard guard(growLock);
        for (Block* block : retired) {
            if (spareWithSlots < kSpareSlotBlocks)
                ++spareWithSlots;
            else
                freed.push_back(std::move(block->slots));
            spare.push_back(block);
        }
    }
    retired.clear();
}

void CMsgWnd::Dispatch(LogicCommand& record)
{
    // Handlers run with no lock held.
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
    drainThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    const DWORD start = GetTickCount();
    // Reading the clock costs as much as a quick handler: while a whole millisecond has not passed
    // since the last look, looks grow further apart, up to one in sixteen records; a slow handler
    // brings them back to every record.
    constexpr unsigned kMostRecordsBetweenLooks = 16;
    DWORD lastLook = start;
    unsigned recordsBetweenLooks = 1, sinceLook = 0;
    bool any = false;
    while (LogicCommand* record = NextRecord()) {
        any = true;
        Dispatch(*record);
        if (destroyed)
            break;
        if (++sinceLook < recordsBetweenLooks)
            continue;
        sinceLook = 0;
        const DWORD now = GetTickCount();
        if (now - start >= kMsgWndDrainSliceMs)
            break;
        recordsBetweenLooks = now == lastLook ? std::min(recordsBetweenLooks * 2, kMostRecordsBetweenLooks) : 1;
        lastLook = now;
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
    // Nothing drains from now on: producers waiting for room go on.
    drainStopped = true;
    { std::lock_guard guard(roomLock); }
    roomFreed.notify_all();
}

INT_PTR CMsgWnd::GetQueuedCount()
{
    std::size_t count = 0;
    for (Block* block = head; block != nullptr; block = block->next.load(std::memory_order_acquire))
        count += std::min(block->reserved.load(), kRecordsPerBlock) - (block == head ? headSlot : 0);
    return static_cast<INT_PTR>(count);
}
