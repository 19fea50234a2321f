/*
 * Checks against a real scratch folder which folders a Windows-style path creates, and which paths
 * are refused.
 */
#include "model/DirectoryPath.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(CreateDirectoryPath, CreatesNestedFoldersButNotTheFileName)
{
    ScratchFolder temp;
    const std::wstring base = temp.Wide();
    // The last part `c` becomes a folder here, while `record.dav` below does not.
    EXPECT_TRUE(CreateDirectoryPath((base + L"a\\b\\c").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("a/b/c")));

    EXPECT_TRUE(CreateDirectoryPath((base + L"d\\e\\record.dav").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("d/e")));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("d/e/record.dav")));

    // Doubled and trailing backslashes add no empty parts: f and g are still created.
    EXPECT_TRUE(CreateDirectoryPath((base + L"f\\\\g\\\\").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("f/g")));

    // Already there: nothing to do, still true.
    EXPECT_TRUE(CreateDirectoryPath((base + L"a\\b\\c").c_str()));
}

TEST(CreateDirectoryPath, RefusesPathsWithoutDriveOrRootAndReportsFailures)
{
    ScratchFolder temp;
    EXPECT_FALSE(CreateDirectoryPath(L"relative\\folder"));
    EXPECT_FALSE(CreateDirectoryPath(L"\\\\server\\share\\folder"));
    EXPECT_FALSE(CreateDirectoryPath(L"//server/share/folder"));
    EXPECT_FALSE(CreateDirectoryPath(L""));
    EXPECT_FALSE(CreateDirectoryPath(nullptr));
    // A relative path would have been created under the working directory, so this looks there for
    // leftovers.
    EXPECT_FALSE(std::filesystem::exists("relative"));

    // A file where a folder should be makes the creation fail.
    temp.Write("blocker", "x");
    EXPECT_FALSE(CreateDirectoryPath((temp.Wide() + L"blocker\\inside").c_str()));
}
