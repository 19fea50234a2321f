#pragma once
// The PTZ panel (dialog 160): steers the camera of the main view's selected pane. Eight pan and
// tilt buttons, zoom, focus and iris, a speed slider, the grid's on-picture ("Simulate") and
// rectangle ("Sit") modes, and a lower area of three groups: presets, tours and the auxiliary
// outputs. It has two complete skins, the docked one of the right column's "PTZ Control" page
// (mode 0) and the floating one of the full-screen layout (mode 1). It follows the main view:
// every change of the selected pane, its streams or the device state re-reads the pane's modes,
// the channel's tour, presets and cruises. Presets and cruises are kept per channel in the "Ptz"
// folder; tours run per channel on window timers of the panel whose ids are the channel keys.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "devices/PtzButton.h"
#include "devices/PtzHost.h"
#include "devices/PtzRecords.h"
#include "mfc/AfxWin.h"
#include "model/LockSection.h"
#include "model/XMLCruiseConfig.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/SkinSlider.h"
#include "skin/StaticEx.h"

class CSetPreset;
class CCuriseDlg;

// What the panel tells the cruise editor while it shows a channel's cruises.
class ICruiseEditor {
public:
    virtual HWND EditorWindow() = 0;
    virtual void ClearCruiseNames() = 0;
    virtual void InsertCruiseName(const CString& name) = 0;
    virtual void FillCruiseNames() = 0;
    virtual void FillPresetChoices() = 0;
    virtual void SelectFirstCruise() = 0;
    virtual void RegisterStayEditor() = 0;
    virtual void OnCruiseSaved() = 0;
    virtual void OnCruiseSaveFailed() = 0;

protected:
    ~ICruiseEditor() = default;
};

// One skin of the panel: its INI file places the upper controls.
class CPTZControlBackBmp : public CLoadBmp {
public:
    void CreateControls() override;
    // Shows or hides every control of the skin.
    void ShowControls(BOOL show);
    // The 14 press-and-hold buttons with the codes they send, in table order.
    struct HoldButton {
        CPtzButton* button;
        int code;
    };
    std::array<HoldButton, 14> HoldButtons();

    CxSkinButton simulate, sit;
    CPtzButton up, left, down, right, leftUp, leftDown, rightDown, rightUp;
    CPtzButton addZoom, reduceZoom, addFocus, reduceFocus, addIris, reduceIris;
    CStaticEx speedText, zoomText, focusText, irisText;
    CSkinSlider speed;
    CxSkinButton presetGroup, tourGroup, auxGroup;
    CxSkinButton switchButton;
    CStaticEx title;
};

class CPTZControlDlg : public CDialog, public IPtzButtonOwner {
public:
    static constexpr int kSpeedMin = 1;
    static constexpr int kSpeedMax = 8;
    static constexpr int kSpeedDefault = 5;
    static constexpr COLORREF kGroupTextColor = RGB(0, 146, 249);

    CPTZControlDlg();
    ~CPTZControlDlg() override;

    // Creates the hidden panel as a child of the main view.
    BOOL Create(IPtzHost* host, CWnd* parent);
    // Takes the host and the parent without making the window: until MakeWindow, the panel follows
    // the main view in its state alone (the selected channel, its presets and cruises, the modes,
    // the skin) and answers for its speed.
    void Prepare(IPtzHost* host, CWnd* parent);
    // Makes the hidden window once, showing the state kept so far. False when it cannot be made.
    bool MakeWindow();
    IPtzHost* Host() { return host; }

    // Skins and layout.
    void SetSkinMode(int mode);
    int SkinMode() const { return skinMode; }
    void LayoutButtons();
    void ShowButtonGroup();
    void OnGroupButton(UINT id);
    int Group() const { return group; }

    // Commands to the selected pane's channel.
    void ToggleSimulateMode();
    void TogglePositionMode();
    void SetSelectedPanePositionMode(int on);
    void SendPtzMove(int value, int code) override;
    void SendLensCommand(int code, int direction, int speed) override;
    void SendPtzPosition(int x, int y, int zoom);
    void SendSwitchOutput(UINT id);
    int PtzSpeed() override;

    // The selected pane.
    BOOL IsWindowStreamActive(int windowId);
    BOOL IsSelectedWindowStreamActive();
    BOOL SelectedPaneHasStream();
    BOOL GetSelectedChannel(std::string& deviceId, int& channel);
    int ChannelKeyOfSelectedPane();
    // -11 without a grid, -22 without a current pane, -10 when the selected pane has no stream.
    int GetSelectedChannelKey();

    // Presets.
    void SetPresetList(const tagPresetEntry* records, unsigned char count);
    // A camera's own preset list (event 604) for the channel it names: merged into that channel's
    // preset file (the camera's names win, presets it does not list stay), which the panel reads
    // whenever the channel is selected, and shown at once when the channel is the selected one. A
    // failed list changes no file and shows an empty list.
    void TakeCameraPresets(const std::string& deviceId, int channel, const tagPresetEntry* records, unsigned char count,
                           bool success);
    void StorePresetEntry(tagPresetEntry entry);
    void RemovePresetEntry(tagPresetEntry entry);
    BOOL SavePresetFile(const char* deviceId, int channel);
    void LoadPresetFile();
    void FillPresetLists();
    void AddPendingPresetToCombo();
    void ReplacePendingPresetInCombo();
    void RemovePendingPresetFromCombo();
    void OnPresetCommandDone(int operation);
    void OnPresetCommandFailed();
    void OnMoveToPreset();
    void CallSelectedPreset(int operation);
    BOOL ParsePresetComboText(int& number, CString& name);
    void OnPresetSettings();
    const std::map<int, tagPresetEntry>& Presets() const { return presets; }

