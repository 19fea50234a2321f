#pragma once
// The relation editor (dialog 114): one row per relation of an alarm source and alarm type with
// its linkage switches, worked on a copy of the engine's relation list that Save hands back
// whole. New relations come from the device tree ("Add" with the alarm-type chooser, or the iDms
// kind chooser for iDms channels) and from the alarm centre, which asks for the relation of an
// alarm with EditChannelRelate and EditIdmsRelate. Created hidden once; closing only hides it.

#include <map>
#include <vector>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "alarm/engine/dialogs/AlarmOutConfig.h"
#include "alarm/engine/dialogs/AlarmRelateChannelDlg.h"
#include "alarm/engine/dialogs/ConfigiDmsDlg.h"
#include "alarm/engine/dialogs/ReSelectTypeDlg.h"
#include "alarm/engine/dialogs/RelateChannelDlg.h"
#include "devices/MyTreeCtrl.h"
#include "devices/TreeFillWhenShown.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

class CFLXmlNode;

// Relation source kinds.
enum RelateSourceKind : int {
    RELATE_SOURCE_DEVICE = 1,
    RELATE_SOURCE_CAMERA = 2,
    RELATE_SOURCE_CHANNEL = 3,
    RELATE_SOURCE_INPUT = 4,
    RELATE_SOURCE_HOST_CHANNEL = 5,
    RELATE_SOURCE_HOST = 6,
    RELATE_SOURCE_IDMS = 7,
    RELATE_SOURCE_IDMS_CHANNEL = 8,
};

// The used flags of an iDms channel: flag 0 for type 5, flag i for type i + 6.
constexpr int kIdmsUsedFlagCount = 26;

class CRelateAlarmDlg : public CDialog {
public:
    CRelateAlarmDlg();
    ~CRelateAlarmDlg() override;

    BOOL Create(CWnd* parent, IAlarmConfigHost* host);

    // What the alarm menu does: hides the other pop-ups, reloads the relations, fills the list,
    // places the window over the alarm centre and shows it.
    void OpenEditor();
    void LoadRelates();
    void FillRelateList();
    // False when the source is not in the organisation: no row, the relation unchanged.
    bool AddRelateRow(int row, tagAlarmRelate& relate, bool select);
    void SaveRelates();
    void CloseEditor();

    // Creation.
    bool FindFreeAlarmTypes(const char* sourceId, int object, int kind, int used[kUsedFlagCount]) const;
    bool FindFreeIdmsAlarmTypes(const char* idmsId, int channel, char used[kIdmsUsedFlagCount]) const;
    int FindRelateId(const char* sourceId, int object, int kind, int alarmType) const;
    void CreateRelates(int kind, const char* sourceId, int object);
    void CreateIdmsRelates(const char* idmsId, int channel, const char* choices, int count);
    bool CreateIdmsChannelRelate(const char* idmsId, int channel, int alarmType);
    void EditChannelRelate(const char* sourceId, int object, int kind, int alarmCode);
    void EditIdmsRelate(int channel, int idmsCode, const char* idmsId);

    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnSave();
    afx_msg void OnSaveAndClose();
    afx_msg void OnExit();

    const std::map<int, tagAlarmRelate>& Relates() const { return relateMap; }
    std::map<int, tagAlarmRelate>& Relates() { return relateMap; }
    // An edit of the list or of a part editor that a save has not taken yet.
    bool ChangePending() const;
    // The relation ids of the selected rows.
    std::vector<int> SelectedRelateIds();

    CMyTreeCtrl tree;
    CProcessListCtrl list;
    CReSelectTypeDlg typeChooser;
    CConfigiDmsDlg idmsChooser;
    CRelateChannelDlg cameraEditor;
    CAlarmOutConfig outputEditor;
    CAlarmRelateChannelDlg channelPicker;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTreeClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg LRESULT OnCheckChanged(WPARAM cell, LPARAM state);
    afx_msg LRESULT OnButtonCell(WPARAM cell, LPARAM);
    afx_msg LRESULT OnPartChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnTypesChosen(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void MarkChanged();
    void DeselectAllRows();
    void SelectAndScrollTo(int row);
    int RowOfRelate(int id) const;
    void OpenCameraEditor(int row);
    void OpenOutputEditor(int row);
    void MergeCameras();
    void MergeOutputs();
    // The source of a tree node as a relation names it; false for a node that is not a source.
    static bool SourceOfNode(CFLXmlNode* node, int& kind, const char*& sourceId, int& object);
    bool FindSourceNames(int kind, const char* sourceId, int object, tagAlarmRelate& relate) const;
    bool MakeRelate(int kind, const char* sourceId, int object, int alarmType);
    void ShowIdmsChooser(const char* idmsId, int channel);

    IAlarmConfigHost* host = nullptr;
    CTreeFillWhenShown treeFill;
    std::map<int, tagAlarmRelate> relateMap;
    int currentRow = -1;
    int currentPart = -1;
    int changeMark = 0;
};
