// CDialog and dialog data exchange.

#include "mfc/Dialog.h"

#include "mfc/WinApp.h"
#include "user/State.h"
#include "win/Controls.h"

#include <cwchar>

// Creates dialogs from templates, runs them modally or modelessly, and moves values between
// controls and variables. DoModal and CreateIndirect both install a creation hook around the Win32
// call, so that the window is tied to this object while it is being made. Initialization fills the
// controls through UpdateData(FALSE), and OK reads and checks them through UpdateData(TRUE). The
// DDX and DDV functions share one CDataExchange per pass, whose failed flag makes later value
// exchanges and checks do nothing. EndDialog either stops the modal loop or hides a modeless
// dialog.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    // Everything reaches the object through its window procedure; the dialog manager's defaults
    // apply to what its maps leave.
    return FALSE;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_pParentWnd(parent)
{
    m_nIDHelp = templateId;
}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_pParentWnd(parent)
{
    // A string name is copied so that it stays valid after the caller's text is gone. A resource
    // id is a number carried in a pointer and must not be read as text.
    if (templateName && !IS_INTRESOURCE(templateName)) {
        templateText_ = templateName;
        m_lpszTemplateName = templateText_.c_str();
    } else {
        m_lpszTemplateName = templateName;
    }
}

CDialog::~CDialog() = default;

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // A dialog run modally is modal from its first show, also when it shows itself while it
    // starts: the desktop would otherwise map it as an ordinary window for a moment.
    if (modal_)
        ::SetPropW(m_hWnd, vela::ui::kPropModal, reinterpret_cast<HANDLE>(1));
    return OnInitDialog();
}

// An override has to call this or UpdateData(FALSE) itself, or the controls start without the
// variables' values.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When a check fails the dialog stays open, with the focus on the control that failed.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCEW(templateId), parent);
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent)
{
    // Unlike the constructor, this keeps the caller's pointer without copying, so a string name
    // must live as long as the dialog may use it.
    m_lpszTemplateName = templateName;
    return CreateIndirect(FindDialogTemplate(templateName), parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate* dialog, CWnd* parent)
{
    if (!dialog)
        return FALSE;
    // A null parent leaves the one given to the constructor in place.
    if (parent)
        m_pParentWnd = parent;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // Only a non-child dialog falls back to the main window as owner. The test against this keeps
    // a dialog that is itself the main window from owning itself.
    if (!owner && !(dialog->style & WS_CHILD))
        if (CWnd* main = AfxGetMainWnd(); main && main != this)
            owner = main->m_hWnd;
    // Both flags are set before creation because WM_INITDIALOG arrives during the create call, and
    // HandleInitDialog and EndDialog read modal_.
    modal_ = false;
    ended_ = false;
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateDialogIndirectParamW(nullptr, dialog, owner, &AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    if (!hwnd) {
        // Creation can fail after the object was tied to the window; Detach clears the handle so
        // that the object can be used again.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::ContinueModal() const
{
    return m_hWnd && !ended_;
}

// Returns the value given to EndDialog, or -1 when the template is not found, creation fails or
// the loop ends without EndDialog.
INT_PTR CDialog::DoModal()
{
    const DialogTemplate* found = FindDialogTemplate(m_lpszTemplateName);
    if (!found)
        return -1;
    // Works on a copy without WS_VISIBLE, so the dialog is not shown until it has been initialized
    // and its owner disabled, and the shared template stays unchanged.
    DialogTemplate hidden = *found;
    hidden.style &= ~WS_VISIBLE;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // The parent may be a child window, but modality needs a top-level window to disable, so its
    // root is used.
    HWND owner = parent && parent != this ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr;
    if (owner && !::IsWindowVisible(owner))
        owner = nullptr;
    m_nModalResult = -1;
    ended_ = false;
    modal_ = true;
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateDialogIndirectParamW(nullptr, &hidden, owner, &AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    if (!hwnd) {
        if (m_hWnd)
            Detach();
        modal_ = false;
        return -1;
    }
    // Remembers whether this call did the disabling. An owner already disabled, say by an outer
    // modal dialog, must stay disabled when this one closes.
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner)
        ::EnableWindow(owner, FALSE);
    // OnInitDialog may already have called EndDialog; the dialog is then never shown and the loop
    // below does not run.
    if (!ended_) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
    }
    MSG msg{};
    while (ContinueModal()) {
        // A return of 0 means WM_QUIT. It is posted again with its exit code, as this loop has
        // consumed it and the outer message loop must see it too.
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // The owner is enabled before the dialog is destroyed; otherwise Windows could not activate it
    // and might bring another program's window forward.
    if (disableOwner)
        ::EnableWindow(owner, TRUE);
    // Activation is handed over only if the dialog still has it, so a user who has moved to
    // another window is not pulled back.
    if (owner && ::IsWindow(owner) && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    if (m_hWnd)
        DestroyWindow();
    modal_ = false;
    return m_nModalResult;
}

// A modeless dialog is only hidden here; its window lives on until someone destroys it.
void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (modal_) {
        ended_ = true;
        ::EndDialog(m_hWnd, result);
    } else if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Only keys meant for the dialog or its descendants go to IsDialogMessageW, which handles Tab,
    // arrows, Enter and Escape. Other messages take the normal path.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hWnd &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        return ::IsDialogMessageW(m_hWnd, msg);
    return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // Commands a dialog does not handle go to its owner when that is not a frame, then the application.
    if (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI)
        return FALSE;
    // The qualified call skips any OnCmdMsg override in the application and searches its message
    // map directly.
    if (CWinApp* app = AfxGetApp(); app && app->CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return FALSE;
}

void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
// With TRUE as the last argument the message takes a control handle; with FALSE, as in the two
// methods above, it takes a direction, 0 for next and 1 for previous.
void CDialog::GotoDlgCtrl(CWnd* control) { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control ? control->m_hWnd : nullptr), TRUE); }
void CDialog::SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

// TRUE reads the controls into the variables, FALSE fills the controls. A failed pass is not
// rolled back: variables exchanged before the failure keep their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.failed ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

HWND CDataExchange::PrepareCtrl(int id)
{
    // The control is remembered for Fail and for DDV_MaxChars, so a DDV call belongs directly
    // after the DDX call for the same control.
    lastControl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    return lastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    return PrepareCtrl(id);
}

// Only sets a flag and the focus; DoDataExchange runs on, which is why the exchange functions test
// failed themselves.
void CDataExchange::Fail()
{
    failed = true;
    if (lastControl)
        ::SetFocus(lastControl);
}

namespace {

CString ControlText(HWND control)
{
    CString text;
    CWnd(control).GetWindowText(text);
    return text;
}

void ReportBadNumber(CDataExchange* dx, const wchar_t* message)
{
    ::MessageBoxW(dx->m_pDlgWnd ? dx->m_pDlgWnd->m_hWnd : nullptr, message, L"", MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

// On a missing control, an earlier failure or unreadable text, value keeps what it had.
template <class T>
void ExchangeNumber(CDataExchange* dx, int id, T& value, bool isSigned)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!control || dx->failed)
        return;
    if (!dx->m_bSaveAndValidate) {
        const std::wstring text = isSigned ? std::to_wstring(static_cast<long long>(value))
                                           : std::to_wstring(static_cast<unsigned long long>(value));
        ::SetWindowTextW(control, text.c_str());
        return;
    }
    BOOL translated = FALSE;
    const UINT v = ::GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &translated, isSigned);
    if (!translated) {
        ReportBadNumber(dx, isSigned ? L"Please enter an integer." : L"Please enter a positive integer.");
        return;
    }
    // The number comes back unsigned, so -5 arrives as 4294967291; going through int restores the
    // sign before the conversion to T.
    value = isSigned ? static_cast<T>(static_cast<int>(v)) : static_cast<T>(v);
}

} // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The first pass subclasses the control and sets its handle, so later passes in either
    // direction leave it alone.
    if (control.m_hWnd)
        return;
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd)
        control.SubclassWindow(hwnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!control || dx->failed)
        return;
    if (dx->m_bSaveAndValidate)
        value = ControlText(control);
    else
        ::SetWindowTextW(control, static_cast<LPCWSTR>(value));
}

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeNumber(dx, id, value, true); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeNumber(dx, id, value, true); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeNumber(dx, id, value, false); }

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!control || dx->failed)
        return;
    if (!dx->m_bSaveAndValidate) {
        wchar_t text[64];
        // Fifteen significant digits keep 0.1 as "0.1" instead of showing the binary rounding
        // error.
        swprintf(text, 64, L"%.15g", value);
        ::SetWindowTextW(control, text);
        return;
    }
    CString text = ControlText(control);
    const wchar_t* begin = static_cast<LPCWSTR>(text);
    wchar_t* end = nullptr;
    const double v = std::wcstod(begin, &end);
    while (end && *end == L' ')
        ++end;
    // The whole text must be a number, apart from trailing spaces: "2.5 " gives 2.5, while "2.5x"
    // and an empty field are refused.
    if (!end || end == begin || *end) {
        ReportBadNumber(dx, L"Please enter a number.");
        return;
    }
    value = v;
}

