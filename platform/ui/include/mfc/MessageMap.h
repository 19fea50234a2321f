/*
 * Turns a class's list of ON_ macros into a static table that a dispatcher can search and call
 * through. GetMessageMap is virtual and so yields the table of the object's real class;
 * pfnGetBaseMap leads on to the base class's table when no row fits. A row is matched by message,
 * code and id range, and its thunk then casts the target to the class, unpacks the arguments from
 * an AfxMsgCall and calls the handler. Results travel back in the same AfxMsgCall, or through
 * AFX_NOTIFY for notifications, while the thunk's bool says whether the message was handled.
 */
#pragma once
// Message maps. Each entry names a message (or a command or notification code and id range) and
// a thunk that calls the handler with MFC's signature, so a class writes
//
//     BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
//         ON_WM_TIMER()
//         ON_BN_CLICKED(IDC_LOGIN, &CLoginDlg::OnLogin)
//         ON_MESSAGE(WM_USER + 304, &CLoginDlg::OnLoginResult)
//     END_MESSAGE_MAP()
//
// and declares `afx_msg void OnTimer(UINT_PTR nIDEvent);`. The thunks are written in the class's
// own GetThisMessageMap, so protected handlers are reachable. Handlers are named `&Class::Handler`.

#include "win/User.h"

// Declarations suffice for this header, but the macros call members such as CWnd::FromHandle where
// they are expanded. A source file that uses those macros needs the full classes included before
// its message map.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
class CPoint;

#define afx_msg
#define PASCAL

// Codes of OnCmdMsg.
constexpr int CN_COMMAND = 0;
// Stored in the unsigned nCode field as 0xFFFFFFFF, so a search must convert its code in the same
// way before comparing.
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr int CN_EVENT = -100;
// Reflected messages are kept under this offset in the child's map.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// All WM_CTLCOLOR* messages as one entry, with the control kind as argument.
constexpr UINT WM_CTLCOLOR = 0x0019;
// The kinds follow the order of the Win32 messages from WM_CTLCOLORMSGBOX, 0x0132, to
// WM_CTLCOLORSTATIC, 0x0138. The kind is therefore the message minus 0x0132: 0x0138 gives 6,
// CTLCOLOR_STATIC.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;
// The marker of ON_REGISTERED_MESSAGE entries.
constexpr UINT AFX_REGISTERED_MESSAGE = 0xFFFFFFFE;

// Carries both pointers of a WM_NOTIFY through the single extra field of AfxMsgCall. The handler
// writes its answer through pResult, which must stay valid during the call.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// What a thunk gets: the message and its arguments, and where the result goes.
struct AfxMsgCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The WM_CTLCOLOR rows use this field as well, for the CTLCOLOR_ kind.
    UINT id = 0;       // command, notification or update id
    void* extra = nullptr; // CCmdUI* for updates, AFX_NOTIFY* for notifications
    // Stays 0 unless a thunk or handler sets it, so handlers that return void answer the message
    // with 0.
    LRESULT result = 0;
};

using AfxThunk = bool (*)(CCmdTarget* target, AfxMsgCall& call);

// One row of a table. nID and nLastID form an inclusive range, with both equal for a single id and
// both 0 for plain window messages. A row whose fields are all zero or null ends the table.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    // Address of the variable holding a registered message number. The number exists only at run
    // time, so it is read through the pointer when needed, not copied into the table.
    const UINT* pRegistered;
    AfxThunk pfn;
};

struct AFX_MSGMAP {
    // A function and not a pointer to the table: each table is a local static built on first use,
    // so calling for it avoids any dependence on initialization order between source files.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the class in its protected section, so members declared after it need their own access
// specifier.
#define DECLARE_MESSAGE_MAP()                                                                        \
protected:                                                                                           \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens the table; only row macros may follow until END_MESSAGE_MAP, and they bring their own
// trailing commas. ThisClass is what the thunks cast to, and it is marked maybe_unused because a
// map without rows does not mention it.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                       \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }               \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap()                                          \
    {                                                                                                \
        using ThisClass [[maybe_unused]] = theClass;                                                 \
        using TheBaseClass = baseClass;                                                              \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the terminating row, then links to the base class. The base must therefore have a
// GetThisMessageMap of its own that this class can reach.
#define END_MESSAGE_MAP()                                                                            \
        {0, 0, 0, 0, nullptr, nullptr}};                                                             \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                                          \
    }

