#pragma once
// The event window: a hidden window through which every event record reaches the GUI thread.
// Producers on any thread append copies of records to its queue; drains dispatch them in arrival
// order by their code. The first record into an empty queue posts the window a wake-up, which
// drains at once; once a drain has emptied the queue, the next record wakes it again, so an idle
// program has no drain wake-ups and no record waits on an idle thread. A drain dispatches without
// holding a lock, and gives the GUI thread back after 5 ms; what is left waits for the 10 ms drain
// timer's next tick, still in order. Nothing is dropped: when a thousand records or more wait, a
// producer on another thread than the drain's waits until the drain has taken half of them, at
// most 100 ms; a drain that makes no progress in that time lets every producer through until it
// moves again, so a stalled or closing GUI thread never holds the device-logic threads up for long.
// What producers add past that bound is kept packed, each record without its trailing zero bytes
// (a state record uses 60 of its 1,840), until the drain has caught up: a GUI thread busy for
// seconds while a large site connects holds tens of thousands of records.

#include "corvex/LogicCommand.h"
#include "mfc/Wnd.h"
#include "win/Sync.h"
#include "win/Types.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// WM_USER + 303: dispatch one queued record.
constexpr UINT WM_LOGIC_EVENT = 0x0400 + 303;
// WM_USER + 304: records arrived in an idle queue.
constexpr UINT WM_LOGIC_EVENTS_WAKE = 0x0400 + 304;
constexpr UINT_PTR kMsgWndDrainTimer = 1;
constexpr UINT kMsgWndDrainPeriodMs = 10;
// The longest one drain holds the GUI thread.
constexpr DWORD kMsgWndDrainSliceMs = 5;

using LogicEventHandler = void (*)(LogicCommand& record);

class CMsgWnd : public CWnd {
    DECLARE_DYNAMIC(CMsgWnd)

public:
    explicit CMsgWnd(LogicEventHandler handler = nullptr);
    ~CMsgWnd() override;
    CMsgWnd(const CMsgWnd&) = delete;
    CMsgWnd& operator=(const CMsgWnd&) = delete;

    // Any thread: copies the record to the tail of the queue, and wakes the window when its
    // drains have stopped. Returns 0.
    int PushMessage(const LogicCommand& record);

    // WM_LOGIC_EVENT: takes and dispatches at most one record. A negative wParam does nothing.
    afx_msg LRESULT OnDispatchEvent(WPARAM wParam, LPARAM lParam);
    // Timer 1 empties the queue, records pushed during the drain included, unless the drain has
    // run for kMsgWndDrainSliceMs: then the rest waits for the next tick.
    afx_msg void OnTimer(UINT_PTR id);
    // WM_LOGIC_EVENTS_WAKE: drains as a tick does.
    afx_msg LRESULT OnWake(WPARAM wParam, LPARAM lParam);
    // After WM_DESTROY nothing more is dispatched; records still queued are discarded with the
    // object, and the library's blocks they carry freed.
    afx_msg void OnDestroy();
    afx_msg int OnCreate(LPCREATESTRUCT cs);

    INT_PTR GetQueuedCount();

    // GUI thread, from a handler: the drain that runs it stops after its record, and the records
    // behind it follow at the next message, still in order. A handler that ends a modal loop calls
    // it, so that what the code after the loop shows comes before them.
    void EndTurn();

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The next record to dispatch, in its slot, or unpacked into `unpacked`; null when the queue is
    // empty. GUI thread only.
    LogicCommand* NextRecord(LogicCommand& unpacked);
    // The next packed record into `unpacked`; false when none is left.
    bool NextPacked(LogicCommand& unpacked);
    // Appends a producer's record to the packed records.
    void Pack(const LogicCommand& record);
    // Dispatches one record, in place.
    void Dispatch(LogicCommand& record);
    // One turn: dispatches until empty or the slice is used; true when it left the queue empty.
    bool Drain();
    // After a turn: one cut short goes on at the next tick; one that emptied the queue stops the
    // ticks and lets the next record wake the window.
    void AfterDrain(bool emptied);
    // Producers post a wake-up from now on; records already queued get one at once.
    void GoIdle();

