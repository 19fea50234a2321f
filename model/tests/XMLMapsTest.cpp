/*
 * Checks how XMLMaps reads a maps file and answers searches, with the fixture maps.xml for the
 * main load and small texts in a scratch folder for the failures. A load fills the object, First
 * and Next calls walk its maps, sub maps and cameras, and the Find calls look records up by id or
 * by device and channel. The error text is checked beside the return code because it also reports
 * faults that did not end the load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "model/XMLMaps.h"
#include "model/XmlReading.h"

namespace {

// LoadFile returns 0 although a camera was broken: such a fault costs just the rest of its own
// map, so Depot keeps d1 but has neither d2 nor an alarm device.
TEST(XMLMaps, LoadsMapsInKeyOrderAndStopsOnlyTheBrokenMap)
{
    XMLMaps maps;
    ASSERT_EQ(maps.LoadFile(ScratchFolder::Fixture("maps.xml").c_str()), 0);
    EXPECT_STREQ(maps.url1, "http://a/maps/");
    EXPECT_STREQ(maps.url2, "http://b/maps/");
    // The camera of Depot without "deviceclass" was the last failure.
    EXPECT_STREQ(maps.GetErrorText(), "Not Found Attribute=[deviceclass]");

    std::vector<int> ids;
    for (XMLImage* image = maps.FirstMap(); image; image = maps.NextMap())
        ids.push_back(image->id);
    // The order is numeric; sorted as texts, "10" would come before "2".
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 10}));

    XMLImage* campus = maps.FindMap(10);
    ASSERT_NE(campus, nullptr);
    std::vector<int> subs;
    for (XMLImage* sub = campus->FirstSubMap(); sub; sub = campus->NextSubMap())
        subs.push_back(sub->id);
    EXPECT_EQ(subs, (std::vector<int>{11, 12}));
    std::vector<std::string> cameras;
    for (XMLCamera* camera = campus->FirstCamera(); camera; camera = campus->NextCamera())
        cameras.push_back(camera->id);
    // A camera id is unique within its map, so the repeated c1 gives one entry and not two.
    EXPECT_EQ(cameras, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_STREQ(campus->GetCamera("c1")->title, "Door again");  // the later one replaces
    EXPECT_EQ(campus->GetCamera("c1")->channelIndex, 1);
    XMLAlarmDev* smoke = maps.FindAlarmDev("100", 3);
    ASSERT_NE(smoke, nullptr);
    EXPECT_STREQ(smoke->attribute, "");

    XMLImage* depot = maps.FindMap(2);
    EXPECT_NE(depot->GetCamera("d1"), nullptr);
    EXPECT_EQ(depot->GetCamera("d2"), nullptr);
    EXPECT_EQ(depot->FirstAlarmDev(), nullptr);

    XMLImage* store = maps.FindMap(3);
    EXPECT_NE(store->GetCamera("s1"), nullptr);
    EXPECT_EQ(store->FirstAlarmDev(), nullptr);  // num 0 ends the map there
    EXPECT_EQ(store->FirstSubMap(), nullptr);
    // FindMap also reaches sub maps, as the search for 12 in the next test shows, so null means
    // that 31 was loaded at no level.
    EXPECT_EQ(maps.FindMap(31), nullptr);
}

TEST(XMLMaps, SearchesGoThroughMapsInIdOrderAndDepthFirst)
{
    XMLMaps maps;
    ASSERT_EQ(maps.LoadFile(ScratchFolder::Fixture("maps.xml").c_str()), 0);
    // Device 100, channel index 0 is on Depot (id 2) and on Campus (id 10): Depot comes first.
    ASSERT_NE(maps.FindCamera("100", 0), nullptr);
    EXPECT_STREQ(maps.FindCamera("100", 0)->id, "d1");
    EXPECT_STREQ(maps.FindCamera("200", 0)->title, "Hall cam");
    EXPECT_STREQ(maps.FindCameraById("c9")->id, "c9");
    EXPECT_EQ(maps.FindMap(12)->id, 12);
    EXPECT_EQ(maps.FindMap(10)->FindSubMap(12)->id, 12);
    EXPECT_EQ(maps.FindCamera("100", 7), nullptr);
    EXPECT_EQ(maps.FindCameraById("none"), nullptr);
    maps.Clear();
    EXPECT_EQ(maps.FirstMap(), nullptr);
}

// An attribute missing from the root or from a Map element itself ends the load with an error
// code, unlike one missing from a camera.
TEST(XMLMaps, RootFailuresEndTheLoad)
{
    ScratchFolder scratch;
    struct Case {
        std::string text;
        int result;
        const char* error;
    } cases[] = {
        {"<Other/>", XML_ERR_NO_ROOT, "Not Found Root Node"},
        {"<Maps imgRoot=\"r\" url1=\"u\"/>", XML_ERR_NO_ATTRIBUTE, "Not Found Attribute=[url2]"},
        {"<Maps imgRoot=\"r\" url1=\"u\" url2=\"v\"><Map id=\"1\" name=\"n\" title=\"t\" image=\"i\"/></Maps>",
         XML_ERR_NO_ATTRIBUTE, "Not Found Attribute=[linkPos]"},
        {"\x01 not xml", XML_ERR_FILE, "Load File Failed"},
    };
    for (const Case& c : cases) {
        XMLMaps maps;
        EXPECT_EQ(maps.LoadFile(scratch.Write("maps.xml", c.text).c_str()), c.result) << c.text;
        EXPECT_STREQ(maps.GetErrorText(), c.error);
    }
    XMLMaps maps;
    EXPECT_EQ(maps.LoadFile(nullptr), XML_ERR_INVALID_PARAM);
    EXPECT_STREQ(maps.GetErrorText(), "Invalid Param");
    std::string longRoot(300, 'r');
    ASSERT_EQ(maps.LoadFile(scratch.Write("long.xml", "<Maps imgRoot=\"" + longRoot + "\" url1=\"" +
                                                           std::string(300, 'u') + "\" url2=\"v\"/>")
                                .c_str()),
              0);
    EXPECT_EQ(std::string(maps.imgRoot), std::string(127, 'r'));
    // Each part is cut to 127 characters before the two are joined, so url1 holds 127 + 127 = 254
    // characters.
    EXPECT_EQ(std::string(maps.url1), std::string(127, 'u') + std::string(127, 'r'));
}

}  // namespace
