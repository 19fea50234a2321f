#include "devices/DeviceTreeSearch.h"
#include "devices/tests/OrgTreeFixture.h"

namespace {

// What a change of the organisation may make of the search site.
struct SiteChange {
    const char* camera1 = "Camera 1";  // renamed
    bool cam2 = true;                  // removed when false
    bool gate = false;                 // a recorder added
    bool archive = false;              // a storage server added, with its channel
};

void SearchSiteAfter(CFLOrganization* root, const SiteChange& change)
{
    CFLDepartment* site = Department(1, "Site");
    site->AddDevice(0, Device("10", "IPC", change.camera1, {}, 0));
    if (change.cam2)
        site->AddDevice(0, Device("20", "IPC", "CAM-2", {}, 0));
    site->AddDevice(0, Device("30", "DVR", "Yard recorder", {0}, 300));  // its channel: "Yard recorder-0"
    if (change.gate)
        site->AddDevice(0, Device("50", "DVR", "Gate recorder", {0, 1}, 500));
    if (change.archive)
        site->AddServer(0, Server("S1", "Archive", {0}));
    root->AddDepartment(0, site);
    CFLDepartment* second = Department(3, "Annex");
    second->AddDevice(0, Device("40", "IPC", "Annex cam", {}, 0));
    root->AddDepartment(0, second);
}

void SearchSite(CFLOrganization* root)
{
    SearchSiteAfter(root, {});
}

class DeviceTreeSearchTest : public OrgTreeFixture {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        library.fill = SearchSite;
        library.online = {{"10", 1}, {"20", 1}, {"30", 1}, {"40", 1}, {"50", 1}, {"S1", 1}};
        Fill();
        search.RebuildIndex(tree);
    }

    std::wstring Next(const wchar_t* text)
    {
        HTREEITEM item = search.FindNext(text);
        return item != nullptr ? tree.TreeText(item) : L"(none)";
    }

    // The department, device and channel items, walked down the tree as it stands.
    std::vector<HTREEITEM> NamedItemsOfTheTree(HTREEITEM parent = nullptr)
    {
        std::vector<HTREEITEM> items;
        for (HTREEITEM item = tree.TreeFirstChild(parent); item != nullptr; item = tree.TreeNextSibling(item)) {
            const int type = tree.TreeNode(item)->GetNodeType();
            if (type == FL_NODE_DEPARTMENT || type == FL_NODE_DEVICE || type == FL_NODE_CHANNEL)
                items.push_back(item);
            const std::vector<HTREEITEM> below = NamedItemsOfTheTree(item);
            items.insert(items.end(), below.begin(), below.end());
        }
        return items;
    }

    std::vector<std::wstring> IndexedTexts()
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM item : search.IndexedItems())
            texts.push_back(tree.TreeText(item));
        return texts;
    }

    CDeviceTreeSearch search;
};

TEST_F(DeviceTreeSearchTest, IndexHoldsDepartmentsDevicesAndChannelsOfEveryTopLevelItem)
{
    EXPECT_EQ(IndexedTexts(), (std::vector<std::wstring>{L"Site", L"CAM-2", L"Camera 1", L"Yard recorder",
                                                         L"Yard recorder-0", L"Annex", L"Annex cam"}));
}

