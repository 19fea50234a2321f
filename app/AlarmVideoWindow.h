#pragma once
// The alarm video pop-up (CAlarmVideoWndDlg), made hidden by the main working dialog and kept in
// the context's slot: this holder owns it and is its host over the context it is given; the
// pop-up's panes open through the context's task runner.

#include "alarm/centre/AlarmVideoWndDlg.h"

#include <memory>

class CCoreContext;

class CAlarmVideoWindow : public IAlarmVideoHost {
public:
    explicit CAlarmVideoWindow(CCoreContext& context);
    ~CAlarmVideoWindow() override;
    CAlarmVideoWindow(const CAlarmVideoWindow&) = delete;
    CAlarmVideoWindow& operator=(const CAlarmVideoWindow&) = delete;

    // Registers the template and makes the window, without parent and hidden, with the skin of the
    // program folder given; false when the window could not be made.
    bool Create(const CString& folder);
    CAlarmVideoWndDlg& Window() { return *window; }

    ICorvex* Corvex() override;
    COrganizationCache* OrganizationCache() override;
    CString Translate(const wchar_t* key) override;
    CString ProgramFolder() override;
    void PostLogicCommand(const LogicCommand& record) override;
    void PostAlarmItem(const tagAlarmCmd& item) override;
    int FindFreeMainWindow() override;
    void ToggleTalkForWindow(int windowId) override;
    void EndMainTalk() override;
    void SelectDeviceRow(const char* deviceId) override;
    CAlarmDlg* AlarmCentre() override;
    void RegisterAlarmVideoWindow(CAlarmVideoWndDlg* dialog) override;

private:
    CCoreContext& context;
    CString programFolder;
    std::unique_ptr<CAlarmVideoWndDlg> window;
};
