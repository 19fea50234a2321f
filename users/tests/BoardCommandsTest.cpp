/*
 * Checks which calls on the program result from the frames of a control keyboard. A test puts
 * frames into the recording host's queue and calls OnBoardData; the command object takes the
 * batch, and the host notes each command as a text, so that a test can compare both content and
 * order. Keyed digits and the chosen mode stay in the command object between frames and batches.
 * The table of key sequences therefore uses a new pair of objects for each row, while the tests on
 * the fixture carry state from one run to the next on purpose.
 */
#include "users/BoardCommands.h"

#include "win/Dialogs.h"
#include "win/User.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records what the keyboard's commands ask of the program, one text per call.
class RecordingBoardHost : public IBoardHost {
public:
    // Swapping hands over the whole batch and leaves the queue empty, so frames queued while the
    // batch runs belong to the next take.
    std::vector<std::vector<BYTE>> TakeBoardFrames() override
    {
        std::vector<std::vector<BYTE>> taken;
        taken.swap(queue);
        return taken;
    }
    void DropBoardFrames() override { queue.clear(); }
    // Kept apart from the calls, so that clearing a notice does not show up in the expected call
    // lists.
    void ClearBoardNotice(UINT message) override { notices.push_back(message); }
    bool IsScreenLocked() override { return locked; }
    // Sets the state the board asks for through IsScreenLocked, so a later frame of the same batch
    // already finds the screen locked.
    void LockScreen() override
    {
        locked = true;
        Call("lock");
    }
    // The callback stands for the dialog's own message loop: it runs before this method returns,
    // while the board is still inside its batch, and may call OnBoardData again.
    void ShowQuitDialog() override
    {
        Call("unlock dialog");
        if (onQuitDialog)
            onQuitDialog();
    }
    void ApplySplitCommand(UINT command) override { Call("split " + std::to_string(command)); }
    void ToggleFullScreen() override { Call("full screen"); }
    void OpenVideoById(int number) override { Call("open " + std::to_string(number)); }
    void SelectWindowByNumber(int number) override { Call("select " + std::to_string(number)); }
    void CloseSelectedWindow() override { Call("close window"); }
    bool SendPtzToSelectedWindow(int subCode, int value, int command) override
    {
        // The text puts the command first, unlike the parameters: "ptz 603 1 128" is command 603,
        // sub code 1, value 128.
        Call("ptz " + std::to_string(command) + " " + std::to_string(subCode) + " " + std::to_string(value));
        return true;
    }
    // The action comes before the number here, but after it for tours: "task 0 3" is action 0 on
    // task 3, while "tour 4 2" is action 2 on tour 4.
    void ControlTask(int action, int number) override
    {
        Call("task " + std::to_string(action) + " " + std::to_string(number));
    }
    void SwitchAlarmTask(int action, int number) override
    {
        Call("alarm task " + std::to_string(action) + " " + std::to_string(number));
    }
    bool IsSelectedWindowStreamActive() override { return streamActive; }
    void HoldTaskForTour(int number) override { Call("hold " + std::to_string(number)); }
    void StartStopTour(int number, int action) override
    {
        Call("tour " + std::to_string(number) + " " + std::to_string(action));
    }
    void OpenAlarmCentre() override { Call("alarm centre"); }
    void OpenElectronicMap() override { Call("map"); }
    void SetClosingDialogs(bool closing) override { Call(closing ? "closing on" : "closing off"); }
    void StopAllAlarms() override { Call("stop all alarms"); }

    void Call(const std::string& text) { calls.push_back(text); }

    std::vector<std::vector<BYTE>> queue;
    std::vector<UINT> notices;
    std::vector<std::string> calls;
    bool locked = false;
    bool streamActive = false;
    std::function<void()> onQuitDialog;
};

// Only the second and third bytes vary, the key and its value; the others are the same in every
// frame built here.
std::vector<BYTE> Frame(BYTE command, BYTE value = 0)
{
    return {0xA8, command, value, 0x00, 0x5A};
}
// The cast keeps the low eight bits, so -3 travels as 0xFD; the digit-buffer test relies on the
// board reading it back as negative.
std::vector<BYTE> Digit(int digit)
{
    return Frame(0x01, static_cast<BYTE>(digit));
}

