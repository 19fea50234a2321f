#include "MsgWnd.h"

#include "EventDispatch.h"
#include "win/Time.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

IMPLEMENT_DYNAMIC(CMsgWnd, CWnd)

namespace {

// The bytes of a record up to its last non-zero one: its numbers and the used part of its first
// text, mostly; the code is always kept.
std::uint32_t UsedLength(const LogicCommand& record)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    std::size_t used = sizeof(LogicCommand);
    // Eight bytes at a time over the zero padding of the texts.
    while (used >= 8 + sizeof record.code) {
        std::uint64_t word;
        std::memcpy(&word, bytes + used - 8, 8);
        if (word != 0)
            break;
        used -= 8;
    }
    while (used > sizeof record.code && bytes[used - 1] == 0)
        --used;
    return static_cast<std::uint32_t>(used);
}

// Unpacks the record at `at` of a packed buffer into `record`, and returns the offset after it.
std::size_t Unpack(const std::vector<unsigned char>& from, std::size_t at, LogicCommand& record)
{
    std::uint32_t length;
    std::memcpy(&length, from.data() + at, sizeof length);
    at += sizeof length;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    std::memcpy(bytes, from.data() + at, length);
    std::memset(bytes + length, 0, sizeof(LogicCommand) - length);
    return at + length;
}

}  // namespace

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
    LogicCommand record;
    while (NextPacked(record))
        FreeLibraryBlock(record);
}

std::size_t CMsgWnd::QueuedBlocks() const
{
    // A producer's look may be older than the drain's: never less than none.
    const std::size_t newest = tail.load(std::memory_order_acquire)->sequence.load(std::memory_order_relaxed);
    const std::size_t drained = drainedBlocks.load();
    return newest > drained ? newest - drained : 0;
}

bool CMsgWnd::WaitForRoom()
{
    if (drainStopped.load(std::memory_order_relaxed) ||
        drainThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        return true;
    if (stalledAt.load() == drainedBlocks.load())
        return false;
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
    return room;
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
    // Once records are packed, the ones after them are packed too until the drain has caught up.
    bool pack = packing.load(std::memory_order_acquire);
    if (!pack && QueuedBlocks() >= kWaitAtBlocks)
        pack = !WaitForRoom();
    if (pack)
        Pack(record);
    else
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

void CMsgWnd::Pack(const LogicCommand& record)
{
    const std::uint32_t length = UsedLength(record);
    std::lock_guard guard(packLock);
    const std::size_t at = packed.size();
    packed.resize(at + sizeof length + length);
    std::memcpy(packed.data() + at, &length, sizeof length);
    std::memcpy(packed.data() + at + sizeof length, &record, length);
    packing.store(true, std::memory_order_release);
    packedCount.fetch_add(1);
}

bool CMsgWnd::NextPacked(LogicCommand& unpacked)
{
    if (packedAt >= packedTaken.size()) {
        if (packedCount.load() == 0 && !packing.load(std::memory_order_acquire))
            return false;
        packedTaken.clear();
        packedAt = 0;
        std::lock_guard guard(packLock);
        packedTaken.swap(packed);
        // Caught up: producers queue in the blocks again, and the buffers are given back.
        if (packedTaken.empty()) {
            packing.store(false, std::memory_order_release);
            packed.shrink_to_fit();
            packedTaken.shrink_to_fit();
            return false;
        }
    }
    packedAt = Unpack(packedTaken, packedAt, unpacked);
    packedCount.fetch_sub(1);
    return true;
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

LogicCommand* CMsgWnd::NextRecord(LogicCommand& unpacked)
{
    for (;;) {
        if (headSlot < kRecordsPerBlock) {
            if (headSlot >= headTaken) {
                headTaken = std::min(head->reserved.load(std::memory_order_acquire), kRecordsPerBlock);
                if (headSlot >= headTaken)
                    return NextPacked(unpacked) ? &unpacked : nullptr;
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
            return NextPacked(unpacked) ? &unpacked : nullptr;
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
    LogicCommand unpacked;
    if (LogicCommand* record = NextRecord(unpacked))
        Dispatch(*record);
    return 0;
}

int CMsgWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Records queued before the window existed wake it now; after this, producers do.
    wakeTarget = m_hWnd;
    GoIdle();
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
    bool emptied = false;
    // A packed record is dispatched from here: a nested drain unpacks into its own.
    LogicCommand unpacked;
    ++drainDepth;
    for (;;) {
        LogicCommand* record = NextRecord(unpacked);
        if (record == nullptr) {
            emptied = true;
            break;
        }
        Dispatch(*record);
        if (destroyed)
            break;
        if (std::exchange(turnEnded, false)) {
            // Posted rather than left to the timer: the rest goes on as soon as the thread is free.
            ::PostMessageW(m_hWnd, WM_LOGIC_EVENTS_WAKE, 0, 0);
            break;
        }
        if (++sinceLook < recordsBetweenLooks)
            continue;
        sinceLook = 0;
        const DWORD now = GetTickCount();
        if (now - start >= kMsgWndDrainSliceMs)
            break;
        recordsBetweenLooks = now == lastLook ? std::min(recordsBetweenLooks * 2, kMostRecordsBetweenLooks) : 1;
        lastLook = now;
    }
    --drainDepth;
    return emptied;
}

void CMsgWnd::EndTurn()
{
    if (drainDepth > 0)
        turnEnded = true;
}

void CMsgWnd::GoIdle()
{
    // The clearing of the flag and this look at the queue pair with a producer's increment and its
    // look at the flag: a record pushed while the flag was still up did not post, and is seen here.
    awake = false;
    if (GetQueuedCount() > 0 && !awake.exchange(true) && !::PostMessageW(m_hWnd, WM_LOGIC_EVENTS_WAKE, 0, 0))
        SetTimer(kMsgWndDrainTimer, kMsgWndDrainPeriodMs, nullptr);
}

void CMsgWnd::AfterDrain(bool emptied)
{
    if (destroyed || m_hWnd == nullptr || wakeTarget.load() == nullptr)
        return;
    if (!emptied) {
        SetTimer(kMsgWndDrainTimer, kMsgWndDrainPeriodMs, nullptr);
        return;
    }
    // Nothing is left: the ticks stop, and the next record wakes the window at once rather than
    // waiting up to a tick on an idle thread (the login's answer among them).
    KillTimer(kMsgWndDrainTimer);
    GoIdle();
}

LRESULT CMsgWnd::OnWake(WPARAM, LPARAM)
{
    if (destroyed)
        return 0;
    AfterDrain(Drain());
    return 0;
}

void CMsgWnd::OnTimer(UINT_PTR id)
{
    if (id != kMsgWndDrainTimer || destroyed) {
        CWnd::OnTimer(id);
        return;
    }
    AfterDrain(Drain());
    if (!destroyed)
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
    return static_cast<INT_PTR>(count + packedCount.load());
}
