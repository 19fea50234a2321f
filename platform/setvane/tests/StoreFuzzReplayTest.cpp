#include <gtest/gtest.h>

#include "../../core/tests/FuzzReplay.h"
#include "../fuzz/StoreFuzzEntry.h"

namespace {

// Every input the fuzzer ever stopped on, and the seeds beside them (the nested ones among them),
// go through cleanly.
TEST(StoreFuzzReplay, KeptInputsRunCleanly)
{
    EXPECT_GT(ReplayKeptFuzzInputs(VELA_FIXTURES "/fuzz", &StoreFuzzOneInput), 0);
}

}  // namespace
