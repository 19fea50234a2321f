// The administration window of Vela_Config_Show and Vela_Config_RemoteDvr, driven as a user would.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "setvane/Setvane.h"
#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Time.h"

namespace {

using vela::automation::Session;

// The ids name places in the window, not what they hold: 1002 is the main list of whichever page
// is shown (devices, users, map files, decoders), and 1004 is the second list, which has
// departments on the device page and grants on the user page and is hidden on pages with one list.
constexpr int kDeviceList = 1002;
constexpr int kUserList = 1004;
constexpr int kTitle = 1005;

// The callback's results are kept in globals, which outlive a fixture, so SetUp empties them
// before each test.
std::vector<int> notices;                      // message types the library sent, in order
std::vector<AdminDeviceRecord> deviceNotices;  // the records of its type 1 notices
int noticeSizeErrors = 0;
// When set, a device record is answered at once from inside the notice, with this result.
const int* answerAtOnce = nullptr;

// Every notice is logged by type first, so a record of the wrong size still shows in notices, but
// is counted in noticeSizeErrors and not copied.
void OnNotice(VELA_CONFIG_HANDLE handle, int type, const void* data, int size, void*)
{
    notices.push_back(type);
    if (type != VELA_CONFIG_MSG_DEVICE_RECORD)
        return;
    if (data == nullptr || size != static_cast<int>(sizeof(AdminDeviceRecord))) {
        ++noticeSizeErrors;
        return;
    }
    // The record is copied out of the notice, so the tests can read it after the callback has
    // returned.
    AdminDeviceRecord record;
    std::memcpy(&record, data, sizeof record);
    deviceNotices.push_back(record);
    // The record is already stored in deviceNotices, so the result written here changes only the
    // reply and the stored one stays as the library sent it. SetInfo is thereby called while the
    // library is still inside its own notice.
    if (answerAtOnce != nullptr) {
        record.login.loginResult = *answerAtOnce;
        Vela_Config_SetInfo(handle, 1, &record, sizeof record);
    }
}

const wchar_t* Bracketed(const wchar_t* key)
{
    // Static, so the pointer stays good after the return; the next call replaces the text, and a
    // caller that needs it longer must copy it.
    static std::wstring text;
    text = L"[" + std::wstring(key) + L"]";
    return text.c_str();
}

class AdminPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(0, 1000);
        notices.clear();
        deviceNotices.clear();
        noticeSizeErrors = 0;
        answerAtOnce = nullptr;
        // One user locked, so that the list shows both states.
        std::ifstream in(folder.File("Users.xml"));
        std::stringstream users;
        users << in.rdbuf();
        std::string text = users.str();
        // Only the first match is changed, and the 9 is the length of level="2" with its quotes.
        // Were the text absent, find would give npos and replace would throw, so a changed store
        // file can't pass unnoticed. The user list test relies on this: operator is the one row
        // with "Yes" for locked.
        text.replace(text.find("level=\"2\""), 9, "level=\"2\" locked=\"1\"");
        // The unnamed stream is closed at the end of this statement, so the whole file is on disk
        // before the library is given the folder.
        std::ofstream(folder.File("Users.xml")) << text;
        ASSERT_EQ(Vela_Config_Open(&handle), 0);
        ASSERT_EQ(Vela_Config_SetPath(handle, folder.Path().c_str()), 0);
        Vela_Config_SetMsgCallback(handle, &OnNotice, nullptr);
    }
    void TearDown() override
    {
        // The handle may be null here: a test that closes it itself sets it so, to keep it from
        // being closed twice.
        Vela_Config_Close(handle);
        ui.Pump();
        PlatformClock::SetReal();
    }

    // Finds the window by its untranslated caption. The two record plan pages and a translated
    // window have other captions, so their tests look the window up themselves.
    HWND Page() { return ui.WindowWithCaption(L"Administration"); }

    // Reads only the first columns cells of a row; with 5, a device row is compared without its
    // login column, which is the sixth.
    std::vector<std::wstring> Row(HWND list, int row, int columns)
    {
        std::vector<std::wstring> cells;
        for (int c = 0; c < columns; ++c)
            cells.push_back(vela::automation::ListCellText(list, row, c));
        return cells;
    }

    // A failed assertion here ends only this helper; the calling test carries on after it.
    void Close(HWND page)
    {
        vela::automation::PressButton(ui, ui.Control(page, IDCANCEL));
        ASSERT_TRUE(ui.PumpUntil([&] { return !IsWindow(page); }, 1000));
    }

    // Members are destroyed in reverse order, so the folder outlasts the session.
    TempAdminFolder folder;
    VELA_CONFIG_HANDLE handle = nullptr;
    Session ui;
};

}  // namespace

