/*
 * Exercises the Windows INI calls on real files: lookup without case, trimming of values, cuts to
 * the buffer, writes that leave the rest of the file alone, the cache, and several writers at
 * once. The fixture gives each test a fresh folder and the path of one INI file in it. Put and Get
 * move raw bytes and go around the profile calls, so Get shows what a write really left on disk,
 * and Put plays another program that changes the file behind the cache.
 */
#include "CopiesTogether.h"
#include "win/Files.h"
#include "win/Profile.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The lines are chosen for their edge cases: blanks around '=', blanks kept by quotes, a quote
// without its partner, an empty value, a line without '=' and a number with text behind it. The
// blank line and the comment before [Ex] show where an added key lands. The writing test spells
// out the whole file again, so a change here has to be made there too.
const char* const kConfig =
    "; settings of the operator client\r\n"
    "[Interface]\r\n"
    "Solution = 2\r\n"
    "Title = \"  Vela Monitor  \"\r\n"
    "Single='quoted'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Bare\r\n"
    "Number= -5 \r\n"
    "Junk=12abc\r\n"
    "\r\n"
    "; the extension block\r\n"
    "[Ex]\r\n"
    "Rect=10,20,30,40\r\n";

// Each test works in a folder of its own, so files left or cached by one test do not meet the
// next.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vela-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The folder has forward slashes and the file is joined with a backslash, so each call
        // that uses this path also goes through the path translation.
        ini = Utf8ToWide(root) + L"\\VSoft_Config.ini";
    }
    void TearDown() override
    {
        // The overload with an error code is used so that a failed clean-up does not throw out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Binary mode keeps the line endings as given. An existing file is emptied and rewritten in
    // place, so it stays the same file to the system, and it is closed before the call returns.
    void Put(const std::string& content, const std::string& name = "VSoft_Config.ini") const
    {
        std::ofstream(root + "/" + name, std::ios::binary) << content;
    }
    // A missing file gives an empty string, the same as an empty file.
    std::string Get(const std::string& name = "VSoft_Config.ini") const
    {
        std::ifstream in(root + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The default fallback tells a missing key ("dflt") from a key with an empty value ("").
    // Values longer than 511 characters would come back cut.
    std::wstring Read(const wchar_t* section, const wchar_t* key, const wchar_t* fallback = L"dflt") const
    {
        wchar_t buffer[512];
        GetPrivateProfileStringW(section, key, fallback, buffer, 512, ini.c_str());
        return buffer;
    }
    std::string root;
    std::wstring ini;
};

TEST_F(ProfileTest, FilesAreFoundWithoutCaseTheExactNameFirst)
{
    fs::create_directories(root + "/Interface");
    Put("[A]\r\nK=upper\r\n", "Interface/SKIN.INI");
    auto read = [&](const std::wstring& name) {
        wchar_t buffer[32] = {};
        GetPrivateProfileStringW(L"A", L"K", L"none", buffer, 32, (Utf8ToWide(root) + name).c_str());
        return std::wstring(buffer);
    };
    // The last name goes through a folder x that does not exist, so "x/.." has to be dropped from
    // the text of the path before the disk is asked.
    for (const wchar_t* name : {L"\\Interface\\SKIN.INI", L"\\interface\\skin.ini", L"/INTERFACE/./x/../Skin.Ini"})
        EXPECT_EQ(read(name), L"upper") << name;
    EXPECT_EQ(read(L"\\Interface\\other.ini"), L"none");
    // Two names that differ only in case: the one written exactly, else the first in byte order.
    Put("[A]\r\nK=lower\r\n", "Interface/skin.ini");
    EXPECT_EQ(read(L"\\Interface\\skin.ini"), L"lower");
    EXPECT_EQ(read(L"\\Interface\\SKIN.INI"), L"upper");
    // Neither file has exactly this spelling. 'S' (0x53) sorts before 's' (0x73), so SKIN.INI
    // comes first in byte order.
    EXPECT_EQ(read(L"\\Interface\\Skin.ini"), L"upper");
    // The file read before is gone: its name now finds the other.
    fs::remove(root + "/Interface/SKIN.INI");
    EXPECT_EQ(read(L"\\Interface\\SKIN.INI"), L"lower");
    EXPECT_EQ(read(L"\\Interface\\Skin.ini"), L"lower");
}

TEST_F(ProfileTest, ReadsValuesWithWindowsRules)
{
    Put(kConfig);
    // A matching pair of quotes is taken off and the blanks inside stay, while a lone quote is
    // part of the value. A key that is there without a value gives an empty string, not the
    // fallback. The fallback loses its trailing blanks, and a null one counts as empty.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* fallback;
        const wchar_t* expected;
    } cases[] = {
        {L"Interface", L"Solution", L"9", L"2"},
        {L"INTERFACE", L"solution", L"9", L"2"},
        {L"interface", L"Title", L"", L"  Vela Monitor  "},
        {L"Interface", L"Single", L"", L"quoted"},
        {L"Interface", L"Half", L"", L"\"open"},
        {L"Interface", L"Empty", L"dflt", L""},
        {L"Interface", L"Bare", L"dflt", L""},
        {L"Interface", L"Missing", L"dflt", L"dflt"},
        {L"Interface", L"Missing", L"trailing blanks  ", L"trailing blanks"},
        {L"Interface", L"Missing", nullptr, L""},
        {L"Nowhere", L"Solution", L"dflt", L"dflt"},
        {L"ex", L"RECT", L"", L"10,20,30,40"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[64];
        DWORD length = GetPrivateProfileStringW(c.section, c.key, c.fallback, buffer, 64, ini.c_str());
        EXPECT_STREQ(buffer, c.expected) << c.section << "/" << c.key;
        // The returned length leaves out the terminator.
        EXPECT_EQ(length, std::wcslen(c.expected)) << c.section << "/" << c.key;
    }
    wchar_t buffer[16];
    std::wstring missingFile = Utf8ToWide(root) + L"\\absent.ini";
    // A missing file still gives the fallback, here 8 characters; the error code is what tells it
    // from a missing key.
    EXPECT_EQ(GetPrivateProfileStringW(L"Interface", L"Solution", L"fallback", buffer, 16, missingFile.c_str()), 8u);
    EXPECT_STREQ(buffer, L"fallback");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, ASectionReadAtOnceGivesEachKeyWhatAReadOfTheKeyGives)
{
    // The name Interface now heads two sections and Key stands twice in [Dup], so both ways of
    // reading have to settle repeated names alike.
    Put(std::string(kConfig) + "[Interface]\r\nLater=second section of the name\r\n"
                               "[Dup]\r\nKey=first\r\nKEY=second\r\n");
    const std::pair<const wchar_t*, const wchar_t*> keys[] = {
        {L"Interface", L"Solution"}, {L"interface", L"TITLE"}, {L"Interface", L"Single"}, {L"Interface", L"Half"},
        {L"Interface", L"Empty"},    {L"Interface", L"Bare"},  {L"Interface", L"Number"}, {L"Interface", L"Missing"},
        {L"Interface", L"Later"},    {L"Interface", L"Rect"},  {L"Dup", L"key"},          {L"Ex", L"Rect"},
        {L"Nowhere", L"Solution"},
    };
    for (const auto& [section, key] : keys) {
        const ProfileSectionValues values = ReadPrivateProfileSectionValuesW(section, ini.c_str());
        EXPECT_TRUE(values.FileFound());
        const std::wstring* value = values.Find(key);
        // Find returns null for a key that is not there and otherwise a pointer, read here while
        // the values it came from are still alive. "<missing>" as the fallback makes an absent key
        // comparable on both sides.
        EXPECT_EQ(value ? *value : L"<missing>", Read(section, key, L"<missing>")) << section << "/" << key;
    }
    EXPECT_EQ(*ReadPrivateProfileSectionValuesW(L"Dup", ini.c_str()).Find(L"Key"), L"first");

    // A copy: what the file becomes later is not in it.
    const ProfileSectionValues before = ReadPrivateProfileSectionValuesW(L"Ex", ini.c_str());
    ASSERT_TRUE(WritePrivateProfileStringW(L"Ex", L"Rect", L"1,2,3,4", ini.c_str()));
    EXPECT_EQ(*before.Find(L"Rect"), L"10,20,30,40");
    EXPECT_EQ(*ReadPrivateProfileSectionValuesW(L"Ex", ini.c_str()).Find(L"Rect"), L"1,2,3,4");

    const ProfileSectionValues missing =
        ReadPrivateProfileSectionValuesW(L"Ex", (Utf8ToWide(root) + L"\\absent.ini").c_str());
    EXPECT_FALSE(missing.FileFound());
    EXPECT_EQ(missing.Find(L"Rect"), nullptr);
    // Found without case, as every read finds it.
    EXPECT_TRUE(
        ReadPrivateProfileSectionValuesW(L"Ex", (Utf8ToWide(root) + L"\\vsoft_config.INI").c_str()).FileFound());
}

// A section read at once parses a file it does not know only up to the section's end; what comes
// after must still be there for every later read, whether the file's parse may be kept or not.
TEST_F(ProfileTest, ASectionReadAtOnceLeavesTheRestOfTheFileToLaterReads)
{
    // The second [INFO] block is bait: the first section of a name is the one that counts, so
    // "late" must not be found, not even for Author, which the first block lacks.
    const std::string file = "[Info]\r\nLanguage=English\r\n[String]\r\nOK=Fine\r\n[INFO]\r\nLanguage=late\r\n"
                             "Author=late\r\n[Tail]\r\nLast=1\r\n";
    const std::string path = root + "/VSoft_Config.ini";
    // The first round reads a file stamped just now, whose parse cannot be trusted to stay valid;
    // the second sets the stamp 60 seconds back, so the parse may be kept. The extra comment line
    // gives the second file another size, so it is not mistaken for the first.
    for (const bool settled : {false, true}) {
        Put(file + (settled ? "; settled\r\n" : ""));
        if (settled) {
            timespec past{};
            clock_gettime(CLOCK_REALTIME, &past);
            past.tv_sec -= 60;
            const timespec times[2] = {past, past};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        const ProfileSectionValues info = ReadPrivateProfileSectionValuesW(L"info", ini.c_str());
        EXPECT_EQ(*info.Find(L"LANGUAGE"), L"English") << settled;
        EXPECT_EQ(info.Find(L"Author"), nullptr) << settled;
        EXPECT_EQ(Read(L"String", L"OK"), L"Fine") << settled;
        EXPECT_EQ(Read(L"Tail", L"Last"), L"1") << settled;
        EXPECT_EQ(*ReadPrivateProfileSectionValuesW(L"Tail", ini.c_str()).Find(L"last"), L"1") << settled;
        wchar_t names[128];
        const DWORD length = GetPrivateProfileSectionNamesW(names, 128, ini.c_str());
        // Info, String and Tail with a NUL each make 5 + 7 + 5 = 17; the final NUL is not counted,
        // and the repeated [INFO] is listed once. The length is passed because the string would
        // otherwise end at its first NUL.
        EXPECT_EQ(std::wstring(names, length), std::wstring(L"Info\0String\0Tail\0", 17)) << settled;
    }
}

TEST_F(ProfileTest, ReadsIntegersWithWindowsRules)
{
    Put(kConfig);
    // Reading stops at the first character that is no digit, so 12abc gives 12. Text without a
    // leading number gives 0 and not the fallback, but an empty value gives the fallback. Negative
    // numbers come back as unsigned: -5 is 4294967291.
    struct Case {
        const wchar_t* key;
        INT fallback;
        UINT expected;
    } cases[] = {
        {L"Solution", 7, 2u},
        {L"Number", 7, static_cast<UINT>(-5)},
        {L"Junk", 7, 12u},
        {L"Title", 7, 0u},
        {L"Empty", 7, 7u},
        {L"Missing", -1, static_cast<UINT>(-1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntW(L"interface", c.key, c.fallback, ini.c_str()), c.expected) << c.key;
}

TEST_F(ProfileTest, CutsResultsToTheBufferWithWindowsReturnValues)
{
    Put("[S]\nkey=ABCDEFGHIJ\nsecond=2\n[T]\n[Third]\n");
    wchar_t buffer[32];
    // Room for 5 holds 4 characters and the terminator, and room for 11 just fits all 10. The
    // return value counts what was stored, not what would have been needed. A fallback is cut in
    // the same way, and with size 0 the result is 0.
    EXPECT_EQ(GetPrivateProfileStringW(L"S", L"key", L"", buffer, 5, ini.c_str()), 4u);
    EXPECT_STREQ(buffer, L"ABCD");
    EXPECT_EQ(GetPrivateProfileStringW(L"S", L"key", L"", buffer, 11, ini.c_str()), 10u);
    EXPECT_STREQ(buffer, L"ABCDEFGHIJ");
    EXPECT_EQ(GetPrivateProfileStringW(L"S", L"none", L"long default", buffer, 5, ini.c_str()), 4u);
    EXPECT_STREQ(buffer, L"long");
    EXPECT_EQ(GetPrivateProfileStringW(L"S", L"key", L"", buffer, 0, ini.c_str()), 0u);

    // Name lists: NUL-separated, double-NUL ended; a cut list returns nSize - 2.
    EXPECT_EQ(GetPrivateProfileStringW(L"s", nullptr, L"", buffer, 32, ini.c_str()), 11u);
    // "key" and "second" with a NUL each make 4 + 7 = 11, the returned count; the twelfth
    // character is the second NUL that ends the list.
    EXPECT_EQ(std::wstring(buffer, 12), std::wstring(L"key\0second\0\0", 12));
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 32, ini.c_str()), 10u);
    EXPECT_EQ(std::wstring(buffer, 11), std::wstring(L"S\0T\0Third\0\0", 11));
    // The full list needs 11 characters. Of 7, the last two are kept for the closing NULs, so 5
    // characters of names remain and the third name is cut to "T".
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 7, ini.c_str()), 5u);
    EXPECT_EQ(std::wstring(buffer, 7), std::wstring(L"S\0T\0T\0\0", 7));
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 7, ini.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileStringW(L"T", nullptr, L"", buffer, 32, ini.c_str()), 0u);
    EXPECT_EQ(std::wstring(buffer, 2), std::wstring(L"\0\0", 2));
    // A section read gives whole key=value lines: 14 + 1 and 8 + 1 characters make 24.
    EXPECT_EQ(GetPrivateProfileSectionW(L"S", buffer, 32, ini.c_str()), 24u);
    EXPECT_EQ(std::wstring(buffer, 25), std::wstring(L"key=ABCDEFGHIJ\0second=2\0\0", 25));

    char narrow[8];
    // Four characters of two bytes each meet a buffer of 6. Five bytes are free beside the
    // terminator, but the fifth would be half a character, so two characters (4 bytes) are stored.
    // The return value is still the size less one, 5, which marks the result as cut.
    Put("[S]\nkey=\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\n");
    // A cut never splits a UTF-8 character.
    EXPECT_EQ(GetPrivateProfileStringA("S", "key", "", narrow, 6, WideToUtf8(ini).c_str()), 5u);
    EXPECT_STREQ(narrow, "\xC3\xA4\xC3\xB6");
}

