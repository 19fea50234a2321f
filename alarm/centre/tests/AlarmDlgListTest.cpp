#include "AlarmCentreSite.h"

#include "alarm/centre/SendCDSDlg.h"
#include "corvex/CorvexSimulator.h"
#include "model/TNLAlarm.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The alarm list's header sorting, its menu and the confirmations of the whole list, on the site.
class AlarmList : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        host.forwardToCorvex = true;
        Open();
    }

    // An alarm as the library reports it, received now.
    void Receive(const char* id, int type, int channel)
    {
        LogicCommand record = SiteFixture::Command(801);
        record.value = type;
        record.channel = 1;
        record.wide32 = channel;
        record.wide40 = 1;
        std::strncpy(record.deviceId, id, sizeof record.deviceId - 1);
        DispatchAlarmCentreEvent(dialog.get(), record, PlatformTime());
        ui.Pump();
    }

    // The rows from the top as "device/alarm type".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (int row = 0; row < dialog->alarmList.GetItemCount(); ++row) {
            const tagAlarmInfo& entry = dialog->alarms.at(static_cast<int>(dialog->alarmList.GetItemData(row)));
            out.push_back(std::string(FieldText(entry.devid)) + "/" + std::to_string(entry.alarmtype));
        }
        return out;
    }

    void ClickHeader(int column)
    {
        CHeaderCtrl* header = dialog->alarmList.GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        RECT rect{};
        ASSERT_TRUE(header->GetItemRect(column, &rect));
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(header->GetSafeHwnd(), &point);
        PlatformClock::Advance(600);  // no double click
        ui.Click(point);
        ui.Pump();
    }

    HMENU RightClickMenu(POINT point, UINT command = 0)
    {
        PlatformClock::Advance(600);
        HMENU shown = nullptr;
        const int watcher = ui.WhenWindowOpens(L"", [&](HWND window) {
            if (window != ui.OpenPopupMenu())
                return;
            shown = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
            if (command == 0 || !ui.ChooseMenuCommand(command))
                ui.DismissMenu();
        });
        ui.RightClick(point);
        ui.Pump();
        ui.RemoveWatcher(watcher);
        return shown;
    }

    POINT RowPoint(int row)
    {
        CRect rect;
        dialog->alarmList.GetItemRect(row, &rect, LVIR_BOUNDS);
        POINT point{rect.left + 60, rect.CenterPoint().y};
        dialog->alarmList.ClientToScreen(&point);
        return point;
    }

    std::vector<CorvexAlarmCentreDelivery> Journal()
    {
        site.Settle();
        std::vector<CorvexAlarmCentreDelivery> out;
        auto delivery = std::make_unique<CorvexAlarmCentreDelivery>();
        for (int i = 0; CorvexGetAlarmCentreDelivery(site.corvex, i, delivery.get()) == 0; ++i)
            out.push_back(*delivery);
        return out;
    }
};

// Gate motion first, then the lobby's video loss, then the east camera's motion, five seconds apart.
TEST_F(AlarmList, HeaderClicksSortByTimeAndKindEachTheOtherWayRound)
{
    Receive("1003", 3, 0);
    PlatformClock::Advance(5000);
    Receive("1001", 1, 0);
    PlatformClock::Advance(5000);
    Receive("1005", 3, 0);
    dialog->FilterAlarmList(0);
    ASSERT_EQ(Rows().size(), 3u);
    const std::vector<std::string> earliestFirst = {"1003/3", "1001/1", "1005/3"};
    const std::vector<std::string> latestFirst = {"1005/3", "1001/1", "1003/3"};

    const struct {
        int column;
        std::vector<std::string> rows;
    } clicks[] = {
        {2, earliestFirst},
        {2, latestFirst},
        {2, earliestFirst},
        // By kind: motion before video loss, then the other way round; equal kinds keep their age.
        {4, {"1003/3", "1005/3", "1001/1"}},
        {4, {"1001/1", "1005/3", "1003/3"}},
    };
    for (const auto& click : clicks) {
        ClickHeader(click.column);
        EXPECT_EQ(Rows(), click.rows) << "column " << click.column;
    }
    const std::vector<std::string> before = Rows();
    ClickHeader(0);
    ClickHeader(1);
    EXPECT_EQ(Rows(), before) << "\"NO.\" and \"flag\" do not sort";

    // A filter rebuilds the list in arrival order and starts the time column over.
    dialog->FilterAlarmList(0);
    ClickHeader(2);
    EXPECT_EQ(Rows(), earliestFirst);
    if (std::getenv("VELA_SCREENSHOT_DIR") != nullptr) {
        ClickHeader(4);
        Shot("alarm-list-sorted-by-kind.png");
    }
}

