#pragma once
// The event window: a hidden window through which every event record reaches the GUI thread.
// Producers on any thread append copies of records to its queue; its 10 ms timer drains them in
// arrival order and dispatches each by its code. A drain takes the whole queue under the lock at
// once and dispatches outside it, and gives the GUI thread back after 5 ms; what is left waits for
// the next turn, still in order.

#include "corvex/LogicCommand.h"
#include "mfc/Wnd.h"
#include "win/Sync.h"
#include "win/Types.h"

#include <atomic>
#include <cstddef>
#include <vector>

// WM_USER + 303: dispatch one queued record.
constexpr UINT WM_LOGIC_EVENT = 0x0400 + 303;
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

    // Any thread: copies the record to the tail of the queue. Returns 0.
    int PushMessage(const LogicCommand& record);

    // WM_LOGIC_EVENT: takes and dispatches at most one record. A negative wParam does nothing.
    afx_msg LRESULT OnDispatchEvent(WPARAM wParam, LPARAM lParam);
    // Timer 1 empties the queue, records pushed during the drain included, unless the drain has
    // run for kMsgWndDrainSliceMs: then the rest waits for the next tick.
    afx_msg void OnTimer(UINT_PTR id);
    // After WM_DESTROY nothing more is dispatched; records still queued are discarded with the
    // object.
    afx_msg void OnDestroy();
    afx_msg int OnCreate(LPCREATESTRUCT cs);

    INT_PTR GetQueuedCount();

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Copies the head into record; false when the queue is empty.
    bool TakeHead(LogicCommand& record);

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
};
