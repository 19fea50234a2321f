/*
 * Runs the kept fuzz inputs through DibFuzzOneInput as an ordinary test.
 */
#include <gtest/gtest.h>

#include "../../core/tests/FuzzReplay.h"
#include "../fuzz/DibFuzzEntry.h"

namespace {

TEST(DibFuzzReplay, KeptInputsRunCleanly)
{
    EXPECT_GT(ReplayKeptFuzzInputs(VELA_FIXTURES "/fuzz", &DibFuzzOneInput), 0);
}

}  // namespace
