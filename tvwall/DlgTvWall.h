#pragma once
// The TV-wall window (dialog 365): the organisation's decoders as boxes of their output windows,
// six to a page; the operator picks a decoder window, sets the decoder's layout, runs plans and
// manual channels on it, assigns plans by double-clicking a box, and switches alarm linkage to
// the TV wall. A borderless pop-up that any point drags; closing hides it.

#include <map>
#include <string>

#include "devices/MyTreeCtrl.h"
#include "devices/TreeFillWhenShown.h"
#include "mfc/Dialog.h"
#include "skin/SkinButton.h"
#include "tvwall/DecoderJson.h"

class ITvWallHost;
class CFLDevice;

constexpr int kTvWallMaxDecoders = 64;
constexpr int kTvWallBoxes = 6;
constexpr int kTvWallBoxSide = 208;
constexpr UINT kTvWallStateTimer = 1;
constexpr UINT kTvWallStatePeriodMs = 100;
constexpr UINT kTvWallAlarmTimer = 2;

// Indexes of the TV-wall skin table's buttons.
enum TvWallButton : int {
    kTvClose = 0,
    kTvTask = 1,
    kTvPlan = 2,
    kTvStartPlan = 3,
    kTvStopPlan = 4,
    kTvPausePlan = 5,
    kTvStartAlarm = 6,
    kTvAlarmConfig = 7,
    kTvFirstPage = 8,
    kTvFirstSplit = 13,
    kTvFirstBox = 19,
    kTvStartManual = 25,
    kTvStopManual = 26,
    kTvStopAlarm = 27,
    kTvButtonCount = 28,
};

class CDlgTvWall : public CDialog {
public:
    explicit CDlgTvWall(ITvWallHost& host);
    ~CDlgTvWall() override;

    // Creates the window hidden, owned by the owner.
    BOOL Create(CWnd* owner);

    // Brings every decoder's plan file in line with the monitor plan.
    void RebuildDecoderPlanFiles();
    // Reads the plan files of the decoders at or below the node (creating empty ones).
    void LoadDecoderPlans(CFLXmlNode* node);

    CMyTreeCtrl& Tree() { return tree; }
    CxSkinButton& Button(int index) { return buttons[index]; }
    // The place of a box in client coordinates; box 3's hit place is as wide as its square.
    static RECT BoxRect(int box);
    std::string PlanFilePath(const CFLDevice& decoder) const;

    int decoderCount = 0;
    int decoderIds[kTvWallMaxDecoders] = {};
    int decoderWindows[kTvWallMaxDecoders] = {};
    std::map<int, std::wstring> decoderNames;
    int currentPage = 0;
    int selectedBox = 0;
    int selectedWindow = 1;
    bool layoutChanged = false;

    // Asks for the selected decoder's state at the next tick of the state timer, which runs only
    // while a read is owed and a decoder is selected.
    void RequestState();
    bool StateRequested() const { return stateRequested; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg void OnCloseButton();
    afx_msg void OnTaskEditor();
    afx_msg void OnPlanEditor();
    afx_msg void OnAlarmRelate();
    afx_msg void OnStartPlan();
    afx_msg void OnStopPlan();
    afx_msg void OnPausePlan();
    afx_msg void OnStartManual();
    afx_msg void OnStopManual();
    afx_msg void OnStartAlarm();
    afx_msg void OnStopAlarm();
    afx_msg void OnPage(UINT id);
    afx_msg void OnSplit(UINT id);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg LRESULT OnDeviceStateText(WPARAM deviceId, LPARAM);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

public:
    void OnSplitWindows(int windows);
    void OnPageChosen(int page);
    void PollDecoderState();
    void ApplyAlarmMode();

private:
    void FillTree();
    // The decoder of the selected box, or null when the organisation does not hold it.
    CFLDevice* SelectedDecoder();
    bool IsCommandable(const CFLDevice& decoder) const;
    void SendToDecoder(const CFLDevice& decoder, const char* text);
    int QueryState(const CFLDevice& decoder, tagVmsDecoderState& state);
    void SendControl(const CFLDevice& decoder, int command, const char* user = "", const char* password = "",
                     const char* address = "", int port = 0, const char* kind = "", int windowIndex = 0,
                     int channel = 0);
    void RewritePlanFile(const CFLDevice& decoder);
    void UpdateStateTimer();
    void SetButtonsFromState(int state);
    void ShowButton(int index, bool show);
    void SetAlarmSwitch(bool on);
    void DrawDecoderBox(CDC& dc, int windows, int box, int left, int top, int right);
    void UpdatePageButtons();

    ITvWallHost& host;
    bool stateRequested = false;
    bool stateTimerRunning = false;
    CMyTreeCtrl tree;
    CTreeFillWhenShown treeFill;
    CxSkinButton buttons[kTvButtonCount];
};
