#include "MsgWnd.h"

#include "EventDispatch.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CMsgWnd, CWnd)

BEGIN_MESSAGE_MAP(CMsgWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_LOGIC_EVENT, &CMsgWnd::OnDispatchEvent)
END_MESSAGE_MAP()

CMsgWnd::CMsgWnd(LogicEventHandler eventHandler)
    : queue(10), handler(eventHandler != nullptr ? eventHandler : DispatchLogicEvent)
{
    InitializeCriticalSection(&queueLock);
}

CMsgWnd::~CMsgWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    queue.RemoveAll();
    DeleteCriticalSection(&queueLock);
}

int CMsgWnd::PushMessage(const LogicCommand& record)
{
    tagVelaMsgArea element;
    element.state = 1;
    element.reserved = 0;
    std::memcpy(&element.record, &record, sizeof(LogicCommand));
    EnterCriticalSection(&queueLock);
    queue.AddTail(element);
    LeaveCriticalSection(&queueLock);
    return 0;
}

tagVelaMsgArea CMsgWnd::TakeHead()
{
    tagVelaMsgArea element;
    element.state = -1;
    element.reserved = 0;
    EnterCriticalSection(&queueLock);
    if (!queue.IsEmpty())
        element = queue.RemoveHead();
    LeaveCriticalSection(&queueLock);
    return element;
}

LRESULT CMsgWnd::OnDispatchEvent(WPARAM wParam, LPARAM)
{
    if (static_cast<INT_PTR>(wParam) < 0 || destroyed)
        return 0;
    tagVelaMsgArea element = TakeHead();
    if (element.state == -1)
        return 0;
    // The lock is left before the dispatch, so producers never wait for GUI work.
    handler(element.record);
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
    // Take until empty; a record pushed by a handler during the drain is handled in this tick.
    for (;;) {
        tagVelaMsgArea element = TakeHead();
        if (element.state == -1)
            break;
        handler(element.record);
        if (destroyed)
            return;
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
    EnterCriticalSection(&queueLock);
    const INT_PTR count = queue.GetCount();
    LeaveCriticalSection(&queueLock);
    return count;
}
