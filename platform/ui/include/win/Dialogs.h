/*
 * Gives programs written for the Windows API what they need to create dialogs, run them and read
 * their controls. A modal call runs a loop of its own until EndDialog supplies the result, while a
 * created dialog relies on the caller's loop passing messages through IsDialogMessage. Where a W
 * function has a twin without the suffix, the twin is an inline forwarder. CommonDialogs.h comes
 * in last, when these declarations are already visible to it.
 */
#pragma once
// Dialog boxes: creation from resource templates, the modal loop, the dialog manager's keyboard
// (IsDialogMessage), dialog items, and message boxes.

#include "win/Resources.h"
#include "win/User.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;
// Shared by controls that need no lookup, so it can't identify one of them. Stored in a WORD it
// becomes 0xFFFF.
constexpr int IDC_STATIC = -1;

// Buttons, icon and default button each take one hex digit of the type. Their values are numbers,
// not free bits: MB_OKCANCEL | MB_ABORTRETRYIGNORE is 3, which means MB_YESNOCANCEL.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
// Mask first, then compare: MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 is 0x134, which these masks
// split into 0x4, 0x30 and 0x100.
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
// Two bits, 0x48, so a test must compare the whole masked value; a nonzero result also comes from
// DS_SETFONT alone.
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Numbers from WM_USER up belong to the receiving window class, so these have their meaning only
// when sent to a dialog.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
// Fills the high word of the DM_GETDEFID answer, with the id in the low word: 0x534B0001 for IDOK.
constexpr WORD DC_HASDEFID = 0x534B;

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Same bit as DLGC_WANTALLKEYS, so an answer can't tell the two apart.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The dialog class's name, as on Windows.
#define WC_DIALOG MAKEINTRESOURCE(0x8002)

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
    LPARAM param);
inline HWND CreateDialogParam(HINSTANCE i, LPCWSTR n, HWND o, DLGPROC p, LPARAM l) { return CreateDialogParamW(i, n, o, p, l); }
inline HWND CreateDialog(HINSTANCE i, LPCWSTR n, HWND o, DLGPROC p) { return CreateDialogParamW(i, n, o, p, 0); }
inline HWND CreateDialogIndirectParam(HINSTANCE i, const DialogTemplate* t, HWND o, DLGPROC p, LPARAM l)
{
    return CreateDialogIndirectParamW(i, t, o, p, l);
}
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
    LPARAM param);
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCWSTR n, HWND o, DLGPROC p, LPARAM l) { return DialogBoxParamW(i, n, o, p, l); }
inline INT_PTR DialogBox(HINSTANCE i, LPCWSTR n, HWND o, DLGPROC p) { return DialogBoxParamW(i, n, o, p, 0); }
inline INT_PTR DialogBoxIndirectParam(HINSTANCE i, const DialogTemplate* t, HWND o, DLGPROC p, LPARAM l)
{
    return DialogBoxIndirectParamW(i, t, o, p, l);
}
// Ends a modal dialog, and result becomes the return value of the DialogBox call; a modeless
// dialog is closed with DestroyWindow instead.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefDlgProc(HWND d, UINT m, WPARAM w, LPARAM l) { return DefDlgProcW(d, m, w, l); }
// When this returns nonzero the message has been dealt with, and the caller's loop must not
// translate or dispatch it again.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
inline BOOL IsDialogMessage(HWND d, LPMSG m) { return IsDialogMessageW(d, m); }
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

// maxCount includes the terminator, so a buffer of 16 holds 15 characters.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
inline UINT GetDlgItemText(HWND d, int id, LPWSTR t, int m) { return GetDlgItemTextW(d, id, t, m); }
inline BOOL SetDlgItemText(HWND d, int id, LPCWSTR t) { return SetDlgItemTextW(d, id, t); }
// translated tells a real 0 from a failed conversion. A signed -5 comes back as 0xFFFFFFFB and
// needs a cast to int.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendDlgItemMessage(HWND d, int id, UINT m, WPARAM w, LPARAM l) { return SendDlgItemMessageW(d, id, m, w, l); }

// A real modal window with its own message loop; the owner is disabled while it runs.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND o, LPCWSTR t, LPCWSTR c, UINT type) { return MessageBoxW(o, t, c, type); }

#include "win/CommonDialogs.h"
