/*
 * Stands in for the running program behind ILocalSetHost. Queries are answered from public fields
 * that a test sets beforehand, and commands append one line of text each to a shared list, so both
 * the arguments and the order of a save's calls can be compared. The constructor prepares the
 * folder and default settings, but the database stays closed until OpenDatabase() is called.
 */
#pragma once
// The application as the local settings dialog sees it, for tests: the values in a temporary
// program folder with its own local database, and a record of every call a save makes on the
// running program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ovssqlite/OVSSQLite.h"
#include "users/LocalSetHost.h"
#include "win/Utf.h"

class LocalSetTestHost : public ILocalSetHost {
public:
    // Points the profile folder of the whole process at this host, so with two hosts alive the
    // later one receives the profile files.
    LocalSetTestHost()
    {
        // Process id and counter together keep hosts apart, within one run and between runs going
        // on at the same time.
        static int serial = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("localset-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "config");
        // The start-up switch writes "ssconfig.ini" into the profile folder.
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        // No record is passed, so the settings start from the defaults for this folder.
        LoadLocalConfig(Folder(), nullptr, settings);
    }
    // The database file lies in the folder, so it is closed before the folder is removed. A test
    // that disconnects by itself must set the handle to null.
    ~LocalSetTestHost()
    {
        if (database != nullptr)
            vela_SQLite_DisConnect(database);
        std::filesystem::remove_all(folder);
    }

    // The table is created only if the connection succeeded. Calling this again after a disconnect
    // opens the same file.
    bool OpenDatabase()
    {
        vela_SQLite_Initialize();
        return vela_SQLite_Connect((folder / "VSoft_Sqlite.db").c_str(), &database) == 0 &&
               vela_SQLite_CreateTab(database) == 0;
    }
    // Ends with a slash, so a name can be appended directly, as in Folder() + L"Record".
    CString Folder() const { return CString(Utf8ToWide(folder.string() + "/").c_str()); }

    // Returns the key itself, so tests compare messages with their untranslated text.
    std::wstring TranslateText(const wchar_t* key) override { return key; }
    int GetLanguageId() override { return languageId; }
    LocalSettings& Settings() override { return settings; }
    std::wstring ProgramFolder() override { return Folder().GetString(); }
    std::wstring ExecutableName() override { return L"OVS200"; }
    VELA_SQLITE_HANDLE Database() override { return database; }
    int MonitorCount() override { return monitorCount; }
    std::vector<LocalSetTask> MonitorTasks() override { return tasks; }
    // The ports are filled in even when the result is false.
    bool ListSerialPorts(std::vector<int>& found) override
    {
        found = ports;
        return hasPortObject;
    }
    int GetTransportMode() override { return transportNow; }
    // Only recorded: the mode reported by GetTransportMode() stays as it was.
    void SetTransportMode(int mode) override { calls.push_back("transport " + std::to_string(mode)); }
    void SendIntervalAndBound(int interval, int bound) override
    {
        calls.push_back("418 " + std::to_string(interval) + " " + std::to_string(bound));
    }
    void StartBootWarden(const wchar_t* parameter) override { calls.push_back("BootWarden " + WideToUtf8(parameter)); }
    void ShowMapDeviceNames(int show) override { calls.push_back("names " + std::to_string(show)); }
    void SetMapFullShow(int value) override { calls.push_back("full " + std::to_string(value)); }
    void ArrangeStateIcons(const int (&switches)[5]) override
    {
        std::string text = "state";
        for (int value : switches)
            text += " " + std::to_string(value);
        calls.push_back(text);
    }
    // Colours are padded to six digits with red last, so RGB(10, 20, 30) is recorded as 1e140a.
    void ApplyOsdStyle(int size, int position, int enable, COLORREF background, COLORREF text) override
    {
        char line[96];
        std::snprintf(line, sizeof line, "osd %d %d %d %06x %06x", size, position, enable,
                      static_cast<unsigned>(background), static_cast<unsigned>(text));
        calls.push_back(line);
    }
    void OpenBoardPort(int port, int baud, int parity, int byteSize, int stopBits) override
    {
        calls.push_back("board " + std::to_string(port) + " " + std::to_string(baud) + " " + std::to_string(parity) +
                        " " + std::to_string(byteSize) + " " + std::to_string(stopBits));
    }

    // Matches the complete text, arguments included.
    bool Called(const std::string& call) const
    {
        for (const std::string& made : calls)
            if (made == call)
                return true;
        return false;
    }
    bool CalledStartingWith(const std::string& prefix) const
    {
        for (const std::string& made : calls)
            if (made.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::filesystem::path folder;
    LocalSettings settings;
    VELA_SQLITE_HANDLE database = nullptr;
    int languageId = 2;
    int monitorCount = 1;
    std::vector<LocalSetTask> tasks;
    bool hasPortObject = true;
    std::vector<int> ports = {1, 2};
    int transportNow = 2;
    // Grows over the host's lifetime; a test that looks at a single save clears it first.
    std::vector<std::string> calls;
};