// Handlers are given as `&Class::Name` and called on ThisClass.
#define VELA_MEMBER(memberFxn) (static_cast<ThisClass*>(t)->*(memberFxn))

// The lambda captures nothing and so converts to a plain AfxThunk pointer. It reports the message
// as handled whatever the body did; handlers that may decline need one of the _EX macros. The void
// casts silence warnings for bodies that use neither argument.
#define VELA_THUNK(body) [](CCmdTarget* t, AfxMsgCall& c) -> bool { (void)t; (void)c; body; return true; }
// The casts are required, since a negative code such as -1 inside braces would be a narrowing
// error. A body may contain commas only within parentheses, or the preprocessor splits it into
// extra arguments.
#define VELA_ENTRY(message, code, nID, nLastID, body) \
    {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(nID), static_cast<UINT>(nLastID), nullptr, VELA_THUNK(body)},

// Commands and notifications.
#define ON_COMMAND(nID, memberFxn) VELA_ENTRY(WM_COMMAND, CN_COMMAND, nID, nID, (VELA_MEMBER(memberFxn))())
// The handler's BOOL becomes the thunk's result, so FALSE reports the command as not handled. The
// id is passed in, which lets one handler serve several rows.
#define ON_COMMAND_EX(nID, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(nID), static_cast<UINT>(nID), nullptr, \
     [](CCmdTarget* t, AfxMsgCall& c) -> bool { return (VELA_MEMBER(memberFxn))(c.id) != FALSE; }},
// One handler for an inclusive range: with 100 to 109, command 103 calls the handler with 103.
#define ON_COMMAND_RANGE(nID, nIDLast, memberFxn) VELA_ENTRY(WM_COMMAND, CN_COMMAND, nID, nIDLast, (VELA_MEMBER(memberFxn))(c.id))
#define ON_UPDATE_COMMAND_UI(nID, memberFxn) \
    VELA_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, nID, nID, (VELA_MEMBER(memberFxn))(static_cast<CCmdUI*>(c.extra)))
#define ON_UPDATE_COMMAND_UI_RANGE(nID, nIDLast, memberFxn) \
    VELA_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, nID, nIDLast, (VELA_MEMBER(memberFxn))(static_cast<CCmdUI*>(c.extra)))
// Button clicks have code 0, the same as CN_COMMAND, so ON_BN_CLICKED and ON_COMMAND for one id
// produce rows with equal matching fields. Use just one of them per id in a class.
#define ON_CONTROL(code, nID, memberFxn) VELA_ENTRY(WM_COMMAND, code, nID, nID, (VELA_MEMBER(memberFxn))())
#define ON_CONTROL_RANGE(code, nID, nIDLast, memberFxn) VELA_ENTRY(WM_COMMAND, code, nID, nIDLast, (VELA_MEMBER(memberFxn))(c.id))
// Expects extra to point to an AFX_NOTIFY. The answer goes through its pResult and not into
// c.result, in contrast to the reflected form.
#define ON_NOTIFY(code, nID, memberFxn)                                                               \
    VELA_ENTRY(WM_NOTIFY, code, nID, nID,                                                              \
        (VELA_MEMBER(memberFxn))(static_cast<AFX_NOTIFY*>(c.extra)->pNMHDR, static_cast<AFX_NOTIFY*>(c.extra)->pResult))
#define ON_NOTIFY_RANGE(code, nID, nIDLast, memberFxn)                                                 \
    VELA_ENTRY(WM_NOTIFY, code, nID, nIDLast,                                                          \
        (VELA_MEMBER(memberFxn))(c.id, static_cast<AFX_NOTIFY*>(c.extra)->pNMHDR, static_cast<AFX_NOTIFY*>(c.extra)->pResult))
