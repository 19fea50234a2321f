/*
 * Pins down how CString (wide) and CStringA (UTF-8) behave: conversion, comparison, searching,
 * editing, tokenizing, raw buffers, Microsoft-style formatting, resource strings and use as map
 * keys. Most tests build a string, call one method and check both its return value and the
 * resulting text. Out-of-range positions, negative counts, null pointers and empty arguments are
 * given special attention, since callers may depend on the exact clamping. The string loader is
 * shared state, which its test sets and clears again.
 */
#include "mfc/CString.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_map>

namespace {

const wchar_t* const kChinese = L"\u89c6\u9891\u76d1\u63a7"; // four CJK characters

TEST(CString, ConvertsBetweenWideAndUtf8)
{
    CString wide(kChinese);
    CStringA narrow(wide);
    EXPECT_EQ(narrow.GetLength(), 12); // three UTF-8 bytes per character
    EXPECT_STREQ(narrow, "\xe8\xa7\x86\xe9\xa2\x91\xe7\x9b\x91\xe6\x8e\xa7");
    CString back(narrow);
    EXPECT_STREQ(back, kChinese);

    CString fromNarrowLiteral("abc\xc3\xa9");
    EXPECT_STREQ(fromNarrowLiteral, L"abc\u00e9");
    CStringA fromWideLiteral(L"x\u00e9");
    EXPECT_STREQ(fromWideLiteral, "x\xc3\xa9");

    CString assigned;
    assigned = narrow;
    EXPECT_STREQ(assigned, kChinese);
    // The cast selects the wide-pointer constructor, as a bare nullptr could match several; null
    // gives an empty string in construction and in assignment.
    CString nullText(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(nullText.IsEmpty());
    CStringA nullNarrow = nullptr;
    EXPECT_TRUE(nullNarrow.IsEmpty());
    assigned = nullptr;
    EXPECT_TRUE(assigned.IsEmpty());
}

TEST(CString, ConcatenatesAndComparesWithEveryOperandKind)
{
    CString s = L"ab";
    s += L'c';
    s += "d";
    s += CString(L"e");
    s += CStringA("f");
    EXPECT_STREQ(s, L"abcdef");
    // Literals may stand on either side of the operator, and s itself must stay unchanged, because
    // the next line and the comparisons use it again.
    EXPECT_STREQ(L"<" + s + L'>', L"<abcdef>");
    EXPECT_STREQ(s + "!", L"abcdef!");

    EXPECT_TRUE(s == L"abcdef");
    EXPECT_TRUE(L"abcdef" == s);
    EXPECT_TRUE(s != L"abcdeF");
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    EXPECT_TRUE(CString(L"b") > L"a");
    EXPECT_EQ(s.Compare(L"abcdeg"), -1);
    EXPECT_EQ(s.CompareNoCase(L"ABCDEF"), 0);
    // The accented letters differ in case in both directions, so folding has to reach beyond
    // ASCII.
    EXPECT_EQ(CString(L"\u00c9t\u00c9").CompareNoCase(L"\u00e9T\u00e9"), 0);
    EXPECT_EQ(CString(L"\u0416").CompareNoCase(L"\u0436"), 0); // Cyrillic Zhe
    EXPECT_GT(CString(L"b").CompareNoCase(L"A"), 0);
}

TEST(CString, IndexingOutsideTheTextGivesNulAndSetAtIgnoresIt)
{
    CString s = kChinese;
    EXPECT_EQ(s[0], L'\u89c6');
    EXPECT_EQ(s[size_t(3)], L'\u63a7');
    // Index 4 is the length, where the terminator stands; -1 and 100 lie outside the text and read
    // as the same zero.
    EXPECT_EQ(s.GetAt(4), L'\0');
    EXPECT_EQ(s.GetAt(-1), L'\0');
    EXPECT_EQ(s.GetAt(100), L'\0');
    s.SetAt(1, L'x');
    s.SetAt(4, L'y');
    s.SetAt(-3, L'y');
    // Writing at index 4 or -3 neither lengthens the text nor changes it.
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(s[1], L'x');
}

TEST(CString, FindsCharactersAndSubstrings)
{
    CString s = L"a\\b\\c.txt";
    EXPECT_EQ(s.Find(L'\\'), 1);
    // The start index counts from the beginning of the string, and so does the result: the search
    // starts at b, index 2, and finds the second backslash at 3.
    EXPECT_EQ(s.Find(L'\\', 2), 3);
    EXPECT_EQ(s.Find(L'\\', 99), -1);
    EXPECT_EQ(s.Find(L'\\', -1), -1);
    EXPECT_EQ(s.Find(L"c.t"), 4);
    // The only b is at index 2, before the start, so it is not found.
    EXPECT_EQ(s.Find(L"b", 3), -1);
    // The text has nine characters. Empty text matches at any start up to and including the
    // length, so 9 succeeds and 10 does not.
    EXPECT_EQ(s.Find(L"", 9), 9);
    EXPECT_EQ(s.Find(L"", 10), -1);
    EXPECT_EQ(s.Find(static_cast<const wchar_t*>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind(L'\\'), 3);
    EXPECT_EQ(s.ReverseFind(L'/'), -1);
    // The result is the first position in the string holding any character of the set, here the
    // dot at 5; the order within the set does not matter.
    EXPECT_EQ(s.FindOneOf(L"./"), 5);
    EXPECT_EQ(s.FindOneOf(L"yz"), -1);
    EXPECT_EQ(CString(kChinese).Find(L"\u76d1"), 2);
}

TEST(CString, MidLeftRightClampOutOfRangeArguments)
{
    // A negative first becomes 0 without shortening the count, so {-5, 2} gives "ab". A count past
    // the end is cut to what remains, and a negative count gives nothing. The INT32_MAX rows would
    // overflow an int if first and count were simply added.
    struct Case {
        int first;
        int count;
        const wchar_t* mid;
    } cases[] = {
        {0, 3, L"abc"}, {2, 2, L"cd"}, {4, 10, L"ef"}, {-5, 2, L"ab"}, {3, -1, L""}, {6, 1, L""},
        {100, 5, L""}, {1, INT32_MAX, L"bcdef"}, {INT32_MAX, INT32_MAX, L""},
    };
    CString s = L"abcdef";
    for (const Case& c : cases)
        EXPECT_STREQ(s.Mid(c.first, c.count), c.mid) << c.first << "," << c.count;
    EXPECT_STREQ(s.Mid(4), L"ef");
    EXPECT_STREQ(s.Mid(-1), L"abcdef");
    EXPECT_STREQ(s.Left(2), L"ab");
    EXPECT_STREQ(s.Left(-2), L"");
    EXPECT_STREQ(s.Left(99), L"abcdef");
    EXPECT_STREQ(s.Right(2), L"ef");
    EXPECT_STREQ(s.Right(-2), L"");
    EXPECT_STREQ(s.Right(99), L"abcdef");
}

TEST(CString, TrimsBlanksCharactersAndSets)
{
    // The leading run includes U+3000, the ideographic space, which must be trimmed like the ASCII
    // blanks; the space before x is inside the text and stays.
    CString s = L" \t\r\n\u3000 \u89c6 x \n";
    s.Trim();
    EXPECT_STREQ(s, L"\u89c6 x");

    CString t = L"xxabcxx";
    // Trimming changes the string it is called on, so each check works on a fresh copy of t.
    EXPECT_STREQ(CString(t).TrimLeft(L'x'), L"abcxx");
    EXPECT_STREQ(CString(t).TrimRight(L'x'), L"xxabc");
    EXPECT_STREQ(CString(t).Trim(L'x'), L"abc");
    // The argument is a set, not a sequence: plus and minus signs go from both ends in any order,
    // while the plus between a and b stays.
    EXPECT_STREQ(CString(L"-+-a+b-+").Trim(L"+-"), L"a+b");
    EXPECT_STREQ(CString(L"  a  ").TrimLeft(), L"a  ");
    EXPECT_STREQ(CString(L"  a  ").TrimRight(), L"  a");
    EXPECT_STREQ(CString(L"xxxx").Trim(L'x'), L"");
    // An empty set trims nothing and does not fall back to blanks.
    EXPECT_STREQ(CString(L"ab").Trim(L""), L"ab");

    CStringA a = " \t abc \r\n";
    EXPECT_STREQ(a.Trim(), "abc");
}

TEST(CString, ChangesCaseOfWideTextAndOnlyAsciiOfNarrowText)
{
    EXPECT_STREQ(CString(L"Abc\u00c9\u0416\u03a3z").MakeLower(), L"abc\u00e9\u0436\u03c3z");
    // The capital of U+00FF is U+0178, outside Latin-1, so a fixed offset between small and
    // capital letters would not do.
    EXPECT_STREQ(CString(L"abc\u00e9\u0436\u03c3\u00ff").MakeUpper(), L"ABC\u00c9\u0416\u03a3\u0178");
    EXPECT_STREQ(CString(kChinese).MakeUpper(), kChinese);
    // UTF-8 bytes of "É" must survive untouched.
    EXPECT_STREQ(CStringA("aB\xc3\x89").MakeLower(), "ab\xc3\x89");
    EXPECT_STREQ(CStringA("aB\xc3\xa9").MakeUpper(), "AB\xc3\xa9");
}

TEST(CString, ReversesCharactersKeepingUtf8SequencesWhole)
{
    EXPECT_STREQ(CString(L"ab\u89c6").MakeReverse(), L"\u89c6ba");
    // The literals are split because a hex escape takes every hex digit after it, and b and c are
    // hex digits. The three bytes of the character keep their order while the characters around
    // them are reversed.
    EXPECT_STREQ(CStringA("ab\xe8\xa7\x86" "c").MakeReverse(), "c\xe8\xa7\x86" "ba");
    EXPECT_STREQ(CStringA("").MakeReverse(), "");
}

TEST(CString, ReplaceAndRemoveCountWhatTheyChanged)
{
    CString s = L"a.b.c";
    EXPECT_EQ(s.Replace(L'.', L'/'), 2);
    EXPECT_STREQ(s, L"a/b/c");
    // Replacing a character by itself counts as no change, although the text holds two of them.
    EXPECT_EQ(s.Replace(L'/', L'/'), 0);
    EXPECT_EQ(s.Replace(L'x', L'y'), 0);

    // Matches are taken from left to right without overlap, and the search goes on after the
    // inserted text: in "aaa" the first two letters become four, the last remains, and the result
    // is five letters with a count of 1. An empty or null search text matches nothing, and a null
    // replacement deletes.
    struct Case {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        int count;
        const wchar_t* result;
    } cases[] = {
        {L"aaaa", L"aa", L"b", 2, L"bb"},
        {L"aaa", L"aa", L"aaaa", 1, L"aaaaa"},
        {L"abcabc", L"bc", L"", 2, L"aa"},
        {L"abc", L"", L"x", 0, L"abc"},
        {L"abc", nullptr, L"x", 0, L"abc"},
        {L"abc", L"b", nullptr, 1, L"ac"},
        {L"\\\\server\\share", L"\\", L"/", 3, L"//server/share"},
        {L"\u89c6\u9891\u89c6", L"\u89c6", L"\u76d1\u63a7", 2, L"\u76d1\u63a7\u9891\u76d1\u63a7"},
        {L"", L"a", L"b", 0, L""},
    };
    for (const Case& c : cases) {
        CString t = c.text;
        EXPECT_EQ(t.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_STREQ(t, c.result) << c.text;
    }

    CString r = L"a,b,,c,";
    EXPECT_EQ(r.Remove(L','), 4);
    EXPECT_STREQ(r, L"abc");
    EXPECT_EQ(r.Remove(L','), 0);
}

TEST(CString, InsertAndDeleteClampPositions)
{
    // Positions below 0 insert at the front and positions past the end append, so -4 acts as 0 and
    // 99 as 3. Insert returns the new length, here 3 + 2 = 5.
    struct InsertCase {
        int index;
        const wchar_t* result;
    } inserts[] = {{0, L"XYabc"}, {1, L"aXYbc"}, {3, L"abcXY"}, {-4, L"XYabc"}, {99, L"abcXY"}};
    for (const InsertCase& c : inserts) {
        CString s = L"abc";
        EXPECT_EQ(s.Insert(c.index, L"XY"), 5);
        EXPECT_STREQ(s, c.result) << c.index;
        CString one = L"abc";
        EXPECT_EQ(one.Insert(c.index, L'!'), 4);
    }
    CString n = L"abc";
    // Null text inserts nothing and the unchanged length comes back.
    EXPECT_EQ(n.Insert(1, static_cast<const wchar_t*>(nullptr)), 3);

    // A negative index becomes 0 while the count stays whole, so {-2, 2} removes "ab". Counts of
    // zero or less remove nothing, and an oversized count stops at the end of the text. Delete
    // returns the length that is left.
    struct DeleteCase {
        int index;
        int count;
        const wchar_t* result;
    } deletes[] = {
        {0, 1, L"bcdef"}, {2, 2, L"abef"}, {4, 99, L"abcd"}, {-2, 2, L"cdef"}, {6, 1, L"abcdef"},
        {99, 1, L"abcdef"}, {1, 0, L"abcdef"}, {1, -5, L"abcdef"}, {1, INT32_MAX, L"a"},
    };
    for (const DeleteCase& c : deletes) {
        CString s = L"abcdef";
        EXPECT_EQ(s.Delete(c.index, c.count), static_cast<int>(std::wcslen(c.result)));
        EXPECT_STREQ(s, c.result) << c.index << "," << c.count;
    }
}

// Collects tokens with the usual caller's loop. Tokenize moves position forward and sets it to -1
// when it finds no further token, so the loop tests position and not the token; the last token
// still arrives with position other than -1.
std::vector<std::wstring> TokensOf(const CString& text, const wchar_t* delimiters)
{
    std::vector<std::wstring> tokens;
    int position = 0;
    CString token = text.Tokenize(delimiters, position);
    while (position != -1) {
        tokens.emplace_back(token.GetString());
        token = text.Tokenize(delimiters, position);
        // Stops a Tokenize that never reports the end, so that the test fails on its comparison
        // and does not hang.
        if (tokens.size() > 100)
            break;
    }
    return tokens;
}

TEST(CString, TokenizeLoopSkipsEmptyFieldsAndEnds)
{
    using V = std::vector<std::wstring>;
    EXPECT_EQ(TokensOf(L"192.168.1.10", L"."), (V{L"192", L"168", L"1", L"10"}));
    EXPECT_EQ(TokensOf(L",,a,,b;c,", L",;"), (V{L"a", L"b", L"c"}));
    EXPECT_EQ(TokensOf(L"", L","), V{});
    EXPECT_EQ(TokensOf(L",,,", L","), V{});
    EXPECT_EQ(TokensOf(L"\u89c6 \u9891", L" "), (V{L"\u89c6", L"\u9891"}));
    // No delimiters: the rest is one token and the loop still ends.
    EXPECT_EQ(TokensOf(L"a,b", L""), (V{L"a,b"}));
    EXPECT_EQ(TokensOf(L"a,b", nullptr), (V{L"a,b"}));

    // A start outside the text, on either side, ends the loop at once: the token is empty and
    // position becomes -1.
    int position = -3;
    EXPECT_STREQ(CString(L"a,b").Tokenize(L",", position), L"");
    EXPECT_EQ(position, -1);
    position = 50;
    EXPECT_STREQ(CString(L"a,b").Tokenize(L",", position), L"");
    EXPECT_EQ(position, -1);
}

TEST(CString, SpanIncludingAndExcluding)
{
    CString s = L"123abc456";
    // The span stops at the first character outside the set, so the digits after "abc" are not
    // included.
    EXPECT_STREQ(s.SpanIncluding(L"0123456789"), L"123");
    // The first character is already outside the set, which leaves an empty span.
    EXPECT_STREQ(s.SpanIncluding(L"abc"), L"");
    EXPECT_STREQ(s.SpanExcluding(L"abc"), L"123");
    // No character of the set occurs, so the span is the whole text.
    EXPECT_STREQ(s.SpanExcluding(L"xyz"), L"123abc456");
}

TEST(CString, GetBufferAndReleaseBuffer)
{
    CString s = L"abc";
    // The requested size counts characters without the terminator, and the old text is still in
    // the buffer.
    wchar_t* buffer = s.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, L"abc");
    std::wcscpy(buffer, L"0123456789"); // fills all ten characters and the terminator
    // Without an argument the length is taken from the terminator found in the buffer.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, L"0123456789");
    EXPECT_EQ(s.GetLength(), 10);

    // Asking for less than the present length does not shorten the text: all ten characters are
    // still there, and it is the zero written at index 4 that cuts it to "0123".
    buffer = s.GetBuffer(0);
    buffer[4] = 0;
    s.ReleaseBuffer();
    EXPECT_STREQ(s, L"0123");

    buffer = s.GetBuffer(100);
    buffer[0] = L'x';
    // An explicit length wins over the terminator: the buffer holds "x123" and two characters are
    // kept.
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, L"x1");
    s.ReleaseBuffer(50); // longer than the buffer: kept as it is
    EXPECT_STREQ(s, L"x1");

    CStringA a;
    char* raw = a.GetBufferSetLength(3);
    // No terminator is copied, so the release below depends on GetBufferSetLength having placed
    // one after the third character.
    std::memcpy(raw, "xyz", 3);
    a.ReleaseBuffer();
    EXPECT_STREQ(a, "xyz");
    EXPECT_EQ(a.GetLength(), 3);

    // A copy made before the buffer was written keeps its own text.
    CString original = L"keep";
    CString copy = original;
    copy.GetBuffer()[0] = L'K';
    copy.ReleaseBuffer();
    EXPECT_STREQ(original, L"keep");
    EXPECT_STREQ(copy, L"Keep");
}

TEST(CString, FormatsWithMicrosoftRules)
{
    struct Case {
        CString result;
        const wchar_t* expected;
    };
    CString s;
    // Every call formats into the same s but returns a copy, so the table entries below keep their
    // own results.
    auto F = [&s](const wchar_t* format, auto... args) {
        s.Format(format, args...);
        return s;
    };
    const char* narrow = "n\xc3\xa9";
    // In a wide format %s takes wide text and %S narrow text. The h sizes wrap: 70000 - 65536 =
    // 4464 and 300 - 256 = 44. A star takes the width or precision from the arguments, so %*d with
    // 4 and 7 pads 7 to four places. 2.25 is exact in binary and rounds to the even digit, 2.2.
    // Null text prints as (null), %p gives sixteen digits, and a lone percent sign at the end is
    // dropped.
    Case cases[] = {
        {F(L"%s|%S", L"wide", narrow), L"wide|n\u00e9"},
        {F(L"%ls|%hs|%ws", L"a", "b", L"c"), L"a|b|c"},
        {F(L"%c%C%lc%hc", L'\u89c6', 'x', L'y', 'z'), L"\u89c6xyz"},
        {F(L"%d %i %u", -5, 7, 4000000000u), L"-5 7 4000000000"},
        {F(L"%ld %lu %lx", LONG(-1), DWORD(0xFFFFFFFF), DWORD(255)), L"-1 4294967295 ff"},
        {F(L"%I64d %I64u %I64X", INT64(-9000000000), UINT64(18000000000000000000ull), INT64(0xABCDEF123)),
            L"-9000000000 18000000000000000000 ABCDEF123"},
        {F(L"%lld %llu", -1ll, 1ull << 40), L"-1 1099511627776"},
        {F(L"%Id %Iu", INT_PTR(-3), SIZE_T(1) << 40), L"-3 1099511627776"},
        {F(L"%x %X %#x %o", 255, 255, 255, 8), L"ff FF 0xff 10"},
        {F(L"%.2f %5.1f %e %g", 3.14159, 2.25, 1500.0, 0.5), L"3.14   2.2 1.500000e+03 0.5"},
        {F(L"[%-10s][%10s]", L"ab", L"cd"), L"[ab        ][        cd]"},
        {F(L"[%05d][%-5d][%+d][% d]", 42, 42, 42, 42), L"[00042][42   ][+42][ 42]"},
        {F(L"[%*d][%-*d][%.*s]", 4, 7, 3, 7, 2, L"abcdef"), L"[   7][7  ][ab]"},
        {F(L"[%.3s][%.1S]", kChinese, narrow), L"[\u89c6\u9891\u76d1][n]"},
        {F(L"%hd %hu %hhd", 70000, 70000, 300), L"4464 4464 44"},
        {F(L"100%% %s", static_cast<const wchar_t*>(nullptr)), L"100% (null)"},
        {F(L"%s=%d", CString(L"key"), 1), L"key=1"},
        {F(L"%S", CStringA("a\xe8\xa7\x86")), L"a\u89c6"},
        {F(L"%p", reinterpret_cast<void*>(0x1234)), L"0000000000001234"},
        {F(L"tail %"), L"tail "},
        {F(L"%s %s", kChinese, L"\u76d1"), L"\u89c6\u9891\u76d1\u63a7 \u76d1"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.result, c.expected);

    CStringA a;
    // In a narrow format the roles swap: %s takes narrow text and %S wide text, which is converted
    // to UTF-8. The double nearest 1.005 lies slightly below it, so two decimals give 1.00, padded
    // to five places.
    a.Format("%s|%S|%ld|%I64d|%c|%5.2f", "n\xc3\xa9", L"\u89c6", LONG(-2), INT64(1) << 33, 'q', 1.005);
    EXPECT_STREQ(a, "n\xc3\xa9|\xe8\xa7\x86|-2|8589934592|q| 1.00");
    a.Format("[%.2s]", "\xe8\xa7\x86xy"); // a cut never splits a UTF-8 sequence
    // The precision counts bytes. The first character needs three, so a limit of two leaves
    // nothing, and the x after it is not taken in its place.
    EXPECT_STREQ(a, "[]");

    CString appended = L"n=";
    appended.AppendFormat(L"%d,%s", 5, L"x");
    EXPECT_STREQ(appended, L"n=5,x");
}

// Stands in for a resource table with the single entry 101; for any other id it returns false and
// leaves text alone.
bool TestStrings(UINT id, std::wstring& text)
{
    if (id != 101)
        return false;
    text = L"Camera %d of %s";
    return true;
}

TEST(CString, LoadsStringsThroughTheResourceHook)
{
    CString s = L"unchanged";
    // With no loader set, LoadString fails and must leave the string's old text in place.
    SetStringResourceLoader(nullptr);
    EXPECT_FALSE(s.LoadString(101));
    EXPECT_STREQ(s, L"unchanged");

    SetStringResourceLoader(TestStrings);
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s, L"Camera %d of %s");
    EXPECT_FALSE(s.LoadString(102));
    CString formatted;
    // The unsigned first argument selects the overload that takes a string id: text 101 is loaded
    // and then used as the format for the remaining arguments.
    formatted.Format(101u, 3, L"8");
    EXPECT_STREQ(formatted, L"Camera 3 of 8");
    CStringA narrow;
    EXPECT_TRUE(narrow.LoadString(101));
    EXPECT_STREQ(narrow, "Camera %d of %s");
    // The loader is not tied to this test's strings, so it is cleared to keep it from affecting
    // later tests.
    SetStringResourceLoader(nullptr);
}

TEST(CString, WorksAsKeyOfStandardMaps)
{
    std::map<CString, int> ordered;
    ordered[L"b"] = 2;
    ordered[L"a"] = 1;
    ordered[CString(kChinese)] = 3;
    // "a" was inserted after "b" yet comes first, so keys are ordered by their text.
    EXPECT_STREQ(ordered.begin()->first, L"a");
    EXPECT_EQ(ordered.at(L"b"), 2);

    std::unordered_map<CString, int> hashed;
    hashed[L"\u89c6"] = 1;
    // The UTF-8 bytes convert to the same wide text as the key above, so this must reach the
    // existing entry and raise it from 1 to 2; equal text has to hash equally.
    hashed[CString("\xe8\xa7\x86")] += 1;
    EXPECT_EQ(hashed.size(), 1u);
    EXPECT_EQ(hashed[L"\u89c6"], 2);
}

} // namespace
