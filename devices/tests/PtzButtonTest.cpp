// The press-and-hold button held with the mouse while the virtual clock runs.
#include "devices/PtzButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/Automation.h"
#include "win/Controls.h"
#include "win/Time.h"

namespace {

class RecordingPanel : public IPtzButtonOwner {
public:
    int PtzSpeed() override { return speed; }
    void SendPtzMove(int value, int code) override
    {
        // The code is written before the value although the value arrives first: "move 8 3" is
        // code 8 with value 3.
        sent.push_back("move " + std::to_string(code) + " " + std::to_string(value));
    }
    void SendLensCommand(int code, int direction, int lensSpeed) override
    {
        sent.push_back("lens " + std::to_string(code) + " " + std::to_string(direction) + " " +
                       std::to_string(lensSpeed));
    }
    // Tests change this during a hold to see whether the button asks again at each tick.
    int speed = 5;
    std::vector<std::string> sent;
};

class PtzButtonHold : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual clock is set before any window exists, so the button's timer runs on it from
        // the start.
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        panelWindow = CreateWindowExW(0, WC_STATIC, L"Panel", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr,
                                      nullptr, nullptr, nullptr);
        panel.Attach(panelWindow);
        ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 60, 60), &panel, 1412));
        other.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 100, 140, 140), &panel, 1413);
        ui.Pump();
    }
    void TearDown() override
    {
        button.DestroyWindow();
        other.DestroyWindow();
        // Detached before the window is destroyed by its handle, so the CWnd is not left owning a
        // dead window.
        panel.Detach();
        DestroyWindow(panelWindow);
        PlatformClock::SetReal();
    }
    // Runs the clock in 10 ms steps, handling the messages (timers among them) of each.
    void RunClock(ULONGLONG ms)
    {
        // Short steps let each 60 ms tick be handled near its own time. A length that is no
        // multiple of 10 is rounded up: 65 runs 70 ms.
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 10);
            ui.Pump();
        }
    }
    POINT Centre() { return vela::automation::Session::CentreOf(button.GetSafeHwnd()); }

    vela::automation::Session ui;
    RecordingPanel owner;
    HWND panelWindow = nullptr;
    CWnd panel;
    CPtzButton button;
    CButton other;
};

}  // namespace

TEST_F(PtzButtonHold, HoldingRepeatsEvery60MsWithTheSpeedOfTheMoment)
{
    button.SetOwner(&owner, 8);  // "Rightdown"
    owner.speed = 3;
    ui.ButtonDown(Centre());
    ui.Pump();
    RunClock(130);
    owner.speed = 7;  // the slider moves while the button is held
    // Time reaches 200 ms here. The ticks at 60 and 120 ms fell in the first stretch with speed 3,
    // the one at 180 ms in this stretch with speed 7.
    RunClock(70);
    ui.ButtonUp(Centre());
    ui.Pump();
    // Long enough for three more ticks, so a timer that survived the release would show up.
    RunClock(200);
    EXPECT_EQ(owner.sent, (std::vector<std::string>{"move 8 3", "move 8 3", "move 8 3", "move 8 7"}))
        << "the press, then one record per tick at 60, 120 and 180 ms, none after the release";
}

TEST_F(PtzButtonHold, LensButtonsSendTheirDirection)
{
    // Codes 15 to 17 send direction 1 and codes 18 to 20 direction 2; the last number is the
    // owner's default speed of 5.
    const struct {
        int code;
        const char* first;
    } cases[] = {{15, "lens 15 1 5"}, {16, "lens 16 1 5"}, {17, "lens 17 1 5"},
                 {18, "lens 18 2 5"}, {19, "lens 19 2 5"}, {20, "lens 20 2 5"}};
    for (const auto& c : cases) {
        owner.sent.clear();
        button.SetOwner(&owner, c.code);
        ui.ButtonDown(Centre());
        ui.Pump();
        // 70 ms holds exactly one tick, so with the press each case records the same text twice.
        RunClock(70);
        ui.ButtonUp(Centre());
        ui.Pump();
        EXPECT_EQ(owner.sent, (std::vector<std::string>{c.first, c.first})) << c.code;
    }
}

TEST_F(PtzButtonHold, LosingTheFocusStopsAndAButtonWithoutOwnerSendsNothing)
{
    button.SetOwner(&owner, 1);
    ui.ButtonDown(Centre());
    ui.Pump();
    // The mouse button is still down here; losing the focus alone has to stop the timer and give
    // up the capture.
    other.SetFocus();
    RunClock(200);
    EXPECT_EQ(owner.sent, std::vector<std::string>{"move 1 5"});
    EXPECT_NE(::GetCapture(), button.GetSafeHwnd());

    owner.sent.clear();
    button.SetOwner(nullptr, 1);
    ui.Click(Centre());
    ui.Pump();
    RunClock(200);
    EXPECT_TRUE(owner.sent.empty());
}
