#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/fuzz/AlarmFuzzEntry.h"
#include "platform/core/tests/FuzzReplay.h"

namespace {

// Every input kept from fuzzing (and the seeds of damaged files) goes through without a fault.
TEST(AlarmFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    const int replayed = ReplayKeptFuzzInputs(folder, &AlarmFuzzOneInput);
    EXPECT_GT(replayed, 0);
    ClearAlarmIdTables();
}

}  // namespace
