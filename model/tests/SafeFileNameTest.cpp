/*
 * Checks that ShownPath turns a path with mixed separators into one style: in these rows the
 * separator found first replaces the other, and a bare name stays unchanged.
 */
#include "model/SafeFileName.h"

#include <gtest/gtest.h>

TEST(ShownPath, APathReadsWithOneKindOfSeparator)
{
    const struct Case {
        const wchar_t* path;
        const wchar_t* shown;
    } cases[] = {
        {L"/opt/vela/bin/log\\admin.lts", L"/opt/vela/bin/log/admin.lts"},
        {L"/opt/vela/bin/PIC\\admin\\20261216\\Hall(1)_Cam.bmp", L"/opt/vela/bin/PIC/admin/20261216/Hall(1)_Cam.bmp"},
        {L"C:\\Vela\\bin\\log/admin.lts", L"C:\\Vela\\bin\\log\\admin.lts"},
        {L"admin.lts", L"admin.lts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownPath(c.path), c.shown) << c.path;
}
