#include "RememberedLogins.h"
#include "TempFolder.h"

#include "win/Profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

CString Ini(const TempFolder& folder)
{
    return folder.Path() + L"VSoft_Config.ini";
}

CString Read(const CString& ini, const wchar_t* key)
{
    wchar_t buffer[2048] = {};
    GetPrivateProfileStringW(L"Login_Info", key, L"<missing>", buffer, 2048, ini.GetString());
    return CString(buffer);
}

void Write(const CString& ini, const wchar_t* key, const wchar_t* value)
{
    WritePrivateProfileStringW(L"Login_Info", key, value, ini.GetString());
}

// One database per test, in the test's folder.
class Database {
public:
    explicit Database(const TempFolder& folder)
    {
        vela_SQLite_Initialize();
        const std::string path = (folder.Native("VSoft_Sqlite.db")).string();
        EXPECT_GE(vela_SQLite_Connect(path.c_str(), &handle), 0);
        vela_SQLite_CreateTab(handle);
    }
    ~Database()
    {
        vela_SQLite_DisConnect(handle);
        vela_SQLite_UnInitialize();
    }
    VELA_SQLITE_HANDLE handle = nullptr;
};

TEST(RememberedLogins, PasswordCodingKeepsTheOldFormAndRoundTripsEveryCharacter)
{
    struct Case {
        const wchar_t* plain;
        const wchar_t* encoded;
    };
    const Case cases[] = {
        {L"", L""},
        {L"ab1", L"616231"},
        {L"\x01\x0F", L"010f"},            // below 0x10: a leading zero
        {L"\xFF", L"ff"},
        {L"密码", L"u5bc6u7801"},          // above 0xFF: the wide form
        {L"a\x4E2D" L"b", L"61u4e2d62"},
        {L"\U0001F600", L"ud83dude00"},    // outside the basic plane: both UTF-16 units
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodePassword(c.plain), CString(c.encoded)) << static_cast<const void*>(c.plain);
        EXPECT_EQ(DecodePassword(c.encoded), CString(c.plain)) << static_cast<const void*>(c.encoded);
    }
    // Values written by older versions: pairs only, a last odd digit alone, junk reads as an end.
    EXPECT_EQ(DecodePassword(L"414243"), CString(L"ABC"));
    EXPECT_EQ(DecodePassword(L"4142f"), CString(L"AB\x0F"));
    EXPECT_EQ(DecodePassword(L"41zz42"), CString(L"A"));
}

TEST(RememberedLogins, RefusesWhatCannotBeKeptWhole)
{
    EXPECT_EQ(RememberedLoginRefusal(L"admin", L"secret"), nullptr);
    EXPECT_EQ(RememberedLoginRefusal(CString(std::wstring(255, L'n').c_str()), CString(std::wstring(127, L'p').c_str())),
              nullptr);
    EXPECT_STREQ(RememberedLoginRefusal(CString(std::wstring(256, L'n').c_str()), L"x"), L"User Name is too long!");
    EXPECT_STREQ(RememberedLoginRefusal(L"admin", CString(std::wstring(128, L'p').c_str())), L"Password is too long!");
    // 60 Chinese characters encode to 300 digits, more than the last-login record holds.
    EXPECT_STREQ(RememberedLoginRefusal(L"admin", CString(std::wstring(60, L'\x5BC6').c_str())),
                 L"Password is too long!");
}

