/*
 * Drives the login pass for video servers against the Orbinet simulator, using a private copy of
 * the site files. The fixture puts two entries in the global server list: one the simulator
 * answers and one nobody answers. The test then takes the first entry through login, a dropped
 * connection, a second login and logout, reading the loginId in the list after each step, where 0
 * means logged out.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ManageDlg.h"
#include "ManageDlgVms.h"
#include "orbinet/Orbinet.h"
#include "orbinet/OrbinetSimulator.h"
#include "win/Time.h"

namespace {

class ManageDlgVms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's copies.
        folder = std::filesystem::temp_directory_path() / ("managedlg-vms-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (const char* name : {"Site.xml", "Users.xml"})
            std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
        OrbinetSetSiteFolder(folder.string());
        ASSERT_EQ(VMSNET_Init(), VMSNET_OK);
        tagVmsServer server{};
        std::strcpy(server.ip, "192.0.2.50");
        server.port = 9000;
        tagVmsServer unknown{};
        std::strcpy(unknown.ip, "192.0.2.99");
        unknown.port = 9000;
        GetVmsServerList().servers = {server, unknown};
    }

    void TearDown() override
    {
        GetVmsServerList().servers.clear();
        VMSNET_CleanUp();
        OrbinetSetSiteFolder("");
        std::filesystem::remove_all(folder);
    }

    int LoginId(int index) { return GetVmsServerList().servers[static_cast<std::size_t>(index)].loginId; }

    std::filesystem::path folder;
};

TEST_F(ManageDlgVms, LoginPassKeepsServersLoggedInAcrossADisconnect)
{
    EXPECT_EQ(RetryVmsLogins(), 1);
    const int first = LoginId(0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(LoginId(1), 0) << "a server nobody answers stays logged out";
    EXPECT_EQ(GetVmsServerList().servers[0].number1, 2);
    // This pass leaves server 0 alone and still returns 1, so the result is not a count of new
    // logins.
    EXPECT_EQ(RetryVmsLogins(), 1);
    EXPECT_EQ(LoginId(0), first) << "a logged-in server is left alone";

    ASSERT_EQ(OrbinetSetServerUp("192.0.2.50", false), VMSNET_OK);
    // The drop has to reach the list before the id is read, so pending work is settled first.
    PlatformClock::Settle();
    EXPECT_EQ(LoginId(0), 0);
    RetryVmsLogins();
    EXPECT_EQ(LoginId(0), 0);

    ASSERT_EQ(OrbinetSetServerUp("192.0.2.50", true), VMSNET_OK);
    RetryVmsLogins();
    const int second = LoginId(0);
    EXPECT_GT(second, 0);
    // A late callback of the old login finds no entry with its id and changes nothing.
    VmsDisconnectCallback(first, "192.0.2.50", 9000, nullptr);
    EXPECT_EQ(LoginId(0), second);
    // The id is the current one here and only the port differs, so id and address alone must not
    // clear the entry.
    VmsDisconnectCallback(second, "192.0.2.50", 9001, nullptr);
    EXPECT_EQ(LoginId(0), second) << "another port is another server";

    LogoutVmsServers();
    EXPECT_EQ(LoginId(0), 0);
    EXPECT_EQ(OrbinetLoginCount(), 0);
}

}  // namespace
