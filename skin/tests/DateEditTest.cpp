/*
 * Drives a masked edit control with simulated keys and checks the text, the caret and the number
 * of beeps that result. Start selects a mode, may replace the text, and then sets the focus and
 * the caret; Type sends the keys and pumps the messages before a test reads anything back. One
 * window serves a whole table of cases, so each row sets the mode again before it checks anything.
 */
#include "DateEdit.h"
#include "SkinWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

using vela::automation::Session;

class DateEditTest : public ::testing::Test {
protected:
    DateEditTest() : host(300, 100)
    {
        edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &host, 100);
    }
    std::wstring Text()
    {
        CString text;
        edit.GetWindowText(text);
        return text.GetString();
    }
    // Returns the start of the selection, which is the caret position only while nothing is
    // selected.
    int Caret()
    {
        int start = 0, end = 0;
        edit.GetSel(start, end);
        return start;
    }
    void Start(const wchar_t* mode, const wchar_t* text = nullptr, int caret = 0)
    {
        // The mode comes before the text, because choosing a mode writes its empty mask into the
        // control and would wipe out a text set earlier. Without a text the empty mask stays.
        edit.SetEditMode(mode);
        if (text)
            edit.SetWindowText(text);
        edit.SetFocus();
        edit.SetSel(caret, caret);
        ui.Pump();
    }
    void Type(const std::wstring& keys)
    {
        ui.Type(keys);
        ui.Pump();
    }

    // Members are destroyed in reverse order: the edit goes before its parent window, and the
    // session outlives both.
    Session ui;
    HostWindow host;
    CDateEdit edit;
};

} // namespace

TEST_F(DateEditTest, ModesSetTheirMaskAndTextWhateverTheCase)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* text;
        int date, time, dateTime;
    };
    const Case cases[] = {
        {L"timeedit", L"  :  ", 0, 1, 0},
        {L"DATEEDIT", L"    -  -  ", 1, 0, 0},
        {L"DateTimeEdit", L"    -  -     :  ", 0, 0, 1},
    };
    for (const Case& c : cases) {
        edit.SetEditMode(c.name);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(edit.masked, 1);
        EXPECT_EQ(edit.dateMode, c.date);
        EXPECT_EQ(edit.timeMode, c.time);
        EXPECT_EQ(edit.dateTimeMode, c.dateTime);
        // The copy is as long as the mask: 5 characters for a time, 10 for a date, 16 for both.
        EXPECT_EQ(edit.textCopy.GetLength(), static_cast<int>(wcslen(c.text)));
    }
    edit.SetWindowText(L"kept");
    // No mode has this name, so the mask is switched off and the text set just before survives.
    edit.SetEditMode(L"CLOCK");
    EXPECT_EQ(edit.masked, 0);
    EXPECT_EQ(Text(), L"kept");
}

TEST_F(DateEditTest, TimeIsTypedThroughTheMask)
{
    struct Case {
        const wchar_t* start; // null: the empty mask
        int caret;
        const wchar_t* typed;
        const wchar_t* result;
        int caretAfter;
        unsigned beeps;
    };
    // In the row with 23, the 2 gives 20:00 with the caret at 1; the 3 then gives 23:00, and the
    // caret goes past the colon to 3.
    const Case cases[] = {
        {nullptr, 0, L"0930", L"09:30", 5, 0},
        {nullptr, 0, L"09305", L"09:30", 5, 1},  // a fifth digit beeps
        {nullptr, 0, L"1", L"10:00", 1, 0},       // 0..2 fill the rest
        {nullptr, 0, L"2", L"20:00", 1, 0},
        {nullptr, 0, L"7", L"  :  ", 0, 0},       // 3..9 are dropped silently
        {nullptr, 0, L"25", L"20:00", 1, 0},      // a second digit 4..9 after 2 is dropped
        {nullptr, 0, L"23", L"23:00", 3, 0},      // and the separator is stepped over
        {L"09:30", 1, L" ", L"0 :30", 3, 0},      // a space overwrites any position
        {L"09:30", 0, L"a", L"09:30", 0, 1},      // letters beep
        {L"09:30", 2, L"4", L"09:40", 4, 0},      // on the separator: stepped over first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)) + " from " +
                     testing::PrintToString(std::wstring(c.start ? c.start : L"<empty>")));
        Start(L"TIMEEDIT", c.start, c.caret);
        // The counter runs on from row to row, so only the difference belongs to this one.
        const unsigned before = Session::BeepCount();
        Type(c.typed);
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(Caret(), c.caretAfter);
        EXPECT_EQ(Session::BeepCount() - before, c.beeps);
    }
}

TEST_F(DateEditTest, BackspaceMovesOnlyAndEditingKeysDoNothing)
{
    Start(L"TIMEEDIT", L"09:30", 4);
    Type(L"\b");
    EXPECT_EQ(Text(), L"09:30");
    EXPECT_EQ(Caret(), 3);
    edit.SetSel(0, 0);
    const unsigned before = Session::BeepCount();
    Type(L"\b");
    EXPECT_EQ(Session::BeepCount(), before + 1) << "backspace at the start beeps";

    // With the caret at 1, Delete would remove the 9 in a plain edit control.
    edit.SetSel(1, 1);
    ui.PressKey(VK_DELETE);
    ui.Chord({VK_CONTROL}, 'X');
    ui.Chord({VK_CONTROL}, 'V');
    edit.SendMessage(WM_CLEAR);
    edit.SendMessage(WM_PASTE);
    edit.SendMessage(WM_CHAR, 0x4E2D, 0); // above 255
    ui.Pump();
    EXPECT_EQ(Text(), L"09:30");

    // Text set by the program is shown as given.
    edit.SetWindowText(L"99:99");
    EXPECT_EQ(Text(), L"99:99");
}

TEST_F(DateEditTest, DateIsCorrectedWhileTyped)
{
    Start(L"DATEEDIT");
    // One digit is enough to fill in month and day with 01, while the rest of the year stays
    // blank.
    Type(L"2");
    EXPECT_EQ(Text(), L"2   -01-01");
    Type(L"024");
    EXPECT_EQ(Text(), L"2024-01-01");
    EXPECT_EQ(Caret(), 5) << "the separator is typed for the user";
    Type(L"06");
    EXPECT_EQ(Text(), L"2024-06-01");
    // The 4 cannot start a day, so a 0 is entered in its place and the caret moves from 8 to 9;
    // the 5 that follows makes the day 05.
    Type(L"4");
    EXPECT_EQ(Text(), L"2024-06-01") << "a day's first digit above 3 becomes 0";
    EXPECT_EQ(Caret(), 9);
    Type(L"5");
    EXPECT_EQ(Text(), L"2024-06-05");
}