// Belongs in the map of the control itself, so no id is needed and both are 0. With WM_NOTIFY at
// 0x004E the row is stored under 0xBC4E, which keeps it apart from notifications the control gets
// from its own children.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                           \
    VELA_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0,                                              \
        (VELA_MEMBER(memberFxn))(reinterpret_cast<NMHDR*>(c.lParam), &c.result))
// A FALSE from the handler marks the notification as not handled, which in MFC lets the parent see
// it too.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                        \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, nullptr,                            \
     [](CCmdTarget* t, AfxMsgCall& c) -> bool {                                                      \
         return (VELA_MEMBER(memberFxn))(reinterpret_cast<NMHDR*>(c.lParam), &c.result) != FALSE; }},
#define ON_CONTROL_REFLECT(code, memberFxn) VELA_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, (VELA_MEMBER(memberFxn))())
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                       \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, nullptr,                           \
     [](CCmdTarget* t, AfxMsgCall&) -> bool { return (VELA_MEMBER(memberFxn))() != FALSE; }},

// Control notifications by name.
#define ON_BN_CLICKED(nID, memberFxn) ON_CONTROL(0, nID, memberFxn)
#define ON_BN_DOUBLECLICKED(nID, memberFxn) ON_CONTROL(5, nID, memberFxn)
#define ON_BN_SETFOCUS(nID, memberFxn) ON_CONTROL(6, nID, memberFxn)
#define ON_BN_KILLFOCUS(nID, memberFxn) ON_CONTROL(7, nID, memberFxn)
// Codes are unique only within one kind of control: 0 is also a button click, and 1 also a
// selection change in a combo box or list box. The row does not record the kind, so the macro must
// suit the control behind nID.
#define ON_STN_CLICKED(nID, memberFxn) ON_CONTROL(0, nID, memberFxn)
#define ON_STN_DBLCLK(nID, memberFxn) ON_CONTROL(1, nID, memberFxn)
#define ON_EN_SETFOCUS(nID, memberFxn) ON_CONTROL(0x0100, nID, memberFxn)
#define ON_EN_KILLFOCUS(nID, memberFxn) ON_CONTROL(0x0200, nID, memberFxn)
#define ON_EN_CHANGE(nID, memberFxn) ON_CONTROL(0x0300, nID, memberFxn)
#define ON_EN_UPDATE(nID, memberFxn) ON_CONTROL(0x0400, nID, memberFxn)
#define ON_EN_MAXTEXT(nID, memberFxn) ON_CONTROL(0x0501, nID, memberFxn)
#define ON_CBN_SELCHANGE(nID, memberFxn) ON_CONTROL(1, nID, memberFxn)
#define ON_CBN_DBLCLK(nID, memberFxn) ON_CONTROL(2, nID, memberFxn)
#define ON_CBN_SETFOCUS(nID, memberFxn) ON_CONTROL(3, nID, memberFxn)
#define ON_CBN_KILLFOCUS(nID, memberFxn) ON_CONTROL(4, nID, memberFxn)
#define ON_CBN_EDITCHANGE(nID, memberFxn) ON_CONTROL(5, nID, memberFxn)
#define ON_CBN_EDITUPDATE(nID, memberFxn) ON_CONTROL(6, nID, memberFxn)
#define ON_CBN_DROPDOWN(nID, memberFxn) ON_CONTROL(7, nID, memberFxn)
#define ON_CBN_CLOSEUP(nID, memberFxn) ON_CONTROL(8, nID, memberFxn)
#define ON_CBN_SELENDOK(nID, memberFxn) ON_CONTROL(9, nID, memberFxn)
#define ON_CBN_SELENDCANCEL(nID, memberFxn) ON_CONTROL(10, nID, memberFxn)
#define ON_LBN_SELCHANGE(nID, memberFxn) ON_CONTROL(1, nID, memberFxn)
#define ON_LBN_DBLCLK(nID, memberFxn) ON_CONTROL(2, nID, memberFxn)
#define ON_BN_CLICKED_RANGE(nID, nIDLast, memberFxn) ON_CONTROL_RANGE(0, nID, nIDLast, memberFxn)

