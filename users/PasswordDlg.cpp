/*
 * Changes either the lock code or the login password, depending on the local settings, through one
 * form that is hidden and reused rather than closed. A lock code is checked, stored and finished
 * inside OnModify. A login password goes to the host first; its mapped result is then posted as a
 * logic command, and the form stays in its waiting state until OnModifyResult ends it. That method
 * runs directly when posting fails.
 */
#include "users/PasswordDlg.h"

#include "users/LockCode.h"

#include "LocalSetResources.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Controls.h"
#include "win/Utf.h"

#include <cstring>

namespace {

// Byte positions inside LogicCommand. The old password may fill bytes 48 to 302, which leaves byte
// 303 free before the new one starts at 304.
constexpr std::size_t kOldPasswordOffset = 48;
constexpr std::size_t kOldPasswordBytes = 255;
constexpr std::size_t kNewPasswordOffset = 304;
constexpr std::size_t kNewPasswordBytes = 1535;
constexpr int kWrongOldPassword = static_cast<int>(0x81000014);
constexpr int kBadParameter = static_cast<int>(0x81000004);

// Copies the UTF-8 bytes without a NUL, so where the text ends rests on what MakeLogicCommand left
// in the record behind it.
void PutText(LogicCommand& record, std::size_t offset, std::size_t maxBytes, const CString& text)
{
    const std::string utf8 = WideToUtf8(text.GetString());
    std::memcpy(reinterpret_cast<char*>(&record) + offset, utf8.data(), Utf8PrefixLength(utf8, maxBytes));
}

}  // namespace

// Brings the host's results to the codes that LogResultKey knows: -9 becomes the wrong old
// password, -6 and -5 a bad parameter. Others, 0 for success among them, pass unchanged.
int MapModifyPasswordResult(int result)
{
    if (result == -9)
        return kWrongOldPassword;
    if (result == -6 || result == -5)
        return kBadParameter;
    return result;
}

LogicCommand MakePasswordCommand(int result, const CString& oldPassword, const CString& newPassword)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_CHANGE_PASSWORD);
    record.value = result;
    PutText(record, kOldPasswordOffset, kOldPasswordBytes, oldPassword);
    PutText(record, kNewPasswordOffset, kNewPasswordBytes, newPassword);
    return record;
}

BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_PASSWORD_OK, &CPasswordDlg::OnModify)
ON_BN_CLICKED(IDC_PASSWORD_CANCEL, &CPasswordDlg::OnCancel)
END_MESSAGE_MAP()

CPasswordDlg::CPasswordDlg(ILockHost& host) : host(host)
{}

CPasswordDlg::~CPasswordDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CPasswordDlg::Create(CWnd* owner)
{
    RegisterLockResources();
    return CDialog::Create(IDD_PASSWORD_DIALOG, owner);
}

void CPasswordDlg::Open(CWnd* owner, const RECT& over)
{
    if (GetSafeHwnd() == nullptr && !Create(owner))
        return;
    CRect window;
    GetWindowRect(&window);
    // Centred over the given rectangle: a 400 wide window over 0 to 1000 starts at 300.
    const int x = over.left + ((over.right - over.left) - window.Width()) / 2;
    const int y = over.top + ((over.bottom - over.top) - window.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    ResetForm();
}

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        ::GetClassNameW(child, className, 16);
        // Captions serve as their own translation keys; edit fields hold user input and are left
        // out.
        if (_wcsicmp(className, L"Edit") == 0)
            continue;
        wchar_t text[128] = {};
        ::GetWindowTextW(child, text, 128);
        if (text[0] != L'\0')
            ::SetWindowTextW(child, T(text).c_str());
    }
    ResetForm();
    // FALSE keeps the focus that ResetForm has just set; TRUE would let the dialog manager choose
    // a control.
    return FALSE;
}

bool CPasswordDlg::LockCodeMode()
{
    const LocalSettings& settings = host.Settings();
    return settings.allRights && settings.userLevel == 1;
}

