/*
 * Tests the software update dialog against a host that records requests instead of downloading.
 * Since nothing answers those requests, each test plays the library itself: it calls
 * OnUpdateProgress and OnUpdateResult and then checks the button, bar, log, state and recorded
 * requests. The fixture opens the dialog either modally through Run or modeless through Open, and
 * a watcher answers the questions it asks. The percentage calculation is tested on its own,
 * without a window.
 */
#include "users/SoftUpdataDlg.h"

#include "SoftUpdataResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Controls.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace vela::automation;

namespace {

class UpdateTestHost : public ISoftUpdateHost {
public:
    // Returns the key itself, so the expected texts in the tests are the untranslated keys.
    std::wstring TranslateText(const wchar_t* key) override { return key; }
    bool PostLogicCommand(const LogicCommand& command) override
    {
        // Recorded and reported as accepted, but never carried out: the dialog hears of progress
        // or an outcome only when a test delivers it.
        posted.push_back(command);
        return true;
    }
    void RegisterUpdateDialog(CSoftUpdataDlg* dialog) override { registered = dialog; }
    void RestartProgram() override { ++restarts; }

    // The start (1) and stop (0) requests posted so far.
    std::vector<int> Requests() const
    {
        std::vector<int> values;
        // A command of another kind becomes -100 instead of being skipped, so an unexpected one
        // makes the comparison with the expected list fail.
        for (const LogicCommand& record : posted)
            values.push_back(record.code == LOGIC_CMD_SOFTWARE_UPDATE ? record.value : -100);
        return values;
    }

    std::vector<LogicCommand> posted;
    CSoftUpdataDlg* registered = nullptr;
    int restarts = 0;
};

// Builds a progress record as the dialog receives it: files done in value, the total in channel
// and the file name in deviceId. A name longer than that field is cut to its size and leaves no
// room for a terminating zero, which the long-name test relies on.
LogicCommand Progress(std::int32_t done, std::int32_t total, const std::string& name)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_UPDATE_PROGRESS);
    record.value = done;
    record.channel = total;
    std::memcpy(record.deviceId, name.data(), std::min(name.size(), sizeof record.deviceId));
    return record;
}

// Runs the dialog modally; `steps` act on its window while it is open. The questions it asks are
// answered with `answer`.
class SoftUpdataDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.WhenMessageBoxOpens([this](const ShownMessageBox& box) {
            questions.push_back(box.text);
            // The buttons of a message box have their answer as control id, so IDYES or IDNO finds
            // the button directly. The answer is read when the box opens, so a test can change it
            // between two questions.
            if (HWND button = GetDlgItem(box.box, answer))
                ui.Click(button);
        });
    }

    INT_PTR Run(const std::function<void(HWND)>& steps)
    {
        INT_PTR result = -1;
        // The watcher must be in place before DoModal, which does not return until the dialog
        // ends. The steps therefore have to end the dialog themselves, or Run never returns.
        const int watcher = ui.WhenWindowOpens(L"AutoUpdate", [&](HWND window) {
            ui.Pump();
            steps(window);
            // The pumps above may have taken the message that wakes the modal loop to see its end.
            PostMessageW(nullptr, WM_NULL, 0, 0);
        });
        result = dialog.DoModal();
        // The callback refers to this call's parameter, so it must not outlive the call.
        ui.RemoveWatcher(watcher);
        return result;
    }
    // The same dialog without its modal loop, so that the questions it asks are answered by the
    // watcher above; an ended dialog is only hidden.
    HWND Open()
    {
        // Replaces a window left from an earlier call, so a loop can reuse the one dialog object
        // and begin each round with a new window.
        if (dialog.GetSafeHwnd() != nullptr)
            dialog.DestroyWindow();
        EXPECT_TRUE(dialog.Create(IDD_SOFT_UPDATA_DIALOG, nullptr));
        dialog.ShowWindow(SW_SHOW);
        ui.Pump();
        return dialog.GetSafeHwnd();
    }
    void TearDown() override
    {
        // Done here because ui is declared after the dialog and so is destroyed before it; the
        // window goes while the session still exists.
        if (dialog.GetSafeHwnd() != nullptr)
            dialog.DestroyWindow();
    }
    static HWND Item(HWND window, int id) { return GetDlgItem(window, id); }
    static int Percent(HWND window)
    {
        return static_cast<int>(SendMessageW(Item(window, IDC_UPDATA_PROGRESS), PBM_GETPOS, 0, 0));
    }
    static std::wstring Button(HWND window) { return ReadText(Item(window, IDC_UPDATA_BUTTON)); }
    // The log's lines, without the empty one after the last line break.
    static std::vector<std::wstring> LogLines(HWND window)
    {
        std::vector<std::wstring> lines;
        const std::wstring text = ReadText(Item(window, IDC_UPDATA_LOG));
        std::size_t start = 0;
        // Each round takes the text up to the next line break and steps over its two characters.
        // Text after the last break is not returned.
        for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    void Press(HWND window)
    {
        ui.Click(Item(window, IDC_UPDATA_BUTTON));
        ui.Pump();
    }

    // Declared before the dialog, which is constructed with it, so the host outlives the dialog.
    UpdateTestHost host;
    CSoftUpdataDlg dialog{host};
    Session ui;
    int answer = IDYES;
    std::vector<std::wstring> questions;
};

}  // namespace