// Messages with a handler of one's own.
#define ON_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message), 0, 0, 0, nullptr, \
     [](CCmdTarget* t, AfxMsgCall& c) -> bool { c.result = (VELA_MEMBER(memberFxn))(c.wParam, c.lParam); return true; }},
// Takes the address of its argument, so pass a variable that lives as long as the program, not a
// literal or a local. The marker in nMessage tells the search to compare with the value behind the
// pointer.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {AFX_REGISTERED_MESSAGE, 0, 0, 0, &nMessageVariable, \
     [](CCmdTarget* t, AfxMsgCall& c) -> bool { c.result = (VELA_MEMBER(memberFxn))(c.wParam, c.lParam); return true; }},
// Messages posted to a thread have no one waiting for an answer, so result is left alone.
#define ON_THREAD_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message), 0, 0, 0, nullptr, \
     [](CCmdTarget* t, AfxMsgCall& c) -> bool { (VELA_MEMBER(memberFxn))(c.wParam, c.lParam); return true; }},

// Window messages with MFC's handler names and signatures.
#define VELA_WM(message, body) VELA_ENTRY(message, 0, 0, 0, body)
#define VELA_THIS static_cast<ThisClass*>(t)
// Signed halves, because coordinates turn negative left of or above the origin, for example while
// the mouse is captured.
#define VELA_POINT CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))
// The wrapper stands for a window the handler does not own. Following MFC's rule, use the pointer
// during the handler and do not store it.
#define VELA_WND(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))

// A result of -1 makes window creation fail; 0 lets it continue.
#define ON_WM_CREATE() VELA_WM(WM_CREATE, c.result = VELA_THIS->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))
#define ON_WM_DESTROY() VELA_WM(WM_DESTROY, VELA_THIS->OnDestroy())
#define ON_WM_NCDESTROY() VELA_WM(WM_NCDESTROY, VELA_THIS->OnNcDestroy())
#define ON_WM_CLOSE() VELA_WM(WM_CLOSE, VELA_THIS->OnClose())
#define ON_WM_PAINT() VELA_WM(WM_PAINT, VELA_THIS->OnPaint())
#define ON_WM_NCPAINT() VELA_WM(WM_NCPAINT, VELA_THIS->OnNcPaint())
#define ON_WM_ERASEBKGND() \
    VELA_WM(WM_ERASEBKGND, c.result = VELA_THIS->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam))))
// Sizes are unsigned, so plain LOWORD and HIWORD fit here. ON_WM_MOVE needs the signed form:
// 0xFFF6 is an x of -10, not 65526.
#define ON_WM_SIZE() VELA_WM(WM_SIZE, VELA_THIS->OnSize(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_MOVE() VELA_WM(WM_MOVE, VELA_THIS->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)))
// The handler receives the system's own rectangle in screen coordinates and changes the drag by
// editing it in place.
#define ON_WM_SIZING() VELA_WM(WM_SIZING, VELA_THIS->OnSizing(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam)))
#define ON_WM_MOVING() VELA_WM(WM_MOVING, VELA_THIS->OnMoving(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam)))
#define ON_WM_TIMER() VELA_WM(WM_TIMER, VELA_THIS->OnTimer(static_cast<UINT_PTR>(c.wParam)))
#define ON_WM_SHOWWINDOW() VELA_WM(WM_SHOWWINDOW, VELA_THIS->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)))
#define ON_WM_ENABLE() VELA_WM(WM_ENABLE, VELA_THIS->OnEnable(static_cast<BOOL>(c.wParam)))
#define ON_WM_GETMINMAXINFO() VELA_WM(WM_GETMINMAXINFO, VELA_THIS->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)))
#define ON_WM_WINDOWPOSCHANGING() VELA_WM(WM_WINDOWPOSCHANGING, VELA_THIS->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(c.lParam)))
#define ON_WM_WINDOWPOSCHANGED() VELA_WM(WM_WINDOWPOSCHANGED, VELA_THIS->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam)))
#define ON_WM_SETFOCUS() VELA_WM(WM_SETFOCUS, VELA_THIS->OnSetFocus(VELA_WND(c.wParam)))
#define ON_WM_KILLFOCUS() VELA_WM(WM_KILLFOCUS, VELA_THIS->OnKillFocus(VELA_WND(c.wParam)))
#define ON_WM_ACTIVATE() \
    VELA_WM(WM_ACTIVATE, VELA_THIS->OnActivate(LOWORD(c.wParam), VELA_WND(c.lParam), static_cast<BOOL>(HIWORD(c.wParam))))