TEST(RememberedLogins, FirstLoginOfANewUserAddsItsKeysAndASecondOnlyRewritesItsPassword)
{
    TempFolder folder;
    Database database(folder);
    const CString ini = Ini(folder);

    SaveRememberedLogin(ini, database.handle, L"admin", L"pw", 1, 0);
    EXPECT_EQ(Read(ini, L"UserNum"), CString(L"1"));
    EXPECT_EQ(Read(ini, L"UserName1"), CString(L"admin"));
    EXPECT_EQ(Read(ini, L"Password1"), CString(L"7077"));
    EXPECT_EQ(Read(ini, L"UserName"), CString(L"admin"));
    EXPECT_EQ(Read(ini, L"Password"), CString(L"7077"));

    SaveRememberedLogin(ini, database.handle, L"operator", L"op", 0, 0);
    EXPECT_EQ(Read(ini, L"UserNum"), CString(L"2"));
    EXPECT_EQ(Read(ini, L"UserName2"), CString(L"operator"));
    EXPECT_EQ(Read(ini, L"Password2"), CString(L"")) << "not remembered";
    EXPECT_EQ(Read(ini, L"Password"), CString(L"")) << "a password nobody asked to save is not written";

    SaveRememberedLogin(ini, database.handle, L"admin", L"new", 1, 1);
    EXPECT_EQ(Read(ini, L"UserNum"), CString(L"2"));
    EXPECT_EQ(Read(ini, L"Password1"), CString(L"6e6577"));
    EXPECT_EQ(Read(ini, L"Password2"), CString(L""));

    tagLoginData record;
    std::memset(&record, 0, sizeof(record));
    ASSERT_GT(vela_SQLite_SelectLoginData(database.handle, &record), 0);
    EXPECT_EQ(record.rememberPassword, 1);
    EXPECT_EQ(record.autoLogin, 1);
    EXPECT_STREQ(record.userName, "admin");
    EXPECT_STREQ(record.password, "6e6577");
}

// After the one-shot automatic login the user combo holds only that user; the slot is still the one
// whose name the file holds, and no other user's password is written or erased.
TEST(RememberedLogins, SavingAfterTheLoadLoginTouchesOnlyTheUsersOwnSlot)
{
    for (const int remember : {1, 0}) {
        SCOPED_TRACE(remember);
        TempFolder folder;
        const CString ini = Ini(folder);
        Write(ini, L"Load", L"1");
        Write(ini, L"UserName", L"operator");
        Write(ini, L"Password", L"6f70");
        Write(ini, L"UserNum", L"2");
        Write(ini, L"UserName1", L"admin");
        Write(ini, L"Password1", L"61646d696e");
        Write(ini, L"UserName2", L"operator");
        Write(ini, L"Password2", L"");
        const RememberedLoginState state = LoadRememberedLogins(ini, nullptr);
        ASSERT_EQ(state.comboItems.size(), 1u);

        SaveRememberedLogin(ini, nullptr, L"operator", L"op", remember, 0);
        EXPECT_EQ(Read(ini, L"UserNum"), CString(L"2"));
        EXPECT_EQ(Read(ini, L"UserName1"), CString(L"admin"));
        EXPECT_EQ(Read(ini, L"Password1"), CString(L"61646d696e"));
        EXPECT_EQ(Read(ini, L"UserName2"), CString(L"operator"));
        EXPECT_EQ(Read(ini, L"Password2"), CString(remember != 0 ? L"6f70" : L""));
        EXPECT_EQ(Read(ini, L"UserName3"), CString(L"<missing>"));
    }
}

// The file and the database hold user names and maybe passwords: only the owner may read them.
TEST(RememberedLogins, TheStoreIsCreatedOwnerOnly)
{
    TempFolder folder;
    {
        Database database(folder);
        SaveRememberedLogin(Ini(folder), database.handle, L"admin", L"pw", 1, 0);
        for (const char* name : {"VSoft_Config.ini", "VSoft_Sqlite.db", "VSoft_Sqlite.db-wal", "VSoft_Sqlite.db-shm"}) {
            struct stat status {};
            ASSERT_EQ(::stat(folder.Native(name).c_str(), &status), 0) << name;
            EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
        }
    }
}

TEST(RememberedLogins, LoadingFillsTheListAndTheRememberedChinesePassword)
{
    TempFolder folder;
    Database database(folder);
    const CString ini = Ini(folder);
    SaveRememberedLogin(ini, database.handle, L"operator", L"x", 0, 0);
    SaveRememberedLogin(ini, database.handle, L"李", L"密码", 1, 1);

    const RememberedLoginState state = LoadRememberedLogins(ini, database.handle);
    EXPECT_FALSE(state.loadFlag);
    ASSERT_TRUE(state.haveRecord);
    EXPECT_EQ(state.rememberPassword, 1);
    EXPECT_EQ(state.autoLogin, 1);
    EXPECT_EQ(state.userName, CString(L"李"));
    EXPECT_EQ(state.password, CString(L"密码"));
    ASSERT_EQ(state.comboItems.size(), 2u);
    EXPECT_EQ(state.comboSelection, 1);
    EXPECT_EQ(DecodePassword(state.rememberedUsers.at(L"李")), CString(L"密码"));
    EXPECT_EQ(state.rememberedUsers.at(L"operator"), CString(L""));
}

