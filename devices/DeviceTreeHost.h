#pragma once
// What the device tree's context menu needs of the application: the device-logic library, the
// operator's rights, voice talk in the main view, the playback page, the electronic map, the
// administration library's remote configuration, the alarm centre's server linkage, the decoder
// commands of the TV wall, and where the favourites chooser is centred. The main working dialog
// implements it; every item whose window is missing stays without effect there.

#include <string>

#include "corvex/Corvex.h"
#include "mfc/AfxWin.h"

class CFLDevice;

// The operator's rights bytes the menu reads.
constexpr int USER_RIGHT_PLAYBACK = 6;
constexpr int USER_RIGHT_EMAP = 20;

class IDeviceTreeHost {
public:
    // Null: the command records are dropped.
    virtual ICorvex* Corvex() = 0;
    // True when the operator's rights are unlocked or the rights byte is set.
    virtual bool HasUserRight(int byteIndex) = 0;
    // The main view's talk with the device: below 1 none, 1 being opened, 2 or more talking.
    virtual int GetTalkState(const char* deviceId, int channel) = 0;
    virtual void ToggleTalk(const char* deviceId, int channel, int window) = 0;
    // Switches to the playback page and plays the device (deviceFlag 1, id = device id) or the
    // channel (deviceFlag 0, id = channel id in decimal) from the time (0: the latest).
    virtual void PlayChannelAtTime(const std::wstring& id, int deviceFlag, std::int64_t time) = 0;
    virtual bool FindCameraOnMaps(const char* deviceId, int channel) = 0;
    // Shows the map window when hidden and centres it on the camera.
    virtual void GoToCamera(const char* deviceId, int channel) = 0;
    // The administration library's window for the device.
    virtual void ShowRemoteConfig(const char* deviceId) = 0;
    // The alarm centre's linkage of the server's channels whose mask byte is 1.
    virtual void ClearServerChannelLinkage(int serverId, const BYTE mask[32]) = 0;
    // A decoder command of the tree's menu (32883..32888) on an NVD device, for a channel of it or
    // -1.
    virtual void RunDecoderCommand(UINT commandId, CFLDevice& decoder, int channel) = 0;
    // The rectangle (screen) the favourites chooser is centred in.
    virtual CRect ChooserArea() = 0;

protected:
    ~IDeviceTreeHost() = default;
};
