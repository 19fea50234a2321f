#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "live/fuzz/RecordPlanFuzzEntry.h"

namespace {

// Every input the fuzzer ever stopped on is kept and must go through without a fault.
TEST(RecordPlanFuzzReplay, KeptInputsRunCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".gitkeep")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(RecordPlanFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

}  // namespace
