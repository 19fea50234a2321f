#include "PlaybackWindow.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "SearchAlarmWindow.h"
#include "VelaVideoMonitorApp.h"
#include "windows/AppPlaybackHost.h"

#include "devices/DeviceTreeDlg.h"
#include "playback/VideoImplementation.h"
#include "win/System.h"

#include <memory>

namespace {

std::unique_ptr<CVideoImplementation>& Module()
{
    static std::unique_ptr<CVideoImplementation> module;
    return module;
}

RECT Centred(const RECT& area)
{
    const int left = area.left + ((area.right - area.left) - 1024) / 2;
    const int top = area.top + ((area.bottom - area.top) - 768) / 2;
    return RECT{left, top, left + 1024, top + 768};
}

RECT Placement()
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app != nullptr) {
        auto found = app->monitors.find(app->settings.monitors[1]);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (app->settings.monitors[1] > 0 && found != app->monitors.end() && found->second != nullptr &&
            GetMonitorInfoW(found->second, &info))
            return Centred(info.rcMonitor);
    }
    CManageDlg* main = GetCoreContext()->GetWindow<CManageDlg>();
    if (main != nullptr && main->GetSafeHwnd() != nullptr) {
        if (main->fullScreen.IsLayout())
            return Centred(GetPlaybackHost().MainScreenRect());
        RECT over;
        main->GetWindowRect(&over);
        return over;
    }
    return Centred(GetPlaybackHost().MainScreenRect());
}

}  // namespace

CVideoImplementation* PlaybackModule()
{
    return Module().get();
}

void OpenPlaybackModule()
{
    std::unique_ptr<CVideoImplementation>& module = Module();
    CCoreContext* context = GetCoreContext();
    if (module == nullptr || module->GetSafeHwnd() == nullptr) {
        RegisterSearchAlarmPage();
        module = std::make_unique<CVideoImplementation>(GetPlaybackHost());
        if (!module->Create(nullptr)) {
            module.reset();
            return;
        }
        context->SetWindow<CPlaybackDlg>(&module->PlaybackPage());
        context->SetWindow<CPlaybackForRoomDlg>(&module->PlaybackPage().ZoomWindow());
        context->SetWindow<CVideoDownloadDlg>(&module->DownloadPage());
        context->SetWindow<CSliceAnalyseDlg>(&module->SliceAnalysePage());
        context->SetWindow<CLocalFileSearchDlg>(&module->LocalFilePage());
        module->PlaybackPage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module->DownloadPage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module->LocalFilePage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module->ApplyUserRights();
    }
    context->HidePopupWindows();
    const RECT place = Placement();
    module->SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                         SWP_NOZORDER | SWP_SHOWWINDOW);
    module->ShowAllowedPage();
    module->SetForegroundWindow();
}

void DestroyPlaybackModule()
{
    std::unique_ptr<CVideoImplementation>& module = Module();
    if (module == nullptr)
        return;
    CCoreContext* context = GetCoreContext();
    if (context != nullptr) {
        context->ClearWindow<CPlaybackDlg>(&module->PlaybackPage());
        context->ClearWindow<CPlaybackForRoomDlg>(&module->PlaybackPage().ZoomWindow());
        context->ClearWindow<CVideoDownloadDlg>(&module->DownloadPage());
        context->ClearWindow<CSliceAnalyseDlg>(&module->SliceAnalysePage());
        context->ClearWindow<CLocalFileSearchDlg>(&module->LocalFilePage());
    }
    module->PlaybackPage().Deactivate();
    module.reset();
}
