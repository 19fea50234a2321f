#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// A run killed before its end (a time limit) leaves its folder, 140 MB for an end-to-end test:
// the next folder made sweeps those of ended processes, and keeps those of running ones and
// whatever else only looks alike.
TEST(TempFolder, SweepsFoldersLeftByEndedRunsAndKeepsTheRest)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::filesystem::path ended = temp / ("appcore-" + std::to_string(child) + "-AKilledRun-OfATest");
    const std::filesystem::path running = temp / ("appcore-" + std::to_string(::getppid()) + "-ARunningTest");
    const std::filesystem::path alike = temp / ("appcore-" + std::to_string(child) + "x-NotAFolderOfOurs");
    for (const auto& folder : {ended, running, alike}) {
        std::filesystem::create_directories(folder / "admin");
        std::ofstream(folder / "admin" / "Site.xml") << "<Site />";
    }

    TempFolder{};  // the next test's folder, made and removed again

    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(std::filesystem::exists(running / "admin" / "Site.xml"));
    EXPECT_TRUE(std::filesystem::exists(alike / "admin" / "Site.xml"));
    std::filesystem::remove_all(running);
    std::filesystem::remove_all(alike);
}
