/*
 * Declares the window, menu and command-routing classes and implements, in templates, the calls a
 * window object makes to an ActiveX control. Window messages reach the virtual WindowProc, while
 * commands, update requests and control events travel through OnCmdMsg to the maps that each class
 * links to its base's map. InvokeHelper runs a dispatch call on the object's m_hWnd, records the
 * HRESULT through SetLastInvokeResult, and lets StoreReturn convert the answer into the caller's
 * variable. GetProperty and SetProperty are thin forms of the same path. A CWnd has to be attached
 * to a window before these calls mean anything, since it starts with a null handle.
 */
#pragma once
// CCmdTarget, CCmdUI, CMenu and CWnd: MFC's window objects over the window manager. A CWnd is
// found from its HWND through the handle map (FromHandle gives a temporary object for windows
// the program did not attach, freed when the window goes); messages come to WindowProc, which
// looks through the message maps and otherwise calls the window's original procedure.

#include "mfc/CString.h"
#include "mfc/MessageMap.h"
#include "mfc/RuntimeClass.h"
#include "win/Dialogs.h"
#include "win/Menus.h"
#include "win/Ole.h"
#include "win/User.h"

#include <cstddef>

class CRgn;
class CFont;
class CFile;
struct SCROLLINFO;
// The event types are only declared here because mfc/OleControl.h, which defines them, includes
// this header. Pointers to them are enough for the signatures below.
struct AFX_EVENT;
struct AFX_EVENTSINKMAP;

// Base of the objects that can receive commands and control events. Each kind of map has two
// accessors: the virtual one returns the map of the object's real class, where a search starts,
// and the static one lets a derived class's map name its base's map as the next link.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (CN_COMMAND), an update (CN_UPDATE_COMMAND_UI with a CCmdUI* as extra),
    // a control notification (its code) or a WM_NOTIFY (MAKELONG(code, WM_NOTIFY) with an
    // AFX_NOTIFY* as extra) to this object's handler. With handlerInfo, only tells whether one exists.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    // Looks through the maps for a window message; true when a handler took it.
    BOOL DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT id, LRESULT* result);

    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Events of the ActiveX controls this object contains (OnCmdMsg with CN_EVENT comes here).
    virtual BOOL OnEvent(UINT controlId, AFX_EVENT* event, AFX_CMDHANDLERINFO* handlerInfo);
    // END_EVENTSINK_MAP stores the address of the base class's GetThisEventSinkMap, so this root
    // version must exist for a class whose map names CCmdTarget as its base. DECLARE_EVENTSINK_MAP
    // in a derived class hides it and overrides the virtual accessor below.
    static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap();
    virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;
};

// Object around an HMENU. The handle is null until a menu is created, loaded or attached.
class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override;

    HMENU m_hMenu = nullptr;
    // Reads the member directly, so unlike GetSafeHmenu it needs a real object behind the pointer
    // or reference.
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const
    {
        // Copying the pointer through a volatile local keeps the null test in the generated code.
        // A compiler may assume that this is never null and drop a direct test.
        const CMenu* volatile self = this;
        return self ? self->m_hMenu : nullptr;
    }
    static CMenu* FromHandle(HMENU menu);

    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCWSTR name);
    BOOL DestroyMenu();
    // The id is a UINT_PTR rather than a UINT because, with MF_POPUP in flags, it carries the
    // handle of a submenu instead of a command id.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    // As in Win32, the first argument here and in the calls below that take flags is a position
    // only when MF_BYPOSITION is set. Without that flag it is read as a command id.
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT CheckMenuItem(UINT item, UINT check);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    int GetMenuString(UINT item, LPWSTR text, int maxCount, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE);
    BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};

// The object an update handler receives to set the state of one user-interface item. The handler
// calls Enable, SetCheck, SetRadio or SetText without knowing what the item is; these are virtual
// so that a derived class can apply them to something other than a menu item or a plain control.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    // As in MFC, set when the item is a window such as a dialog button; for a menu item m_pMenu is
    // used instead.
    CWnd* m_pOther = nullptr;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    // Starts FALSE. A handler sets it through ContinueRouting to say that it did not settle the
    // item and that later targets should be asked too.
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCWSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks the target's update handler; without one, a command without a handler is disabled
    // when disableIfNoHandler is set.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Object for one window. The virtual functions are the points where a derived class steps in, and
