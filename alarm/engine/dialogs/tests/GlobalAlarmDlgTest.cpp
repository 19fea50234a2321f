/*
 * Checks the global alarm settings dialog, which keeps one record per alarm type and shows the
 * record of the selected tab. Tests put settings into the engine, open the dialog, change its
 * controls and compare what ReadControls returns, what the engine holds and what was posted to the
 * host. Leaving a tab keeps its edits in the dialog, and Save hands them to the engine. Save then
 * stays disabled until OnSettingsSaved is called, which the tests do themselves in the engine's
 * place.
 */
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"

#include "AlarmDialogFixture.h"
#include "alarm/engine/AlarmConfigPrompt.h"
#include "corvex/LogicCodes.h"
#include "res/AlarmConfigResources.h"

namespace {

using namespace vela::automation;

// Tabs when the program has iDms: Detect, Cover, Lose, External, Host, iDmsAlarm, Disconnect.
constexpr int kTabCover = 1;
// Holds only for a dialog created with the iDms tab. Without it Disconnect moves down to index 5.
constexpr int kTabIdms = 5;
constexpr int kTabDisconnect = 6;

class GlobalAlarmDlgTest : public AlarmDialogFixture {
protected:
    // Seed the engine before this call when a test needs stored settings. A failed ASSERT returns
    // from the helper only.
    void Open()
    {
        ASSERT_TRUE(dlg.Create(nullptr, &host));
        dlg.Open();
        ui.Pump();
    }
    HWND Item(int id) { return ui.Control(dlg.GetSafeHwnd(), id); }
    void Press(int id)
    {
        PressButton(ui, Item(id));
        ui.Pump();
    }
    void Check(int id, bool on) { ASSERT_TRUE(SetCheck(ui, Item(id), on ? BST_CHECKED : BST_UNCHECKED)); }
    // Selecting another tab also makes the dialog take over the edits of the tab being left.
    void Tab(int index)
    {
        ASSERT_TRUE(SelectTab(ui, Item(IDC_GLOBAL_TABS), index));
        ui.Pump();
    }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    AlarmGlobalList EngineGlobals()
    {
        AlarmGlobalList globals;
        engine.GetGlobals(globals);
        return globals;
    }
    // The result points into the list passed in, so the caller keeps that list in a local variable
    // while using it. A type without a record gives nullptr.
    static const tagAlarmGlobal* Find(const AlarmGlobalList& list, int type)
    {
        for (const tagAlarmGlobal& record : list)
            if (record.alarmtype == type)
                return &record;
        return nullptr;
    }
    // Motion detection with sound and the report on, the map bit and a pop-up count of 9 that have
    // no visible control.
    void SeedDetect()
    {
        AlarmGlobalList globals(1);
        globals[0].alarmtype = 3;
        globals[0].switchBits = GLOBAL_SWITCH_SOUND | GLOBAL_SWITCH_REPORT | GLOBAL_SWITCH_MAP;
        // The pair 3 and 0x1 is how the line "Stop after AlarmConfirm" is stored.
        globals[0].Autio.nparam1 = 3;
        globals[0].Autio.nparam2 = 0x1;
        globals[0].nparam1 = 9;
        // Replaces the engine's whole list, so detection is the only type with settings
        // afterwards.
        engine.SetGlobals(globals);
    }

