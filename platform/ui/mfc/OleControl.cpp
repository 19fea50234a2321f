// ActiveX hosting in the MFC layer: wrappers created by class id, and event sink maps.

#include "mfc/OleControl.h"

#include "win/LastError.h"

namespace {

// Hosts ActiveX controls inside CWnd wrappers and routes their events through sink maps.
// CreateControl makes the control's window and subclasses it, so the wrapper then receives its
// messages. A fired event reaches OnEvent, which searches the sink maps from the object's own
// class towards CCmdTarget's empty one. The last invoke result is kept per thread, so a caller
// must read it on the thread that recorded it.
thread_local HRESULT lastInvokeResult = S_OK;

} // namespace

BOOL AfxOleInit()
{
    // S_FALSE, meaning the thread was already initialised, also passes SUCCEEDED, and such a call
    // still needs its own AfxOleTerm.
    return SUCCEEDED(OleInitialize(nullptr));
}

void AfxOleTerm(BOOL)
{
    OleUninitialize();
}

// Every CWnd can hold controls; there is nothing to switch on.
void AfxEnableControlContainer() {}

namespace vela::ole {

void SetLastInvokeResult(HRESULT hr)
{
    lastInvokeResult = hr;
}

} // namespace vela::ole

HRESULT CWnd::GetLastInvokeResult()
{
    return lastInvokeResult;
}

const AFX_EVENTSINKMAP* PASCAL CCmdTarget::GetThisEventSinkMap()
{
    // The entry with a null pfn ends the inner search in OnEvent, and the null base function ends
    // the outer one.
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, 0, nullptr, nullptr}};
    static const AFX_EVENTSINKMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const
{
    return GetThisEventSinkMap();
}

BOOL CCmdTarget::OnEvent(UINT controlId, AFX_EVENT* event, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (!event)
        return FALSE;
    for (const AFX_EVENTSINKMAP* map = GetEventSinkMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            // The id range includes both ends: an entry for 100 to 105 takes an event from control
            // 105.
            if (e->dispid != event->dispid || controlId < e->nCtrlIDFirst || controlId > e->nCtrlIDLast)
                continue;
            // With handlerInfo the call is a query: it names the target and runs no handler.
            if (handlerInfo) {
                handlerInfo->pTarget = this;
                return TRUE;
            }
            const HRESULT hr = e->pfn(this, *event);
            // The code is stored even on failure, so the sender can see it if no later entry
            // succeeds.
            event->result = hr;
            if (SUCCEEDED(hr))
                return TRUE;
        }
        if (!map->pfnGetBaseMap)
            break;
    }
    return FALSE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
    CFile*, BOOL, BSTR)
{
    // The wrapper must not hold a window yet, and the parent must already have one.
    if (m_hWnd || !parent || !parent->m_hWnd)
        return FALSE;
    HWND window = OleCreateControl(clsid, windowName, style | WS_CHILD, rect, parent->m_hWnd, id);
    if (!window)
        return FALSE;
    // The wrapper sees the control's messages first, as a subclass; the control's own procedure
    // does the rest.
    if (!SubclassWindow(window)) {
        ::DestroyWindow(window);
        // A control that could not be attached is destroyed first, so no window is left without a
        // wrapper.
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateControl(LPCWSTR classId, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
    CFile* persist, BOOL storage, BSTR licenseKey)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromString(classId, &clsid))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CreateControl(clsid, windowName, style, rect, parent, id, persist, storage, licenseKey);
}

IOleControl* CWnd::GetControlUnknown() const
{
    return OleGetControl(m_hWnd);
}
