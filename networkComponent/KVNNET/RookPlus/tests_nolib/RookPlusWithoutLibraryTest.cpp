/*
 * Runs the plug-in with its vendor library out of reach and checks that it still loads,
 * initialises and exports every function. Exports that need the library must return their own
 * error codes, and the others must answer as usual.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class RookPlusWithoutLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vendor library is looked for only where it is not.
        setenv("KVNNET_VENDOR_DIR", "/nonexistent/kvnnet-vendor", 1);
        ASSERT_TRUE(P().Loaded());
        // Initialising succeeds without the library; its absence shows only in later calls.
        ASSERT_EQ(P().SDK_Init(&host::OnDisconnect, 0, 0), 0);
    }
    void TearDown() override { P().SDK_CleanUp(); }
};

TEST_F(RookPlusWithoutLibrary, EveryExportThatNeedsTheLibraryFailsWithItsCode)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(P().SDK_Login(1, "192.168.1.90", 6002, "admin", "admin123", nullptr, 0), -9979);
    EXPECT_EQ(P().SDK_RealPlay(5, 1, 0, &host::OnRealData, 0, 0, nullptr, 0, 0), -9979);
    // Login 0 gives -9967 where login 5 gives -9979, so a zero handle is refused before the
    // library matters.
    EXPECT_EQ(P().SDK_RealPlay_V30(0, 1, 0, &host::OnRealDataV30, 0, 0, nullptr, 0, 0), -9967);
    EXPECT_EQ(P().SDK_StopRealPlay(5), -9966);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[KVNNET]TMCC_Connect fail"), std::string::npos) << log;
    EXPECT_EQ(P().SDK_MakeKeyFrame(5, 0, 0), -9963);
    EXPECT_EQ(P().SDK_PtzControl(5, 0, 1, 0, 0, 0, 0), -9999);
    SdkTalkFormat format{};
    EXPECT_EQ(P().SDK_StartTalk(1, 5, 0, &format, &host::OnTalkData, 0), -9948);
    EXPECT_EQ(P().SDK_StopTalk(5), -9947);
    char name[64];
    EXPECT_EQ(P().SDK_SetChannelName(5, 0, "x"), -1);
    EXPECT_EQ(P().SDK_GetChannelName(5, 0, name, sizeof name), -1);
    SdkNetDevice devices[2];
    std::int32_t count = 2;
    EXPECT_EQ(P().SDK_GetNetDevInfo(devices, &count, 0), -1);
    EXPECT_EQ(P().SDK_GetLastError(), -9983);
    EXPECT_EQ(P().SDK_Logout(5), -9971);
    // TearDown cleans up once more, so a second clean-up must be harmless.
    EXPECT_EQ(P().SDK_CleanUp(), 0);
}

TEST_F(RookPlusWithoutLibrary, ExportsThatNeedNoLibraryStillAnswer)
{
    EXPECT_EQ(P().SDK_GetTypeNum(), 15);
    EXPECT_EQ(P().SDK_GetVideoHeadSize(), 326);
    EXPECT_EQ(P().SDK_ApplyTalk(1, 4, nullptr), 4);
    EXPECT_EQ(P().SDK_SeekPlayBack(1, 1, 1, -1), -9957);
    EXPECT_EQ(P().SDK_SetMessCallback_V30(3, &host::OnMessV30, 0), 0);
    EXPECT_EQ(P().SDK_SendTalkData(1, "a", 1), 0);
    EXPECT_EQ(ExportedFunctions(PLUGIN_PATH).size(), static_cast<std::size_t>(kExportCount));
}

}  // namespace
