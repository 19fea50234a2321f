/*
 * Drives the monitor panel with simulated mouse and keyboard input and checks its lists, buttons
 * and layout. A test first fills the plan, the running task and the rights, because Open creates,
 * lays out and shows the panel from them. A click on a tick travels as a command to
 * ToolbarStandIn, which changes the running task as the toolbar would and records the call.
 * Changes made after opening are brought in by RefreshLists or ApplyUserRights. The expected texts
 * are the translation keys themselves, since the fixture's translation returns its argument.
 */
#include "live/MonitorDlg.h"

#include "TaskEditorFixture.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "automation/TextRecorder.h"
#include "win/Utf.h"

#include <string>
#include <vector>

namespace {

using namespace vela::automation;

// The caption a skinned button draws.
struct CaptionReader : CxSkinButton {
    static CString Of(CxSkinButton& button)
    {
        // Naming the member through the derived struct gives a pointer to a member of
        // CxSkinButton, which then works on a button that is no CaptionReader. For a protected
        // member this is allowed where a plain button.caption is not.
        CString CxSkinButton::*caption = &CaptionReader::caption;
        return button.*caption;
    }
};

// The bottom toolbar as the panel sees it: a tick starts the task at its row, or stops the one
// that runs; rebuilding the run menus calls the panel back.
class ToolbarStandIn : public IMonitorPanelHost {
public:
    explicit ToolbarStandIn(XMLMonitorScheme& plan) : plan(plan) {}

    XMLMonitorScheme& MonitorPlan() override { return plan; }
    CString RunningTaskName() override { return runningTask; }
    CString RunningPlanName() override { return runningPlan; }
    void OnTaskEditor() override { calls.push_back(L"task editor"); }
    void OnPlanEditor() override { calls.push_back(L"plan editor"); }
    void OnPauseResume() override { calls.push_back(L"pause"); }
    void OnImportPlanFile() override { calls.push_back(L"import"); }
    void OnExportPlanFile() override { calls.push_back(L"export"); }
    void OnRunTask(UINT command) override
    {
        // The command carries a row, not an id. With ids 2, 5 and 7, command 34202 is row 2 and so
        // the task with id 7. The same task again clears the running name, and a row past the end
        // gives an empty name, which leaves nothing running.
        commands.push_back(command);
        // The run menu's tasks, sorted by id as the panel lists them.
        std::vector<std::pair<std::uint32_t, std::string>> tasks;
        for (XMLTask* t = plan.FirstTask(); t != nullptr; t = plan.NextTask())
            tasks.emplace_back(t->id, t->name);
        // Pairs compare by their first part, so this sorts by id; the rows must come out in the
        // panel's order or a command would start the wrong task.
        std::sort(tasks.begin(), tasks.end());
        const std::size_t row = command - kRunTaskFirstCommand;
        const CString name = row < tasks.size() ? CString(Utf8ToWide(tasks[row].second).c_str()) : CString();
        runningTask = name == runningTask ? CString() : name;
    }
    void OnRunPlan(UINT command) override { commands.push_back(command); }
    void RebuildRunMenus() override
    {
        ++rebuilds;
        // The panel is told that it is not paused, and its pause button is disabled when no task
        // runs. The pointer is null until the fixture's constructor sets it.
        if (panel != nullptr)
            panel->SetPauseButton(0, runningTask.IsEmpty() ? 1 : 0);
    }
    // Unlocked grants each right, whatever the table says; otherwise a number outside the table is
    // refused before it can index it.
    bool MayUseRight(int right) override { return unlocked || (right >= 0 && right < 28 && rights[right]); }
    void ColourLists(CProcessListCtrl&, CProcessListCtrl&) override { ++colourings; }
    void HideRightToolBar() override {}

