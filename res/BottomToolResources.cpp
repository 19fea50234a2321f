#include "BottomToolResources.h"

#include "win/Dialogs.h"
#include "win/Menus.h"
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

    auto command = [](const wchar_t* text, UINT id) { return MenuItemTemplate{text, id, 0, {}}; };
    // The run menu: its texts are translated by position at creation.
    RegisterMenuTemplate(
        MenuTemplate{142,
                     L"",
                     {MenuItemTemplate{L"Monitor",
                                       0,
                                       MF_POPUP,
                                       {command(L"Task", 32671), command(L"Plan", 32672), command(L"Pause", 32673),
                                        command(L"In", 32674), command(L"Out", 32675)}}}});
    // The system menu: every text is a key translated at creation.
    RegisterMenuTemplate(MenuTemplate{
        143,
        L"",
        {MenuItemTemplate{L"Others",
                          0,
                          MF_POPUP,
                          {MenuItemTemplate{L"Language", 0, MF_POPUP, {command(L"Chinese", 32805)}},
                           command(L"LocalSet", 32802), command(L"Change Password", 32803), command(L"Log", 32796),
                           command(L"Updata", 32814), command(L"ScreenOut", 32798), command(L"BoardOut", 32817),
                           command(L"About", 32799), command(L"LicensedToUser", 32831)}}}});
}
