#pragma once
// The message window (CSystemTextInfoDlg), made hidden by the main working dialog and kept in the
// context's slot: this holder owns it and is its host over the context it is given.

#include "alarm/centre/SystemTextInfoDlg.h"

#include <memory>

class CCoreContext;

class CSystemTextWindow : public ISystemTextHost {
public:
    explicit CSystemTextWindow(CCoreContext& context);
    ~CSystemTextWindow() override;
    CSystemTextWindow(const CSystemTextWindow&) = delete;
    CSystemTextWindow& operator=(const CSystemTextWindow&) = delete;

    // Registers the template and makes the window, without parent and hidden; false when the
    // window could not be made.
    bool Create();
    CSystemTextInfoDlg& Window() { return *window; }

    COrganizationCache* OrganizationCache() override;
    CString Translate(const wchar_t* key) override;
    void PostAlarmItem(const tagAlarmCmd& item) override;
    void RegisterSystemTextWindow(CSystemTextInfoDlg* dialog) override;

private:
    CCoreContext& context;
    std::unique_ptr<CSystemTextInfoDlg> window;
};
