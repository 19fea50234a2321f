/*
 * Registers the template of the update dialog, whose controls are all listed here. The log and the
 * progress bar both end at 410, which leaves the same margin of 10 as on the left.
 */
#include "SoftUpdataResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"

void RegisterSoftUpdataResources()
{
    DialogTemplate dialog;
    dialog.id = IDD_SOFT_UPDATA_DIALOG;
    dialog.caption = L"AutoUpdate";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
    dialog.cx = 420;
    dialog.cy = 300;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 8;
    // Windows knows the rich edit class only once its library is loaded, which must happen before
    // the dialog is created.
    dialog.items = {
        VisibleItem(RICHEDIT_CLASS, IDC_UPDATA_LOG, L"", 10, 10, 400, 196,
                    WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL),
        VisibleItem(L"Static", IDC_UPDATA_DEGREE, L"Degree", 10, 220, 70, 20, SS_LEFT),
        VisibleItem(PROGRESS_CLASS, IDC_UPDATA_PROGRESS, L"", 84, 218, 326, 20, WS_BORDER),
        VisibleItem(L"Button", IDC_UPDATA_BUTTON, L"Cancel", 170, 256, 80, 26, BS_PUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(dialog);
}
