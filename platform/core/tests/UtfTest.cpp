#include "win/Utf.h"

#include <gtest/gtest.h>

TEST(Utf, RoundTripsAcrossForms)
{
    const std::wstring texts[] = {L"", L"plain", L"报警中心", L"caf\u00e9 \u20ac", L"\U0001F600 end"};
    for (const std::wstring& text : texts) {
        EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
        EXPECT_EQ(Utf16ToWide(WideToUtf16(text)), text);
    }
    EXPECT_EQ(WideToUtf16(L"\U0001F600").size(), 2u) << "outside the BMP takes a surrogate pair";
    EXPECT_EQ(WideToUtf8(L"报").size(), 3u);
}

TEST(Utf, MalformedInputBecomesReplacement)
{
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"\xC3", L"\uFFFD"},               // truncated sequence
        {"a\x80z", L"a\uFFFDz"},           // stray continuation byte
        {"\xC0\xAF", L"\uFFFD"},           // overlong '/'
        {"\xED\xA0\x80", L"\uFFFD"},       // encoded surrogate
        {"\xF8\x88\x80\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(Utf16ToWide(std::u16string(1, char16_t(0xD800))), L"\uFFFD");
}

TEST(Utf, PrefixEndsOnCharacterBoundary)
{
    std::string text = WideToUtf8(L"ab报警"); // 2 + 3 + 3 bytes
    EXPECT_EQ(Utf8PrefixLength(text, 100), 8u);
    EXPECT_EQ(Utf8PrefixLength(text, 5), 5u);
    EXPECT_EQ(Utf8PrefixLength(text, 4), 2u);
    EXPECT_EQ(Utf8PrefixLength(text, 7), 5u);
    EXPECT_EQ(Utf8PrefixLength(text, 0), 0u);
}
