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

// Texts gathered one after another: each conversion adds exactly its characters after what the
// string held, however many bytes each character took.
TEST(Utf, AppendedTextFollowsWhatWasThereWithOnlyItsOwnCharacters)
{
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"", L""},
        {"NVR 5011", L"NVR 5011"},
        {"\xE6\x8A\xA5\xE8\xAD\xA6 1", L"\u62A5\u8B66 1"},  // three bytes a character
        {"caf\xC3\xA9", L"caf\u00e9"},
        {"\xF0\x9F\x98\x80x", L"\U0001F600x"},  // four bytes, one character
        {"a\xC3", L"a\uFFFD"},                  // cut inside the last character
        // Long runs of ASCII broken by other characters.
        {"Lobby camera \u00e9ast gate 12345678", L"Lobby camera \u00e9ast gate 12345678"},
        {"ab\u00e9cdefghijklmnop\u62A5", L"ab\u00e9cdefghijklmnop\u62A5"},
    };
    for (const Case& c : cases) {
        std::wstring out = L"head|";
        AppendUtf8AsWide(out, c.bytes);
        EXPECT_EQ(out, L"head|" + c.expected) << c.bytes;
        AppendUtf8AsWide(out, "|tail");
        EXPECT_EQ(out, L"head|" + c.expected + L"|tail") << c.bytes;
    }
}

// ASCII is widened several bytes at a time: whatever the length of the ASCII around it, a
// character of another length, a stray or cut byte converts as it does on its own, and every
// ASCII byte (the nul and 0x7F included) stays itself.
TEST(Utf, AsciiOfAnyLengthAroundAnyCharacterConvertsAsEachPartAlone)
{
    const struct Piece {
        std::string bytes;
        std::wstring expected;
    } pieces[] = {
        {"", L""},
        {"\xC3\xA9", L"\u00e9"},
        {"\xE6\x8A\xA5\xC3\xA9", L"\u62A5\u00e9"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\x80", L"\uFFFD"},                // stray continuation byte
        {"\xE6\x8A", L"\uFFFD"},            // cut: what follows is read again
        {"\xFF\xC0\xAF", L"\uFFFD\uFFFD"},  // not a lead byte, then an overlong form
    };
    auto ascii = [](std::size_t length, std::size_t seed) {
        std::string bytes;
        for (std::size_t k = 0; k < length; ++k)
            bytes += static_cast<char>((seed + k * 9) % 128);
        return bytes;
    };
    auto widened = [](const std::string& bytes) {
        std::wstring wide;
        for (char c : bytes)
            wide += static_cast<wchar_t>(c);
        return wide;
    };
    for (const Piece& piece : pieces) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (std::size_t after = 0; after <= 17; ++after) {
                const std::string head = ascii(before, 0), tail = ascii(after, 127);
                std::wstring out = L"x";
                AppendUtf8AsWide(out, head + piece.bytes + tail);
                ASSERT_EQ(out, L"x" + widened(head) + piece.expected + widened(tail))
                    << piece.bytes.size() << " bytes after " << before << ", before " << after;
            }
        }
    }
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

// The inputs the program's fixed fields take: texts that fit, that fill the field exactly, and
// that are cut inside a two-, three- or four-byte character, given as a pointer, a string or the
// text of another fixed field without its terminator.
TEST(FixedText, CutsOnACharacterBoundaryTerminatesAndZeroFillsTheRest)
{
    struct Case {
        std::string text;
        std::size_t fieldSize;
        std::string expected;
    };
    const Case cases[] = {
        {"ab", 6, "ab"},
        {"abcde", 6, "abcde"},
        {"abcdef", 6, "abcde"},
        {"abcd\xC3\xA9", 6, "abcd"},           // é would need bytes 4 and 5
        {"abc\xC3\xA9", 6, "abc\xC3\xA9"},      // é ends at the last byte before the zero
        {"a\xE4\xB8\xAD\xE6\x96\x87", 6, "a\xE4\xB8\xAD"},  // 中文: the second character is cut
        {"ab\xF0\x9F\x98\x80", 6, "ab"},        // a four-byte character never splits
        {"\xE4\xB8\xAD", 3, ""},
        {"", 1, ""},
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        const bool fits = c.expected == c.text;
        // A field the size of the case inside a larger block, to see that nothing past it changes.
        std::string block(c.fieldSize + 4, 'x');
        EXPECT_EQ(CopyFixedText(block.data(), c.fieldSize, c.text), fits) << c.text;
        EXPECT_EQ(std::string(block.data()), c.expected) << c.text;
        EXPECT_EQ(block.substr(c.fieldSize), "xxxx") << c.text;
        EXPECT_EQ(block.find_first_not_of('\0', c.expected.size()), c.fieldSize) << c.text;

        std::string fromPointer(c.fieldSize, 'x');
        EXPECT_EQ(CopyFixedText(fromPointer.data(), c.fieldSize, c.text.c_str()), fits) << c.text;
        EXPECT_EQ(std::string(fromPointer.data()), c.expected) << c.text;

        // The text of a full field that lacks its terminator, copied field to field.
        std::string source = c.text;
        std::string target(c.fieldSize, 'x');
        CopyFixedText(target.data(), c.fieldSize, FieldText(source.data(), source.size()));
        EXPECT_EQ(std::string(target.data()), c.expected) << c.text;
    }
}

TEST(FixedText, MissingTextsFieldsAndOverlapsAreSafe)
{
    char field[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(CopyFixedText(field, static_cast<const char*>(nullptr)));
    EXPECT_EQ(std::string(field, 4), std::string(4, '\0'));
    EXPECT_FALSE(CopyFixedText(static_cast<char*>(nullptr), 4, "abc"));
    EXPECT_TRUE(CopyFixedText(static_cast<char*>(nullptr), 0, ""));

    char shifted[8] = "abcdef";
    CopyFixedText(shifted, 4, std::string_view(shifted + 2, 4));
    EXPECT_STREQ(shifted, "cde");

    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(FieldText(unterminated), "abc");
    EXPECT_EQ(FieldText(static_cast<const char*>(nullptr), 5), "");
}

TEST(FixedText, WideFieldsCutAtAWholeCharacter)
{
    wchar_t field[4];
    EXPECT_FALSE(CopyFixedText(field, L"报警中心"));
    EXPECT_EQ(std::wstring(field), L"报警中");
    EXPECT_TRUE(CopyFixedText(field, L"ab"));
    EXPECT_EQ(std::wstring(field, 4), std::wstring(L"ab\0\0", 4));
    EXPECT_TRUE(CopyFixedText(field, static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(FieldText(field), L"");
}
