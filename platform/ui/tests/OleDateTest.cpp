/*
 * Checks that date and time texts convert only when complete and in range, with failures leaving
 * the output alone, and that the automation session counts message beeps.
 */
#include "automation/Automation.h"
#include "win/Ole.h"
#include "win/User.h"

#include <gtest/gtest.h>

TEST(VarDateFromStr, ConvertsWholeTextsAndRefusesBlanksWhereDigitsGo)
{
    struct Case {
        const wchar_t* text;
        bool converts;
    };
    // Half-filled texts with blanks for digits must fail, as must impossible values: 2024 is a
    // leap year, so 29 February converts there but not in 2023.
    const Case cases[] = {
        {L"09:30", true},
        {L"0:00", true},
        {L"23:59", true},
        {L"2024-06-01", true},
        {L"2024-06-01 09:30", true},
        {L"2024-02-29", true},
        {L"0 :  ", false},
        {L"  :  ", false},
        {L"09:3 ", false},
        {L" 9:30", false},
        {L"2024-0 -  ", false},
        {L"2   -01-01", false},
        {L"2024-06-01  09:30", false},
        {L"24:00", false},
        {L"12:60", false},
        {L"2023-02-29", false},
        {L"2024-13-01", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        DATE value = -1;
        const HRESULT hr = VarDateFromStr(c.text, 0, 0, &value);
        EXPECT_EQ(SUCCEEDED(hr), c.converts) << testing::PrintToString(std::wstring(c.text));
        if (!c.converts) {
            EXPECT_EQ(value, -1) << "nothing written on failure";
        }
    }
    DATE value = 0;
    // A DATE counts days, so noon without a date is 0.5.
    ASSERT_EQ(VarDateFromStr(L"12:00", 0, 0, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(VarDateFromStr(nullptr, 0, 0, &value), E_INVALIDARG);
}

TEST(HeadlessBackend, CountsBeepsForTheAutomationLibrary)
{
    // The count is shared, so only its growth is checked.
    const unsigned before = vela::automation::Session::BeepCount();
    MessageBeep(0);
    MessageBeep(0xFFFFFFFF);
    EXPECT_EQ(vela::automation::Session::BeepCount(), before + 2);
}
