/*
 * Shows one dialog, created once and kept hidden between uses, as the popup menu of a video pane,
 * and turns its clicks into host commands. Create stores the host and directory, then OnCreate
 * builds the buttons, their alternate faces and the submenus, so it must succeed before
 * ShowForPane touches them. ShowForPane resets what the previous pane left, applies the given
 * state, and shows the window last. Mouse moves over the item buttons are reposted to the dialog,
 * which opens or hides submenus by position. Clicks reach OnItem, and loss of activation to a
 * window outside the menu family hides the menu.
 */
#include "PaneMenu.h"

#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "skin/SkinTableControls.h"

#include <initializer_list>

namespace {

constexpr int kCaptionIndent = 45;

// The alternate faces of the menu's compiled-in table.
constexpr int kTalkFace = 0;
constexpr int kRecordFace = 1;
// Index 2 is missing here because the output submenu passes it to CreateMenuSkinButton as its
// kAudioFace.
constexpr int kRatioFace = 3;
constexpr int kFullFace = 4;

} // namespace

// The mouse handlers are mapped here because Windows sends mouse messages to the child button
// under the cursor, so the dialog would not notice the mouse over its items.
BEGIN_MESSAGE_MAP(CMenuButton, CxSkinButton)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMenuButton::ForwardToParent(UINT message, UINT flags, CPoint point)
{
    CWnd* parent = GetParent();
    if (parent == nullptr)
        return;
    // The parent tests the point against rectangles in its own client area. With the button at (3,
    // 40) in the parent, a mouse at (10, 5) in the button becomes (13, 45).
    CPoint inParent = point;
    ::MapWindowPoints(m_hWnd, parent->GetSafeHwnd(), &inParent, 1);
    // Posted rather than sent, so the parent opens or hides submenus after this button has
    // finished its own mouse handling.
    parent->PostMessage(message, flags, MAKELPARAM(inParent.x, inParent.y));
}

void CMenuButton::OnMouseMove(UINT flags, CPoint point)
{
    ForwardToParent(WM_MOUSEMOVE, flags, point);
    CxSkinButton::OnMouseMove(flags, point);
}

void CMenuButton::OnLButtonDown(UINT flags, CPoint point)
{
    ForwardToParent(WM_LBUTTONDOWN, flags, point);
    CxSkinButton::OnLButtonDown(flags, point);
}

// Picks the image in a fixed order: checked or pressed, disabled, hovered or highlighted, then
// normal. The hover image is used only if loaded, and a missing disabled image falls back to the
// normal one.
void CMenuButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect rect(item->rcItem);
    dc->SetBkMode(TRANSPARENT);
    CGdiObject* oldFont = dc->SelectStockObject(DEFAULT_GUI_FONT);
    TEXTMETRIC metrics{};
    dc->GetTextMetrics(&metrics);
    const int x = kCaptionIndent;
    // Centres the line of text: a 25 pixel high item and a 13 pixel font give (25 - 13) / 2 = 6.
    const int y = (rect.Height() - metrics.tmHeight) / 2;

    // A checked item is not treated as disabled, so it keeps the pressed image and the normal text
    // colour even when the window is disabled.
    const bool disabled = (item->itemState & ODS_DISABLED) != 0 && !checked;
    HBITMAP image = normalImage;
    if (checked || (item->itemState & ODS_SELECTED))
        image = pressedImage;
    else if (disabled)
        image = disabledImage.m_hObject ? static_cast<HBITMAP>(disabledImage) : static_cast<HBITMAP>(normalImage);
    else if ((hovering || highlight) && hoverImage.m_hObject)
        image = hoverImage;
    if (image)
        DrawBitmap(dc, image, rect, drawMode);
    else
        FillFace(dc, rect);

    // DrawCaption is given no alignment, so the member is switched for these calls and put back
    // afterwards.
    const int oldAlign = textAlign;
    textAlign = TA_LEFT | TA_TOP;
    if (disabled) {
        DrawCaption(dc, rect, x, y, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawCaption(dc, rect, x, y, ::GetSysColor(COLOR_GRAYTEXT));
    } else {
        DrawCaption(dc, rect, x, y, textColor);
    }
    textAlign = oldAlign;
    // The DC belongs to the caller and must get its font back.
    dc->SelectObject(oldFont);
}