TEST_F(AdminPage, ShowOpensOneModelessWindowListingTheDevicesAndUsersUntilItsButtonClosesIt)
{
    ASSERT_EQ(Vela_Config_Show(handle, 100, 50, 800, 600, VELA_CONFIG_PAGE_DEVICE), 0);
    ui.Pump();
    HWND page = Page();
    ASSERT_NE(page, nullptr);
    RECT placed;
    GetWindowRect(page, &placed);
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 50);
    EXPECT_EQ(placed.right - placed.left, 800);
    EXPECT_EQ(placed.bottom - placed.top, 600);

    HWND devices = ui.Control(page, kDeviceList);
    // Rows count from 0: the servers are rows 7 and 8, the alarm host and access control rows 9
    // and 10, after the devices.
    ASSERT_EQ(SendMessageW(devices, LVM_GETITEMCOUNT, 0, 0), 11) << "with the VMS and the CDS server";
    using Cells = std::vector<std::wstring>;
    EXPECT_EQ(Row(devices, 0, 5), (Cells{L"1001", L"Lobby DVR", L"DVR (dahua)", L"192.0.2.11", L"8"}));
    EXPECT_EQ(Row(devices, 2, 5), (Cells{L"1003", L"Gate camera", L"IPC (dahua)", L"192.0.2.21", L"1"}));
    EXPECT_EQ(Row(devices, 7, 5), (Cells{L"5001", L"Video wall server", L"VMS", L"192.0.2.50", L"2"}));
    EXPECT_EQ(Row(devices, 8, 5), (Cells{L"9001", L"Alarm report centre", L"CDS", L"192.0.2.60", L"0"}));
    EXPECT_EQ(Row(devices, 9, 5), (Cells{L"H-01", L"Perimeter panel", L"Alarm Host", L"", L"8"}));
    EXPECT_EQ(Row(devices, 10, 5), (Cells{L"IDMS-01", L"Access control", L"iDms (door)", L"", L"4"}));
    EXPECT_EQ(ui.Text(ui.Control(page, kTitle)), L"Device");
    // The departments below, each with its parent.
    HWND second = ui.Control(page, kUserList);
    EXPECT_TRUE(IsWindowVisible(second));
    ASSERT_EQ(SendMessageW(second, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(Row(second, 3, 3), (Cells{L"4", L"Car park", L"Head office"}));

    // Asking again brings the same window to the new place with the page asked for; the program
    // is not held meanwhile.
    ASSERT_EQ(Vela_Config_Show(handle, 10, 20, 800, 600, VELA_CONFIG_PAGE_USER), 0);
    ui.Pump();
    // The same window handle shows that the second call moved the open window and did not make
    // another.
    EXPECT_EQ(Page(), page);
    GetWindowRect(page, &placed);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(ui.Text(ui.Control(page, kTitle)), L"User");
    // The control is the one that listed the devices, now filled with users; second likewise now
    // holds the grants.
    HWND users = ui.Control(page, kDeviceList);
    ASSERT_EQ(SendMessageW(users, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Row(users, 0, 4), (Cells{L"admin", L"Administrator", L"No", L"All"}));
    EXPECT_EQ(Row(users, 1, 4), (Cells{L"operator", L"Operator", L"Yes", L"6"}));
    EXPECT_EQ(Row(users, 2, 4), (Cells{L"system", L"System", L"No", L"All"}));
    // What each user is granted, one row a grant.
    ASSERT_EQ(SendMessageW(second, LVM_GETITEMCOUNT, 0, 0), 7);
    EXPECT_EQ(Row(second, 2, 7), (Cells{L"operator", L"device", L"1003", L"Yes", L"Yes", L"Yes", L"Yes"}));
    EXPECT_EQ(Row(second, 5, 7), (Cells{L"operator", L"host", L"H-01", L"No", L"No", L"No", L"Yes"}));

    Close(page);
    EXPECT_EQ(Page(), nullptr);
    EXPECT_TRUE(notices.empty());
    ASSERT_EQ(Vela_Config_Show(handle, 100, 50, 800, 600, VELA_CONFIG_PAGE_DEVICE), 0) << "opens again";
    ui.Pump();
    EXPECT_NE(Page(), nullptr);
}

TEST_F(AdminPage, ClosingARecordPlanPageTellsTheProgram)
{
    // Each case gives the page, the caption to find it by and the notices its closing must send.
    // The caption doesn't decide the notice: the NVD page has the ordinary one and still sends it.
    struct Case {
        int page;
        const wchar_t* caption;
        std::vector<int> notices;
    } cases[] = {
        {VELA_CONFIG_PAGE_SYSTEM, L"Administration", {}},
        {VELA_CONFIG_PAGE_RECORD_PLAN, L"Record Plan", {VELA_CONFIG_MSG_RECORD_PLAN_DONE}},
        {VELA_CONFIG_PAGE_ALARM_RECORD_PLAN, L"Alarm Record Plan", {VELA_CONFIG_MSG_RECORD_PLAN_DONE}},
        {VELA_CONFIG_PAGE_NVD, L"Administration", {VELA_CONFIG_MSG_RECORD_PLAN_DONE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Each case closes its window and so may leave a notice, which must not count for the
        // next.
        notices.clear();
        ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, c.page), 0);
        ui.Pump();
        EXPECT_TRUE(notices.empty()) << "the program waits while the page is open";
        Close(ui.WindowWithCaption(c.caption));
        EXPECT_EQ(notices, c.notices);
    }
}

TEST_F(AdminPage, TheMapSystemAndDecoderPagesShowWhatTheStoreHoldsForThem)
{
    // The files are made after SetUp gave the library its path, so the map page can list them only
    // if it looks in the folder later than that.
    std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "map");
    // Sizes are shown in KB rounded up: these 1500 bytes are expected as 2 KB, and the 2 bytes of
    // campus.bmp as 1 KB. This file is made first but expected second, so the rows don't follow
    // the order of creation.
    std::ofstream(std::filesystem::path(folder.Path()) / "map" / "map.xml") << std::string(1500, 'x');
    std::ofstream(std::filesystem::path(folder.Path()) / "map" / "campus.bmp") << "BM";
    using Cells = std::vector<std::vector<std::wstring>>;
    struct Case {
        int page;
        const wchar_t* title;
        int columns;
        Cells rows;
    };
    const Case cases[] = {
        {VELA_CONFIG_PAGE_EMAP, L"EMap", 2, {{L"campus.bmp", L"1 KB"}, {L"map.xml", L"2 KB"}}},
        {VELA_CONFIG_PAGE_SYSTEM, L"System", 4, {{L"1", L"192.0.2.50", L"9000", L"0"}}},
        {VELA_CONFIG_PAGE_NVD, L"NVD", 5, {{L"1007", L"Wall decoder", L"192.0.2.31", L"4", L"0"}}},
    };
    // The window is not closed between cases, so each page must also clear what the one before it
    // left in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, c.page), 0);
        ui.Pump();
        HWND page = Page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(ui.Text(ui.Control(page, kTitle)), c.title);
        HWND list = ui.Control(page, kDeviceList);
        // The count is checked before the cells, as the loop below would not notice rows beyond
        // those expected.
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(c.rows.size()));
        for (std::size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(Row(list, static_cast<int>(row), c.columns), c.rows[row]);
        EXPECT_FALSE(IsWindowVisible(ui.Control(page, kUserList))) << "one list on this page";
        // Pictures are taken only when the variable is set, with the page number in the name so
        // that no page overwrites another's.
        if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR"))
            ui.Screenshot(page, std::string(shots) + "/admin-page-" + std::to_string(c.page) + ".png");
    }
}