// Files an administrator edited by hand: a line without '=' is no key of the key list, and lines
// may end in a bare carriage return.
TEST_F(ProfileTest, HandEditedFilesReadAsWindowsReadsThem)
{
    wchar_t buffer[64];
    Put("[s]\r\nname1=val1\r\nname2=\r\nname3\r\nname4=val4\r\n");
    // name2 has an empty value and is listed; name3 has no '=' and is not. Three names of five
    // letters with their NULs make 18.
    EXPECT_EQ(GetPrivateProfileStringW(L"s", nullptr, L"", buffer, 64, ini.c_str()), 18u);
    EXPECT_EQ(std::wstring(buffer, 19), std::wstring(L"name1\0name2\0name4\0\0", 19));

    Put("[s]\rname1=val1\rname2=\r\r[t]\rkey=7\r");
    EXPECT_EQ(Read(L"s", L"name1", L"dflt"), L"val1");
    EXPECT_EQ(Read(L"t", L"key", L"dflt"), L"7");
    EXPECT_EQ(GetPrivateProfileIntW(L"t", L"key", 0, ini.c_str()), 7u);
    // A write has to split the lines at bare carriage returns as the reads do, or the keys already
    // there would be lost.
    ASSERT_TRUE(WritePrivateProfileStringW(L"t", L"other", L"8", ini.c_str()));
    EXPECT_EQ(Read(L"s", L"name1", L"dflt"), L"val1");
    EXPECT_EQ(Read(L"t", L"other", L"dflt"), L"8");
}

