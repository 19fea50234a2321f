// CWnd: the handle map, attaching at creation, the window procedure through the message maps,
// command and notification routing with reflection, and the window functions.

#include "mfc/Wnd.h"
#include "mfc/Controls.h"
#include "mfc/OleControl.h"

#include "mfc/GdiObjects.h"
#include "user/State.h"
#include "win/Controls.h"

#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

// Binds CWnd objects to window handles and turns window messages into calls on those objects. A
// permanent map holds objects attached by creation or subclassing; a temporary map owns wrappers
// made on demand by FromHandle. Messages enter at AfxWndProc, are recorded by AfxCallWndProc and
// pass through WindowProc to OnWndMsg, which tries the message maps and reflection; what stays
// unhandled goes to DefWindowProc. Both maps share one lock, while the message record and the
// object awaiting creation are per thread.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These constants wrap special handle values for SetWindowPos. The handle constructor does not
// register them in a map, so their destructor leaves the handles alone.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// The mutex is not recursive, and a CWnd that still has a handle takes it in its destructor.
// Wrappers are therefore moved out of the map under the lock and destroyed after it is released.
std::mutex mapLock;
// The map does not own its objects: an entry lasts from Attach until Detach, and the creator of
// the object decides its lifetime.
std::unordered_map<HWND, CWnd*>& Permanent() // guarded by mapLock
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary() // guarded by mapLock
{
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// The object waiting for the handle of the window now being created on this thread. The creation
// hook consumes it, or AfxUnhookWindowCreate clears it.
thread_local CWnd* t_wndInit = nullptr;
thread_local HHOOK t_cbtHook = nullptr;

// Temporary wrappers die with their windows.
void ForgetDestroyedWindow(HWND hwnd)
{
    std::unique_ptr<CWnd> temp;
    {
        std::lock_guard guard(mapLock);
        auto it = Temporary().find(hwnd);
        if (it != Temporary().end()) {
            // Moving the wrapper out lets it outlive the locked block, so its destructor runs
            // without the lock.
            temp = std::move(it->second);
            Temporary().erase(it);
        }
    }
    if (temp)
        temp->m_hWnd = nullptr;
}

LRESULT CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_wndInit) {
        CWnd* wnd = t_wndInit;
        // Cleared before anything else runs, so a further window created during this creation is
        // not attached to the same object.
        t_wndInit = nullptr;
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        // The hook runs before the window's first creation message, so once the procedure is
        // swapped below, the object receives WM_NCCREATE and WM_CREATE too.
        wnd->Attach(hwnd);
        wnd->PreSubclassWindow();
        const auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
        // A window already using AfxWndProc gets no super procedure. Storing it would make
        // DefWindowProc call back into the same object without end.
        if (old != &AfxWndProc)
            wnd->m_pfnSuper = old;
    }
    return ::CallNextHookEx(t_cbtHook, code, wParam, lParam);
}

// Messages nest, because a handler can send another one. The back of the stack is the innermost
// message on this thread, and each level returns to its own when the inner one is popped.
std::vector<CWnd::CurrentMessage>& MessageStack()
{
    thread_local std::vector<CWnd::CurrentMessage> stack;
    return stack;
}

} // namespace

void AfxHookWindowCreate(CWnd* wnd)
{
    // The hook is installed once per thread and then stays; between creations t_wndInit is null
    // and the hook just passes calls on.
    if (!t_cbtHook) {
        vela::ui::AddDestroyListener(&ForgetDestroyedWindow);
        t_cbtHook = ::SetWindowsHookExW(WH_CBT, &CbtFilterHook, nullptr, ::GetCurrentThreadId());
    }
    t_wndInit = wnd;
}

bool AfxUnhookWindowCreate()
{
    // True means the hook took the object. Clearing the pointer either way keeps a failed creation
    // from handing this object to the next window.
    const bool consumed = t_wndInit == nullptr;
    t_wndInit = nullptr;
    return consumed;
}

CWnd::CurrentMessage& CWnd::LastMessage()
{
    // Outside any message the answer is an all-zero record. Otherwise the reference points into
    // the stack's storage, so copy the values before sending another message, which may move it.
    static thread_local CurrentMessage none{0, 0, 0};
    auto& stack = MessageStack();
    return stack.empty() ? none : stack.back();
}

LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The original parameters are recorded so that Default and the reflection functions can replay
    // them from inside a handler.
    MessageStack().push_back(CWnd::CurrentMessage{message, wParam, lParam});
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    MessageStack().pop_back();
    // The object may have deleted itself in PostNcDestroy by now. The map is asked first and the
    // pointer only compared: after a normal OnNcDestroy the handle has no entry, so wnd is not
    // touched.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd) {
        // The handler did not run CWnd::OnNcDestroy: the object still lets go of the handle.
        wnd->Detach();
    }
    return result;
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) {
        // The object went first, while an ancestor's destruction was taking this window: the
        // window keeps its class's behaviour, whose last messages free what the class holds.
        const auto classProc = reinterpret_cast<WNDPROC>(::GetClassLongPtrW(hwnd, GCLP_WNDPROC));
        // If the class itself names AfxWndProc, calling it would come straight back here, so the
        // system default is used.
        if (classProc && classProc != &AfxWndProc)
            return ::CallWindowProcW(classProc, hwnd, message, wParam, lParam);
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return AfxCallWndProc(wnd, hwnd, message, wParam, lParam);
}

CWnd::CWnd() = default;

// Wraps a handle without entering the permanent map. Such an object receives no messages, and its
// destructor leaves the window standing, which makes it fit for short local use.
CWnd::CWnd(HWND hwnd) : m_hWnd(hwnd) {}

CWnd::~CWnd()
{
    // Only the registered object takes its window along; temporary and local wrappers fail this
    // test. By now the derived parts are gone, so messages sent during the destruction reach
    // CWnd's own versions of virtual functions.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // A window outliving its object would call into freed memory: it goes with it.
        HWND h = m_hWnd;
        // A window can be destroyed only by the thread that created it.
        if (::IsWindow(h) && ::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId())
            ::DestroyWindow(h);
        // Destruction normally detaches through OnNcDestroy. If the window belongs to another
        // thread or was already gone, the map entry is still there and is removed here.
        if (m_hWnd)
            Detach();
    }
}

// Returns null for a handle that has no attached object. The lock covers the lookup alone, so the
// caller must make sure the object outlives its use of the pointer.
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    std::lock_guard guard(mapLock);
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

namespace {

// A temporary object of the class the window is, for the windows whose class callers reach through
// a typed pointer (a dialog's edit fields and buttons, a list's header, a tree's label editor and
// tip, a scroll bar); a plain CWnd for the others. A cast of a plain CWnd to one of these would be
// a cast to what the object is not.
std::unique_ptr<CWnd> MakeTemporary(HWND hwnd)
{
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    std::unique_ptr<CWnd> window;
    if (_wcsicmp(name, L"SysHeader32") == 0)
        window = std::make_unique<CHeaderCtrl>();
    else if (_wcsicmp(name, L"ScrollBar") == 0)
        window = std::make_unique<CScrollBar>();
    else if (_wcsicmp(name, L"Edit") == 0)
        window = std::make_unique<CEdit>();
    else if (_wcsicmp(name, L"Button") == 0)
        window = std::make_unique<CButton>();
    else if (_wcsicmp(name, TOOLTIPS_CLASS) == 0)
        window = std::make_unique<CToolTipCtrl>();
    else
        return std::make_unique<CWnd>(hwnd);
    // The handle is set directly and not through Attach, so the wrapper stays out of the permanent
    // map and the window keeps its procedure. The caller holds mapLock here, so nothing in this
    // function may look up a handle.
    window->m_hWnd = hwnd;
    return window;
}

} // namespace

// Prefers the attached object, then an existing temporary wrapper, then a new one; a null or dead
// handle gives null. The pointer may be temporary: it dies with the window, at the next
// DeleteTempMap, or when an object attaches to the handle, so it should not be stored.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hwnd))
        return p;
    if (!::IsWindow(hwnd))
        return nullptr;
    // The listener is in place before the entry is made, so the wrapper is dropped when its window
    // goes.
    vela::ui::AddDestroyListener(&ForgetDestroyedWindow);
    std::lock_guard guard(mapLock);
    auto& slot = Temporary()[hwnd];
    if (!slot)
        slot = MakeTemporary(hwnd);
    return slot.get();
}

