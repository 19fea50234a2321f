#pragma once
// The alarm video pop-up (CAlarmVideoWndDlg), held by the main working dialog and kept in the
// context's slot once its window is made: this holder owns it and is its host over the context it
// is given; the pop-up's panes open through the context's task runner.

#include "alarm/centre/AlarmVideoWndDlg.h"

#include <memory>

class CCoreContext;

class CAlarmVideoWindow : public IAlarmVideoHost {
public:
    ~CAlarmVideoWindow() override;
    CAlarmVideoWindow(const CAlarmVideoWindow&) = delete;
    CAlarmVideoWindow& operator=(const CAlarmVideoWindow&) = delete;

    // The skin is the program folder's given. Nothing is shown in the pop-up until someone asks for
    // it, so its window is made then: without parent and hidden, at the first call; nullptr when it
    // could not be made.
    CAlarmVideoWindow(CCoreContext& context, const CString& folder);
    CAlarmVideoWndDlg* Window();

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
