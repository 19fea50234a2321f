// The serial keyboard's frames as the application object takes them from the reader's thread:
// what is queued, what is dropped and which notices reach the log window.
#include "VelaVideoMonitorApp.h"

#include "win/User.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the notices the queue posts to the log window.
struct NoticeCounter {
    // The class name stays registered after the first counter, so a second registration fails and
    // its result is ignored; the window is created from the class already there.
    NoticeCounter()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Proc;
        windowClass.lpszClassName = L"BoardTestLogWindow";
        RegisterClassW(&windowClass);
        window =
            CreateWindowExW(0, L"BoardTestLogWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        // The counts are static because Proc gets no object, so they outlive a counter and each
        // test has to start them from zero again.
        data = idle = 0;
    }
    ~NoticeCounter() { DestroyWindow(window); }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_BOARD_DATA)
            ++data;
        if (message == WM_BOARD_IDLE)
            ++idle;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Notices are posted, not sent, so they reach Proc only when this loop dispatches them; the
    // counts are stale until it has run. The null window handle takes the messages of every window
    // of this thread.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    HWND window = nullptr;
    static inline int data = 0;
    static inline int idle = 0;
};

// The length cuts the frame short and must not exceed the five bytes of the array. The command
// lands in byte 1, which the tests read back to tell the frames apart.
void Send(CVelaVideoMonitorApp& app, BYTE command, int length = 5)
{
    const BYTE frame[5] = {0xA8, command, 0x07, 0x00, 0x5A};
    app.OnBoardFrame(frame, length);
}

}  // namespace

TEST(AppBoardQueue, FramesWaitForTheOrganisationAndTheUnlockedScreenAndShortOnesAreDropped)
{
    CVelaVideoMonitorApp app;
    NoticeCounter log;
    app.logWindow = log.window;

    app.loggedIn = true;
    Send(app, 0x15);
    EXPECT_TRUE(app.TakeBoardFrames().empty()) << "logged in is not enough: the organisation must be there";

    app.organizationReady = true;
    app.screenLocked = true;
    Send(app, 0x15);
    EXPECT_TRUE(app.TakeBoardFrames().empty()) << "a locked screen takes no keys";

    app.screenLocked = false;
    // Of these three frames the first is two bytes long and is dropped. The others stay in the
    // order they were sent, 0x13 cut to its first three bytes.
    Send(app, 0x15, 2);
    Send(app, 0x14);
    Send(app, 0x13, 3);
    const std::vector<std::vector<BYTE>> frames = app.TakeBoardFrames();
    ASSERT_EQ(frames.size(), 2u) << "a frame under three bytes is dropped";
    EXPECT_EQ(frames[0], (std::vector<BYTE>{0xA8, 0x14, 0x07, 0x00, 0x5A}));
    EXPECT_EQ(frames[1], (std::vector<BYTE>{0xA8, 0x13, 0x07}));
    NoticeCounter::Pump();
    EXPECT_EQ(NoticeCounter::data, 1) << "one notice until the window takes it";
    // Two frames were queued and one notice came. Only after this call is a further notice
    // expected, so the next frame brings the count from 1 to 2.
    app.ClearBoardNotice(WM_BOARD_DATA);
    Send(app, 0x15);
    NoticeCounter::Pump();
    EXPECT_EQ(NoticeCounter::data, 2);
    app.TakeBoardFrames();
    // The counter was made after the application object and is destroyed before it, so the handle
    // is taken back while the window still exists.
    app.logWindow = nullptr;
}

TEST(AppBoardQueue, TheThousandAndFirstFrameIsDroppedAndIdlenessIsTold)
{
    CVelaVideoMonitorApp app;
    NoticeCounter log;
    app.logWindow = log.window;
    app.organizationReady = true;
    // The command tells which frame was lost: the thousandth carries 999 % 200 = 199, the one
    // after it 1000 % 200 = 0. Had the oldest been dropped instead, the last command would be 0.
    for (int i = 0; i < 1001; ++i)
        Send(app, static_cast<BYTE>(i % 200));
    const std::vector<std::vector<BYTE>> frames = app.TakeBoardFrames();
    ASSERT_EQ(frames.size(), kBoardFrameLimit);
    EXPECT_EQ(frames.back()[1], static_cast<BYTE>(999 % 200)) << "the last one is dropped, not the first";

    // A null frame of length zero is how idleness is reported. Two reports in a row, with no
    // notice cleared between them, post a single WM_BOARD_IDLE.
    app.OnBoardFrame(nullptr, 0);
    app.OnBoardFrame(nullptr, 0);
    NoticeCounter::Pump();
    EXPECT_EQ(NoticeCounter::idle, 1);
    app.logWindow = nullptr;
}