void CWnd::DeleteTempMap()
{
    std::unordered_map<HWND, std::unique_ptr<CWnd>> old;
    {
        std::lock_guard guard(mapLock);
        // Swapping empties the map in one short step under the lock. The wrappers are then
        // destroyed when old goes out of scope, after their handles are cleared.
        old.swap(Temporary());
    }
    for (auto& [h, w] : old)
        w->m_hWnd = nullptr;
}

BOOL CWnd::Attach(HWND hwnd)
{
    // One object holds at most one window, and the check below allows a window at most one
    // attached object. A refusal changes nothing.
    if (!hwnd || m_hWnd)
        return FALSE;
    std::unique_ptr<CWnd> temp;
    {
        std::lock_guard guard(mapLock);
        if (Permanent().count(hwnd))
            return FALSE;
        auto it = Temporary().find(hwnd);
        if (it != Temporary().end()) {
            // The attached object replaces a temporary wrapper, so pointers obtained earlier from
            // FromHandle for this window stop being valid here.
            temp = std::move(it->second);
            Temporary().erase(it);
        }
        Permanent()[hwnd] = this;
    }
    // With its handle cleared, the old wrapper's destructor skips the map lookup and cannot
    // mistake the window for its own.
    if (temp)
        temp->m_hWnd = nullptr;
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        std::lock_guard guard(mapLock);
        auto it = Permanent().find(h);
        // The entry is erased only if it names this object, so detaching a local wrapper does not
        // unhook the object that is really attached.
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd))
        return FALSE;
    // Runs with the handle attached but the old procedure still in place, so messages sent from an
    // override go to the original window code and not to this object.
    PreSubclassWindow();
    const auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The previous procedure becomes the default for messages the maps leave unhandled, which
    // keeps a control working as before.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // The procedure is restored while m_hWnd is still set; after Detach there would be no handle
    // to restore it on.
    if (m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}