// Walks the item table that the derived skin's constructor filled, so adding an item there is
// enough to have it created here.
void CMenuSkin::CreateControls()
{
    const CString ini = IniFilePath();
    for (const Item& item : items) {
        // On a repeated load the button object is still bound to a window. Detach unbinds the
        // handle without destroying that window, which frees the object for LoadButton.
        if (item.button->GetSafeHwnd() != nullptr)
            item.button->Detach();
        LoadButton(item.skinName, L"MainButtons", ini, item.button, item.id);
        // The title and the decoder items have no key, because their captions depend on the pane
        // and are set from ShowForPane.
        if (item.captionKey != nullptr)
            item.button->SetCaption(TranslateSkinText(item.captionKey));
        item.button->textColor = kSkinWhite;
    }
}

// The table holds the addresses of this object's own buttons, so a copied or moved object would
// still point at the buttons of the old one.
CMenuBmp::CMenuBmp()
{
    // Created in this order; the fields keep the order of the menu's items.
    items = {
        {L"Window", &title, IDC_MENU_TITLE, nullptr},
        {L"Talk", &talk, IDC_MENU_TALK, L"VoiceTalk"},
        {L"Pic", &snapshot, IDC_MENU_SNAPSHOT, L"CatchPIC"},
        {L"Record", &record, IDC_MENU_RECORD, L"Record"},
        {L"Origin", &proportion, IDC_MENU_RATIO, L"Original"},
        {L"FullSingle", &fullScreen, IDC_MENU_FULL, L"FullSingle"},
        {L"Out", &output, IDC_MENU_OUT, L"Output"},
        {L"Save", &save, IDC_MENU_SAVE, L"Saveto..."},
        {L"Orient", &locate, IDC_MENU_LOCATE, L"SwitchTo"},
        {L"Wall", &tvWall, IDC_MENU_TV_WALL, L"TvWall"},
        {L"Close", &close, IDC_MENU_CLOSE, L"CloseCurrentWnd"},
    };
}

// Title, save and close are left out: they do not depend on video here, and ShowForPane sets close
// from its own flag. Disabling output, locate and tvWall also keeps their submenus shut, since
// OpenSubmenu refuses a disabled item.
void CMenuBmp::DisableVideoItems()
{
    for (CMenuButton* item : {&talk, &snapshot, &record, &output, &locate, &tvWall, &proportion, &fullScreen})
        item->EnableWindow(FALSE);
}

void CMenuBmp::EnableVideoItems()
{
    for (CMenuButton* item : {&talk, &snapshot, &record, &output, &locate, &tvWall, &proportion, &fullScreen})
        item->EnableWindow(TRUE);
}

