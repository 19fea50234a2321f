#include "LivePopupResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterLivePopupResources()
{
    DialogTemplate screen;
    screen.id = static_cast<int>(IDD_SCREEN_POPUP);
    screen.style = WS_POPUP | DS_SETFONT;
    // In dialog units; the skin gives the window its pixel size.
    screen.cx = 89;
    screen.cy = 188;
    screen.fontName = L"MS Shell Dlg";
    screen.fontSize = 8;
    RegisterDialogTemplate(screen);
}
