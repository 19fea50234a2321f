/*
 * Builds the menu's five submenus: their item tables, their shared window behaviour and what their
 * clicks do. CMenuPopup loads the skin during creation, lets the derived class finish in
 * AfterSkin, and hides itself as activation moves away. The output, save and locate submenus
 * report clicks to the host. The TV wall submenu works by hovering: SetDecoders stores numbers and
 * output counts, OnHover passes the decoder under the mouse to the channel submenu, and a click
 * there posts channel and decoder to the host's window. They reach the host and each other through
 * the menu pointer, so Create must run first.
 */
#include "PaneMenu.h"

#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "skin/SkinTableControls.h"

#include <cstdio>

namespace {

constexpr int kAudioFace = 2;
// Row i starts at 10 + 30 * i and is 25 high, which leaves 5 pixels between rows: row 0 covers 10
// to 35, row 1 covers 40 to 65.
constexpr int kItemLeft = 3;
constexpr int kItemTop = 10;
constexpr int kItemStep = 30;
constexpr int kItemWidth = 129;
constexpr int kItemHeight = 25;
// A channel list longer than ten items would run off a small screen below the item.
constexpr int kTallChannelListTop = 50;

// The item table keeps bare pointers to these names, so they must be strings that outlive it, as
// literals do.
const wchar_t* const kDecoderNames[kMenuDecoderItems] = {L"Vms1",  L"Vms2",  L"Vms3",  L"Vms4",  L"Vms5",  L"Vms6",
                                                         L"Vms7",  L"Vms8",  L"Vms9",  L"Vms10", L"Vms11", L"Vms12",
                                                         L"Vms13", L"Vms14", L"Vms15", L"Vms16"};

} // namespace

// The audioOn button is not in this table; CMenuOutDlg::AfterSkin creates it.
CMenuOutBmp::CMenuOutBmp()
{
    items = {{L"Audio", &audio, IDC_MENU_AUDIO, L"Audio"}, {L"Color", &color, IDC_MENU_COLOR, L"Colour"}};
}

CMenuSaveBmp::CMenuSaveBmp()
{
    items = {{L"Task", &task, IDC_MENU_TASK, L"Mission"}, {L"Fav", &favorite, IDC_MENU_FAVORITE, L"Favorite"}};
}

CMenuLocateBmp::CMenuLocateBmp()
{
    items = {{L"PlayPb", &playNow, IDC_MENU_PLAY_NOW, L"PbNow"},
             {L"SendPb", &playback, IDC_MENU_PLAYBACK, L"SendPb"},
             {L"Emap", &map, IDC_MENU_MAP, L"MapPos"}};
}

CMenuTvWallBmp::CMenuTvWallBmp()
{
    // Ids run from 5077 to 5092 in step with the button index. The captions are left to
    // ShowDecoderItems.
    for (int i = 0; i < kMenuDecoderItems; ++i)
        items.push_back({kDecoderNames[i], &decoders[i], IDC_MENU_DECODER_FIRST + static_cast<UINT>(i), nullptr});
    items.push_back({L"Syn", &synCancel, IDC_MENU_SYN_CANCEL, L"SynCancel"});
}

void CMenuTvWallBmp::HideDecoderItems()
{
    for (CMenuButton& item : decoders)
        item.ShowWindow(SW_HIDE);
    // Hiding alone is not enough: a hidden button still has a rectangle, and OnHover tells a used
    // row from an unused one by its enabled state.
    for (CMenuButton& item : decoders)
        item.EnableWindow(FALSE);
}

void CMenuTvWallBmp::ShowDecoderItems(int count, const std::vector<std::string>& names)
{
    // The smallest of the three limits guards both the button array and the names; 20 decoders
    // with 20 names show 16 rows.
    const int shown = std::min({count, kMenuDecoderItems, static_cast<int>(names.size())});
    for (int i = 0; i < shown; ++i) {
        CMenuButton& item = decoders[i];
        item.ShowWindow(SW_SHOW);
        item.EnableWindow(TRUE);
        item.SetCaption(CString(names[static_cast<std::size_t>(i)].c_str()));
        // Places the row on the fixed grid, whatever position the skin gave it.
        item.MoveWindow(kItemLeft, kItemTop + kItemStep * i, kItemWidth, kItemHeight);
    }
}

