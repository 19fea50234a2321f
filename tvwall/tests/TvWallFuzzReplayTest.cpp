#include "tvwall/fuzz/TvWallFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/tests/FuzzReplay.h"

// Every input the fuzzer ever stopped on, and the hand-made ones beside them, go through cleanly.
TEST(TvWallFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_GT(ReplayKeptFuzzInputs(folder, &TvWallFuzzOneInput), 0);
}