#define ON_WM_ACTIVATEAPP() VELA_WM(WM_ACTIVATEAPP, VELA_THIS->OnActivateApp(static_cast<BOOL>(c.wParam), static_cast<DWORD>(c.lParam)))
#define ON_WM_NCACTIVATE() VELA_WM(WM_NCACTIVATE, c.result = VELA_THIS->OnNcActivate(static_cast<BOOL>(c.wParam)))
#define ON_WM_MOUSEACTIVATE() \
    VELA_WM(WM_MOUSEACTIVATE, c.result = VELA_THIS->OnMouseActivate(VELA_WND(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_SETCURSOR() \
    VELA_WM(WM_SETCURSOR, c.result = VELA_THIS->OnSetCursor(VELA_WND(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_NCHITTEST() VELA_WM(WM_NCHITTEST, c.result = VELA_THIS->OnNcHitTest(VELA_POINT))
// The structure is complete only when the first argument is TRUE. Otherwise Windows passes a
// single RECT, so just rgrc[0] may be touched.
#define ON_WM_NCCALCSIZE() \
    VELA_WM(WM_NCCALCSIZE, VELA_THIS->OnNcCalcSize(static_cast<BOOL>(c.wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam)))
// The first argument holds the MK_ key and button flags, and the point is in client coordinates.
#define VELA_MOUSE(message, name) VELA_WM(message, VELA_THIS->name(static_cast<UINT>(c.wParam), VELA_POINT))
#define ON_WM_MOUSEMOVE() VELA_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() VELA_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VELA_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VELA_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VELA_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VELA_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VELA_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() VELA_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() VELA_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEHOVER() VELA_MOUSE(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() VELA_WM(WM_MOUSELEAVE, VELA_THIS->OnMouseLeave())
// The distance is signed and needs the cast to short: 0xFF88 is -120, one notch towards the user,
// not 65416. The point is in screen coordinates, unlike that of the other mouse messages.
#define ON_WM_MOUSEWHEEL() \
    VELA_WM(WM_MOUSEWHEEL, c.result = VELA_THIS->OnMouseWheel(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), VELA_POINT))
// Expands like VELA_MOUSE, but for these messages wParam is a hit-test code and the point is in
// screen coordinates.
#define VELA_NCMOUSE(message, name) VELA_WM(message, VELA_THIS->name(static_cast<UINT>(c.wParam), VELA_POINT))
#define ON_WM_NCMOUSEMOVE() VELA_NCMOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() VELA_NCMOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() VELA_NCMOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() VELA_NCMOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() VELA_NCMOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
// Passes the key or character, then the repeat count from the low word and the flags from the high
// word.
#define VELA_KEY(message, name) \
    VELA_WM(message, VELA_THIS->name(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)))
#define ON_WM_KEYDOWN() VELA_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() VELA_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() VELA_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() VELA_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() VELA_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() VELA_KEY(WM_SYSCHAR, OnSysChar)
// Windows uses the low four bits of the command internally, so handlers should compare nID &
// 0xFFF0 with the SC_ values.
#define ON_WM_SYSCOMMAND() VELA_WM(WM_SYSCOMMAND, VELA_THIS->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam))
// Opened from the keyboard, the message has lParam -1; the signed split gives (-1, -1), and the
// handler has to choose a position itself.
#define ON_WM_CONTEXTMENU() VELA_WM(WM_CONTEXTMENU, VELA_THIS->OnContextMenu(VELA_WND(c.wParam), VELA_POINT))
// The returned brush handle becomes the message result and paints the control's background. It
// must outlive the call, so do not return a brush local to the handler.
#define ON_WM_CTLCOLOR() \
    VELA_WM(WM_CTLCOLOR, c.result = reinterpret_cast<LRESULT>(VELA_THIS->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), \
        VELA_WND(c.lParam), c.id)))
#define ON_WM_CTLCOLOR_REFLECT() \
    VELA_WM(WM_REFLECT_BASE + WM_CTLCOLOR, \
        c.result = reinterpret_cast<LRESULT>(VELA_THIS->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), c.id)))