CMenuTvChanBmp::CMenuTvChanBmp()
{
    // Static because the items store pointers into these strings. The vectors are never changed
    // once built, so the pointers stay valid for each later use.
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> made;
        for (int i = 1; i <= kMenuChannelItems; ++i)
            made.push_back(L"Chan" + std::to_wstring(i));
        return made;
    }();
    static const std::vector<std::wstring> captions = [] {
        std::vector<std::wstring> made;
        for (int i = 1; i <= kMenuChannelItems; ++i)
            made.push_back(L"NVD-W-" + std::to_wstring(i));
        return made;
    }();
    for (int i = 0; i < kMenuChannelItems; ++i)
        items.push_back({names[static_cast<std::size_t>(i)].c_str(), &channels[i],
                         IDC_MENU_CHANNEL_FIRST + static_cast<UINT>(i), captions[static_cast<std::size_t>(i)].c_str()});
}

void CMenuTvChanBmp::HideChannelItems()
{
    for (CMenuButton& item : channels)
        item.ShowWindow(SW_HIDE);
    for (CMenuButton& item : channels)
        item.EnableWindow(FALSE);
}

// Adds rows without hiding the ones beyond count, so the caller must run HideChannelItems first.
// More than 32 is cut to 32, and zero shows nothing.
void CMenuTvChanBmp::ShowChannelItems(int count)
{
    for (int i = 0; i < std::min(count, kMenuChannelItems); ++i) {
        channels[i].ShowWindow(SW_SHOW);
        channels[i].EnableWindow(TRUE);
        channels[i].MoveWindow(kItemLeft, kItemTop + kItemStep * i, kItemWidth, kItemHeight);
    }
}

BEGIN_MESSAGE_MAP(CMenuPopup, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CMenuPopup::CMenuPopup(UINT templateId, CMenuSkin& skin, const wchar_t* iniName)
    : skin(skin), iniName(iniName), templateId(templateId), whiteBrush(::CreateSolidBrush(kSkinWhite))
{
}

// When the owning menu is destroyed, its destructor has already destroyed this window, so the
// handle is null by then.
CMenuPopup::~CMenuPopup()
{
    ::DeleteObject(whiteBrush);
    if (background != nullptr)
        ::DeleteObject(background);
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CMenuPopup::Create(CMenuDlg* owner)
{
    // Set before the window exists, because OnCreate runs inside CDialog::Create and reads the
    // directory through this pointer.
    menu = owner;
    return CDialog::Create(templateId, owner);
}

int CMenuPopup::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    TranslateSkinDialog(this);
    skin.LoadSkin(this, CString(L"\\Interface\\") + iniName, L"\\Interface", menu->applicationDirectory, 0);
    // Must come after LoadSkin: the overrides hide buttons of the skin or add one of their own.
    AfterSkin();
    return 0;
}

// Returns null when the file cannot be loaded. The bitmap belongs to this object, and the
// destructor deletes it.
HBITMAP CMenuPopup::LoadStateShowBackground()
{
    const CString path = menu->applicationDirectory + L"bmp\\StateShow_bg.bmp";
    return static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

void CMenuPopup::OnPaint()
{
    // Constructed even when nothing is drawn, because it validates the window; otherwise Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!PaintsFromFile())
        skin.DrawBackground(&dc);
}

BOOL CMenuPopup::OnEraseBkgnd(CDC* dc)
{
    if (!PaintsFromFile())
        return TRUE;
    // Read at the first paint: the menu is made with the main window, long before anyone opens it.
    if (!backgroundRead) {
        // Set before loading, so a missing file is tried once and not at each repaint.
        backgroundRead = true;
        background = LoadStateShowBackground();
    }
    if (background == nullptr)
        return TRUE;
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    // The old bitmap is selected back below, because a bitmap still selected into a DC cannot be
    // deleted.
    HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), background);
    // Copied from the top left corner without scaling.
    dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    ::SelectObject(memory.GetSafeHdc(), old);
    return TRUE;
}

HBRUSH CMenuPopup::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    if (kind == CTLCOLOR_DLG)
        return whiteBrush;
    return CDialog::OnCtlColor(dc, window, kind);
}

void CMenuPopup::HideSelf()
{
    // The check lets this be called before the window has been created.
    if (GetSafeHwnd() != nullptr)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The wall list is hidden separately because it can be open beneath the channel list; hiding the
// menu does not hide its submenus.
void CMenuPopup::HideFamily()
{
    HideSelf();
    menu->tvWallMenu.HideSelf();
    menu->HideMenu();
}

// A submenu other than the wall list hides as soon as it loses activation, even to a relative.
// Going from the channel list to the wall list closes just the channel list, while going to
// another application closes the wall list and the menu too.
void CMenuPopup::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    if (state != WA_INACTIVE)
        return;
    const bool toFamily = menu->IsMenuWindow(other);
    if (this == &menu->tvWallMenu) {
        // The channel list beside it takes the activation without closing the wall list.
        if (!toFamily) {
            HideSelf();
            menu->HideMenu();
        }
        return;
    }
    HideSelf();
    if (!toFamily) {
        menu->tvWallMenu.HideSelf();
        menu->HideMenu();
    }
}

