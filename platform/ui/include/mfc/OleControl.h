#pragma once
// MFC's side of ActiveX hosting: AfxOleInit and AfxEnableControlContainer, and event sink
// maps. A container (usually a dialog) receives the events of the controls it holds:
//
//     BEGIN_EVENTSINK_MAP(CAlarmDlg, CDialog)
//         ON_EVENT(CAlarmDlg, IDC_GRID, DISPID_CLICK, CAlarmDlg::OnGridClick, VTS_NONE)
//         ON_EVENT(CAlarmDlg, IDC_GRID, 1, CAlarmDlg::OnGridRightClick, VTS_I4 VTS_I4 VTS_I4)
//     END_EVENTSINK_MAP()
//
// with `DECLARE_EVENTSINK_MAP()` in the class. Handlers are named as in MFC, `Class::Handler`
// (the macro takes the address). Each argument is converted to the handler's own parameter type
// (long, short, BOOL, LPCTSTR, long* ...); pointers write their value back to the control.
// Wrappers of controls derive from CWnd and call CWnd::InvokeHelper (mfc/Wnd.h).

#include "mfc/Wnd.h"
#include "win/Ole.h"

#include <cstring>

BOOL AfxOleInit();
void AfxOleTerm(BOOL justRevoke = FALSE);
void AfxEnableControlContainer();

struct AFX_EVENT {
    UINT controlId = 0;
    DISPID dispid = 0;
    OleArgs args;
    HRESULT result = S_FALSE; // S_OK once a handler took it; a failure when none could take it
};

using AfxEventThunk = HRESULT (*)(CCmdTarget* target, AFX_EVENT& event);

struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtrlIDFirst;
    UINT nCtrlIDLast;
    DISPID dispid;
    const char* params;
    AfxEventThunk pfn;
};

struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

namespace vela::ole {

template <class Object, class Handler>
HRESULT CallEventHandler(Object& object, Handler pfn, const char* params, OleArgs args)
{
    const std::size_t declared = params ? std::strlen(params) : 0;
    if (declared != args.size())
        return DISP_E_BADPARAMCOUNT;
    return CallMember(object, pfn, args, nullptr);
}

} // namespace vela::ole

#define DECLARE_EVENTSINK_MAP()                                                                      \
protected:                                                                                           \
    static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap();                                    \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                     \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); }     \
    const AFX_EVENTSINKMAP* PASCAL theClass::GetThisEventSinkMap()                                  \
    {                                                                                                \
        using TheSinkBaseClass = baseClass;                                                          \
        static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {

#define END_EVENTSINK_MAP()                                                                          \
        {0, 0, 0, nullptr, nullptr}};                                                                \
        static const AFX_EVENTSINKMAP eventSinkMap = {&TheSinkBaseClass::GetThisEventSinkMap, &_eventEntries[0]}; \
        return &eventSinkMap;                                                                        \
    }

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                        \
    {static_cast<UINT>(id), static_cast<UINT>(id), static_cast<DISPID>(dispid), vtsParams,           \
     [](CCmdTarget* t, AFX_EVENT& e) -> HRESULT {                                                    \
         return vela::ole::CallEventHandler(*static_cast<theClass*>(t), &pfnHandler, vtsParams, e.args); }},
