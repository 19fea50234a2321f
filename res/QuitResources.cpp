#include "QuitResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterQuitResources()
{
    DialogTemplate dialog;
    dialog.id = 145;
    dialog.caption = L"Quit";
    // The caption goes once the skin is loaded; it is there for the window list until then.
    dialog.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    dialog.cx = 320;
    dialog.cy = 280;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    RegisterDialogTemplate(dialog);
}
