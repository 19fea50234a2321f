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
    CManageDlg* main = GetCoreContext()->manageDlg;
    if (main != nullptr && main->GetSafeHwnd() != nullptr) {
        if (main->fullScreen)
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
        context->playbackDlg = &module->PlaybackPage();
        context->playbackForRoomDlg = &module->PlaybackPage().ZoomWindow();
        context->videoDownloadDlg = &module->DownloadPage();
        context->sliceAnalyseDlg = &module->SliceAnalysePage();
        context->localFileSearchDlg = &module->LocalFilePage();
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
    if (context != nullptr && context->playbackDlg == &module->PlaybackPage())
        context->playbackDlg = nullptr;
    if (context != nullptr && context->playbackForRoomDlg == &module->PlaybackPage().ZoomWindow())
        context->playbackForRoomDlg = nullptr;
    if (context != nullptr && context->videoDownloadDlg == &module->DownloadPage())
        context->videoDownloadDlg = nullptr;
    if (context != nullptr && context->sliceAnalyseDlg == &module->SliceAnalysePage())
        context->sliceAnalyseDlg = nullptr;
    if (context != nullptr && context->localFileSearchDlg == &module->LocalFilePage())
        context->localFileSearchDlg = nullptr;
    module->PlaybackPage().Deactivate();
    module.reset();
}
