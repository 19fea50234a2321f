#pragma once
// A simulated site for one test: a private copy of the demonstration "admin" folder with a still
// Simulator.ini, the platform clock in virtual mode, and the library's events collected.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "corvex/Corvex.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCommand.h"
#include "setvane/AdminStore.h"
#include "win/Time.h"

class SiteFixture {
public:
    explicit SiteFixture(const std::string& simulatorIni = "[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n")
    {
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        folder = std::filesystem::temp_directory_path() /
                 ("corvex-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char* name : {"Site.xml", "Users.xml"})
            std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name);
        std::ofstream(folder / "Simulator.ini") << simulatorIni;
        store.Load(folder.string());
        corvex = CreateCorvex();
        corvex->SetEventCallback(&SiteFixture::OnEvent, this);
        corvex->SetAdminDataPath(folder.string().c_str());
        SetLogCallbackFunc(&SiteFixture::OnLog, this);
    }

    ~SiteFixture()
    {
        SetLogCallbackFunc(nullptr, nullptr);
        DeleteCorvex(corvex);
        FreeUntakenParts();
        std::filesystem::remove_all(folder);
        PlatformClock::SetReal();
    }

    // Hands over the user's devices as the program does at login, then posts request 101.
    void Login(const std::string& user, const std::string& password, int programResult = 0)
    {
        if (const setvane::UserInfo* info = store.FindUser(user)) {
            std::vector<const setvane::DeviceInfo*> devices = store.DevicesOf(*info);
            for (std::size_t i = 0; i < devices.size(); ++i) {
                AdminDeviceRecord record;
                setvane::FillDeviceRecord(*devices[i], record);
                corvex->SetDeviceEntry(reinterpret_cast<const BYTE*>(&record) + 4504, static_cast<int>(i),
                                       static_cast<int>(devices.size()) - 1, 0, 0);
            }
        }
        LogicCommand request = Command(101);
        request.channel = programResult;
        std::memcpy(request.secondText, user.c_str(), user.size());
        std::memcpy(request.secondText + user.size() + 1, password.c_str(), password.size());
        corvex->PostCommand(&request);
    }

    bool LoginAndConnect(const std::string& user = "admin", const std::string& password = "admin")
    {
        Login(user, password);
        return PlatformClock::AdvanceUntil([&] { return Count(403) > 0; }, 10, 5000);
    }

    static LogicCommand Command(int code)
    {
        LogicCommand record;
        std::memset(&record, 0, sizeof record);
        record.code = code;
        return record;
    }

    static LogicCommand VideoCommand(int code, int windowId, const char* device, int channel, int stream = 0)
    {
        LogicCommand record = Command(code);
        record.kind = 1;
        record.value = windowId;
        record.channel = channel;
        record.wide32 = stream;
        std::strncpy(record.deviceId, device, sizeof record.deviceId - 1);
        return record;
    }

    // Arms (enable 1) or disarms one alarm code of one source, as the alarm engine asks it.
    int Arm(const char* source, int channel, int code, int target, int enable = 1)
    {
        AlarmArmRequest request{};
        std::strncpy(request.sourceId, source, sizeof request.sourceId - 1);
        request.channel = channel;
        request.alarmCode = code;
        request.target = target;
        request.enable = static_cast<std::uint8_t>(enable);
        return corvex->SetAlarmArming(&request, 1);
    }

    // Lets the library's thread deliver everything it has been given so far.
    void Settle() { PlatformClock::RunFor(20, 10); }

    std::vector<LogicCommand> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    std::vector<std::string> Logs()
    {
        std::lock_guard<std::mutex> guard(lock);
        return logs;
    }
    // The events so far, which leave the record.
    std::vector<LogicCommand> TakeEvents()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<LogicCommand> taken;
        taken.swap(events);
        return taken;
    }
    // The library ended and made anew on the same site folder, as at the program's next start.
    void Restart()
    {
        DeleteCorvex(corvex);
        FreeUntakenParts();
        ClearEvents();
        corvex = CreateCorvex();
        corvex->SetEventCallback(&SiteFixture::OnEvent, this);
        corvex->SetAdminDataPath(folder.string().c_str());
    }

    void ClearEvents()
    {
        std::lock_guard<std::mutex> guard(lock);
        events.clear();
        logs.clear();
    }
    int Count(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](const LogicCommand& e) { return e.code == code; }));
    }
    // The last event of a code; code 0 when there is none.
    LogicCommand Last(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == code)
                return *it;
        return Command(0);
    }
    bool WaitFor(int code, int count = 1)
    {
        return PlatformClock::AdvanceUntil([&] { return Count(code) >= count; }, 10, 10000);
    }
    bool WaitForLogs(std::size_t count)
    {
        return PlatformClock::AdvanceUntil([&] { return Logs().size() >= count; }, 10, 5000);
    }

    ICorvex* corvex = nullptr;
    setvane::AdminStore store;
    std::filesystem::path folder;

private:
    // What the tests left of the library's blocks, cleared or taken events too, freed as the
    // program's dispatcher would.
    void FreeUntakenParts()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (std::int32_t& part : libraryBlocks)
            if (void* block = TakeHeapPart(part))
                DeleteMemory(block);
    }
    static int OnEvent(LogicCommand* record, void* user)
    {
        auto* self = static_cast<SiteFixture*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(*record);
        if (CarriesLibraryBlock(record->code) && record->part1 != 0)
            self->libraryBlocks.push_back(record->part1);
        return 0;
    }
    static void OnLog(void* user, const char* text, void*)
    {
        auto* self = static_cast<SiteFixture*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->logs.push_back(text);
    }

    static inline int counter = 0;
    std::mutex lock;
    std::vector<LogicCommand> events;  // guarded by lock
    std::vector<std::string> logs;     // guarded by lock
    std::vector<std::int32_t> libraryBlocks;  // guarded by lock
};
