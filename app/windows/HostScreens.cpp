#include "HostScreens.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"

bool ProgramMonitorRect(int index, RECT& rect)
{
    const CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr)
        return false;
    auto found = app->monitors.find(index);
    if (found == app->monitors.end() || found->second == nullptr)
        return false;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(found->second, &info))
        return false;
    rect = info.rcMonitor;
    return true;
}

bool MainDialogRect(CCoreContext& context, RECT& rect, bool& fullScreen)
{
    CManageDlg* main = context.GetWindow<CManageDlg>();
    if (main == nullptr || main->GetSafeHwnd() == nullptr)
        return false;
    main->GetWindowRect(&rect);
    fullScreen = main->fullScreen.IsLayout();
    return true;
}
