/*
 * Registers the icon files of the skinned controls and the template of the colour dialog. The
 * dialog's four settings come from a table, each row giving a label, a slider and a read-only
 * edit, so the user changes a value by the slider and not by typing.
 */
#include "SkinControlResources.h"

#include "DialogItems.h"
#include "IconFiles.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Resources.h"
#include "win/User.h"

#include <string>

namespace {

constexpr UINT kSkinControlIconIds[] = {208, 209, 220, 224};

void RegisterColorDialog()
{
    DialogTemplate dialog;
    dialog.id = 147;
    dialog.caption = L"Color";
    dialog.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.cx = 240;
    dialog.cy = 116;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    struct Row {
        const wchar_t* label;
        int slider;
        int edit;
    };
    // The chrominance label keeps its trailing blank: the translation files are keyed on it.
    const Row rows[] = {{L"Brightness", 1258, 1302},
                        {L"Contrast", 1259, 1303},
                        {L"Saturation", 1300, 1304},
                        {L"Chrominance ", 1301, 1305}};
    // The rows start at 10, 30, 50 and 70, and y ends at 90. The buttons stand at a fixed 94, so a
    // fifth row would run into them: move them and raise the dialog's height of 116 as well.
    int y = 10;
    for (const Row& row : rows) {
        dialog.items.push_back(ChildItem(L"Static", -1, row.label, 6, y + 3, 84, 12, SS_LEFT));
        dialog.items.push_back(ChildItem(L"msctls_trackbar32", row.slider, L"", 92, y, 94, 16,
                                         WS_TABSTOP | TBS_HORZ | TBS_BOTH | TBS_NOTICKS));
        dialog.items.push_back(ChildItem(L"Edit", row.edit, L"", 192, y + 1, 38, 13,
                                         WS_BORDER | ES_READONLY | ES_CENTER | ES_AUTOHSCROLL));
        y += 20;
    }
    dialog.items.push_back(ChildItem(L"Button", 149, L"Default", 92, 94, 52, 15, WS_TABSTOP | BS_PUSHBUTTON));
    dialog.items.push_back(ChildItem(L"Button", 150, L"Restore", 150, 94, 52, 15, WS_TABSTOP | BS_PUSHBUTTON));
    RegisterDialogTemplate(dialog);
}

} // namespace

void RegisterSkinControlResources()
{
    // The icon files lie in the program folder, wherever the program was started from.
    RegisterIconFiles(ProgramFolderOfModule(), kSkinControlIconIds);
    RegisterColorDialog();
}
