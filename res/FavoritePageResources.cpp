/*
 * Describes two tree pages and a chooser dialog as templates, and ties a fixed set of icon ids to
 * files in the program folder. Both pages come from one helper and differ only in template id,
 * tree id and an extra tree style. The entry point takes the icons first and the three templates
 * after them.
 */
#include "FavoritePageResources.h"

#include "DialogItems.h"
#include "IconFiles.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Resources.h"
#include "win/User.h"

#include <string>

namespace {

// A new id here needs a file of the same number: 220 stands for res/icons/220.ico.
constexpr UINT kFavoritePageIconIds[] = {220, 223, 224, 226, 228, 1005, 1006, 1007, 1008, 1011, 1019, 1028};

void RegisterPage(int id, int treeId, DWORD treeStyle)
{
    DialogTemplate page;
    page.id = id;
    page.style = WS_CHILD | DS_SETFONT;
    page.fontName = L"MS Shell Dlg";
    page.fontSize = 9;
    page.cx = 167;
    page.cy = 466;
    page.items.push_back(ChildItem(WC_TREEVIEW, treeId, L"", 0, 6, 221, 391,
                                   WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | treeStyle));
    RegisterDialogTemplate(page);
}

void RegisterChooser()
{
    DialogTemplate dialog;
    dialog.id = 222;
    dialog.caption = L"Select Favorit Folder";
    dialog.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    // Wider than laid out, for the three choices' English texts beside each other.
    dialog.cx = 280;
    dialog.cy = 150;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    dialog.items.push_back(ChildItem(L"Static", -1, L"Select Folder:", 8, 14, 86, 12, SS_LEFT));
    // The owner draws the rows, yet CBS_HASSTRINGS lets the box keep the text itself. The height
    // of 200 includes the opened list.
    dialog.items.push_back(ChildItem(L"ComboBox", 1248, L"", 96, 10, 154, 200,
                                     WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS));
    // WS_GROUP opens the radio group. The next two buttons leave it out and so join it, which lets
    // a click on one clear the others.
    dialog.items.push_back(
        ChildItem(L"Button", 1249, L"CurWnd", 8, 42, 98, 14, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON));
    dialog.items.push_back(ChildItem(L"Button", 1250, L"ShowWnd", 110, 42, 94, 14, BS_AUTORADIOBUTTON));
    dialog.items.push_back(ChildItem(L"Button", 1251, L"AllWnd", 208, 42, 66, 14, BS_AUTORADIOBUTTON));
    dialog.items.push_back(ChildItem(L"Static", -1, L"name:", 8, 74, 86, 12, SS_LEFT));
    dialog.items.push_back(ChildItem(L"Edit", 1252, L"", 96, 70, 154, 16, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL));
    dialog.items.push_back(ChildItem(L"Button", IDOK, L"OK", 84, 110, 70, 22, WS_TABSTOP | BS_DEFPUSHBUTTON));
    dialog.items.push_back(ChildItem(L"Button", IDCANCEL, L"Exit", 180, 110, 70, 22, WS_TABSTOP | BS_PUSHBUTTON));
    RegisterDialogTemplate(dialog);
}

} // namespace

void RegisterFavoritePageResources()
{
    // The icon files lie in the program folder, wherever the program was started from.
    RegisterIconFiles(ProgramFolderOfModule(), kFavoritePageIconIds);
    // TVS_EDITLABELS lets the user rename nodes in place on page 219; page 221 passes 0, so its
    // labels stay fixed.
    RegisterPage(219, 1246, TVS_EDITLABELS);
    RegisterPage(221, 1247, 0);
    RegisterChooser();
}
