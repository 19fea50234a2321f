#include "SystemTextResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterSystemTextResources()
{
    DialogTemplate dialog;
    dialog.id = 118;
    dialog.caption = L"消息";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
    dialog.cx = 560;
    dialog.cy = 320;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    // The window places both on every size change: the strip over the top 25 pixels, the list below.
    dialog.items = {
        VisibleItem(WC_TABCONTROLW, 1073, L"", 0, 0, 560, 25, WS_TABSTOP),
        VisibleItem(WC_LISTVIEWW, 1074, L"", 0, 25, 560, 295,
                    LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
    };
    RegisterDialogTemplate(dialog);
}
