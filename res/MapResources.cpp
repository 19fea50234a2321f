#include "MapResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Menus.h"
#include "win/Resources.h"
#include "win/User.h"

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
        144,
        L"",
        {MenuPopup(L"camera", {MenuCommand(L"send_to_remote", 1507), MenuCommand(L"send_to_playback", 32823)})}});
    RegisterMenuTemplate(
        MenuTemplate{140,
                     L"",
                     {MenuPopup(L"video", {MenuCommand(L"fullscreen", 32796), MenuCommand(L"restorescreen", 32798),
                                           MenuCommand(L"send_to_remote", 1507), MenuCommand(L"PTZControl", 32812),
                                           MenuCommand(L"Start Talk", 32813)})}});
    RegisterMenuTemplate(MenuTemplate{182, L"", {MenuPopup(L"PIC", {MenuCommand(L"PlayVideo", 32800)})}});

    // The pop-up video: its initialisation gives it and its grid their pixel sizes. A part of the
    // map's picture, it has no entry of its own in the desktop's window list.
    DialogTemplate popup;
    popup.id = 134;
    popup.style = WS_POPUP | WS_SYSMENU | DS_SETFONT;
    popup.exStyle = WS_EX_TOOLWINDOW;
    popup.cx = 170;
    popup.cy = 148;
    popup.fontName = L"MS Shell Dlg";
    popup.fontSize = 8;
    popup.items = {
        VisibleItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", 1108, L"", 7, 7, 155, 101, WS_CHILD | WS_TABSTOP)};
    RegisterDialogTemplate(popup);
    RegisterMenuTemplate(
        MenuTemplate{139,
                     L"",
                     {MenuPopup(L"video", {MenuCommand(L"fullscreen", 32797), MenuCommand(L"restorescreen", 32798),
                                           MenuCommand(L"close", 32799), MenuCommand(L"PTZConctrl", 32815),
                                           MenuCommand(L"StartVTalk", 32816)})}});
}
