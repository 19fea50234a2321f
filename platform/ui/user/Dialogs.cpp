// The dialog manager: the dialog class and its default procedure, creation from templates, the
// modal loop, keyboard navigation and dialog items.

#include "user/Observers.h"
#include "user/State.h"

#include "win/Dialogs.h"
#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/Ole.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

using namespace vela::ui;

namespace {

// Button messages and styles the dialog manager uses; the button control answers them.
constexpr UINT kBmGetCheck = 0x00F0;
constexpr UINT kBmSetCheck = 0x00F1;
constexpr UINT kBmSetStyle = 0x00F4;
constexpr UINT kBmClick = 0x00F5;
// The low four style bits hold one type value, not separate flags, so a style is masked and then
// compared as a whole: an auto radio button (0x09) also has the bit of a default push button
// (0x01).
constexpr DWORD kBsTypeMask = 0x0F;
constexpr DWORD kBsPushButton = 0x00;
constexpr DWORD kBsDefPushButton = 0x01;
constexpr DWORD kBsRadioButton = 0x04;
constexpr DWORD kBsAutoRadioButton = 0x09;
constexpr DWORD kBsGroupBox = 0x07;
constexpr UINT kEmSetSel = 0x00B1;
constexpr WORD kBnClicked = 0;

// Per-dialog state kept in the window's properties.
constexpr const wchar_t* kPropDefId = L"#dlg-defid";
// Set by EndDialog and polled by the modal loop. It lives on the window, so code must read it, and
// the result beside it, before the window is destroyed.
constexpr const wchar_t* kPropEnded = L"#dlg-ended";
constexpr const wchar_t* kPropResult = L"#dlg-result";
// The child that should get focus the next time the dialog is activated. The handle can outlive
// its window, so RestoreFocus checks it before use.
constexpr const wchar_t* kPropFocus = L"#dlg-focus";
constexpr const wchar_t* kPropFont = L"#dlg-font";

// Compares without regard to case, because window class names are case-insensitive. A failed
// GetClassNameW returns 0 and counts as no match.
bool IsClass(HWND hwnd, const wchar_t* name)
{
    wchar_t buffer[64];
    return GetClassNameW(hwnd, buffer, 64) && ::wcscasecmp(buffer, name) == 0;
}

// The dialog code of a control, with the button's answer derived from its style when the
// control gives none.
LRESULT DialogCode(HWND control, WPARAM key, MSG* msg)
{
    // The control answers first, and the style is consulted for buttons that return 0. Callers
    // that ask about a control in general, not about a pending key, pass 0 and null.
    LRESULT code = SendMessageW(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg));
    if (code == 0 && IsClass(control, L"Button")) {
        const DWORD type = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & kBsTypeMask;
        if (type == kBsDefPushButton)
            code = DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        else if (type == kBsPushButton)
            code = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        else if (type == kBsRadioButton || type == kBsAutoRadioButton)
            code = DLGC_BUTTON | DLGC_RADIOBUTTON;
        else
            code = DLGC_BUTTON;
    }
    return code;
}

