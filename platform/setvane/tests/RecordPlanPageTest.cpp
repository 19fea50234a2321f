// The record-plan pages of Vela_Config_Show, driven as a user would, and their plan files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "setvane/RecordPlans.h"
#include "setvane/Setvane.h"
#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Time.h"

namespace {

using vela::automation::Session;

// Global because the callback below is a plain function and is registered with a null user
// pointer; SetUp empties it so that notices don't carry over between tests.
std::vector<int> planNotices;

void OnPlanNotice(VELA_CONFIG_HANDLE, int type, const void*, int, void*) { planNotices.push_back(type); }

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the line ends as they are on disk, which the byte-for-byte comparisons
    // rely on. A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecordPlanFiles, TheShippedPlansReadAndPrintBackInTheReadersOrder)
{
    for (bool alarm : {false, true}) {
        const std::string file = std::string(VELA_SOURCE_DIR) + (alarm ? "/dist/admin/xml/AlarmRecordPlan.xml"
                                                                       : "/dist/admin/xml/RecordPlan.xml");
        setvane::RecordPlans plans;
        ASSERT_TRUE(setvane::LoadRecordPlans(file, alarm, plans));
        EXPECT_EQ(plans.periods.size(), alarm ? 7u : 42u);
        // Loading and printing must reproduce the file exactly, so a change to the printer's
        // spacing or order has to go together with the shipped files.
        EXPECT_EQ(setvane::PrintRecordPlans(plans), ReadFile(file)) << "the shipped files are the printer's own";
    }
    // A missing file counts as a plan with no periods, not as a failure.
    setvane::RecordPlans none;
    EXPECT_TRUE(setvane::LoadRecordPlans("/nonexistent/RecordPlan.xml", false, none));
    EXPECT_TRUE(none.periods.empty());
}

TEST(RecordPlanFiles, APeriodTakesTheFirstFreeSlotOfItsDayAndMustFitInTheDay)
{
    setvane::RecordPlans plans;
    setvane::RecordPlanPeriod period;
    period.device = 1001;
    period.channel = 2;
    period.day = 3;
    period.startHour = 8;
    period.endHour = 9;
    // The same period is added each time, so duplicates and overlaps are accepted; only the number
    // of slots in the day limits them.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(plans.Add(period));
    EXPECT_FALSE(plans.Add(period)) << "six periods a day";
    plans.Remove(2);
    ASSERT_TRUE(plans.Add(period));
    // The new period goes to the end of the vector but takes the freed index 2, so position and
    // index need not agree.
    EXPECT_EQ(plans.periods.back().index, 2);

    // Day 4 is still empty, so the refusals below come from the times and not from a full day.
    period.day = 4;
    period.startHour = 22;
    period.endHour = 6;
    EXPECT_FALSE(plans.Add(period)) << "over midnight";
    // 22 to 24 no longer runs backwards but is still refused: hour 24 is out of range, and a day
    // ends at 23:59.
    period.endHour = 24;
    EXPECT_FALSE(plans.Add(period));
    period.startHour = 8;
    period.endHour = 8;
    EXPECT_TRUE(plans.Add(period)) << "one minute";
}

// Gives each test an open configuration handle on its own temporary copy of the shipped plan
// files, so that pages can write without touching the source tree. A failed ASSERT in SetUp skips
// the test body, but TearDown still runs.
class RecordPlanPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(0, 1000);
        planNotices.clear();
        std::filesystem::create_directories(xml);
        for (const char* name : {"RecordPlan.xml", "AlarmRecordPlan.xml"})
            std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/xml/" + name, xml / name);
        ASSERT_EQ(Vela_Config_Open(&handle), 0);
        ASSERT_EQ(Vela_Config_SetPath(handle, folder.Path().c_str()), 0);
        Vela_Config_SetMsgCallback(handle, &OnPlanNotice, nullptr);
        // Refusals appear as message boxes; they are answered with OK and can be read back through
        // ui.MessageBoxes().
        ui.AnswerMessageBoxes(IDOK);
    }
    void TearDown() override
    {
        Vela_Config_Close(handle);
        // Handles what closing left in the message queue while the clock is still virtual; only
        // then does real time return.
        ui.Pump();
        PlatformClock::SetReal();
    }

    // Types one period into the page and presses the add button. It leaves the alarm type field,
    // 1104, alone, so a test that needs it must set it first. The ASSERT on the day only leaves
    // this helper, and the calling test goes on.
    void Fill(HWND page, const wchar_t* device, const wchar_t* channel, const wchar_t* day, const wchar_t* start,
              const wchar_t* end)
    {
        vela::automation::SetEditText(ui, ui.Control(page, 1102), device);
        vela::automation::SetEditText(ui, ui.Control(page, 1103), channel);
        ASSERT_TRUE(vela::automation::ChooseComboItem(ui, ui.Control(page, 1105), day));
        vela::automation::SetEditText(ui, ui.Control(page, 1106), start);
        vela::automation::SetEditText(ui, ui.Control(page, 1107), end);
        vela::automation::PressButton(ui, ui.Control(page, 1108));
        ui.Pump();
    }

    // Must stay declared before xml, whose initialiser reads its path; members are initialised in
    // order of declaration.
    TempAdminFolder folder;
    std::filesystem::path xml = std::filesystem::path(folder.Path()) / "xml";
    VELA_CONFIG_HANDLE handle = nullptr;
    Session ui;
};

