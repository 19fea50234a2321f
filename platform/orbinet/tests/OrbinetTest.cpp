/*
 * Tests the simulated VMS library against copies of the demonstration site's files. The fixture
 * points the library at a temporary folder and calls Init, so each test starts with no logins and
 * an unread server list. Callbacks are recorded in a Heard object that is passed as the user value
 * and read back once the library's thread has settled. The wall-screen test stands apart and needs
 * neither Init nor a site.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "orbinet/Orbinet.h"
#include "orbinet/OrbinetSimulator.h"
#include "win/Threads.h"
#include "win/Time.h"

namespace {

// Filled on the library's thread and read on the test's, hence the mutex. It must outlive the
// callbacks registered with it.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> events;
    // The thread of the latest callback, kept to show that it is not the caller's.
    DWORD thread = 0;

    void Add(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(text);
        thread = GetCurrentThreadId();
    }
    std::vector<std::string> Take()
    {
        // Settles before locking, because a callback still running needs the mutex in Add.
        PlatformClock::Settle();
        // The swap empties the list, so the next Take returns only newer events.
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> copy;
        copy.swap(events);
        return copy;
    }
};

void OnDisconnect(int loginId, const char* address, unsigned short port, void* user)
{
    static_cast<Heard*>(user)->Add("down " + std::to_string(loginId) + " " + address + ":" + std::to_string(port));
}

void OnMessage(int loginId, int type, const char* data, int length, void* user)
{
    // Builds the text from the length given, which checks that value as well as the data.
    static_cast<Heard*>(user)->Add("msg " + std::to_string(loginId) + " " + std::to_string(type) + " " +
                                   std::string(data, static_cast<std::size_t>(length)));
}

// The demonstration site's files in a folder of the test's own.
class OrbinetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("orbinet-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (const char* name : {"Site.xml", "Users.xml"})
            std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
        // Set before Init and well before the first login, which is when the site is read.
        OrbinetSetSiteFolder(folder.string());
        ASSERT_EQ(VMSNET_Init(), VMSNET_OK);
    }

    void TearDown() override
    {
        // Ends the library's thread before the folder goes; the site folder then returns to its
        // default for later tests.
        VMSNET_CleanUp();
        OrbinetSetSiteFolder("");
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
};

// Covers a right login, a wrong port, an address that is no VMS server, and empty and null
// addresses.
TEST_F(OrbinetTest, LoginReachesOnlyTheSiteVmsServerOnItsPort)
{
    const struct {
        const char* address;
        unsigned short port;
        bool accepted;
    } cases[] = {
        {"192.0.2.50", 9000, true},
        {"192.0.2.50", 9001, false},
        {"192.0.2.51", 9000, false},
        {"", 9000, false},
        {nullptr, 9000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address != nullptr ? c.address : "(null)") + ":" + std::to_string(c.port));
        // A value no login gives, so the check below shows that a refused login leaves it alone.
        int value = -7;
        int id = VMSNET_Login(c.address, c.port, &value);
        if (c.accepted) {
            EXPECT_GE(id, 1);
            EXPECT_EQ(value, 2) << "the wall server has two outputs";
        } else {
            EXPECT_LT(id, 0);
            EXPECT_EQ(value, -7);
        }
    }
    // The second value is optional, so null is accepted.
    int first = VMSNET_Login("192.0.2.50", 9000, nullptr);
    int second = VMSNET_Login("192.0.2.50", 9000, nullptr);
    EXPECT_NE(first, second);
    // The accepted login of the table is still open and counts with these two.
    EXPECT_EQ(OrbinetLoginCount(), 3);
    EXPECT_EQ(VMSNET_Logout(first), VMSNET_OK);
    EXPECT_EQ(VMSNET_Logout(first), VMSNET_ERR_NO_LOGIN);
    EXPECT_EQ(OrbinetLoginCount(), 2);
}

// The program starts the library before its store has read the site: the servers are those of the
// site's file as it is when a server is first asked for.
TEST_F(OrbinetTest, TheServersAreTheSiteFilesAtTheFirstLogin)
{
    // Changed after the fixture's Init, yet the new address counts, because the file is not read
    // until the first login below.
    const std::filesystem::path site = folder / "Site.xml";
    std::ifstream in(site, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Both addresses are 10 characters long. The loop ends because the new text does not contain
    // the old one.
    for (std::size_t at; (at = text.find("192.0.2.50")) != std::string::npos;)
        text.replace(at, 10, "192.0.2.77");
    std::ofstream(site, std::ios::binary | std::ios::trunc) << text;

    EXPECT_LT(VMSNET_Login("192.0.2.50", 9000, nullptr), 0);
    EXPECT_GE(VMSNET_Login("192.0.2.77", 9000, nullptr), 1);
}

// Also checks the order: callbacks must arrive as they were queued, with the disconnect last.
TEST_F(OrbinetTest, ServerGoingDownCallsBackOnTheLibraryThreadAndRefusesLoginsUntilUp)
{
    Heard heard;
    int id = VMSNET_Login("192.0.2.50", 9000, nullptr);
    ASSERT_GE(id, 1);
    ASSERT_EQ(VMSNET_SetDisconnectCallback(id, &OnDisconnect, &heard), VMSNET_OK);
    ASSERT_EQ(VMSNET_SetMessageCallback(id, &OnMessage, &heard), VMSNET_OK);
    // Sent after the registration, so the ready message queued by it comes first.
    EXPECT_EQ(OrbinetSendMessage(id, VMSNET_MSG_TEXT, "hello"), VMSNET_OK);

    ASSERT_EQ(OrbinetSetServerUp("192.0.2.50", false), VMSNET_OK);
    const std::string idText = std::to_string(id);
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"msg " + idText + " 1 {\"state\":\"ready\"}",
                                                      "msg " + idText + " 2 hello",
                                                      "down " + idText + " 192.0.2.50:9000"}));
    EXPECT_NE(heard.thread, GetCurrentThreadId());
    EXPECT_LT(VMSNET_Login("192.0.2.50", 9000, nullptr), 0);
    // The handle went with the server, so registering on it again fails.
    EXPECT_EQ(VMSNET_SetDisconnectCallback(id, &OnDisconnect, &heard), VMSNET_ERR_NO_LOGIN);

    ASSERT_EQ(OrbinetSetServerUp("192.0.2.50", true), VMSNET_OK);
    // The old login does not come back; a new one is needed.
    EXPECT_GE(VMSNET_Login("192.0.2.50", 9000, nullptr), 1);
}

// Unlike a server going down, CleanUp must not call the disconnect callback.
TEST_F(OrbinetTest, CleanUpEndsLoginsSilentlyAndNeedsANewInit)
{
    Heard heard;
    int id = VMSNET_Login("192.0.2.50", 9000, nullptr);
    VMSNET_SetDisconnectCallback(id, &OnDisconnect, &heard);
    EXPECT_EQ(VMSNET_CleanUp(), VMSNET_OK);
    EXPECT_TRUE(heard.Take().empty());
    EXPECT_EQ(VMSNET_Login("192.0.2.50", 9000, nullptr), VMSNET_ERR_NOT_INIT);
    // A second CleanUp in a row succeeds and does nothing.
    EXPECT_EQ(VMSNET_CleanUp(), VMSNET_OK);
    ASSERT_EQ(VMSNET_Init(), VMSNET_OK);
    // The site is read again after the new Init, so the server is found as before.
    EXPECT_GE(VMSNET_Login("192.0.2.50", 9000, nullptr), 1);
}

}  // namespace

// Runs without Init, so the message to the server's logins finds no servers and goes nowhere; only
// the stored screens are checked.
TEST(OrbinetWallScreens, AVmsOperationShowsItsWindowsOnTheScreensItsIndexBytesMark)
{
    OrbinetClearScreens();
    std::string flags(63, '0');
    // The byte at place 2 marks screen 2, counted from 0.
    flags[2] = '\x01';
    flags[5] = '1';  // the digit marks nothing
    const std::string text = "<?xml version=\"1.0\" ?><Tunnel><CmdType>1500</CmdType><ChannelIndex>" + flags +
                             "</ChannelIndex><LinkCfg><WindowNum>2</WindowNum>"
                             "<Window wndNO=\"1\"><Channel id=\"100300\" chlTitle=\"Gate camera\"/></Window>"
                             "<Window wndNO=\"2\"><Channel id=\"100100\"/><Channel id=\"100101\" chlTitle=\"Lift\"/>"
                             "</Window></LinkCfg></Tunnel>";
    ASSERT_EQ(OrbinetTakeVmsOperation("5001", text), 0);
    const std::vector<OrbinetScreenWindow> shown = OrbinetScreenWindows("5001", 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].channels, std::vector<std::string>{"Gate camera"});
    // A channel without a title shows its id, here 100100.
    EXPECT_EQ(shown[1].channels, (std::vector<std::string>{"100100", "Lift"}));
    EXPECT_TRUE(OrbinetScreenWindows("5001", 5).empty());
    EXPECT_TRUE(OrbinetScreenWindows("5002", 2).empty()) << "another server's screen";
    // Empty text, another CmdType, another root element and an unfinished tag are each refused.
    for (const char* bad : {"", "<Tunnel><CmdType>1501</CmdType></Tunnel>", "<Other/>", "<Tunnel"})
        EXPECT_EQ(OrbinetTakeVmsOperation("5001", bad), VMSNET_ERR_PARAM) << bad;
    // The refused texts leave screen 2 with the two windows from the good operation.
    EXPECT_EQ(OrbinetScreenWindows("5001", 2).size(), 2u) << "a bad text changes nothing";
    OrbinetClearScreens();
}
