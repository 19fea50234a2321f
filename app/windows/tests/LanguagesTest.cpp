// The program started in each of the languages its settings offer. Only English ships its file: any
// other runs in English and says once on standard error that its file cannot be read. Over the
// whole window tour no raw key shows, and the operation log stores the words the operator saw.

#include "ProgramFolder.h"

#include "InitLanguage.h"
#include "WindowTour.h"
#include "win/Profile.h"
#include "win/Utf.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A text the English file gives other words for: the operator should have seen those ("Par" is
// "OK"); a word of a longer text is looked at as the tour looks at a text it measures.
bool ShowsAKey(const std::wstring& text, const std::wstring& englishFile)
{
    wchar_t words[600] = {};
    GetPrivateProfileStringW(L"String", text.c_str(), L"", words, 600, englishFile.c_str());
    std::wstring english = words;
    std::replace(english.begin(), english.end(), L'#', L' ');
    if (!english.empty() && english != text)
        return true;
    std::wistringstream parts(text);
    for (std::wstring part; parts >> part;)
        if (IsRawLanguageKey(part, {}, englishFile))
            return true;
    return false;
}

class Languages : public ::testing::TestWithParam<int> {};

TEST_P(Languages, RunInEnglishWhereTheirFileLacksWordsAndShowAndLogNoKey)
{
    if (!fs::exists(kBuiltProgram / "OVS200"))
        GTEST_SKIP() << "OVS200 is not built";
    const int number = GetParam();
    TempFolder folder;
    Install(folder, false);
    SiteAtTourPace(folder);
    const std::wstring config = (folder.Native() / "VSoft_Config.ini").wstring();
    WritePrivateProfileStringW(L"Interface", L"Solution", std::to_wstring(number).c_str(), config.c_str());
    const fs::path shots = folder.Native("shots");
    const fs::path errors = folder.Native("errors.txt");
    ASSERT_EQ(
        RunProgram(folder,
                   {"--screenshots", shots.string(), "--login", "admin:admin", "--all-windows", "--exit-after-login"},
                   errors),
        0)
        << ReadWhole(errors);

    // Said once, and only for a language without its file.
    const std::string name = WideToUtf8(LanguageNameByNumber(number));
    const std::size_t told = Occurrences(ReadWhole(errors), "Language\\" + name + ".ini\n");
    EXPECT_EQ(told, name == "English" ? 0u : 1u) << ReadWhole(errors);

    std::ifstream report(shots / "texts.txt");
    std::string summary;
    ASSERT_TRUE(std::getline(report, summary)) << "the tour wrote its report";
    std::string raw;
    for (std::string line; std::getline(report, line);)
        if (line.find("raw language key") != std::string::npos)
            raw += line + "\n";
    EXPECT_EQ(raw, "") << summary;

    // The log's rows: what each says, the operation and its result.
    const std::wstring englishFile = (folder.Native() / "Language" / "English.ini").wstring();
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folder.Native("VSoft_Sqlite.db").c_str(), &database, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, "SELECT operation, result, details, language FROM operation_log", -1, &rows,
                                 nullptr),
              SQLITE_OK);
    int count = 0;
    std::set<std::string> keys;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        ++count;
        EXPECT_EQ(sqlite3_column_int(rows, 3), number);
        for (int column = 0; column < 3; ++column) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
            if (text != nullptr && ShowsAKey(Utf8ToWide(text), englishFile))
                keys.insert(text);
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(database);
    EXPECT_GT(count, 2) << "the start, the login and the alarms the tour met are logged";
    std::string listed;
    for (const std::string& key : keys)
        listed += "\"" + key + "\"\n";
    EXPECT_TRUE(keys.empty()) << "log texts that are keys:\n" << listed;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageNumber, Languages, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return WideToUtf8(LanguageNameByNumber(info.param));
                         });

}  // namespace
