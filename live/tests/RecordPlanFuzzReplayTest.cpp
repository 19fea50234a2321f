#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "live/fuzz/RecordPlanFuzzEntry.h"
#include "platform/core/tests/FuzzReplay.h"

namespace {

// Every input the fuzzer ever stopped on is kept and must go through without a fault.
TEST(RecordPlanFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    ReplayKeptFuzzInputs(folder, &RecordPlanFuzzOneInput);
}

}  // namespace
