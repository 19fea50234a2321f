#include "InitLanguage.h"
#include "TempFolder.h"

#include "win/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// A copy of the fixture program folder, so that tests may write its settings.
class InitLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::string(VELA_FIXTURES) + "/program", temp.root,
                              std::filesystem::copy_options::recursive);
        language.interfaceRoot = L"Interface";
        language.Init(temp.Path());
    }
    void SetSolution(const wchar_t* value)
    {
        WritePrivateProfileStringW(L"Interface", L"Solution", value, temp.Path() + L"VSoft_Config.ini");
    }

    TempFolder temp;
    CInitLanguage language;
};

} // namespace

TEST_F(InitLanguageTest, TranslatesWithSpacesForHashAndShowsMissingKeysThemselves)
{
    language.SelectLanguage(0);
    SetSolution(L"Klingon");
    language.SelectLanguage(0);
    ASSERT_EQ(language.GetLanguage(), L"Klingon");
    EXPECT_EQ(language.TranslateText(L"System Prompt"), L"System Notice");
    EXPECT_EQ(language.TranslateText(L"Load Bmp"), L"Bilder laden jetzt");
    EXPECT_EQ(language.TranslateText(L"Password error"), L"Password error");
    EXPECT_EQ(language.TranslateText(L"Not in the file"), L"Not in the file");
    EXPECT_EQ(language.TranslateText(L""), L"");

    // An edit by the program shows at once.
    WritePrivateProfileStringW(L"String", L"Not in the file", L"Jetzt#da", temp.Path() + L"Language\\Klingon.ini");
    EXPECT_EQ(language.TranslateText(L"Not in the file"), L"Jetzt da");
}

TEST_F(InitLanguageTest, AnswersAreKeptUntilTheLanguageItsFolderOrAProfileChanges)
{
    SetSolution(L"Klingon");
    language.SelectLanguage(0);
    EXPECT_EQ(language.TranslateText(L"System Prompt"), L"System Notice");
    EXPECT_EQ(language.TranslateText(L"Not in the file"), L"Not in the file");

    // Rewritten behind the program's back, the file is not asked again, for a missing word either.
    const auto klingon = temp.Native("Language/Klingon.ini");
    std::ofstream(klingon, std::ios::trunc) << "[Info]\nLanguage=Klingon\n[String]\nSystem Prompt=Neu\n"
                                               "Not in the file=Jetzt#da\n";
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(language.TranslateText(L"Not in the file"), L"Not in the file");
        ASSERT_EQ(language.TranslateText(L"System Prompt"), L"System Notice");
    }
    EXPECT_EQ(language.UntranslatedKeys(), (std::set<std::wstring>{L"Not in the file"}));

    // A profile written by the program, any one, makes the file read again.
    WritePrivateProfileStringW(L"Interface", L"Written", L"1", temp.Path() + L"VSoft_Config.ini");
    EXPECT_EQ(language.TranslateText(L"System Prompt"), L"Neu");
    EXPECT_EQ(language.TranslateText(L"Not in the file"), L"Jetzt da");

    // So does a switch of language, and back.
    language.language = L"English";
    EXPECT_EQ(language.TranslateText(L"System Prompt"), L"System Prompt");
    std::ofstream(klingon, std::ios::trunc) << "[Info]\nLanguage=Klingon\n[String]\nSystem Prompt=Wieder\n";
    language.SelectLanguage(0);
    EXPECT_EQ(language.TranslateText(L"System Prompt"), L"Wieder");

    // And another program folder.
    TempFolder other("-other");
    std::filesystem::copy(std::string(VELA_FIXTURES) + "/program", other.root,
                          std::filesystem::copy_options::recursive);
    language.Init(other.Path());
    EXPECT_EQ(language.TranslateText(L"System Prompt"), L"System Notice");
}

TEST_F(InitLanguageTest, EveryKeyReadsWhatTheFileGivesIt)
{
    const std::string longText(700, 'x');
    temp.Write("Language/Tlh.ini", "[Info]\r\nLanguage=Tlh\r\n[String]\r\n"
                                   "Present=Da#ist#es\r\n"
                                   "Empty=\r\n"
                                   "NoEquals\r\n"
                                   "Twice=first\r\n"
                                   "TWICE=second\r\n"
                                   "  Padded  =   \"  quoted#text \"  \r\n"
                                   "Long=" +
                                       longText +
                                       "\r\n"
                                       "; Commented=no\r\n"
                                       "[Other]\r\n"
                                       "Elsewhere=other section\r\n"
                                       "[string]\r\n"
                                       "Later=second section of the name\r\n");
    temp.Write("Language/Vulcan.ini", "[Info]\r\nLanguage=Vulcan\r\n[String]\r\nPresent=Vulcan#text\r\n");
    struct Case {
        const wchar_t* key;
        std::wstring expected;
    } cases[] = {
        {L"Present", L"Da ist es"},
        {L"present", L"Da ist es"},
        {L"Missing", L"Missing"},
        {L"Empty", L"Empty"},
        {L"NoEquals", L"NoEquals"},
        {L"Twice", L"first"},
        {L"Padded", L"  quoted text "},
        {L"Long", std::wstring(599, L'x')},
        {L"; Commented", L"; Commented"},
        {L"Elsewhere", L"Elsewhere"},
        {L"Later", L"Later"},
    };
    // Twice over: the first read of each key, then the kept answers.
    language.language = L"Tlh";
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(std::wstring(language.TranslateText(c.key).GetString()), c.expected)
                << c.key << " round " << round;
    EXPECT_EQ(language.UntranslatedKeys(),
              (std::set<std::wstring>{L"Missing", L"Empty", L"NoEquals", L"; Commented", L"Elsewhere", L"Later"}));

    // Another language reads its own file from the first key on, a missing one gives the keys.
    language.language = L"Vulcan";
    EXPECT_EQ(language.TranslateText(L"Present"), L"Vulcan text");
    EXPECT_EQ(language.TranslateText(L"Twice"), L"Twice");
    language.language = L"Romulan";
    EXPECT_EQ(language.TranslateText(L"Present"), L"Present");
    language.language = L"Tlh";
    EXPECT_EQ(language.TranslateText(L"Twice"), L"first");
    EXPECT_EQ(language.TranslateText(L"Present"), L"Da ist es");
}

