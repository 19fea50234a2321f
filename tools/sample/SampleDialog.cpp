/*
 * Describes the sample dialog as a template and registers it under IDD_SAMPLE_DIALOG, the id that
 * CSampleDlg hands to its base class. Registration therefore has to come before DoModal, the order
 * that the sample program and its test keep.
 */
#include "SampleDialog.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"

void RegisterSampleDialog()
{
    DialogTemplate t;
    t.id = IDD_SAMPLE_DIALOG;
    t.caption = L"Sample Dialog";
    t.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 320;
    t.cy = 130;
    t.items = {
        DialogItemTemplate{L"Static", IDC_SAMPLE_TEXT, L"Press the button to see a message box.", 16, 16, 288, 40,
            WS_VISIBLE | SS_LEFT, 0},
        DialogItemTemplate{L"Button", IDC_SAMPLE_SHOW, L"Show Message", 16, 88, 120, 28,
            WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0},
        DialogItemTemplate{L"Button", IDOK, L"OK", 224, 88, 80, 28, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    };
    RegisterDialogTemplate(t);
}