TEST_F(ProfileTest, WritingKeepsCommentsOrderAndLineEndings)
{
    Put(kConfig);
    // A changed key keeps the spelling it has in the file, not the caller's, and its line is
    // written afresh without blanks around '=': "Solution = 2" becomes "Solution=3". A new key
    // goes behind the section's last key, before the blank line and the comment that lead to [Ex].
    // A new section goes to the end of the file. Lines not named in a write keep their bytes, odd
    // blanks included.
    ASSERT_TRUE(WritePrivateProfileStringW(L"interface", L"SOLUTION", L"3", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Interface", L"Added", L"new value", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Login_Info", L"AutoLogin", L"0", ini.c_str()));
    EXPECT_EQ(Get(),
              "; settings of the operator client\r\n"
              "[Interface]\r\n"
              "Solution=3\r\n"
              "Title = \"  Vela Monitor  \"\r\n"
              "Single='quoted'\r\n"
              "Half=\"open\r\n"
              "Empty=\r\n"
              "Bare\r\n"
              "Number= -5 \r\n"
              "Junk=12abc\r\n"
              "Added=new value\r\n"
              "\r\n"
              "; the extension block\r\n"
              "[Ex]\r\n"
              "Rect=10,20,30,40\r\n"
              "[Login_Info]\r\n"
              "AutoLogin=0\r\n");
    EXPECT_EQ(Read(L"LOGIN_INFO", L"autologin"), L"0");
    EXPECT_EQ(Read(L"Interface", L"Solution"), L"3");
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection)
{
    // Deleting [B] takes its comment along, since everything from its header up to the next one
    // goes. The bare line feeds of the file stay as they are.
    Put("[A]\nkeep=1\ndrop=2\n[B]\n; note of B\nx=1\n[C]\ny=2\n");
    ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"DROP", nullptr, ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"b", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(Get(), "[A]\nkeep=1\n[C]\ny=2\n");
    EXPECT_EQ(Read(L"A", L"drop"), L"dflt");
    EXPECT_EQ(Read(L"B", L"x"), L"dflt");
    // Deleting what is not there succeeds and leaves the file alone.
    EXPECT_TRUE(WritePrivateProfileStringW(L"Z", nullptr, nullptr, ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"absent", nullptr, ini.c_str()));
    EXPECT_EQ(Get(), "[A]\nkeep=1\n[C]\ny=2\n");
}

