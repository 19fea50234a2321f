/*
 * Checks how a program path is split into its parts and how the running module's path is reported.
 */
#include "ModulePath.h"

#include <gtest/gtest.h>


TEST(ModulePath, SplitsTheProgramFileOnce)
{
    const tagModulePath split = SplitModulePath(L"/opt/vela/bin/OVS200.exe");
    EXPECT_EQ(split.folder, L"/opt/vela/bin/");
    EXPECT_EQ(split.directory, L"/opt/vela/bin/");
    EXPECT_EQ(split.drive, L"");
    EXPECT_EQ(split.fileName, L"OVS200");
    EXPECT_EQ(split.extension, L".exe");

    const tagModulePath first = GetModulePathInfo(nullptr);
    EXPECT_FALSE(first.fileName.IsEmpty());
    EXPECT_EQ(first.folder.Right(1), L"/");
    // The made-up handle must give the same path, so the argument changes nothing after the first
    // call.
    const tagModulePath again = GetModulePathInfo(reinterpret_cast<HMODULE>(0x1234));
    EXPECT_EQ(again.fullPath, first.fullPath);
}