TEST_F(AlarmList, TheMenuOfARowConfirmsItAndBelowTheRowsNoMenuOpens)
{
    Receive("1003", 3, 0);
    PlatformClock::Advance(5000);
    Receive("1001", 1, 0);
    dialog->FilterAlarmList(0);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 2);

    CRect client;
    dialog->alarmList.GetClientRect(&client);
    POINT below{client.left + 60, client.bottom - 5};
    dialog->alarmList.ClientToScreen(&below);
    EXPECT_EQ(RightClickMenu(below, 10014), nullptr);
    EXPECT_EQ(dialog->alarms.size(), 2u);

    // The menu confirms the selected row: the right click selects it first.
    const int top = static_cast<int>(dialog->alarmList.GetItemData(0));
    HMENU menu = RightClickMenu(RowPoint(0), 10014);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(dialog->alarms.count(top), 0u);
    EXPECT_EQ(dialog->alarms.size(), 1u);
    EXPECT_EQ(dialog->alarmList.GetItemCount(), 1);
    bool logged = false;
    for (const LogicCommand& record : host.posted)
        logged = logged || record.code == LOGIC_CMD_LOG_ALARM_CONFIRM;
    EXPECT_TRUE(logged);
}

// "AllAlarmOK" under a kind confirms that kind's rows only, ends the engine's jobs of the kind and
// verifies to every CDS server; under "RelateInfo" each linked alarm ends its own linkage.
TEST_F(AlarmList, AllAlarmOkConfirmsWhatTheFilterShows)
{
    ASSERT_EQ(site.Arm("1003", 0, 3, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    Dispatch();
    Receive("1001", 1, 0);
    ASSERT_EQ(dialog->alarms.size(), 2u);
    ASSERT_FALSE(engine.Jobs().empty());
    const std::size_t reports = Journal().size();

    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1174));  // "Detect"
    ui.Pump();
    ASSERT_EQ(dialog->alarmFilter, 3);
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1166));  // "AllAlarmOK"
    ui.Pump();
    Dispatch();
    ASSERT_EQ(dialog->alarms.size(), 1u);
    EXPECT_EQ(dialog->alarms.begin()->second.alarmtype, 1) << "the video loss is not shown under Detect";
    EXPECT_TRUE(engine.Jobs().empty()) << "the motion's jobs end";
    std::vector<CorvexAlarmCentreDelivery> journal = Journal();
    ASSERT_EQ(journal.size(), reports + 1);
    EXPECT_EQ(journal.back().code, 805);
    EXPECT_EQ(std::string(journal.back().server), "9001");
    EXPECT_EQ(CorvexGetAlarmState(site.corvex, "1003", 0, 3, 1) & 4, 4) << "the library was told";

    // Under "RelateInfo" the linked alarm verifies itself and asks the engine to confirm it.
    PlatformClock::Advance(5000);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 0), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1003", 3, 0, 1), 0);
    Dispatch();
    ASSERT_EQ(dialog->alarmFilter, 7);
    const std::size_t before = Journal().size();
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1166));
    ui.Pump();
    const std::vector<tagAlarmCmd> items = engine.PendingAlarmItems();
    ASSERT_FALSE(items.empty());
    EXPECT_STREQ(items.back().firstText, "1003");
    Dispatch();
    // The gate camera's motion records: that job is kept for the recording it started, and no
    // longer links the alarm; every other job ends.
    for (const tagAlarmJob& job : engine.Jobs())
        EXPECT_TRUE(job.kind == ALARM_JOB_RECORD && job.lingering) << "job kind " << job.kind;
    journal = Journal();
    ASSERT_EQ(journal.size(), before + 1);
    EXPECT_EQ(journal.back().code, 805);
    ASSERT_EQ(dialog->alarms.size(), 1u) << "the unlinked video loss stays";
    EXPECT_EQ(dialog->alarms.begin()->second.alarmtype, 1);
}

}  // namespace

