#include "MsgBarResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterMsgBarResources()
{
    DialogTemplate dialog;
    dialog.id = 117;
    // Never activated and never in the task bar: the bar only shows notices over its owner.
    dialog.style = WS_POPUP | DS_SETFONT;
    dialog.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    dialog.cx = 205;
    dialog.cy = 75;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    RegisterDialogTemplate(dialog);
}
