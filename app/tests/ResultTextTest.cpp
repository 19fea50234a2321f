#include "corvex/LogicCommand.h"
#include "ResultText.h"

#include <gtest/gtest.h>

TEST(ResultText, TableKeepsTheSystemsTextsAndFirstRowWins)
{
    EXPECT_STREQ(FindResultText(427), L"The user has logined");
    EXPECT_STREQ(FindResultText(static_cast<int>(0x81000010u)), L"Palyback video has been used");
    EXPECT_STREQ(FindResultText(1113), L"SS record query timeout");
    EXPECT_STREQ(FindResultText(static_cast<int>(0x8100000Cu)), L"");
    EXPECT_EQ(FindResultText(0), nullptr);
    EXPECT_EQ(FindResultText(1114), nullptr);
}

TEST(ResultText, LoginMessageFallsBackToUnknownErrorForMissingOrEmptyText)
{
    EXPECT_EQ(ResultCodeMessageKey(427), L"The user has logined");
    EXPECT_EQ(ResultCodeMessageKey(12345), L"Unkonw error");
    EXPECT_EQ(ResultCodeMessageKey(static_cast<int>(0x8100000Cu)), L"Unkonw error");
}

TEST(ResultText, TipsAreNumberedOneTo33)
{
    EXPECT_STREQ(FindTipText(1), L"Unkonw error");
    EXPECT_STREQ(FindTipText(4), L"No video sign");
    EXPECT_STREQ(FindTipText(33), L"Failed to find the time of slice!");
    EXPECT_EQ(FindTipText(0), nullptr);
    EXPECT_EQ(FindTipText(34), nullptr);
}

TEST(ResultText, PageTipsLookUpPageRowsThenTableThenFallback)
{
    struct Case {
        ResultTipTarget page;
        int code;
        int result;
        int kind;  // -1: nothing shown
        const wchar_t* key;
    };
    const Case cases[] = {
        {RESULT_TIP_PLAYBACK, 502, 427, 255, L"The Playback video is playing or used"},
        {RESULT_TIP_SLICE, 502, static_cast<int>(0x81000010u), 255, L"The Playback video is playing or used"},
        {RESULT_TIP_DOWNLOAD, 509, static_cast<int>(0x81000010u), 255, L"Palyback video has been used"},
        {RESULT_TIP_DOWNLOAD, 509, 427, 255, L"The Playback video is used"},
        {RESULT_TIP_PLAYBACK, 501, 99, 255, L"Fail to query video"},
        {RESULT_TIP_PLAYBACK, 502, 99, 255, L"Playback video play error"},
        {RESULT_TIP_PLAYBACK, 509, 99, -1, nullptr},
        {RESULT_TIP_DOWNLOAD, 502, 99, -1, nullptr},
        {RESULT_TIP_DOWNLOAD, 509, 99, 255, L"Download file error"},
        {RESULT_TIP_DOWNLOAD, 510, 99, 255, L"Stop file error"},
        {RESULT_TIP_DOWNLOAD, 510, static_cast<int>(0x8100000Cu), 255, L"Stop file error"},
        {RESULT_TIP_PLAYBACK, 502, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        LogicCommand record = MakeLogicCommand(c.code);
        record.value = c.result;
        const ResultTip tip{c.page, 3, 0, &record};
        const auto chosen = ChoosePageTip(c.page, tip);
        if (c.kind < 0) {
            EXPECT_FALSE(chosen.has_value()) << c.page << " " << c.code << " " << c.result;
            continue;
        }
        ASSERT_TRUE(chosen.has_value()) << c.page << " " << c.code << " " << c.result;
        EXPECT_EQ(chosen->kind, c.kind);
        EXPECT_EQ(chosen->key, c.key);
    }
}

TEST(ResultText, NumberedPageTipsUseKindZeroAndIgnoreUnknownNumbersAndForms)
{
    const auto tip = ChoosePageTip(RESULT_TIP_DOWNLOAD, ResultTip{RESULT_TIP_DOWNLOAD, 2, 20, nullptr});
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->kind, 0);
    EXPECT_EQ(tip->key, L"Please select which channel to download");
    EXPECT_FALSE(ChoosePageTip(RESULT_TIP_PLAYBACK, ResultTip{1, 0, 34, nullptr}).has_value());
    EXPECT_FALSE(ChoosePageTip(RESULT_TIP_PLAYBACK, ResultTip{1, 1, 5, nullptr}).has_value());
}

TEST(ResultText, OpenVideoResultShowsOnlyFailuresWithNoVideoSignFallback)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    EXPECT_FALSE(ChooseOpenVideoResultKey(record).has_value());
    record.value = 432;
    EXPECT_EQ(ChooseOpenVideoResultKey(record).value(), L"Not find device");
    record.value = 7777;
    EXPECT_EQ(ChooseOpenVideoResultKey(record).value(), L"No video sign");
    record.code = LOGIC_CMD_CLOSE_VIDEO;
    EXPECT_FALSE(ChooseOpenVideoResultKey(record).has_value());
}