// The command range also takes in items that merely open submenus; OnItem ignores those.
BEGIN_MESSAGE_MAP(CMenuDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_ACTIVATE()
ON_WM_MOUSEMOVE()
ON_COMMAND_RANGE(IDC_MENU_TITLE, IDC_MENU_FULL_ON, &CMenuDlg::OnItem)
END_MESSAGE_MAP()

CMenuDlg::CMenuDlg() : whiteBrush(::CreateSolidBrush(kSkinWhite))
{}

CMenuDlg::~CMenuDlg()
{
    ::DeleteObject(whiteBrush);
    // The submenu windows go while the menu they point back to is still whole, because members are
    // destroyed after this body. Their own destructors then find no window left.
    for (CWnd* submenu : std::initializer_list<CWnd*>{&tvChanMenu, &tvWallMenu, &saveMenu, &outMenu, &locateMenu})
        if (submenu->GetSafeHwnd() != nullptr)
            submenu->DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CMenuDlg::Create(IPaneMenuHost* menuHost, const CString& directory)
{
    // Both fields are set before the window is made: WM_CREATE arrives inside CDialog::Create, and
    // OnCreate reads the directory to load the skins.
    host = menuHost;
    applicationDirectory = directory;
    RegisterPaneMenuResources();
    if (!CDialog::Create(IDD_PANE_MENU, nullptr))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

int CMenuDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    TranslateSkinDialog(this);
    skinItems.LoadSkin(this, L"\\Interface\\ManageMenu_config.ini", L"\\Interface", applicationDirectory, 0);

    CDC* dc = GetDC();
    struct Face {
        int entry;
        CMenuButton* button;
        const wchar_t* key;
    };
    const Face faces[] = {{kTalkFace, &talkOn, L"VoiceTalk"},
                          {kRecordFace, &recordOn, L"Record"},
                          {kRatioFace, &ratioOn, L"NoOriginal"},
                          {kFullFace, &fullOn, L"FullRes"}};
    // The alternate faces start hidden; ShowForPane later shows one button of each pair.
    for (const Face& face : faces) {
        CreateMenuSkinButton(face.entry, this, dc, face.button, TranslateSkinText(face.key), kSkinWhite);
        face.button->ShowWindow(SW_HIDE);
    }
    ReleaseDC(dc);

    // Each submenu loads its skin during its own creation and takes the directory from this menu,
    // so applicationDirectory must already be set.
    for (CMenuPopup* submenu : std::initializer_list<CMenuPopup*>{&locateMenu, &outMenu, &saveMenu, &tvWallMenu,
                                                                    &tvChanMenu}) {
        submenu->Create(this);
        submenu->ShowWindow(SW_HIDE);
    }
    return 0;
}

void CMenuDlg::OnPaint()
{
    CPaintDC dc(this);
    skinItems.DrawBackground(&dc);
}

// Reports the background as erased without drawing, since OnPaint covers it; erasing first would
// flicker.
BOOL CMenuDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

HBRUSH CMenuDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    if (kind == CTLCOLOR_DLG)
        return whiteBrush;
    return CDialog::OnCtlColor(dc, window, kind);
}

// Compares window handles, not object addresses, because the CWnd that MFC passes to OnActivate
// may be a temporary wrapper. A null window, as when another application takes over, counts as
// outside the family.
bool CMenuDlg::IsMenuWindow(CWnd* window) const
{
    if (window == nullptr)
        return false;
    const HWND handle = window->GetSafeHwnd();
    // The null check keeps a window without a handle from matching a submenu that has not been
    // created.
    for (const CWnd* member : std::initializer_list<const CWnd*>{this, &locateMenu, &outMenu, &saveMenu, &tvWallMenu,
                                                                  &tvChanMenu})
        if (handle != nullptr && member->GetSafeHwnd() == handle)
            return true;
    return false;
}

void CMenuDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    // Activation moving to a submenu must leave the menu open, or opening a submenu would close
    // its own parent.
    if (state != WA_INACTIVE || IsMenuWindow(other))
        return;
    tvWallMenu.HideSelf();
    HideMenu();
}

// Escape hides the windows and does not call the base class, since the same dialog is shown again
// for the next pane.
void CMenuDlg::OnCancel()
{
    HideSubmenus();
    HideMenu();
}