std::string FileText(const TempFolder& folder)
{
    std::ifstream in(folder.Native("VSoft_Config.ini"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A new user's keys land in the order they always had, in the file the program already holds; a
// known user's login changes only that user's lines.
TEST(RememberedLogins, SavingWritesTheKeysInTheirOrderAndKeepsTheRestOfTheFile)
{
    TempFolder folder;
    const CString ini = Ini(folder);
    std::ofstream(folder.Native("VSoft_Config.ini"), std::ios::binary)
        << "[Interface]\r\nSolution=2\r\n\r\n; kept\r\n[Ex]\r\niDms=1\r\n";
    SaveRememberedLogin(ini, nullptr, L"admin", L"pw", 1, 0);
    EXPECT_EQ(FileText(folder), "[Interface]\r\nSolution=2\r\n\r\n; kept\r\n[Ex]\r\niDms=1\r\n"
                                "[Login_Info]\r\nUserName=admin\r\nPassword=7077\r\nUserName1=admin\r\n"
                                "UserNum=1\r\nPassword1=7077\r\n");

    SaveRememberedLogin(ini, nullptr, L"operator", L"op", 0, 0);
    SaveRememberedLogin(ini, nullptr, L"admin", L"new", 1, 0);
    EXPECT_EQ(FileText(folder), "[Interface]\r\nSolution=2\r\n\r\n; kept\r\n[Ex]\r\niDms=1\r\n"
                                "[Login_Info]\r\nUserName=admin\r\nPassword=6e6577\r\nUserName1=admin\r\n"
                                "UserNum=2\r\nPassword1=6e6577\r\nUserName2=operator\r\nPassword2=\r\n");
}

// A name the file cannot hold (a line break would start a line of its own) leaves the file as it
// was: no user count raised for a user whose name was never written.
TEST(RememberedLogins, ANameTheFileCannotHoldWritesNothing)
{
    TempFolder folder;
    const CString ini = Ini(folder);
    SaveRememberedLogin(ini, nullptr, L"admin", L"pw", 1, 0);
    const std::string before = FileText(folder);
    SaveRememberedLogin(ini, nullptr, L"evil\r\n[Login_Info]", L"pw", 1, 0);
    EXPECT_EQ(FileText(folder), before);
    EXPECT_EQ(Read(ini, L"UserNum"), CString(L"1"));
}

// Without the one-shot flag the start reads the file and leaves it alone.
TEST(RememberedLogins, LoadingWithoutTheLoadFlagLeavesTheFileAsItIs)
{
    TempFolder folder;
    const std::string shipped = "[Interface]\r\nSolution=2\r\n";
    for (const char* login : {"", "[Login_Info]\r\nLoad=00\r\nUserNum=0\r\n"}) {
        SCOPED_TRACE(login);
        std::ofstream(folder.Native("VSoft_Config.ini"), std::ios::binary) << shipped << login;
        EXPECT_FALSE(LoadRememberedLogins(Ini(folder), nullptr).loadFlag);
        EXPECT_EQ(FileText(folder), shipped + login);
    }
}

TEST(RememberedLogins, TheLoadFlagWorksForOneStartOnly)
{
    TempFolder folder;
    const CString ini = Ini(folder);
    Write(ini, L"Load", L"1");
    Write(ini, L"UserName", L"admin");
    Write(ini, L"Password", L"61646d696e");
    Write(ini, L"State", L"2");

    const RememberedLoginState first = LoadRememberedLogins(ini, nullptr);
    EXPECT_TRUE(first.loadFlag);
    EXPECT_EQ(first.userName, CString(L"admin"));
    EXPECT_EQ(first.password, CString(L"admin"));
    EXPECT_TRUE(first.haveState);
    EXPECT_EQ(first.monitorState, 2);
    ASSERT_EQ(first.comboItems.size(), 1u);
    EXPECT_EQ(first.comboSelection, 0);
    EXPECT_EQ(Read(ini, L"Load"), CString(L"0"));

    const RememberedLoginState second = LoadRememberedLogins(ini, nullptr);
    EXPECT_FALSE(second.loadFlag);
    EXPECT_TRUE(second.userName.IsEmpty()) << "no record: nothing filled";
    EXPECT_TRUE(second.comboItems.empty());
}

} // namespace