// The last chance to change the creation data: CreateEx passes on whatever is in cs afterwards,
// and FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Without a class name a shared one is registered, with double clicks, the arrow cursor and
    // the window colour. A system colour stands for a brush when given as its index plus one.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
            reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    // No window exists, so no WM_NCDESTROY will come. PostNcDestroy is called directly so that a
    // class that deletes itself there is still released; callers must allow for that after a
    // FALSE.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Arms the creation hook immediately before the call, so the next window made on this thread
    // is the one that gets this object.
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
        cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    // If creation failed before the hook ran, the object would still be waiting; this clears it.
    AfxUnhookWindowCreate();
    if (!hwnd) {
        // The hook may have attached a handle before the creation failed, and that handle no
        // longer names a usable window.
        if (m_hWnd)
            Detach();
        PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
    UINT id, LPVOID param)
{
    // The edges become a position and size: left 10, top 20, right 110, bottom 70 give x 10, y 20,
    // width 100, height 50. For a child window the menu parameter carries the control id.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// The last call an object gets for its window, made after the handle is detached. An override may
// delete the object here.
void CWnd::PostNcDestroy() {}

// Grows a client rectangle to the window rectangle for the current styles. The FALSE means no menu
// bar is counted.
void CWnd::CalcWindowRect(LPRECT rect, UINT)
{
    ::AdjustWindowRectEx(rect, GetStyle(), FALSE, GetExStyle());
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

namespace {

bool IsCtlColor(UINT message)
{
    // The colour messages have consecutive numbers from MSGBOX to STATIC, so a range test covers
    // them.
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

} // namespace

// Returns TRUE when the message is finished, with the reply in result; FALSE makes WindowProc run
// the default. Control events, commands, notifications and colour requests have their own routes,
// and the remaining messages go to the map first. A null result is replaced by a local so later
// code can write freely.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT local = 0;
    if (!result)
        result = &local;
    if (message == OleControlEventMessage() && lParam) {
        auto* fired = reinterpret_cast<OLECONTROLEVENT*>(lParam);
        // The result starts as S_FALSE, which is what the sender gets back if no handler runs. A
        // handled event reports S_OK.
        AFX_EVENT event{fired->controlId, fired->dispid, fired->args, S_FALSE};
        const BOOL handled = OnCmdMsg(fired->controlId, CN_EVENT, &event, nullptr);
        fired->result = handled ? S_OK : event.result;
        *result = handled;
        return handled;
    }
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // A notification without a sending window is not routed and falls to the default.
        if (header && header->hwndFrom && OnNotify(wParam, lParam, result))
            return TRUE;
        return FALSE;
    }
    if (IsCtlColor(message)) {
        // The control first (ON_WM_CTLCOLOR_REFLECT), then this window's map, then the default.
        HWND control = reinterpret_cast<HWND>(lParam);
        CWnd* child = FromHandlePermanent(control);
        // The difference gives the CTLCOLOR_ index that handlers expect: WM_CTLCOLOREDIT gives 1
        // and WM_CTLCOLORSTATIC gives 6.
        const UINT kind = message - WM_CTLCOLORMSGBOX;
        LRESULT brush = 0;
        // A null brush from the control counts as no answer, so the parent's map is still asked.
        // The comparison with this keeps a window from reflecting to itself.
        if (child && child != this && child->DispatchMapMessage(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, lParam, kind, &brush) && brush) {
            *result = brush;
            return TRUE;
        }
        if (DispatchMapMessage(WM_CTLCOLOR, wParam, lParam, kind, result))
            return TRUE;
        return FALSE;
    }
    if (DispatchMapMessage(message, wParam, lParam, 0, result))
        return TRUE;
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
        // Without a handler here, the control that sent it handles it (owner-draw, scroll bars).
        HWND control = nullptr;
        // These messages carry the control in lParam. It is null for the window's own scroll bars,
        // so nothing is reflected and the default runs. WM_MEASUREITEM carries just an id, so its
        // control is looked up among the children.
        if (message == WM_HSCROLL || message == WM_VSCROLL || message == WM_VKEYTOITEM || message == WM_CHARTOITEM)
            control = reinterpret_cast<HWND>(lParam);
        else if (message == WM_DRAWITEM && lParam)
            control = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_MENU ? nullptr
                                                                                      : reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
        else if (message == WM_MEASUREITEM && lParam)
            control = ::GetDlgItem(m_hWnd, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID));
        else if (message == WM_DELETEITEM && lParam)
            control = reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
        else if (message == WM_COMPAREITEM && lParam)
            control = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
        // Only attached objects are asked, because a temporary wrapper does not receive its
        // window's messages.
        if (CWnd* child = control ? FromHandlePermanent(control) : nullptr)
            if (child->OnChildNotify(message, wParam, lParam, result))
                return TRUE;
        return FALSE;
    }
    default:
        return FALSE;
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window falls back to the procedure it had before; a window without one gets the
    // system default.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Replays the message now being handled with its original parameters, so values a handler changed
