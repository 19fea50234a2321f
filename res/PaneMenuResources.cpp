/*
 * Registers one empty template for each of the six menu windows. They differ only in id and size,
 * so a table drives one loop, which builds a fresh template for every row; a further submenu needs
 * just its row here.
 */
#include "PaneMenuResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterPaneMenuResources()
{
    struct Size {
        UINT id;
        int cx, cy;
    };
    // The sizes the skins give the windows; the menu places every one before showing it.
    const Size sizes[] = {{IDD_PANE_MENU, 135, 285}, {IDD_MENU_OUT, 136, 68},      {IDD_MENU_SAVE, 136, 68},
                          {IDD_MENU_LOCATE, 136, 100}, {IDD_MENU_TV_WALL, 136, 518}, {IDD_MENU_TV_CHANNEL, 136, 1030}};
    for (const Size& size : sizes) {
        DialogTemplate menu;
        menu.id = static_cast<int>(size.id);
        menu.style = WS_POPUP | DS_SETFONT;
        menu.exStyle = WS_EX_TOOLWINDOW;
        menu.cx = size.cx;
        menu.cy = size.cy;
        menu.fontName = L"MS Shell Dlg";
        menu.fontSize = 8;
        RegisterDialogTemplate(menu);
    }
}
