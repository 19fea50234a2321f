/*
 * Checks how lock codes are hashed, compared and written to the configuration file. A stored value
 * is either a salted PBKDF2 hash or the older form of hexadecimal digit pairs, and comparing
 * accepts both. Writing turns the older form into a hash, so the two tests together cover the way
 * from an old file to a new one.
 */
#include "users/LockCode.h"

#include "win/Profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

TEST(LockCode, StoredValuesConfirmOnlyTheirCode)
{
    const CString chinese = L"\x4E2D\x6587\x9501";
    struct Case {
        const char* what;
        CString stored;
        CString typed;
        bool matches;
    };
    // In the older form each pair is one character: 61 62 63 is "abc". A value that is not
    // entirely valid matches nothing, not even the part that could be read, so "61zz" refuses "a".
    // The pair 00 would end the text early and make "6100" look like "a", so it is refused too.
    const Case cases[] = {
        {"a hash confirms its code", HashLockCode(L"abc"), L"abc", true},
        {"a hash refuses another code", HashLockCode(L"abc"), L"abd", false},
        {"a code of any characters", HashLockCode(chinese), chinese, true},
        {"an old value of digit pairs", L"616263", L"abc", true},
        {"an old value refuses another code", L"616263", L"ab", false},
        {"empty is no code", L"", L"", false},
        {"odd length", L"61626", L"ab", false},
        {"not hexadecimal", L"61zz", L"a", false},
        {"a malformed hash", L"pbkdf2-sha256$x$y$z", L"", false},
        {"a zero pair", L"6100", L"a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockCodeMatches(c.stored, c.typed), c.matches) << c.what;
    // An empty code stays empty instead of becoming a hash, and an empty stored value matches no
    // code.
    EXPECT_EQ(HashLockCode(L""), L"");
    // A code with characters the stored form never uses: a short code of letters can turn up in the
    // salt or the digest by chance.
    EXPECT_EQ(HashLockCode(L"my code!").Find(L"my code!"), -1);
    EXPECT_NE(HashLockCode(L"abc"), HashLockCode(L"abc")) << "each hash has its own salt";
}

TEST(LockCode, WritingHashesOldValuesAndLeavesUnknownOnes)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lockcode-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const CString file = CString((folder / "VSoft_Config.ini").wstring().c_str());
    auto stored = [&] {
        wchar_t value[256] = {};
        // The default "-" tells a missing key from one stored with an empty value.
        GetPrivateProfileStringW(L"Ex", L"License", L"-", value, 256, file);
        return CString(value);
    };

    // The value passed in is in stored form, not a typed code: its digit pairs are read first, and
    // the hash then confirms "abc".
    ASSERT_TRUE(WriteLockCode(file, L"616263"));
    EXPECT_TRUE(stored().Find(L"pbkdf2-sha256$") == 0);
    EXPECT_TRUE(LockCodeMatches(stored(), L"abc"));

    ASSERT_TRUE(WriteLockCode(file, L""));
    EXPECT_EQ(stored(), L"");

    // Put into the file directly, because WriteLockCode refuses a value that is in neither known
    // form; the entry must still be there afterwards.
    WritePrivateProfileStringW(L"Ex", L"License", L"garbage!", file);
    EXPECT_FALSE(WriteLockCode(file, L"garbage!"));
    EXPECT_EQ(stored(), L"garbage!");
    std::filesystem::remove_all(folder);
}