    CGlobalAlarmDlg dlg;
};

TEST_F(GlobalAlarmDlgTest, TabsMapToAlarmTypesWithAndWithoutTheIdmsTab)
{
    ASSERT_TRUE(dlg.Create(nullptr, &host, true));
    // Seven alarm types and the TV-wall page make 8 tabs. Without iDms there are 7.
    EXPECT_EQ(dlg.typeTabs.GetItemCount(), 8) << "the last tab is the TV-wall page";
    CGlobalAlarmDlg plain;
    ASSERT_TRUE(plain.Create(nullptr, &host, false));
    EXPECT_EQ(plain.typeTabs.GetItemCount(), 7);
    struct Case {
        int tab;
        int withIdms;
        int withoutIdms;
    };
    // Dropping the iDms tab shifts what follows: tab 5 is type 7 with it and type 5 without. The
    // TV-wall tab, 6 or 7, has no type and gives -1. An index outside the tabs, such as 9 or -1,
    // falls back to type 3, and so does 7 in the shorter dialog.
    const Case cases[] = {{0, 3, 3}, {1, 2, 2},  {2, 1, 1},  {3, 4, 4}, {4, 6, 6},
                          {5, 7, 5}, {6, 5, -1}, {7, -1, 3}, {9, 3, 3}, {-1, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(dlg.TypeOfTab(c.tab), c.withIdms) << c.tab;
        EXPECT_EQ(plain.TypeOfTab(c.tab), c.withoutIdms) << c.tab;
    }
}

TEST_F(GlobalAlarmDlgTest, ReadControlsStoresTimeSpansAndClampsTheNumbers)
{
    Open();
    struct Case {
        int switchId;
        int comboId;
        int secondsId;
        const wchar_t* line;
        const wchar_t* seconds;
        std::int32_t value;
        std::int32_t flags;
        const wchar_t* shown;  // the seconds edit afterwards
    };
    // Flag 0x2 marks a span in seconds and 0x1 one of the other lines, whose own value is then
    // stored: 1 for "AlarmTime", 3 for "Stop after AlarmConfirm". Seconds are capped at 10000, so
    // 99999 becomes 10000 while 10000 itself is kept.
    const Case cases[] = {
        {IDC_GLOBAL_AUDIO, IDC_GLOBAL_AUDIO_SPAN, IDC_GLOBAL_AUDIO_SECONDS, L"Fix Second", L"30", 30, 0x2, L"30"},
        {IDC_GLOBAL_AUDIO, IDC_GLOBAL_AUDIO_SPAN, IDC_GLOBAL_AUDIO_SECONDS, L"Stop after AlarmConfirm", L"", 3, 0x1,
         L""},
        {IDC_GLOBAL_VIDEO, IDC_GLOBAL_VIDEO_SPAN, IDC_GLOBAL_VIDEO_SECONDS, L"Fix Second", L"99999", 10000, 0x2,
         L"10000"},
        {IDC_GLOBAL_VIDEO, IDC_GLOBAL_VIDEO_SPAN, IDC_GLOBAL_VIDEO_SECONDS, L"AlarmTime", L"", 1, 0x1, L""},
        // "Fix Second" with the edit left empty keeps the line's own value.
        {IDC_GLOBAL_ASSIST, IDC_GLOBAL_ASSIST_SPAN, IDC_GLOBAL_ASSIST_SECONDS, L"Fix Second", L"", 2, 0x2, L""},
        {IDC_GLOBAL_ASSIST, IDC_GLOBAL_ASSIST_SPAN, IDC_GLOBAL_ASSIST_SECONDS, L"Fix Second", L"10000", 10000, 0x2,
         L"10000"},
    };
    for (const Case& c : cases) {
        // Clears the switches and spans of the previous case, then brings the enabled states in
        // line with the cleared controls.
        dlg.ResetControls();
        dlg.UpdateControlStates();
        Check(c.switchId, true);
        ASSERT_TRUE(ChooseComboItem(ui, Item(c.comboId), c.line));
        ui.Pump();
        // The seconds edit can be used only with the "Fix Second" line, so the other cases leave
        // it empty.
        EXPECT_EQ(Enabled(c.secondsId), std::wstring(c.line) == L"Fix Second") << c.line;
        if (*c.seconds != 0)
            SetEditText(ui, Item(c.secondsId), c.seconds);
        const tagAlarmGlobal record = dlg.ReadControls();
        // Video and Assistant share one action type, but the sound block has another. A null
        // pointer therefore stands for the sound block in the two lines below.
        const tagAlarmAction* action = c.switchId == IDC_GLOBAL_VIDEO    ? &record.Video
                                       : c.switchId == IDC_GLOBAL_ASSIST ? &record.Assistant
                                                                         : nullptr;
        const std::int32_t value = action != nullptr ? action->nparam1 : record.Autio.nparam1;
        const std::int32_t flags = action != nullptr ? action->nparam2 : record.Autio.nparam2;
        EXPECT_EQ(value, c.value) << c.line << " " << c.seconds;
        EXPECT_EQ(flags, c.flags) << c.line << " " << c.seconds;
        // A capped number is also written back to the edit, so the operator sees the value that is
        // stored.
        EXPECT_EQ(ReadText(Item(c.secondsId)), c.shown);
        // No tab was selected, so the first one is shown, and that is type 3.
        EXPECT_EQ(record.alarmtype, 3);
        EXPECT_EQ(record.nparam1, 4) << "the pop-up count of a type without settings";
    }

    struct Minutes {
        const wchar_t* typed;
        std::int32_t stored;
        const wchar_t* shown;
    };
    // Minutes are held between 1 and 5: 9 becomes 5, 0 becomes 1, and 3 stays as typed. As with
    // the seconds, the edit shows the corrected number.
    for (const Minutes& m : {Minutes{L"9", 5, L"5"}, Minutes{L"0", 1, L"1"}, Minutes{L"3", 3, L"3"}}) {
        dlg.ResetControls();
        Check(IDC_GLOBAL_RECORD, true);
        SetEditText(ui, Item(IDC_GLOBAL_RECORD_MINUTES), m.typed);
        const tagAlarmGlobal record = dlg.ReadControls();
        EXPECT_EQ(record.Record.nparam1, m.stored) << m.typed;
        EXPECT_EQ(record.Record.nparam2, 0x2);
        // Equality, not a bit test: after the reset no other switch may still be on.
        EXPECT_EQ(record.switchBits, GLOBAL_SWITCH_RECORD);
        EXPECT_EQ(ReadText(Item(IDC_GLOBAL_RECORD_MINUTES)), m.shown);
    }
}

TEST_F(GlobalAlarmDlgTest, OnlyWavAndMp3SoundFilesAreStored)
{
    Open();
    struct Case {
        const wchar_t* file;
        bool stored;
    };
    // The ending is compared without regard to case, so BELL.MP3 passes, and it must match in
    // full, so siren.wave does not.
    for (const Case& c : {Case{L"/sounds/siren.wav", true}, Case{L"/sounds/BELL.MP3", true},
                          Case{L"/sounds/siren.wave", false}, Case{L"", false}}) {
        dlg.ResetControls();
        Check(IDC_GLOBAL_AUDIO, true);
        ::SetWindowTextW(Item(IDC_GLOBAL_SOUND_FILE), c.file);
        const tagAlarmGlobal record = dlg.ReadControls();
        // Bit 0x10000 says that a sound file is stored. It and the path go together: for a refused
        // name the bit is clear and the path empty.
        EXPECT_EQ((record.Autio.nparam2 & 0x10000) != 0, c.stored) << c.file;
        EXPECT_EQ(std::string(FieldText(record.Autio.szParam10)), c.stored ? WideToUtf8(c.file) : "") << c.file;
    }
}

TEST_F(GlobalAlarmDlgTest, ASwitchedOnBlockWithoutASpanEndsTheReading)
{
    Open();
    Check(IDC_GLOBAL_AUDIO, true);
    Check(IDC_GLOBAL_VIDEO, true);
    Check(IDC_GLOBAL_REPORT, true);
    // Setting the selection from code sends no change notification, so the dialog meets the empty
    // span only when it reads the controls.
    dlg.videoSpan.SetCurSel(-1);
    const tagAlarmGlobal record = dlg.ReadControls();
    // The blocks are read in a fixed order. Sound is complete, and video sets its switch bit
    // before its empty span stops the reading.
    EXPECT_EQ(record.switchBits, GLOBAL_SWITCH_SOUND | GLOBAL_SWITCH_VIDEO) << "the report after it is not read";
    EXPECT_EQ(record.Autio.nparam1, 3);
    // The pop-up count would be 4 for a type without settings. It stays 0 because it is filled in
    // after the point where the reading stopped.
    EXPECT_EQ(record.nparam1, 0);
}

TEST_F(GlobalAlarmDlgTest, CompareWithStoredFindsEveryDifference)
{
    SeedDetect();
    Open();
    const tagAlarmGlobal shown = dlg.ReadControls();
    // The seeded map bit and the count of 9 have no visible control, so a result of 0 also proves
    // that ReadControls carries them over.
    EXPECT_EQ(dlg.CompareWithStored(shown), 0) << "the stored record read back unchanged";
    tagAlarmGlobal other = shown;
    other.alarmtype = 5;
    // Three results are possible here: 0 for equal, 1 for a stored record that differs and 2 for a
    // type that has no stored record.
    EXPECT_EQ(dlg.CompareWithStored(other), 2);
    // Each edit touches a single field, so a field left out of the comparison fails under its own
    // index.
    const std::function<void(tagAlarmGlobal&)> edits[] = {
        [](tagAlarmGlobal& r) { r.switchBits ^= GLOBAL_SWITCH_OUTPUT; },
        [](tagAlarmGlobal& r) { CopyFixedText(r.Autio.szParam10, "x.wav"); },
        [](tagAlarmGlobal& r) { r.Video.nparam1 = 7; },
        [](tagAlarmGlobal& r) { r.Assistant.nparam2 = 2; },
        [](tagAlarmGlobal& r) { r.Record.nparam1 = 4; },
        [](tagAlarmGlobal& r) { r.nparam1 = 1; },
        [](tagAlarmGlobal& r) { r.nparam2 = 1; },
        [](tagAlarmGlobal& r) { CopyFixedText(r.szParam2, "y"); },
        [](tagAlarmGlobal& r) { r.tvs.push_back(tagAlarmTv{}); },
    };
    for (std::size_t index = 0; index < std::size(edits); ++index) {
        // Starts again from the unchanged record, so that one edit cannot hide behind an earlier
        // one.
        tagAlarmGlobal changed = shown;
        edits[index](changed);
        EXPECT_EQ(dlg.CompareWithStored(changed), 1) << "edit " << index;
    }
}

TEST_F(GlobalAlarmDlgTest, LookingAtTabsChangesNothingAndExitAsksNothing)
{
    SeedDetect();
    Open();
    // Each change of tab reads the controls of the tab being left. For Cover, which has no record,
    // that reading must not count as an edit.
    Tab(kTabCover);
    EXPECT_EQ(dlg.CurrentType(), 2);
    Tab(0);
    Tab(kTabDisconnect);
    EXPECT_FALSE(dlg.Changed());
    EXPECT_EQ(dlg.Settings().size(), 1u) << "a type without settings is not added by looking at it";
    // Nothing has changed, so Exit closes the dialog without a question.
    Press(IDC_GLOBAL_EXIT);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(GlobalAlarmDlgTest, SaveKeepsTheHiddenBitsAndLogsTheChange)
{
    SeedDetect();
    Open();
    // The seeded pair 3 and 0x1 is shown as its line in the span list.
    EXPECT_EQ(ComboSelection(Item(IDC_GLOBAL_AUDIO_SPAN)), L"Stop after AlarmConfirm");
    Check(IDC_GLOBAL_OUTPUT, true);
    // An edit on another tab is kept when the tab is left.
    Tab(kTabCover);
    Check(IDC_GLOBAL_VIDEO, true);
    ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_GLOBAL_VIDEO_SPAN), L"Fix Second"));
    SetEditText(ui, Item(IDC_GLOBAL_VIDEO_SECONDS), L"45");
    Press(IDC_GLOBAL_SAVE);
    EXPECT_FALSE(Enabled(IDC_GLOBAL_SAVE)) << "until the engine reports the save";

