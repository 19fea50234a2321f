/*
 * Asks for a password or a lock code and ends with IDOK only when the typed text is accepted. The
 * host is asked for the mode at each attempt: the text is checked against the stored lock code or
 * the login password, or, where no code exists, two equal entries create one. Enter, the OK button
 * and OnOK lead to OnUnlock, the Cancel button and OnCancel to OnCancelUnlock. OnInitDialog
 * translates the template's texts first, since LoadSkin then moves them into the skin's controls,
 * and the painting handlers choose between skin and plain drawing by the skinned flag.
 */
#include "users/UnLockDlg.h"

#include "users/LockCode.h"

#include "LocalSetResources.h"
#include "skin/SkinServices.h"
#include "win/Controls.h"
#include "win/Files.h"
#include "win/Profile.h"

namespace {

constexpr COLORREF kBackground = RGB(0x34, 0x34, 0x34);
constexpr COLORREF kText = RGB(0xB3, 0xB3, 0xB3);
// The kinds of user who may set the first lock code: the administrator and the kind whose
// password dialog changes the code.
constexpr int kHighestSettingLevel = 1;

constexpr const wchar_t* kSkinFile = L"\\Interface\\unlock_config.ini";

}  // namespace

// The three texts must be filled in before this runs; CUnLockDlg::LoadSkin takes them from the
// template's controls. The prompt gets no text here, as ShowPrompt supplies it.
void CUnLockDlgBmp::CreateControls()
{
    const CString ini = IniFilePath();
    LoadButton(L"Ok", L"MainButtons", ini, &ok, IDC_UNLOCK_OK);
    LoadButton(L"Cancel", L"MainButtons", ini, &cancel, IDC_UNLOCK_CANCEL);
    LoadStatic(L"Title", L"StaticText", ini, &title);
    LoadStatic(L"Box", L"StaticText", ini, &prompt);
    for (auto [button, text] : {std::pair{&ok, &okText}, std::pair{&cancel, &cancelText}}) {
        button->SetCaption(text->c_str());
        button->textColor = RGB(255, 255, 255);
    }
    // The dialog finds the two texts by their ids, as it finds the template's.
    title.SetDlgCtrlID(IDC_UNLOCK_TITLE);
    prompt.SetDlgCtrlID(IDC_UNLOCK_PROMPT);
    title.SetText(titleText.c_str());
    title.SetWindowText(titleText.c_str());
}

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
    // OnCtlColor hands this brush out again and again, so it has to live as long as the dialog.
    background.CreateSolidBrush(kBackground);
}

CUnLockDlg::~CUnLockDlg() = default;

INT_PTR CUnLockDlg::DoModal()
{
    // The resources must be registered before the base class looks up the dialog template.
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
    skinned = LoadSkin();
    host.SetUnlockWindow(GetSafeHwnd());
    ShowPrompt(host.LockCodeMode() ? L"TextOutLicense" : L"TextOutPassword");
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Centred only now, since the skin may have changed the size.
    CenterWindow();
    GetDlgItem(IDC_UNLOCK_EDIT)->SetFocus();
    // FALSE keeps the focus just set on the password box.
    return FALSE;
}

