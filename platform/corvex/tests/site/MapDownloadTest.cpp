/*
 * Checks how a site's map document and map pictures reach the program through posted commands.
 * Each test lays out files in the fixture's folder, logs in, posts a request and waits for an
 * event with the same code. The events are cleared before a code is awaited again, so an earlier
 * answer can't pass for the new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SiteFixture.h"
#include "corvex/LogicCommand.h"

namespace {

LogicCommand PictureRequest(int mapId, const std::string& sources, const std::string& localPath)
{
    LogicCommand request = SiteFixture::Command(LOGIC_CMD_MAP_PICTURE);
    request.kind = mapId;
    request.value = 1;
    request.channel = 10;
    char* bytes = reinterpret_cast<char*>(&request);
    // The two strings go in by byte offset, sources at 52 to 306 and local path at 316 to 569, so
    // these numbers must follow any change in the layout of LogicCommand. strncpy fills what a
    // shorter string leaves with zeros.
    std::strncpy(bytes + 52, sources.c_str(), 255);
    std::strncpy(bytes + 316, localPath.c_str(), 254);
    return request;
}

TEST(SiteMaps, LoginAnnouncesTheMapAndTheDocumentComesInAHeapPart)
{
    SiteFixture site;
    std::filesystem::create_directories(site.folder / "map");
    std::ofstream(site.folder / "map" / "map.xml") << "<Maps />";
    ASSERT_TRUE(site.LoginAndConnect());
    // One matching event among all those received is enough, whatever its place.
    bool announced = false;
    for (const LogicCommand& e : site.Events())
        announced = announced || (e.code == LOGIC_CMD_ORGANIZATION_READY && e.value == 1 && e.channel == 2);
    EXPECT_TRUE(announced);

    LogicCommand request = SiteFixture::Command(LOGIC_CMD_MAP_DOWNLOAD);
    site.corvex->PostCommand(&request);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_MAP_DOWNLOAD));
    LogicCommand answer = site.Last(LOGIC_CMD_MAP_DOWNLOAD);
    EXPECT_EQ(answer.value, 0);
    // "<Maps />" is 8 characters, and the text is compared by that length, so the block needs no
    // terminator.
    ASSERT_EQ(answer.channel, 8);
    void* block = TakeHeapPart(answer.part1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(block), 8), "<Maps />");
    DeleteMemory(block);

    // Without a document the answer is a failure and carries nothing.
    std::filesystem::remove(site.folder / "map" / "map.xml");
    site.ClearEvents();
    site.corvex->PostCommand(&request);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_MAP_DOWNLOAD));
    EXPECT_NE(site.Last(LOGIC_CMD_MAP_DOWNLOAD).value, 0);
    EXPECT_EQ(site.Last(LOGIC_CMD_MAP_DOWNLOAD).part1, 0);
}

TEST(SiteMaps, PicturesAreCopiedOnlyAsPlainNamesIntoAPictureFolder)
{
    SiteFixture site;
    std::filesystem::create_directories(site.folder / "map");
    std::filesystem::create_directories(site.folder / "program" / "picture");
    std::ofstream(site.folder / "map" / "campus.png") << "picture";
    ASSERT_TRUE(site.LoginAndConnect());
    const std::string picture = (site.folder / "program" / "picture").string() + "/";
    // Only the first case succeeds. The others fail on an absent source, a target outside the
    // picture folder, and ".." as the name.
    const struct {
        const char* sources;
        std::string local;
        int result;
    } cases[] = {
        {"http://a/maps/campus.png|http://b/maps/campus.png", picture + "campus.png", 0},
        {"http://a/maps/absent.png|", picture + "absent.png", -1},
        {"http://a/maps/campus.png|", (site.folder / "program").string() + "/campus.png", -1},
        {"http://a/maps/..|", picture + "..", -1},
    };
    // A new id for each case ties the answer's kind to its own request.
    int mapId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        site.ClearEvents();
        LogicCommand request = PictureRequest(mapId, c.sources, c.local);
        site.corvex->PostCommand(&request);
        ASSERT_TRUE(site.WaitFor(LOGIC_CMD_MAP_PICTURE));
        EXPECT_EQ(site.Last(LOGIC_CMD_MAP_PICTURE).kind, mapId);
        EXPECT_EQ(site.Last(LOGIC_CMD_MAP_PICTURE).value, c.result);
        ++mapId;
    }
    EXPECT_TRUE(std::filesystem::exists(site.folder / "program" / "picture" / "campus.png"));
    EXPECT_FALSE(std::filesystem::exists(site.folder / "program" / "campus.png"));
}

}  // namespace