    // Read without running the engine first: by the time the press returns, Save has already put
    // the list there.
    const AlarmGlobalList stored = EngineGlobals();
    // The detection record was changed and a cover record added, so one Save carries the edits of
    // both tabs.
    ASSERT_EQ(stored.size(), 2u);
    const tagAlarmGlobal* detect = Find(stored, 3);
    ASSERT_NE(detect, nullptr);
    // The map bit has no control on the page and would be lost if the bits were built from the
    // visible switches alone.
    EXPECT_EQ(detect->switchBits,
              GLOBAL_SWITCH_SOUND | GLOBAL_SWITCH_REPORT | GLOBAL_SWITCH_MAP | GLOBAL_SWITCH_OUTPUT);
    EXPECT_EQ(detect->nparam1, 9);
    const tagAlarmGlobal* cover = Find(stored, 2);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->switchBits, GLOBAL_SWITCH_VIDEO);
    EXPECT_EQ(cover->Video.nparam1, 45);
    EXPECT_EQ(cover->Video.nparam2, 0x2);
    // A type saved for the first time gets a pop-up count of 4, while the detection record above
    // keeps its 9.
    EXPECT_EQ(cover->nparam1, 4);

    // One log message for the whole Save, although two types changed.
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, LOGIC_CMD_LOG_MODIFY_GLOBAL);
    EXPECT_EQ(LogText(host.posted[0]), "Modify global");

    // Showing the tab again shows what was stored.
    Tab(0);
    Tab(kTabCover);
    EXPECT_EQ(ReadText(Item(IDC_GLOBAL_VIDEO_SECONDS)), L"45");
    EXPECT_EQ(ComboSelection(Item(IDC_GLOBAL_VIDEO_SPAN)), L"Fix Second");
    // Stands in for the engine's report, which is what makes Save available again.
    dlg.OnSettingsSaved();
    EXPECT_TRUE(Enabled(IDC_GLOBAL_SAVE));
}

