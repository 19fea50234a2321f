#include "users/LocalConfig.h"
#include "MainFrame.h"
#include "TempFolder.h"

#include "win/Profile.h"

#include <gtest/gtest.h>

namespace {

TEST(MainFrameSettings, TheSavedRectangleAndLockCodeReadBackAsWritten)
{
    TempFolder folder;
    const CString ini = folder.Path() + L"VSoft_Config.ini";
    const RECT rect{-8, 40, 1016, 808};
    const CString written = FormatFrameRect(rect);
    EXPECT_EQ(written, CString(L"fffffff8&3f8&28&328")) << "left, right, top, bottom";
    WritePrivateProfileStringW(L"Ex", L"Rect", written.GetString(), ini.GetString());

    CString license;
    ASSERT_TRUE(EncodeLockCode(CString(L"\x05" L"ab"), license));
    EXPECT_EQ(license, CString(L"056162")) << "a character below 16 gets a leading zero";
    WritePrivateProfileStringW(L"Ex", L"License", license.GetString(), ini.GetString());

    LocalSettings settings;
    LoadLocalConfig(folder.Path(), nullptr, settings);
    EXPECT_EQ(settings.mainRect[0], -8);
    EXPECT_EQ(settings.mainRect[1], 40);
    EXPECT_EQ(settings.mainRect[2], 1016);
    EXPECT_EQ(settings.mainRect[3], 808);
    EXPECT_EQ(settings.lockCode, CString(L"\x05" L"ab"));
}

TEST(MainFrameSettings, LockCodesThatCannotBeReadBackAreRefused)
{
    CString encoded = L"kept";
    EXPECT_FALSE(IsStorableLockCode(CString(L"a\x4E2D")));
    EXPECT_FALSE(EncodeLockCode(CString(L"a\x4E2D"), encoded));
    EXPECT_EQ(encoded, CString(L"kept"));
    EXPECT_TRUE(EncodeLockCode(CString(L""), encoded));
    EXPECT_TRUE(encoded.IsEmpty());
    EXPECT_TRUE(IsStorableLockCode(CString(L"\xFF")));
}

} // namespace