// Tests the control's own style bits rather than IsWindowVisible, which would also demand a
// visible parent. Creation looks for the first tab stop while the dialog is still hidden, so that
// stricter test would find nothing.
bool CanTakeFocus(HWND h)
{
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Takes a snapshot of the direct children in z-order, which is also the order of Tab and arrow
// navigation. Windows nested inside a control are not listed.
std::vector<HWND> Controls(HWND dialog)
{
    std::vector<HWND> v;
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        v.push_back(h);
    return v;
}

// Returns null when no visible, enabled child has WS_TABSTOP; callers must allow for that.
HWND FirstTabStop(HWND dialog)
{
    for (HWND h : Controls(dialog))
        if ((GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) && CanTakeFocus(h))
            return h;
    return nullptr;
}

// Moves focus and, for controls that report DLGC_HASSETSEL, selects the whole text (0 to -1), so
// typing replaces it. Null is accepted because the search for a next control may have nothing to
// return.
void SetDialogFocus(HWND control)
{
    if (!control)
        return;
    SetFocus(control);
    if (DialogCode(control, 0, nullptr) & DLGC_HASSETSEL)
        SendMessageW(control, kEmSetSel, 0, -1);
}

// The control that holds focus inside the dialog (direct child), or null.
HWND DialogChildOf(HWND dialog, HWND hwnd)
{
    // Climbs from a nested window to the control that sits directly on the dialog, for example
    // from an edit field inside a combo box to the combo box. GetParent gives the owner for a
    // popup, so the WS_CHILD test stops the climb at a top-level window instead of crossing into
    // another window's tree.
    while (hwnd && GetParent(hwnd) != dialog) {
        if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
            return nullptr;
        hwnd = GetParent(hwnd);
    }
    return hwnd;
}

// The control saved when the dialog was last deactivated, else the one the dialog's own code
// chose, else the first tab stop.
void RestoreFocus(HWND dialog)
{
    HWND saved = reinterpret_cast<HWND>(GetPropW(dialog, kPropFocus));
    // The saved control may have been destroyed, moved elsewhere, hidden or disabled since it was
    // stored. Any of these falls through to the next choice.
    if (saved && IsWindow(saved) && IsChild(dialog, saved) && CanTakeFocus(saved)) {
        // Setting focus again would reselect the text of an edit control and lose the user's
        // selection, so a control that already has focus is left alone.
        if (GetFocus() != saved)
            SetDialogFocus(saved);
        return;
    }
    if (HWND focus = GetFocus(); focus && IsChild(dialog, focus))
        return;
    if (HWND first = FirstTabStop(dialog))
        SetDialogFocus(first);
}

void SetDefaultButton(HWND dialog, int id)
{
    // An id of 0 stands for no default button. The old button is demoted if it still reports
    // itself as the default, and the new one is promoted if it is a plain push button, so a radio
    // button or check box with that id keeps its style.
    const int old = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(dialog, kPropDefId)));
    if (old && old != id)
        if (HWND b = GetDlgItem(dialog, old); b && (DialogCode(b, 0, nullptr) & DLGC_DEFPUSHBUTTON))
            SendMessageW(b, kBmSetStyle, kBsPushButton, TRUE);
    // The id is recorded even when no such control exists, so Enter will still send a command with
    // that id.
    SetPropW(dialog, kPropDefId, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(id)));
    if (HWND b = GetDlgItem(dialog, id); b && (DialogCode(b, 0, nullptr) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(b, kBmSetStyle, kBsDefPushButton, TRUE);
}

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(hwnd, message, wParam, lParam);
}

// For these messages the dialog procedure's return value is itself the answer, such as a brush
// handle for the WM_CTLCOLOR range or the focus choice for WM_INITDIALOG. For other messages a
// nonzero return just means handled, and the answer is in DWLP_MSGRESULT.
bool SpecialReturn(UINT message)
{
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
           message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_INITDIALOG || message == 0x0037;
}

} // namespace

namespace vela::ui {

void RegisterDialogClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &DialogWindowProc;
    // Reserves the window's extra bytes that the DWLP_ slots index. Without them the dialog
    // procedure and its message result would have nowhere to be stored.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = L"#32770";
    RegisterClassExW(&wc);
}

} // namespace vela::ui

LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until creation has installed the procedure, so messages sent while the window is being
    // created get the default handling below.
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
    if (proc) {
        // Cleared before each call so that a result left by an earlier message is not returned for
        // this one. A message sent to the same dialog from inside the procedure clears it as well,
        // so a procedure has to set its result after any such call.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(hwnd, message, wParam, lParam);
        if (handled) {
            if (SpecialReturn(message))
                return handled;
            return GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
        }
        // The procedure may destroy the dialog and still return 0; the defaults below must not run
        // on a dead window.
        if (!IsWindow(hwnd))
            return 0;
    }
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // This message comes back through this same function, so the dialog procedure can supply a
        // brush, which SpecialReturn passes straight through. Without one the dialog gets the
        // standard face colour.
        HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_3DFACE);
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Stored on deactivation for RestoreFocus to use on the next activation. If focus is
            // already outside the dialog, the earlier saved control stays.
            if (HWND f = GetFocus(); f && IsChild(hwnd, f))
                SetPropW(hwnd, kPropFocus, f);
        } else {
            RestoreFocus(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog window does not keep focus for itself; it hands it on to one of its controls.
        RestoreFocus(hwnd);
        return 0;
    case WM_CLOSE: {
        // Closing is turned into a Cancel command, and the dialog procedure decides what to do
        // with it. A disabled Cancel button blocks it, while a dialog without one still gets the
        // command, with a null control handle. Posting lets WM_CLOSE return before the handler
        // runs.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID: {
        const int id = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, kPropDefId)));
        // The flag in the high word tells a real id from no default: id 1 gives DC_HASDEFID in the
        // high word and 1 in the low word. Just the low 16 bits of the id survive.
        return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        SetDefaultButton(hwnd, static_cast<int>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        // With lParam nonzero, wParam is the handle of the control to focus. Otherwise wParam is a
        // direction: nonzero for the previous tab stop, zero for the next.
        HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(hwnd, GetFocus(), wParam ? TRUE : FALSE);
        SetDialogFocus(target);
        return 0;
    }
    case WM_SETFONT:
        // The font is just remembered for WM_GETFONT. It is not passed to the controls, so
        // creation sends WM_SETFONT to each of them separately.
        SetPropW(hwnd, kPropFont, reinterpret_cast<HANDLE>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetPropW(hwnd, kPropFont));
    case WM_SHOWWINDOW:
        if (wParam) {
            if (HWND f = GetFocus(); !f || !IsChild(hwnd, f))
                SetPropW(hwnd, kPropFocus, GetPropW(hwnd, kPropFocus));
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param)
{
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    EnsureStarted();
    // The window is built hidden so that its controls exist and WM_INITDIALOG has run before
    // anything appears. The template's own WS_VISIBLE bit is looked at again at the end.
    DWORD style = t->style & ~WS_VISIBLE;
    if (!(style & WS_CHILD))
        style |= WS_POPUP;
    DWORD exStyle = t->exStyle;
    if (t->style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (t->style & DS_CONTROL) {
        // A DS_CONTROL dialog is embedded in another window, so it loses its popup, caption and
        // system menu styles and becomes a child. This has to come before the frame is measured,
        // because the frame depends on the final styles.
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    RECT r{0, 0, t->cx, t->cy};
    // The template gives the client size, and the frame is added around it. With a 3-pixel frame
    // and cx = 200, left becomes -3 and right 203, so the width is 206 and x moves 3 to the left,
    // which keeps the client area at the template's position.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int x = t->x + r.left;
    int y = t->y + r.top;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (!(style & WS_CHILD)) {
        HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
        // A template placed at 0,0 counts as having no position and is centred too.
        if (t->style & (DS_CENTER | DS_MODALFRAME) || (t->x == 0 && t->y == 0)) {
            // Centred on the owner, or on the owner's monitor work area.
            RECT area{};
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            HMONITOR mon = ownerTop ? MonitorFromWindow(ownerTop, MONITOR_DEFAULTTOPRIMARY)
                                    : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
            GetMonitorInfoW(mon, &mi);
            area = mi.rcWork;
            // A hidden or minimised owner has no useful rectangle, so the work area stays in use.
            if (ownerTop && IsWindowVisible(ownerTop) && !IsIconic(ownerTop))
                GetWindowRect(ownerTop, &area);
            // An owner spanning 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
            // A dialog larger than the owner starts to its left or above it, hence the limits that
            // follow. They hold the left and top edges inside the work area, not the right and
            // bottom ones.
            x = area.left + ((area.right - area.left) - width) / 2;
            y = area.top + ((area.bottom - area.top) - height) / 2;
            x = std::max<int>(x, mi.rcWork.left);
            y = std::max<int>(y, mi.rcWork.top);
        } else if (ownerTop) {
            // The template position is relative to the owner's client area. It is converted to
            // screen coordinates first, and then the frame offset is applied again.
            POINT p{t->x, t->y};
            ClientToScreen(ownerTop, &p);
            x = p.x + r.left;
            y = p.y + r.top;
        }
        // A top-level dialog is owned by the root window, even if the caller passed one of its
        // children. A child dialog keeps the parent it was given.
        owner = ownerTop;
    }
    LPCWSTR className = t->className.empty() ? L"#32770" : t->className.c_str();
    HWND dialog = CreateWindowExW(exStyle, className, t->caption.c_str(), style, x, y, width, height, owner, nullptr,
        instance, reinterpret_cast<LPVOID>(param));
    if (!dialog)
        return nullptr;
    // From here on the dialog procedure sees messages, including the WM_SETFONT sent below, which
    // reaches it before WM_INITDIALOG. A template that names its own class needs that class to
    // reserve DLGWINDOWEXTRA bytes for this slot.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HFONT font = nullptr;
    if ((t->style & DS_SETFONT) && !t->fontName.empty()) {
        LOGFONTW lf{};
        HDC screen = GetDC(nullptr);
        // Converts points to pixels, with 36 added to round to the nearest: 8 points at 96 dpi is
        // (768 + 36) / 72 = 11. The negative sign asks for character height rather than cell
        // height. A missing size counts as 9 points.
        lf.lfHeight = -((t->fontSize > 0 ? t->fontSize : 9) * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72;
        ReleaseDC(nullptr, screen);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a
        // terminator even for a long name.
        std::wcsncpy(lf.lfFaceName, t->fontName.c_str(), LF_FACESIZE - 1);
        font = CreateFontIndirect(&lf);
        SetPropW(dialog, L"#dlg-own-font", font);
    }
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    int defId = 0;
    for (const DialogItemTemplate& item : t->items) {
        const DWORD itemStyle = (item.style | WS_CHILD) & ~WS_POPUP;
        HWND control = nullptr;
        CLSID clsid{};
        // A class name that starts with a brace is read as a class id. If it does not parse,
        // control stays null and takes the same failure path as a window that could not be
        // created.
        if (!item.className.empty() && item.className[0] == L'{') {
            // An ActiveX control, named by its class id.
            if (SUCCEEDED(CLSIDFromString(item.className.c_str(), &clsid)))
                control = OleCreateControl(clsid, item.text.c_str(), itemStyle,
                    RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, dialog, static_cast<UINT>(item.id));
        } else {
            control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
                itemStyle, item.x, item.y, item.cx, item.cy, dialog,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        }
        // One failed control abandons the whole dialog unless the template has DS_NOFAILCREATE.
        // Destroying the dialog takes the controls made so far with it, and the error is set
        // afterwards because destruction may change the last error.
        if (!control) {
            if (t->style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dialog);
            SetLastError(1407); // ERROR_CANNOT_FIND_WND_CLASS
            return nullptr;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default push button in the template wins; later ones do not replace it.
        if (::wcscasecmp(item.className.c_str(), L"Button") == 0 && (item.style & kBsTypeMask) == kBsDefPushButton &&
            !defId)
            defId = item.id;
    }
    // Stored directly, since the button already has its default style. It must be in place before
    // WM_INITDIALOG, where the procedure may ask for or change the default.
    SetPropW(dialog, kPropDefId, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(defId)));
    HWND first = FirstTabStop(dialog);
    // A nonzero answer accepts focus on the first tab stop. Zero means the procedure has dealt
    // with focus itself, and its choice is left alone.
    const LRESULT setFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog while handling WM_INITDIALOG.
    if (!IsWindow(dialog))
        return nullptr;
    if (setFocus && first && IsWindow(first)) {
        // A hidden dialog does not take focus yet, so the choice is saved for RestoreFocus, which
        // the modal loop calls after showing the window.
        SetPropW(dialog, kPropFocus, first);
        if (IsWindowVisible(dialog))
            SetDialogFocus(first);
    }
    if (t->style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (setFocus && first && IsWindow(first))
            SetDialogFocus(first);
        UpdateWindow(dialog);
    }
    return dialog;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    return CreateDialogIndirectParamW(instance, FindDialogTemplate(name), owner, proc, param);
}

namespace vela::ui {

// The modal loop shared by DialogBox and MessageBox: the owner is disabled while it runs.
INT_PTR RunDialogModalLoop(HWND dialog, HWND owner)
{
    // An owner that was already disabled, for instance by an outer modal dialog, is neither
    // disabled nor enabled again here, so nested dialogs do not unlock it early.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    SetPropW(dialog, kPropModal, reinterpret_cast<HANDLE>(1));
    ShowWindow(dialog, SW_SHOWNORMAL);
    RestoreFocus(dialog);
    UpdateWindow(dialog);
    MSG msg{};
    while (IsWindow(dialog) && !GetPropW(dialog, kPropEnded)) {
        // The null window filter takes messages for all windows of the thread, so other windows
        // keep painting and responding while the dialog is up.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // WM_QUIT has been consumed by this loop, so it is posted again with its exit code for
            // the outer loop to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The result is a property of the window and must be read before DestroyWindow. A dialog
    // destroyed without EndDialog gives IDCANCEL.
    const INT_PTR result = IsWindow(dialog) ? reinterpret_cast<INT_PTR>(GetPropW(dialog, kPropResult)) : IDCANCEL;
    // The owner is enabled before the dialog goes, so it becomes the active window again.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (owner && IsWindow(owner) && IsWindowVisible(owner))
        SetActiveWindow(owner);
    return result;
}

bool DialogEnded(HWND dialog)
{
    return GetPropW(dialog, kPropEnded) != nullptr;
}

} // namespace vela::ui

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param)
{
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    DialogTemplate hidden = *t;
    // Creation must not show the dialog: the modal loop does that once the owner is disabled. The
    // change is made on a copy, which leaves the caller's template as it was.
    hidden.style &= ~WS_VISIBLE;
    HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = CreateDialogIndirectParamW(instance, &hidden, ownerTop, proc, param);
    if (!dialog)
        return -1;
    // The procedure may call EndDialog during WM_INITDIALOG. The dialog then goes away without
    // being shown by the modal loop, and its result is returned at once.
    if (DialogEnded(dialog)) {
        const INT_PTR r = reinterpret_cast<INT_PTR>(GetPropW(dialog, kPropResult));
        DestroyWindow(dialog);
        return r;
    }
    return RunDialogModalLoop(dialog, ownerTop);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    return DialogBoxIndirectParamW(instance, FindDialogTemplate(name), owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    if (!IsWindow(dialog))
        return FALSE;
    // EndDialog records the result and raises the flag but destroys nothing itself. The modal loop
    // destroys the window after the current message handler has returned.
    SetPropW(dialog, kPropResult, reinterpret_cast<HANDLE>(result));
    SetPropW(dialog, kPropEnded, reinterpret_cast<HANDLE>(1));
    // A modal loop sleeping in GetMessage looks at the flag again.
    PostMessageW(dialog, WM_NULL, 0, 0);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    auto all = Controls(dialog);
    std::vector<HWND> stops;
    for (HWND h : all)
        if ((GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) && CanTakeFocus(h))
            stops.push_back(h);
    // With no tab stops the given control comes back, which may be null.
    if (stops.empty())
        return control;
    HWND from = DialogChildOf(dialog, control);
    auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end()) {
        // Start from the control's place in the z-order.
        auto pos = std::find(all.begin(), all.end(), from);
        if (pos == all.end())
            return previous ? stops.back() : stops.front();
        // The control is not a tab stop, so the nearest stop after it in z-order is found. Going
        // forward returns that stop, going back the one before it: with stop A, a label and stop
        // B, the label leads to B or to A.
        for (auto p = pos; p != all.end(); ++p) {
            auto s = std::find(stops.begin(), stops.end(), *p);
            if (s != stops.end())
                return previous ? (s == stops.begin() ? stops.back() : *(s - 1)) : *s;
        }
        return previous ? stops.back() : stops.front();
    }
    // Both directions wrap around, and a lone tab stop returns itself.
    if (previous)
        return it == stops.begin() ? stops.back() : *(it - 1);
    return (it + 1) == stops.end() ? stops.front() : *(it + 1);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    auto all = Controls(dialog);
    HWND from = DialogChildOf(dialog, control);
    auto it = std::find(all.begin(), all.end(), from);
    if (it == all.end())
        return control;
    // The group runs from a WS_GROUP control to the control before the next WS_GROUP.
    auto start = it;
    // The control's own style is tested first, so a control with WS_GROUP starts its own group.
    // Without any WS_GROUP the group reaches back to the first control.
    while (start != all.begin() && !(GetWindowLongW(*start, GWL_STYLE) & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != all.end() && !(GetWindowLongW(*end, GWL_STYLE) & WS_GROUP))
        ++end;
    std::vector<HWND> group(start, end);
    auto pos = std::find(group.begin(), group.end(), from) - group.begin();
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again. With n = 3 and pos = 0, one step back gives (-1 + 3) % 3 = 2, the last
        // member.
        HWND h = group[static_cast<std::size_t>(((pos + (previous ? -step : step)) % n + n) % n)];
        if (CanTakeFocus(h))
            return h;
    }
    return control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    // TRUE means the message has been dealt with, dispatch included, so the caller must not
    // dispatch it again. FALSE leaves it to the caller, as for messages of windows outside the
    // dialog.
    if (!msg || !dialog || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const LRESULT code = DialogCode(msg->hwnd, msg->wParam, msg);
        // A control that wants all keys, or this very message, gets it through the normal dispatch
        // at the end.
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (msg->wParam) {
            case VK_TAB:
                if (!(code & DLGC_WANTTAB)) {
                    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
                    SetDialogFocus(GetNextDlgTabItem(dialog, GetFocus(), shift ? TRUE : FALSE));
                    return TRUE;
                }
                break;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (!(code & DLGC_WANTARROWS)) {
                    const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back ? TRUE : FALSE);
                    if (next && next != GetFocus()) {
                        SetDialogFocus(next);
                        // Selection follows focus among radio buttons, so the arrow keys click the
                        // button they land on. Other controls just receive focus.
                        if (DialogCode(next, 0, nullptr) & DLGC_RADIOBUTTON)
                            SendMessageW(next, kBmClick, 0, 0);
                    }
                    return TRUE;
                }
                break;
            case VK_RETURN: {
                HWND focus = GetFocus();
                const LRESULT focusCode = focus ? DialogCode(focus, 0, nullptr) : 0;
                int id = IDOK;
                HWND button = nullptr;
                // Enter presses the focused push button if there is one. Otherwise it goes to the
                // default id, asked for by message so that the dialog procedure can answer
                // differently, or to IDOK when there is no default.
                if (focus && IsChild(dialog, focus) && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                    button = focus;
                    id = GetDlgCtrlID(focus);
                } else {
                    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID)
                        id = LOWORD(def);
                    button = GetDlgItem(dialog, id);
                }
                // A disabled button beeps and swallows the key. A missing button does not stop the
                // command, which then goes out with a null handle.
                if (button && !IsWindowEnabled(button)) {
                    MessageBeep(0);
                    return TRUE;
                }
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, kBnClicked), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_ESCAPE: {
                HWND cancel = GetDlgItem(dialog, IDCANCEL);
                if (cancel && !IsWindowEnabled(cancel)) {
                    MessageBeep(0);
                    return TRUE;
                }
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), reinterpret_cast<LPARAM>(cancel));
                return TRUE;
            }
            default:
                break;
            }
        }
    }
    if (msg->message == WM_CHAR) {
        const LRESULT code = DialogCode(msg->hwnd, msg->wParam, msg);
        // A control may take the Tab key itself without wanting characters. Its key press is then
        // translated, and the resulting tab character is dropped here.
        const bool navigation = msg->wParam == L'\t' || msg->wParam == L'\r' || msg->wParam == 27;
        if (navigation && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)))
            return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND, LPRECT rect)
{
    // Templates here are in pixels already.
    return rect != nullptr;
}

