/*
 * Feeds each input kept in the fixtures' fuzz folder to the map's fuzz entry, and fails unless the
 * replay returns more than zero.
 */
#include <gtest/gtest.h>

#include "../../core/tests/FuzzReplay.h"
#include "../fuzz/MapFuzzEntry.h"

namespace {

TEST(MapFuzzReplay, KeptInputsRunCleanly)
{
    EXPECT_GT(ReplayKeptFuzzInputs(VELA_FIXTURES "/fuzz", &MapFuzzOneInput), 0);
}

}  // namespace