bool CUnLockDlg::LoadSkin()
{
    const CString folder(host.ProgramFolder().c_str());
    const CString ini = folder + kSkinFile;
    if (folder.IsEmpty() || GetFileAttributesW(ini.GetString()) == INVALID_FILE_ATTRIBUTES)
        return false;
    wchar_t up[MAX_PATH] = {};
    GetPrivateProfileStringW(L"MainSettings", L"BackImage_Up", L"", up, MAX_PATH, ini.GetString());
    // Checked before any control is destroyed, so a refusal leaves the plain dialog whole.
    if (FindSkinBitmap(up) == nullptr)
        return false;
    // The skin's controls take the template's places, ids and (translated) texts; the password box
    // stays.
    auto take = [this](int id) {
        CString text;
        // Destroying the plain control frees its id for the skin's; a missing one yields an empty
        // text.
        if (CWnd* plain = GetDlgItem(id)) {
            plain->GetWindowText(text);
            plain->DestroyWindow();
        }
        return std::wstring(text.GetString());
    };
    skin.titleText = take(IDC_UNLOCK_TITLE);
    skin.okText = take(IDC_UNLOCK_OK);
    skin.cancelText = take(IDC_UNLOCK_CANCEL);
    take(IDC_UNLOCK_PROMPT);
    skin.LoadSkin(this, kSkinFile, L"\\Interface", folder, 0);
    ModifyStyle(WS_CAPTION | WS_BORDER, 0);
    int width = 0;
    int height = 0;
    skin.GetMainWindowSize(width, height);
    if (width > 0 && height > 0)
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    // The skin's key colour marks what is not the window: its rounded corners.
    CRgn region;
    // SetWindowRgn hands the region to the system, so it is detached; otherwise the destructor of
    // region would delete it.
    if (skin.CreateMaskRegion(RGB(255, 0, 255), region))
        SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    return true;
}

void CUnLockDlg::OnDestroy()
{
    host.SetUnlockWindow(nullptr);
    CDialog::OnDestroy();
}

// Escape is swallowed here, so it does not cancel; Enter tries the text whichever control has the
// focus.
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
    if (prompt == nullptr)
        return;
    // Hidden while the text changes, so that the old line is cleared and the new one painted
    // whole.
    prompt->ShowWindow(SW_HIDE);
    prompt->SetWindowText(T(key).c_str());
    if (skinned)
        skin.prompt.SetText(T(key).c_str());
    prompt->ShowWindow(SW_SHOW);
}

void CUnLockDlg::OnUnlock()
{
    CString text;
    GetDlgItem(IDC_UNLOCK_EDIT)->GetWindowText(text);
    // Each refusal falls through to the end, which clears the box and shows this message unless a
    // branch chose another.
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
                // A wrong second entry leaves firstEntry and this flag as they are: after 1234, an
                // entry of 1243 is refused, and 1234 then still confirms.
                waitingForConfirmation = 1;
                message = L"ConfirmLicense";
            }
        } else if (text == firstEntry) {
            // The settings serve this run and the written copy the next; the typed text itself is
            // dropped.
            settings.lockCode = HashLockCode(text);
            WriteLockCode(settings.configPath, settings.lockCode);
            firstEntry.Empty();
            waitingForConfirmation = 0;
            EndDialog(IDOK);
            return;
        }
    } else if (text == host.LoginPassword()) {
        // Only password mode reports the unlocking to the host; in lock-code mode the caller
        // learns it from IDOK.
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
    if (skinned) {
        skin.DrawBackground(dc);
        return TRUE;
    }
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc->GetSafeHdc(), &client, static_cast<HBRUSH>(background.GetSafeHandle()));
    return TRUE;
}

HBRUSH CUnLockDlg::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    dc->SetTextColor(kText);
    // The same colour as the brush, or text would stand on patches of another shade.
    dc->SetBkColor(kBackground);
    return static_cast<HBRUSH>(background.GetSafeHandle());
}

void CUnLockDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (skinned) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    // The two buttons draw their captions in white on the dialog's dark face.
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    // Both brushes are made and deleted within the call, or each repaint would leak them.
    HBRUSH face = ::CreateSolidBrush(pressed ? RGB(0x24, 0x24, 0x24) : RGB(0x4A, 0x4A, 0x4A));
    ::FillRect(item->hDC, &item->rcItem, face);
    ::DeleteObject(face);
    HBRUSH frame = ::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    ::FrameRect(item->hDC, &item->rcItem, frame);
    ::DeleteObject(frame);
    // Longer captions are cut to 63 characters and the terminator.
    wchar_t text[64] = {};
    ::GetWindowTextW(item->hwndItem, text, 64);
    ::SetBkMode(item->hDC, TRANSPARENT);
    ::SetTextColor(item->hDC, RGB(255, 255, 255));
    RECT area = item->rcItem;
    ::DrawTextW(item->hDC, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