// The operator types the sound's seconds and saves: Exit then asks nothing, the value saved; a change
// made after the Save is asked about, and "No" leaves the saved value. Each round as the one before.
TEST_F(GlobalAlarmDlgTest, ExitAfterSaveAsksOnlyAboutWhatChangedSince)
{
    SeedDetect();
    // Created once and opened again in every round, so anything left over from one round would
    // show in the next. The fixture's Open is not used because it would create the window each
    // time.
    ASSERT_TRUE(dlg.Create(nullptr, &host));
    // Answers No to every box until the watcher is removed after the last round.
    const int answering = ui.AnswerMessageBoxes(IDNO);
    // Clicks into the edit, selects its text and types over it, so the dialog gets the same
    // notifications as from an operator.
    const auto type = [&](int id, const wchar_t* text) {
        ui.Click(Item(id));
        ui.Chord({VK_CONTROL}, 'A');
        ui.Type(text);
        ui.Pump();
    };
    struct Round {
        const wchar_t* saved;
        const wchar_t* afterwards;  // typed after the Save, or nothing
    };
    // In the second round 6 is saved, 7 is typed and the question is answered No, so 6 stays
    // stored. The third round repeats the first and would fail if the discarded 7 lingered.
    for (const Round& round : {Round{L"9", nullptr}, Round{L"6", L"7"}, Round{L"9", nullptr}}) {
        SCOPED_TRACE(testing::Message() << "saved " << _wtoi(round.saved));
        dlg.Open();
        ui.Pump();
        ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_GLOBAL_AUDIO_SPAN), L"Fix Second"));
        ui.Pump();
        type(IDC_GLOBAL_AUDIO_SECONDS, round.saved);
        Press(IDC_GLOBAL_SAVE);
        // The engine's report that it saved them.
        dlg.OnSettingsSaved();
        if (round.afterwards != nullptr)
            type(IDC_GLOBAL_AUDIO_SECONDS, round.afterwards);
        // Counted just before Exit, because the boxes of earlier rounds stay in the record.
        const std::size_t boxes = ui.MessageBoxes().size();
        Press(IDC_GLOBAL_EXIT);
        EXPECT_FALSE(dlg.IsWindowVisible());
        ASSERT_EQ(ui.MessageBoxes().size(), boxes + (round.afterwards != nullptr ? 1 : 0));
        if (round.afterwards != nullptr) {
            EXPECT_EQ(ui.MessageBoxes().back().text, L"Do you save the contents?");
        }
        const AlarmGlobalList stored = EngineGlobals();
        const tagAlarmGlobal* detect = Find(stored, 3);
        ASSERT_NE(detect, nullptr);
        // Compared with the saved number in every round, so a value typed afterwards must not have
        // reached the engine.
        EXPECT_EQ(detect->Autio.nparam1, _wtoi(round.saved));
        EXPECT_EQ(detect->Autio.nparam2, 0x2) << "a fixed span";
    }
    ui.RemoveWatcher(answering);
}

