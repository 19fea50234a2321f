/*
 * Registers template 116, a pop-up with neither caption nor border: the video control on top, an
 * owner-drawn list below it and a read-only text box at the lower right.
 */
#include "AlarmVideoResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterAlarmVideoResources()
{
    DialogTemplate dialog;
    dialog.id = 116;
    dialog.caption = L"AlarmVideo";
    dialog.style = WS_POPUP | DS_SETFONT;
    dialog.cx = 766;
    dialog.cy = 690;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    // The first item names a custom window class, which must be registered before the dialog is
    // created, or creation fails.
    dialog.items = {
        VisibleItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", 1071, L"", 6, 6, 673, 549, 0),
        VisibleItem(WC_LISTVIEWW, 1104, L"", 8, 563, 534, 121,
                    LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        VisibleItem(L"Edit", 1118, L"", 553, 565, 206, 116, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL),
    };
    RegisterDialogTemplate(dialog);
}
