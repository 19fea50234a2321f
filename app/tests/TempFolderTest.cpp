#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

// The end-to-end tests take their folders in parameterised tests, whose names hold a '/'.
class TempFolderOfAParameterisedTest : public ::testing::TestWithParam<int> {};

TEST_P(TempFolderOfAParameterisedTest, IsOneFolderOfTheTemporaryFolderAndLeavesNothingBehind)
{
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::optional<TempFolder> folder(std::in_place, "-tag");
    const std::filesystem::path root = folder->root;
    EXPECT_EQ(root.parent_path(), temp);
    folder->Write("admin/Site.xml", "<Site />");
    EXPECT_EQ(folder->Read("admin/Site.xml"), "<Site />");
    folder.reset();

    const std::string ours = "appcore-" + std::to_string(::getpid()) + "-TempFolderOfAParameterisedTest-";
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        EXPECT_NE(entry.path().filename().string().rfind(ours, 0), 0u) << entry.path() << " stays behind";
}

INSTANTIATE_TEST_SUITE_P(, TempFolderOfAParameterisedTest, ::testing::Values(0, 1));