TEST_F(AdminPage, RemoteConfigurationOpensTheWindowOnThatDevice)
{
    ASSERT_EQ(Vela_Config_RemoteDvr(handle, "1006"), 0);
    ui.Pump();
    HWND devices = ui.Control(Page(), kDeviceList);
    // A start of -1 searches from the first row, and the answer is -1 when no row is selected. The
    // row is then checked by its number cell, so the test doesn't depend on where the device
    // stands in the list.
    int selected = static_cast<int>(SendMessageW(devices, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    EXPECT_EQ(vela::automation::ListCellText(devices, selected, 0), L"1006");
    // An unknown number, a number with a letter after it and an empty text are each refused.
    for (const char* wrong : {"9999", "10x", ""})
        EXPECT_EQ(Vela_Config_RemoteDvr(handle, wrong), -1) << wrong;
    EXPECT_EQ(Vela_Config_RemoteDvr(handle, nullptr), -1);
}

TEST_F(AdminPage, TextsComeFromTheProgramsTranslation)
{
    // Set before the window is first shown, as the caption is translated too; Page() would not
    // find this window.
    Vela_Config_SetCSCharCallback(handle, &Bracketed, nullptr);
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_DEVICE), 0);
    ui.Pump();
    HWND page = ui.WindowWithCaption(L"[Administration]");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ui.Text(ui.Control(page, IDCANCEL)), L"[Close]");
    EXPECT_EQ(ui.Text(ui.Control(page, kTitle)), L"[Device]");
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_USER), 0);
    ui.Pump();
    EXPECT_EQ(vela::automation::ListCellText(ui.Control(page, kDeviceList), 1, 1), L"[Operator]");
}

