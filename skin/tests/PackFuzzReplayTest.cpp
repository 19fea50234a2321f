/*
 * Feeds the kept fuzz inputs to PackFuzzOneInput and fails when the replay returns 0.
 */
#include <gtest/gtest.h>

#include "../../platform/core/tests/FuzzReplay.h"
#include "../fuzz/PackFuzzEntry.h"

namespace {

TEST(PackFuzzReplay, KeptInputsRunCleanly)
{
    EXPECT_GT(ReplayKeptFuzzInputs(VELA_FIXTURES "/fuzz", &PackFuzzOneInput), 0);
}

}  // namespace
