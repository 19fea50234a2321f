/*
 * Ties six skinned image buttons to command ids, keeps them in one row inside a strip window and
 * passes their clicks on. OnInitDialog loads the skin before it checks the layout, because the
 * check reads the positions of real button windows; each later size message repeats it. Clicks end
 * in one range handler, which gives one command to the host and the others to the parent window.
 */
#include "RelateWndToolDlg.h"

#include "skin/SkinDraw.h"

#include <array>

namespace {

constexpr int kGap = 4;

}  // namespace

void CRelateWndToolBmp::CreateControls()
{
    const CString ini = IniFilePath();
    struct Row {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
    };
    // Each id must lie within the message map's range, 1190 to 1195; a button with an id outside
    // it would be drawn but its click would reach no handler.
    const Row rows[] = {
        {L"Talk", &talk, IDC_RELATE_TOOL_TALK}, {L"Main", &main, IDC_RELATE_TOOL_MAIN},
        {L"Vms", &vms, IDC_RELATE_TOOL_VMS},    {L"Up", &up, IDC_RELATE_TOOL_UP},
        {L"Down", &down, IDC_RELATE_TOOL_DOWN}, {L"Confirm", &confirm, IDC_RELATE_TOOL_CONFIRM},
    };
    for (const Row& row : rows)
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
}

BEGIN_MESSAGE_MAP(CRelateWndToolDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_COMMAND_RANGE(IDC_RELATE_TOOL_UP, IDC_RELATE_TOOL_CONFIRM, &CRelateWndToolDlg::OnButton)
END_MESSAGE_MAP()

CRelateWndToolDlg::CRelateWndToolDlg(IAlarmCentreHost& host) : host(host)
{}

CRelateWndToolDlg::~CRelateWndToolDlg()
{
    // The window goes while skin and its buttons still exist, since members are destroyed after
    // this body.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CRelateWndToolDlg::Create(CWnd* alarmCentre)
{
    if (!CDialog::Create(IDD_RELATE_WND_TOOL, alarmCentre))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CRelateWndToolDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    skin.LoadSkin(this, L"\\Interface\\AlarmVideo_config.ini", L"\\Interface", host.ProgramFolder(), 0);
    skin.SetMaskRegionWhenShown(*this, kSkinMaskColor);
    CRect client;
    GetClientRect(&client);
    LayoutButtons(client.Width(), client.Height());
    return TRUE;
}

void CRelateWndToolDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
}

BOOL CRelateWndToolDlg::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows the background is done; OnPaint draws it, which avoids a flash of the
    // plain colour.
    return TRUE;
}

void CRelateWndToolDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    LayoutButtons(cx, cy);
}

void CRelateWndToolDlg::LayoutButtons(int width, int height)
{
    const std::array<CxSkinButton*, 6> buttons{&skin.talk, &skin.main, &skin.vms, &skin.up, &skin.down, &skin.confirm};
    // The skin is shared with the alarm video pop-up, which may place these buttons elsewhere in
    // a larger window; the strip then lines them up itself.
    const CRect strip(0, 0, width, height);
    // Stays true when no button has a window yet, so a size message during creation moves nothing.
    bool inside = true;
    for (CxSkinButton* button : buttons) {
        if (button->GetSafeHwnd() == nullptr)
            continue;
        CRect rect;
        button->GetWindowRect(&rect);
        ScreenToClient(&rect);
        CRect common;
        // The intersection equals the button's rectangle only if it lies wholly in the strip: in a
        // strip 48 high, a button from 10 to 60 is cut to 10 to 48 and fails.
        inside = inside && common.IntersectRect(&rect, &strip) && common == rect;
    }
    if (inside || width <= 0 || height <= 0)
        return;
    // Six buttons need seven gaps: a width of 600 leaves 572, so each gets 95 and 2 pixels stay
    // free on the right.
    const int buttonWidth = (width - kGap * (static_cast<int>(buttons.size()) + 1)) / static_cast<int>(buttons.size());
    const int buttonHeight = height - 2 * kGap;
    int x = kGap;
    for (CxSkinButton* button : buttons) {
        if (button->GetSafeHwnd() != nullptr)
            button->SetWindowPos(nullptr, x, kGap, buttonWidth, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // A button without a window still uses up its place, so the others keep theirs.
        x += buttonWidth + kGap;
    }
}

void CRelateWndToolDlg::OnButton(UINT id)
{
    // The send-to-VMS dialog is the main view's, whatever the alarm centre shows.
    if (id == IDC_RELATE_TOOL_VMS) {
        host.ShowSendToVmsDlg(0);
        return;
    }
    // The parent gets the same message as for a click on a button of its own, and has handled it
    // when SendMessage returns.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}
