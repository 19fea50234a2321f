#pragma once
// The event window: a hidden window through which every event record reaches the GUI thread.
// Producers on any thread append copies of records to its queue; its 10 ms timer drains them in
// arrival order and dispatches each by its code.

#include "corvex/LogicCommand.h"
#include "mfc/Collections.h"
#include "mfc/Wnd.h"
#include "win/Sync.h"
#include "win/Types.h"

// WM_USER + 303: dispatch one queued record.
constexpr UINT WM_LOGIC_EVENT = 0x0400 + 303;
constexpr UINT_PTR kMsgWndDrainTimer = 1;
constexpr UINT kMsgWndDrainPeriodMs = 10;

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
    // Timer 1 empties the queue, records pushed during the drain included.
    afx_msg void OnTimer(UINT_PTR id);
    // After WM_DESTROY nothing more is dispatched; records still queued are discarded with the
    // object.
    afx_msg void OnDestroy();
    afx_msg int OnCreate(LPCREATESTRUCT cs);

    INT_PTR GetQueuedCount();

protected:
    DECLARE_MESSAGE_MAP()

private:
    // A copy of the head, or state -1 when the queue is empty.
    tagVelaMsgArea TakeHead();

    CList<tagVelaMsgArea, const tagVelaMsgArea&> queue;  // guarded by queueLock
    CRITICAL_SECTION queueLock;
    LogicEventHandler handler;
    bool destroyed = false;  // GUI thread only
};
