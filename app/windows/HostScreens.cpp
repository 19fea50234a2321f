/*
 * Finds rectangles for placing windows, from the application's monitor list or the main dialog's
 * window; a false answer means the caller has no place to use.
 */
#include "HostScreens.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"
#include "skin/ScreenPlaces.h"

bool ProgramMonitorRect(int index, RECT& rect)
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    return app != nullptr && NumberedMonitorRect(app->monitors, index, rect);
}

bool MainDialogRect(CCoreContext& context, RECT& rect, bool& fullScreen)
{
    CManageDlg* main = context.GetWindow<CManageDlg>();
    if (main == nullptr || !MadeWindowRect(main->GetSafeHwnd(), rect))
        return false;
    fullScreen = main->fullScreen.IsLayout();
    return true;
}
