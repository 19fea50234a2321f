// A local recording on the simulated site crosses midnight: the day splitter, over the context's
// organisation cache and device-logic library, moves it into the new day's folder.

#include "ContextLocalRecord.h"
#include "CoreContext.h"

#include "corvex/CorvexSimulator.h"
#include "setvane/AdminStore.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One id serves the live view opened below and the splitter's paneWindowId, so both speak of the
// same pane.
constexpr int kPane = 4242;

// Reads the file path straight from the raw command record, where the text starts at byte 304.
// strnlen stops at 1024 bytes, so a field filled to its end without a terminator is still read
// within bounds.
std::string PathOf(const LogicCommand& record)
{
    const char* text = reinterpret_cast<const char*>(&record) + 304;
    return std::string(text, strnlen(text, 1024));
}

class LocalRecordOnSite : public ::testing::Test {
protected:
    // Order matters here. The clock is set before the context exists, the files are in place
    // before their folder is handed over, the event callback is set before the login so that no
    // answer is missed, and the devices are entered before the login command goes out.
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        // Tuesday 14 November 2023, 23:59:00.
        PlatformClock::SetVirtual(1700006340000LL, 5000);
        // The process id keeps test processes running side by side out of each other's folder.
        // Removing it first clears what an earlier run with the same id left.
        folder = std::filesystem::temp_directory_path() / ("localrecord-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        // Only the old day's folder is made. The test later checks that 20231115 has appeared, so
        // it must not exist beforehand.
        std::filesystem::create_directories(folder / "Record" / "admin" / "20231114");
        for (const char* name : {"Site.xml", "Users.xml"})
            std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name);
        std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nFrameRate=10\nLoginDelay=100\nConnectDelay=200\n";

        context = std::make_unique<CCoreContext>();
        ASSERT_NE(context->Corvex(), nullptr);
        context->Corvex()->SetEventCallback(&LocalRecordOnSite::OnEvent, this);
        context->Corvex()->SetAdminDataPath(folder.string().c_str());
        setvane::AdminStore store;
        store.Load(folder.string());
        std::vector<const setvane::DeviceInfo*> devices = store.DevicesOf(*store.FindUser("admin"));
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // Each entry gets a pointer to the part of the record that starts at byte 4504, then
            // its own index and the last index: three devices go in as 0, 1 and 2, each with last
            // index 2.
            AdminDeviceRecord record;
            setvane::FillDeviceRecord(*devices[i], record);
            context->Corvex()->SetDeviceEntry(reinterpret_cast<const BYTE*>(&record) + 4504, static_cast<int>(i),
                                              static_cast<int>(devices.size()) - 1, 0, 0);
        }
        LogicCommand login{};
        login.code = 101;
        // One field carries two texts. The first fills bytes 0 to 4, the zeroed byte 5 ends it,
        // and the second starts at byte 6.
        std::memcpy(login.secondText, "admin", 5);
        std::memcpy(login.secondText + 6, "admin", 5);
        context->Corvex()->PostCommand(&login);
        // The organisation cache is rebuilt only after one 103 and at least three 403 events have
        // come in.
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(103) > 0 && Count(403) >= 3; }, 10, 5000));
        context->OrganizationCache().Rebuild();
    }

    // The splitter goes first, because it works through the host and the host through the context.
    void TearDown() override
    {
        splitter.reset();
        PlatformClock::SetReal();
        context.reset();
        std::filesystem::remove_all(folder);
    }

    // The library knows only a plain function, so the fixture travels as the user pointer. The
    // record is copied, which lets the tests read it after the call has returned.
    static int OnEvent(LogicCommand* record, void* user)
    {
        auto* self = static_cast<LocalRecordOnSite*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(*record);
        return 0;
    }
    // Takes the lock on each call, so it can serve as a waiting condition while events still
    // arrive.
    int Count(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        int count = 0;
        for (const LogicCommand& e : events)
            count += e.code == code;
        return count;
    }
    // Returns copies in order of arrival: of the 206 events, index 0 is the operator's start and
    // index 1 the splitter's restart.
    std::vector<LogicCommand> Events(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<LogicCommand> found;
        for (const LogicCommand& e : events)
            if (e.code == code)
                found.push_back(e);
        return found;
    }

    std::filesystem::path folder;
    std::unique_ptr<CCoreContext> context;
    std::unique_ptr<ContextLocalRecordHost> host;
    std::unique_ptr<LocalRecordSplitter> splitter;
    std::mutex lock;
    std::vector<LogicCommand> events;  // guarded by lock
};

