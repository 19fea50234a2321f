/*
 * Passes requests from the device tree's menu to the main dialog, the device library and other
 * windows. The other windows are looked up in the context's slots on each call, and a slot that is
 * empty makes the request do nothing or answer false. The free functions at the end manage the
 * device state window: it is created hidden, published in its slot, then owned by the dialog until
 * release empties the slot and destroys it.
 */
#include "ManageDeviceTreeHost.h"

#include "AppTvWallHost.h"
#include "tvwall/DecoderMenu.h"
#include "win/Utf.h"

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "ManageDlg.h"
#include "PlaybackWindow.h"
#include "UserRights.h"
#include "alarm/centre/AlarmDlg.h"
#include "playback/PlaybackDlg.h"
#include "devices/DeviceState.h"
#include "setvane/Setvane.h"
#include "tvwall/emap/PictureDlg.h"

ICorvex* CManageDeviceTreeHost::Corvex()
{
    return context.Corvex();
}

bool CManageDeviceTreeHost::HasUserRight(int byteIndex)
{
    return UserMay(dialog.settings, byteIndex);
}

int CManageDeviceTreeHost::GetTalkState(const char* deviceId, int channel)
{
    return dialog.GetTalkState(deviceId, channel);
}

void CManageDeviceTreeHost::ToggleTalk(const char* deviceId, int channel, int window)
{
    dialog.ToggleTalk(deviceId, channel, window);
}

void CManageDeviceTreeHost::PlayChannelAtTime(const std::wstring& id, int deviceFlag, std::int64_t time)
{
    if (!OpenPlaybackModule(context))
        return;
    // The slot is read only after the module has opened, and is still checked, so a playback
    // window that is absent drops the request.
    if (CPlaybackDlg* playback = context.GetWindow<CPlaybackDlg>())
        playback->PlayChannelAtTime(CString(id.c_str()), deviceFlag, time);
}

bool CManageDeviceTreeHost::FindCameraOnMaps(const char* deviceId, int channel)
{
    CPictureDlg* map = context.GetWindow<CPictureDlg>();
    // A missing map window gives the same false as a map that does not hold the camera.
    return map != nullptr && map->FindCameraOnMaps(deviceId, channel) != nullptr;
}

void CManageDeviceTreeHost::GoToCamera(const char* deviceId, int channel)
{
    CPictureDlg* map = context.GetWindow<CPictureDlg>();
    if (map == nullptr)
        return;
    // The window shows itself (made at its first showing) as the tool bar shows it, then goes to
    // the camera.
    if (!map->IsWindowVisible()) {
        // A hidden map is shown through the tool bar first; if that is missing or refuses, the map
        // is not moved to the camera.
        CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>();
        if (toolbar == nullptr || !toolbar->ShowElectricMap())
            return;
    }
    map->GoToCamera(deviceId, channel);
}

void CManageDeviceTreeHost::ShowRemoteConfig(const char* deviceId)
{
    if (context.SetvaneHandle() != nullptr)
        Vela_Config_RemoteDvr(context.SetvaneHandle(), deviceId);
}

void CManageDeviceTreeHost::ClearServerChannelLinkage(int serverId, const BYTE* mask)
{
    if (CAlarmDlg* centre = context.GetWindow<CAlarmDlg>())
        centre->ClearServerChannelLinkage(serverId, mask);
}

void CManageDeviceTreeHost::RunDecoderCommand(UINT commandId, CFLDevice& decoder, int channel)
{
    CAppTvWallHost tvWall(context);
    // The plan file is chosen by the decoder's address, so decoders with different addresses can
    // keep separate plans.
    const std::string planPath = DecoderPlanPath(tvWall.ProgramFolder(), std::string(FieldText(decoder.address)));
    RunDecoderMenuCommand(tvWall.Corvex(), tvWall.PlanStore(), planPath, commandId, decoder, channel);
}

CRect CManageDeviceTreeHost::ChooserArea()
{
    // In the full-screen layouts the chooser is centred on the monitor, else on the dialog.
    if (dialog.fullScreen.IsLayout() || dialog.fullScreen.IsDialogOverMonitor())
        return CRect(dialog.fullScreen.Monitor());
    CRect rect;
    dialog.GetWindowRect(&rect);
    return rect;
}

void CreateDeviceStateWindow(CManageDlg& dialog)
{
    RegisterDeviceStateIcons();
    auto window = std::make_unique<CDeviceState>();
    CCoreContext& context = dialog.Context();
    // The callback asks the context each time instead of keeping the library pointer, so it
    // follows a later change. A failed creation leaves both slot and member untouched.
    if (!window->Create(&dialog, [&context] { return context.Corvex(); }))
        return;
    window->ShowWindow(SW_HIDE);
    context.SetWindow<CDeviceState>(window.get());
    window->RebuildDeviceList();
    // Moving the owner does not move the window object, so the raw pointer already in the slot
    // stays valid.
    dialog.deviceStateWindow = std::move(window);
}

void ShowDeviceStateWindow(CManageDlg& dialog)
{
    // The right tool column places it, as for its own command.
    dialog.rightTool.ShowDeviceState();
}

void ReleaseDeviceStateWindow(CManageDlg& dialog)
{
    CCoreContext& context = dialog.Context();
    // The slot is emptied only if it still holds this dialog's window; one set by someone else is
    // kept.
    if (dialog.deviceStateWindow != nullptr && context.GetWindow<CDeviceState>() == dialog.deviceStateWindow.get())
        context.SetWindow<CDeviceState>(nullptr);
    dialog.deviceStateWindow.reset();
}

void CManageDlg::OnDeviceStateButton()
{
    ShowDeviceStateWindow(*this);
}

void CBottomToolDlg::OnDeviceStateCommand()
{
    if (CManageDlg* manage = context.GetWindow<CManageDlg>())
        ShowDeviceStateWindow(*manage);
}