// Each change refills the tree, reusing its items, while an index of the tree before exists and
// another of it is being taken: the index taken afresh holds what the tree shows now, in its
// order, and a search finds that.
TEST_F(DeviceTreeSearchTest, IndexTakenAfterAChangeHoldsWhatTheTreeShowsNow)
{
    const struct {
        const char* change;
        SiteChange site;
        const wchar_t* text;
        const wchar_t* found;  // the first match, "(none)" when nothing matches
        const wchar_t* gone;   // a text of the tree before that no longer matches
    } cases[] = {
        {"device renamed", {.camera1 = "Front door"}, L"front", L"Front door", L"camera 1"},
        {"device removed", {.cam2 = false}, L"cam", L"Camera 1", L"cam-2"},
        {"recorder added before another", {.gate = true}, L"recorder-", L"Gate recorder-0", L"nothing like it"},
        {"server added with its channel", {.archive = true}, L"archive", L"Archive/0", L"nothing like it"},
        {"all at once",
         {.camera1 = "Front door", .cam2 = false, .gate = true, .archive = true},
         L"r-1",
         L"Gate recorder-1",
         L"cam-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_EQ(Next(L"cam"), L"CAM-2");  // an index of the site as it was, a search under way
        search.BeginIndex(tree);            // and another being taken while the change comes
        library.fill = [&c](CFLOrganization* root) { SearchSiteAfter(root, c.site); };
        Fill(false);
        search.BeginIndex(tree);
        EXPECT_EQ(Next(c.text), c.found);  // the first search waits for the index
        EXPECT_EQ(search.IndexedItems(), NamedItemsOfTheTree());
        EXPECT_EQ(Next(c.gone), L"(none)");

        library.fill = SearchSite;
        Fill();
        search.RebuildIndex(tree);
        EXPECT_EQ(search.IndexedItems(), NamedItemsOfTheTree());
    }
}

// The first fill into an empty tree takes the record's room at once from what it counts; at a site
// of some hundreds of devices whose names fill their fields, the index still holds every named item
// in the tree's order with its whole name, and finds the last one placed.
TEST_F(DeviceTreeSearchTest, FirstFillOfHundredsOfDevicesIndexesEveryNamedItem)
{
    library.fill = [](CFLOrganization* root) {
        for (int d = 1; d <= 3; ++d) {
            CFLDepartment* department = Department(d, ("Department " + std::to_string(d)).c_str());
            for (int n = 0; n < 120; ++n) {
                // 29 bytes, and its channels' names 31: as long as their fields take.
                const std::string name = "Rec " + std::to_string(d * 1000 + n) + " east hall, row seven";
                department->AddDevice(0, Device(std::to_string(d * 1000 + n).c_str(), "DVR", name.c_str(), {0, 1, 2, 3},
                                                (d * 1000 + n) * 10));
            }
            root->AddDepartment(0, department);
        }
    };
    for (int d = 1; d <= 3; ++d)
        for (int n = 0; n < 120; ++n)
            library.online[std::to_string(d * 1000 + n)] = 1;  // their channels can be opened
    for (HTREEITEM top = tree.TreeFirstChild(nullptr); top != nullptr; top = tree.TreeFirstChild(nullptr))
        tree.TreeDelete(top);
    Fill();
    search.RebuildIndex(tree);

    std::vector<std::wstring> shown;  // every department, device and channel, in the tree's order
    for (int d = 1; d <= 3; ++d) {
        shown.push_back(L"Department " + std::to_wstring(d));
        for (int n = 0; n < 120; ++n) {
            const std::wstring name = L"Rec " + std::to_wstring(d * 1000 + n) + L" east hall, row seven";
            shown.push_back(name);
            for (int channel = 0; channel < 4; ++channel)
                shown.push_back(name + L"-" + std::to_wstring(channel));
        }
    }
    EXPECT_EQ(search.IndexedItems(), NamedItemsOfTheTree());
    EXPECT_EQ(IndexedTexts(), shown);
    EXPECT_EQ(Next(L"rec 3119 east hall, row seven-3"), L"Rec 3119 east hall, row seven-3");
    EXPECT_EQ(Next(L"department 2"), L"Department 2");
    EXPECT_EQ(Next(L"2064 east"), L"Rec 2064 east hall, row seven");
}

TEST_F(DeviceTreeSearchTest, EachSearchJumpsToTheNextMatchAndWraps)
{
    EXPECT_EQ(Next(L"cam"), L"CAM-2");
    EXPECT_EQ(Next(L"Cam"), L"Camera 1");  // only the case changed: the same search goes on
    EXPECT_EQ(Next(L"CAM"), L"Annex cam");
    EXPECT_EQ(Next(L"cam"), L"CAM-2");

    EXPECT_EQ(Next(L"yard recorder-"), L"Yard recorder-0");
    EXPECT_EQ(Next(L"yard recorder-"), L"Yard recorder-0");  // a single match is found again
    EXPECT_EQ(Next(L"nothing like it"), L"(none)");
    EXPECT_EQ(Next(L""), L"(none)");
}

// Names beyond ASCII, and one with a byte that is no UTF-8, which the tree shows as U+FFFD.
TEST_F(DeviceTreeSearchTest, TextsMatchNamesCharacterByCharacter)
{
    library.fill = [](CFLOrganization* root) {
        SearchSite(root);
        CFLDepartment* more = Department(4, "Lobby");
        more->AddDevice(0, Device("60", "IPC",
                                  "Caf\xc3\xa9 \xc3\x91"
                                  "and\xc3\xba",
                                  {}, 0));
        more->AddDevice(0, Device("70", "IPC", "Bad\xff name", {}, 0));
        root->AddDepartment(0, more);
    };
    library.online["60"] = library.online["70"] = 1;
    Fill();
    search.RebuildIndex(tree);
    const struct {
        const wchar_t* text;
        const wchar_t* found;
    } cases[] = {
        {L"f\u00e9 \u00d1AND\u00fa", L"Caf\u00e9 \u00d1and\u00fa"},
        {L"\u00e9", L"Caf\u00e9 \u00d1and\u00fa"},
        {L"\u00c3", L"(none)"},  // a character whose code is the first byte of another's
        {L"\ufffd n", L"Bad\ufffd name"},
        {L"\xd800", L"(none)"},  // no name holds a lone surrogate, though U+FFFD stands for it in UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(Next(c.text), c.found);
    }
}

TEST_F(DeviceTreeSearchTest, ChannelsOfOfflineDevicesNeverMatch)
{
    library.online["30"] = 0;
    EXPECT_EQ(Next(L"yard"), L"Yard recorder");
    EXPECT_EQ(Next(L"yard"), L"Yard recorder");
}

// A tree that places channels when their device first opens: a search finds a channel of a device
// nobody opened, in the tree's order among the other matches, with the channel's own item placed
// for it; channels of an off-line device still never match, and a device no search reached stays
// without children.
TEST_F(DeviceTreeSearchTest, FindsChannelsOfDevicesNeverOpened)
{
    library.fill = [](CFLOrganization* root) {
        SearchSite(root);
        CFLDepartment* more = Department(4, "Lobby");
        more->AddDevice(0, Device("60", "DVR", "Hall recorder", {0, 1}, 600));
        more->AddDevice(0, Device("70", "DVR", "Dark recorder", {0}, 700));
        more->AddDevice(0, Device("80", "DVR", "Stair recorder", {0}, 800));
        root->AddDepartment(0, more);
    };
    library.online["60"] = library.online["80"] = 1;
    FakeOrgTree later;
    later.takesChildrenLater = true;
    const OrgTreeFillOptions options{
        .tree = &later, .purpose = ORG_TREE_PURPOSE_LIVE, .kinds = 4, .streamMask = 5, .deviceChildrenLater = true};
    cache.Rebuild();
    FillOrganizationTree(options);
    CDeviceTreeSearch lazy;
    lazy.PlaceLaterWith([&](HTREEITEM device) { PlaceDeviceChildren(options, device); });
    lazy.RebuildIndex(later);
    auto next = [&](const wchar_t* text) {
        HTREEITEM item = lazy.FindNext(text);
        return item != nullptr ? later.TreeText(item) : L"(none)";
    };
    ASSERT_EQ(later.TreeFirstChild(later.Find({L"Lobby", L"Hall recorder"})), nullptr);

    EXPECT_EQ(next(L"recorder-"), L"Yard recorder-0");
    EXPECT_EQ(next(L"recorder-"), L"Hall recorder-0");
    HTREEITEM found = lazy.FindNext(L"recorder-");
    EXPECT_EQ(found, later.Find({L"Lobby", L"Hall recorder", L"Hall recorder-1"}));
    EXPECT_EQ(later.TreeNode(found)->GetNodeType(), FL_NODE_CHANNEL);
    EXPECT_EQ(next(L"recorder-"), L"Stair recorder-0");
    EXPECT_EQ(next(L"recorder-"), L"Yard recorder-0");
    EXPECT_EQ(next(L"dark recorder-"), L"(none)");
    EXPECT_EQ(later.TreeFirstChild(later.Find({L"Lobby", L"Dark recorder"})), nullptr);
}

// The search site with a department whose sub-department comes before its members, an off-line
// recorder and a storage server among them.
void SiteWithLobby(CFLOrganization* root, const char* gateName = "Gate recorder")
{
    SearchSite(root);
    CFLDepartment* lobby = Department(4, "Lobby");
    CFLDepartment* hall = Department(6, "Hall");
    hall->AddDevice(0, Device("90", "DVR", "Hall recorder", {0, 1}, 900));
    lobby->AddDepartment(0, hall);
    lobby->AddDevice(0, Device("60", "DVR", gateName, {0, 1}, 600));
    lobby->AddDevice(0, Device("70", "DVR", "Dark recorder", {0}, 700));
    lobby->AddServer(0, Server("S1", "Archive", {0, 1}));
    root->AddDepartment(0, lobby);
}

// A live tree as the device tree panel fills it: channels placed when their device is expanded
// and, with membersLater, departments' members when the tree reaches them; its search completes
// the record and places what it finds.
struct SearchedLiveTree {
    explicit SearchedLiveTree(bool membersLater)
    {
        tree.takesChildrenLater = true;
        tree.takesRowsLater = membersLater;
        options = {.tree = &tree,
                   .purpose = ORG_TREE_PURPOSE_LIVE,
                   .kinds = 4,
                   .streamMask = 5,
                   .showDepartment2 = 1,
                   .deviceChildrenLater = true,
                   .membersLater = membersLater};
        search.CompleteWith([this] { return OrgTreeRecordWithMembers(options); });
        search.PlaceLaterWith([this](HTREEITEM item) {
            PlaceDepartmentMembers(options, item);
            PlaceDeviceChildren(options, item);
        });
    }
    void Fill()
    {
        tree.ItemMaps().Clear();
        FillOrganizationTree(options);
    }
    // The found item's texts from the top level down.
    std::wstring Next(const wchar_t* text)
    {
        std::wstring path;
        for (HTREEITEM item = search.FindNext(text); item != nullptr; item = tree.TreeParent(item))
            path = tree.TreeText(item) + (path.empty() ? L"" : L" > ") + path;
        return path.empty() ? L"(none)" : path;
    }

    FakeOrgTree tree;
    OrgTreeFillOptions options;
    CDeviceTreeSearch search;
};

// Members a tree has not placed yet are found as a tree placing them at once finds them: in the
// tree's order among the rest, each press the next, wrapping, with their own items placed for
// them; devices' channels included, an off-line device's never. A department without a match
// keeps its members to come.
TEST_F(DeviceTreeSearchTest, MembersNotPlacedYetAreFoundAsIfPlacedAtOnce)
{
    library.fill = [](CFLOrganization* root) { SiteWithLobby(root); };
    library.online["60"] = library.online["90"] = 1;
    cache.Rebuild();
    SearchedLiveTree atOnce(false);
    SearchedLiveTree later(true);
    atOnce.Fill();
    later.Fill();
    atOnce.search.RebuildIndex(atOnce.tree);
    later.search.BeginIndex(later.tree);
    ASSERT_TRUE(later.search.IndexOwed());
    ASSERT_EQ(later.tree.rowsLater.size(), 4u);  // Site, Annex, Hall and Lobby wait for their members
    ASSERT_EQ(later.tree.ItemMaps().devices.Find("60"), nullptr);

    EXPECT_EQ(later.Next(L"camera"), L"Site > Camera 1");
    EXPECT_EQ(later.tree.rowsLater.size(), 3u) << "only the department of the match is placed";
    const wchar_t* texts[] = {L"recorder-", L"recorder", L"archive/", L"cam", L"hall", L"r-1", L"dark recorder-"};
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        for (int press = 0; press < 7; ++press)
            EXPECT_EQ(later.Next(text), atOnce.Next(text)) << "press " << press;
    }
    EXPECT_EQ(later.Next(L"gate recorder-1"), L"Lobby > Gate recorder > Gate recorder-1");
    EXPECT_EQ(later.tree.TreeNode(later.search.FindNext(L"archive/1"))->GetNodeType(), FL_NODE_CHANNEL);
}

