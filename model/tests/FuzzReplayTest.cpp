#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/fuzz/FuzzEntry.h"
#include "platform/core/tests/FuzzReplay.h"

namespace {

// Every input the fuzzer ever stopped on is kept and must go through without a fault.
TEST(FuzzReplay, KeptInputsRunCleanly)
{
    std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    const int replayed = ReplayKeptFuzzInputs(folder, &ModelFuzzOneInput);
    RecordProperty("replayed", replayed);
}

}  // namespace
