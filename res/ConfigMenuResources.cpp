/*
 * Registers the configuration menu's template, a child dialog without items, on the first call
 * only.
 */
#include "ConfigMenuResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"

void RegisterConfigMenuResources()
{
    // The initialiser runs once, even when several threads arrive together.
    static const bool registered = [] {
        DialogTemplate dialog;
        dialog.id = IDD_CONFIG_MENU;
        dialog.style = WS_CHILD | DS_SETFONT;
        dialog.cx = 182;
        dialog.cy = 542;
        dialog.fontName = L"MS Shell Dlg";
        dialog.fontSize = 9;
        RegisterDialogTemplate(dialog);
        return true;
    }();
    (void)registered;
}