// The range 4960 to 4962 covers both audio faces and the colour item.
BEGIN_MESSAGE_MAP(CMenuOutDlg, CMenuPopup)
ON_COMMAND_RANGE(IDC_MENU_AUDIO, IDC_MENU_COLOR, &CMenuOutDlg::OnItem)
END_MESSAGE_MAP()

CMenuOutDlg::CMenuOutDlg() : CMenuPopup(IDD_MENU_OUT, skinItems, L"MenuOut_config.ini") {}

// Needs the submenu's window as parent, so it runs once the skin is loaded. The button stays
// hidden until ShowForPane finds the sound on.
void CMenuOutDlg::AfterSkin()
{
    CDC* dc = GetDC();
    CreateMenuSkinButton(kAudioFace, this, dc, &audioOn, TranslateSkinText(L"Audio"), kSkinWhite);
    ReleaseDC(dc);
    audioOn.ShowWindow(SW_HIDE);
}

void CMenuOutDlg::OnItem(UINT id)
{
    // Closed before the host is called, so a window the command opens does not compete with the
    // menu.
    HideFamily();
    // Both audio faces report the same id, so the host need not tell them apart.
    if (menu->host != nullptr)
        menu->host->OnPaneMenuCommand(id == IDC_MENU_AUDIO_ON ? IDC_MENU_AUDIO : id);
}

BEGIN_MESSAGE_MAP(CMenuSaveDlg, CMenuPopup)
ON_COMMAND_RANGE(IDC_MENU_TASK, IDC_MENU_FAVORITE, &CMenuSaveDlg::OnItem)
END_MESSAGE_MAP()

CMenuSaveDlg::CMenuSaveDlg() : CMenuPopup(IDD_MENU_SAVE, skinItems, L"MenuSave_config.ini") {}

void CMenuSaveDlg::OnItem(UINT id)
{
    HideFamily();
    if (menu->host != nullptr)
        menu->host->OnPaneMenuCommand(id);
}

BEGIN_MESSAGE_MAP(CMenuLocateDlg, CMenuPopup)
ON_COMMAND_RANGE(IDC_MENU_PLAY_NOW, IDC_MENU_MAP, &CMenuLocateDlg::OnItem)
END_MESSAGE_MAP()

CMenuLocateDlg::CMenuLocateDlg() : CMenuPopup(IDD_MENU_LOCATE, skinItems, L"MenuLocate_config.ini") {}

void CMenuLocateDlg::OnItem(UINT id)
{
    HideFamily();
    if (id != IDC_MENU_PLAY_NOW && menu->host != nullptr)
        menu->host->OnPaneMenuCommand(id);
}

BEGIN_MESSAGE_MAP(CMenuTvChanDlg, CMenuPopup)
ON_COMMAND_RANGE(IDC_MENU_CHANNEL_FIRST, IDC_MENU_CHANNEL_FIRST + kMenuChannelItems - 1, &CMenuTvChanDlg::OnItem)
END_MESSAGE_MAP()

CMenuTvChanDlg::CMenuTvChanDlg() : CMenuPopup(IDD_MENU_TV_CHANNEL, skinItems, L"MenuTvChan_config.ini") {}

void CMenuTvChanDlg::AfterSkin()
{
    // The rows stay hidden until OnHover knows how many outputs the decoder has.
    skinItems.HideChannelItems();
}

void CMenuTvChanDlg::OnItem(UINT id)
{
    // The channel index comes from the id, so 5102 gives 2; the decoder number is the one OnHover
    // stored last. Posting lets the menus close below before the host handles the request.
    if (menu->host != nullptr)
        ::PostMessageW(menu->host->PaneMenuTarget(), WM_SEND_TO_TV_CHANNEL, id - IDC_MENU_CHANNEL_FIRST,
                       static_cast<LPARAM>(decoderNumber));
    HideSelf();
    menu->tvWallMenu.ShowWindow(SW_HIDE);
    menu->HideMenu();
}

