// The operation log on the simulated demonstration site: the records the device-logic library
// writes for what the operator does are stored by the drain and read back by "Check".

#include "users/LogDlg.h"
#include "users/LogRecordParser.h"

#include "LogTestHost.h"

#include "LogResources.h"
#include "automation/ControlAutomation.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCodes.h"
#include "model/OrganizationSource.h"
#include "platform/corvex/tests/site/SiteFixture.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vela::automation;

namespace {

// The application with the site's organisation and the site's log texts as its queue.
class SiteLogHost : public LogTestHost {
public:
    explicit SiteLogHost(SiteFixture& site) : site(site), source(site.corvex), siteCache(&source) {}

    COrganizationCache* Organization() override { return &siteCache; }
    std::vector<std::string> TakeLogTexts(std::size_t limit) override
    {
        const std::vector<std::string> logs = site.Logs();
        std::vector<std::string> taken;
        while (next < logs.size() && taken.size() < limit)
            taken.push_back(logs[next++]);
        return taken;
    }

    SiteFixture& site;
    CorvexOrganizationSource source;
    COrganizationCache siteCache;
    std::size_t next = 0;
};

}  // namespace

TEST(LogSite, CheckListsTheLiveVideoAndAlarmRecordsWithTranslatedNames)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    SiteLogHost host(site);
    host.translations = {{L"Open video", L"Video geöffnet"}, {L"Alarm appear", L"Alarm erschienen"}};
    ASSERT_TRUE(host.OpenDatabase());
    ASSERT_NE(host.siteCache.Rebuild(), -1);

    // Live video of the lobby recorder's reception camera, logged as the main view logs it.
    LogicCommand open = SiteFixture::VideoCommand(201, 0x1a, "1001", 1);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    LogicCommand logged = SiteFixture::Command(1028);
    std::strncpy(logged.deviceId, "1001", sizeof logged.deviceId - 1);
    logged.channel = 1;
    site.corvex->PostCommand(&logged);
    // The panic button of the same recorder, armed and pressed.
    ASSERT_EQ(site.Arm("1001", 3, 2, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 3, 1), 0);
    ASSERT_TRUE(site.WaitForLogs(2));

    Session ui;
    CLogDlg dialog(host);
    ASSERT_TRUE(dialog.Create(nullptr));
    PlatformClock::Advance(1000);
    ui.Pump();
    dialog.ShowLogWindow(RECT{0, 0, 1024, 768});
    ui.Pump();
    PressButton(ui, ui.Control(dialog.GetSafeHwnd(), IDC_LOG_QUERY));
    ui.Pump();

    HWND list = ui.Control(dialog.GetSafeHwnd(), IDC_LOG_LIST);
    std::map<std::wstring, std::wstring> detailsByOperation;
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
        detailsByOperation[ListCellText(list, row, 2)] = ListCellText(list, row, 4);
    ASSERT_EQ(detailsByOperation.count(L"Video geöffnet"), 1u) << rows << " rows";
    EXPECT_NE(detailsByOperation[L"Video geöffnet"].find(L"Device：Lobby DVR Channel：Reception"), std::wstring::npos)
        << std::string(detailsByOperation[L"Video geöffnet"].begin(), detailsByOperation[L"Video geöffnet"].end());
    ASSERT_EQ(detailsByOperation.count(L"Alarm erschienen"), 1u);
    EXPECT_EQ(detailsByOperation[L"Alarm erschienen"], L"Device：Lobby DVR AlarmType：OutAlarm Channel：Panic button");
    dialog.DestroyWindow();
}

// Every record the simulated site writes, on its own (drops, alarms, state changes at the busy
// pace) and for what the alarm centre sends out (a spoken and a text message, a CDS report), names
// an operation the log knows: none makes a row with an empty operation.
TEST(LogSite, EveryRecordTheBusySiteWritesNamesAnOperationOfTheLog)
{
    std::ifstream shipped(std::string(VELA_SOURCE_DIR) + "/dist/admin/Simulator.ini");
    std::stringstream ini;
    ini << shipped.rdbuf();
    std::string text = ini.str();
    const std::size_t lively = text.find("\nLively=1");
    ASSERT_NE(lively, std::string::npos);
    text.replace(lively, 9, "\nLively=2");
    SiteFixture site(text);
    ASSERT_TRUE(site.LoginAndConnect());
    struct Input {
        const char* source;
        int input, kind, sourceKind;
    };
    for (const Input& armed : {Input{"1001", 0, 2, 1}, Input{"1003", 0, 3, 1}, Input{"H-01", 3, 2, 2}})
        ASSERT_EQ(site.Arm(armed.source, armed.input, armed.kind, armed.sourceKind), 0) << armed.source;
    LogicCommand speech = SiteFixture::Command(LOGIC_CMD_ALARM_CENTRE_LINKAGE);
    speech.channel = 1;
    speech.value = 5060;
    std::strncpy(speech.deviceId, "192.0.2.7", sizeof speech.deviceId - 1);
    std::strncpy(speech.secondText + 4, "Gate camera motion", 32);
    LogicCommand note = speech;
    note.channel = 0;
    std::strncpy(note.secondText, "5550100", 32);
    LogicCommand report = SiteFixture::Command(LOGIC_CMD_ALARM_REPORT);
    report.value = 9001;
    for (LogicCommand* record : {&speech, &note, &report})
        site.corvex->PostCommand(record);
    PlatformClock::RunFor(150'000, 100);

    SiteLogHost host(site);
    ASSERT_NE(host.siteCache.Rebuild(), -1);
    CLogRecordParser parser(host);
    std::set<std::wstring> operations;
    const std::vector<std::string> logs = site.Logs();
    for (const std::string& record : logs) {
        LogRow row;
        bool store = false;
        parser.Parse(record, row, store);
        EXPECT_FALSE(store && row.operation.empty()) << record;
        operations.insert(row.operation);
    }
    for (const wchar_t* expected : {L"TalkOut", L"MsgOut", L"Alarm appear", L"Device state change"})
        EXPECT_EQ(operations.count(expected), 1u) << WideToUtf8(expected) << " among " << logs.size() << " records";
}
