/*
 * Checks a tree of folders and favourites: reading and writing it as XML, moving items between
 * levels, and adding or removing them by name. Files come from a fixture or a scratch folder, and
 * the results are compared as lists of names in document order. An item's parent is its folder, or
 * null at the top level. Items are reference counted, so the moving test also follows who holds a
 * reference after an item is detached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "model/XMLHistory.h"
#include "model/XmlReading.h"

namespace {

// Walks with the position kept in the history itself, so calling this during another walk of the
// same object would disturb it.
std::vector<std::string> Names(XMLHistory& history)
{
    std::vector<std::string> names;
    for (XMLHistoryBase* item = history.FirstItem(); item; item = history.NextItem())
        names.push_back(item->name);
    return names;
}

// Lists direct children only; a nested folder shows up as one name.
std::vector<std::string> Names(XMLDirectory* folder)
{
    std::vector<std::string> names;
    for (XMLHistoryBase* item = folder->FirstItem(); item; item = folder->NextItem())
        names.push_back(item->name);
    return names;
}

TEST(XMLHistory, AFolderFailureEndsOnlyThatFolder)
{
    XMLHistory history;
    ASSERT_EQ(history.LoadFile(ScratchFolder::Fixture("history.xml").c_str()), 0);
    // The load returned 0, yet the error text is set. A fault inside a folder ends that folder's
    // reading and is visible here alone, while the top-level items after it are still read.
    EXPECT_STREQ(history.GetErrorText(), "Not Found Attribute=[chlnum]");
    EXPECT_EQ(Names(history), (std::vector<std::string>{"Today", "Odd kind", "Camera"}));
    auto* today = dynamic_cast<XMLDirectory*>(history.FindItem("Today"));
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(Names(today), (std::vector<std::string>{"Gate"}));
    auto* gate = dynamic_cast<XMLFavorite*>(today->FindItem("Gate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->parent, today);
    EXPECT_EQ(gate->chlnum, 2);
    EXPECT_STREQ(gate->id, "100");
    // An unusual xmltype is kept as read and does not make the load fail.
    EXPECT_EQ(history.FindItem("Odd kind")->xmltype, 5);
    EXPECT_EQ(history.FindItem("Camera")->parent, nullptr);
}

TEST(XMLHistory, ATopLevelFailureEndsTheLoad)
{
    ScratchFolder scratch;
    XMLHistory history;
    // Item a loads with just a name and xmltype 1. Item b has xmltype 2 and lacks chlnum, which at
    // the top level stops the load, so c is never reached although it is well formed.
    EXPECT_EQ(history.LoadFile(scratch.Write("h.xml", "<history><favorite name=\"a\" xmltype=\"1\"/>"
                                                      "<favorite name=\"b\" xmltype=\"2\" favtype=\"1\" id=\"9\"/>"
                                                      "<favorite name=\"c\" xmltype=\"1\"/></history>")
                                  .c_str()),
              XML_ERR_NO_ATTRIBUTE);
    EXPECT_STREQ(history.GetErrorText(), "Not Found Attribute=[chlnum]");
    EXPECT_EQ(Names(history), (std::vector<std::string>{"a"}));
    EXPECT_EQ(history.LoadFile(scratch.Write("h.xml", "<favorites/>").c_str()), XML_ERR_NO_ROOT);
    EXPECT_EQ(history.LoadFile(scratch.Write("h.xml", "\xff\xfe").c_str()), XML_ERR_FILE);
    EXPECT_STREQ(history.GetErrorText(), "Load File Failed");
    EXPECT_EQ(history.LoadFile(nullptr), XML_ERR_INVALID_PARAM);
    EXPECT_EQ(history.SaveFile(nullptr), XML_ERR_INVALID_PARAM);
}

TEST(XMLHistory, ThreeLevelsOfFoldersSurviveSaveAndLoad)
{
    ScratchFolder scratch;
    XMLHistory history;
    // Quotes, an ampersand and angle brackets in the name have to be escaped on saving and
    // restored on loading.
    XMLDirectory* top = history.AddFolder("Site \"A\" & <B>", 1);
    XMLDirectory* middle = top->AddFolder("Floor", 1);
    XMLDirectory* bottom = middle->AddFolder("Room", 7);
    bottom->AddFavorite("Cam 1", 5, "100", 1);
    bottom->AddFavorite("Cam 2", 5, "100", 2);
    middle->AddFavorite("Floor cam", 3, "0012", 0);
    history.AddFolder("Empty", 1);
    history.AddFavorite("Loose", 4, "200", 9);
    std::string path = scratch.Path("history.xml");
    ASSERT_EQ(history.SaveFile(path.c_str()), 0);

    XMLHistory again;
    ASSERT_EQ(again.LoadFile(path.c_str()), 0);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Site \"A\" & <B>", "Empty", "Loose"}));
    auto* readTop = dynamic_cast<XMLDirectory*>(again.FirstItem());
    ASSERT_NE(readTop, nullptr);
    auto* readMiddle = dynamic_cast<XMLDirectory*>(readTop->FindItem("Floor"));
    ASSERT_NE(readMiddle, nullptr);
    EXPECT_EQ(Names(readMiddle), (std::vector<std::string>{"Room", "Floor cam"}));
    auto* readBottom = dynamic_cast<XMLDirectory*>(readMiddle->FindItem("Room"));
    ASSERT_NE(readBottom, nullptr);
    EXPECT_EQ(readBottom->xmltype, 7);
    EXPECT_EQ(readBottom->parent, readMiddle);
    EXPECT_EQ(Names(readBottom), (std::vector<std::string>{"Cam 1", "Cam 2"}));
    EXPECT_EQ(dynamic_cast<XMLFavorite*>(readBottom->FindItem("Cam 2"))->chlnum, 2);
    // Saving the loaded tree again must give the same bytes, which also covers fields not compared
    // above, such as favtype. The second save goes to another file, so the order in which the two
    // arguments are evaluated does not matter.
    EXPECT_EQ(ScratchFolder::Read(path), [&] {
        std::string second = scratch.Path("second.xml");
        again.SaveFile(second.c_str());
        return ScratchFolder::Read(second);
    }());
}

TEST(XMLHistory, MovingItemsKeepsParentAndReferencesRight)
{
    XMLHistory history;
    XMLDirectory* folder = history.AddFolder("A", 1);
    history.AddFolder("B", 1);
    XMLFavorite* favorite = folder->AddFavorite("fav", 5, "100", 1);
    EXPECT_EQ(favorite->parent, folder);

    // A result of 1 means the item itself was taken out. It stays alive for the caller, who can
    // put it in another list or release it.
    EXPECT_EQ(folder->DetachItem(favorite), 1);
    // Placing it after A puts it between A and B. At the top level its parent becomes null again.
    EXPECT_EQ(history.InsertItemAfter(favorite, history.FindItem("A")), 0);
    EXPECT_EQ(favorite->parent, nullptr);
    EXPECT_EQ(Names(history), (std::vector<std::string>{"A", "fav", "B"}));
    EXPECT_TRUE(Names(folder).empty());

    EXPECT_EQ(history.DetachItem(favorite), 1);
    folder->AttachItem(favorite);
    EXPECT_EQ(favorite->parent, folder);
    EXPECT_EQ(Names(history), (std::vector<std::string>{"A", "B"}));

    XMLFavorite other;  // same name, another item
    std::strcpy(other.name, "fav");
    // Items are matched by name, so this finds the stored fav although other is a different
    // object, and the result is 0 instead of 1.
    EXPECT_EQ(folder->DetachItem(&other), 0);
    history.AttachItem(favorite);
    EXPECT_EQ(history.DetachItem(&other), 0);
    // The call before took the namesake out of the history, so nothing matches any more and the
    // result is -1.
    EXPECT_EQ(history.DetachItem(&other), -1);
    history.AttachItem(nullptr);

    // Detached and never put back: the caller holds the last reference.
    XMLFavorite* loose = history.AddFavorite("loose", 1, "1", 1);
    EXPECT_EQ(history.DetachItem(loose), 1);
    // No top-level item is called fav now, so there is no place to insert after. The failed insert
    // takes no reference, which is why the Release below reaches 0.
    EXPECT_EQ(history.InsertItemAfter(loose, &other), -1);
    EXPECT_EQ(loose->Release(), 0);
    // Neither list holds favorite at this point, so this gives back the test's own reference. The
    // pointer must not be used afterwards.
    favorite->Release();
}

TEST(XMLHistory, AddFolderFirstAndRemove)
{
    XMLHistory history;
    history.AddFolderFirst("day 1");
    // The newer folder goes in front, so day 2 is listed before day 1.
    history.AddFolderFirst("day 2");
    EXPECT_EQ(Names(history), (std::vector<std::string>{"day 2", "day 1"}));
    EXPECT_EQ(history.FindItem("day 2")->xmltype, 1);
    EXPECT_EQ(history.RemoveItem("day 1"), 0);
    EXPECT_EQ(history.RemoveItem("day 1"), -1);
    EXPECT_EQ(history.AddFolderFirst(nullptr), nullptr);
    EXPECT_EQ(history.AddFavorite(nullptr, 1, "1", 1), nullptr);
    // 70 characters are cut to 63 when stored, and a lookup with the uncut name must still find
    // the folder.
    std::string longName(70, 'x');
    history.AddFolder(longName.c_str(), 1);
    EXPECT_TRUE(history.ItemExists(longName.c_str()));
    EXPECT_EQ(std::string(history.FindItem(longName.c_str())->name), std::string(63, 'x'));
    history.Clear();
    EXPECT_EQ(history.FirstItem(), nullptr);
}

}  // namespace
