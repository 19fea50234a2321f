#pragma once
// The global alarm settings dialog (dialog 113): per alarm type, which linkage actions the engine
// takes (sound with an optional sound file, pop-up video, assistant, recording, outputs, report)
// and for how long. One tab per type edits a working copy of the engine's records; the copy is
// handed back whole on Save. Created hidden once; each opening reloads the copy from the engine
// and leaving only hides the window.

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "alarm/engine/dialogs/AlarmTvWnd.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "skin/SkinButton.h"

// The window-count buttons of the TV-wall page: 1, 4, 9, 16, 25 and 36 windows.
constexpr int kSplitButtonCount = 6;

class CGlobalAlarmDlg : public CDialog, public ITvPictureOwner {
public:
    CGlobalAlarmDlg();
    ~CGlobalAlarmDlg() override;

    // withIdms adds the "iDmsAlarm" tab (the program's iDms switch).
    BOOL Create(CWnd* parent, IAlarmConfigHost* host, bool withIdms = true);

    // Copies the engine's settings in, clears the changed flag, places the window over the alarm
    // centre and shows the current type.
    void Open();
    void ShowAlarmTypeSettings();
    void ResetControls();
    void UpdateControlStates();
    // The controls of the current type as a record.
    tagAlarmGlobal ReadControls();
    // 2 when no record of the type is stored, 0 when the stored one is equal, else 1.
    int CompareWithStored(const tagAlarmGlobal& record) const;
    // ask 1 (tab switch, Save): a changed type's record goes into the copy. ask 0 (leaving): asks
    // whether to save when anything changed.
    void CommitTypeSettings(int ask);
    void SaveToEngine();
    // The engine saved the settings: Save and OK may be used again.
    void OnSettingsSaved();

    // The alarm type of a tab; the last tab is the TV-wall page (-1); any other index gives 3.
    int TypeOfTab(int index) const;

    // The TV-wall page: shows a wall of the picture window's list.
    void SelectTvWall(int wallId);
    void MarkSplitButton(int count) override;
    void ClearSplitButtons() override;
    void RestoreWallLine() override;
    void ConfirmWallLine() override;

    afx_msg void OnSave();
    afx_msg void OnOkButton();
    afx_msg void OnExit();
    afx_msg void OnBrowse();

    const AlarmGlobalList& Settings() const { return settings; }
    int CurrentType() const { return currentType; }
    bool Changed() const { return changed != 0; }

    CTabCtrl typeTabs;
    CComboBox audioSpan;
    CComboBox videoSpan;
    CComboBox assistSpan;
    CComboBox wallCombo;
    CAlarmTvWnd tvPicture;
    CxSkinButton splitButtons[kSplitButtonCount];
    int previousWallIndex = -1;
    int newWallIndex = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnClose();
    afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnSwitchClicked(UINT id);
    afx_msg void OnSpanChanged(UINT id);
    afx_msg void OnWallChanged();
    afx_msg void OnSplitButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    struct Block;
    static const Block* Blocks();
    void ShowTvWallPage(bool show);
    void ShowBlock(const Block& block, bool on, const tagAlarmAction& action);
    void SelectSpan(CComboBox& combo, int data);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    int Ask(const CString& text);
    tagAlarmGlobal* StoredRecord(int type);
    const tagAlarmGlobal* StoredRecord(int type) const;
    void StoreRecord(const tagAlarmGlobal& record);
    bool IsEdited(const tagAlarmGlobal& record, int compared) const;

    IAlarmConfigHost* host = nullptr;
    bool idmsTab = true;
    AlarmGlobalList settings;
    int currentType = -1;
    int changed = 0;
};
