#pragma once
// The floating tool bar (dialog 203): a 180 x 24 strip of six buttons over the selected pane's
// top-left corner while the mouse is there, with the bit rate of the pane's channel beside them,
// refreshed every second. The buttons only forward to the main working dialog, which owns the one
// instance, creates its window hidden and without owner, places, shows and hides it.

#include <string>

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "mfc/GdiObjects.h"
#include "res/LivePopupResources.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"

class COrganizationCache;

constexpr UINT IDC_TOOLBAR_RECORD = 4712;
constexpr UINT IDC_TOOLBAR_SNAPSHOT = 4713;
constexpr UINT IDC_TOOLBAR_COLOR = 4714;
constexpr UINT IDC_TOOLBAR_TALK = 4715;
constexpr UINT IDC_TOOLBAR_PLAYBACK = 4716;
constexpr UINT IDC_TOOLBAR_FACE = 5679;
constexpr int kToolBarWidth = 180;
constexpr int kToolBarHeight = 24;

// What the strip needs of the main working dialog.
class IWindowToolBarHost {
public:
    virtual ~IWindowToolBarHost() = default;
    // A button's command on the selected pane; faceState is the face button's latched state.
    virtual void OnToolBarCommand(UINT id, int faceState) = 0;
    // The device id and channel of the selected pane's open stream; false when it has none.
    virtual bool SelectedPaneChannel(std::string& deviceId, int& channel) = 0;
    // Where the device is looked up; may be null.
    virtual COrganizationCache* ToolBarOrganization() = 0;
    // The library's byte rate of a channel's main stream; -1 without a library or an answer.
    virtual int StreamByteRate(const char* deviceId, int channel) = 0;
};

// The byte rate the strip shows for a pane's channel: channel 0's for a device of type "IPC";
// -1 when the device or its channel is missing.
int ToolBarByteRate(IWindowToolBarHost& host, const char* deviceId, int channel);
// The rate's text: bytes times 8, divided by 1024 in whole numbers, with two decimals; empty for a
// negative rate.
CString BitRateText(int byteRate);

class CWindowToolBarBmp : public CLoadBmp {
public:
    void CreateControls() override;
    CxSkinButton record, snapshot, color, talk, playback, face;
};

class CWindowToolBarDlg : public CDialog {
public:
    CWindowToolBarDlg();
    ~CWindowToolBarDlg() override;

    // Creates the window from resource 203 without owner, hidden.
    BOOL Create(IWindowToolBarHost* host, const CString& applicationDirectory);
    // talk 1 latched, -1 disabled; recording 1 latched; face 1 latched, -1 disabled; others
    // released (and enabled).
    void SetButtonStates(int talk, int recording, int face);

    CWindowToolBarBmp skin;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    IWindowToolBarHost* host = nullptr;
    CString applicationDirectory;
};