void CMenuDlg::HideMenu()
{
    // The zeros are ignored because of the flags: only visibility changes, and no other window is
    // activated.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMenuDlg::HideSubmenus()
{
    for (CMenuPopup* submenu : std::initializer_list<CMenuPopup*>{&locateMenu, &outMenu, &saveMenu, &tvWallMenu,
                                                                    &tvChanMenu})
        submenu->HideSelf();
}

// A disabled item returns before the siblings are hidden, so a submenu already open stays as it
// is.
void CMenuDlg::OpenSubmenu(CMenuButton& item, CWnd& submenu, int height)
{
    if (!item.IsWindowEnabled())
        return;
    // One submenu at a time: a sibling's left open under it reads as its items.
    for (CMenuPopup* other :
         std::initializer_list<CMenuPopup*>{&locateMenu, &outMenu, &saveMenu, &tvWallMenu, &tvChanMenu})
        if (other != &submenu)
            other->HideSelf();
    // Kept in screen coordinates: the submenu's left edge meets the item's right edge and their
    // tops line up.
    CRect rect;
    item.GetWindowRect(&rect);
    submenu.SetWindowPos(&CWnd::wndTop, rect.right, rect.top, kSubmenuWidth, height, SWP_SHOWWINDOW);
}

// Receives moves over the dialog's bare surface as well as those reposted by the buttons, both in
// this dialog's client coordinates.
void CMenuDlg::OnMouseMove(UINT, CPoint point)
{
    struct Opener {
        CMenuButton& item;
        CWnd& submenu;
        int height;
    };
    // Heights follow the rows: two items take 68 and three take 100, while the decoder list is
    // computed, so 3 decoders give 32 * 3 + 6 = 102.
    const Opener openers[] = {
        {skinItems.output, outMenu, 68},
        {skinItems.save, saveMenu, 68},
        {skinItems.locate, locateMenu, 100},
        {skinItems.tvWall, tvWallMenu, 32 * tvWallMenu.DecoderCount() + 6},
    };
    for (const Opener& opener : openers) {
        if (opener.item.GetSafeHwnd() == nullptr)
            continue;
        CRect rect;
        opener.item.GetWindowRect(&rect);
        ScreenToClient(&rect);
        if (rect.PtInRect(point)) {
            OpenSubmenu(opener.item, opener.submenu, opener.height);
            return;
        }
    }
    // The mouse is on an item without a submenu, or between items.
    HideSubmenus();
}

// Items that open submenus, and the title, fall to the default branch, so clicking them leaves the
// menu open.
void CMenuDlg::OnItem(UINT id)
{
    switch (id) {
    case IDC_MENU_TALK:
    case IDC_MENU_TALK_ON:
    case IDC_MENU_SNAPSHOT:
    case IDC_MENU_RECORD:
    case IDC_MENU_RECORD_ON:
    case IDC_MENU_CLOSE:
    case IDC_MENU_RATIO:
    case IDC_MENU_RATIO_ON:
    case IDC_MENU_FULL:
    case IDC_MENU_FULL_ON:
        // Hidden first, so that a command that opens a window of its own finds the menu gone.
        HideMenu();
        if (host != nullptr)
            host->OnPaneMenuCommand(id);
        break;
    default:
        break;
    }
}

// Flips the menu to the other side of the cursor on each axis separately. On a 1920 x 1080 screen
// at the origin, a cursor at (1900, 1000) gives 2035 and 1285, both too far, so the menu opens at
// (1765, 715).
POINT CMenuDlg::Placement(POINT cursor)
{
    RECT bounds{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    // A null result or a failed query leaves the primary screen's bounds in place.
    if (HMONITOR monitor = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONULL)) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(monitor, &info))
            bounds = info.rcMonitor;
    }
    POINT at = cursor;
    if (at.x + kPaneMenuWidth > bounds.right)
        at.x -= kPaneMenuWidth;
    if (at.y + kPaneMenuHeight > bounds.bottom)
        at.y -= kPaneMenuHeight;
    return at;
}

