#pragma once
// The playback page's tool bar of the full-screen layout (dialog 245): the page's play strip,
// the full-screen and region-zoom buttons, the status text of the current window and a volume
// bar, in a 706 x 32 strip the page shows at its top while the mouse is there. Every button
// forwards to the page.

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/SkinButton.h"

#include <array>

class CPlaybackDlg;
class IPlaybackHost;

constexpr UINT IDC_PBTOOL_SNAPSHOT = 5054;
constexpr UINT IDC_PBTOOL_RECORD = 5055;
constexpr UINT IDC_PBTOOL_PAUSE = 5056;
constexpr UINT IDC_PBTOOL_PLAY = 5057;
constexpr UINT IDC_PBTOOL_FASTER = 5058;
constexpr UINT IDC_PBTOOL_SLOWER = 5059;
constexpr UINT IDC_PBTOOL_STEP = 5060;
constexpr UINT IDC_PBTOOL_STOP = 5061;
constexpr UINT IDC_PBTOOL_SPEAKER = 5064;
constexpr UINT IDC_PBTOOL_FULL_SCREEN = 5065;
constexpr UINT IDC_PBTOOL_ZOOM = 5688;
constexpr int kPbToolWidth = 706;
constexpr int kPbToolHeight = 32;
constexpr int kPbToolEntries = 13;

class CPbToolDlg : public CDialog {
public:
    CPbToolDlg(CPlaybackDlg& page, IPlaybackHost& host);
    ~CPbToolDlg() override;

    BOOL Create(CWnd* owner);

    // The page's button mode 0..4; Record drawn pressed while the current window records a clip.
    void SetButtonStates(int mode);
    CxSkinButton* Button(UINT id);
    bool IsZoomPressed() const;
    void SetZoomPressed(bool pressed);

    static constexpr RECT kStatusRect{490, 8, 694, 28};
    static constexpr RECT kVolumeRect{405, 11, 469, 23};

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnCommandButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CPlaybackDlg& page;
    IPlaybackHost& host;
    std::array<CxSkinButton, kPbToolEntries> buttons;
};
