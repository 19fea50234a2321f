#include "BottomToolResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterBottomToolResources()
{
    DialogTemplate dialog;
    dialog.id = 132;
    // A child of the main working dialog, hidden until the full-screen layout places it.
    dialog.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
    dialog.cx = 683;
    dialog.cy = 68;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    RegisterDialogTemplate(dialog);
}
