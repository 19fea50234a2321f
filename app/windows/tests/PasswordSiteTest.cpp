// The password change on the simulated demonstration site: the administration store takes the new
// password, the site answers the program's change request, and the dialog finishes.

#include "CoreContext.h"
#include "EventDispatch.h"
#include "LocalSetWindow.h"
#include "VelaVideoMonitorApp.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "setvane/AdminStore.h"
#include "setvane/Setvane.h"
#include "users/PasswordDlg.h"

#include "LocalSetResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "win/Time.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace vela::automation;

namespace {

// Builds a logged-in operator on a simulated site, with its own copy of the administration files.
// The library's events are only collected by OnEvent; they reach the program when a test calls
// DispatchEvents, so a test can look at the state between the answer's arrival and its handling.
class PasswordOnSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Under the virtual clock the site's delays pass when AdvanceUntil moves the time, not by
        // real waiting.
        PlatformClock::SetVirtual(1700000000000LL, 5000);
        // The process id keeps test processes running side by side apart; remove_all clears what
        // an earlier process with the same id left.
        folder = std::filesystem::temp_directory_path() / ("password-site-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The test works on copies because the password change is written to the store.
        for (const char* name : {"Site.xml", "Users.xml"})
            std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name);
        std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n";

        context = std::make_unique<CCoreContext>();
        ASSERT_NE(context->Corvex(), nullptr);
        app.coreContext = context.get();
        // The callback is set before any command is posted, so no answer is missed. The fixture
        // passes itself as the user pointer.
        context->Corvex()->SetEventCallback(&PasswordOnSite::OnEvent, this);
        context->Corvex()->SetAdminDataPath(folder.string().c_str());
        VELA_CONFIG_HANDLE opened = nullptr;
        ASSERT_EQ(Vela_Config_Open(&opened), 0);
        context->SetSetvaneHandle(opened);
        ASSERT_EQ(Vela_Config_SetPath(context->SetvaneHandle(), folder.string().c_str()), 0);

        // The operator logs in, as the login dialog does it: the store first, then the site.
        BYTE* records = nullptr;
        int count = 0, level = 0;
        // The record buffer comes from the library and goes back through Vela_Config_FreeBuffer
        // with its count; only the level is kept.
        ASSERT_EQ(Vela_Config_SetLoginUser(context->SetvaneHandle(), "operator", &records, &count, &level), 0);
        Vela_Config_FreeBuffer(context->SetvaneHandle(), records, count);
        setvane::AdminStore store;
        store.Load(folder.string());
        std::vector<const setvane::DeviceInfo*> devices = store.DevicesOf(*store.FindUser("operator"));
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // Each call passes the device's index and the last index: three devices give (0, 2),
            // (1, 2) and (2, 2).
            AdminDeviceRecord record;
            setvane::FillDeviceRecord(*devices[i], record);
            context->Corvex()->SetDeviceEntry(reinterpret_cast<const BYTE*>(&record) + 4504, static_cast<int>(i),
                                              static_cast<int>(devices.size()) - 1, 0, 0);
        }
        // Zeroing the command ends both texts: the first fills bytes 0 to 7 of secondText, byte 8
        // stays zero, and the second starts at byte 9.
        LogicCommand login{};
        login.code = LOGIC_CMD_LOGIN;
        std::memcpy(login.secondText, "operator", 8);
        std::memcpy(login.secondText + 9, "operator", 8);
        context->Corvex()->PostCommand(&login);
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(403) > 0; }, 10, 5000));
        app.loginPassword = L"operator";
        app.settings.userLevel = level;
        app.settings.configPath = CString(folder.wstring().c_str()) + L"/VSoft_Config.ini";
        ui.AnswerMessageBoxes(IDOK);
    }

    // The program's plain pointer is cleared before the context it points to is destroyed. The
    // blocks are freed last and without the lock, which relies on no event arriving once the
    // context is gone.
    void TearDown() override
    {
        PlatformClock::SetReal();
        app.coreContext = nullptr;
        context.reset();
        // The library's blocks of events no dispatch handed on, as the dispatcher frees them.
        for (std::int32_t& part : libraryBlocks)
            if (void* block = TakeHeapPart(part))
                DeleteMemory(block);
        std::filesystem::remove_all(folder);
    }

    // Stores a copy of the record. The block's part is also noted in a list of its own, because
    // DispatchEvents empties events while TearDown still has to look at every block.
    static int OnEvent(LogicCommand* record, void* user)
    {
        auto* self = static_cast<PasswordOnSite*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(*record);
        if (CarriesLibraryBlock(record->code) && record->part1 != 0)
            self->libraryBlocks.push_back(record->part1);
        return 0;
    }
    // Counts only events not yet dispatched, since DispatchEvents takes them out of the list.
    int Count(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        int count = 0;
        for (const LogicCommand& event : events)
            count += event.code == code ? 1 : 0;
        return count;
    }
    // Hands the site's events to the program's dispatcher, as the event window does.
    void DispatchEvents()
    {
        // The events are swapped out and dispatched without the lock: a handler that makes the
        // library call OnEvent on this thread would otherwise block on the mutex. Events arriving
        // meanwhile wait for the next call.
        std::vector<LogicCommand> taken;
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(events);
        }
        for (LogicCommand& event : taken)
            DispatchLogicEvent(event);
        ui.Pump();
    }
    // Opens a configuration handle of its own on the folder, so the result comes from the stored
    // files and not from the dialog's handle. It is 0 for the right password and -9 for the old
    // one after the change.
    int CheckUser(const char* password)
    {
        VELA_CONFIG_HANDLE other = nullptr;
        Vela_Config_Open(&other);
        Vela_Config_SetPath(other, folder.string().c_str());
        const int result = Vela_Config_IsCheckUser(other, "operator", password);
        Vela_Config_Close(other);
        return result;
    }

    std::filesystem::path folder;
    std::unique_ptr<CCoreContext> context;
    CVelaVideoMonitorApp app;
    Session ui;
    std::mutex lock;
    std::vector<LogicCommand> events;
    std::vector<std::int32_t> libraryBlocks;
};

}  // namespace

TEST_F(PasswordOnSite, TheChangeCompletesAndTheNewPasswordLogsIn)
{
    OpenPasswordDialog();
    ASSERT_NE(context->GetWindow<CPasswordDlg>(), nullptr);
    HWND dialog = context->GetWindow<CPasswordDlg>()->GetSafeHwnd();
    HWND ok = GetDlgItem(dialog, IDC_PASSWORD_OK);
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_OLD), L"operator");
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_NEW), L"night-shift");
    SetEditText(ui, GetDlgItem(dialog, IDC_PASSWORD_COPY), L"night-shift");
    PressButton(ui, ok);
    ui.Pump();
    EXPECT_FALSE(IsWindowEnabled(ok)) << "OK waits for the site's answer";

    // This waits only until the answer is recorded; the dialog learns of it in DispatchEvents.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(LOGIC_CMD_CHANGE_PASSWORD) > 0; }, 10, 5000))
        << "the site answers the change";
    DispatchEvents();
    EXPECT_TRUE(IsWindowEnabled(ok));
    // The dialog is hidden, not destroyed: its OK button still exists and is enabled again.
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(app.loginPassword, L"night-shift");
    EXPECT_EQ(CheckUser("night-shift"), 0);
    EXPECT_EQ(CheckUser("operator"), -9);
}