// the many functions without virtual mirror the Win32 calls with the handle taken from the object.
class CWnd : public CCmdTarget {
    // Adds a static CreateObject that runs new CWnd, which is why the class needs its default
    // constructor. The object made this way has no window yet.
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    explicit CWnd(HWND hwnd);
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    // Callers rely on a null CWnd* giving a null handle, as in MFC.
    operator HWND() const { return GetSafeHwnd(); }
    HWND GetSafeHwnd() const
    {
        // The same volatile copy as in CMenu::GetSafeHmenu. The HWND conversion goes through here
        // as well, so passing *wnd or wnd->GetSafeHwnd() gives the same handle.
        const CWnd* volatile self = this;
        return self ? self->m_hWnd : nullptr;
    }
    // Compares handles, not objects: a temporary and a permanent CWnd for the same window are
    // equal, and so are two objects that both have a null handle.
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }

    // Placeholders for the insertAfter argument of SetWindowPos, which takes a const CWnd*. They
    // name places in the stacking order, not real windows.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // The handle map.
    static CWnd* FromHandle(HWND hwnd);
    // As in MFC, this finds only objects the program attached itself and makes no temporary one,
    // so the result can be null for a valid window.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Temporary objects do not last, so a pointer obtained from FromHandle should not be kept in a
    // member. Keep the HWND and look the object up again.
    static void DeleteTempMap();
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Takes over a window that already exists: its messages then come to this object, and
    // m_pfnSuper keeps the earlier procedure for messages no map handles. UnsubclassWindow undoes
    // this, whereas Detach is the counterpart of Attach.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation and destruction.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
        void* context = nullptr);
    // The idOrMenu argument follows CreateWindowEx: a menu for a top-level window, but the control
    // id cast to HMENU for a child. The overload below takes the id as a UINT instead.
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
        int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
        UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    // As in MFC, the last call an object gets for its window, after the handle is gone. A class
    // whose objects live on the heap can delete itself here, and must not touch its members
    // afterwards.
    virtual void PostNcDestroy();
    virtual void PreSubclassWindow();
    virtual void CalcWindowRect(LPRECT rect, UINT adjust = 0);

    // Message handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Takes no arguments because it passes on the message recorded in LastMessage. A handler that
    // changes its own parameters therefore does not change what the default procedure sees.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Receives a notification that the parent hands back to the control that sent it, so that a
    // control class can handle its own notifications. The Reflect functions below are the parent's
    // side of this.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);
    // Loads nothing and reports success, so a caller that tests the result carries on.
    BOOL ExecuteDlgInit(LPCWSTR) { return TRUE; }

    // ActiveX hosting: this object becomes the wrapper of a control created by class id (the
    // text form is "{...}"); InvokeHelper calls it by dispatch id with a parameter-type string.
    // On a window that is no control a call does nothing and the result reads as zero or empty.
    BOOL CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
        CFile* persist = nullptr, BOOL storage = FALSE, BSTR licenseKey = nullptr);
    BOOL CreateControl(LPCWSTR classId, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
        CFile* persist = nullptr, BOOL storage = FALSE, BSTR licenseKey = nullptr);
    IOleControl* GetControlUnknown() const;
    // The result goes to *result as the kind vtResult names: through a void* as MFC does (VT_I2
    // SHORT, VT_I4 LONG, VT_UI4 ULONG, VT_BOOL BOOL, VT_BSTR CString, VT_R4 float, VT_R8 double,
    // VT_VARIANT VARIANT), or into a typed variable converted to its type.
    template <class R, class... A>
    void InvokeHelper(DISPID dispid, WORD flags, VARTYPE vtResult, R* result, OleParamTypes params, A&&... args);
    template <class... A>
    void InvokeHelper(DISPID dispid, WORD flags, VARTYPE vtResult, std::nullptr_t, OleParamTypes params, A&&... args);
    template <class R>
    void GetProperty(DISPID dispid, VARTYPE vtProperty, R* value) const;
    template <class A>
    void SetProperty(DISPID dispid, VARTYPE vtProperty, A&& value);
    // The last dispatch call's outcome on this thread.
    static HRESULT GetLastInvokeResult();

    // Window functions.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, LPWSTR text, int maxCount) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR text, int maxCount) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* parent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    class CFrameWnd* GetParentFrame() const;
    class CFrameWnd* GetTopLevelFrame() const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const;
    CWnd* GetTopWindow() const;
    CWnd* ChildWindowFromPoint(POINT point) const;
    static CWnd* WindowFromPoint(POINT point);
    static CWnd* GetFocus();
    CWnd* SetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetCapture();
    CWnd* SetCapture();
    static CWnd* GetDesktopWindow();
    static CWnd* FindWindow(LPCWSTR className, LPCWSTR windowName);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsChild(const CWnd* wnd) const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL ShowWindow(int cmd);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void BringWindowToTop();
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    int SetWindowRgn(HRGN region, BOOL redraw);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT update = nullptr, CRgn* region = nullptr,
        UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void ScrollWindow(int dx, int dy, LPCRECT scroll = nullptr, LPCRECT clip = nullptr);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    // With a null proc the timer arrives as WM_TIMER and reaches OnTimer; otherwise the given
    // function is called.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR id);
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    CMenu* GetSystemMenu(BOOL revert) const;
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);
    BOOL ShowOwnedPopups(BOOL show = TRUE);
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    void DragAcceptFiles(BOOL accept = TRUE);
    // TRUE copies from the controls into the members and FALSE copies from the members to the
    // controls. Both directions run through the same DoDataExchange.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(class CDataExchange* dx);
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = 0x17) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE);

    // Default handlers, called by maps and by derived handlers as the base's behaviour.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnMoving(UINT side, LPRECT rect);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    // Following Win32, points in the client mouse handlers are relative to the client area, while
    // OnNcHitTest, the OnNc mouse handlers, OnMouseWheel and OnContextMenu get screen coordinates.
    // Convert with ScreenToClient before comparing the two.
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseHover(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnNcMouseMove(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg void OnNcRButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    // The bar is null when the message comes from the window's own scroll bar rather than from a
    // scroll bar control.
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnCancelMode();
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    afx_msg BOOL OnDeviceChange(UINT event, DWORD_PTR data);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();

    WNDPROC m_pfnSuper = nullptr; // the procedure the window had before it was subclassed

    // The message being handled, for Default().
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Returned by reference, so the record can be replaced as well as read.
    static CurrentMessage& LastMessage();

protected:
    DECLARE_MESSAGE_MAP()
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
};

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the CWnd from the caller, while AfxWndProc has the signature of a window procedure and
// starts from the handle alone.
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Called before a window of the calling thread is created, so the next window created is
// attached to this object (used by CWnd::CreateEx and CDialog).
void AfxHookWindowCreate(CWnd* wnd);
// Pairs with AfxHookWindowCreate. If creation fails before any window appears, a hook left in
// place would attach the object to the next unrelated window of the thread.
bool AfxUnhookWindowCreate();
// Registers a window class once and gives its name (MFC's AfxRegisterWndClass).
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);
BOOL AfxRegisterClass(WNDCLASSW* wndClass);
CWnd* AfxGetMainWnd();
class CWinApp* AfxGetApp();
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

