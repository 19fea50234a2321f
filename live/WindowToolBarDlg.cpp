/*
 * Runs a skinned pop-up bar whose buttons send commands to the host and which shows the bit rate
 * of the selected pane. Showing the bar starts a one-second timer; each tick invalidates the rate
 * area, and OnPaint then asks the host for the pane and its rate again, so no rate is stored here.
 * Losing the activation hides the bar, which in turn stops the timer. The button states are pushed
 * in from outside through SetButtonStates.
 */
#include "WindowToolBarDlg.h"

#include <algorithm>
#include <cstring>

#include "model/OrganizationCache.h"
#include "skin/SkinDraw.h"
#include "win/Library.h"

namespace {

constexpr UINT_PTR kRateTimer = 1;
constexpr COLORREF kColourKey = RGB(0, 255, 0);
constexpr COLORREF kRateColour = RGB(21, 167, 252);
const RECT kRateArea{135, 0, 179, 24};

using SetLayeredWindowAttributesProc = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

}  // namespace

// Returns -1 when the rate cannot be told: no organization, no or an unknown device, or a channel
// the device does not have. BitRateText turns that into an empty text.
int ToolBarByteRate(IWindowToolBarHost& host, const char* deviceId, int channel)
{
    COrganizationCache* organization = host.ToolBarOrganization();
    if (organization == nullptr || deviceId == nullptr)
        return -1;
    CFLDevice* device = organization->FindDevice(deviceId);
    if (device == nullptr)
        return -1;
    // A camera has one picture: its rate is channel 0's, whatever the pane's channel.
    if (std::strcmp(device->deviceType, "IPC") == 0)
        return host.StreamByteRate(deviceId, 0);
    if (organization->FindDeviceChannel(device, channel) != nullptr)
        return host.StreamByteRate(deviceId, channel);
    return -1;
}

CString BitRateText(int byteRate)
{
    CString text;
    // Zero is a rate and shows as 0.00; a negative value shows nothing.
    if (byteRate < 0)
        return text;
    // Whole kilobits per second, shown with two decimals that are always zero.
    text.Format(L"%.2f", static_cast<double>(static_cast<long long>(byteRate) * 8 / 1024));
    return text;
}

// The ids given here are what the message map's command ranges catch; a button with an id outside
// both ranges would not reach OnButton.
void CWindowToolBarBmp::CreateControls()
{
    const CString ini = IniFilePath();
    LoadButton(L"Record", L"MainButtons", ini, &record, IDC_TOOLBAR_RECORD);
    LoadButton(L"Pic", L"MainButtons", ini, &snapshot, IDC_TOOLBAR_SNAPSHOT);
    LoadButton(L"Color", L"MainButtons", ini, &color, IDC_TOOLBAR_COLOR);
    LoadButton(L"Talk", L"MainButtons", ini, &talk, IDC_TOOLBAR_TALK);
    LoadButton(L"Pb", L"MainButtons", ini, &playback, IDC_TOOLBAR_PLAYBACK);
    LoadButton(L"Face", L"MainButtons", ini, &face, IDC_TOOLBAR_FACE);
}

BEGIN_MESSAGE_MAP(CWindowToolBarDlg, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_ACTIVATE()
ON_WM_WINDOWPOSCHANGED()
ON_COMMAND_RANGE(IDC_TOOLBAR_RECORD, IDC_TOOLBAR_PLAYBACK, &CWindowToolBarDlg::OnButton)
ON_COMMAND_RANGE(IDC_TOOLBAR_FACE, IDC_TOOLBAR_FACE, &CWindowToolBarDlg::OnButton)
END_MESSAGE_MAP()

CWindowToolBarDlg::CWindowToolBarDlg() = default;

CWindowToolBarDlg::~CWindowToolBarDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CWindowToolBarDlg::Create(IWindowToolBarHost* toolBarHost, const CString& directory)
{
    // Both are stored before the window is made, because OnCreate runs inside CDialog::Create and
    // loads the skin from the directory.
    host = toolBarHost;
    applicationDirectory = directory;
    RegisterLivePopupResources();
    if (!CDialog::Create(IDD_PANE_TOOLBAR, nullptr))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

int CWindowToolBarDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    skin.LoadSkin(this, L"\\Interface\\ToolBar_config.ini", L"\\Interface", applicationDirectory, 0);
    skin.SetMaskRegionWhenShown(*this, kSkinMaskColor);
    // Set, not toggled: a template that already asks for the style keeps it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    // A layered window stays invisible until its attributes are set, so this follows the style
    // change. With LWA_COLORKEY alone the alpha of 0 has no effect: pixels of the key colour are
    // transparent, the others opaque.
    if (HMODULE user = LoadLibraryW(L"User32.DLL")) {
        if (auto setLayered =
                reinterpret_cast<SetLayeredWindowAttributesProc>(GetProcAddress(user, "SetLayeredWindowAttributes")))
            setLayered(m_hWnd, kColourKey, 0, LWA_COLORKEY);
        FreeLibrary(user);
    }
    return 0;
}

void CWindowToolBarDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kRateTimer);
}

