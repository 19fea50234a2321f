/*
 * Checks that the table of iDms alarm kinds converts between code, list position and text key
 * without loss.
 */
#include "corvex/iDmsAlarmKinds.h"

#include <gtest/gtest.h>

TEST(iDmsAlarmKinds, iDmsCodesAndListPositionsMapBothWays)
{
    for (const iDmsAlarmKind& kind : kiDmsAlarmKinds) {
        EXPECT_EQ(iDmsCodeToAlarmTypeIndex(kind.code), kind.listPosition) << kind.code;
        EXPECT_EQ(AlarmTypeIndexToiDmsCode(kind.listPosition), kind.code) << kind.listPosition;
        EXPECT_STREQ(iDmsAlarmKeyByCode(kind.code), kind.key);
    }
    // Fixed pairs catch a table edited consistently but wrongly; unknown positions give -1 and
    // unknown keys fall back to iDmsAlarm.
    EXPECT_EQ(iDmsCodeToAlarmTypeIndex(50), 7);
    EXPECT_EQ(AlarmTypeIndexToiDmsCode(3), 96);
    EXPECT_EQ(AlarmTypeIndexToiDmsCode(32), -1);
    EXPECT_STREQ(iDmsAlarmKeyByCode(109), L"iDmsAlarm");
    EXPECT_STREQ(iDmsAlarmKeyByIndex(24), L"PlateKnownAlarm");
    EXPECT_STREQ(iDmsAlarmKeyByIndex(25), L"iDmsAlarm");
    EXPECT_STREQ(iDmsAlarmKeyByIndex(-1), L"iDmsAlarm");
}
