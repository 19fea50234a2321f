/*
 * Builds two dialog templates in local variables and registers each under its id. Neither lists
 * any items, so a window made from them starts without child controls.
 */
#include "FaceShowResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterFaceShowResources()
{
    DialogTemplate view;
    view.id = 308;
    view.caption = L"FaceDetect Show";
    view.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    view.cx = 1000;
    view.cy = 178;
    view.fontName = L"MS Shell Dlg";
    view.fontSize = 9;
    RegisterDialogTemplate(view);

    DialogTemplate picture;
    picture.id = 309;
    picture.style = WS_POPUP | DS_SETFONT;
    picture.cx = 80;
    picture.cy = 100;
    picture.fontName = L"MS Shell Dlg";
    picture.fontSize = 9;
    RegisterDialogTemplate(picture);
}