TEST_F(GlobalAlarmDlgTest, TheIdmsTypeKeepsItsTimeControlsDisabled)
{
    Open();
    Tab(kTabIdms);
    EXPECT_EQ(dlg.CurrentType(), 7);
    // All four switches are turned on, so a control that is still disabled below is disabled
    // because of the type and not because of its switch.
    for (int id : {IDC_GLOBAL_AUDIO, IDC_GLOBAL_VIDEO, IDC_GLOBAL_ASSIST, IDC_GLOBAL_RECORD})
        Check(id, true);
    for (int id : {IDC_GLOBAL_AUDIO_SPAN, IDC_GLOBAL_VIDEO_SPAN, IDC_GLOBAL_ASSIST_SPAN, IDC_GLOBAL_AUDIO_SECONDS,
                   IDC_GLOBAL_VIDEO_SECONDS, IDC_GLOBAL_ASSIST_SECONDS, IDC_GLOBAL_RECORD_MINUTES})
        EXPECT_FALSE(Enabled(id)) << id;
    // Choosing a sound file remains possible: only the time controls are closed for this type.
    EXPECT_TRUE(Enabled(IDC_GLOBAL_BROWSE));
    // The same switches on another type enable them.
    Tab(kTabCover);
    for (int id : {IDC_GLOBAL_AUDIO, IDC_GLOBAL_RECORD})
        Check(id, true);
    EXPECT_TRUE(Enabled(IDC_GLOBAL_AUDIO_SPAN));
    EXPECT_TRUE(Enabled(IDC_GLOBAL_RECORD_MINUTES));
    EXPECT_FALSE(Enabled(IDC_GLOBAL_VIDEO_SPAN)) << "its switch is off";
}