TEST_F(AdminPage, RequestsThatCannotOpenThePageFail)
{
    VELA_CONFIG_HANDLE unloaded = nullptr;
    // A second handle that is never given a path, so that the fixture's own stays usable for the
    // rest of the test.
    ASSERT_EQ(Vela_Config_Open(&unloaded), 0);
    EXPECT_EQ(Vela_Config_Show(unloaded, 0, 0, 800, 600, 0), -1) << "no store read";
    Vela_Config_Close(unloaded);
    EXPECT_EQ(Vela_Config_Show(unloaded, 0, 0, 800, 600, 0), -1) << "closed handle";
    EXPECT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, 7), -1);
    EXPECT_EQ(Vela_Config_Show(handle, 0, 0, 0, 600, 0), -1);
    // Pumped first, so that a window opened by one of the refused calls would have had its chance
    // to appear.
    ui.Pump();
    EXPECT_EQ(Page(), nullptr);

    // Letting the library go takes its window with it, without a notice.
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_RECORD_PLAN), 0);
    ui.Pump();
    HWND page = ui.WindowWithCaption(L"Record Plan");
    ASSERT_NE(page, nullptr);
    // The record plan page is chosen because closing it by its button does send a notice; here
    // none may come.
    Vela_Config_Close(handle);
    handle = nullptr;
    ui.Pump();
    EXPECT_FALSE(IsWindow(page));
    EXPECT_TRUE(notices.empty());
}