TEST_F(ProfileTest, WriteCreatesFileAtomicallyAndRefusesWhatWouldCorruptIt)
{
    ASSERT_TRUE(WritePrivateProfileStringW(L"Ex", L"Rect", L"1,2,3,4", ini.c_str()));
    EXPECT_EQ(Get(), "[Ex]\r\nRect=1,2,3,4\r\n");
    std::vector<std::string> names;
    // The folder must hold just the INI file: a helper file left behind by the write would show up
    // here.
    for (const auto& entry : fs::directory_iterator(root))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"VSoft_Config.ini"});

    // Each of these would read back as something else: a line break in a value starts a new
    // section, ']' ends the section name early, '=' splits the key, and a leading ';' turns the
    // line into a comment. They are refused before the file is touched.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } refused[] = {
        {L"Ex", L"Rect", L"1\r\n[Evil]"},
        {L"Ex]", L"k", L"v"},
        {L"Ex", L"a=b", L"v"},
        {L"Ex", L";comment", L"v"},
        {L"E\nx", L"k", L"v"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, ini.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(Get(), "[Ex]\r\nRect=1,2,3,4\r\n");

    // On Linux a file can be replaced by a rename without write permission on the file itself, so
    // the refusal of a read-only file is checked on its own.
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WritePrivateProfileStringW(L"Ex", L"Rect", L"5", ini.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get(), "[Ex]\r\nRect=1,2,3,4\r\n");

    // A missing folder is not made for a full path; the write fails instead.
    std::wstring noFolder = Utf8ToWide(root) + L"\\missing\\x.ini";
    EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"v", noFolder.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileTest, ReadsUtf16FilesAndWritesThemBackAsUtf8)
{
    std::u16string text = u"\uFEFF[String]\r\nOK=\u786E\u5B9A\r\n\u540D\u79F0=\u00C4rger\r\n";
    std::string bytes;
    // Each unit is stored low byte first, so the leading U+FEFF becomes the bytes FF FE, the mark
    // of little-endian UTF-16.
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    Put(bytes);
    EXPECT_EQ(Read(L"string", L"ok"), L"\u786E\u5B9A");
    EXPECT_EQ(Read(L"String", L"\u540D\u79F0"), L"\u00C4rger");
    // One added key turns the whole file into UTF-8: the mark is gone and the lines that were not
    // changed are encoded anew as well.
    ASSERT_TRUE(WritePrivateProfileStringW(L"String", L"Cancel", L"\u53D6\u6D88", ini.c_str()));
    EXPECT_EQ(Get(), "[String]\r\nOK=\xE7\xA1\xAE\xE5\xAE\x9A\r\n\xE5\x90\x8D\xE7\xA7\xB0=\xC3\x84rger\r\nCancel=\xE5\x8F\x96\xE6\xB6\x88\r\n");
}

