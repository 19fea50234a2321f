#pragma once
// The event window: a hidden window through which every event record reaches the GUI thread.
// Producers on any thread append copies of records to its queue; drains dispatch them in arrival
// order by their code. The first record into an idle queue posts the window a wake-up, which drains
// at once and starts the 10 ms drain timer; the timer drains while records keep coming and stops at
// the first tick that finds the queue empty, so an idle program has no drain wake-ups. A drain
// takes the whole queue under the lock at once and dispatches outside it, and gives the GUI thread
// back after 5 ms; what is left waits for the next turn, still in order.

#include "corvex/LogicCommand.h"
#include "mfc/Wnd.h"
#include "win/Sync.h"
#include "win/Types.h"

#include <atomic>
#include <cstddef>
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
    // Copies the head into record; false when the queue is empty.
    bool TakeHead(LogicCommand& record);
    // One turn: dispatches until empty or the slice is used; false when nothing was queued.
    bool Drain();

    // Held only to append one record or to swap the whole queue out: a spin lock, since a
    // sleeping lock costs the producers more in thread switches than the copy itself.
    class QueueLock {
    public:
        void lock();
        void unlock() { held.clear(std::memory_order_release); }

    private:
        std::atomic_flag held = ATOMIC_FLAG_INIT;
    };

    std::vector<LogicCommand> pending;  // guarded by queueLock
    QueueLock queueLock;
    // The batch taken from pending and the next record of it to dispatch: GUI thread only. A
    // handler may run a nested drain (a modal loop), so both are members, not locals.
    std::vector<LogicCommand> draining;
    std::size_t drainNext = 0;
    LogicEventHandler handler;
    bool destroyed = false;  // GUI thread only
    // The window that producers wake, set while it exists.
    std::atomic<HWND> wakeTarget{nullptr};
    // A wake-up is posted or the drain timer runs: producers need not post.
    std::atomic<bool> awake{false};
};
