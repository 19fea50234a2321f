#include "SliceAnalyseResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

// A child page of the module's window, sized by its skin. The skin creates every other control
// with the ids the window handles; the time picker is the one the template gives.
void RegisterSliceAnalyseResources()
{
    DialogTemplate page;
    page.id = IDD_SLICE_ANALYSE;
    page.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
    page.cx = 1010;
    page.cy = 712;
    page.fontName = L"MS Shell Dlg";
    page.fontSize = 8;
    page.items = {
        ChildItem(DATETIMEPICK_CLASS, IDC_SLICE_TIME_PICKER, L"", 652, 566, 76, 21,
                  DTS_TIMEFORMAT | DTS_UPDOWN | DTS_APPCANPARSE | WS_TABSTOP),
    };
    RegisterDialogTemplate(page);
}
