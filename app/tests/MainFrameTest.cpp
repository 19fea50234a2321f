/*
 * Checks that a frame rectangle written to the ini file as text loads back unchanged through the
 * local settings.
 */
#include "users/LocalConfig.h"
#include "MainFrame.h"
#include "TempFolder.h"

#include "win/Profile.h"

#include <gtest/gtest.h>

namespace {

TEST(MainFrameSettings, TheSavedRectangleReadsBackAsWritten)
{
    TempFolder folder;
    const CString ini = folder.Path() + L"VSoft_Config.ini";
    const RECT rect{-8, 40, 1016, 808};
    const CString written = FormatFrameRect(rect);
    // Fields are hexadecimal, so -8 becomes its 32-bit two's complement fffffff8 and 1016 becomes
    // 3f8.
    EXPECT_EQ(written, CString(L"fffffff8&3f8&28&328")) << "left, right, top, bottom";
    WritePrivateProfileStringW(L"Ex", L"Rect", written.GetString(), ini.GetString());

    LocalSettings settings;
    LoadLocalConfig(folder.Path(), nullptr, settings);
    EXPECT_EQ(settings.mainRect[0], -8);
    // Loaded values are in RECT order, so the file's middle two fields swap back.
    EXPECT_EQ(settings.mainRect[1], 40);
    EXPECT_EQ(settings.mainRect[2], 1016);
    EXPECT_EQ(settings.mainRect[3], 808);
}

} // namespace