TEST_F(ProfileTest, CacheSeesChangesMadeByAnotherWriter)
{
    // Each step takes away one more sign by which a cache could notice the change: first the size
    // differs, then just the file behind the name, and at last neither size nor modification time.
    Put("[S]\nkey=first\n");
    EXPECT_EQ(Read(L"S", L"key"), L"first");
    // Rewritten in place with another size.
    Put("[S]\nkey=second value\n");
    EXPECT_EQ(Read(L"S", L"key"), L"second value");
    // Replaced through a rename with the same size (a new file).
    Put("[S]\nkey=third value!\n", "other.ini");
    fs::rename(root + "/other.ini", root + "/VSoft_Config.ini");
    EXPECT_EQ(Read(L"S", L"key"), L"third value!");
    // Rewritten in place with the same size in the same instant as the read: the file looks as
    // it did (the stamp is put back to one the file system's clock has not yet passed).
    timespec stamp{};
    clock_gettime(CLOCK_REALTIME, &stamp);
    stamp.tv_sec += 60;
    const timespec times[2] = {stamp, stamp};
    const std::string path = root + "/VSoft_Config.ini";
    // "fourth value" and "fifth value!" both have 12 characters and the file gets the same stamp
    // twice. A parse kept after the first read would therefore look valid, so a file with a stamp
    // this new must be read again.
    Put("[S]\nkey=fourth value\n");
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(Read(L"S", L"key"), L"fourth value");
    Put("[S]\nkey=fifth value!\n");
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(Read(L"S", L"key"), L"fifth value!");
    // Once the file is gone its cached values must go too, and the fallback is returned.
    fs::remove(root + "/VSoft_Config.ini");
    EXPECT_EQ(Read(L"S", L"key"), L"dflt");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoKey)
{
    // The file does not exist yet, so the first writes also race to create it. A write changes one
    // key but has to carry over all the others, so two writes that overlap without a lock would
    // drop each other's key. The threads use different keys, which makes all 100 of them expected
    // at the end.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i) {
                std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(i);
                WritePrivateProfileStringW(L"Many", key.c_str(), std::to_wstring(i).c_str(), ini.c_str());
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(i);
            EXPECT_EQ(GetPrivateProfileIntW(L"Many", key.c_str(), -1, ini.c_str()), static_cast<UINT>(i));
        }
    }
}

