#include "SimFuzzEntry.h"

#include "../../../core/tests/FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>

// Every input the fuzzer ever stopped on, and the hand-made ones beside them, go through the
// site's readers cleanly.
TEST(SimFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_GT(ReplayKeptFuzzInputs(folder, &SimFuzzOneInput), 0);
}
