#pragma once
// The event window's queue: producers on any thread append copies of event records; the GUI
// thread drains them every 10 ms in arrival order and dispatches each by its code.

#include "LogicCommand.h"
#include "mfc/Collections.h"
#include "win/Sync.h"
#include "win/Types.h"

// WM_USER + 303: dispatch one queued record.
constexpr UINT WM_LOGIC_EVENT = 0x0400 + 303;
constexpr UINT_PTR kMsgWndDrainTimer = 1;
constexpr UINT kMsgWndDrainPeriodMs = 10;

using LogicEventHandler = void (*)(LogicCommand& record);

class CMsgWnd {
public:
    explicit CMsgWnd(LogicEventHandler handler = nullptr);
    virtual ~CMsgWnd();
    CMsgWnd(const CMsgWnd&) = delete;
    CMsgWnd& operator=(const CMsgWnd&) = delete;

    // Any thread: copies the record to the tail of the queue. Returns 0.
    int PushMessage(const LogicCommand& record);

    // WM_LOGIC_EVENT: takes and dispatches at most one record. A negative wParam does nothing.
    LRESULT OnDispatchEvent(WPARAM wParam, LPARAM lParam);
    // Timer 1 empties the queue, records pushed during the drain included.
    void OnTimer(UINT_PTR id);
    // After WM_DESTROY nothing more is dispatched; records still queued are discarded with the
    // object.
    void OnDestroy();

    INT_PTR GetQueuedCount();

private:
    // A copy of the head, or state -1 when the queue is empty.
    tagVelaMsgArea TakeHead();

    CList<tagVelaMsgArea, const tagVelaMsgArea&> queue;  // guarded by queueLock
    CRITICAL_SECTION queueLock;
    LogicEventHandler handler;
    bool destroyed = false;  // GUI thread only
};
