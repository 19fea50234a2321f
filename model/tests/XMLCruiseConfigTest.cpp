/*
 * Checks the cruise document through its text form, its lookups and the tour over a cruise's
 * pre-points. Save writes a document to text and LoadFromText reads it back, with result codes
 * telling the failures apart. New pre-points take their ids from the cruise's pointId counter,
 * which is itself stored in the text, so loading affects later ids. First and Next calls keep
 * their position inside the object being walked, so one object supports one walk at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/XMLCruiseConfig.h"
#include "model/XmlReading.h"

namespace {

// Without a result pointer the save is expected to succeed; with one, the caller judges the code
// itself. After a success the counter must equal the text length without the terminating zero.
std::string Save(XMLCruiseConfig& cruises, int* result = nullptr)
{
    // The vector starts zeroed, so the returned text is simply empty if the save fails before
    // writing.
    std::vector<char> buffer(XML_CRUISE_TEXT_SIZE);
    int counter = 0;
    int code = cruises.SaveToBuffer(buffer.data(), &counter);
    if (result != nullptr)
        *result = code;
    else
        EXPECT_EQ(code, 0);
    if (code == 0) {
        EXPECT_EQ(counter, static_cast<int>(std::string(buffer.data()).size()));
    }
    return buffer.data();
}

TEST(XMLCruiseConfig, EmptyDocumentTextAndBack)
{
    XMLCruiseConfig cruises;
    std::string text = Save(cruises);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<CruiseConfig />\n");
    EXPECT_EQ(cruises.LoadFromText(text.c_str()), 0);
    EXPECT_EQ(cruises.FirstCruise(), nullptr);
}

TEST(XMLCruiseConfig, TextRoundTripRaisesPointIdByThePointsRead)
{
    XMLCruiseConfig cruises;
    XMLCruise* cruise = cruises.AddCruise("Perimeter & <yard>", 7);
    // AddPrePoint raises pointId first and uses the new value, so starting from 1 the two points
    // get 2 and 3.
    cruise->pointId = 1;
    cruise->AddPrePoint(11, 5);  // id 2
    cruise->AddPrePoint(12, 6);  // id 3
    std::string text = Save(cruises);
    EXPECT_NE(text.find("    <Cruise id=\"7\" name=\"Perimeter &amp; &lt;yard&gt;\" pointId=\"3\">\n"
                        "        <PrePoint id=\"2\" code=\"11\" stay=\"5\" />\n"),
              std::string::npos);

    XMLCruiseConfig again;
    ASSERT_EQ(again.LoadFromText(text.c_str()), 0);
    XMLCruise* read = again.FindCruiseByName("Perimeter & <yard>");
    ASSERT_NE(read, nullptr);
    // The text stores pointId 3 and reading raises it by one for each of the two points, giving 5.
    // The points still keep the ids 2 and 3 from the text, and the next new one gets 6.
    EXPECT_EQ(read->pointId, 5);
    std::vector<int> ids;
    for (XMLPrePoint* p = read->FirstPrePoint(); p; p = read->NextPrePoint())
        ids.push_back(p->id);
    EXPECT_EQ(ids, (std::vector<int>{2, 3}));
    EXPECT_EQ(read->AddPrePoint(1, 1)->id, 6);
}

TEST(XMLCruiseConfig, ReadFailuresKeepWhatCameBefore)
{
    // cruisesLeft shows how far reading got. A cruise lacking pointId is not added, which leaves
    // 1, but a cruise whose pre-point lacks stay is already in the list, which leaves 2. In the
    // last case pointId is the largest 32-bit int, so there is no next id and the point fails
    // while its cruise stays.
    struct Case {
        const char* text;
        int result;
        int cruisesLeft;
    } cases[] = {
        {"", XML_ERR_INVALID_PARAM, 0},
        {"not xml at all", XML_ERR_INVALID_PARAM, 0},
        {"<Other/>", XML_ERR_NO_ROOT, 0},
        {"<CruiseConfig><Cruise id=\"1\" name=\"a\" pointId=\"0\"/><Cruise id=\"2\" name=\"b\"/></CruiseConfig>",
         XML_ERR_NO_ATTRIBUTE, 1},
        {"<CruiseConfig><Cruise id=\"1\" name=\"a\" pointId=\"0\"/><Cruise id=\"2\" name=\"b\" pointId=\"0\">"
         "<PrePoint id=\"1\" code=\"1\"/></Cruise></CruiseConfig>",
         XML_ERR_NO_ATTRIBUTE, 2},
        // The stored last id leaves no id for the pre-point that follows.
        {"<CruiseConfig><Cruise id=\"1\" name=\"a\" pointId=\"2147483647\">"
         "<PrePoint id=\"1\" code=\"5\" stay=\"10\"/></Cruise></CruiseConfig>",
         XML_ERR_CREATE_PREPOINT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XMLCruiseConfig cruises;
        // This entry must be gone after a failed load too: the cases with 0 cruises left would
        // otherwise count 1.
        cruises.AddCruise("old", 99);
        EXPECT_EQ(cruises.LoadFromText(c.text), c.result);
        int count = 0;
        for (XMLCruise* cruise = cruises.FirstCruise(); cruise; cruise = cruises.NextCruise())
            ++count;
        EXPECT_EQ(count, c.cruisesLeft);
    }
    XMLCruiseConfig cruises;
    EXPECT_EQ(cruises.LoadFromText(nullptr), XML_ERR_INVALID_PARAM);
    int counter = 0;
    EXPECT_EQ(cruises.SaveToBuffer(nullptr, &counter), XML_ERR_INVALID_PARAM);
}

TEST(XMLCruiseConfig, TextThatDoesNotFitTheCruiseBufferFails)
{
    XMLCruiseConfig cruises;
    XMLCruise* cruise = cruises.AddCruise("long", 1);
    // A point line takes about 50 characters with its indent, so 200 of them come to nearly
    // 10,000.
    for (int i = 0; i < 200; ++i)
        cruise->AddPrePoint(i, 10);
    int result = 0;
    Save(cruises, &result);
    EXPECT_EQ(result, XML_ERR_FILE);
}

TEST(XMLCruise, TourLoopsAndEndsWhenItsPointIsRemoved)
{
    XMLCruiseConfig cruises;
    XMLCruise* cruise = cruises.AddCruise("tour", 1);
    EXPECT_EQ(cruise->NextTourPoint(), nullptr);
    int a = cruise->AddPrePoint(1, 1)->id;
    int b = cruise->AddPrePoint(2, 1)->id;
    int c = cruise->AddPrePoint(3, 1)->id;
    EXPECT_EQ(cruise->NextTourPoint(), nullptr);  // never started
    EXPECT_EQ(cruise->StartTour()->id, a);
    std::vector<int> order;
    // The tour stands on the first point, so four steps give the second, the third, then wrap to
    // the first and reach the second again.
    for (int i = 0; i < 4; ++i)
        order.push_back(cruise->NextTourPoint()->id);
    EXPECT_EQ(order, (std::vector<int>{b, c, a, b}));

    // The tour is standing on b at this moment. Removing that point ends the tour, so
    // NextTourPoint returns null until StartTour is called again.
    EXPECT_EQ(cruise->RemovePrePoint(b), 0);
    EXPECT_EQ(cruise->NextTourPoint(), nullptr);
    EXPECT_EQ(cruise->StartTour()->id, a);
    EXPECT_EQ(cruise->NextTourPoint()->id, c);  // the other ids are unchanged
    EXPECT_EQ(cruise->RemovePrePoint(b), -1);
    cruise->ClearPrePoints();
    EXPECT_EQ(cruise->NextTourPoint(), nullptr);
    EXPECT_EQ(cruise->StartTour(), nullptr);
    EXPECT_EQ(cruise->AddPrePoint(4, 4)->id, 4);  // pointId survives the clearing
    EXPECT_EQ(cruise->StartTour()->id, 4);
    EXPECT_EQ(cruise->NextTourPoint()->id, 4);  // a single point comes round every time
}

TEST(XMLCruiseConfig, LookupsByIdAndName)
{
    XMLCruiseConfig cruises;
    std::string longName(40, 'n');
    cruises.AddCruise(longName.c_str(), 3);
    cruises.AddCruise("dup", 4);
    cruises.AddCruise("dup", 5);
    // Names are cut to 31 characters when stored. A lookup with the full 40 still has to match, so
    // it must allow for the cut.
    EXPECT_EQ(std::string(cruises.FindCruise(3)->name), std::string(31, 'n'));
    // Two cruises may share a name, and the one added first is found. Once id 4 is removed, the
    // same name leads to 5.
    EXPECT_EQ(cruises.GetCruiseIdByName("dup"), 4);
    EXPECT_EQ(cruises.GetCruiseIdByName("absent"), -1);
    EXPECT_TRUE(cruises.CruiseNameExists(longName.c_str()));
    EXPECT_FALSE(cruises.CruiseExists(9));
    EXPECT_EQ(cruises.RemoveCruise(4), 0);
    EXPECT_EQ(cruises.GetCruiseIdByName("dup"), 5);
    EXPECT_EQ(cruises.RemoveCruise(4), -1);
    EXPECT_EQ(cruises.AddCruise(nullptr, 1), nullptr);
}

}  // namespace
