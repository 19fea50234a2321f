/*
 * Feeds XML text to ParseTvWallText and checks the map it fills, keyed by wall id. One test covers
 * which walls and screens survive a good text, the other which texts are refused and what the map
 * holds afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "tvwall/TvWallRecords.h"

TEST(TvWallRecords, ReadsWallsAndScreensAndLeavesOutWhatCannotBePlaced)
{
    std::map<int, tagTvWallRecord> walls;
    // Outputs 0 and 63 are the edges that stay, while 64, -1 and the width of -4 cost the screen
    // its place but not the wall. Walls 2 to 5 fall away for a picture with a path in it or no
    // picture, and element 6 for its tag.
    const char* text =
        "<TvWalls>"
        "<Wall id='1' name='Control room wall' picture='wall1.png'>"
        "<Screen server='50' output='0' x='10' y='20' width='300' height='200'/>"
        "<Screen server='50' output='64' x='0' y='0' width='1' height='1'/>"
        "<Screen server='50' output='-1' x='0' y='0' width='1' height='1'/>"
        "<Screen server='50' output='3' x='0' y='0' width='-4' height='1'/>"
        "<Screen server='51' output='63' x='310' y='20' width='300' height='200'/></Wall>"
        "<Wall id='2' name='Up' picture='../escape.png'/>"
        "<Wall id='3' name='Abs' picture='/etc/passwd'/>"
        "<Wall id='4' name='Back' picture='a\\b.png'/>"
        "<Wall id='5' name='Empty'/>"
        "<Other id='6' picture='x.png'/>"
        "</TvWalls>";
    ASSERT_EQ(ParseTvWallText(text, walls), 0);
    ASSERT_EQ(walls.size(), 1u);
    const tagTvWallRecord& wall = walls.at(1);
    EXPECT_EQ(wall.name, "Control room wall");
    EXPECT_EQ(wall.picture, "wall1.png");
    ASSERT_EQ(wall.screens.size(), 2u);
    EXPECT_STREQ(wall.screens[0].serverId, "50");
    EXPECT_EQ(wall.screens[0].number, 0);
    EXPECT_EQ(wall.screens[0].x, 10);
    EXPECT_EQ(wall.screens[0].y, 20);
    EXPECT_EQ(wall.screens[0].width, 300);
    EXPECT_EQ(wall.screens[0].height, 200);
    EXPECT_EQ(wall.screens[1].number, 63);
}

TEST(TvWallRecords, AnUnreadableTextKeepsTheWallsItHad)
{
    std::map<int, tagTvWallRecord> walls;
    ASSERT_EQ(ParseTvWallText("<TvWalls><Wall id='7' name='W' picture='w.bmp'/></TvWalls>", walls), 0);
    const std::string huge = "<TvWalls>" + std::string(kTvWallTextLimit, ' ') + "</TvWalls>";
    std::string deep = "<TvWalls>";
    // Each step adds 6 bytes and stops short of the limit, so this text is refused for its
    // unclosed nesting and not for its length.
    while (deep.size() + 8 < kTvWallTextLimit)
        deep += "<Wall>";
    for (const char* text :
         {static_cast<const char*>(nullptr), "<TvWalls><Wall", "<Walls/>", "", huge.c_str(), deep.c_str()}) {
        // A refused text must not clear the map first, so wall 7 outlives all six attempts.
        EXPECT_EQ(ParseTvWallText(text, walls), -1);
        ASSERT_EQ(walls.size(), 1u);
        EXPECT_EQ(walls.begin()->first, 7);
    }
    EXPECT_TRUE(IsSafePictureName("wall.png"));
    EXPECT_FALSE(IsSafePictureName(std::string(256, 'a')));
    EXPECT_FALSE(IsSafePictureName("c:wall.png"));
}