// The value is the raw button state: 0 unchecked, 1 checked, 2 indeterminate for a three-state
// box.
void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (!control || dx->failed)
        return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The id names the first button of the group. With three adjacent buttons and the second checked,
// value becomes 1; with none checked it becomes -1, and loading -1 clears them all.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND first = dx->PrepareCtrl(id);
    if (!first || dx->failed)
        return;
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT), ++index) {
        // WS_GROUP on a later sibling starts the next group, so the walk ends there.
        if (h != first && (::GetWindowLongW(h, GWL_STYLE) & WS_GROUP))
            break;
        // The low four bits of a button's style hold its type.
        const DWORD type = static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE)) & 0x0F;
        if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// Saving checks the length, with maxChars itself allowed; loading instead limits what can be typed
// into the control last prepared.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (dx->failed)
        return;
    if (dx->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            wchar_t text[96];
            swprintf(text, 96, L"Enter no more than %d characters.", maxChars);
            ::MessageBoxW(dx->m_pDlgWnd ? dx->m_pDlgWnd->m_hWnd : nullptr, text, L"", MB_OK | MB_ICONEXCLAMATION);
            dx->Fail();
        }
    } else if (dx->lastControl) {
        ::SendMessageW(dx->lastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue)
{
    if (dx->failed || !dx->m_bSaveAndValidate)
        return;
    // Both bounds are allowed values. The DDX call has already stored the number by now, so a
    // refused value remains in the variable.
    if (value < minValue || value > maxValue) {
        wchar_t text[128];
        swprintf(text, 128, L"Enter an integer between %d and %d.", minValue, maxValue);
        ::MessageBoxW(dx->m_pDlgWnd ? dx->m_pDlgWnd->m_hWnd : nullptr, text, L"", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
}
