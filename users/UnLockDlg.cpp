#include "users/UnLockDlg.h"

#include "users/LockCode.h"

#include "LocalSetResources.h"
#include "win/Controls.h"

namespace {

constexpr COLORREF kBackground = RGB(0x34, 0x34, 0x34);
constexpr COLORREF kText = RGB(0xB3, 0xB3, 0xB3);
// The kinds of user who may set the first lock code: the administrator and the kind whose
// password dialog changes the code.
constexpr int kHighestSettingLevel = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CUnLockDlg, CDialog)
ON_BN_CLICKED(IDC_UNLOCK_OK, &CUnLockDlg::OnUnlock)
ON_BN_CLICKED(IDC_UNLOCK_CANCEL, &CUnLockDlg::OnCancelUnlock)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CUnLockDlg::CUnLockDlg(ILockHost& host, CWnd* parent) : CDialog(IDD_UNLOCK_DIALOG, parent), host(host)
{
    background.CreateSolidBrush(kBackground);
}

CUnLockDlg::~CUnLockDlg() = default;

INT_PTR CUnLockDlg::DoModal()
{
    RegisterLockResources();
    return CDialog::DoModal();
}

BOOL CUnLockDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int id : {IDC_UNLOCK_TITLE, IDC_UNLOCK_OK, IDC_UNLOCK_CANCEL}) {
        CString text;
        GetDlgItem(id)->GetWindowText(text);
        GetDlgItem(id)->SetWindowText(T(text.GetString()).c_str());
    }
    host.SetUnlockWindow(GetSafeHwnd());
    ShowPrompt(host.LockCodeMode() ? L"TextOutLicense" : L"TextOutPassword");
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CenterWindow();
    GetDlgItem(IDC_UNLOCK_EDIT)->SetFocus();
    return FALSE;
}

void CUnLockDlg::OnDestroy()
{
    host.SetUnlockWindow(nullptr);
    CDialog::OnDestroy();
}

BOOL CUnLockDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        OnUnlock();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CUnLockDlg::OnOK()
{
    OnUnlock();
}

void CUnLockDlg::OnCancel()
{
    OnCancelUnlock();
}

void CUnLockDlg::ShowPrompt(const wchar_t* key)
{
    CWnd* prompt = GetDlgItem(IDC_UNLOCK_PROMPT);
    prompt->ShowWindow(SW_HIDE);
    prompt->SetWindowText(T(key).c_str());
    prompt->ShowWindow(SW_SHOW);
}

void CUnLockDlg::OnUnlock()
{
    CString text;
    GetDlgItem(IDC_UNLOCK_EDIT)->GetWindowText(text);
    const wchar_t* message = L"PasswordWrong";
    LocalSettings& settings = host.Settings();
    if (host.LockCodeMode()) {
        if (!settings.lockCode.IsEmpty()) {
            if (LockCodeMatches(settings.lockCode, text)) {
                EndDialog(IDOK);
                return;
            }
        } else if (settings.userLevel < 0 || settings.userLevel > kHighestSettingLevel) {
            // Whoever sets the first code gains every right: only the kinds that may change it.
        } else if (waitingForConfirmation == 0) {
            if (text.IsEmpty()) {
                message = L"License can\x2018t empty";
            } else {
                firstEntry = text;
                waitingForConfirmation = 1;
                message = L"ConfirmLicense";
            }
        } else if (text == firstEntry) {
            settings.lockCode = HashLockCode(text);
            WriteLockCode(settings.configPath, settings.lockCode);
            firstEntry.Empty();
            waitingForConfirmation = 0;
            EndDialog(IDOK);
            return;
        }
    } else if (text == host.LoginPassword()) {
        host.ScreenUnlocked();
        EndDialog(IDOK);
        return;
    }
    GetDlgItem(IDC_UNLOCK_EDIT)->SetWindowText(L"");
    ShowPrompt(message);
    Invalidate();
}

void CUnLockDlg::OnCancelUnlock()
{
    host.UnlockCancelled();
    firstEntry.Empty();
    waitingForConfirmation = 0;
    EndDialog(IDCANCEL);
}

BOOL CUnLockDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc->GetSafeHdc(), &client, static_cast<HBRUSH>(background.GetSafeHandle()));
    return TRUE;
}

HBRUSH CUnLockDlg::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    dc->SetTextColor(kText);
    dc->SetBkColor(kBackground);
    return static_cast<HBRUSH>(background.GetSafeHandle());
}

void CUnLockDlg::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    // The two buttons draw their captions in white on the dialog's dark face.
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    HBRUSH face = ::CreateSolidBrush(pressed ? RGB(0x24, 0x24, 0x24) : RGB(0x4A, 0x4A, 0x4A));
    ::FillRect(item->hDC, &item->rcItem, face);
    ::DeleteObject(face);
    HBRUSH frame = ::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    ::FrameRect(item->hDC, &item->rcItem, frame);
    ::DeleteObject(frame);
    wchar_t text[64] = {};
    ::GetWindowTextW(item->hwndItem, text, 64);
    ::SetBkMode(item->hDC, TRANSPARENT);
    ::SetTextColor(item->hDC, RGB(255, 255, 255));
    RECT area = item->rcItem;
    ::DrawTextW(item->hDC, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
