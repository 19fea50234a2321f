#include "MapResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Menus.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

MenuItemTemplate Command(const wchar_t* text, UINT id)
{
    return MenuItemTemplate{text, id, 0, {}};
}

MenuItemTemplate Popup(const wchar_t* text, std::vector<MenuItemTemplate> children)
{
    return MenuItemTemplate{text, 0, MF_POPUP, std::move(children)};
}

}  // namespace

void RegisterMapResources()
{
    DialogTemplate dialog;
    dialog.id = 133;
    dialog.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
    dialog.cx = 720;
    dialog.cy = 440;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    // The map control and the video pane are made by the window; the skin sizes it.
    dialog.items = {
        VisibleItem(WC_TREEVIEWW, 1106, L"", 22, 29, 160, 237,
                    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | WS_TABSTOP),
    };
    RegisterDialogTemplate(dialog);
    RegisterMenuTemplate(MenuTemplate{
        144, L"", {Popup(L"camera", {Command(L"send_to_remote", 1507), Command(L"send_to_playback", 32823)})}});
    RegisterMenuTemplate(MenuTemplate{140,
                                      L"",
                                      {Popup(L"video", {Command(L"fullscreen", 32796), Command(L"restorescreen", 32798),
                                                        Command(L"send_to_remote", 1507), Command(L"PTZControl", 32812),
                                                        Command(L"Start Talk", 32813)})}});
    RegisterMenuTemplate(MenuTemplate{182, L"", {Popup(L"PIC", {Command(L"PlayVideo", 32800)})}});

    // The pop-up video: its initialisation gives it and its grid their pixel sizes.
    DialogTemplate popup;
    popup.id = 134;
    popup.style = WS_POPUP | WS_SYSMENU | DS_SETFONT;
    popup.cx = 170;
    popup.cy = 148;
    popup.fontName = L"MS Shell Dlg";
    popup.fontSize = 8;
    popup.items = {
        VisibleItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", 1108, L"", 7, 7, 155, 101, WS_CHILD | WS_TABSTOP)};
    RegisterDialogTemplate(popup);
    RegisterMenuTemplate(MenuTemplate{
        139,
        L"",
        {Popup(L"video", {Command(L"fullscreen", 32797), Command(L"restorescreen", 32798), Command(L"close", 32799),
                          Command(L"PTZConctrl", 32815), Command(L"StartVTalk", 32816)})}});
}
