#pragma once
// The map's pop-up video (dialog 134): a small movable window with a one-pane grid that plays the
// camera the operator opens while the map is full screen, placed above the camera's icon. Its four
// buttons and its menu (139) send the channel to the main view, switch on-picture PTZ, toggle voice
// talk, go full screen over the map and close. The map window owns the one instance, creates it
// hidden, gives it its channel, posts the open and passes it the events of its pane; it reaches
// the program through the map's IMapHost.

#include "MapHost.h"

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"

#include <cstdint>
#include <functional>

constexpr UINT IDD_POPUP_VIDEO = 134;
constexpr UINT IDC_POPUP_VIDEO_GRID = 1108;
constexpr UINT IDR_POPUP_VIDEO_MENU = 139;

constexpr UINT IDC_POPUP_VIDEO_SEND = 1165;
constexpr UINT IDC_POPUP_VIDEO_PTZ = 1163;
constexpr UINT IDC_POPUP_VIDEO_TALK = 1164;
constexpr UINT ID_POPUP_VIDEO_FULLSCREEN = 32797;
constexpr UINT ID_POPUP_VIDEO_RESTORE = 32798;
constexpr UINT ID_POPUP_VIDEO_CLOSE = 32799;
constexpr UINT ID_POPUP_VIDEO_PTZ = 32815;
constexpr UINT ID_POPUP_VIDEO_TALK = 32816;
constexpr UINT ID_POPUP_VIDEO_FULLSCREEN_KEY = 1230;
constexpr UINT ID_POPUP_VIDEO_CLOSE_KEY = 1232;

constexpr int kPopupVideoWidth = 362;
constexpr int kPopupVideoHeight = 341;

// The pop-up's four buttons, read from "popup_video.ini".
class CVideoBmp : public CLoadBmp {
public:
    void CreateControls() override;
    virtual void EnableButtons(BOOL enable);
    // Releases the PTZ button's latch first.
    virtual void ResetAndEnableButtons(BOOL enable);
    virtual void ShowButtons(BOOL show);

    // Translates the captions; the key itself when not given.
    std::function<CString(const wchar_t*)> translate;

    CxSkinButton send;
    CxSkinButton ptz;
    CxSkinButton talk;
    CxSkinButton close;
};

class CVideoDlg : public CDialog {
public:
    explicit CVideoDlg(IMapHost& host);
    ~CVideoDlg() override;

    // Creates the window from template 134 (registered with the map's resources) with the map
    // window as owner; it stays hidden until the owner shows it.
    BOOL Create(CWnd* owner);

    // Assigns the channel without opening it; the owner posts the open.
    int SetVideoChannel(int channel, int stream, const char* deviceId);
    // Closes the assigned channel, if any; the window stays as it is.
    int CloseVideo();
    long GetPaneWindowId();
    // The events 203 and 209 of this pane, and the result of its open.
    void OnMsg(const LogicCommand& record);
    void OnOpenResult(const LogicCommand& record);
    // Shows the open-failure text of index 0..3 in the pane; other indexes show nothing.
    void ShowOpenError(int index);
    // Corrects a proposed top-left corner so that a window of this size stays on a screen of that
    // size: half the width sideways, the whole height up or down.
    static void KeepOnScreen(int& x, int& y, int width, int height, int screenWidth, int screenHeight);
    // The same for this window on the primary screen.
    void KeepOnScreen(int& x, int& y);
    void SaveWindowRect();
    // The device id followed by the channel number + 1 in at least two digits.
    CString GetChannelTitle() const;
    void UpdateVideoMenu();

    // Commands, also called directly.
    void ToggleFullScreen();
    void OnRestoreScreen();
    void OnCloseCommand();
    void OnSendToMain();
    void OnTogglePtz();
    void OnTalk();
    void SendPtzCommand(int operation, int value);
    // The grid's events.
    void OnGridClick();
    void OnGridDblClick();
    void OnGridRightClick(long, long, long);
    void OnGridKeyDown(long* keyCode, long);
    void OnGridPtzGesture(long pane, short operation, short value);
    // The wheel over the window; delta in multiples of 120 per notch.
    void OnWheel(short delta);

    const char* DeviceId() const { return deviceId; }
    int Channel() const { return channel; }
    int Stream() const { return stream; }
    bool HasChannel() const { return channelSet != 0; }
    bool IsFullScreen() const { return fullScreen != 0; }
    bool PtzOn() const { return ptzSimulate != 0; }
    const CRect& NormalPlacement() const { return windowRect; }

    CWnd grid;
    CMenu menu;
    CVideoBmp skin;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMoving(UINT side, LPRECT rect);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void PostRecord(const LogicCommand& record);
    void ApplyWindowRegion(bool cut);
    // The pane has a window id, streams and an active live stream the PTZ panel sees.
    bool PaneStreamSteerable();
    void SetPaneIdle();
    void SelectStreamDevice();

    IMapHost& host;
    int fullScreen = 0;
    // The channel block, zeroed as a whole when closed.
    char deviceId[128] = {};
    std::int32_t channel = 0;
    std::int32_t stream = 0;
    int channelSet = 0;
    CRect paneClientRect;
    CRect windowRect;
    int ptzSimulate = 0;
};