// in its own arguments have no effect. It has meaning only during message handling; outside it the
// zero message is sent.
LRESULT CWnd::Default()
{
    const CurrentMessage& m = LastMessage();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    // The parameter packs both parts: 0x030003E9 gives id 1001 from the low word and code 0x0300,
    // EN_CHANGE, from the high word.
    int code = HIWORD(wParam);
    if (control) {
        // The control gets the first look (ON_CONTROL_REFLECT).
        if (CWnd* child = FromHandlePermanent(control); child && child != this) {
            LRESULT r = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
                return TRUE;
        }
        // A control with id 0 cannot be told apart in a map, so after the reflection attempt its
        // command is left unhandled.
        if (id == 0)
            return FALSE;
    } else {
        // The high word is 0 for a menu and 1 for an accelerator. Replacing both with CN_COMMAND
        // lets one map entry serve either.
        code = CN_COMMAND; // menus and accelerators
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The sender's own object is asked first, and if it handles the notification the parent's maps
    // do not see it. The header must have a window here, which OnWndMsg checks before calling.
    if (CWnd* child = FromHandlePermanent(header->hwndFrom); child && child != this)
        if (child->OnChildNotify(WM_NOTIFY, header->idFrom, lParam, result))
            return TRUE;
    AFX_NOTIFY notify{result, header};
    // WM_NOTIFY in the high word keeps notifications apart from WM_COMMAND codes: NM_CLICK, which
    // is -2, becomes 0x004EFFFE. The AFX_NOTIFY lets a handler write the reply through its result
    // pointer.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Offers a message sent to the parent to this control's own map. Adding WM_REFLECT_BASE gives it a
// separate number, so it cannot be confused with the same message sent to the control directly.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT local = 0;
    if (!result)
        result = &local;
    // Commands and notifications must match by code as well as by message, which is why they have
    // their own search instead of DispatchMapMessage.
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        const UINT reflected = WM_REFLECT_BASE + message;
        const int code = message == WM_COMMAND ? HIWORD(wParam) : static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code);
        for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
            for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
                // Low words are compared because codes may be negative: -2 and 0xFFFE are the same
                // notification.
                if (e->nMessage != reflected || LOWORD(e->nCode) != LOWORD(static_cast<UINT>(code)))
                    continue;
                AfxMsgCall call{reflected, wParam, lParam, 0, nullptr, *result};
                // A handler that returns false has not finished the message, so the search goes on
                // through later entries and the base maps.
                if (e->pfn(this, call)) {
                    *result = call.result;
                    return TRUE;
                }
            }
            if (!map->pfnGetBaseMap)
                break;
        }
        return FALSE;
    }
    return DispatchMapMessage(WM_REFLECT_BASE + message, wParam, lParam, 0, result);
}

// Passes the parent's current message to the child's attached object; without such an object the
// answer is FALSE and the caller falls back to its default.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* wnd = FromHandlePermanent(child);
    return wnd ? wnd->SendChildNotifyLastMsg(result) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result)
{
    // The innermost recorded message is the one the parent is handling, since this control has not
    // been sent a message of its own.
    const CurrentMessage& m = LastMessage();
    return OnChildNotify(m.message, m.wParam, m.lParam, result);
}

// Menu commands, control notifications and ActiveX events all pass through this point, so an
// override here can redirect the three kinds together.
BOOL CWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    // Visits direct children only; controls nested inside another child are not updated.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(h);
        // Labels often carry the id -1 and have no command to update.
        if (id <= 0)
            continue;
        CCmdUI state;
        state.m_nID = static_cast<UINT>(id);
        state.m_pOther = FromHandle(h);
        // Only push buttons are disabled for want of a handler, as in MFC.
        wchar_t cls[16];
        // The low four style bits hold the button's type: 0 is a plain and 1 a default push
        // button, so a check box, type 2, is not disabled.
        const bool button = ::GetClassNameW(h, cls, 16) && std::wstring(cls) == L"Button" &&
                            (static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE)) & 0x0F) <= 1;
        state.DoUpdate(target, disableIfNoHandler && button);
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return ::PostMessageW(m_hWnd, message, wParam, lParam); }

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        ::SendMessageW(h, message, wParam, lParam);
        // The unnamed wrapper is never registered, so its end leaves the window alone. Each child
        // receives the message before its own children do.
        if (deep)
            CWnd(h).SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = GetStyle();
    // Bits are removed before others are added, so a bit named in both ends up set: 0110 with 0010
    // removed and 0001 added gives 0101.
    const DWORD style = (old & ~remove) | add;
    if (style == old)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    // A style change alone does not refresh the frame. Passing a flag such as SWP_FRAMECHANGED
    // does that, while the fixed flags keep size, position and order.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    // TRUE means the style really changed, not merely that the call worked; ModifyStyleEx follows
    // the same rule.
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = GetExStyle();
    const DWORD style = (old & ~remove) | add;
    if (style == old)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(style));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
// The result comes from FromHandle: null if there is no such control, and perhaps a temporary
// wrapper. The other functions here that return a CWnd pointer work the same way.
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    // Cleared before the lookup result is used, so a missing control gives an empty text and 0
    // rather than the caller's old text.
    text = L"";
    if (!item)
        return 0;
    CWnd(item).GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPWSTR text, int maxCount) const { return static_cast<int>(::GetDlgItemTextW(m_hWnd, id, text, maxCount)); }
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const { return ::GetDlgItemInt(m_hWnd, id, translated, isSigned); }
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
void CWnd::CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }

int CWnd::GetCheckedRadioButton(int first, int last)
{
    // Both ends of the id range count. The first checked button wins, and 0 means none is checked,
    // so 0 should not be used as a radio button's id.
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
int CWnd::GetWindowText(LPWSTR text, int maxCount) const { return ::GetWindowTextW(m_hWnd, text, maxCount); }

void CWnd::GetWindowText(CString& text) const
{
    const int length = ::GetWindowTextLengthW(m_hWnd);
    // One element more than the length leaves room for the terminator that GetWindowTextW writes.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    // The count really copied decides the final size, as the text may have become shorter since
    // its length was read; a negative count is treated as empty.
    buffer.resize(static_cast<std::size_t>(std::max(got, 0)));
    text = buffer.c_str();
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
void CWnd::SetFont(CFont* font, BOOL redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw); }
CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
// A window without an owner, such as a child, reports its parent instead.
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER) ? ::GetWindow(m_hWnd, GW_OWNER) : ::GetParent(m_hWnd)); }
// For a top-level window this index changes the owner, despite the PARENT in its name.
void CWnd::SetOwner(CWnd* owner) { ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner ? owner->m_hWnd : nullptr)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

CWnd* CWnd::GetTopLevelOwner() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER));
}

CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
CWnd* CWnd::GetNextWindow(UINT flag) const { return FromHandle(::GetWindow(m_hWnd, flag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::FindWindow(LPCWSTR className, LPCWSTR windowName) { return FromHandle(::FindWindowW(className, windowName)); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) { ::MoveWindow(m_hWnd, x, y, width, height, repaint); }
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) { ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint); }

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT self{};
    ::GetWindowRect(m_hWnd, &self);
    RECT area{};
    // The reference is the caller's choice if given, else the parent for a child window and the
    // owner for any other.
    HWND center = alternateOwner ? alternateOwner->m_hWnd : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoW(::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    // A hidden or minimised reference has no useful place on screen, so the monitor's work area is
    // used instead.
    if (center && ::IsWindowVisible(center) && !::IsIconic(center))
        ::GetWindowRect(center, &area);
    else
        area = mi.rcWork;
    // Half the spare space goes on each side: an area from 100 to 500 and a window 200 wide give
    // 100 + (400 - 200) / 2 = 200. A window larger than the area gets a negative share and
    // overlaps both sides.
    int x = area.left + ((area.right - area.left) - (self.right - self.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (self.bottom - self.top)) / 2;
    if (!(GetStyle() & WS_CHILD)) {
        // The inner max keeps the upper bound from falling below the lower one, which clamp
        // requires. With a work area from 0 to 1000 and a width of 1200 both bounds are 0, so the
        // left edge stays in view.
        x = std::clamp<int>(x, mi.rcWork.left, std::max<int>(mi.rcWork.left, mi.rcWork.right - (self.right - self.left)));
        y = std::clamp<int>(y, mi.rcWork.top, std::max<int>(mi.rcWork.top, mi.rcWork.bottom - (self.bottom - self.top)));
    } else {
        // The sums above are in screen coordinates, but a child is positioned relative to its
        // parent's client area.
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }

// A RECT is laid out as two points, so a count of 2 converts both corners in one call.
void CWnd::ClientToScreen(LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const { ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count); }
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const { ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2); }
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const { return ::GetWindowPlacement(m_hWnd, placement); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) { return ::SetWindowPlacement(m_hWnd, placement); }
int CWnd::SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::InvalidateRgn(CRgn* region, BOOL erase) { ::InvalidateRgn(m_hWnd, region ? static_cast<HRGN>(region->GetSafeHandle()) : nullptr, erase); }
void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT update, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, update, region ? static_cast<HRGN>(region->GetSafeHandle()) : nullptr, flags);
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT scroll, LPCRECT clip) { ::ScrollWindow(m_hWnd, dx, dy, scroll, clip); }
// The context must be given back with ReleaseDC on the same window once drawing is done.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->GetSafeHdc()) : 0; }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD))
{
    return ::SetTimer(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type)
{
    // A null caption would make the system show its own default title, so an empty one is passed.
    return ::MessageBoxW(m_hWnd, text, caption ? caption : L"", type);
}

BOOL CWnd::ShowOwnedPopups(BOOL show) { return ::ShowOwnedPopups(m_hWnd, show); }
HICON CWnd::SetIcon(HICON icon, BOOL big) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big, reinterpret_cast<LPARAM>(icon))); }
HICON CWnd::GetIcon(BOOL big) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big)); }
// Accepting dropped files is a single extended style bit, so this just sets or clears it.
void CWnd::DragAcceptFiles(BOOL accept) { ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0); }
// The system call returns the scroll position, and 0 is a valid position, so a given info also
// counts as success.
BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw) { return ::SetScrollInfo(m_hWnd, bar, info, redraw) != 0 || info; }

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    // The size and mask are overwritten here, so callers need not prepare them, but info must not
    // be null.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
