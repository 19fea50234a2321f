/*
 * Replays the kept fuzz inputs through ProfileFuzzOneInput; a result of zero fails too.
 */
#include <gtest/gtest.h>

#include "../fuzz/ProfileFuzzEntry.h"
#include "FuzzReplay.h"

namespace {

TEST(ProfileFuzzReplay, KeptInputsRunCleanly)
{
    EXPECT_GT(ReplayKeptFuzzInputs(VELA_FIXTURES "/fuzz", &ProfileFuzzOneInput), 0);
}

}  // namespace
