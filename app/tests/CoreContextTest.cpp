/*
 * Exercises the core context against a fake device library that records each call it receives. The
 * tests build a context over the fixture's fake, drive it through its public calls, its message
 * window or the administration callback, and compare the recorded commands, sounds and device
 * entries. Icons are registered process-wide before a context loads them, and the timer test swaps
 * the platform clock for a virtual one and puts it back before its context ends.
 */
#include "ContextTaskRunner.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "FakeCorvex.h"
#include "TempFolder.h"
#include "corvex/EventRecords.h"

#include "automation/Automation.h"
#include "setvane/AdminRecords.h"
#include "win/Gdi.h"
#include "win/ImageList.h"
#include "win/Resources.h"
#include "win/Time.h"
#include "win/User.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The fake is a member, so it outlives the context that a test builds on its own stack.
class CoreContextTest : public ::testing::Test {
protected:
    FakeCorvex corvex;
};

HWND PlainWindow()
{
    // A window class can be registered only once per process under one name, so the static runs
    // this on the first call only.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"CoreContextTestWindow";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, L"CoreContextTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

// The icon files the build draws into the program folder, registered by their full paths.
void RegisterBuiltIcons()
{
    for (UINT id : kDeviceTreeIconIds)
        RegisterImageResource(RT_ICON, id, std::wstring(VELA_PROGRAM_DIR L"/res/icons/") + std::to_wstring(id) + L".ico");
}

TEST_F(CoreContextTest, AFailingLibraryLeavesAReasonAndNoInterface)
{
    CorvexLibrary library = FakeCorvexLibrary::For(&corvex);
    // Set before the context is built, because the constructor is what starts the library.
    FakeCorvexLibrary::InitFails() = true;
    CCoreContext context(library);
    EXPECT_EQ(context.Corvex(), nullptr);
    EXPECT_FALSE(context.GetCorvexError().IsEmpty());

    // The other way to fail: a library made for no fake at all. It too must leave a null interface
    // and a reason.
    CorvexLibrary noInterface = FakeCorvexLibrary::For(nullptr);
    CCoreContext second(noInterface);
    EXPECT_EQ(second.Corvex(), nullptr);
    EXPECT_FALSE(second.GetCorvexError().IsEmpty());
}

TEST_F(CoreContextTest, LoadsTheSixtyOneTreeIconsAndItsFonts)
{
    RegisterBuiltIcons();
    ASSERT_NE(LoadIconW(nullptr, MAKEINTRESOURCEW(kDeviceTreeIconIds[0])), nullptr) << "the built icon files load";
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    EXPECT_TRUE(context.GetCorvexError().IsEmpty());
    EXPECT_EQ(context.DeviceTreeIcons().GetImageCount(), kDeviceTreeIconCount);
    for (HFONT font : context.Fonts())
        EXPECT_NE(font, nullptr);

    // Each icon draws something over a plain background.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Three icons are sampled. Each is drawn transparently over black, and more than 10 of the 256
    // pixels must differ from it, so an empty image fails.
    for (int index : {0, 5, 20}) {
        RECT all{0, 0, 16, 16};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ASSERT_TRUE(ImageList_Draw(context.DeviceTreeIcons().GetSafeHandle(), index, memory, 0, 0, ILD_TRANSPARENT));
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += GetPixel(memory, x, y) != RGB(0, 0, 0);
        EXPECT_GT(drawn, 10) << "icon " << index;
    }
    // The old bitmap goes back first, because a bitmap still selected into a device context cannot
    // be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(CoreContextTest, PopupTableKeepsThirtyTwoAndHidesThemAll)
{
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    std::vector<HWND> windows;
    // One window more than the table holds: windows 0 to 31 each take a slot and a bit of the
    // mask, and the 33rd finds none free.
    for (int i = 0; i < 33; ++i) {
        windows.push_back(PlainWindow());
        ShowWindow(windows.back(), SW_SHOW);
        context.RegisterPopupWindow(windows.back());
    }
    // A null window must leave the full table as it is.
    context.RegisterPopupWindow(nullptr);
    EXPECT_EQ(context.PopupMask(), 0xFFFFFFFFu);
    EXPECT_EQ(context.PopupWindows()[31], windows[31]);

    // Hiding also empties the table, so the mask falls back to 0. The 33rd window stays visible
    // because the table never knew it.
    context.HidePopupWindows();
    EXPECT_EQ(context.PopupMask(), 0u);
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(IsWindowVisible(windows[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(IsWindowVisible(windows[32])) << "the 33rd was never registered";
    for (HWND window : windows)
        DestroyWindow(window);
}

TEST_F(CoreContextTest, OneSoundAtATimeAndLongDeviceIdsAreRefused)
{
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    // No window, no device id and an id of 32 characters are each refused with -1 before the
    // library is asked. With its terminator, a text of 31 characters is the longest that fits.
    EXPECT_EQ(context.OpenSound(0, "1001", 1, SOUND_LIVE), -1);
    EXPECT_EQ(context.OpenSound(7, nullptr, 1, SOUND_LIVE), -1);
    EXPECT_EQ(context.OpenSound(7, std::string(32, 'd').c_str(), 1, SOUND_LIVE), -1)
        << "an id the record cannot hold is refused, not lost";
    EXPECT_TRUE(corvex.soundsOpened.empty());

    EXPECT_EQ(context.OpenSound(7, std::string(31, 'd').c_str(), 1, SOUND_LIVE), 0);
    EXPECT_EQ(context.OpenSound(7, std::string(31, 'd').c_str(), 1, SOUND_LIVE), 0);
    EXPECT_EQ(corvex.soundsOpened.size(), 1u) << "the sounding channel is not opened again";

    // Counted from here, so closes made by the earlier calls do not matter. Opening a second
    // channel must add exactly one.
    const int closedBefore = corvex.soundsClosed;
    EXPECT_EQ(context.OpenSound(8, "1002", 2, SOUND_LIVE), 0);
    EXPECT_EQ(corvex.soundsClosed, closedBefore + 1) << "the first sound stops first";
    EXPECT_TRUE(context.IsSoundOpen("1002", 2, SOUND_LIVE));
    // The kind of sound is part of the match: the same device and channel do not count as open for
    // playback.
    EXPECT_FALSE(context.IsSoundOpen("1002", 2, SOUND_PLAYBACK));

    context.CloseSound(SOUND_LIVE, "1002", 2);
    EXPECT_FALSE(context.IsSoundOpen("1002", 2, SOUND_LIVE));
}

TEST_F(CoreContextTest, SoundStaysWhileItsChannelStillPlaysInAnyStream)
{
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    ASSERT_EQ(context.OpenSound(7, "1001", 1, SOUND_LIVE), 0);
    LogicStreamInfo sub{};
    std::strcpy(sub.deviceId, "1001");
    sub.channel = 1;
    sub.state = 1;
    // The library reports one stream of the sounding channel as playing, state 1, which is enough
    // to keep the sound. Once that state is 0, the next check closes it.
    corvex.channelStreams = {sub};
    context.CheckSoundChannel();
    EXPECT_TRUE(context.IsSoundOpen("1001", 1, SOUND_LIVE));

    corvex.channelStreams[0].state = 0;
    context.CheckSoundChannel();
    EXPECT_FALSE(context.IsSoundOpen("1001", 1, SOUND_LIVE));
}

TEST_F(CoreContextTest, HostTypeIconsFollowTheTreeIconsAndAMissingFileTakesTheDefault)
{
    TempFolder folder;
    RegisterBuiltIcons();
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    // Only the DVR icon exists in the folder, so the second name in the list has to fall back to
    // the default.
    std::filesystem::copy_file(std::filesystem::path(VELA_PROGRAM_DIR) / "Icon/Host_DVR.ico",
                               folder.Native("Host_DVR.ico"));
    // The bar separates the names and the one at the end adds no third: two icons follow the 61 of
    // the tree. The second call with one name overwrites the first of them instead of adding to
    // the list.
    context.LoadHostTypeIcons(folder.Path(), L"DVR|Nothing|");
    EXPECT_EQ(context.DeviceTreeIcons().GetImageCount(), kDeviceTreeIconCount + 2);
    context.LoadHostTypeIcons(folder.Path(), L"DVR");
    EXPECT_EQ(context.DeviceTreeIcons().GetImageCount(), kDeviceTreeIconCount + 2) << "index 61 is replaced";
}

TEST_F(CoreContextTest, AdministrationMessagesBecomeCommandsAndDeviceEntries)
{
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    // The handle is only compared, so the address of any local will do. The first message below
    // comes with another address and must be ignored.
    int token = 0;
    context.SetSetvaneHandle(&token);

    context.OnSetvaneMessage(&context, 0, nullptr, 4);
    EXPECT_TRUE(corvex.posted.empty()) << "another library handle does nothing";

    context.OnSetvaneMessage(&token, 0, nullptr, 4);
    context.OnSetvaneMessage(&token, 0, nullptr, 5);
    context.OnSetvaneMessage(&token, 0, nullptr, 10);
    ASSERT_EQ(corvex.posted.size(), 3u);
    EXPECT_EQ(corvex.posted[0].code, 304);
    EXPECT_EQ(corvex.posted[1].code, 908);
    EXPECT_EQ(corvex.posted[2].code, 214);

    // Two whole records and 100 spare bytes: the remainder is too short for a record, so two
    // entries result, numbered 0 and 1 with last index 1.
    std::vector<BYTE> list(sizeof(AdminDeviceRecord) * 2 + 100, 0);
    context.OnSetvaneMessage(&token, static_cast<int>(list.size()), list.data(), 7);
    ASSERT_EQ(corvex.deviceEntries.size(), 2u) << "only whole records";
    // The entry points into the message's own buffer, 4504 bytes into the second record.
    EXPECT_EQ(corvex.deviceEntries[1].loginPart, list.data() + sizeof(AdminDeviceRecord) + 4504);
    EXPECT_EQ(corvex.deviceEntries[1].index, 1);
    EXPECT_EQ(corvex.deviceEntries[1].lastIndex, 1);
    EXPECT_EQ(corvex.deviceEntries[1].flag, 1);

    corvex.deviceEntries.clear();
    // An empty list is still passed on, as a single entry without a login part, so the library
    // hears that there are no devices.
    context.OnSetvaneMessage(&token, 0, nullptr, 7);
    ASSERT_EQ(corvex.deviceEntries.size(), 1u);
    EXPECT_EQ(corvex.deviceEntries[0].loginPart, nullptr);
    EXPECT_EQ(corvex.deviceEntries[0].flag, 1);

    context.SetRecordPlanEditing(true);
    context.OnSetvaneMessage(&token, 0, nullptr, 9);
    EXPECT_FALSE(context.IsRecordPlanEditing());
    // The token was declared after the context and ends before it, so the handle is taken back
    // first.
    context.SetSetvaneHandle(nullptr);
}

// The whole text has to match: "hikx" begins like a known kind but gets 8, as do the empty text
// and null.
TEST(LanSearch, KindTextsMapToTheAdministrationNumbers)
{
    EXPECT_EQ(LanDeviceKindNumber("hik"), 2);
    EXPECT_EQ(LanDeviceKindNumber("dahua"), 1);
    EXPECT_EQ(LanDeviceKindNumber("tvt"), 12);
    EXPECT_EQ(LanDeviceKindNumber("hikx"), 8);
    EXPECT_EQ(LanDeviceKindNumber(""), 8);
    EXPECT_EQ(LanDeviceKindNumber(nullptr), 8);
}

TEST_F(CoreContextTest, EventWindowDrainsOnItsTimerAndStopsAfterDestroy)
{
    // The drain timer runs on the platform clock, moved by the test.
    PlatformClock::SetVirtual(std::int64_t{1700000000000});
    HWND owner = PlainWindow();
    CWnd frame;
    frame.Attach(owner);
    {
        CCoreContext context(FakeCorvexLibrary::For(&corvex));
        ASSERT_TRUE(context.CreateMsgWnd(&frame));
        EXPECT_FALSE(context.MessageWindow().IsWindowVisible());
        EXPECT_EQ(context.MessageWindow().GetDlgCtrlID(), static_cast<int>(kMsgWndControlId));

        // The event enters the way the library delivers it, with no user pointer, and waits in the
        // queue until the timer drains it.
        LogicCommand event = MakeLogicCommand(LOGIC_CMD_TVWALL_CHANGED);
        CorvexEventCallback(&event, nullptr);
        // The timer fires on the GUI thread's loop: the queued 905 posts request 903.
        vela::automation::Session ui;
        EXPECT_TRUE(ui.PumpUntil([&] { return context.MessageWindow().GetQueuedCount() == 0; }, 1000));
        ASSERT_EQ(corvex.posted.size(), 1u);
        EXPECT_EQ(corvex.posted[0].code, LOGIC_CMD_TVWALL_DATA);

        // After destroy, both ways in are tried, a new event and a direct timer call. The count of
        // posted commands must stay at 1.
        context.MessageWindow().DestroyWindow();
        CorvexEventCallback(&event, nullptr);
        context.MessageWindow().OnTimer(kMsgWndDrainTimer);
        EXPECT_EQ(corvex.posted.size(), 1u) << "nothing is dispatched after destroy";
        // The alarm engine's worker stops on real time.
        PlatformClock::SetReal();
    }
    // The frame lets go of the window before the test destroys it, so the wrapper is not left
    // holding a dead handle.
    frame.Detach();
    DestroyWindow(owner);
}

} // namespace

namespace {

TEST_F(CoreContextTest, ARefusedTaskStepIsQueuedAsARunnerNotice)
{
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    // TaskRunnerNotify takes no context, so the global one must be the context whose queue is
    // counted here.
    ASSERT_EQ(GetCoreContext(), &context);
    const INT_PTR before = context.MessageWindow().GetQueuedCount();
    tagTaskStep step = MakeTaskRequest(TASK_STEP_CYCLE, TASK_ACTION_OPEN, TASK_SOURCE_TASK, 7, "1001", 2, 0);
    // The notice must be queued even though the id has no end within its field.
    std::memset(step.deviceId, 'D', sizeof(step.deviceId)); // a full field without a terminator
    TaskRunnerNotify(step, 0);
    EXPECT_EQ(context.MessageWindow().GetQueuedCount(), before + 1);
}

} // namespace