// Copies of the program writing keys of one file at the same moment (each its own keys): every
// key of every copy is in the file at the end.
TEST_F(ProfileTest, CopiesOfTheProgramWritingOneFileTogetherLoseNoKey)
{
    constexpr int kCopies = 4;
    constexpr int kKeys = 40;
    Put("; shared\r\n[Many]\r\nkept=1\r\n");
    const bool written = copies_together::Run(kCopies, [this](int copy) {
        bool all = true;
        for (int i = 0; i < kKeys; ++i) {
            const std::wstring key = L"c" + std::to_wstring(copy) + L"_" + std::to_wstring(i);
            // The write stands before "&& all", so it is still made after an earlier one has
            // failed.
            all = WritePrivateProfileStringW(L"Many", key.c_str(), std::to_wstring(i).c_str(), ini.c_str()) && all;
        }
        return all;
    });
    EXPECT_TRUE(written) << "a copy's write failed";
    int lost = 0;
    for (int copy = 0; copy < kCopies; ++copy)
        for (int i = 0; i < kKeys; ++i) {
            const std::wstring key = L"c" + std::to_wstring(copy) + L"_" + std::to_wstring(i);
            // Adds 1 for each key that does not hold its number. A lost key gives the fallback -1,
            // which is 4294967295 as UINT and equals none of the values 0 to 39.
            lost += GetPrivateProfileIntW(L"Many", key.c_str(), -1, ini.c_str()) != static_cast<UINT>(i);
        }
    EXPECT_EQ(lost, 0) << "of " << kCopies * kKeys << " keys";
    EXPECT_EQ(GetPrivateProfileIntW(L"Many", L"kept", -1, ini.c_str()), 1u);
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // file begins with the text.
    EXPECT_EQ(Get().rfind("; shared\r\n[Many]\r\nkept=1\r\n", 0), 0u) << "the file keeps its form";
}