namespace vela::ole {

// Declared in the header because the templates below are instantiated in the callers' own sources.
// CWnd::GetLastInvokeResult reads the value back.
void SetLastInvokeResult(HRESULT hr);

// A dispatch result stored as the caller's variable expects it; a failed call stores zero.
template <class R>
void StoreReturn(VARTYPE vt, VARIANT& value, bool ok, R* out)
{
    // Here the caller's variable is left as it was, even when the call failed.
    if (!out || vt == VT_EMPTY || vt == VT_VOID)
        return;
    // Conversion goes into a separate variant, so value stays unchanged and its owner,
    // InvokeHelper, still clears it.
    VARIANT converted;
    VariantInit(&converted);
    // A result that cannot be converted is handled like a failed call and ends as zero or empty. A
    // call that already failed skips the conversion.
    if (ok && FAILED(VariantChangeType(&converted, &value, 0, vt)))
        ok = false;
    // A void* says nothing about its target, so vt alone decides how many bytes are written. The
    // variable must have exactly the matching type: VT_I2 writes a SHORT, VT_I4 a LONG.
    if constexpr (std::is_void_v<R>) {
        switch (vt) {
        case VT_I2:
            *static_cast<SHORT*>(out) = ok ? converted.iVal : 0;
            break;
        case VT_I4:
        case VT_INT:
        case VT_ERROR:
            *static_cast<LONG*>(out) = ok ? converted.lVal : 0;
            break;
        case VT_UI4:
        case VT_UINT:
            *static_cast<ULONG*>(out) = ok ? converted.ulVal : 0;
            break;
        // The variant holds a 16-bit VARIANT_BOOL whose true value is -1, while the caller has a
        // full BOOL. Testing against zero turns -1 into TRUE, which is 1.
        case VT_BOOL:
            *static_cast<BOOL*>(out) = ok && converted.boolVal != 0 ? TRUE : FALSE;
            break;
        // A null BSTR is a valid empty string, so it becomes L"" here. CString copies the
        // characters, which lets converted be cleared at the end.
        case VT_BSTR:
            *static_cast<CString*>(out) = ok && converted.bstrVal ? converted.bstrVal : L"";
            break;
        case VT_R4:
            *static_cast<float*>(out) = ok ? converted.fltVal : 0.0f;
            break;
        case VT_R8:
            *static_cast<double*>(out) = ok ? converted.dblVal : 0.0;
            break;
        // Both byte kinds share storage, so the bits are copied unchanged: -1 as VT_I1 is stored
        // as 0xFF and reads back as -1 through a signed char.
        case VT_I1:
        case VT_UI1:
            *static_cast<BYTE*>(out) = ok ? converted.bVal : 0;
            break;
        case VT_UI2:
            *static_cast<USHORT*>(out) = ok ? converted.uiVal : 0;
            break;
        case VT_VARIANT:
            // VariantCopy and VariantClear both release what the target held before, so the caller
            // must pass an initialised VARIANT, not raw memory.
            if (ok)
                VariantCopy(static_cast<VARIANT*>(out), &converted);
            else
                VariantClear(static_cast<VARIANT*>(out));
            break;
        // Any other kind writes nothing, so the variable keeps its earlier value.
        default:
            break;
        }
    } else if constexpr (std::is_same_v<R, VARIANT>) {
        if (ok)
            VariantCopy(out, &converted);
        else
            VariantClear(out);
    } else if constexpr (std::is_arithmetic_v<R>) {
        // A typed number need not match vt: the value passes through n and is then cast to R, so
        // 2.75 in n ends as 2 in an int.
        long double n = 0;
        // Booleans are handled apart because true is stored as -1. Read as a plain number it would
        // give -1 in a long; this way it gives 1.
        if (ok && vt == VT_BOOL)
            n = converted.boolVal != 0 ? 1 : 0;
        else if (ok && !GetNumber(converted, n))
            n = 0;
        *out = static_cast<R>(n);
    } else if constexpr (std::is_assignable_v<R&, const wchar_t*>) {
        *out = ok && vt == VT_BSTR && converted.bstrVal ? converted.bstrVal : L"";
    } else {
        // The condition depends on R, so it fails only when this branch is instantiated, that is
        // for a type that is not void, VARIANT, arithmetic or assignable from a wide string.
        static_assert(sizeof(R) == 0, "no conversion from a dispatch result to this variable");
    }
    // Frees what the conversion allocated, such as a BSTR. It has to come after the branches
    // above, which read from converted.
    VariantClear(&converted);
}

} // namespace vela::ole