    // Cruises and tours.
    void StoreCruiseConfig(const char* text, int key);
    XMLCruiseConfig* GetSelectedCruiseConfig();
    int RemoveSelectedCruiseConfig();
    void RefreshCruiseCombo();
    void LoadCruiseFile();
    void SaveCruiseFile();
    void OnCruiseSettings();
    void OnTourButton();
    void OnCruiseSelChange();
    void StartTour();
    void StopTour(int key);
    void RunTourStep(int key, XMLPrePoint* point);
    void SendTourPresetCall(int key, int number, const CString& name);
    void StartStopTour(int tourNumber, int stop);
    bool IsTourRunning(int key);
    // The id of the cruise the key's tour runs; -1 when none runs.
    int RunningCruiseId(int key);
    int TourRunningFlag() const { return tourRunning; }

    // Following the main view.
    void RefreshForSelectedWindow();
    void OnSelectedWindowChanged(int stopOldTour);
    void OnDeviceStateChanged();
    void OnWindowClosed(int windowId);
    void OnSelectedWindowClosed();
    void OnAllWindowsClosed();
    void OnChannelClosed(const char* deviceId, int channel);
    void ClearWindowPtzModes();
    void RefreshForWindow(int pane, int key);
    void ResetForNoChannel();
    void SwitchPaneModesOff(int pane);
    void ClearButtonLooks();
    void RedrawModeButtons();
    int CurrentChannelKey() const { return currentKey; }
    int EnabledFlag() const { return enabled; }
    int SimulateFlag() const { return simulate; }
    int PositionFlag() const { return position; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CPTZControlBackBmp skinA;  // mode 0, docked
    CPTZControlBackBmp skinB;  // mode 1, floating
    // The lower area, from the compiled-in table: rows 0..12 buttons, 13 and 14 the combos.
    CxSkinButton moveTo, presetSet, tourButton, cruiseSet;
    CxSkinButton lightOn, lightOff, aux1On, aux1Off, aux2On, aux2Off;
    CxSkinButton autoTour, lineScan, designScan;
    CSkinCbx presetCombo, cruiseCombo;
    std::unique_ptr<CSetPreset> presetDlg;
    // The cruise editor.
    std::unique_ptr<CCuriseDlg> cruiseEditor;
    ICruiseEditor* cruiseDlg = nullptr;
    // The preset operation CSetPreset sent: 0 none, 1 add, 2 overwrite, 3 delete.
    int pendingOperation = 0;
    CLockSection presetLock;
    CLockSection cruiseLock;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT controlType);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnMove(int x, int y);
    afx_msg LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSimulateButton();
    afx_msg void OnSitButton();
    afx_msg void OnSwitchButton();
    afx_msg void OnGroupCommand(UINT id);
    afx_msg void OnOutputCommand(UINT id);
    afx_msg void OnCruiseSelChangeCommand();
    DECLARE_MESSAGE_MAP()

private:
    struct Tour {
        XMLCruise* cruise = nullptr;
        // The presets the channel listed when the tour started: other points are skipped.
        std::set<int> presets;
    };

    void CreateTableControls();
    void SetTourCaption(bool stop);
    void ShowTourStateOfKey(int key);
    void SetModeLooks(CxSkinButton CPTZControlBackBmp::*button, int on);
    // Whether every look the reset for no channel sets is already so, the key being the selected pane's.
    bool ShowsNoChannel(int key);
    void ApplyEnabledFlag();
    static CString ChosenText(CSkinCbx& combo);
    static void ChooseAgain(CSkinCbx& combo, const CString& text);
    void ClearPresetRows();
    void HidePresetDialog();
    CString PtzPath(const std::string& deviceId, int channel, const wchar_t* extension);
    // The tour's next point whose preset was listed; null when none is.
    XMLPrePoint* NextListedPoint(Tour& tour, XMLPrePoint* from);
    void KillTour(int key);
    CString Text(const wchar_t* key);

    IPtzHost* host = nullptr;
    CWnd* parentWindow = nullptr;
    std::map<int, XMLCruiseConfig*> cruises;
    std::map<int, tagPresetEntry> presets;
    std::map<int, Tour> tours;
    int currentKey = -1;
    int enabled = 0;
    int simulate = 0;
    int tourRunning = 0;
    // The tour button says "Start": asked at every device event, where translating the word again
    // looked up the language file each time.
    bool tourCaptionStarts = false;
    int position = 0;
    int group = 0;
    int skinMode = 0;
    CLockSection trackingLock;
    HBRUSH comboBrush = nullptr;
};

// Routes the PTZ events of the device-logic library to the panel (none: nothing): 603 the answer
// to a preset request, 604 the selected channel's preset list, 605 a channel's cruise document,
// 606 the answer to a cruise save. The caller frees the lists afterwards.
void DispatchPtzEvent(CPTZControlDlg* panel, const LogicCommand& record);