namespace {

// "SendCDS" lists the site's one CDS server, ticked it takes the selected alarm's report.
TEST_F(AlarmList, SendCdsForwardsTheSelectedAlarmToTheTickedServer)
{
    Receive("1003", 3, 0);
    dialog->FilterAlarmList(0);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1);
    dialog->alarmList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    const std::size_t before = Journal().size();

    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(4711, BN_CLICKED), 0);
    ui.Pump();
    ASSERT_NE(dialog->sendCdsDlg, nullptr);
    CSendCDSDlg& sender = *dialog->sendCdsDlg;
    ASSERT_TRUE(sender.IsWindowVisible());
    ASSERT_EQ(sender.boxes.size(), 1u);
    CButton& box = *sender.boxes.begin()->second;
    EXPECT_EQ(sender.boxes.begin()->first, 9001);
    CString caption;
    box.GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"Alarm report centre"));
    EXPECT_TRUE(box.IsWindowEnabled()) << "the server is on line";
    ui.Click(box.GetSafeHwnd());
    ui.Pump();
    ASSERT_EQ(box.GetCheck(), BST_CHECKED);
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"))
        ui.Screenshot(sender.GetSafeHwnd(), std::string(folder) + "/alarm-send-cds-dialog.png");

    ui.Click(ui.Control(sender.GetSafeHwnd(), IDC_SEND_CDS_SEND));
    ui.Pump();
    EXPECT_FALSE(sender.IsWindowVisible());
    const std::vector<CorvexAlarmCentreDelivery> journal = Journal();
    ASSERT_EQ(journal.size(), before + 1);
    EXPECT_EQ(journal.back().code, 804);
    EXPECT_EQ(std::string(journal.back().server), "9001");
    CTNLAlarm report;
    ASSERT_TRUE(report.ParseXml(journal.back().text));
    EXPECT_EQ(std::string(report.deviceId), "1003");
    EXPECT_EQ(report.alarmType, 3);
}

// The alarm video window confirms an alarm of the alarm centre by its source, type and time: the
// log and the library hear of it whether or not the list's filter shows its row.
TEST_F(AlarmList, ConfirmMatchingAlarmLogsAndConfirmsAnAlarmTheFilterHides)
{
    const struct {
        const char* name;
        const char* device;
        UINT tab;
        int rowsBefore;
        int rowsAfter;
    } cases[] = {
        {"shown under \"AllInfo\"", "1004", 1173, 2, 1},
        {"hidden under \"Loss\"", "1005", 1175, 0, 0},
    };
    for (const char* device : {"1004", "1005"}) {
        ASSERT_EQ(site.Arm(device, 0, 3, 1), 0);
        ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, device, 3, 0, 1), 0);
    }
    Dispatch();
    ASSERT_EQ(dialog->alarms.size(), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.Click(ui.Control(dialog->GetSafeHwnd(), c.tab));
        ui.Pump();
        ASSERT_EQ(dialog->alarmList.GetItemCount(), c.rowsBefore);
        const tagAlarmInfo* entry = nullptr;
        for (const auto& [key, candidate] : dialog->alarms)
            if (FieldText(candidate.devid) == c.device)
                entry = &candidate;
        ASSERT_NE(entry, nullptr);
        const std::string timeText(FieldText(entry->timeansi));
        const std::size_t posted = host.posted.size();
        dialog->ConfirmMatchingAlarm(c.device, 0, 3, timeText.c_str(), 1);
        EXPECT_EQ(dialog->alarmList.GetItemCount(), c.rowsAfter);
        for (const auto& [key, left] : dialog->alarms)
            EXPECT_NE(FieldText(left.devid), c.device);
        int logged = 0;
        for (std::size_t i = posted; i < host.posted.size(); ++i)
            logged +=
                host.posted[i].code == LOGIC_CMD_LOG_ALARM_CONFIRM && FieldText(host.posted[i].deviceId) == c.device;
        EXPECT_EQ(logged, 1);
        site.Settle();
        EXPECT_EQ(CorvexGetAlarmState(site.corvex, c.device, 0, 3, 1) & 4, 4) << "the library was told";
    }
}

// The time of a row stands whole and centred in its column: blank on both sides of the text.
TEST_F(AlarmList, TheTimeColumnShowsTheWholeTimeCentred)
{
    Receive("1003", 3, 0);
    dialog->FilterAlarmList(0);
    ASSERT_EQ(dialog->alarmList.GetItemCount(), 1);
    dialog->alarmList.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
    dialog->alarmList.Invalidate();
    ui.Pump();
    CRect cell;
    ASSERT_TRUE(dialog->alarmList.GetSubItemRect(0, 2, LVIR_LABEL, cell));
    HDC dc = ::GetDC(dialog->alarmList.GetSafeHwnd());
    // Inside the cell's grid lines: the first column of pixels is the row's background.
    const int top = cell.top + 2, bottom = cell.bottom - 2, left = cell.left + 1, right = cell.right - 2;
    const COLORREF background = ::GetPixel(dc, left, (top + bottom) / 2);
    int first = -1, last = -1;
    for (int x = left; x <= right; ++x)
        for (int y = top; y <= bottom; ++y)
            if (::GetPixel(dc, x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    ::ReleaseDC(dialog->alarmList.GetSafeHwnd(), dc);
    ASSERT_GE(first, 0) << "the time is drawn";
    const int leftMargin = first - left, rightMargin = right - last;
    EXPECT_GE(leftMargin, 3);
    EXPECT_GE(rightMargin, 3) << "the text runs to the column's edge";
    EXPECT_LE(std::abs(leftMargin - rightMargin), 8) << "centred";
}

}  // namespace