BOOL CWindowToolBarDlg::PreTranslateMessage(MSG* msg)
{
    // Swallowed so that the dialog's default handling of Enter and Escape does not close the bar.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CWindowToolBarDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
    int rate = -1;
    std::string deviceId;
    int channel = -1;
    if (host != nullptr && host->SelectedPaneChannel(deviceId, channel))
        rate = ToolBarByteRate(*host, deviceId.c_str(), channel);
    const CString text = BitRateText(rate);
    if (text.IsEmpty())
        return;
    // The text lies on the colour key: whole pixels only, since a pixel mixing the text with the
    // key is neither key nor text and shows as a green fringe. A face wider than the area is
    // narrowed until the text fits, so that no digit is cut off.
    CFont font;
    CFont* old = nullptr;
    const int room = kRateArea.right - kRateArea.left;
    // Width 0 lets the system choose the natural width. If the text then takes 60 pixels of the 44
    // available and the average character is 6 wide, the next try is 6 * 44 / 60 = 4, then 3, 2
    // and 1. Width 1 is accepted even if the text is still too wide, which ends the loop.
    for (int width = 0;;) {
        font.CreateFont(15, width, 0, 0, 100, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
        old = dc.SelectObject(&font);
        const int wide = dc.GetTextExtent(text).cx;
        if (wide <= room || width == 1)
            break;
        TEXTMETRIC metrics{};
        dc.GetTextMetrics(&metrics);
        width = width == 0 ? std::max(1, static_cast<int>(metrics.tmAveCharWidth) * room / wide) : width - 1;
        // A font must be out of the device context before it is deleted. The accepted font stays
        // selected for the drawing and is taken out at the end, before its destructor runs.
        dc.SelectObject(old);
        font.DeleteObject();
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kRateColour);
    RECT area = kRateArea;
    dc.DrawText(text, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
}

BOOL CWindowToolBarDlg::OnEraseBkgnd(CDC*)
{
    // OnPaint draws the background itself; erasing first would only add flicker.
    return TRUE;
}

void CWindowToolBarDlg::OnTimer(UINT_PTR id)
{
    if (id == kRateTimer) {
        InvalidateRect(&kRateArea, FALSE);
        return;
    }
    CDialog::OnTimer(id);
}

void CWindowToolBarDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    // The rate is shown only while the bar is: a hidden bar wakes nobody up each second.
    if (pos->flags & SWP_SHOWWINDOW) {
        SetTimer(kRateTimer, 1000, nullptr);
        // Without this the first rate could wait for the first tick. Plain moves and resizes carry
        // neither flag and leave the timer alone.
        InvalidateRect(&kRateArea, FALSE);
    } else if (pos->flags & SWP_HIDEWINDOW) {
        KillTimer(kRateTimer);
    }
}

void CWindowToolBarDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE)
        ShowWindow(SW_HIDE);
}

void CWindowToolBarDlg::OnButton(UINT id)
{
    // The face button's checked state goes along with each command, whichever button was pressed.
    if (host != nullptr)
        host->OnToolBarCommand(id, skin.face.checked);
}

// For talk and face, 1 means checked, 0 unchecked and -1 unchecked and disabled; recording knows
// only 1 as checked. With (-1, 1, 0) talk is disabled, record is checked and face is enabled but
// unchecked.
void CWindowToolBarDlg::SetButtonStates(int talk, int recording, int face)
{
    // Everything is cleared and enabled first, so that nothing of the previous pane's state
    // remains where the new values set nothing.
    for (CxSkinButton* button : {&skin.talk, &skin.record, &skin.face}) {
        button->checked = 0;
        if (button->GetSafeHwnd() != nullptr)
            button->Invalidate(FALSE);
    }
    for (CxSkinButton* button : {&skin.talk, &skin.face})
        if (button->GetSafeHwnd() != nullptr)
            button->EnableWindow(TRUE);
    if (recording == 1)
        skin.record.checked = 1;
    if (talk == 1)
        skin.talk.checked = 1;
    else if (talk == -1 && skin.talk.GetSafeHwnd() != nullptr)
        skin.talk.EnableWindow(FALSE);
    if (face == 1)
        skin.face.checked = 1;
    else if (face == -1 && skin.face.GetSafeHwnd() != nullptr)
        skin.face.EnableWindow(FALSE);
    // The checked fields are written directly, so the buttons are invalidated again to show them;
    // a button without a window just keeps the value.
    for (CxSkinButton* button : {&skin.talk, &skin.record, &skin.face})
        if (button->GetSafeHwnd() != nullptr)
            button->Invalidate(FALSE);
}
