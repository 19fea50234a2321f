#include "users/fuzz/LogFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/tests/FuzzReplay.h"

// Every input the fuzzer ever stopped on, and the hand-made ones beside them, go through cleanly.
TEST(LogFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    const int replayed = ReplayKeptFuzzInputs(folder, &LogFuzzOneInput);
    EXPECT_GT(replayed, 0);
}
