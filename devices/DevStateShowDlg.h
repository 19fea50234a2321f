#pragma once
// The device status panel (dialog 307, the "Device Status" page of the main dialog's right
// column): the selected pane's device with its disk and talk icons and, per channel or alarm
// input, its recording, motion, cover, loss and external-alarm icons in up to five groups. The
// device-logic library answers each request with a status record (event 421); a device is asked
// again once a minute, 60 times in all.

#include <array>
#include <cstddef>
#include <functional>

#include "corvex/Corvex.h"
#include "mfc/AfxWin.h"
#include "skin/SkinButton.h"
#include "skin/StaticEx.h"

enum : UINT {
    IDD_DEV_STATE_SHOW = 307,
    IDC_DEVSTATE_DISK_ERROR = 5291,
    IDC_DEVSTATE_DISK_FULL = 5292,
    IDC_DEVSTATE_TALK = 5293,
};

// The status record of event 421: the device text, five blocks of 32 states and three device
// states. 0 not available, 1 on, anything else off.
constexpr std::size_t kDeviceStatusTextSize = 160;
constexpr std::size_t kDeviceStatusRecordSize = 812;

// Groups in their fixed order, and the control id of their first icon.
enum : int { STATE_GROUP_RECORD, STATE_GROUP_MOTION, STATE_GROUP_COVER, STATE_GROUP_LOSS, STATE_GROUP_EXTERNAL };
constexpr int kStateGroups = 5;
constexpr int kStateGroupIcons = 32;
constexpr UINT kStateGroupFirstIds[kStateGroups] = {5294, 5360, 5430, 5500, 5570};

// Where icon j of the group laid out in place k stands: four lines of eight, with a gap after the
// fourth icon of a line.
RECT StateIconRect(int place, int j);

void RegisterDevStateShowTemplate();

class CDevStateShowDlg : public CDialog {
public:
    CDevStateShowDlg();
    ~CDevStateShowDlg() override;

    // A hidden child of the parent; the library is read through the function given (null: none).
    BOOL Create(CWnd* parent, std::function<ICorvex*()> deviceLogic);

    // Each flag non-zero: the group is shown, in the fixed order, one place after the other.
    void ArrangeStateIcons(int record, int motion, int cover, int loss, int external);
    // A device id asks for its status and starts its count of 60 requests; an empty one does
    // nothing; null asks for no device.
    void SetDevice(const char* deviceId);
    // The record (size bytes) of event 421, or null with full 0 for the no-device state. A record
    // shorter than the whole layout shows nothing of it.
    void ShowDeviceState(const void* record, std::size_t size, int full);
    // Whether a record the library names as the device's belongs here: the device asked for.
    bool IsDeviceShown(const char* deviceId) const;

    int ShownGroups() const { return shownGroups; }
    const char* DeviceId() const { return deviceId; }
    int RequestCounter() const { return requestCounter; }
    CStaticEx& Caption() { return caption; }
    CStaticEx& GroupLabel(int group) { return labels[group]; }
    // The icon windows, made when the panel is first shown.
    CxSkinButton& DeviceIcon(int index) { return deviceIcons[index]; }
    CxSkinButton& ChannelIcon(int group, int j) { return channelIcons[group][j]; }

    BOOL OnInitDialog() override;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);

private:
    ICorvex* Corvex() const;
    void AskForNoDevice();
    // The 163 icons and their images, made when the panel is first shown: nothing draws them
    // before, and the panel keeps their states and places until then.
    void CreateIcons();
    // Icon j of the group where the arrangement puts it, shown or hidden.
    bool ChannelIconShown(int group, int j) const;
    void PlaceChannelIcon(int group, int j);
    struct IconState {
        bool enabled = true;
        int checked = 0;
    };
    // Sets one icon's state from its record value; the icon, once made, is repainted only when its
    // look changed.
    void ShowIconState(IconState& state, CxSkinButton& icon, std::int32_t value);

    CStaticEx caption;
    std::array<CStaticEx, kStateGroups> labels;
    std::array<CxSkinButton, 3> deviceIcons;
    std::array<std::array<CxSkinButton, kStateGroupIcons>, kStateGroups> channelIcons;
    std::array<IconState, 3> deviceStates;
    std::array<std::array<IconState, kStateGroupIcons>, kStateGroups> channelStates;
    // The place of each group in the arrangement, -1 for a hidden group.
    std::array<int, kStateGroups> groupPlaces{0, 1, 2, 3, 4};
    // Icons shown of each group: all 32 until the first arrangement.
    std::array<int, kStateGroups> groupIconsShown{32, 32, 32, 32, 32};
    int shownGroups = kStateGroups;
    bool iconsMade = false;
    char deviceId[32] = {};
    int requestCounter = 0;
    std::function<ICorvex*()> deviceLogic;
};
