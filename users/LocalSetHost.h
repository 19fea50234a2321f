#pragma once
// What the local settings dialog needs of the application, handed in when the application makes
// the dialog: the translator, the local configuration values it edits, the things it lists (monitors,
// the user's tasks, serial ports) and the parts of the running program a save reaches. The dialog
// never reaches the application any other way.

#include "ovssqlite/OVSSQLite.h"
#include "users/LocalConfig.h"
#include "win/Types.h"

#include <string>
#include <vector>

struct LocalSetTask {
    int id = 0;
    CString name;
};

class ILocalSetHost {
public:
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // 1..10.
    virtual int GetLanguageId() = 0;

    // The application's local configuration values, read when the dialog fills its pages and
    // updated by a save.
    virtual LocalSettings& Settings() = 0;
    // The program folder, ending with a separator.
    virtual std::wstring ProgramFolder() = 0;
    // The running executable's file name, without its folder.
    virtual std::wstring ExecutableName() = 0;
    // The local database (null when there is none).
    virtual VELA_SQLITE_HANDLE Database() = 0;

    virtual int MonitorCount() = 0;
    // The tasks of the user's monitor plan, in plan order.
    virtual std::vector<LocalSetTask> MonitorTasks() = 0;
    // The serial keyboard's port object lists the machine's ports by number; false when the
    // keyboard has no port object.
    virtual bool ListSerialPorts(std::vector<int>& ports) = 0;

    // The device-logic library's stream transport, -1 when the library is not loaded.
    virtual int GetTransportMode() = 0;
    virtual void SetTransportMode(int mode) = 0;
    // Sends the device time check's interval and bound to the device-logic library.
    virtual void SendIntervalAndBound(int interval, int bound) = 0;
    // Starts the start-up service program with "-i" or "-u"; nothing waits for it.
    virtual void StartBootWarden(const wchar_t* parameter) = 0;
    // The electronic map's control, when the map window exists.
    virtual void ShowMapDeviceNames(int show) = 0;
    virtual void SetMapFullShow(int value) = 0;
    // The device status panel's icon rows: record, detect, cover, loss, external.
    virtual void ArrangeStateIcons(const int (&switches)[5]) = 0;
    // The video grids' on-screen display.
    virtual void ApplyOsdStyle(int size, int position, int enable, COLORREF background, COLORREF text) = 0;
    // Reopens the serial keyboard's port with new line settings.
    virtual void OpenBoardPort(int port, int baud, int parity, int byteSize, int stopBits) = 0;

protected:
    ~ILocalSetHost() = default;
};
