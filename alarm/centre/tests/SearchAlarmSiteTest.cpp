// The alarm-log search page on the simulated demonstration site, beside the alarm centre that
// writes the day's alarm log: the site's gate camera alarms, the log and the centre's open records
// found by a search of today on "Head office", and their linked camera played from the alarm time.
#include "AlarmCentreSite.h"
#include "FakeSearchAlarmHost.h"
#include "alarm/centre/SearchAlarmDlg.h"
#include "win/Sync.h"

namespace {

class SearchAlarmSite : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::remove_all(programFolder / "Interface");
        std::filesystem::create_directory_symlink(std::string(VELA_PROGRAM_DIR) + "/Interface",
                                                  programFolder / "Interface");
        search.programFolder = host.programFolder;
        search.cache = &cache;
        search.login = host.login;
        search.centre = [this] { return std::make_shared<CAlarmCentreSnapshot>(dialog->logBook.PendingLogRecords()); };
        page = std::make_unique<CSearchAlarmDlg>(search);
        ASSERT_TRUE(page->Create(&owner.window));
        page->MoveWindow(0, 0, 1024, 734);
        page->ShowWindow(SW_SHOW);
        page->FillUserList();
        page->SendMessage(WM_SEARCH_ALARM_DEVICE_LIST_CHANGED, 0, 0);
        ui.Pump();
    }
    void TearDown() override
    {
        page.reset();
        AlarmCentreSite::TearDown();
    }

    HTREEITEM RootItem(const wchar_t* text)
    {
        for (HTREEITEM item = page->tree.GetRootItem(); item != nullptr; item = page->tree.GetNextSiblingItem(item))
            if (page->tree.GetItemText(item) == text)
                return item;
        return nullptr;
    }

    void SearchAndWait()
    {
        ui.Click(ui.Control(page->GetSafeHwnd(), IDC_SEARCH_ALARM_SEARCH));
        ui.Pump();
        if (HANDLE worker = page->Worker())
            ::WaitForSingleObject(worker, INFINITE);
        ui.Pump();
    }

    // A motion alarm of the gate camera, started and ended.
    std::int64_t GateMotion(bool end)
    {
        const std::int64_t at = PlatformTime();
        EXPECT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
        Dispatch();
        if (end) {
            PlatformClock::Advance(3000);
            EXPECT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0), 0);
            Dispatch();
        }
        return at;
    }

    FakeSearchAlarmHost search;
    PageOwner owner{1024, 734};
    std::unique_ptr<CSearchAlarmDlg> page;
};

TEST_F(SearchAlarmSite, TodayOnHeadOfficeListsTheLoggedAndTheOpenAlarmsAndPlaysTheirCamera)
{
    Open();
    const std::int64_t first = GateMotion(true);
    std::vector<tagAlarmLogRecord> open;
    dialog->GetPendingLogRecords("1003", 0, 3, open);
    ASSERT_EQ(open.size(), 1u);
    dialog->LogAlarmEvent(2, "1003", 0, 3, PlatformTime(), 0, open[0].appearTime);  // confirmed: written
    PlatformClock::Advance(60000);
    GateMotion(false);            // still open in the alarm centre
    dialog->ShowWindow(SW_HIDE);  // the operator goes over to the playback module
    ui.Pump();

    HTREEITEM office = RootItem(L"Head office");
    ASSERT_NE(office, nullptr);
    page->tree.SelectItem(office);
    SearchAndWait();
    ASSERT_EQ(page->resultList.GetItemCount(), 1) << std::wstring(page->ResultText().GetString());
    EXPECT_EQ(page->resultList.GetItemText(0, 1),
              CString(L"Alarm(Motion Detect)! Device: Gate camera, Channel: Gate camera"));
    EXPECT_EQ(page->resultList.GetItemText(0, 2), CString(L"NoConfirm"));

    page->skin.statusCombo.SetCurSel(1);  // "AlarmOK": the confirmed alarm of the day's log
    SearchAndWait();
    ASSERT_EQ(page->resultList.GetItemCount(), 1) << std::wstring(page->ResultText().GetString());
    EXPECT_EQ(page->resultList.GetItemText(0, 2), CString(L"AlarmConfirm"));
    EXPECT_EQ(page->resultMap.begin()->second.appearTime, first);
    ASSERT_EQ(page->resultMap.begin()->second.cameras.size(), 2u)
        << "the gate relation links the back door and the gate";

    page->SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 3), 0);
    ASSERT_TRUE(page->linkDialog.IsWindowVisible());
    page->linkDialog.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(1, 4), 0);  // "LocalFile": nothing
    EXPECT_TRUE(search.played.empty());
    page->linkDialog.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(1, 3), 0);
    ASSERT_EQ(search.played.size(), 1u);
    EXPECT_EQ(search.played[0].key, L"1003");
    EXPECT_EQ(search.played[0].deviceFlag, 1) << "an IP camera plays as the device itself";
    EXPECT_EQ(search.played[0].time, first);
}

}  // namespace
