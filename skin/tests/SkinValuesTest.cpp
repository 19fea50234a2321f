/*
 * Pins down how comma-separated skin values become rectangles, colours and points, including
 * values that are short, malformed or too large.
 */
#include "SkinValues.h"

#include <gtest/gtest.h>

TEST(SkinValues, RectanglesReadFourIntegersAndZeroWhatIsMissingOrMalformed)
{
    // A number ends at its first foreign character, so "7x" gives 7; an empty part counts as 0 but
    // keeps its place; too large a number stops at the limit of an int. The lowest int is written
    // as a subtraction because 2147483648 does not fit an int.
    struct Case {
        const wchar_t* value;
        RECT expected;
    } cases[] = {
        {L"10,20,110,44", {10, 20, 110, 44}},
        {L"  10 , 20,110 ,44  ", {10, 20, 110, 44}},
        {L"-5,+6,7x,8", {-5, 6, 7, 8}},
        {L"1,2", {1, 2, 0, 0}},
        {L"1,,3,4", {1, 0, 3, 4}},
        {L"a,b,c,d", {0, 0, 0, 0}},
        {L"", {0, 0, 0, 0}},
        {L"1,2,3,4,5", {1, 2, 3, 4}},
        {L"99999999999,1,2,3", {2147483647, 1, 2, 3}},
        {L"-99999999999,1,2,3", {-2147483647 - 1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const RECT r = ParseSkinRect(c.value);
        EXPECT_TRUE(r.left == c.expected.left && r.top == c.expected.top && r.right == c.expected.right &&
                    r.bottom == c.expected.bottom)
            << "value \"" << CStringA(c.value).GetString() << "\" gave " << r.left << "," << r.top << "," << r.right
            << "," << r.bottom;
    }
}

TEST(SkinValues, ColoursPutRedInTheLowByteAndKeepEightBitsOfEachPart)
{
    EXPECT_EQ(ParseSkinColor(L"255,0,0"), RGB(255, 0, 0));
    EXPECT_EQ(ParseSkinColor(L"1,2,3"), 0x030201u);
    // Only the low byte stays: 256 becomes 0, 257 becomes 1 and 511 becomes 255.
    EXPECT_EQ(ParseSkinColor(L"256,257,511"), RGB(0, 1, 255));
    EXPECT_EQ(ParseSkinColor(L""), 0u);
    EXPECT_EQ(ParseSkinColor(L"0,255"), RGB(0, 255, 0));
}

TEST(SkinValues, PointsReadWidthThenHeight)
{
    // Starting from -1 shows that both outputs are really written.
    int x = -1, y = -1;
    ParseSkinPoint(L"400,300", x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    ParseSkinPoint(L"", x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}
