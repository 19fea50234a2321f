#pragma once
// The main working dialog as the device tree's context menu sees it (IDeviceTreeHost): the
// context's device-logic library and administration library, the logged-in user's rights, the
// dialog's talk and where the favourites chooser is centred.

#include "devices/DeviceTreeHost.h"

class CCoreContext;
class CManageDlg;

// The device state list (dialog 146), made hidden with the dialog and put in its context slot; the
// "Device State" button shows it centred over the main view.
void CreateDeviceStateWindow(CManageDlg& dialog);
void ShowDeviceStateWindow(CManageDlg& dialog);
// Empties the context slot before the dialog destroys the window.
void ReleaseDeviceStateWindow(CManageDlg& dialog);

class CManageDeviceTreeHost : public IDeviceTreeHost {
public:
    CManageDeviceTreeHost(CManageDlg& dialog, CCoreContext& context) : dialog(dialog), context(context) {}

    ICorvex* Corvex() override;
    bool HasUserRight(int byteIndex) override;
    int GetTalkState(const char* deviceId, int channel) override;
    void ToggleTalk(const char* deviceId, int channel, int window) override;
    void PlayChannelAtTime(const std::wstring& id, int deviceFlag, std::int64_t time) override;
    bool FindCameraOnMaps(const char* deviceId, int channel) override;
    void GoToCamera(const char* deviceId, int channel) override;
    void ShowRemoteConfig(const char* deviceId) override;
    void ClearServerChannelLinkage(int serverId, const BYTE mask[32]) override;
    void RunDecoderCommand(UINT commandId, CFLDevice& decoder, int channel) override;
    CRect ChooserArea() override;

private:
    CManageDlg& dialog;
    CCoreContext& context;
};