TEST_F(RecordPlanPage, ThePageListsEachPeriodAndWritesAddedAndRemovedOnesAtOnce)
{
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_RECORD_PLAN), 0);
    ui.Pump();
    HWND page = ui.WindowWithCaption(L"Record Plan");
    ASSERT_NE(page, nullptr);
    HWND list = ui.Control(page, 1101);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 42);
    EXPECT_EQ(vela::automation::ListCellText(list, 0, 0), L"1001 Lobby DVR");
    EXPECT_EQ(vela::automation::ListCellText(list, 28, 3), L"18:00");
    EXPECT_EQ(vela::automation::ListCellText(list, 29, 4), L"06:59");
    // A picture is written only when this variable names a folder; the checks don't depend on it.
    if (const char* shots = std::getenv("VELA_SCREENSHOTS"))
        ui.Screenshot(page, std::string(shots) + "/record-plan-page.png");

    Fill(page, L"1003", L"1", L"Monday", L"08:00", L"09:30");
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 43);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // Read back from disk while the page is still open, which shows that adding alone writes the
    // file, without a separate save.
    setvane::RecordPlans written;
    ASSERT_TRUE(setvane::LoadRecordPlans((xml / "RecordPlan.xml").string(), false, written));
    ASSERT_EQ(written.periods.size(), 43u);
    // Refers into written, so it must not be used after the second load below refills that object.
    const setvane::RecordPlanPeriod& added = written.periods.back();
    EXPECT_EQ(added.device, 1003);
    EXPECT_EQ(added.day, 1);
    EXPECT_EQ(added.endMinute, 30);
    // Checks the text as well as the parsed values: 08:00 is written as "8" and "0" without
    // padding, and the first Monday period of this device and channel gets index 0.
    EXPECT_NE(ReadFile(xml / "RecordPlan.xml")
                  .find("<RecordTaskInfo DeviceNum=\"1003\" ChannelNum=\"1\">\n    <WeekDayInfo Name=\"Monday\" Day=\"1\">\n"
                        "      <PeriodList Index=\"0\" StartHour=\"8\" StartMinute=\"0\" EndHour=\"9\" EndMinute=\"30\" />"),
              std::string::npos);

    // The remove button acts on the selected row, so the click has to come first.
    ASSERT_TRUE(vela::automation::ClickListCell(ui, list, 0, 0));
    vela::automation::PressButton(ui, ui.Control(page, 1109));
    ui.Pump();
    ASSERT_TRUE(setvane::LoadRecordPlans((xml / "RecordPlan.xml").string(), false, written));
    EXPECT_EQ(written.periods.size(), 42u);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 42);

    // Adding and removing send no notice; exactly one arrives, once the page has closed.
    EXPECT_TRUE(planNotices.empty());
    vela::automation::PressButton(ui, ui.Control(page, IDCANCEL));
    ASSERT_TRUE(ui.PumpUntil([&] { return !IsWindow(page); }, 1000));
    EXPECT_EQ(planNotices, std::vector<int>{VELA_CONFIG_MSG_RECORD_PLAN_DONE});
}

TEST_F(RecordPlanPage, WrongFieldsAreRefusedAndNothingIsWritten)
{
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_RECORD_PLAN), 0);
    ui.Pump();
    HWND page = ui.WindowWithCaption(L"Record Plan");
    ASSERT_NE(page, nullptr);
    const std::string before = ReadFile(xml / "RecordPlan.xml");
    // Each case breaks one thing in an otherwise acceptable entry. Channel 1 of device 1003 is
    // accepted in the test above but channel 2 is not, "8" lacks the minutes, and 22:00 to 06:00
    // has two valid times in the wrong order.
    struct Case {
        const wchar_t *device, *channel, *start, *end, *message;
    } cases[] = {
        {L"9999", L"1", L"08:00", L"09:00", L"No such device!"},
        {L"1003", L"2", L"08:00", L"09:00", L"No such channel!"},
        {L"1001", L"x", L"08:00", L"09:00", L"No such channel!"},
        {L"1001", L"1", L"8", L"09:00", L"Invalid time!"},
        {L"1001", L"1", L"08:00", L"24:00", L"Invalid time!"},
        {L"1001", L"1", L"22:00", L"06:00", L"The end time must not be before the start time!"},
    };
    for (const Case& c : cases) {
        // The boxes pile up over the cases, so each one is measured against the count before it
        // and must add exactly one.
        const std::size_t shown = ui.MessageBoxes().size();
        Fill(page, c.device, c.channel, L"Sunday", c.start, c.end);
        ASSERT_EQ(ui.MessageBoxes().size(), shown + 1) << c.message;
        EXPECT_EQ(ui.MessageBoxes().back().text, c.message);
    }
    EXPECT_EQ(ReadFile(xml / "RecordPlan.xml"), before);
}

TEST_F(RecordPlanPage, TheAlarmPageKeepsPeriodsPerAlarmType)
{
    ASSERT_EQ(Vela_Config_Show(handle, 0, 0, 800, 600, VELA_CONFIG_PAGE_ALARM_RECORD_PLAN), 0);
    ui.Pump();
    HWND page = ui.WindowWithCaption(L"Alarm Record Plan");
    ASSERT_NE(page, nullptr);
    HWND list = ui.Control(page, 1101);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 7);
    EXPECT_EQ(vela::automation::ListCellText(list, 0, 2), L"1");
    // Set before Fill, because Fill presses the add button as its last step.
    vela::automation::SetEditText(ui, ui.Control(page, 1104), L"3");
    // 00:00 to 23:59 is the longest period a day can hold, as 24:00 is refused.
    Fill(page, L"1001", L"4", L"Friday", L"00:00", L"23:59");
    setvane::RecordPlans written;
    ASSERT_TRUE(setvane::LoadRecordPlans((xml / "AlarmRecordPlan.xml").string(), true, written));
    ASSERT_EQ(written.periods.size(), 8u);
    EXPECT_EQ(written.periods.back().alarmType, 3);
    EXPECT_EQ(written.periods.back().channel, 4);
}

}  // namespace
