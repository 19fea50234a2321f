/*
 * Drives the Vela_Config_* calls through a handle opened on a private copy of the admin folder and
 * checks their return codes, records and saved changes. Each test starts with a handle that has
 * read the folder; a login then hands out a block of device records, which goes back through
 * Vela_Config_FreeBuffer with its count. For whole-record checks the expected bytes are built
 * apart from the handle, by loading the same folder into an AdminStore and filling a record for
 * each device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "StoreTestSupport.h"
#include "setvane/AdminStore.h"
#include "setvane/Setvane.h"

namespace {

class SetvaneApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Vela_Config_Open(&handle), 0);
        ASSERT_EQ(Vela_Config_SetPath(handle, folder.Path().c_str()), 0);
    }
    void TearDown() override { Vela_Config_Close(handle); }

    // Made before SetUp and destroyed after TearDown, so the handle is closed before its files are
    // removed.
    TempAdminFolder folder;
    VELA_CONFIG_HANDLE handle = nullptr;
};

}  // namespace

TEST_F(SetvaneApi, LoginGivesTheUsersDeviceRecordsAndLevel)
{
    EXPECT_EQ(Vela_Config_IsCheckUser(handle, "operator", "operator"), 0);
    EXPECT_EQ(Vela_Config_IsCheckUser(handle, "operator", "wrong"), -9);
    EXPECT_EQ(Vela_Config_IsCheckUser(handle, "ghost", "x"), -10);
    BYTE* records = nullptr;
    // Both start at -1, so the checks below cannot pass unless the call wrote them.
    int count = -1, level = -1;
    ASSERT_EQ(Vela_Config_SetLoginUser(handle, "operator", &records, &count, &level), 0);
    // Fatal, because count bounds the loop that fills the four-element array below.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(level, 2);
    std::int32_t numbers[4];
    // Record i starts at i * 4764, so the last one, i = 3, starts at byte 14292; its first four
    // bytes are the device number.
    for (int i = 0; i < count; ++i)
        std::memcpy(&numbers[i], records + i * 4764, 4);
    EXPECT_EQ(numbers[0], 1001);
    EXPECT_EQ(numbers[3], 1006);
    const auto* login = reinterpret_cast<const AdminDeviceLogin*>(records + 4504);
    EXPECT_EQ(login->deviceNumber, 1001);
    // Every byte of each record, the unused ones included, is what a record filled over earlier
    // contents holds: at the first login after the site was read, and at the logins after it, whose
    // records come in other pages.
    setvane::AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), setvane::STORE_OK);
    // Looks each record up by its number, so the order of the block does not matter here. A failed
    // ASSERT leaves only the lambda, and the test goes on to free the block.
    auto expectRecords = [&](const char* user, BYTE* block, int blockCount) {
        for (int i = 0; i < blockCount; ++i) {
            std::int32_t number = 0;
            std::memcpy(&number, block + i * 4764, 4);
            const setvane::DeviceInfo* device = store.Site().FindDevice(number);
            ASSERT_NE(device, nullptr) << user << " record " << i;
            AdminDeviceRecord expected;
            // A byte that FillDeviceRecord left unwritten would stay 0xA5 and differ from the
            // block unless that held the same value.
            std::memset(&expected, 0xA5, sizeof expected);
            setvane::FillDeviceRecord(*device, expected);
            EXPECT_EQ(std::memcmp(block + i * 4764, &expected, sizeof expected), 0) << user << " record " << i;
        }
    };
    expectRecords("operator", records, count);
    // The first block stays out during these logins, so it must still be known as handed out when
    // it is freed afterwards.
    for (const char* user : {"admin", "operator", "admin"}) {
        BYTE* again = nullptr;
        int againCount = 0;
        ASSERT_EQ(Vela_Config_SetLoginUser(handle, user, &again, &againCount, nullptr), 0) << user;
        EXPECT_GE(againCount, 4) << user;
        expectRecords(user, again, againCount);
        EXPECT_EQ(Vela_Config_FreeBuffer(handle, again, againCount), 0) << user;
    }
    EXPECT_EQ(Vela_Config_FreeBuffer(handle, records, count), 0);
    // Records given back twice, or never handed out, are refused rather than freed.
    EXPECT_EQ(Vela_Config_FreeBuffer(handle, records, count), -1);
    BYTE own[4764] = {};
    EXPECT_EQ(Vela_Config_FreeBuffer(handle, own, 1), -1);
    EXPECT_EQ(Vela_Config_FreeBuffer(handle, nullptr, 0), 0);
}

// The records' pages are put in beside the rest of the start, from the moment the site is read:
// a login at once after the read, a read again before the pages are in, and a close before the
// login each leave every record of a large site whole; so do texts that begin as a device's and
// are none, for which pages were put in as for devices.
TEST_F(SetvaneApi, ALargeSitesRecordsAreWholeHoweverSoonTheLoginComes)
{
    setvane::AdminStore store;
    ASSERT_EQ(store.Load(folder.Path()), setvane::STORE_OK);
    setvane::SiteData& site = store.EditSite();
    const setvane::DeviceInfo model = site.devices.front();
    // Numbers run from 20000 to 21999 and addresses stay distinct: d = 1234 gives 21234, with 6
    // and 34 as the last two parts of the address.
    for (int d = 0; d < 2000; ++d) {
        setvane::DeviceInfo device = model;
        device.number = 20000 + d;
        device.name = "Device " + std::to_string(d);
        device.address = "10.1." + std::to_string(d / 200) + "." + std::to_string(d % 200);
        site.AddDevice(device);
    }
    ASSERT_EQ(store.Save(), setvane::STORE_OK);
    {
        std::ifstream in(folder.File("Site.xml"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The last closing tag, so the look-alikes land inside the root element and the text stays
        // well formed.
        const std::size_t end = text.rfind("</Site>");
        ASSERT_NE(end, std::string::npos);
        std::string lookAlikes;
        // Each is an XML comment around a device tag: a scan of the raw text meets it, a parser
        // yields no device.
        for (int c = 0; c < 300; ++c)
            lookAlikes += "<!-- <Device number='" + std::to_string(90000 + c) + "'/> -->\n";
        text.insert(end, lookAlikes);
        // The temporary stream is closed at the end of this statement, so the Load below reads the
        // finished file.
        std::ofstream(folder.File("Site.xml"), std::ios::binary) << text;
    }
    ASSERT_EQ(store.Load(folder.Path()), setvane::STORE_OK);
    const std::size_t devices = store.Site().devices.size();
    ASSERT_EQ(store.Site().FindDevice(90000), nullptr);

    VELA_CONFIG_HANDLE closed = nullptr;
    ASSERT_EQ(Vela_Config_Open(&closed), 0);
    ASSERT_EQ(Vela_Config_SetPath(closed, folder.Path().c_str()), 0);
    Vela_Config_Close(closed);

    // The first pass logs in after one read, the second after two in a row; SetUp's read came
    // before the site grew, so each pass must read again.
    for (int reads : {1, 2}) {
        for (int read = 0; read < reads; ++read)
            ASSERT_EQ(Vela_Config_SetPath(handle, folder.Path().c_str()), 0);
        BYTE* records = nullptr;
        int count = 0;
        ASSERT_EQ(Vela_Config_SetLoginUser(handle, "admin", &records, &count, nullptr), 0);
        ASSERT_EQ(static_cast<std::size_t>(count), devices);
        for (int i = 0; i < count; ++i) {
            AdminDeviceRecord expected;
            std::memset(&expected, 0xA5, sizeof expected);
            // Compared by position, so admin's records must come in the order of the site's
            // devices.
            setvane::FillDeviceRecord(store.Site().devices[static_cast<std::size_t>(i)], expected);
            ASSERT_EQ(std::memcmp(records + static_cast<std::size_t>(i) * sizeof expected, &expected, sizeof expected),
                      0)
                << reads << " reads, record " << i;
        }
        EXPECT_EQ(Vela_Config_FreeBuffer(handle, records, count), 0);
    }
}

TEST_F(SetvaneApi, SystemParametersFillTheServerEntries)
{
    AdminSystemParam param;
    // Filled with 0x55 first, so the empty address and the zero byte checked below must have been
    // written by the call.
    std::memset(&param, 0x55, sizeof param);
    ASSERT_EQ(Vela_Config_GetSystemParam(handle, &param), 0);
    EXPECT_EQ(param.mode, 1);
    EXPECT_STREQ(param.serverAddress[0], "192.0.2.50");
    EXPECT_EQ(param.serverFirst[0], 9000);
    EXPECT_STREQ(param.serverAddress[5], "");
    EXPECT_EQ(param.unused2[31], 0);
}

TEST_F(SetvaneApi, PasswordChangeChecksTheOldPasswordAndPersists)
{
    BYTE* records = nullptr;
    int count = 0, level = 0;
    // The call names no user: it changes the password of whoever logged in on this handle.
    EXPECT_EQ(Vela_Config_ModifyUserPassword(handle, "admin", "new"), -1) << "nobody is logged in yet";
    ASSERT_EQ(Vela_Config_SetLoginUser(handle, "admin", &records, &count, &level), 0);
    Vela_Config_FreeBuffer(handle, records, count);
    EXPECT_EQ(Vela_Config_ModifyUserPassword(handle, "wrong", "new"), -9);
    EXPECT_EQ(Vela_Config_ModifyUserPassword(handle, nullptr, "new"), -5);
    EXPECT_EQ(Vela_Config_ModifyUserPassword(handle, "admin", "0123456789012345678901234567890123"), -6);
    EXPECT_EQ(Vela_Config_ModifyUserPassword(handle, "admin", "fresh"), 0);

    // A second handle reads the folder for itself, so the new password must have reached the
    // files.
    VELA_CONFIG_HANDLE other = nullptr;
    ASSERT_EQ(Vela_Config_Open(&other), 0);
    ASSERT_EQ(Vela_Config_SetPath(other, folder.Path().c_str()), 0);
    EXPECT_EQ(Vela_Config_IsCheckUser(other, "admin", "fresh"), 0);
    EXPECT_EQ(Vela_Config_IsCheckUser(other, "admin", "admin"), -9);
    Vela_Config_Close(other);
}

TEST_F(SetvaneApi, DeviceLoginAnswerIsKeptForTheNextLogin)
{
    BYTE* records = nullptr;
    int count = 0, level = 0;
    ASSERT_EQ(Vela_Config_SetLoginUser(handle, "admin", &records, &count, &level), 0);
    AdminDeviceRecord record;
    std::memcpy(&record, records, sizeof record);
    Vela_Config_FreeBuffer(handle, records, count);
    record.sessionValue1 = 11;
    record.sessionValue2 = 22;
    record.login.loginResult = -5;
    EXPECT_EQ(Vela_Config_SetInfo(handle, 1, &record, 4763), -1);
    EXPECT_EQ(Vela_Config_SetInfo(handle, 1, &record, sizeof record), 0);
    ASSERT_EQ(Vela_Config_SetLoginUser(handle, "admin", &records, &count, &level), 0);
    std::memcpy(&record, records, sizeof record);
    Vela_Config_FreeBuffer(handle, records, count);
    EXPECT_EQ(record.sessionValue1, 11);
    EXPECT_EQ(record.sessionValue2, 22);
    EXPECT_EQ(record.login.loginResult, -5);
}

TEST_F(SetvaneApi, UnknownOrClosedHandlesAndBadArgumentsFail)
{
    // A non-null pointer that Vela_Config_Open did not return must be refused, not taken for a
    // handle.
    int local = 0;
    EXPECT_EQ(Vela_Config_IsCheckUser(&local, "admin", "admin"), -1);
    EXPECT_EQ(Vela_Config_GetSystemParam(handle, nullptr), -1);
    EXPECT_EQ(Vela_Config_SetSQLite(handle, nullptr), -1);
    EXPECT_EQ(Vela_Config_SetLoginUser(handle, "ghost", nullptr, nullptr, nullptr), -1);
    VELA_CONFIG_HANDLE closed = nullptr;
    ASSERT_EQ(Vela_Config_Open(&closed), 0);
    EXPECT_EQ(Vela_Config_Close(closed), 0);
    EXPECT_EQ(Vela_Config_Close(closed), -1);
    // The failed read is expected to drop the site read in SetUp too, so the login check after it
    // no longer accepts admin.
    EXPECT_LT(Vela_Config_SetPath(handle, "/nonexistent/admin"), 0);
    EXPECT_EQ(Vela_Config_IsCheckUser(handle, "admin", "admin"), -11) << "an unreadable store checks nobody";
    char file[256];
    // The result is the path's length without its terminating zero.
    EXPECT_EQ(Vela_Config_GetUnreadableFile(handle, file, sizeof file), 27);
    EXPECT_STREQ(file, "/nonexistent/admin/Site.xml");
}

TEST_F(SetvaneApi, LanSearchResultsCountWholeEntriesAndRefuseMissingData)
{
    LanDeviceEntry entries[2];
    std::memset(entries, 'x', sizeof entries);
    // The ten spare bytes make no third entry, so the count is rounded down.
    EXPECT_EQ(Vela_Config_GetDevInfo(handle, 2, entries, sizeof entries + 10), 2);
    EXPECT_EQ(Vela_Config_GetDevInfo(handle, 2, nullptr, 196), -1);
    EXPECT_EQ(Vela_Config_GetDevInfo(handle, 2, nullptr, 0), 0);
}
