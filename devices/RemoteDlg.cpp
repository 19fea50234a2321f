/*
 * Shows the pop-up keypad and turns a key press into a command for the device playing in the
 * selected pane. Create must come first, since it stores the host that the other steps ask for
 * panes, streams and windows. ShowKeypad asks the bottom tool bar to hold the running task, and
 * hiding the window sends the matching release. A press goes from control id to a row of
 * kRemoteKeys, then to the first playing stream, and ends as a record posted to the host.
 */
#include "devices/RemoteDlg.h"

#include "devices/DeviceTreeServices.h"
#include "devices/PtzRecords.h"
#include "res/PtzResources.h"
#include "win/Utf.h"
#include "skin/SkinServices.h"

namespace {

constexpr COLORREF kRemoteKeyColour = RGB(255, 0, 255);
constexpr int kKeypadWidth = 270;
constexpr int kKeypadHeight = 230;

// Returns null for an id outside the table. The pointer leads into a constant table, so it may be
// kept.
const RemoteKey* KeyOfId(UINT id)
{
    for (const RemoteKey& key : kRemoteKeys)
        if (static_cast<UINT>(key.id) == id)
            return &key;
    return nullptr;
}

}  // namespace

// Copies out the first stream whose state is 1, the state treated as playing. On false the
// caller's stream is left as it was.
bool FindPlayingStream(IPtzHost& host, int windowId, LogicStreamInfo& stream)
{
    std::vector<LogicStreamInfo> streams;
    if (!host.GetWindowStreams(windowId, streams))
        return false;
    for (const LogicStreamInfo& info : streams)
        if (info.state == 1) {
            stream = info;
            return true;
        }
    return false;
}

void CRemoteBmp::CreateControls()
{
    const CString ini = IniFilePath();
    for (int i = 0; i < kKeyCount; ++i) {
        const RemoteKey& key = kRemoteKeys[i];
        LoadButton(CString(Utf8ToWide(key.skinName).c_str()), L"MainButtons", ini, &keys[i], key.id);
        // Keys without a caption, such as "Up", get no text set and show only their skin.
        if (key.caption[0] != L'\0')
            keys[i].SetCaption(key.translated ? TranslateSkinText(key.caption) : CString(key.caption));
        keys[i].textColor = RGB(255, 255, 255);
    }
}

void CRemoteBmp::EnableKeys()
{
    // Starts at 1 to leave "Exit" alone. The handle test skips buttons that have no window yet.
    for (int i = 1; i < kKeyCount; ++i)
        if (keys[i].GetSafeHwnd() != nullptr)
            keys[i].EnableWindow(TRUE);
}

void CRemoteBmp::DisableKeys()
{
    // Same bounds as in EnableKeys, so the keypad can still be closed when its other keys are off.
    for (int i = 1; i < kKeyCount; ++i)
        if (keys[i].GetSafeHwnd() != nullptr)
            keys[i].EnableWindow(FALSE);
}

BEGIN_MESSAGE_MAP(CRemoteDlg, CDialog)
ON_COMMAND(IDC_REMOTE_EXIT, &CRemoteDlg::OnExit)
ON_COMMAND_RANGE(IDC_REMOTE_FIRST_KEY, IDC_REMOTE_LAST_KEY, &CRemoteDlg::OnKey)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CRemoteDlg::CRemoteDlg() = default;

CRemoteDlg::~CRemoteDlg()
{
    // The window must go while the skin and its buttons still exist; members are destroyed only
    // after this body ends.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CRemoteDlg::Create(IPtzHost* keypadHost, CWnd* owner)
{
    // Stored before the window is made, because OnInitDialog runs during creation and asks the
    // host for the program folder.
    host = keypadHost;
    RegisterPtzResources();
    return CDialog::Create(IDD_REMOTE_KEYPAD, owner);
}

BOOL CRemoteDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CString folder = host != nullptr ? host->ProgramFolder() : CString();
    skin.LoadSkin(this, L"\\Interface\\remote_config.ini", L"\\Interface", folder, 0);
    skin.GetMainWindowSize(skin.width, skin.height);
    skin.SetMaskRegionWhenShown(*this, kRemoteKeyColour);
    return TRUE;
}

