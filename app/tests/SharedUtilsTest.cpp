/*
 * Checks the shared helpers for sorting, comparing names, splitting text and counting days, and
 * the parser that turns "r,g,b" text into a colour. Small inputs pin the edges: inclusive bounds,
 * null pointers, equal keys, missing numbers and the seconds around midnight. The last test runs
 * the parser over the shipped colour file. The tests share no data, but the day count test changes
 * the process's time zone and leaves it at UTC.
 */
#include "RgbText.h"
#include "SharedUtils.h"

#include "win/Profile.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(SharedUtils, IntSortsOrderTheRangeAndMoveThePartner)
{
    int values[] = {9, 3, 1, 2, 0};
    // Both bounds are inclusive: slots 1 to 3 hold 3, 1, 2 and are sorted, while the 9 and the 0
    // outside stay.
    SortInts(values, 1, 3);
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{9, 1, 2, 3, 0}));
    SortInts(values, 2, 2);
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{9, 1, 2, 3, 0}));
    SortInts(nullptr, 0, 3);

    // Equal keys need not keep their order: the two 5s start with partners 50 and 51 and end with
    // 51 before 50.
    int keys[] = {5, 1, 5, 0};
    int partner[] = {50, 10, 51, 0};
    SortIntsWithPartner(keys, partner, 0, 3);
    EXPECT_EQ(std::vector<int>(keys, keys + 4), (std::vector<int>{0, 1, 5, 5}));
    EXPECT_EQ(std::vector<int>(partner, partner + 4), (std::vector<int>{0, 10, 51, 50}));
}

TEST(SharedUtils, NameSortsMoveWholeSlots)
{
    char texts[3][kNameSlotSize] = {"abc", "ab", "\xC3\xA9t\xC3\xA9"};
    int partner[] = {1, 2, 3};
    SortNameRecords(partner, texts, 0, 2);
    EXPECT_STREQ(texts[0], "ab");
    EXPECT_STREQ(texts[1], "abc");
    EXPECT_STREQ(texts[2], "\xC3\xA9t\xC3\xA9");  // bytes above 127 sort last
    EXPECT_EQ(std::vector<int>(partner, partner + 3), (std::vector<int>{2, 1, 3}));

    int keys[] = {3, 1, 2};
    // The keys belong to the slots as sorted above: 3 to "ab", 1 to "abc", 2 to the accented name.
    // Ascending keys therefore put "abc" first and "ab" last.
    SortNamesByIntKey(texts, keys, 0, 2);
    EXPECT_STREQ(texts[0], "abc");
    EXPECT_STREQ(texts[1], "\xC3\xA9t\xC3\xA9");
    EXPECT_STREQ(texts[2], "ab");
}

TEST(SharedUtils, CompareNameTextOrdersPrefixesFirst)
{
    // The result is the number of the argument that sorts first, 0 for equal texts and -1 when
    // either is null. Bytes compare as unsigned, so 0x80 comes after "a".
    EXPECT_EQ(CompareNameText("ab", "abc"), 1);
    EXPECT_EQ(CompareNameText("abc", "ab"), 2);
    EXPECT_EQ(CompareNameText("abc", "abc"), 0);
    EXPECT_EQ(CompareNameText("\x80", "a"), 2);
    EXPECT_EQ(CompareNameText(nullptr, "a"), -1);
    EXPECT_EQ(CompareNameText("a", nullptr), -1);
}

TEST(SharedUtils, NextTokenSkipsDoubledAndTrailingDelimiters)
{
    char text[] = ",,one,two;;three;,";
    char* context = nullptr;
    std::vector<std::string> tokens;
    for (char* token = NextToken(text, ",;", &context); token != nullptr; token = NextToken(nullptr, ",;", &context))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
    // The context is null once the tokens run out, and a further call with it just returns null
    // again.
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(NextToken(nullptr, ",", &context), nullptr);

    char only[] = ";;;";
    EXPECT_EQ(NextToken(only, ";", &context), nullptr);
    EXPECT_EQ(context, nullptr);
}