TEST_F(GlobalAlarmDlgTest, LeavingWithEditsAsksAndYesSavesANewTypesRecord)
{
    struct Case {
        int answer;
        bool closing;
        bool asked;
        bool saved;
    };
    // With the closing flag set no question appears and the edits are dropped. The Yes prepared
    // for that case is never used.
    for (const Case& c :
         {Case{IDYES, false, true, true}, Case{IDNO, false, true, false}, Case{IDYES, true, false, false}}) {
        // Every case begins with no settings, no posted messages and a dialog of its own, so the
        // counts below belong to one case.
        engine.SetGlobals({});
        host.posted.clear();
        CGlobalAlarmDlg dialog;
        ASSERT_TRUE(dialog.Create(nullptr, &host));
        dialog.Open();
        ui.Pump();
        const std::size_t boxes = ui.MessageBoxes().size();
        // Disconnect is type 5 and has no record, so ticking its report switch makes a record that
        // exists only in the dialog until it is saved.
        ASSERT_TRUE(SelectTab(ui, ui.Control(dialog.GetSafeHwnd(), IDC_GLOBAL_TABS), kTabDisconnect));
        ASSERT_TRUE(SetCheck(ui, ui.Control(dialog.GetSafeHwnd(), IDC_GLOBAL_REPORT), BST_CHECKED));
        const int answering = ui.AnswerMessageBoxes(c.answer);
        g_bClosingDialogs = c.closing;
        // Stays -1 if no box opens, which keeps "never asked" apart from a count of 0.
        int depthWhileAsked = -1;
        const int watching =
            ui.WhenMessageBoxOpens([&](const ShownMessageBox&) { depthWhileAsked = AlarmConfigPromptCount; });
        dialog.SendMessage(WM_CLOSE);
        ui.Pump();
        // The flag and both watchers are put back before the next ASSERT, since a failure there
        // would leave the test with the global flag still set.
        g_bClosingDialogs = false;
        ui.RemoveWatcher(answering);
        ui.RemoveWatcher(watching);
        ASSERT_EQ(ui.MessageBoxes().size(), boxes + (c.asked ? 1 : 0)) << c.answer << c.closing;
        if (c.asked) {
            EXPECT_EQ(ui.MessageBoxes().back().text, L"Do you save the contents?");
            EXPECT_EQ(depthWhileAsked, 1);
        }
        // The count must return to 0 whether the question was answered or never asked.
        EXPECT_EQ(AlarmConfigPromptCount, 0);
        EXPECT_FALSE(dialog.IsWindowVisible());
        const AlarmGlobalList stored = EngineGlobals();
        ASSERT_EQ(stored.size(), c.saved ? 1u : 0u) << c.answer << c.closing;
        if (c.saved) {
            EXPECT_EQ(stored[0].alarmtype, 5);
            EXPECT_EQ(stored[0].switchBits, GLOBAL_SWITCH_REPORT);
            EXPECT_EQ(host.posted.size(), 1u);
        }
    }
}