TEST_F(LocalRecordOnSite, ARecordingThatCrossesMidnightContinuesInTheNewDaysFolder)
{
    LogicCommand open{};
    open.code = 201;
    open.kind = 1;
    open.value = kPane;
    open.channel = 1;
    std::strcpy(open.deviceId, "1001");
    context->PostLogicCommand(open);
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(201) > 0; }, 10, 5000));

    // The operator's start, as the pane's record command makes it.
    const std::string record = (folder / "Record" / "admin").string();
    // The name carries organisation, device and channel, each with its number, and then the time
    // 23:59:00 as 235900. The last separators are backslashes, yet the file must turn up in the
    // real 20231114 folder, as the size check at the end shows.
    const std::string first = record + "\\20231114\\Head office(1)_Lobby DVR(1001)_Reception(1)_235900.dav";
    context->PostLogicCommand(LocalRecordSplitter::BuildLocalRecordCommand(206, 1, 30, "1001", first));
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(206) > 0; }, 10, 5000));
    ASSERT_EQ(Events(206)[0].value, 0);

    host = std::make_unique<ContextLocalRecordHost>(*context);
    splitter = std::make_unique<LocalRecordSplitter>(host.get());
    splitter->SetRecordPath(Utf8ToWide(record));
    // The splitter gets the recording's own day, channel, length and device before Start. With
    // dayTime still on 14 November, midnight is the change of day it has to notice.
    splitter->dayTime = PlatformTime();
    splitter->recordChannel = 1;
    splitter->recordMinutes = 30;
    std::strcpy(splitter->recordDeviceId, "1001");
    splitter->paneWindowId = kPane;
    ASSERT_TRUE(splitter->Start());

    // Midnight is 60 seconds away, so a limit of 120000 leaves room for the split. The second 206
    // event is the restart.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(206) >= 2; }, 500, 120000));
    const std::vector<LogicCommand> stops = Events(207);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].value, 0);
    EXPECT_EQ(PathOf(stops[0]), first) << "the old file is closed";
    const LogicCommand restart = Events(206)[1];
    EXPECT_EQ(restart.value, 0);
    const std::string second = PathOf(restart);
    // The prefix ends after hour and minute, 0000, and leaves the seconds open: the split may come
    // at any moment of the first minute.
    const std::string prefix = record + "\\20231115\\Head office(1)_Lobby DVR(1001)_Reception(1)_0000";
    EXPECT_EQ(second.rfind(prefix, 0), 0u) << second;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Record" / "admin" / "20231115"));

    // Only the name after the last backslash is taken, and the path is built anew with the
    // platform's separators to reach the file on disk.
    const std::filesystem::path newFile = folder / "Record" / "admin" / "20231115" / second.substr(second.rfind('\\') + 1);
    PlatformClock::RunFor(2000, 100);
    EXPECT_GT(std::filesystem::file_size(newFile), 0u) << "the recording goes on in the new file";
    EXPECT_GT(std::filesystem::file_size(folder / "Record" / "admin" / "20231114" /
                                         "Head office(1)_Lobby DVR(1001)_Reception(1)_235900.dav"),
              0u);
    EXPECT_EQ(context->Corvex()->GetRecordState("1001", 1, 1), 2);
}

}  // namespace