    XMLMonitorScheme& plan;
    CMonitorDlg* panel = nullptr;
    CString runningTask;
    CString runningPlan;
    std::vector<std::wstring> calls;
    std::vector<UINT> commands;
    int rebuilds = 0;
    int colourings = 0;
    bool unlocked = false;
    // Rights 1 to 4 are granted and the others not. In these tests right 1 governs the task ticks,
    // 2 the task button, and 4 the import and export buttons.
    bool rights[28] = {false, true, true, true, true};
};

class MonitorDlgTest : public TaskEditorFixture {
protected:
    MonitorDlgTest()
    {
        // The services are installed before a window exists, so that the panel finds its bitmaps
        // and texts while it is being created.
        SkinServices services;
        services.findBitmap = &ProgramSkinBitmap;
        services.translate = [](const CString& key) { return key; };
        InstallSkinServices(services);
        main.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 968), nullptr, 0);
        toolbar.panel = &panel;
    }
    ~MonitorDlgTest() override
    {
        // The panel goes before the main window it was created on. A test that never opened it has
        // no handle to destroy.
        if (panel.GetSafeHwnd() != nullptr)
            panel.DestroyWindow();
        main.DestroyWindow();
    }
    // Extra is the height added to the docked panel: 768 - 139 - 129 gives 500 pixels, and 200
    // more make 700. LayoutPanel gets the same number as the window's size, and both come before
    // the panel is shown.
    void Open(int extra = 0)
    {
        ASSERT_TRUE(panel.Create(&main, &toolbar));
        panel.MoveWindow(1024 - 182, 129, 167, 768 - 139 - 129 + extra);
        panel.LayoutPanel(extra);
        panel.ShowWindow(SW_SHOW);
        ui.Pump();
    }
    std::vector<std::wstring> Rows(CProcessListCtrl& list)
    {
        std::vector<std::wstring> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetItemText(i, 0).GetString());
        return rows;
    }
    // Clicks the tick box of a row (the box lies right of the cell's middle).
    void ClickTick(CProcessListCtrl& list, int row)
    {
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(row, 1, LVIR_BOUNDS, cell));
        // The list gives the cell in its own client coordinates, while the click needs screen
        // coordinates, hence the conversion below.
        CPoint point((cell.left + cell.right) / 2 + 7, (cell.top + cell.bottom) / 2);
        list.ClientToScreen(&point);
        // Puts a second between two clicks, longer than the default double-click time of half a
        // second, so that two ticks of one row stay separate clicks.
        PlatformClock::Advance(1000);
        ui.Click(point);
        ui.Pump();
    }
    CRect PlaceInPanel(CWnd& child)
    {
        // GetWindowRect answers in screen coordinates; ScreenToClient moves both corners, so the
        // size stays and only the origin changes.
        CRect rect;
        child.GetWindowRect(&rect);
        panel.ScreenToClient(&rect);
        return rect;
    }

    CWnd main;
    ToolbarStandIn toolbar{host.plan};
    CMonitorDlg panel;
};