// Runs the call and stores its result in *result. R is deduced from the pointer, so a void*
// selects storing by vtResult and a typed pointer selects conversion to that type.
template <class R, class... A>
void CWnd::InvokeHelper(DISPID dispid, WORD flags, VARTYPE vtResult, R* result, OleParamTypes params, A&&... args)
{
    // Initialised before the call so that the VariantClear at the end is valid even when the call
    // fails without writing a result.
    VARIANT value;
    VariantInit(&value);
    // VT_EMPTY passes a null result pointer, so no result is requested. VT_VOID still passes
    // &value, and whatever comes back is dropped by StoreReturn and then cleared.
    const HRESULT hr =
        OleInvokeHelper(m_hWnd, dispid, flags, vtResult == VT_EMPTY ? nullptr : &value, params, std::forward<A>(args)...);
    // Records the outcome of the call alone. If the conversion in StoreReturn fails afterwards,
    // the variable is zeroed but GetLastInvokeResult still reports success.
    vela::ole::SetLastInvokeResult(hr);
    vela::ole::StoreReturn(vtResult, value, SUCCEEDED(hr), result);
    VariantClear(&value);
}

// Takes calls that pass a literal nullptr as the result, from which the other overload cannot
// deduce R. The result kind is ignored and no result is requested.
template <class... A>
void CWnd::InvokeHelper(DISPID dispid, WORD flags, VARTYPE, std::nullptr_t, OleParamTypes params, A&&... args)
{
    vela::ole::SetLastInvokeResult(OleInvokeHelper(m_hWnd, dispid, flags, nullptr, params, std::forward<A>(args)...));
}

template <class R>
void CWnd::GetProperty(DISPID dispid, VARTYPE vtProperty, R* value) const
{
    // InvokeHelper is not const, so the cast lets a const wrapper read a property. The null
    // parameter string means the call carries no arguments.
    const_cast<CWnd*>(this)->InvokeHelper(dispid, DISPATCH_PROPERTYGET, vtProperty, value, nullptr);
}

template <class A>
void CWnd::SetProperty(DISPID dispid, VARTYPE vtProperty, A&& value)
{
    // Builds a type string for one argument: VT_I4, which is 3, gives {3, 0}. Only the low byte of
    // vtProperty survives the cast, so a flag such as VT_BYREF (0x4000) is lost, and VT_EMPTY
    // would give an empty string.
    const char params[2] = {static_cast<char>(vtProperty), 0};
    // The literal nullptr selects the overload without a result, so a failed put shows only in
    // GetLastInvokeResult.
    InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, std::forward<A>(value));
}