TEST_F(GlobalAlarmDlgTest, SavedSettingsReachTheEnginesFile)
{
    SeedDetect();
    Open();
    Check(IDC_GLOBAL_ASSIST, true);
    Press(IDC_GLOBAL_SAVE);
    // Lets the engine carry out the save, so that the settings are in its file before they are
    // dropped from memory.
    RunEngine();
    // The engine forgets its settings and reads the saved tree back.
    engine.SetGlobals({});
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    // Runs the posted load command. With the list emptied first, what is found afterwards can only
    // come from the file.
    RunEngine();
    const AlarmGlobalList globals = EngineGlobals();
    ASSERT_EQ(globals.size(), 1u);
    const tagAlarmGlobal* detect = Find(globals, 3);
    ASSERT_NE(detect, nullptr);
    EXPECT_NE(detect->switchBits & GLOBAL_SWITCH_ASSISTANT, 0);
    // The map bit has no control, so this follows it through the dialog, the engine and the file.
    EXPECT_NE(detect->switchBits & GLOBAL_SWITCH_MAP, 0);
}

TEST_F(GlobalAlarmDlgTest, Screenshot)
{
    SeedDetect();
    Open();
    // Sound and report are already on from the seeded record, so the picture shows switched-on
    // blocks with different spans next to each other.
    Check(IDC_GLOBAL_VIDEO, true);
    ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_GLOBAL_VIDEO_SPAN), L"Fix Second"));
    SetEditText(ui, Item(IDC_GLOBAL_VIDEO_SECONDS), L"30");
    Check(IDC_GLOBAL_RECORD, true);
    Screenshot(dlg.GetSafeHwnd(), "global-alarm-dialog.png");
}

}  // namespace
