// The bottom toolbar's electronic map window: the map is made with the toolbar and takes its
// events from then on, its window is made when it is first shown. Shown by its "ElectricMapS"
// buttons over the main working window (or centred on the monitor the settings choose), and hidden
// again when every alarm is stopped.

#include "BottomToolDlg.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "UserRights.h"
#include "res/MapResources.h"
#include "tvwall/emap/PictureDlg.h"
#include "windows/MapHost.h"

void CBottomToolDlg::CreateMapWindow()
{
    RegisterMapResources();
    mapWindow = std::make_unique<CAppMapWindow>(context);
    context.SetWindow<CPictureDlg>(mapWindow.get());
}

void CBottomToolDlg::DestroyMapWindow()
{
    if (mapWindow != nullptr && context.GetWindow<CPictureDlg>() == mapWindow.get())
        context.SetWindow<CPictureDlg>(nullptr);
    if (mapWindow != nullptr && mapWindow->GetSafeHwnd() != nullptr)
        mapWindow->DestroyWindow();
    mapWindow.reset();
}

void CBottomToolDlg::OnElectricMap()
{
    ShowElectricMap();
}

bool CBottomToolDlg::ShowElectricMap()
{
    if (!UserMay(UserSettings(context), kRightMap))
        return false;
    if (mapWindow == nullptr)
        CreateMapWindow();
    if (!mapWindow->MakeWindow())
        return false;
    context.HidePopupWindows();
    IMapHost& host = mapWindow->host;
    RECT place{0, 0, 1024, 715};
    RECT area{};
    bool fullScreenLayout = false;
    auto centred = [](const RECT& r) {
        const int left = r.left + ((r.right - r.left) - 1024) / 2;
        const int top = r.top + ((r.bottom - r.top) - 768) / 2;
        return RECT{left, top, left + 1024, top + 715};
    };
    if (const int monitor = host.MapMonitor(); monitor > 0 && host.MonitorRect(monitor - 1, area)) {
        place = centred(area);
    } else if (host.MainViewRect(area, fullScreenLayout) && (fullScreenLayout || fullScreen != 0)) {
        CManageDlg* manage = context.GetWindow<CManageDlg>();
        place = centred(manage != nullptr ? manage->fullScreen.Monitor() : area);
    } else if (host.MainViewRect(area, fullScreenLayout)) {
        place = area;
        place.bottom -= 53;
    }
    mapWindow->ShowFromToolbar(place);
    return true;
}

void CBottomToolDlg::OpenMapAtStart()
{
    if (!ShowElectricMap())
        return;
    if (mapWindow != nullptr && mapWindow->GetSafeHwnd() != nullptr && mapWindow->mapFullScreen == 0)
        mapWindow->ToggleFullScreen();
}