class BoardCommandsTest : public ::testing::Test {
protected:
    // Forgets the calls of earlier runs but not the digits, the mode, the lock or the notices, so
    // the result covers this batch alone while the board's state carries on.
    std::vector<std::string> Run(const std::vector<std::vector<BYTE>>& frames)
    {
        host.calls.clear();
        host.queue = frames;
        commands.OnBoardData();
        return host.calls;
    }

    // Declared before the commands, which are constructed from it.
    RecordingBoardHost host;
    CBoardCommands commands{host};
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(BoardCommandsTest, KeySequencesBecomeTheirCalls)
{
    struct Case {
        const char* what;
        std::vector<std::vector<BYTE>> frames;
        Calls calls;
        // Tour keys act only while the selected window has a stream, so just the rows with a tour
        // set this.
        bool streamActive = false;
    };
    // Without a mode the digits form one number: 1, 5, 0 is 150, which is above the largest
    // division and gives 4717. In task mode only the last digit counts, so 1, 2 means task 2. A
    // preset of 200 comes out as 128, and 0 or no digits as 1. Digits are joined as text, which is
    // why 1 followed by 12 reads 112. A tour first holds the task and then starts or stops, in
    // that order.
    const Case cases[] = {
        {"1, 2, select window", {Digit(1), Digit(2), Frame(0x15)}, {"select 12"}},
        {"1, 0, division", {Digit(1), Digit(0), Frame(0x13)}, {"split 4723"}},
        {"1, 5, 0, division", {Digit(1), Digit(5), Digit(0), Frame(0x13)}, {"split 4717"}},
        {"division without digits", {Frame(0x13)}, {}},
        {"0, division", {Digit(0), Frame(0x13)}, {"split 4717"}},
        {"channel without digits", {Frame(0x14)}, {"open -1"}},
        {"7, 0, 0, 1, channel", {Digit(7), Digit(0), Digit(0), Digit(1), Frame(0x14)}, {"open 7001"}},
        {"task mode, 3, start", {Frame(0x16), Digit(3), Frame(0x17)}, {"task 0 3"}},
        {"task mode, 1, 2, start: the last digit", {Frame(0x16), Digit(1), Digit(2), Frame(0x17)}, {"task 0 2"}},
        {"task mode, 4, pause", {Frame(0x16), Digit(4), Frame(0x18)}, {"task 1 4"}},
        {"task mode, stop without digits", {Frame(0x16), Frame(0x19)}, {}},
        {"stop without a mode", {Digit(5), Frame(0x19)}, {"close window"}},
        {"alarm-task mode, 2, start", {Frame(0x1B), Digit(2), Frame(0x17)}, {"alarm task 0 2"}},
        {"alarm-task mode, 2, pause", {Frame(0x1B), Digit(2), Frame(0x18)}, {}},
        {"alarm-task mode, 2, stop", {Frame(0x1B), Digit(2), Frame(0x19)}, {"alarm task 2 2"}},
        {"tour mode, 4, pause", {Frame(0xDF), Digit(4), Frame(0x18)}, {}, true},
        {"tour mode, 4, stop with a stream", {Frame(0xDF), Digit(4), Frame(0x19)}, {"hold 4", "tour 4 2"}, true},
        {"tour mode, 4, start with a stream", {Frame(0xDF), Digit(4), Frame(0x17)}, {"hold 4", "tour 4 0"}, true},
        {"tour mode, 4, stop without a stream", {Frame(0xDF), Digit(4), Frame(0x19)}, {}},
        {"preset 2, 0, 0", {Digit(2), Digit(0), Digit(0), Frame(0xDE)}, {"ptz 603 1 128"}},
        {"preset without digits", {Frame(0xDE)}, {"ptz 603 1 1"}},
        {"preset 0", {Digit(0), Frame(0xDE)}, {"ptz 603 1 1"}},
        {"PTZ moves take the value", {Frame(0xD0, 5), Frame(0xD7, 200)}, {"ptz 601 1 5", "ptz 601 8 200"}},
        {"lens rows",
         {Frame(0xD8), Frame(0xD9), Frame(0xDA), Frame(0xDB), Frame(0xDC), Frame(0xDD)},
         {"ptz 602 1 1", "ptz 602 2 1", "ptz 602 1 2", "ptz 602 2 2", "ptz 602 1 3", "ptz 602 2 3"}},
        {"full screen, alarm centre, map",
         {Frame(0x21), Frame(0x22), Frame(0x23)},
         {"full screen", "alarm centre", "map"}},
        {"unknown keys keep the digits", {Digit(4), Frame(0x55), Frame(0x02), Digit(2), Frame(0x15)}, {"select 42"}},
        {"mode keys keep the digits", {Digit(4), Frame(0x16), Frame(0x1B), Frame(0xDF), Frame(0x15)}, {"select 4"}},
        {"the last mode key counts", {Frame(0x16), Frame(0xDF), Digit(4), Frame(0x19)}, {"hold 4", "tour 4 2"}, true},
        {"a digit beyond 0..9 is written as it is", {Digit(1), Digit(12), Frame(0x15)}, {"select 112"}},
        {"frames under three bytes are dropped", {{0xA8, 0x15}, Digit(3), {0xA8}, Frame(0x15)}, {"select 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host and board for each row, so that digits or a mode left by one sequence cannot
        // change the next.
        RecordingBoardHost fresh;
        fresh.streamActive = c.streamActive;
        CBoardCommands board(fresh);
        fresh.queue = c.frames;
        board.OnBoardData();
        EXPECT_EQ(fresh.calls, c.calls);
        // The queue is emptied even by rows whose frames lead to no call.
        EXPECT_TRUE(fresh.queue.empty());
    }
}

TEST(BoardSplit, TheNumberChoosesTheDivisionAtEachBoundary)
{
    struct Case {
        int number;
        UINT command;
    };
    // The rows take both ends of each range: 10 and 13 give 4723, 14 and 16 give 4724. The step
    // from 9 to 10 leaves out 4722. Numbers below 1 and above 100 fall back to 4717, the same
    // command as for 1.
    const Case cases[] = {{-1, 4717}, {0, 4717},  {1, 4717},   {2, 4718},   {4, 4718},      {5, 4719},  {6, 4719},
                          {7, 4720},  {8, 4720},  {9, 4721},   {10, 4723},  {13, 4723},     {14, 4724}, {16, 4724},
                          {17, 4725}, {20, 4725}, {21, 4726},  {25, 4726},  {26, 4727},     {36, 4727}, {37, 4728},
                          {64, 4728}, {65, 4729}, {100, 4729}, {101, 4717}, {INT_MAX, 4717}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandForNumber(c.number), c.command) << c.number;
}

TEST_F(BoardCommandsTest, TheDigitBufferIsBoundedAndTheNumberSaturates)
{
    // Forty nines exceed both the buffer and the range of int, so one input reaches both limits.
    std::vector<std::vector<BYTE>> frames(40, Digit(9));
    Run(frames);
    EXPECT_EQ(commands.Digits().size(), CBoardCommands::kDigitLimit);
    int number = -1;
    commands.TakeKeypadNumber(number);
    EXPECT_EQ(number, INT_MAX);
    // The same number comes out again, because TakeKeypadNumber reads the digits without removing
    // them; it is the select key that empties the buffer for the next step.
    EXPECT_EQ(Run({Frame(0x15)}), Calls{"select " + std::to_string(INT_MAX)});

    // A negative digit starts a negative number; one later ends the number where it stands.
    Run({Digit(-3), Digit(4)});
    number = 0;
    commands.TakeKeypadNumber(number);
    EXPECT_EQ(number, -34);
    // The select key first clears the -34 left from above. Then 5, -1, 2 is keyed, and reading
    // stops at the second minus sign, which leaves 5.
    Run({Frame(0x15), Digit(5), Digit(-1), Digit(2)});
    commands.TakeKeypadNumber(number);
    EXPECT_EQ(number, 5);

    // Nothing keyed leaves the number alone; the idle notice forgets what was keyed.
    Run({Frame(0x15)});
    // A value no key here could produce, so that an untouched variable can be told from one set to
    // a default.
    number = 77;
    Run({Digit(8)});
    commands.OnBoardIdle();
    commands.TakeKeypadNumber(number);
    EXPECT_EQ(number, 77);
    EXPECT_EQ(host.notices.back(), WM_BOARD_IDLE);
}

TEST_F(BoardCommandsTest, TheLockKeyLocksThenAsksAndLockedFramesWait)
{
    // Two lock keys in one batch: the first locks, the second brings up the unlock dialog.
    EXPECT_EQ(Run({Frame(0x1E), Frame(0x1E)}), (Calls{"lock", "unlock dialog"}));
    // Frames queued before the lock find the screen locked: only the lock key runs.
    host.locked = false;
    // The 2 is keyed before the lock and thrown away by it; the select, alarm centre, digit and
    // mode keys after it are dropped rather than kept for later.
    EXPECT_EQ(Run({Digit(2), Frame(0x1E), Frame(0x15), Frame(0x22), Digit(3), Frame(0x16)}), Calls{"lock"});
    // Shows that the task-mode key at the end of the locked batch had no effect.
    EXPECT_EQ(commands.Mode(), 0);
    // Changing the host's flag is enough to unlock, since the board asks the host for the state
    // and keeps none of its own.
    host.locked = false;
    EXPECT_EQ(Run({Frame(0x15)}), Calls{"select -1"}) << "the lock key emptied the digits; none came while locked";
}

TEST_F(BoardCommandsTest, FramesArrivingDuringAModalCommandRunAfterTheBatchInOrder)
{
    host.locked = true;
    // The unlock dialog's loop delivers the next notice while the first batch still runs.
    host.onQuitDialog = [&] {
        // Unlocked from within the dialog, so the rest of the first batch, digit 1 and division,
        // runs once the dialog returns.
        host.locked = false;
        host.queue = {Digit(6), Frame(0x15)};
        // This nested call must return without running its frames: "unlock dialog closed" is noted
        // before "select 6". Had the 6 been taken at once, it would have mixed with the 1 still to
        // come in the outer batch.
        commands.OnBoardData();
        host.Call("unlock dialog closed");
    };
    EXPECT_EQ(Run({Frame(0x1E), Digit(1), Frame(0x13)}),
              (Calls{"unlock dialog", "unlock dialog closed", "split 4717", "select 6"}));
}

TEST_F(BoardCommandsTest, CloseAllClosesTheVisibleDialogBoxesWithTheFlagSetOnlyMeanwhile)
{
    struct Box {
        HWND window = nullptr;
        int closes = 0;
    };
    // A lambda converted to DLGPROC cannot capture, so the procedure reaches the test's objects
    // through these statics.
    static std::vector<Box>* boxes = nullptr;
    static RecordingBoardHost* seen = nullptr;
    std::vector<Box> made(4);
    boxes = &made;
    seen = &host;
    const DLGPROC proc = [](HWND window, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message != WM_CLOSE)
            return FALSE;
        for (Box& box : *boxes)
            if (box.window == window)
                ++box.closes;
        seen->Call("WM_CLOSE");
        // The first box takes the second with it: the walk skips a window that is gone.
        if (window == (*boxes)[0].window && IsWindow((*boxes)[1].window))
            DestroyWindow((*boxes)[1].window);
        // Reports the message as handled without destroying the window, so a closed box still
        // exists and its count shows how often it was asked.
        return TRUE;
    };
    DialogTemplate dialog;
    dialog.caption = L"box";
    dialog.cx = 40;
    dialog.cy = 30;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The last one stays hidden.
        dialog.style = WS_POPUP | (i + 1 < made.size() ? WS_VISIBLE : 0);
        made[i].window = CreateDialogIndirectParamW(nullptr, &dialog, nullptr, proc, 0);
        ASSERT_NE(made[i].window, nullptr);
    }
    // Brings the first box to the front without moving or resizing it. Boxes created later would
    // otherwise lie above it, and the counts below need the first to be met before the second,
    // which it destroys.
    SetWindowPos(made[0].window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // Two WM_CLOSE texts stand for the first and third box. The final "select -1" shows that the
    // close-all key also discards the 3 keyed before it.
    EXPECT_EQ(Run({Digit(3), Frame(0x20), Frame(0x15)}),
              (Calls{"closing on", "WM_CLOSE", "WM_CLOSE", "stop all alarms", "closing off", "select -1"}));
    EXPECT_EQ(made[0].closes, 1);
    EXPECT_EQ(made[1].closes, 0) << "gone before its turn";
    EXPECT_EQ(made[2].closes, 1);
    EXPECT_EQ(made[3].closes, 0) << "hidden dialogs stay";
    // Boxes that merely answered WM_CLOSE are still there and are destroyed here; IsWindow passes
    // over the second, which is already gone.
    for (const Box& box : made)
        if (IsWindow(box.window))
            DestroyWindow(box.window);
    // Both statics point at objects that end with this test.
    boxes = nullptr;
    seen = nullptr;
}
