#pragma once
// The device state list (dialog 146): five devices of the organisation a page, each a block of six
// rows with its on-line state, the four alarm kinds per channel or input (alarm, armed, not armed),
// the live stream rate of each channel and, when the library reports it, the connection kind and a
// quality word per channel. A modeless pop-up that hides instead of closing.

#include <functional>
#include <string>
#include <vector>

#include "corvex/Corvex.h"
#include "mfc/AfxWin.h"
#include "skin/ColorDlg.h"

class CFLDevice;

enum : UINT {
    IDD_DEVICE_STATE = 146,
    IDC_DEVICE_STATE_LIST = 32800,
    IDC_DEVICE_STATE_NEXT = 1228,
    IDC_DEVICE_STATE_PREVIOUS = 145,
};

// Kinds of a device-state entry.
enum : int { STATE_ENTRY_RECORDER = 1, STATE_ENTRY_CAMERA = 2, STATE_ENTRY_CHANNEL = 3, STATE_ENTRY_INPUT = 4 };

struct tagDeviceStateList {
    int kind;
    int row;  // the first list row of the device's block
    char deviceId[32];
    // Channel (3) or alarm-input (4) number; 0 for a recorder; for a camera 1 when it has an alarm
    // input, else 0.
    int number;
};

// Indexes of the list's image list.
enum : int {
    STATE_ICON_RECORDER = 0,
    STATE_ICON_CAMERA = 1,
    STATE_ICON_RECORDER_OFFLINE = 14,
    STATE_ICON_CAMERA_OFFLINE = 15,
};

// The text and colour of a rate cell: kbit/s from bytes a second.
int StreamKbits(int bytesPerSecond);
COLORREF StreamRateColour(int kbits);

void RegisterDeviceStateTemplate();
// The list's icons from the program folder; once before the first window is made.
void RegisterDeviceStateIcons();

class CDeviceState : public CDialog {
public:
    CDeviceState();
    ~CDeviceState() override;

    // Made hidden; the library is read through the function given (null: no library).
    BOOL Create(CWnd* parent, std::function<ICorvex*()> deviceLogic);
    // Shows the window centred over the rectangle (screen).
    void ShowCentred(const CRect& over);

    void RebuildDeviceList();
    void UpdateAlarmIcon(const char* deviceId, int channel, int started, int alarmKind);
    void RefreshAlarmIcons();
    void UpdateDeviceOnline(const char* deviceId);
    void RefreshOnlineIcons();
    // Event 423: the record the event's heap part holds, of size bytes.
    void ShowStreamQuality(const void* record, std::size_t size);
    void OnChannelVideoChanged(const char* deviceId, int opened, int channel);
    void SelectDeviceRow(const char* deviceId);
    void NextPage();
    void PreviousPage();
    // Timer 1 and timer 2.
    void RefreshRates();
    void RefreshOpenDevices();

    CColorListCtrl& List() { return list; }
    int Page() const { return page; }
    const std::vector<tagDeviceStateList>& PageRows() const { return pageRows; }
    const std::vector<tagDeviceStateList>& OpenVideoRows() const { return openVideoRows; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    void OnNextButton() { NextPage(); }
    void OnPreviousButton() { PreviousPage(); }

private:
    ICorvex* Corvex() const;
    void AddDeviceBlock(CFLDevice* device);
    void SetAlarmCell(int row, int column, const char* deviceId, int number, int alarmKind);
    void SetCellImage(int row, int column, int image);
    void SetRateCell(int row, int column, const char* deviceId, int channel, int* total);
    void SetRateColour(int row, int column, int kbits);
    int RowSum(int row);
    void ShowOnline(const tagDeviceStateList& entry, int state);
    void KeepOpenVideoRows(const std::vector<tagDeviceStateList>& before);

    CColorListCtrl list;
    CImageList images;
    int nextRow = 0;
    int deviceTotal = 0;
    int deviceCounter = 0;
    int page = 1;
    std::vector<tagDeviceStateList> pageRows;
    std::vector<tagDeviceStateList> openVideoRows;
    std::function<ICorvex*()> deviceLogic;
};
