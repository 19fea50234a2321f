#pragma once
// The send-to-VMS dialog ("SendVMS", dialog 205): the videos of the main view or of the alarm
// centre go to chosen screens of a VMS server's TV wall. The operator picks a wall, chooses its
// screens on the wall picture, which windows to take and how the wall shows them, and presses OK:
// the videos become one task whose windows are shared out over the screens, one VMS operation
// (command 901) per screen. Screens, options and wall can be kept as named models of the user's
// VMS plan. Made hidden once and kept; every opening refills it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "res/TvWallResources.h"
#include "skin/SkinButton.h"
#include "tvwall/TvWallRecords.h"

class CSaveToVmsDlg;
class COrganizationCache;
class CTvWallWnd;
class ISendToVmsHost;
class XMLTask;

struct SendOptions {
    int windowType = 0;  // 0 the current window, 1 the shown ones, 2 all
    int method = 0;      // 0 replace, 1 round with a dwell, 2 synchronised
    int interval = 0;    // seconds, only for the round
};

// The windows each of screenCount screens gets of windowCount: the first (windowCount mod
// screenCount) one more than the rest.
std::vector<int> ShareWindows(int windowCount, int screenCount);
// True for 10..3600 written in decimal digits only.
bool IsValidDwellText(const std::wstring& text);
// The VMS operation text for one screen: windows first..first+share-1 of the task as the
// message's windows 0..share-1. Empty when the message cannot be built.
std::string BuildScreenOperation(XMLTask& task, int first, int share, const tagTvWallScreen& screen,
                                 const SendOptions& options, COrganizationCache* cache);

class CSendtoVMSDlg : public CDialog {
public:
    explicit CSendtoVMSDlg(ISendToVmsHost& host);
    ~CSendtoVMSDlg() override;

    BOOL Create(CWnd* owner);
    // Mode 1 the main view's videos, 0 the alarm centre's: fills, places, shows and resets.
    void Open(int sendMode);

    SendOptions GetSendOptions();
    void OnModelSaved(int result);
    // Event 904 told that the chosen wall could not be shown: the wall list goes back to the
    // wall shown before. ConfirmChosenWall: the chosen wall is the one shown now.
    void ReturnToConfirmedWall();
    void ConfirmChosenWall();

    CTvWallWnd& Picture() { return *picture; }
    CSaveToVmsDlg& ModelDialog() { return *modelDialog; }
    CComboBox& ModelCombo() { return modelCombo; }
    CComboBox& WallCombo() { return wallCombo; }
    int SendMode() const { return sendMode; }
    int ChosenWallIndex() const { return chosenIndex; }
    int ConfirmedWallIndex() const { return confirmedIndex; }
    // Whether the dialog wears its skin (the generated background and button pictures).
    bool Skinned() const { return skinned; }

    afx_msg void OnModelChanged();
    afx_msg void OnWallChanged();
    afx_msg void OnMethodClicked(UINT id);
    afx_msg void OnSave();
    afx_msg void OnDeleteModel();
    afx_msg void OnSend();
    afx_msg void OnCloseDialog();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnCloseDialog(); }
    afx_msg void OnClose();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void SelectWallOrModel(int id, int wallFlag);
    void FillModelCombo();
    void PlaceControls();
    // The width of a control's text in its font.
    int TextWidthOf(int id);
    bool CheckInterval();
    int Warn(const wchar_t* key);
    void SetInterval(bool enabled, const wchar_t* text);
    void SendTask(XMLTask& task, const std::vector<tagTvWallScreen>& screens, const SendOptions& options);
    // The skin's background and its face for the four push buttons, when the pictures are there:
    // without them the dialog keeps its plain look.
    bool LoadSkin();
    // The background's colour under a point of the client area.
    COLORREF BackgroundColour(POINT client);
    HBRUSH BrushOf(COLORREF colour);

    ISendToVmsHost& host;
    std::unique_ptr<CTvWallWnd> picture;
    std::unique_ptr<CSaveToVmsDlg> modelDialog;
    CComboBox modelCombo;
    CComboBox wallCombo;
    int sendMode = 1;
    int chosenIndex = -1;
    int confirmedIndex = -1;
    bool skinned = false;
    HBITMAP background = nullptr;  // the skin's, not ours to free
    CxSkinButton skinButtons[4];
    std::map<COLORREF, std::unique_ptr<CBrush>> brushes;
};