// A key is no word to anybody: what the chosen language leaves without a text, or all of it when
// its file is missing, shows in English; only a key neither file gives shows as it is.
TEST_F(InitLanguageTest, WhatTheLanguageLacksShowsInEnglishAndOnlyAKeyWithoutEnglishAsItIs)
{
    temp.Write("Language/English.ini", "[Info]\nLanguage=English\n[String]\nPar=OK\nSystem Prompt=System#Prompt\n"
                                       "CreatFolder=New#Folder\nPassword error=Wrong#password\n");
    SetSolution(L"Klingon");
    const struct Case {
        int number;  // 0: the language named by the settings, Klingon
        const wchar_t* key;
        const wchar_t* shown;
    } cases[] = {
        // Klingon gives its own words, and English where it has none or an empty entry.
        {0, L"System Prompt", L"System Notice"},
        {0, L"Par", L"OK"},
        {0, L"Password error", L"Wrong password"},
        {0, L"Not in either", L"Not in either"},
        // A language without its file (Italian, Chinese) runs in English.
        {3, L"Par", L"OK"},
        {3, L"CreatFolder", L"New Folder"},
        {1, L"System Prompt", L"System Prompt"},
        {3, L"Not in either", L"Not in either"},
        {2, L"Par", L"OK"},
        // A key with outer blanks finds the words of its name, as a file's names have none.
        {2, L"Password error ", L"Wrong password"},
    };
    for (const Case& c : cases) {
        language.SelectLanguage(c.number);
        EXPECT_EQ(std::wstring(language.TranslateText(c.key).GetString()), c.shown) << c.number << " " << c.key;
    }
    EXPECT_EQ(language.UntranslatedKeys(), (std::set<std::wstring>{L"Not in either"}));

    // The language stays the one chosen: its number is what the settings show and store.
    language.SelectLanguage(3);
    EXPECT_EQ(language.GetLanguage(), L"Italian");
    EXPECT_EQ(language.GetLanguageId(), 3);
}

TEST_F(InitLanguageTest, SolutionNumbersAndNamesChooseTheLanguage)
{
    struct Case {
        int number;
        const wchar_t* solution;  // null: key absent
        const wchar_t* language;
    };
    const Case cases[] = {
        {2, L"2", L"English"},      {9, L"9", L"Russian"}, {10, L"10", L"korea"},
        {0, L"0", L"English"},      {0, L"", L"English"},  {0, nullptr, L"English"},
        {0, L"Klingon", L"Klingon"}, {11, L"11", L"English"},
    };
    for (const Case& c : cases) {
        SetSolution(c.solution);
        language.SelectLanguage(c.number);
        EXPECT_EQ(language.GetLanguage(), c.language) << c.number;
    }
}

TEST_F(InitLanguageTest, LanguageIdIgnoresLetterCase)
{
    language.language = L"rUSSIAN";
    EXPECT_EQ(language.GetLanguageId(), 9);
    language.language = L"Klingon";
    EXPECT_EQ(language.GetLanguageId(), 1);
    language.language = L"Chinese_Traditional";
    EXPECT_EQ(language.GetLanguageId(), 6);
}

TEST_F(InitLanguageTest, ScansListLanguageFilesWithInfoAndSkinFoldersWithConfig)
{
    std::vector<CString> names;
    for (const auto& entry : language.GetLanguages())
        names.push_back(entry->language);
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], L"English");
    EXPECT_EQ(names[1], L"Klingon");

    ASSERT_EQ(language.GetInterfaces().size(), 1u);
    const auto& skin = *language.GetInterfaces().front();
    EXPECT_EQ(skin.folderName, L"Blue");
    EXPECT_EQ(skin.relativeFolder, L"Interface\\English\\Blue");
    EXPECT_EQ(skin.language->language, L"English");
}

TEST(InitLanguage, MissingLanguageFolderLeavesTheListsEmpty)
{
    TempFolder temp;
    CInitLanguage language;
    language.interfaceRoot = L"Interface";
    EXPECT_EQ(language.Init(temp.Path()), 1);
    EXPECT_TRUE(language.GetLanguages().empty());
    language.SelectLanguage(2);
    EXPECT_EQ(language.TranslateText(L"Load Config"), L"Load Config");
}
