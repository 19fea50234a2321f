#include <gtest/gtest.h>

#include <filesystem>

#include "alarm/centre/fuzz/IDmsFuzzEntry.h"
#include "platform/core/tests/FuzzReplay.h"

namespace {

// Every input the fuzzer ever stopped on is kept and must go through without a fault.
TEST(IDmsFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    ReplayKeptFuzzInputs(folder, &IDmsFuzzOneInput);
}

}  // namespace