// The order matters: everything is first reset and disabled, then enabled from the state, then the
// faces are chosen, because the same buttons still carry the settings of the pane shown before.
void CMenuDlg::ShowForPane(const tagPaneMenuState& state, POINT cursor)
{
    CString title;
    // The translated text is itself the format string, so a translation must keep exactly one %d.
    title.Format(TranslateSkinText(L"Window:%d"), state.windowIndex + 1);

    // Reset to the normal faces with every video item off.
    struct Pair {
        CMenuButton& normal;
        CMenuButton& alternate;
    };
    Pair pairs[] = {{skinItems.talk, talkOn},
                    {skinItems.record, recordOn},
                    {skinItems.proportion, ratioOn},
                    {skinItems.fullScreen, fullOn},
                    {outMenu.skinItems.audio, outMenu.audioOn}};
    for (Pair& pair : pairs) {
        pair.normal.ShowWindow(SW_SHOW);
        pair.alternate.ShowWindow(SW_HIDE);
    }
    skinItems.DisableVideoItems();
    tvWallMenu.skinItems.HideDecoderItems();
    for (CMenuButton* item : {&locateMenu.skinItems.playNow, &locateMenu.skinItems.playback,
                              &locateMenu.skinItems.map, &outMenu.skinItems.audio, &outMenu.audioOn,
                              &outMenu.skinItems.color, &saveMenu.skinItems.task})
        item->EnableWindow(FALSE);
    tvChanMenu.skinItems.HideChannelItems();

    skinItems.close.EnableWindow(state.closeDisabled ? FALSE : TRUE);

    // The rights flags count only with video; without it these items stay disabled from the reset
    // above.
    if (state.hasVideo) {
        skinItems.EnableVideoItems();
        for (CMenuButton* item : {&outMenu.skinItems.audio, &outMenu.audioOn, &outMenu.skinItems.color})
            item->EnableWindow(TRUE);
        saveMenu.skinItems.task.EnableWindow(state.mayEditTasks ? TRUE : FALSE);
        locateMenu.skinItems.playback.EnableWindow(state.mayPlayback ? TRUE : FALSE);
        locateMenu.skinItems.map.EnableWindow(state.mayLocate ? TRUE : FALSE);
        if (!state.decoders.empty()) {
            std::vector<int> numbers;
            std::vector<std::string> names;
            for (const auto& [number, name] : state.decoders) {
                // The limit of 64 matches the arrays in the wall submenu. With 20 decoders, 20
                // numbers are stored but just 16 buttons can be shown.
                if (numbers.size() >= static_cast<std::size_t>(kMenuMaxDecoders))
                    break;
                // Numbers and names stay parallel, since OnHover uses a button's index to find its
                // decoder number.
                numbers.push_back(number);
                names.push_back(name);
            }
            // The numbers are copied, so the local vector may go out of scope afterwards.
            tvWallMenu.SetDecoders(static_cast<int>(numbers.size()), numbers.data());
            tvWallMenu.skinItems.ShowDecoderItems(static_cast<int>(names.size()), names);
        }
    }

    auto showFace = [](CMenuButton& normal, CMenuButton& alternate, bool on) {
        normal.ShowWindow(on ? SW_HIDE : SW_SHOW);
        alternate.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    showFace(skinItems.proportion, ratioOn, state.hasVideo && state.ratioOn);
    showFace(outMenu.skinItems.audio, outMenu.audioOn, state.soundOn);
    showFace(skinItems.talk, talkOn, state.talkOn);
    // Must follow EnableVideoItems, which would enable the item again. A running talk is exempt,
    // so its alternate face stays clickable.
    if (!state.talkOn && state.talkUnavailable)
        skinItems.talk.EnableWindow(FALSE);
    showFace(skinItems.record, recordOn, state.recording);
    showFace(skinItems.fullScreen, fullOn, state.fullScreen);

    skinItems.title.SetCaption(title);
    skinItems.title.Invalidate();

    const POINT at = Placement(cursor);
    // Shown last, so no half-set items appear. The call also activates the menu, which lets
    // OnActivate notice when the user leaves it.
    SetWindowPos(&CWnd::wndTop, at.x, at.y, kPaneMenuWidth, kPaneMenuHeight, SWP_SHOWWINDOW);
}
