#include "MsgWnd.h"

#include "EventDispatch.h"

#include <cstring>

CMsgWnd::CMsgWnd(LogicEventHandler eventHandler)
    : queue(10), handler(eventHandler != nullptr ? eventHandler : DispatchLogicEvent)
{
    InitializeCriticalSection(&queueLock);
}

CMsgWnd::~CMsgWnd()
{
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

void CMsgWnd::OnTimer(UINT_PTR id)
{
    if (id != kMsgWndDrainTimer || destroyed)
        return;
    // Take until empty; a record pushed by a handler during the drain is handled in this tick.
    for (;;) {
        tagVelaMsgArea element = TakeHead();
        if (element.state == -1)
            break;
        handler(element.record);
        if (destroyed)
            break;
    }
}

void CMsgWnd::OnDestroy()
{
    destroyed = true;
}

INT_PTR CMsgWnd::GetQueuedCount()
{
    EnterCriticalSection(&queueLock);
    const INT_PTR count = queue.GetCount();
    LeaveCriticalSection(&queueLock);
    return count;
}
