#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../fuzz/StoreFuzzEntry.h"

namespace {

// Every input the fuzzer ever stopped on, and the seeds beside them (the nested ones among them),
// go through cleanly.
TEST(StoreFuzzReplay, KeptInputsRunCleanly)
{
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(VELA_FIXTURES "/fuzz")) {
        if (!file.is_regular_file() || file.path().filename() == ".gitkeep")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().filename().string());
        EXPECT_EQ(StoreFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
