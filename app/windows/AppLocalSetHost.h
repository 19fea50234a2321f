#pragma once
// What the local settings, rights, unlock, password and update dialogs ask of the program: its
// translator, the application's local configuration values, rights buffer and database, the login
// and its password, the lock flags, the monitors, the user's tasks, the serial keyboard, the two
// libraries and the windows a save applies the settings to.

#include "users/LocalSetHost.h"
#include "users/LockHost.h"
#include "users/RightsHost.h"
#include "users/SoftUpdataDlg.h"

class CVelaVideoMonitorApp;

class CAppLocalSetHost : public ILocalSetHost, public IRightsHost, public ILockHost, public ISoftUpdateHost {
public:
    explicit CAppLocalSetHost(CVelaVideoMonitorApp& app) : app(app) {}

    std::wstring TranslateText(const wchar_t* key) override;
    int GetLanguageId() override;
    LocalSettings& Settings() override;
    std::wstring ProgramFolder() override;
    std::wstring ExecutableName() override;
    VELA_SQLITE_HANDLE Database() override;
    int MonitorCount() override;
    std::vector<LocalSetTask> MonitorTasks() override;
    bool ListSerialPorts(std::vector<int>& ports) override;
    int GetTransportMode() override;
    void SetTransportMode(int mode) override;
    void SendIntervalAndBound(int interval, int bound) override;
    void StartBootWarden(const wchar_t* parameter) override;
    void ShowMapDeviceNames(int show) override;
    void SetMapFullShow(int value) override;
    void ArrangeStateIcons(const int (&switches)[5]) override;
    void ApplyOsdStyle(int size, int position, int enable, COLORREF background, COLORREF text) override;
    void OpenBoardPort(int port, int baud, int parity, int byteSize, int stopBits) override;
    void GetUserAndServer(std::wstring& server, std::wstring& user) override;
    void ApplyUserRights() override;
    CString& LoginPassword() override;
    bool LockCodeMode() override;
    void SetUnlockWindow(HWND window) override;
    void ScreenUnlocked() override;
    void UnlockCancelled() override;
    int ModifyUserPassword(const char* oldPassword, const char* newPassword) override;
    bool PostLogicCommand(const LogicCommand& command) override;
    void RegisterUpdateDialog(CSoftUpdataDlg* dialog) override;
    void RestartProgram() override;

private:
    // A window of the program's context, while the context and the window exist.
    template <class Dialog>
    Dialog* LiveWindow() const;
    // The context's device-logic library; null without the context or the library.
    ICorvex* Library() const;

    CVelaVideoMonitorApp& app;
};
