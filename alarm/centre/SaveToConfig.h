#pragma once
// The save-alarm-configuration dialog (template 150, "SaveToConfig"): the arming the alarm centre
// shows now, asked of the device logic source by source, saved under the name the operator types
// as a new alarm task. The alarm centre owns the one modeless instance, prepares its task (id and
// proposed name) and shows it; Save checks the name, builds one entry per armed source, hands the
// alarm centre's task map to the engine, has the alarm tree saved and logs the new configuration.

#include "alarm/centre/AlarmCentreHost.h"
#include "alarm/centre/AlarmCentreRecords.h"
#include "alarm/engine/AlarmRecords.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"

#include <functional>
#include <optional>
#include <vector>

class COrganizationCache;

constexpr UINT IDD_SAVE_TO_CONFIG = 150;
constexpr UINT IDC_SAVE_CONFIG_NAME = 1086;
constexpr UINT IDC_SAVE_CONFIG_SAVE = 1087;
constexpr UINT IDC_SAVE_CONFIG_CANCEL = 1088;

// What one source of the alarm centre's list gives the new configuration.
struct tagConfigSourceScan {
    enum Result {
        Entry,    // an armed source: the entry (its id not yet taken)
        Nothing,  // nothing armed, or a channel, input or iDms channel the organisation lacks
        Missing,  // its device, alarm host or iDms is not in the organisation
    } result = Nothing;
    tagAlarmParam entry;
};

// Looks the source up and asks the device logic which of its alarm types are armed now. Without
// a library nothing is armed.
tagConfigSourceScan ScanConfigSource(COrganizationCache& cache, ICorvex* corvex, const tagDeviceInfoList& source);

class CSaveToConfig : public CDialog {
public:
    // sources and taskMap are the alarm centre's: the list it shows, every source of it made, as
    // it is when Save is pressed, and its copy of the tasks.
    CSaveToConfig(IAlarmCentreHost& host, std::function<SourceEntries()> sources, AlarmTaskMap& taskMap);
    ~CSaveToConfig() override;

    // Modeless, from template 150, without a parent.
    BOOL Create();
    // Puts the name into the edit, all of it selected.
    void SetConfigName(const CString& name);
    afx_msg void OnSave();
    afx_msg void OnCancelButton();

    // The task being saved, prepared by the alarm centre.
    tagAlarmTask task;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    DECLARE_MESSAGE_MAP()

private:
    void Warn(const CString& text);
    // The sources' entries, their ids taken; none when the save must stop.
    std::optional<std::vector<tagAlarmParam>> CollectEntries();

    IAlarmCentreHost& host;
    std::function<SourceEntries()> sources;
    AlarmTaskMap& taskMap;
};