TEST(RgbText, ParsesComponentsAndClampsOutOfRangeToBlack)
{
    struct Case {
        const wchar_t* text;
        RgbColor expected;
    };
    // Without a second comma, blue is read from the start of the text: "255,52" gives blue 255 and
    // "77" gives blue 77. Text that is no number counts as 0, and parsing still succeeds.
    const Case cases[] = {
        {L"0,128,255", {0, 128, 255}},
        {L"10 , 20 , 30", {10, 20, 30}},
        {L"  7,8,9\t", {7, 8, 9}},
        {L"256,0,0", {0, 0, 0}},
        {L"-1,0,0", {0, 0, 0}},
        {L"255,52", {255, 0, 255}},
        {L"77", {0, 0, 77}},
        {L"a,b,c", {0, 0, 0}},
        {L"+12x,3,4", {12, 3, 4}},
        {L"99999999999999,0,0", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        RgbColor color{1, 2, 3};
        EXPECT_TRUE(ParseRgbText(color, c.text)) << c.text;
        EXPECT_EQ(color.red, c.expected.red) << c.text;
        EXPECT_EQ(color.green, c.expected.green) << c.text;
        EXPECT_EQ(color.blue, c.expected.blue) << c.text;
    }
}

TEST(RgbText, EmptyTextLeavesTheRecordAndDefaultIsRed)
{
    RgbColor color{1, 2, 3};
    EXPECT_FALSE(ParseRgbText(color, L""));
    EXPECT_EQ(color.red, 1);
    EXPECT_EQ(color.blue, 3);
    ASSERT_TRUE(ParseRgbText(color, kDefaultRgbText));
    EXPECT_EQ(RgbToColorRef(color), RGB(255, 52, 52));
}

TEST(SharedUtils, DaysSince2000CountsWholeLocalDays)
{
    PlatformClock::SetTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::int64_t midnight = 946681200;  // 2000-01-01 00:00:00 at UTC+1
    // Midnight itself still gives -1 and day 0 starts one second later. As 2000 has 366 days, the
    // last second tested falls on day 366, the first of 2001.
    EXPECT_EQ(DaysSince2000(midnight), -1);
    EXPECT_EQ(DaysSince2000(midnight - 5), -1);
    EXPECT_EQ(DaysSince2000(midnight + 1), 0);
    EXPECT_EQ(DaysSince2000(midnight + 86400), 1);
    EXPECT_EQ(DaysSince2000(midnight + 86400 * 366 + 86399), 366);
    PlatformClock::SetTimeZone("UTC");
    EXPECT_EQ(DaysSince2000(946684800 + 86400), 1);
}

TEST(RgbText, ShippedColourFileHasAValidColourForEveryKey)
{
    const std::string path = std::string(VELA_SOURCE_DIR) + "/dist/BackColorConfig.ini";
    const std::wstring widePath(path.begin(), path.end());
    int keys = 0;
    for (const wchar_t* section : {L"MainWindow", L"Alarm", L"Search", L"map"}) {
        wchar_t names[8192] = {};
        const DWORD length = GetPrivateProfileStringW(section, nullptr, L"", names, 8192, widePath.c_str());
        // A null key name returns all the section's keys, each ended by a null, so the step is the
        // key's length plus one.
        for (const wchar_t* key = names; key < names + length && *key != L'\0'; key += wcslen(key) + 1) {
            wchar_t value[512] = {};
            GetPrivateProfileStringW(section, key, kDefaultRgbText, value, 512, widePath.c_str());
            RgbColor color{-1, -1, -1};
            EXPECT_TRUE(ParseRgbText(color, value)) << key;
            // A missing value would come back as the default text, and an unreadable one as black;
            // neither may pass for a shipped colour.
            EXPECT_STRNE(value, kDefaultRgbText) << key;
            EXPECT_NE(RgbToColorRef(color), RGB(0, 0, 0)) << key;
            ++keys;
        }
    }
    // Without the count, a file that is not found would pass, since the loops would have no keys
    // to check.
    EXPECT_EQ(keys, 100);
}
