#include "ModulePath.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    const tagModulePath again = GetModulePathInfo(reinterpret_cast<HMODULE>(0x1234));
    EXPECT_EQ(again.fullPath, first.fullPath);
}

TEST(CreateDirectoryPath, CreatesNestedFoldersButNotTheFileName)
{
    TempFolder temp;
    const CString base = temp.Path();
    EXPECT_TRUE(CreateDirectoryPath(base + L"a\\b\\c"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Native("a/b/c")));

    EXPECT_TRUE(CreateDirectoryPath(base + L"d\\e\\record.dav"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Native("d/e")));
    EXPECT_FALSE(std::filesystem::exists(temp.Native("d/e/record.dav")));

    EXPECT_TRUE(CreateDirectoryPath(base + L"f\\\\g\\\\"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Native("f/g")));

    // Already there: nothing to do, still true.
    EXPECT_TRUE(CreateDirectoryPath(base + L"a\\b\\c"));
}

TEST(CreateDirectoryPath, RefusesPathsWithoutDriveOrRootAndReportsFailures)
{
    TempFolder temp;
    EXPECT_FALSE(CreateDirectoryPath(L"relative\\folder"));
    EXPECT_FALSE(CreateDirectoryPath(L"\\\\server\\share\\folder"));
    EXPECT_FALSE(CreateDirectoryPath(L"//server/share/folder"));
    EXPECT_FALSE(CreateDirectoryPath(L""));
    EXPECT_FALSE(CreateDirectoryPath(nullptr));
    EXPECT_FALSE(std::filesystem::exists("relative"));

    // A file where a folder should be makes the creation fail.
    temp.Write("blocker", "x");
    EXPECT_FALSE(CreateDirectoryPath(temp.Path() + L"blocker\\inside"));
}
