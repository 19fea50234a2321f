#include "AlarmCentreSite.h"

#include "alarm/centre/SendCDSDlg.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CdsLayoutCase {
    int servers;  // CDS servers with their own numbers, the site's "Alarm report centre" first
    int height;   // of the dialog
    int buttonTop;
    RECT lastBox;
};

// The forwarding dialog over a site with more CDS servers: after the site's own one come the
// others with falling numbers, then servers that must not be offered: one whose id reads as the
// same number, one whose type is "cds", one whose type only begins with "CDS", and one whose id is
// no number.
class SendCdsLayout : public AlarmCentreSite, public ::testing::WithParamInterface<CdsLayoutCase> {
protected:
    void SetUp() override
    {
        const std::filesystem::path file = site.folder / "Site.xml";
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        std::string xml = text.str();
        std::string added;
        auto server = [&](const std::string& id, const std::string& name, const char* type) {
            added += "  <Server id=\"" + id + "\" department=\"1\" name=\"" + name + "\" type=\"" + type +
                     "\" address=\"192.0.2.61\" />\n";
        };
        for (int n = GetParam().servers; n >= 2; --n)
            server(std::to_string(9000 + n), "Centre " + std::to_string(n), "CDS");
        server("09001", "Same number", "CDS");
        server("9100", "Lower case", "cds");
        server("9101", "Longer type", "CDSX");
        server("CDS-7", "No number", "CDS");
        const std::string anchor = "<Server id=\"9001\"";
        const std::size_t at = xml.find('\n', xml.find(anchor));
        ASSERT_NE(at, std::string::npos);
        xml.insert(at + 1, added);
        std::ofstream(file) << xml;
        AlarmCentreSite::SetUp();
        Open();
    }
    CRect ClientRectOf(CWnd& parent, HWND child)
    {
        CRect rect;
        ::GetWindowRect(child, &rect);
        parent.ScreenToClient(&rect);
        return rect;
    }
};

TEST_P(SendCdsLayout, BoxesTwoARowAndTheDialogGrowsBelowTheFifthRow)
{
    const CdsLayoutCase& c = GetParam();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(4711, BN_CLICKED), 0);
    ui.Pump();
    ASSERT_NE(dialog->sendCdsDlg, nullptr);
    CSendCDSDlg& sender = *dialog->sendCdsDlg;
    ASSERT_EQ(static_cast<int>(sender.boxes.size()), c.servers);
    std::vector<std::int32_t> numbers;
    for (const auto& [number, box] : sender.boxes)
        numbers.push_back(number);
    EXPECT_EQ(numbers.front(), 9001);
    EXPECT_EQ(numbers.back(), 9000 + c.servers);
    CString caption;
    sender.boxes.at(9001)->GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"Alarm report centre")) << "the first server of a number keeps its box";

    // Boxes go in the servers' order, two a row.
    const std::vector<CRect> expectedFirst = {{15, 15, 215, 30}, {230, 15, 430, 30}, {15, 45, 215, 60}};
    for (std::size_t n = 0; n < expectedFirst.size(); ++n) {
        HWND box = ::GetDlgItem(sender.GetSafeHwnd(), static_cast<int>(IDC_SEND_CDS_FIRST_BOX + n));
        ASSERT_NE(box, nullptr) << n;
        EXPECT_EQ(ClientRectOf(sender, box), expectedFirst[n]) << n;
    }
    HWND last = ::GetDlgItem(sender.GetSafeHwnd(), static_cast<int>(IDC_SEND_CDS_FIRST_BOX + c.servers - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(ClientRectOf(sender, last), CRect(c.lastBox));
    CRect window;
    sender.GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 430);
    EXPECT_EQ(window.Height(), c.height);
    EXPECT_EQ(ClientRectOf(sender, sender.sendButton.GetSafeHwnd()), CRect(161, c.buttonTop, 215, c.buttonTop + 23));
    EXPECT_EQ(ClientRectOf(sender, sender.closeButton.GetSafeHwnd()), CRect(225, c.buttonTop, 279, c.buttonTop + 23));
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"))
        ui.Screenshot(sender.GetSafeHwnd(),
                      std::string(folder) + "/alarm-send-cds-" + std::to_string(c.servers) + "-servers.png");

    // Ticked out of order, the numbers come back ascending.
    for (std::int32_t number : {9000 + c.servers, 9002}) {
        ui.Click(sender.boxes.at(number)->GetSafeHwnd());
        ui.Pump();
    }
    const std::vector<std::int32_t> expected = {9002, 9000 + c.servers};
    EXPECT_EQ(dialog->CheckedCdsServers(), expected);
}

INSTANTIATE_TEST_SUITE_P(ThreeAndTwelve, SendCdsLayout,
                         ::testing::Values(CdsLayoutCase{3, 212, 145, {15, 45, 215, 60}},
                                           CdsLayoutCase{12, 257, 190, {230, 165, 430, 180}}));

}  // namespace