// Decoder ids are not mapped, so clicking a decoder row does nothing here; resting the mouse on it
// opens its channels.
BEGIN_MESSAGE_MAP(CMenuTvWallDlg, CMenuPopup)
ON_WM_MOUSEMOVE()
ON_COMMAND_RANGE(IDC_MENU_SYN_CANCEL - 1, IDC_MENU_SYN_CANCEL, &CMenuTvWallDlg::OnItem)
END_MESSAGE_MAP()

CMenuTvWallDlg::CMenuTvWallDlg() : CMenuPopup(IDD_MENU_TV_WALL, skinItems, L"MenuTvWall_config.ini") {}

void CMenuTvWallDlg::AfterSkin()
{
    skinItems.HideDecoderItems();
}

// Looks up each decoder's output count once, so hovering needs no search. The count is stored as
// given, and ShowForPane has already limited it to 64.
void CMenuTvWallDlg::SetDecoders(int count, const int* numbers)
{
    decoderCount = count;
    // Cleared in full, so a shorter list leaves no numbers or counts from the pane before.
    std::fill(std::begin(decoderNumbers), std::end(decoderNumbers), 0);
    std::fill(std::begin(outputCounts), std::end(outputCounts), 0);
    COrganizationCache* organization = menu != nullptr && menu->host != nullptr
                                           ? menu->host->PaneMenuOrganization()
                                           : nullptr;
    for (int i = 0; i < std::min(count, kMenuMaxDecoders); ++i) {
        decoderNumbers[i] = numbers[i];
        char key[64] = {};
        // The organisation is searched by decimal text, so decoder 12 is looked up as "12".
        std::snprintf(key, sizeof key, "%d", numbers[i]);
        const CFLDevice* device = organization != nullptr ? organization->FindDevice(key) : nullptr;
        // An unknown device, or no organisation at all, counts as having no outputs, and its
        // channel list comes up empty.
        outputCounts[i] = device != nullptr ? device->outputCount : 0;
    }
}

// An index outside the 64 entries gives 0 instead of reading past the array.
int CMenuTvWallDlg::OutputCount(int index) const
{
    return index >= 0 && index < kMenuMaxDecoders ? outputCounts[index] : 0;
}

int CMenuTvWallDlg::DecoderNumber(int index) const
{
    return index >= 0 && index < kMenuMaxDecoders ? decoderNumbers[index] : 0;
}

void CMenuTvWallDlg::OnMouseMove(UINT, CPoint point)
{
    OnHover(point);
}

// Finds the decoder row under the mouse and fills the shared channel submenu for it. Button i and
// array entry i describe the same decoder.
void CMenuTvWallDlg::OnHover(CPoint point)
{
    CMenuTvChanDlg& channels = menu->tvChanMenu;
    for (int i = 0; i < kMenuDecoderItems; ++i) {
        CMenuButton& item = skinItems.decoders[i];
        if (item.GetSafeHwnd() == nullptr)
            continue;
        CRect rect;
        item.GetWindowRect(&rect);
        ScreenToClient(&rect);
        if (!rect.PtInRect(point))
            continue;
        // A disabled row, which includes the hidden ones, ends the search and leaves the channel
        // list as it was.
        if (!item.IsWindowEnabled())
            return;
        // Stored now because the channel submenu sends it along when one of its rows is clicked.
        channels.decoderNumber = decoderNumbers[i];
        const int outputs = outputCounts[i];
        // A longer list of the decoder rested on before must not leave its outputs to choose.
        channels.skinItems.HideChannelItems();
        channels.skinItems.ShowChannelItems(outputs);
        CRect screen;
        // Read again because the first rectangle was converted to client coordinates, while the
        // submenu is placed on the screen.
        item.GetWindowRect(&screen);
        // Four outputs open level with the row at a height of 32 * 4 + 6 = 134; twelve open at 50
        // with a height of 390.
        const int top = outputs > 10 ? kTallChannelListTop : screen.top;
        channels.SetWindowPos(&CWnd::wndTop, screen.right, top, kSubmenuWidth, 32 * outputs + 6, SWP_SHOWWINDOW);
        return;
    }
    // The mouse is on no decoder row, so the channel list closes.
    channels.skinItems.HideChannelItems();
    channels.HideSelf();
}

void CMenuTvWallDlg::OnItem(UINT id)
{
    // The mapped range starts one id earlier, and that id is ignored here.
    if (id != IDC_MENU_SYN_CANCEL)
        return;
    HideSelf();
    menu->HideMenu();
}
