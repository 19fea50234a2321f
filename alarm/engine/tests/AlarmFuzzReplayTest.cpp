#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/fuzz/AlarmFuzzEntry.h"

namespace {

// Every input kept from fuzzing (and the seeds of damaged files) goes through without a fault.
TEST(AlarmFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(AlarmFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
    ClearAlarmIdTables();
}

}  // namespace