#define ON_WM_DRAWITEM() \
    VELA_WM(WM_DRAWITEM, VELA_THIS->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))
#define ON_WM_MEASUREITEM() \
    VELA_WM(WM_MEASUREITEM, VELA_THIS->OnMeasureItem(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))
// The sending control comes as MFC hands it on, typed as a scroll bar though it may be a track bar;
// it is only passed along, never converted.
#define ON_WM_HSCROLL() \
    VELA_WM(WM_HSCROLL, VELA_THIS->OnHScroll(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<CScrollBar*>(VELA_WND(c.lParam))))
// The position is only 16 bits wide: 70000 arrives as 4464. For larger ranges ask the scroll bar
// for its tracking position.
#define ON_WM_VSCROLL() \
    VELA_WM(WM_VSCROLL, VELA_THIS->OnVScroll(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<CScrollBar*>(VELA_WND(c.lParam))))
// Handled by the scrolling control itself, so there is no sender argument.
#define ON_WM_HSCROLL_REFLECT() \
    VELA_WM(WM_REFLECT_BASE + WM_HSCROLL, VELA_THIS->HScroll(LOWORD(c.wParam), HIWORD(c.wParam)))
#define ON_WM_VSCROLL_REFLECT() \
    VELA_WM(WM_REFLECT_BASE + WM_VSCROLL, VELA_THIS->VScroll(LOWORD(c.wParam), HIWORD(c.wParam)))
#define ON_WM_INITMENUPOPUP() \
    VELA_WM(WM_INITMENUPOPUP, VELA_THIS->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), \
        LOWORD(c.lParam), static_cast<BOOL>(HIWORD(c.lParam))))
// The argument is the window that gains the capture, not the one losing it.
#define ON_WM_CAPTURECHANGED() VELA_WM(WM_CAPTURECHANGED, VELA_THIS->OnCaptureChanged(VELA_WND(c.lParam)))
// The data belongs to the sender and is valid only during the call; copy whatever is needed later.
#define ON_WM_COPYDATA() \
    VELA_WM(WM_COPYDATA, c.result = VELA_THIS->OnCopyData(VELA_WND(c.wParam), reinterpret_cast<COPYDATASTRUCT*>(c.lParam)))
#define ON_WM_GETDLGCODE() VELA_WM(WM_GETDLGCODE, c.result = VELA_THIS->OnGetDlgCode())
#define ON_WM_CANCELMODE() VELA_WM(WM_CANCELMODE, VELA_THIS->OnCancelMode())
#define ON_WM_PARENTNOTIFY() VELA_WM(WM_PARENTNOTIFY, VELA_THIS->OnParentNotify(static_cast<UINT>(c.wParam), c.lParam))
#define ON_WM_DEVICECHANGE() \
    VELA_WM(WM_DEVICECHANGE, c.result = VELA_THIS->OnDeviceChange(static_cast<UINT>(c.wParam), static_cast<DWORD_PTR>(c.lParam)))
#define ON_WM_ENTERSIZEMOVE() VELA_WM(WM_ENTERSIZEMOVE, VELA_THIS->OnEnterSizeMove())
#define ON_WM_EXITSIZEMOVE() VELA_WM(WM_EXITSIZEMOVE, VELA_THIS->OnExitSizeMove())
