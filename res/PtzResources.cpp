#include "PtzResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterPtzResources()
{
    // An empty pop-up: the keypad's skin creates its keys and gives it its size.
    DialogTemplate keypad;
    keypad.id = IDD_REMOTE_KEYPAD;
    keypad.style = WS_POPUP | DS_SETFONT;
    keypad.fontName = L"MS Shell Dlg";
    keypad.fontSize = 8;
    keypad.cx = 270;
    keypad.cy = 230;
    RegisterDialogTemplate(keypad);
}