TEST_F(MonitorDlgTest, RowsFollowTheIdsAndTheRunningTaskIsTicked)
{
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
        AddPlanTask(name, 1);
    // The gaps in the ids tell a row apart from an id: the item data must count 34200, 34201,
    // 34202 although the ids are 2, 5 and 7.
    for (const char* name : {"A", "C", "D", "F"})
        host.plan.RemoveTask(name);  // ids 2, 5 and 7 remain
    host.plan.AddProject("Night");
    toolbar.runningTask = L"E";
    Open();
    EXPECT_EQ(Rows(panel.taskList), (std::vector<std::wstring>{L"2 B", L"5 E", L"7 G"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(panel.taskList.GetItemData(row), 34200u + row);
    EXPECT_EQ(Rows(panel.planList), std::vector<std::wstring>{L"1 Night"});
    EXPECT_EQ(panel.planList.GetItemData(0), 34000u);
    EXPECT_EQ(toolbar.colourings, 1);

    // The tick of another task starts it and moves the tick; the running one's stops it.
    ClickTick(panel.taskList, 2);
    EXPECT_EQ(toolbar.commands, std::vector<UINT>{34202});
    EXPECT_EQ(toolbar.runningTask, L"G");
    // The toggle reports the state it leaves behind, so 0 means the row was ticked. It also takes
    // that tick away, and RefreshLists restores it from the running task before the next click.
    EXPECT_EQ(panel.taskList.ToggleCheckCell(2, 1), 0) << "row 3 was ticked";
    panel.RefreshLists();
    ClickTick(panel.taskList, 2);
    EXPECT_TRUE(toolbar.runningTask.IsEmpty());
    EXPECT_FALSE(::IsWindowEnabled(panel.pauseButton.GetSafeHwnd()));
}

TEST_F(MonitorDlgTest, TheRunningRowIsScrolledToTheTop)
{
    for (int i = 1; i <= 20; ++i)
        AddPlanTask(("T" + std::to_string(i)).c_str(), 1);
    toolbar.runningTask = L"T12";
    Open();
    // T12 has id 12 and therefore row 11, counted from 0. The eight tasks after it leave enough
    // rows to scroll it right up to the top.
    EXPECT_EQ(panel.taskList.GetTopIndex(), 11);
}

// A name takes the room the tick column leaves, the header's titles show whole, and a name
// longer still shows whole in a tip under the mouse; one that fits has no tip.
TEST_F(MonitorDlgTest, NamesUseTheListsWidthAndACutNameShowsWholeInATip)
{
    AddPlanTask("Car park", 1);
    AddPlanTask("Warehouse loading bays, north and south", 1);
    host.plan.AddProject("Nights");
    vela::automation::TextRecorder texts;
    Open();
    for (CProcessListCtrl* list : {&panel.taskList, &panel.planList}) {
        CRect client;
        list->GetClientRect(&client);
        EXPECT_EQ(list->GetColumnWidth(0) + list->GetColumnWidth(1), client.Width()) << "no room left unused";
    }
    // Paints the panel and its children at once, so that the recorder has seen the titles and
    // names before they are examined.
    RedrawWindow(panel.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ui.Pump();
    // Without this flag the loop would also pass if none of the fitting names had been drawn.
    bool fitted = false;
    for (const SeenText& seen : texts.Take()) {
        if (seen.text == L"running") {
            EXPECT_FALSE(seen.shortened || seen.Cut()) << "the tick column's title";
        }
        if (seen.text == L"1 Car park" || seen.text == L"1 Nights") {
            fitted = true;
            EXPECT_FALSE(seen.shortened || seen.Cut()) << WideToUtf8(seen.text);
        }
    }
    EXPECT_TRUE(fitted);

    // What a tip shows while the mouse rests on the name of a row.
    auto tipAt = [&](int row) {
        CRect cell;
        panel.taskList.GetSubItemRect(row, 0, LVIR_LABEL, cell);
        CPoint point(cell.CenterPoint());
        panel.taskList.ClientToScreen(&point);
        // Drops what was drawn so far, so that a text found afterwards was drawn for this tip and
        // not for the one before.
        texts.Take();
        ui.MoveTo(point);
        auto shownTip = [] {
            // A tip is a top-level window of its own and no child of the list, so the search goes
            // through the desktop's windows and takes the first visible one of the tooltip class.
            for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
                wchar_t name[64] = {};
                GetClassNameW(w, name, 64);
                if (std::wstring(name) == TOOLTIPS_CLASS && IsWindowVisible(w))
                    return w;
            }
            // A typed null handle, because both returns of the lambda must have the same type for
            // its result to be deduced.
            return HWND{};
        };
        // No tip within the time allowed gives an empty string, which is the expected answer for a
        // name that fits.
        if (!ui.PumpUntil([&] { return shownTip() != nullptr; }, 2000))
            return std::wstring();
        // The list may repaint under the mouse and record the same name, so only text drawn in the
        // tip's own window counts.
        for (const SeenText& seen : texts.Take())
            if (seen.window == shownTip())
                return seen.text;
        return std::wstring();
    };
    EXPECT_EQ(tipAt(1), L"2 Warehouse loading bays, north and south");
    EXPECT_EQ(tipAt(0), L"") << "a name that fits";
    // The move from row 0 back to row 1 shows that a name without a tip does not keep the next one
    // from getting its own.
    EXPECT_EQ(tipAt(1), L"2 Warehouse loading bays, north and south") << "from a name that fits";
}

TEST_F(MonitorDlgTest, TicksWithoutTheRightAreInertUntilUnlocked)
{
    AddPlanTask("Lobby", 1);
    toolbar.rights[1] = false;
    Open();
    ClickTick(panel.taskList, 0);
    EXPECT_TRUE(toolbar.commands.empty());
    toolbar.unlocked = true;
    panel.RefreshLists();
    ClickTick(panel.taskList, 0);
    // The commands are not cleared in between, so exactly one entry also shows that the first
    // click left nothing behind.
    EXPECT_EQ(toolbar.commands, std::vector<UINT>{34200});
}

// Shown with the page, the panel's buttons take the rights of then, as its ticks do.
TEST_F(MonitorDlgTest, LayingOutThePanelAppliesTheRightsToItsButtons)
{
    // The rights are taken away before Open and ApplyUserRights is not called here, so the
    // disabled buttons must come from opening the panel.
    toolbar.rights[2] = false;
    toolbar.rights[4] = false;
    Open();
    EXPECT_FALSE(::IsWindowEnabled(panel.taskButton.GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowEnabled(panel.planButton.GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowEnabled(panel.importButton.GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowEnabled(panel.exportButton.GetSafeHwnd()));
}

TEST_F(MonitorDlgTest, PauseButtonCaptionAndStateAndTheRights)
{
    Open();
    // The first argument chooses the caption, 1 for Resume and 0 for Pause; the second disables
    // the button when it is 1.
    panel.SetPauseButton(1, 0);
    EXPECT_EQ(CaptionReader::Of(panel.pauseButton), L"Resume");
    EXPECT_TRUE(::IsWindowEnabled(panel.pauseButton.GetSafeHwnd()));
    panel.SetPauseButton(0, 1);
    EXPECT_EQ(CaptionReader::Of(panel.pauseButton), L"Pause");
    EXPECT_FALSE(::IsWindowEnabled(panel.pauseButton.GetSafeHwnd()));

    toolbar.rights[2] = false;
    toolbar.rights[4] = false;
    panel.ApplyUserRights();
    EXPECT_FALSE(::IsWindowEnabled(panel.taskButton.GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowEnabled(panel.planButton.GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowEnabled(panel.importButton.GetSafeHwnd()));
    toolbar.unlocked = true;
    panel.ApplyUserRights();
    EXPECT_TRUE(::IsWindowEnabled(panel.taskButton.GetSafeHwnd()));

    PlatformClock::Advance(1000);
    ui.Click(panel.planButton.GetSafeHwnd());
    ui.Pump();
    EXPECT_EQ(toolbar.calls, std::vector<std::wstring>{L"plan editor"});
}

TEST_F(MonitorDlgTest, DockedAtNineHundredSixtyEightPixelsSplitsTheExtraHeight)
{
    Open(200);
    // The lists are 246 pixels high each: 201 to 447 and 451 to 697, with a gap of 4 between them
    // and 3 left below in the 700 pixels.
    EXPECT_EQ(PlaceInPanel(panel.taskList), CRect(0, 201, 167, 201 + 246));
    EXPECT_EQ(PlaceInPanel(panel.planList), CRect(0, 451, 167, 451 + 246));
    EXPECT_FALSE(panel.title.IsWindowVisible());
    EXPECT_FALSE(panel.closeButton.IsWindowVisible());
    Screenshot(panel.GetSafeHwnd(), "monitor-docked.png");
}

TEST_F(MonitorDlgTest, FloatingShowsTitleAndCloseAndEnterOrEscapeDoNothing)
{
    AddPlanTask("Lobby", 4);
    AddPlanTask("Yard", 1);
    host.plan.AddProject("Night");
    toolbar.runningTask = L"Yard";
    // Set before Open so that the first layout already knows about the frame.
    panel.framed = 1;
    Open();
    panel.MoveWindow(600, 43, 182, 509);
    ui.Pump();
    EXPECT_TRUE(panel.title.IsWindowVisible());
    // The framed panel is 182 wide against 167 docked, and the list keeps its 167 pixels, moved 8
    // to the right: 8 + 167 = 175.
    EXPECT_EQ(PlaceInPanel(panel.taskList), CRect(8, 224, 175, 361));
    EXPECT_EQ(PlaceInPanel(panel.taskButton), CRect(18, 30, 158, 58));
    Screenshot(panel.GetSafeHwnd(), "monitor-floating.png");

    // The focus in the list sends both keys into the dialog, where the default handling of Escape
    // and Enter would close it.
    panel.taskList.SetFocus();
    ui.PressKey(VK_ESCAPE);
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_TRUE(panel.IsWindowVisible());
    PlatformClock::Advance(1000);
    ui.Click(panel.closeButton.GetSafeHwnd());
    ui.Pump();
    EXPECT_FALSE(panel.IsWindowVisible());
}

}  // namespace