int CWnd::GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) { ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw); }
void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, bar, minPos, maxPos); }
void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }

// Default handlers: the window's original behaviour for the message being handled.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }

void CWnd::OnNcDestroy()
{
    // The order matters: the default still needs the handle, Detach then ends the link, and
    // PostNcDestroy comes last because it may delete the object. Nothing may touch a member after
    // it.
    Default();
    Detach();
    PostNcDestroy();
}

void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    // The reply to a colour message is a brush handle, so the default's result is passed on as
    // one. An override that returns its own brush must keep it alive while the control uses it.
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    LRESULT r = 0;
    // A menu item has no control window to reflect to, so it goes directly to the default, as does
    // an item whose control does not handle the message.
    if (!(item && item->CtlType != ODT_MENU && ReflectLastMsg(item->hwndItem, &r)))
        Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT)
{
    LRESULT r = 0;
    // The message names its control by id alone, so the window is looked up before reflecting.
    if (!ReflectLastMsg(::GetDlgItem(m_hWnd, id), &r))
        Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    LRESULT r = 0;
    // A null bar means the window's own scroll bar, which has no control to ask. OnVScroll works
    // the same way.
    if (!(bar && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd, &r)))
        Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    LRESULT r = 0;
    if (!(bar && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd, &r)))
        Default();
}

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }

// WM_NCDESTROY is the one message mapped here, so a window whose class adds no handlers still
// detaches. The other On functions run when a derived class's map names them.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::mutex lock;
    // Each name is a separate heap string and entries are not removed, so the returned pointers
    // stay valid while the map grows.
    static std::map<std::wstring, std::unique_ptr<std::wstring>> names; // guarded by lock
    wchar_t name[96];
    // The name is built from the arguments, so equal arguments share one class: style 8, no
    // cursor, background 6 and no icon give "Afx:8:0:6:0".
    swprintf(name, 96, L"Afx:%x:%lx:%lx:%lx", classStyle, static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(cursor)),
        static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(background)), static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(icon)));
    std::lock_guard guard(lock);
    auto& slot = names[name];
    if (!slot) {
        slot = std::make_unique<std::wstring>(name);
        WNDCLASSW wc{};
        wc.style = classStyle;
        // The class gets the plain default procedure. AfxWndProc is put in per window by the
        // creation hook, which then keeps this one as the super procedure.
        wc.lpfnWndProc = &::DefWindowProcW;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = slot->c_str();
        ::RegisterClassW(&wc);
    }
    return slot->c_str();
}

BOOL AfxRegisterClass(WNDCLASSW* wndClass)
{
    WNDCLASSW existing{};
    // A class already registered under this name counts as success and is left as it is, even if
    // its other fields differ from wndClass.
    if (::GetClassInfoW(nullptr, wndClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassW(wndClass) != 0;
}

// The null handle matches the null module that the window creation and the string, icon and cursor
// loading here pass themselves.
HINSTANCE AfxGetInstanceHandle() { return nullptr; }
HINSTANCE AfxGetResourceHandle() { return nullptr; }
