#pragma once
// The event window: a hidden window through which every event record reaches the GUI thread.
// Producers on any thread append copies of records to its queue; drains dispatch them in arrival
// order by their code. The first record into an idle queue posts the window a wake-up, which drains
// at once and starts the 10 ms drain timer; the timer drains while records keep coming and stops at
// the first tick that finds the queue empty, so an idle program has no drain wake-ups. A drain
// takes the whole queue under the lock at once and dispatches outside it, and gives the GUI thread
// back after 5 ms; what is left waits for the next turn, still in order. The lock sleeps: producers
// hold it only to count a slot, never while copying or allocating much.

#include "corvex/LogicCommand.h"
#include "mfc/Wnd.h"
#include "win/Sync.h"
#include "win/Types.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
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
    // WM_LOGIC_EVENTS_WAKE: drains as a tick does and keeps the timer going.
    afx_msg LRESULT OnWake(WPARAM wParam, LPARAM lParam);
    // After WM_DESTROY nothing more is dispatched; records still queued are discarded with the
    // object, and the library's blocks they carry freed.
    afx_msg void OnDestroy();
    afx_msg int OnCreate(LPCREATESTRUCT cs);

    INT_PTR GetQueuedCount();

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The next record to dispatch, in its slot; null when the queue is empty. GUI thread only.
    LogicCommand* NextRecord();
    // Dispatches one record, in place.
    void Dispatch(LogicCommand& record);
    // One turn: dispatches until empty or the slice is used; false when nothing was queued.
    bool Drain();

    // Records live in blocks: a producer takes the next slot of the newest block under the lock
    // and copies its record in after leaving it, so each record is copied once and producers hold
    // the lock only to count. A drain takes every block at once and dispatches the records where
    // they lie; a block whose slots are not all copied yet is waited for, briefly.
    static constexpr std::size_t kRecordsPerBlock = 32;
    struct Block {
        LogicCommand records[kRecordsPerBlock];
        std::size_t taken = 0;               // guarded by queueLock until the block is drained
        std::atomic<std::size_t> filled{0};  // slots whose copy is complete
    };
    using BlockPtr = std::unique_ptr<Block>;
    // Blocks whose records have all been dispatched, reused by producers; beyond this many, freed.
    static constexpr std::size_t kSpareBlocks = 64;
    // Back to the spare blocks, once no handler is running (one may still read a record of them).
    void RecycleRetired();

    std::mutex queueLock;
    std::vector<BlockPtr> pending;  // guarded by queueLock
    std::vector<BlockPtr> spare;    // guarded by queueLock
    // The batch taken from pending and the next record of it to dispatch: GUI thread only. A
    // handler may run a nested drain (a modal loop), so all of it is members, not locals.
    std::vector<BlockPtr> draining;
    std::size_t drainBlock = 0;
    std::size_t drainRecord = 0;
    std::vector<BlockPtr> retired;
    int dispatchDepth = 0;
    LogicEventHandler handler;
    bool destroyed = false;  // GUI thread only
    // The window that producers wake, set while it exists.
    std::atomic<HWND> wakeTarget{nullptr};
    // A wake-up is posted or the drain timer runs: producers need not post.
    std::atomic<bool> awake{false};
};
