#include "win/Text.h"
#include "win/XmlText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char* const kUtf8 = "a\xe8\xa7\x86\xe9\xa2\x91"; // "a" and two CJK characters: 7 bytes
const wchar_t* const kWide = L"a\u89c6\u9891";

TEST(CodePage, MultiByteToWideCharFollowsTheBufferRules)
{
    for (UINT codePage : {CP_ACP, CP_UTF8, CP_OEMCP, CP_THREAD_ACP}) {
        // -1 counts the terminator; an explicit length does not add one.
        EXPECT_EQ(MultiByteToWideChar(codePage, 0, kUtf8, -1, nullptr, 0), 4);
        EXPECT_EQ(MultiByteToWideChar(codePage, 0, kUtf8, 7, nullptr, 0), 3);
    }

    wchar_t exact[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kUtf8, -1, exact, 4), 4);
    EXPECT_STREQ(exact, kWide);

    wchar_t shortBuffer[3] = {L'x', L'x', L'x'};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8, -1, shortBuffer, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    wchar_t noTerminator[3];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8, 7, noTerminator, 3), 3);
    EXPECT_EQ(std::wstring(noTerminator, 3), kWide);

    struct Bad {
        LPCSTR source;
        int length;
        LPWSTR dest;
        int size;
    } bad[] = {
        {nullptr, -1, nullptr, 0}, {kUtf8, 0, nullptr, 0}, {kUtf8, -2, nullptr, 0}, {kUtf8, -1, nullptr, 5},
        {kUtf8, -1, exact, -1},
    };
    for (const Bad& b : bad) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, b.source, b.length, b.dest, b.size), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(CodePage, MalformedUtf8BecomesReplacementOrFailsWhenAsked)
{
    const char broken[] = "a\xe8\xa7"; // a sequence cut short
    wchar_t out[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, broken, -1, out, 8), 3);
    EXPECT_EQ(out[1], L'\uFFFD');
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, broken, -1, out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // A real U+FFFD in the input is valid text.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xef\xbf\xbd", 3, out, 8), 1);
    // A cut in the middle of a character by an explicit length is malformed too.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, kUtf8, 3, out, 8), 0);
}