TEST_F(ProfileTest, BareFileNameLivesInTheProfileFolder)
{
    // Whether the variable was set is remembered apart from its value, since an unset variable and
    // an empty one are not the same and have to be restored differently.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string previous = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    EXPECT_TRUE(WritePrivateProfileStringW(L"Startup", L"path", L"OVS200", L"ssconfig.ini"));
    // The write made the folder vela under the configuration folder by itself. The read below
    // finds the file by its name in capitals.
    EXPECT_EQ(Get("vela/ssconfig.ini"), "[Startup]\r\npath=OVS200\r\n");
    wchar_t buffer[16];
    GetPrivateProfileStringW(L"startup", L"PATH", L"", buffer, 16, L"SSCONFIG.INI");
    EXPECT_STREQ(buffer, L"OVS200");
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Several keys in one write give the file the successive single writes would give it; a refused
// name or value anywhere in the list writes none of them.
TEST_F(ProfileTest, KeysWrittenTogetherEndAsWrittenOneByOne)
{
    // The list holds a key already in kConfig in another case, a new key, a name with blanks
    // around it, and the new key once more, whose later value has to win. It is tried on a section
    // that exists and on one that has to be made.
    const std::vector<std::pair<std::wstring, std::wstring>> keys{
        {L"solution", L"3"}, {L"Added", L"new value"}, {L" Spaced ", L"x"}, {L"Added", L"again"}};
    for (const wchar_t* section : {L"interface", L"Login_Info"}) {
        SCOPED_TRACE(WideToUtf8(section));
        Put(kConfig);
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(WritePrivateProfileStringW(section, key.c_str(), value.c_str(), ini.c_str()));
        const std::string oneByOne = Get();
        Put(kConfig);
        ASSERT_TRUE(WritePrivateProfileKeysW(section, keys, ini.c_str()));
        EXPECT_EQ(Get(), oneByOne);
    }

    Put(kConfig);
    for (const auto& refused :
         {std::pair<std::wstring, std::wstring>{L"Rect", L"1\r\n[Evil]"},
          std::pair<std::wstring, std::wstring>{L"a=b", L"v"}, std::pair<std::wstring, std::wstring>{L";note", L"v"}}) {
        // The good key comes first, so a write that stopped at the bad one would leave Fine in the
        // file and fail the comparison below.
        EXPECT_FALSE(WritePrivateProfileKeysW(L"Ex", {{L"Fine", L"1"}, refused}, ini.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(WritePrivateProfileKeysW(L"E]x", {{L"Fine", L"1"}}, ini.c_str()));
    EXPECT_EQ(Get(), kConfig);

    // Nothing new: the file is not written at all; a missing file is made, as a single set makes it.
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    // A write to a read-only file is refused, so success here shows that no write was tried: the
    // key already has this value, and the name matches without case. An empty list has nothing to
    // write either.
    EXPECT_TRUE(WritePrivateProfileKeysW(L"Ex", {{L"rect", L"10,20,30,40"}}, ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileKeysW(L"Ex", {}, ini.c_str()));
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));
    fs::remove(root + "/VSoft_Config.ini");
    ASSERT_TRUE(WritePrivateProfileKeysW(L"Ex", {{L"Rect", L"1,2,3,4"}}, ini.c_str()));
    EXPECT_EQ(Get(), "[Ex]\r\nRect=1,2,3,4\r\n");
}

TEST_F(ProfileTest, SectionWriteReplacesOnlyTheSectionKeys)
{
    Put("[A]\nold=1\n; kept comment\nold2=2\n[B]\nb=1\n");
    // The literal's own terminator follows the written NUL, which gives the double NUL that ends
    // the list. The old keys go, the new ones stand right under the header, the comment stays, and
    // the header keeps its spelling "[A]".
    ASSERT_TRUE(WritePrivateProfileSectionW(L"a", L"x=1\0y=2\0", ini.c_str()));
    EXPECT_EQ(Get(), "[A]\nx=1\ny=2\n; kept comment\n[B]\nb=1\n");
}

}  // namespace