TEST(UpdateProgress, PercentIsTruncatedHeldToRangeAndIgnoresWhatItCannotUse)
{
    struct Case {
        std::int32_t done;
        std::int32_t total;
        int percent;
    };
    // 3 of 7 is 42.86 and gives 42; 9 of 7 would be 128 and is held at 100. A negative count or a
    // total of zero or less gives -1, meaning no percentage. The INT_MAX rows need a calculation
    // wider than 32 bits, since done times 100 does not fit; the last is just under 50 and
    // truncates to 49.
    const Case cases[] = {
        {3, 7, 42},
        {7, 7, 100},
        {0, 7, 0},
        {9, 7, 100},
        {5, 0, -1},
        {-1, 7, -1},
        {3, -7, -1},
        {INT_MAX, INT_MAX, 100},
        {INT_MAX / 2, INT_MAX, 49},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateProgressPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

TEST_F(SoftUpdataDlgTest, OpeningStartsTheDownloadAndProgressFillsTheBarAndTheLog)
{
    Run([&](HWND window) {
        EXPECT_EQ(host.registered, &dialog);
        EXPECT_EQ(host.Requests(), std::vector<int>{1});
        EXPECT_EQ(Button(window), L"Cancel");
        EXPECT_EQ(dialog.State(), CSoftUpdataDlg::Running);
        EXPECT_EQ(Percent(window), 0);

        dialog.OnUpdateProgress(Progress(3, 7, "VSoft.exe"));
        EXPECT_EQ(Percent(window), 42);
        // A file name without a total is logged; the bar stays where it was.
        dialog.OnUpdateProgress(Progress(9, 0, "Language/English.ini"));
        EXPECT_EQ(Percent(window), 42);
        // The name is read within its 255 bytes, and the line is cut to 255 characters.
        dialog.OnUpdateProgress(Progress(5, 7, std::string(300, 'x')));
        EXPECT_EQ(Percent(window), 71);
        const std::vector<std::wstring> lines = LogLines(window);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], L"Start update process");
        EXPECT_EQ(lines[1], L"The success download test: VSoft.exe");
        EXPECT_EQ(lines[2], L"The success download test: Language/English.ini");
        // The text before the name takes 27 characters, so 228 of the 300 x's remain in the line.
        EXPECT_EQ(lines[3].size(), 255u);
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            // Lets pending painting finish, so the picture shows the latest progress.
            ui.Pump();
            EXPECT_TRUE(ui.Screenshot(window, std::string(folder) + "/update-running.png"));
        }

        // Status 0 with value 1 completes the update, so the press that follows restarts the
        // program and closes the dialog without a question. This also ends the modal loop.
        dialog.OnUpdateResult(0, 1);
        Press(window);
    });
    EXPECT_EQ(host.restarts, 1);
    EXPECT_EQ(host.registered, nullptr);
    EXPECT_TRUE(questions.empty());
}

