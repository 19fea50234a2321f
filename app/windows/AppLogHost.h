#pragma once
// What the operation log asks of the program: its translator, login, flags, database, log-text
// queue, organisation and video grids, all taken from the application object and its context.

#include "users/LogHost.h"

#include <string>

class CVelaVideoMonitorApp;

class CAppLogHost : public ILogHost {
public:
    explicit CAppLogHost(CVelaVideoMonitorApp& app) : app(app) {}

    std::wstring TranslateText(const wchar_t* key) override;
    int GetLanguageId() override;
    std::wstring IDmsAlarmName(int code) override;
    COrganizationCache* Organization() override;
    int GridWindowIndex(LogVideoGrid grid, int windowId) override;
    void GetUserAndServer(std::wstring& server, std::wstring& user) override;
    std::wstring ProgramFolder() override;
    bool IsLoggedIn() override;
    bool IsOrganizationReady() override;
    bool IsClosing() override;
    bool TakeRestart() override;
    bool IsLockCodeConfirmed() override;
    int LogCount() override;
    VELA_SQLITE_HANDLE Database() override;
    void ForgetDatabase() override;
    void ClearDatabaseNotice() override;
    bool DatabaseNoticeArrived() override;
    void TellLogStoreFailing(const std::wstring& text) override;
    void StoreWaitingRecords(bool last) override;
    bool RecordsWaiting() override;
    std::vector<std::string> TakeLogTexts(std::size_t limit) override;
    void StartOwnProgram() override;
    CImageList* DeviceIcons() override;
    void HidePopupWindows() override;

private:
    CVelaVideoMonitorApp& app;
};