    // Records live in blocks chained oldest to newest. A producer takes a slot of the newest block
    // with one atomic increment, copies its record straight into it and marks the slot ready, so a
    // record is copied once and producers never wait for each other; only the producer that finds
    // the newest block full takes growLock, to chain the next. The drain walks the chain and
    // dispatches records where they lie; a slot taken but not yet ready is waited for, briefly.
    static constexpr std::size_t kRecordsPerBlock = 32;
    // Records of neighbouring slots on separate cache lines, so producers do not contend for them.
    // A slot is ready when it carries the sequence of its block's current use, so a reused block
    // needs no clearing.
    struct alignas(64) Slot {
        LogicCommand record;
        std::atomic<std::size_t> filledIn{SIZE_MAX};
    };
    // A block's header outlives its slots: a producer may still hold a block it read as the newest
    // long ago, and its increment of a drained header must find it full, never freed.
    struct Block {
        std::atomic<std::size_t> reserved{0};  // slots handed out; kRecordsPerBlock and more when full
        std::atomic<Block*> next{nullptr};
        std::atomic<std::size_t> sequence{0};  // the block's place in the chain since the window was made
        std::unique_ptr<Slot[]> slots;  // set before the block is chained, while no slot is handed out
    };
    // Queued blocks past which producers wait for the drain, and where they are let go again.
    static constexpr std::size_t kWaitAtBlocks = 32;
    static constexpr std::size_t kResumeAtBlocks = kWaitAtBlocks / 2;
    static constexpr auto kLongestWait = std::chrono::milliseconds(100);
    // Blocks whose records have all been dispatched keep their slots for reuse up to this many.
    static constexpr std::size_t kSpareSlotBlocks = 64;
    // Chains a block after `full` unless another producer already has; under growLock.
    void Grow(Block* full);
    // Blocks chained and not yet drained.
    std::size_t QueuedBlocks() const;
    // A producer's wait while the queue is long, unless it runs on the drain's thread (it would
    // wait for itself) or the drain has stopped or stalled. False when the drain has stalled.
    bool WaitForRoom();
    // The drain's side: the head has moved on; producers waiting are let go once half is taken.
    void HeadMoved();
    // Back to the spare blocks, once no handler is running (one may still read a record of them).
    void RecycleRetired();

    // Producers read tail and drainedBlocks at every record and the drain writes headSlot at every
    // record: the two sides on cache lines of their own.
    alignas(64) std::atomic<Block*> tail{nullptr};  // the newest block; changed under growLock
    // Blocks the drain has left behind: the head block's sequence, stored by the drain.
    std::atomic<std::size_t> drainedBlocks{0};
    std::mutex growLock;
    std::vector<std::unique_ptr<Block>> blocks;  // every header made; guarded by growLock
    std::vector<Block*> spare;                   // guarded by growLock; all full, none chained
    std::size_t spareWithSlots = 0;              // guarded by growLock
    // The oldest block and its next slot to dispatch: GUI thread only. A handler may run a nested
    // drain (a modal loop), so all of it is members, not locals; drained blocks wait in retired
    // until no handler runs.
    alignas(64) Block* head = nullptr;
    std::size_t headSlot = 0;
    std::size_t headTaken = 0;  // slots of the head block known to be taken, read back only when reached
    std::vector<Block*> retired;
    std::atomic<std::thread::id> drainThread;
    // Where the drain stood when a producer's wait ran out; producers do not wait until it moves.
    std::atomic<std::size_t> stalledAt{SIZE_MAX};
    std::atomic<bool> drainStopped{false};
    std::atomic<int> roomWaiters{0};
    std::mutex roomLock;  // guards nothing but the wait on roomFreed
    std::condition_variable roomFreed;
    int dispatchDepth = 0;
    int drainDepth = 0;      // GUI thread only
    bool turnEnded = false;  // GUI thread only
    LogicEventHandler handler;
    bool destroyed = false;  // GUI thread only
    // Records queued while the drain was stalled, and those after them until the drain has taken
    // them all, so that the order holds: each a 4-byte length and the record's bytes up to its last
    // non-zero one. Producers append to `packed`; the drain takes it whole into `packedTaken`.
    std::mutex packLock;
    std::vector<unsigned char> packed;        // guarded by packLock
    std::atomic<bool> packing{false};         // set under packLock; cleared there by the drain
    std::atomic<std::size_t> packedCount{0};  // records in packed and packedTaken not yet dispatched
    std::vector<unsigned char> packedTaken;   // GUI thread only
    std::size_t packedAt = 0;                 // GUI thread only
    // The window that producers wake, set while it exists.
    std::atomic<HWND> wakeTarget{nullptr};
    // A wake-up is posted, a drain runs or the drain timer runs: producers need not post.
    std::atomic<bool> awake{false};
};