TEST_F(SoftUpdataDlgTest, TheOutcomeSetsTheButtonStateAndLogLine)
{
    struct Case {
        int status;
        int value;
        const wchar_t* button;
        int state;
        const wchar_t* line;  // null: no new line
    };
    // With status 0 the value decides: 1 is complete, 0 is stopped, and another value such as 7
    // changes nothing. With a nonzero status the value does not count, as the failure with value 1
    // shows. The code 0x81000001 turns negative as an int and is a failure like -1.
    const Case cases[] = {
        {0, 1, L"OK", CSoftUpdataDlg::Complete, L"download success"},
        {0, 0, L"Promote", CSoftUpdataDlg::Stopped, L"User cancel"},
        {0, 7, L"Cancel", CSoftUpdataDlg::Running, nullptr},
        {kUpdateNothingNew, 3, L"OK", CSoftUpdataDlg::NothingNew, L"No test can Promote"},
        {-1, 1, L"Promote", CSoftUpdataDlg::Failed, L"download fail"},
        {static_cast<int>(0x81000001), 0, L"Promote", CSoftUpdataDlg::Failed, L"download fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.value);
        // A new window for each case, so its log holds just the start line before the outcome
        // arrives; that line is still the last one where no new line is expected.
        const HWND window = Open();
        dialog.OnUpdateResult(c.status, c.value);
        EXPECT_EQ(Button(window), c.button);
        EXPECT_EQ(dialog.State(), c.state);
        EXPECT_EQ(LogLines(window).back(), c.line != nullptr ? c.line : L"Start update process");
    }
}

TEST_F(SoftUpdataDlgTest, StoppingAsksAndWaitsForTheLibrarysWord)
{
    const HWND window = Open();
    // Moves the bar to 42, so the later check for 0 proves that a restart resets it.
    dialog.OnUpdateProgress(Progress(3, 7, ""));
    answer = IDNO;
    Press(window);
    EXPECT_EQ(questions, std::vector<std::wstring>{L"Are you sure to stop download?"});
    EXPECT_EQ(host.Requests(), std::vector<int>{1});
    EXPECT_EQ(dialog.State(), CSoftUpdataDlg::Running);

    answer = IDYES;
    // Agreeing only posts the stop request; the button and state change when the result is
    // delivered below.
    Press(window);
    EXPECT_EQ(host.Requests(), (std::vector<int>{1, 0}));
    EXPECT_EQ(dialog.State(), CSoftUpdataDlg::Running) << "running until the library reports the stop";

    dialog.OnUpdateResult(0, 0);
    EXPECT_EQ(Button(window), L"Promote");
    // "Promote" starts a new download from 0 %.
    Press(window);
    EXPECT_EQ(host.Requests(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Percent(window), 0);
    EXPECT_EQ(Button(window), L"Cancel");

    // So does it after a failure.
    dialog.OnUpdateProgress(Progress(6, 7, "a"));
    dialog.OnUpdateResult(static_cast<int>(0x81000002), 0);
    EXPECT_EQ(Button(window), L"Promote");
    Press(window);
    EXPECT_EQ(host.Requests(), (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(Percent(window), 0);

    // Nothing new: OK only closes.
    dialog.OnUpdateResult(kUpdateNothingNew, 0);
    Press(window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(host.restarts, 0);
    // The two questions come from the two Cancel presses; neither Promote nor OK asks one.
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(SoftUpdataDlgTest, ClosingWhileRunningAsksClosesAnywayAndLaterEventsAreIgnored)
{
    for (const int reply : {IDNO, IDYES}) {
        // The host and the list of questions last through both rounds, so they are emptied to
        // check each reply by itself.
        questions.clear();
        host.posted.clear();
        answer = reply;
        const HWND window = Open();
        SendMessageW(window, WM_CLOSE, 0, 0);
        ui.Pump();
        EXPECT_EQ(questions, std::vector<std::wstring>{L"Are you sure to stop download?"});
        // No: the download goes on in the library; Yes: it is told to stop.
        const std::vector<int> expected = reply == IDNO ? std::vector<int>{1} : std::vector<int>{1, 0};
        EXPECT_EQ(host.Requests(), expected);
        EXPECT_FALSE(IsWindowVisible(window));
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_EQ(host.registered, nullptr);

        // The dialog is closed but its window is just hidden, so the log can still be read to show
        // that a late success and late progress leave no trace.
        dialog.OnUpdateResult(0, 1);
        dialog.OnUpdateProgress(Progress(1, 2, "late"));
        EXPECT_EQ(dialog.State(), CSoftUpdataDlg::Running);
        EXPECT_EQ(LogLines(window), std::vector<std::wstring>{L"Start update process"});
    }
    EXPECT_EQ(host.restarts, 0);
}

TEST_F(SoftUpdataDlgTest, AWindowTakenDownFromOutsideTakesNoMoreEvents)
{
    const HWND window = Open();
    EXPECT_EQ(host.registered, &dialog);
    // Destroys the window without WM_CLOSE, so the usual closing path is bypassed; the dialog must
    // still withdraw its registration.
    dialog.DestroyWindow();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(host.registered, nullptr);
    // The dialog object outlives its window, so events can still be delivered to it. They must be
    // dropped before they reach controls that no longer exist, and the state stays as it was.
    dialog.OnUpdateResult(0, 1);
    dialog.OnUpdateProgress(Progress(1, 2, "late"));
    EXPECT_EQ(dialog.State(), CSoftUpdataDlg::Running);
}