// "Test Login" hands the program the selected device's record; the device's row shows that the
// test waits, then the answer the program gives back, also when the page is shown again.
TEST_F(AdminPage, TestLoginHandsTheProgramTheSelectedDeviceAndShowsItsAnswer)
{
    // A control's id, unrelated to the device numbered 1006 in the store.
    constexpr int kTestLogin = 1006;
    constexpr int kLoginColumn = 5;
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_DEVICE), 0);
    ui.Pump();
    HWND page = Page();
    ASSERT_NE(page, nullptr);
    HWND devices = ui.Control(page, kDeviceList);
    HWND button = ui.Control(page, kTestLogin);
    ASSERT_TRUE(IsWindowVisible(button));
    EXPECT_FALSE(IsWindowEnabled(button)) << "nothing selected";
    ASSERT_TRUE(vela::automation::ClickListCell(ui, devices, 7, 1));
    ASSERT_EQ(vela::automation::ListCellText(devices, 7, 0), L"5001");
    EXPECT_FALSE(IsWindowEnabled(button)) << "a server has no login to test";

    // The gate camera: its record goes to the program and its row waits for the answer.
    ASSERT_TRUE(vela::automation::ClickListCell(ui, devices, 2, 1));
    ASSERT_TRUE(IsWindowEnabled(button));
    vela::automation::PressButton(ui, button);
    ASSERT_EQ(deviceNotices.size(), 1u);
    EXPECT_EQ(noticeSizeErrors, 0);
    // This copy is sent back as the answer, with only its login result changed, so the device
    // numbers in it still lead to the gate camera's row.
    AdminDeviceRecord asked = deviceNotices[0];
    EXPECT_EQ(asked.deviceNumber, 1003);
    EXPECT_STREQ(asked.address, "192.0.2.21");
    EXPECT_EQ(asked.login.deviceNumber, 1003);
    EXPECT_EQ(vela::automation::ListCellText(devices, 2, kLoginColumn), L"Testing");
    EXPECT_EQ(vela::automation::ListCellText(devices, 0, kLoginColumn), L"") << "never tested";

    // Both 0 and 2 are shown as success, while -3 is shown as a failure with its number. The last
    // answer is a success, which the check at the end of the test expects to find kept.
    const struct {
        int result;
        const wchar_t* shown;
    } answers[] = {{0, L"Success"}, {-3, L"Fail (-3)"}, {2, L"Success"}};
    for (const auto& answer : answers) {
        asked.login.loginResult = answer.result;
        ASSERT_EQ(Vela_Config_SetInfo(handle, 1, &asked, sizeof asked), 0);
        ui.Pump();
        EXPECT_EQ(vela::automation::ListCellText(devices, 2, kLoginColumn), answer.shown) << answer.result;
    }

    // A program that answers from inside the notice: the row shows the answer, not the wait.
    const int refused = -7;
    // Points at a local, so it is good only while this test runs; SetUp clears it before the next.
    answerAtOnce = &refused;
    ASSERT_TRUE(vela::automation::ClickListCell(ui, devices, 0, 1));
    vela::automation::PressButton(ui, button);
    ASSERT_EQ(deviceNotices.size(), 2u);
    EXPECT_EQ(deviceNotices[1].deviceNumber, 1001);
    // Were "Testing" written after the notice returned, it would replace the answer that had
    // already come, and the row would wait for good.
    EXPECT_EQ(vela::automation::ListCellText(devices, 0, kLoginColumn), L"Fail (-7)");

    // Another page hides the button; the device page shown again keeps the answers.
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_USER), 0);
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(button));
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_DEVICE), 0);
    ui.Pump();
    EXPECT_TRUE(IsWindowVisible(button));
    // The list has held the users in between, so the answers must be kept apart from its rows and
    // filled in again.
    EXPECT_EQ(vela::automation::ListCellText(devices, 2, kLoginColumn), L"Success");
    EXPECT_EQ(vela::automation::ListCellText(devices, 0, kLoginColumn), L"Fail (-7)");
}