TEST(CodePage, WideCharToMultiByteFollowsTheBufferRules)
{
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, kWide, -1, nullptr, 0, nullptr, nullptr), 8);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide, 3, nullptr, 0, nullptr, nullptr), 7);

    char exact[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide, -1, exact, 8, nullptr, nullptr), 8);
    EXPECT_STREQ(exact, kUtf8);

    char shortBuffer[7];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide, -1, shortBuffer, 7, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // UTF-8 takes no default character, as on Windows; the ANSI page does.
    BOOL usedDefault = TRUE;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide, -1, exact, 8, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, kWide, -1, exact, 8, nullptr, &usedDefault), 8);
    EXPECT_FALSE(usedDefault);

    const wchar_t lone[] = {L'x', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, exact, 8, "#", &usedDefault), 3);
    EXPECT_STREQ(exact, "x#");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, exact, 8, nullptr, nullptr), 5);
    EXPECT_STREQ(exact, "x\xef\xbf\xbd");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, exact, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(LastError, IsKeptPerThread)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    DWORD seenByOther = 1;
    std::thread other([&seenByOther] {
        seenByOther = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(SafeCopy, CutsTextThatDoesNotFitAndNeverOverflows)
{
    wchar_t guard[8];
    std::wmemset(guard, L'#', 8);
    EXPECT_EQ(wcscpy_s(guard, 4, L"abcdef"), ERANGE);
    EXPECT_STREQ(guard, L"abc");
    EXPECT_EQ(guard[4], L'#');

    wchar_t w[4];
    EXPECT_EQ(wcscpy_s(w, L"abc"), 0);
    EXPECT_STREQ(w, L"abc");
    EXPECT_EQ(wcscpy_s(w, static_cast<const wchar_t*>(nullptr)), EINVAL);
    EXPECT_STREQ(w, L"");
    EXPECT_EQ(wcscpy_s(nullptr, 4, L"a"), EINVAL);
    EXPECT_EQ(wcsncpy_s(w, L"abcdef", 2), 0);
    EXPECT_STREQ(w, L"ab");
    EXPECT_EQ(wcsncpy_s(w, L"abcdef", _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(w, L"abc");
    EXPECT_EQ(wcsncpy_s(w, L"abcdef", 5), ERANGE);
    EXPECT_STREQ(w, L"abc");

    wchar_t cat[6] = L"ab";
    EXPECT_EQ(wcscat_s(cat, L"cd"), 0);
    EXPECT_STREQ(cat, L"abcd");
    EXPECT_EQ(wcscat_s(cat, L"xyz"), ERANGE);
    EXPECT_STREQ(cat, L"abcdx");
    EXPECT_EQ(wcsncat_s(cat, L"q", 1), ERANGE);
    wchar_t unterminated[2] = {L'a', L'b'};
    EXPECT_EQ(wcscat_s(unterminated, L"c"), EINVAL);
    EXPECT_EQ(unterminated[0], L'\0');

    // Narrow copies cut at a character boundary, so no half UTF-8 sequence is left behind.
    char n[5];
    EXPECT_EQ(strcpy_s(n, kUtf8), ERANGE);
    EXPECT_STREQ(n, "a\xe8\xa7\x86");
    char small[4];
    EXPECT_EQ(strncpy_s(small, kUtf8, _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(small, "a");
    char ncat[8] = "ab";
    EXPECT_EQ(strcat_s(ncat, "cd"), 0);
    EXPECT_EQ(strncat_s(ncat, "efgh", 2), 0);
    EXPECT_STREQ(ncat, "abcdef");
    EXPECT_EQ(strcat_s(ncat, "xyz"), ERANGE);
    EXPECT_STREQ(ncat, "abcdefx");

    wchar_t lstr[4];
    EXPECT_STREQ(lstrcpynW(lstr, L"abcdef", 4), L"abc");
    EXPECT_STREQ(lstrcpynW(lstr, L"ab", 4), L"ab");
    char lstrA[3];
    EXPECT_STREQ(lstrcpynA(lstrA, "xyz", 3), "xy");
}

TEST(StringFunctions, CompareLengthAndCase)
{
    EXPECT_EQ(lstrlenW(kWide), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenA(kUtf8), 7);
    EXPECT_EQ(lstrcmpW(L"a", L"b"), -1);
    EXPECT_EQ(lstrcmpW(L"b", L"a"), 1);
    EXPECT_EQ(lstrcmpW(nullptr, L""), -1);
    EXPECT_EQ(lstrcmpiW(L"ABC", L"abc"), 0);
    EXPECT_EQ(lstrcmpiA("ABC", "abd"), -1);

    EXPECT_EQ(_wcsicmp(L"Camera\u00c9", L"cAMERA\u00e9"), 0);
    EXPECT_LT(_wcsicmp(L"a", L"B"), 0);
    EXPECT_GT(_wcsicmp(L"ab", L"A"), 0);
    EXPECT_EQ(_wcsnicmp(L"ABcd", L"abXY", 2), 0);
    EXPECT_NE(_wcsnicmp(L"ABcd", L"abXY", 3), 0);
    EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
    EXPECT_LT(_stricmp("_", "a"), 0); // compared in lower case, as the Microsoft runtime does
    EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);

    wchar_t w[] = L"MiXed\u0416";
    EXPECT_STREQ(_wcslwr(w), L"mixed\u0436");
    EXPECT_STREQ(_wcsupr(w), L"MIXED\u0416");
    char a[] = "MiXed\xc3\xa9";
    EXPECT_STREQ(_strupr(a), "MIXED\xc3\xa9");
    EXPECT_STREQ(_strlwr(a), "mixed\xc3\xa9");
}

TEST(Numbers, TextToIntegerSaturatesAndStopsAtTheFirstNonDigit)
{
    struct Case {
        const wchar_t* text;
        int asInt;
        __int64 asInt64;
    } cases[] = {
        {L"123", 123, 123},
        {L"  -42abc", -42, -42},
        {L"+7", 7, 7},
        {L"abc", 0, 0},
        {L"", 0, 0},
        {L"2147483647", INT32_MAX, 2147483647},
        {L"2147483648", INT32_MAX, 2147483648},
        {L"-2147483648", INT32_MIN, -2147483648ll},
        {L"-99999999999", INT32_MIN, -99999999999ll},
        {L"99999999999999999999", INT32_MAX, INT64_MAX},
        {L"-9223372036854775808", INT32_MIN, INT64_MIN},
        {L"\t12 34", 12, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_wtoi(c.text), c.asInt) << c.text;
        EXPECT_EQ(_wtol(c.text), c.asInt) << c.text;
        EXPECT_EQ(_wtoi64(c.text), c.asInt64) << c.text;
        EXPECT_EQ(_atoi64(WideToUtf8(c.text).c_str()), c.asInt64) << c.text;
    }
    EXPECT_EQ(_wtoi(nullptr), 0);
    EXPECT_DOUBLE_EQ(_wtof(L" 2.5e2x"), 250.0);
    EXPECT_DOUBLE_EQ(_wtof(L"-0.125"), -0.125);
    EXPECT_DOUBLE_EQ(_wtof(L"x"), 0.0);
}

TEST(Numbers, IntegerToTextInEveryRadix)
{
    wchar_t w[65];
    EXPECT_STREQ(_itow(-123, w, 10), L"-123");
    EXPECT_STREQ(_itow(255, w, 16), L"ff");
    EXPECT_STREQ(_itow(-1, w, 16), L"ffffffff"); // other radices show the bits
    EXPECT_STREQ(_itow(5, w, 2), L"101");
    EXPECT_STREQ(_itow(35, w, 36), L"z");
    EXPECT_STREQ(_itow(INT32_MIN, w, 10), L"-2147483648");
    EXPECT_STREQ(_itow(7, w, 1), L"");
    EXPECT_STREQ(_i64tow(INT64_MIN, w, 10), L"-9223372036854775808");
    EXPECT_STREQ(_i64tow(-1, w, 16), L"ffffffffffffffff");
    EXPECT_STREQ(_ultow(4000000000u, w, 10), L"4000000000");
    char a[65];
    EXPECT_STREQ(_itoa(-7, a, 10), "-7");
    EXPECT_STREQ(_ui64toa(UINT64_MAX, a, 2), std::string(64, '1').c_str());

    wchar_t small[4];
    EXPECT_EQ(_itow_s(12345, small, 10), ERANGE);
    EXPECT_STREQ(small, L"123");
    EXPECT_EQ(_itow_s(-12, small, 10), 0);
    EXPECT_STREQ(small, L"-12");
}

TEST(Printf, BufferFunctionsReportTruncationAndStayInBounds)
{
    wchar_t w[6];
    std::wmemset(w, L'#', 6);
    EXPECT_EQ(swprintf_s(w, L"%s", L"abcde"), 5);
    EXPECT_STREQ(w, L"abcde");
    EXPECT_EQ(swprintf_s(w, L"%s", L"abcdef"), -1);
    EXPECT_STREQ(w, L"");

    wchar_t guard[8];
    std::wmemset(guard, L'#', 8);
    EXPECT_EQ(_snwprintf(guard, 4, L"%d", 123456), -1);
    EXPECT_STREQ(guard, L"123");
    EXPECT_EQ(guard[4], L'#');
    EXPECT_EQ(_snwprintf(guard, 4, L"%d", 123), 3);

    EXPECT_EQ(_snwprintf_s(w, _TRUNCATE, L"%S", "abcdefgh"), -1);
    EXPECT_STREQ(w, L"abcde");
    EXPECT_EQ(_snwprintf_s(w, 2, L"%s", L"xyz"), -1);
    EXPECT_STREQ(w, L"xy");
    EXPECT_EQ(_snwprintf_s(w, 10, L"%s", L"abcdefgh"), -1);
    EXPECT_STREQ(w, L"");
    EXPECT_EQ(_snwprintf_s(w, 5, L"%d", 42), 2);

    wchar_t legacy[8];
    EXPECT_EQ(swprintf(legacy, L"%s-%S", L"w", "n"), 3);
    EXPECT_STREQ(legacy, L"w-n");
    EXPECT_EQ(swprintf(legacy, 4, L"%s", L"abcdef"), -1);
    EXPECT_STREQ(legacy, L"abc");

    wchar_t ws[5];
    EXPECT_EQ(wsprintf(ws, L"%d%s", 12, L"345"), 4);
    EXPECT_STREQ(ws, L"1234");

    char n[6];
    EXPECT_EQ(sprintf_s(n, "%s", "abcde"), 5);
    EXPECT_EQ(sprintf_s(n, "%S", L"abcdef"), -1);
    EXPECT_STREQ(n, "");
    EXPECT_EQ(_snprintf(n, sizeof n, "%s", "\xe8\xa7\x86\xe9\xa2\x91"), -1);
    EXPECT_STREQ(n, "\xe8\xa7\x86"); // cut before the character that does not fit
    EXPECT_EQ(_snprintf_s(n, _TRUNCATE, "%ld", LONG(-12345)), -1);
    EXPECT_STREQ(n, "-1234");
    EXPECT_EQ(_snwprintf(nullptr, 0, L"%d", 12345), 5);
    EXPECT_EQ(_snwprintf(nullptr, 4, L"x"), -1);
}

int ForwardV(wchar_t* buffer, size_t count, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

TEST(Printf, VaListFormsUseTheSameRules)
{
    wchar_t w[32];
    EXPECT_EQ(ForwardV(w, 32, L"%s/%S/%I64d", L"a", "b", INT64(1) << 40), 17);
    EXPECT_STREQ(w, L"a/b/1099511627776");
    EXPECT_EQ(WinFormat(L"%s", L"x"), L"x");
    EXPECT_EQ(WinFormat("%S", L"\u89c6"), "\xe8\xa7\x86");
}

TEST(Scanf, ReadsWithMicrosoftWidths)
{
    LONG a = 0;
    DWORD b = 0;
    INT64 big = 0;
    wchar_t name[16] = {};
    char narrow[16] = {};
    EXPECT_EQ(swscanf(L"-5 7 9000000000 cam\u89c6 xy", L"%ld %lu %I64d %s %S", &a, &b, &big, name, narrow), 5);
    EXPECT_EQ(a, -5);
    EXPECT_EQ(b, 7u);
    EXPECT_EQ(big, 9000000000ll);
    EXPECT_STREQ(name, L"cam\u89c6");
    EXPECT_STREQ(narrow, "xy");

    int parts[4] = {};
    EXPECT_EQ(swscanf(L"192.168.1.10", L"%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
    EXPECT_EQ(parts[3], 10);
    wchar_t set[8] = {};
    EXPECT_EQ(swscanf(L"ab]c-d", L"%[]ab]", set), 1);
    EXPECT_STREQ(set, L"ab]");
    EXPECT_EQ(swscanf(nullptr, L"%d", &a), EOF);

    EXPECT_EQ(WinScanFormatToC(L"%ld %s %S %I64u %c %[a-z] %lf %*d %%"),
        L"%d %ls %s %llu %lc %l[a-z] %lf %*d %%");
    EXPECT_EQ(WinScanFormatToC("%ld %s %S %Iu"), "%d %s %ls %zu");
    LONG n = 0;
    char word[8] = {};
    EXPECT_EQ(WinSscanf("12 word", "%ld %7s", &n, word), 2);
    EXPECT_EQ(n, 12);
    EXPECT_STREQ(word, "word");
}

TEST(GenericText, MacrosMapToTheWideFunctions)
{
    TCHAR buffer[16];
    _tcscpy(buffer, _T("Cam"));
    _tcscat_s(buffer, _T("01"));
    EXPECT_EQ(_tcslen(buffer), 5u);
    EXPECT_EQ(_tcsicmp(buffer, _T("cam01")), 0);
    EXPECT_EQ(_ttoi(_tcschr(buffer, _T('0'))), 1);
    EXPECT_STREQ(_tcsrchr(_T("a\\b\\c"), _T('\\')), _T("\\c"));
    EXPECT_STREQ(_tcsstr(buffer, _T("m0")), _T("m01"));
    _stprintf_s(buffer, _T("%s-%d"), _T("x"), 3);
    EXPECT_STREQ(buffer, _T("x-3"));
}

// What would end an attribute or open markup becomes an entity; everything else, the apostrophe
// and multi-byte characters included, stays byte for byte.
TEST(XmlText, EscapesWhatWouldBreakTheMarkupAndKeepsTheRest)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Lobby & Gate", "Lobby &amp; Gate"},
        {"<Wall name=\"x\">", "&lt;Wall name=&quot;x&quot;&gt;"},
        {"&amp;", "&amp;amp;"},
        {"it's caf\xc3\xa9", "it's caf\xc3\xa9"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(EscapeXmlText(text), escaped) << text;
}

// Whether a text was cut as a case expects: not at all when it expects no children, else into
// those children, each told as it was cut.
bool CutAsExpected(const std::optional<XmlRootSplit>& split, const std::vector<std::string>& told,
                   const std::vector<std::string>& expected, const char* text)
{
    if (expected.empty()) {
        EXPECT_FALSE(split.has_value()) << text;
        return false;
    }
    EXPECT_TRUE(split.has_value()) << text;
    if (!split)
        return false;
    std::vector<std::string> children;
    for (const XmlRootChild& child : split->children)
        children.emplace_back(child.text);
    EXPECT_EQ(children, expected) << text;
    EXPECT_EQ(told, expected) << text;
    return true;
}

// A document is cut at its root's children where the parser would end each: a comment, a CDATA
// section or an attribute value ends at the first whole end mark, however often the mark's first
// character comes before it, and a mark that never comes leaves the document uncut. Each child of
// the root, and none nested deeper, is told once as the scan ends it, with what stands before the
// root.
TEST(XmlText, ARootIsCutWhereTheParserEndsEachChild)
{
    const struct Case {
        const char* text;
        std::vector<std::string> children;  // empty: not cut
    } cases[] = {
        {"<S><a x='it\"s' y=\"say 'hi'\"/><b>-</b></S>", {"<a x='it\"s' y=\"say 'hi'\"/>", "<b>-</b>"}},
        {"<S><!-- a - b -- c ---><a/><!----><b/></S>", {"<a/>", "<b/>"}},
        {"<S><![CDATA[ ] ]] <c/> ]]]><a/></S>", {"<a/>"}},
        {"<S><a>x > y ]] -- </a><b q='>'></b></S>", {"<a>x > y ]] -- </a>", "<b q='>'></b>"}},
        {"<S><a x='unended/></S>", {}},
        {"<S><!-- unended <a/></S>", {}},
        {"<S><a/><b", {}},
        {"<?xml version='1.0'?>\n<!-- <S> --><S> <a><b/><c></c></a>text<d/><!-- <e/> --></S><f/>",
         {"<a><b/><c></c></a>", "<d/>"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> told;
        std::vector<std::string_view> toldBefore;
        const std::optional<XmlRootSplit> split =
            XmlSplitRoot(c.text, [&](std::string_view before, const XmlRootChild& child) {
                told.emplace_back(child.text);
                toldBefore.push_back(before);
            });
        if (!CutAsExpected(split, told, c.children, c.text))
            continue;
        for (std::string_view before : toldBefore)
            EXPECT_TRUE(before.data() == split->before.data() && before == split->before) << c.text;
    }
}

// A reader may say where a child of the root ends: the scan takes the child as said without
// reading it (what lies inside may be anything), goes on past it, and tells it as it tells a child
// it read; a child said to end nowhere (0, or past the text) is read by the scan. Only the root's
// own children, as the scan meets them, are asked about.
TEST(XmlText, AChildWhoseEndIsSaidIsTakenUnread)
{
    // Says "<d ...>" ends at its first "</d>", and leaves every other child to the scan.
    auto atFirstEndTag = [](std::string_view name, std::string_view from) -> std::size_t {
        const std::size_t close = from.find("</d>");
        return name == "d" && close != std::string_view::npos ? close + 4 : 0;
    };
    const struct Case {
        const char* text;
        std::vector<std::string> children;  // empty: not cut
        std::vector<std::string> asked;     // the names asked about
    } cases[] = {
        {"<S><a/><d x='1'><e/></d><b/></S>", {"<a/>", "<d x='1'><e/></d>", "<b/>"}, {"a", "d", "b"}},
        // Taken unread: text the scan would refuse, or read to another end.
        {"<S><d><e x='</d><b/></S>", {"<d><e x='</d>", "<b/>"}, {"d", "b"}},
        {"<S><d><!-- </d> --></d></S>", {}, {"d"}},
        // Said nowhere: read by the scan.
        {"<S><d x='1'/><a>text</a></S>", {"<d x='1'/>", "<a>text</a>"}, {"d", "a"}},
        // Neither nested elements, nor marks, nor what follows the root are asked about.
        {"<?xml version='1.0'?><!-- <d></d> --><S>\n <a><d></d></a> <!-- c --><![CDATA[<d></d>]]>x<d></d></S><d></d>",
         {"<a><d></d></a>", "<d></d>"},
         {"a", "d"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked, told;
        const std::optional<XmlRootSplit> split = XmlSplitRoot(
            c.text, [&](std::string_view, const XmlRootChild& child) { told.emplace_back(child.text); },
            [&](std::string_view name, std::string_view from) {
                asked.emplace_back(name);
                EXPECT_EQ(from.substr(1, name.size()), name) << c.text;
                return atFirstEndTag(name, from);
            });
        EXPECT_EQ(asked, c.asked) << c.text;
        if (CutAsExpected(split, told, c.children, c.text)) {
            EXPECT_EQ(split->children.back().name, std::string_view(c.asked.back())) << c.text;
        }
    }
}

} // namespace