void CPasswordDlg::ClearEdits(bool all)
{
    if (all)
        SetDlgItemText(IDC_PASSWORD_OLD, L"");
    SetDlgItemText(IDC_PASSWORD_NEW, L"");
    SetDlgItemText(IDC_PASSWORD_COPY, L"");
    GetDlgItem(all ? IDC_PASSWORD_OLD : IDC_PASSWORD_NEW)->SetFocus();
}

void CPasswordDlg::ResetForm()
{
    if (GetSafeHwnd() == nullptr)
        return;
    ClearEdits(true);
    SetWindowText(T(LockCodeMode() ? L"License Password Config" : L"Login Password Config").c_str());
}

void CPasswordDlg::Warn(const wchar_t* key)
{
    MessageBox(T(key).c_str(), T(L"System Prompt").c_str(), MB_ICONWARNING);
}

void CPasswordDlg::OnModify()
{
    // Disabling the button is not enough, because the Enter key also arrives here through OnOK.
    if (waiting)
        return;
    CString oldText, newText, copyText;
    GetDlgItemText(IDC_PASSWORD_OLD, oldText);
    GetDlgItemText(IDC_PASSWORD_NEW, newText);
    GetDlgItemText(IDC_PASSWORD_COPY, copyText);
    const bool lockCodeMode = LockCodeMode();
    LocalSettings& settings = host.Settings();
    const bool oldRight = lockCodeMode ? LockCodeMatches(settings.lockCode, oldText) : oldText == host.LoginPassword();
    if (!oldRight) {
        Warn(L"Old Password is wrong!");
        ClearEdits(true);
        return;
    }
    if (newText != copyText) {
        Warn(L"New Password is wrong!");
        ClearEdits(false);
        return;
    }
    if (lockCodeMode && newText.IsEmpty()) {
        Warn(L"New Password can not empty!");
        ClearEdits(false);
        return;
    }
    // Kept as a member because the answer may come later, when the edit field could hold something
    // else.
    newPassword = newText;
    if (lockCodeMode) {
        Warn(L"Modify Password Success!");
        settings.lockCode = HashLockCode(newText);
        WriteLockCode(settings.configPath, settings.lockCode);
        ShowWindow(SW_HIDE);
        return;
    }
    const int result = MapModifyPasswordResult(
        host.ModifyUserPassword(WideToUtf8(oldText.GetString()).c_str(), WideToUtf8(newText.GetString()).c_str()));
    // Must be set before posting: OnModifyResult ignores a result while nothing is waiting, and
    // that includes the direct call below.
    waiting = true;
    GetDlgItem(IDC_PASSWORD_OK)->EnableWindow(FALSE);
    // Without the device-logic library no answer comes: the platform's own result finishes it.
    if (!host.PostLogicCommand(MakePasswordCommand(result, oldText, newText)))
        OnModifyResult(result);
}

void CPasswordDlg::OnModifyResult(int result)
{
    if (!waiting || GetSafeHwnd() == nullptr)
        return;
    // Cleared before the message box, which keeps dispatching messages while open, so a second
    // answer arriving meanwhile is ignored.
    waiting = false;
    GetDlgItem(IDC_PASSWORD_OK)->EnableWindow(TRUE);
    if (result != 0) {
        Warn(L"Modify Password Failed!");
    } else {
        Warn(L"Modify Password Success!");
        // The next change checks the old password against this value, so it follows only a
        // successful change.
        host.LoginPassword() = newPassword;
        ShowWindow(SW_HIDE);
    }
    ClearEdits(true);
}

void CPasswordDlg::OnOK()
{
    // The base handler is not called, since it would end the dialog before the outcome is known.
    OnModify();
}

void CPasswordDlg::OnCancel()
{
    // Hiding keeps the window and the waiting state, so an answer still under way is handled after
    // the user has dismissed the form.
    ShowWindow(SW_HIDE);
}

void CPasswordDlg::OnClose()
{
    ShowWindow(SW_HIDE);
}