// The organisation rebuilt while the index is owed, or being taken: the next search lists the
// members of the tree refilled since, never the nodes of the organisation before.
TEST_F(DeviceTreeSearchTest, IndexOwedOrUnderWayWhenTheOrganisationChangesListsTheNewMembers)
{
    const struct {
        const char* when;
        bool takenBeforeTheChange;  // the owed record completed, its index on the worker
        bool begunAfterTheChange;   // the refill followed by another BeginIndex, as the panel does
    } cases[] = {
        {"owed, refilled", false, false},
        {"owed, refilled and begun again", false, true},
        {"under way, refilled and begun again", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        library.fill = [](CFLOrganization* root) { SiteWithLobby(root); };
        library.online["60"] = library.online["90"] = 1;
        cache.Rebuild();
        SearchedLiveTree later(true);
        later.Fill();
        later.search.BeginIndex(later.tree);
        if (c.takenBeforeTheChange)
            later.search.TakeOwedIndex();

        library.fill = [](CFLOrganization* root) { SiteWithLobby(root, "New recorder"); };
        cache.Rebuild();
        later.Fill();
        if (c.begunAfterTheChange)
            later.search.BeginIndex(later.tree);
        EXPECT_EQ(later.Next(L"new recorder-"), L"Lobby > New recorder > New recorder-0");
        EXPECT_EQ(later.Next(L"new recorder-"), L"Lobby > New recorder > New recorder-1");
        EXPECT_EQ(later.Next(L"gate"), L"(none)");
    }
}

TEST(DeviceTreeSearchHistory, KeepsTheLastTenDistinctTexts)
{
    CDeviceTreeSearch search;
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(search.RememberText(L"text " + std::to_wstring(i)));
    EXPECT_FALSE(search.RememberText(L"text 4"));
    EXPECT_EQ(search.History().size(), 10u);
    EXPECT_TRUE(search.RememberText(L"text 11"));
    EXPECT_EQ(search.History().size(), 10u);
    EXPECT_EQ(search.History().front(), L"text 2");
    EXPECT_EQ(search.History().back(), L"text 11");
    EXPECT_TRUE(search.RememberText(L"Text 2"));  // texts are compared exactly
}

}  // namespace