BOOL CRemoteDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Esc would end the dialog: the keypad only closes by "Exit".
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CRemoteDlg::ShowKeypad()
{
    if (GetSafeHwnd() == nullptr || host == nullptr)
        return;
    // A keypad already on screen only takes the focus, so no second hold is sent for the single
    // release that hiding will bring.
    if (IsWindowVisible()) {
        SetFocus();
        return;
    }
    host->HidePopupWindows();
    if (CWnd* bar = host->BottomToolBar(); bar != nullptr && bar->GetSafeHwnd() != nullptr) {
        host->PauseRunningTask();
        // Sent, not posted, so the tool bar has handled the hold before the keypad appears.
        bar->SendMessage(WM_TASK_HOLD_REMOTE, reinterpret_cast<WPARAM>(this), 0);
    }
    int x = 0;
    int y = 0;
    if (host->IsFullScreenLayout()) {
        const CRect monitor = host->MonitorRect();
        x = monitor.right - 345;
        y = monitor.Height() - 300;
    } else {
        const CRect view = host->MainViewRect();
        // The offsets leave a margin around the 270 by 230 keypad. A view ending at 1280, 800 puts
        // it at 935, 500, so it ends at 1205, 730, which is 75 from the right edge and 70 from the
        // bottom.
        x = view.right - 345;
        y = view.bottom - 300;
    }
    // On top of the main view, as an owned pop-up stands over its owner, but without the focus.
    SetWindowPos(&CWnd::wndTop, x, y, kKeypadWidth, kKeypadHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateKeysEnabled();
    host->RegisterPopupWindow(GetSafeHwnd());
}

void CRemoteDlg::UpdateKeysEnabled()
{
    if (host == nullptr)
        return;
    const int pane = host->GetSelectedWindow();
    if (pane == -1)
        return;
    std::vector<LogicStreamInfo> streams;
    // Any stream in the pane turns the keys on, whatever its state; OnKey looks for one in state 1
    // before it sends.
    if (host->GetWindowStreams(host->GetWindowHandle(pane), streams) && !streams.empty())
        skin.EnableKeys();
    else
        skin.DisableKeys();
}

void CRemoteDlg::OnKey(UINT id)
{
    const RemoteKey* key = KeyOfId(id);
    if (key == nullptr || host == nullptr)
        return;
    const int pane = host->GetSelectedWindow();
    if (pane == -1)
        return;
    // A key for no device would reach the library with an empty device id: it is not sent.
    LogicStreamInfo stream{};
    if (!FindPlayingStream(*host, host->GetWindowHandle(pane), stream) || FieldText(stream.deviceId).empty())
        return;
    // "Play" (id 1085) on channel 2 becomes a preset call with number 18 for that channel of the
    // stream's device.
    host->PostLogicCommand(MakeRemoteKeyRecord(FieldText(stream.deviceId), stream.channel, key->keyCode));
}

void CRemoteDlg::ReleaseHold()
{
    if (host == nullptr)
        return;
    // Posted, so hiding does not wait for the tool bar. It carries the same window pointer as the
    // hold.
    if (CWnd* bar = host->BottomToolBar(); bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->PostMessage(WM_TASK_RELEASE_REMOTE, reinterpret_cast<WPARAM>(this), 0);
}

void CRemoteDlg::OnExit()
{
    // Hides instead of destroying, so ShowKeypad can bring the same window back; the hide itself
    // triggers the release.
    ShowWindow(SW_HIDE);
}

void CRemoteDlg::OnShowWindow(BOOL show, UINT status)
{
    // Releasing here rather than in OnExit also covers hides that do not come from the "Exit" key.
    if (!show)
        ReleaseHold();
    CDialog::OnShowWindow(show, status);
}

void CRemoteDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

BOOL CRemoteDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, since OnPaint draws it; a separate erase would flicker.
    return TRUE;
}

void CRemoteDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // The keypad has no caption: its whole background drags it.
    CPoint screen = point;
    // WM_NCLBUTTONDOWN expects screen coordinates. The conversion works on a copy because the base
    // handler below still needs the client point.
    ClientToScreen(&screen);
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    CDialog::OnLButtonDown(flags, point);
}