LONG GetDialogBaseUnits()
{
    return MAKELONG(8, 16);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        return 0;
    // Emptied first, so the caller gets a valid empty string even when the item does not exist.
    text[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(GetWindowTextW(item, text, maxCount)) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

// Accepts optional spaces, a sign, digits and trailing spaces; anything else fails. Failure
// returns 0, the same as a real zero, so a caller that needs to tell them apart must pass
// translated.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    const int length = GetWindowTextLengthW(item);
    // One extra character leaves room for the terminator that GetWindowTextW writes; the resize
    // below removes it again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        if (text[i] == L'-' && !isSigned)
            return 0;
        negative = text[i] == L'-';
        ++i;
    }
    if (i >= text.size() || !std::iswdigit(text[i]))
        return 0;
    unsigned long long value = 0;
    for (; i < text.size() && std::iswdigit(text[i]); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
        // Checking after each digit keeps the 64-bit value from overflowing on long input. The
        // signed limit is 2147483648, so that -2147483648 can pass; the same number without a
        // minus is rejected further down.
        if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull))
            return 0; // out of range: not translated
    }
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (i != text.size())
        return 0;
    if (isSigned && !negative && value > 0x7FFFFFFFull)
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative value comes back as its two's complement bits: -5 returns 0xFFFFFFFB, which the
    // caller casts to int.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
    const std::wstring text = isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageW(item, kBmSetCheck, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // A missing item gives 0, the same as an unchecked button.
    return item ? static_cast<UINT>(SendMessageW(item, kBmGetCheck, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    // Covers every id from first to last inclusive and skips those without a control. If check
    // lies outside the range, all the buttons in it are cleared.
    for (int id = first; id <= last; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageW(item, kBmSetCheck, id == check ? 1 : 0, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    // A result of 0 can mean that the item is missing or that the control answered 0.
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}
