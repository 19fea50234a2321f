/*
 * Drives the favourites page, the history page and the folder chooser with simulated mouse and
 * keyboard input, then compares the tree, the document behind it and the files on disk. The
 * fixture builds a small site, sets a virtual clock and gives each test a folder of its own; Load
 * then reads both documents from there and shows the favourites. The chooser tests build on the
 * same fixture and also answer the message boxes that open. Tests change the fake library and view
 * directly to set online states, panes and streams.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>

#include "automation/ControlAutomation.h"
#include "devices/tests/OrgTreeFixture.h"
#include "devices/tests/PanelHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "win/Time.h"

namespace {

namespace fs = std::filesystem;

// Head Office has six channels in all: one for each Lobby camera and four of the DVR. Warehouse
// has three, of which the Yard Camera's is off line once SetUp has set the states. The opening
// test counts on these numbers and on the Lobby coming before the DVR.
void FavoritesSite(CFLOrganization* root)
{
    CFLDepartment* head = Department(1, "Head Office");
    CFLDepartment* lobby = Department(4, "Lobby");
    lobby->AddDevice(0, Device("1001", "IPC", "Lobby Entrance", {0}, 101));
    lobby->AddDevice(0, Device("1002", "IPC", "Reception Desk", {0}, 102));
    head->AddDepartment(0, lobby);
    head->AddDevice(0, Device("1003", "DVR", "Car Park DVR", {0, 1, 2, 3}, 110));
    root->AddDepartment(0, head);
    CFLDepartment* warehouse = Department(5, "Warehouse");
    warehouse->AddDevice(0, Device("2001", "NVR", "Dock NVR", {0, 1}, 200));
    warehouse->AddDevice(0, Device("2002", "IPC", "Yard Camera", {0}, 210));
    root->AddDepartment(0, warehouse);
}

// Binary mode keeps the bytes as they are for an exact comparison. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FavoritePagesTest : public OrgTreeFixture, public PanelHost {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        SYSTEMTIME start{};
        start.wYear = 2026;
        start.wMonth = 3;
        start.wDay = 14;
        start.wHour = 23;
        start.wMinute = 50;
        // The clock starts at 23:50, ten minutes before midnight, so that a test reaches the next
        // day by a short advance.
        PlatformClock::SetVirtual(start, 1000);
        // Site and states have to be in the library before the rebuild. Device 2002 is the one
        // that is off line.
        library.fill = FavoritesSite;
        library.online = {{"1001", 1}, {"1002", 1}, {"1003", 1}, {"2001", 1}, {"2002", 0}};
        cache.Rebuild();
        // Process id and test name keep parallel runs apart. The removal below clears what an
        // earlier run with the same id may have left.
        folder = fs::temp_directory_path() / ("favourites-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(CreatePanel());
        // The panel is created after the cache was rebuilt, so it is told of the device list here;
        // the pump then handles what that message posted.
        panel.SendMessage(WM_DEVICE_LIST_CHANGED);
        ui.Pump();
    }

    void TearDown() override
    {
        // The panel goes first, because its pages write their files as they go: they still need
        // the folder, which is removed last, and the virtual clock.
        if (panel.GetSafeHwnd() != nullptr)
            panel.DestroyWindow();
        PlatformClock::SetReal();
        OrgTreeFixture::TearDown();
        fs::remove_all(folder);
    }

    CString Folder() const { return CString(folder.wstring().c_str()); }
    // Reads admin_10.0.0.5.xml for each page. It may be called again in a test to take in a file
    // written meanwhile, as the dragging test does.
    void Load()
    {
        Favorites().LoadFavorites(Folder(), L"admin", L"10.0.0.5");
        History().LoadHistory(Folder(), L"admin", L"10.0.0.5");
        panel.ShowTabPage(1);
        ui.Pump();
    }
    CUserFavoriteDlg& Favorites() { return panel.FavoritePage(); }
    CUserHistoryDlg& History() { return panel.HistoryPage(); }
    HWND FavoriteTree() { return Favorites().Tree().GetSafeHwnd(); }
    HWND HistoryTree() { return History().Tree().GetSafeHwnd(); }
    HWND FavoriteButton(UINT id) { return ::GetDlgItem(Favorites().GetSafeHwnd(), static_cast<int>(id)); }

    // Gives the labels of the direct children only, in the order shown, so a comparison checks the
    // order as well.
    std::vector<std::wstring> Children(CTreeCtrl& tree, HTREEITEM parent)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child))
            texts.push_back(tree.GetItemText(child).GetString());
        return texts;
    }
    int Image(CTreeCtrl& tree, HTREEITEM item)
    {
        int image = -1, selected = -1;
        tree.GetItemImage(item, image, selected);
        return image;
    }
    POINT RowCentre(CTreeCtrl& tree, HTREEITEM item)
    {
        // The row has to be scrolled into view first, as a hidden item has no rectangle. That
        // scrolling can make a point taken earlier for another row stale. The result is in screen
        // coordinates, measured on the label alone.
        tree.EnsureVisible(item);
        CRect row;
        tree.GetItemRect(item, &row, TRUE);
        POINT point{row.CenterPoint().x, row.CenterPoint().y};
        ClientToScreen(tree.GetSafeHwnd(), &point);
        return point;
    }
    void Drag(CTreeCtrl& tree, HTREEITEM from, POINT to)
    {
        // Puts a second of virtual time between this press and an earlier click, so that the two
        // are not close together.
        PlatformClock::Advance(1000);
        ui.Drag(RowCentre(tree, from), to, 4);
        ui.Pump();
    }
    CFLXmlNode* DeviceNode(const char* id) { return cache.FindDevice(id); }
    CFLXmlNode* ChannelNode(const char* id, int number) { return cache.FindDeviceChannel(cache.FindDevice(id), number); }

    fs::path folder;
};

TEST_F(FavoritePagesTest, NewFoldersTakeTheNextFreeNumberAndThePageIsDrawn)
{
    Load();
    panel.ShowTabPage(1);
    CMyTreeCtrl& tree = Favorites().Tree();
    for (int i = 0; i < 3; ++i)
        vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    // The first folder takes the plain name and the later ones count from 1.
    EXPECT_EQ(Children(tree, Favorites().RootItem()),
              (std::vector<std::wstring>{L"NewFolder", L"NewFolder1", L"NewFolder2"}));

    // Selecting a folder makes the next one inside it; a favourite sends it to its own folder.
    HTREEITEM first = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"NewFolder"});
    ASSERT_TRUE(vela::automation::SelectTreeItem(ui, FavoriteTree(), first));
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    auto* inner = static_cast<XMLDirectory*>(Favorites().Document().FindItem("NewFolder"));
    ASSERT_NE(inner, nullptr);
    // Names need to be free only within their own folder, so the numbering starts again inside the
    // selected one.
    EXPECT_TRUE(inner->ItemExists("NewFolder"));
    Favorites().AddToFavorites(DeviceNode("1001"), inner, L"");
    vela::automation::SelectTreeItem(ui, FavoriteTree(),
                                     vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"NewFolder", L"Lobby Entrance"}));
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    // With a favourite selected, the new folder goes beside it in the folder that holds it.
    // "NewFolder" is taken there, so it becomes "NewFolder1".
    EXPECT_TRUE(inner->ItemExists("NewFolder1"));
    // A null folder means the top level, and an empty name leaves the node its own.
    Favorites().AddToFavorites(DeviceNode("2002"), nullptr, L"");
    Favorites().AddToFavorites(ChannelNode("1003", 2), nullptr, L"Gate");

    ui.Pump();
    EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), ScreenshotPath("VELA_FAVORITE_PAGE_SCREENSHOT", "favorite_page.png")));
}

TEST_F(FavoritePagesTest, AddingReplacesSameNamedFavouritesInPlaceButNeverAFolder)
{
    Load();
    CUserFavoriteDlg& page = Favorites();
    CMyTreeCtrl& tree = page.Tree();
    ASSERT_EQ(page.AddToFavorites(DeviceNode("1003"), nullptr, L""), 0);
    const std::vector<std::wstring> channels{L"Car Park DVR-0", L"Car Park DVR-1", L"Car Park DVR-2", L"Car Park DVR-3"};
    // A recorder is not saved as one entry: its four channels become four favourites.
    EXPECT_EQ(Children(tree, page.RootItem()), channels);
    HTREEITEM second = tree.GetNextSiblingItem(tree.GetChildItem(page.RootItem()));
    page.AddToFavorites(DeviceNode("1003"), nullptr, L"");
    EXPECT_EQ(Children(tree, page.RootItem()), channels);
    // Comparing handles and not labels shows that the item was kept, where a delete and a new
    // insert would give the same texts.
    EXPECT_EQ(tree.GetNextSiblingItem(tree.GetChildItem(page.RootItem())), second) << "replaced in place";
    // The map holds one entry for each item below the root, so adding the same four channels twice
    // still counts 4.
    EXPECT_EQ(page.MapSize(), 4u);

    // A channel saved under a folder's name leaves the folder as it was.
    page.Document().AddFolder("Gate", 1);
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    XMLDirectory* made = static_cast<XMLDirectory*>(page.Document().FindItem("NewFolder"));
    ASSERT_NE(made, nullptr);
    // The name is changed in the document only; the tree still shows "NewFolder". The clash below
    // is thus with the name the document holds.
    CopyFixedText(made->name, "Gate Folder");
    page.AddToFavorites(ChannelNode("1003", 1), nullptr, L"Gate Folder");
    EXPECT_FALSE(page.Document().FindItem("Gate Folder")->IsFavorite());

    // Off-line devices show their crossed-out icon; on line again, their own.
    page.AddToFavorites(DeviceNode("2002"), nullptr, L"");
    HTREEITEM yard = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Yard Camera"});
    EXPECT_EQ(Image(tree, yard), 7);
    library.online["2002"] = 1;
    // The update gets nothing but the id, so the new state has to be in the library before the
    // call.
    page.UpdateOnlineIcons("2002");
    EXPECT_EQ(Image(tree, yard), 4);
}

TEST_F(FavoritePagesTest, DeletingAFolderForgetsItsWholeSubtree)
{
    Load();
    CUserFavoriteDlg& page = Favorites();
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    auto* folderItem = static_cast<XMLDirectory*>(page.Document().FindItem("NewFolder"));
    page.AddToFavorites(DeviceNode("1003"), folderItem, L"");
    page.AddToFavorites(DeviceNode("1001"), nullptr, L"");
    // Six entries: the folder itself, the DVR's four channels inside it and the one camera at the
    // top level.
    EXPECT_EQ(page.MapSize(), 6u);
    vela::automation::SelectTreeItem(ui, FavoriteTree(), page.ItemOf(folderItem));
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_DELETE));
    // Deleting the folder takes five entries away, itself and its four channels. An entry left
    // behind would still refer to an item that is gone.
    EXPECT_EQ(page.MapSize(), 1u);
    EXPECT_EQ(page.Document().FindItem("NewFolder"), nullptr);
    EXPECT_EQ(Children(page.Tree(), page.RootItem()), (std::vector<std::wstring>{L"Lobby Entrance"}));

    // The root stays.
    vela::automation::SelectTreeItem(ui, FavoriteTree(), page.RootItem());
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_DELETE));
    EXPECT_NE(page.Tree().GetRootItem(), nullptr);
}

TEST_F(FavoritePagesTest, DraggingMovesItemsButNeverIntoThemselvesOrOntoANameClash)
{
    Load();
    {
        // The starting tree is written with the document class itself, to the path the page reads,
        // and the second Load takes it in. At the top level stand Outer and then the camera;
        // Inner, within Outer, holds "Spare".
        XMLHistory seed;
        XMLDirectory* outer = seed.AddFolder("Outer", 1);
        XMLDirectory* inner = outer->AddFolder("Inner", 1);
        seed.AddFavorite("Lobby Entrance", FAV_CAMERA, "1001", 0);
        inner->AddFavorite("Spare", FAV_CAMERA, "1002", 0);
        fs::create_directories(folder / "Favorite");
        ASSERT_EQ(seed.SaveFile((folder / "Favorite" / "admin_10.0.0.5.xml").c_str()), 0);
    }
    Load();
    panel.ShowTabPage(1);
    CUserFavoriteDlg& page = Favorites();
    CMyTreeCtrl& tree = page.Tree();
    // Items are looked up one level at a time, since FindItem does not search inside folders. The
    // checks further down rely on that when they expect null for a camera that has moved into
    // Inner.
    auto* inner = static_cast<XMLDirectory*>(
        static_cast<XMLDirectory*>(page.Document().FindItem("Outer"))->FindItem("Inner"));
    ASSERT_NE(inner, nullptr);

    HTREEITEM outerItem = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Outer"});
    HTREEITEM innerItem = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Outer", L"Inner"});
    ASSERT_NE(innerItem, nullptr);
    Drag(tree, outerItem, RowCentre(tree, innerItem));
    // Outer was dropped on its own descendant. Taking the move would cut both off from the root,
    // so the tree must stand as before.
    EXPECT_EQ(Children(tree, page.RootItem()), (std::vector<std::wstring>{L"Outer", L"Lobby Entrance"}));
    // A refused drop has to end the drag as fully as an accepted one: mouse capture released and
    // drag image gone.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);

    // The camera moves into the inner folder, behind what it holds.
    HTREEITEM camera = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Lobby Entrance"});
    Drag(tree, camera, RowCentre(tree, vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Outer", L"Inner"})));
    EXPECT_EQ(Children(tree, vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Outer", L"Inner"})),
              (std::vector<std::wstring>{L"Spare", L"Lobby Entrance"}));
    ASSERT_NE(inner->FindItem("Lobby Entrance"), nullptr);
    // The document must follow the tree, and the parent pointer with it, because later moves and
    // the saved file go by the document.
    EXPECT_EQ(inner->FindItem("Lobby Entrance")->parent, inner);
    EXPECT_EQ(page.Document().FindItem("Lobby Entrance"), nullptr);

    // Back out to the top level through the left band.
    HTREEITEM moved = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Outer", L"Inner", L"Lobby Entrance"});
    POINT left = RowCentre(tree, moved);
    CRect pageRect;
    page.GetWindowRect(&pageRect);
    // The drop point keeps the row's height but lies 5 pixels inside the page's left edge, which
    // the page takes as the top level whatever row is beside it.
    left.x = pageRect.left + 5;
    Drag(tree, moved, left);
    EXPECT_EQ(Children(tree, page.RootItem()), (std::vector<std::wstring>{L"Outer", L"Lobby Entrance"}));
    // Items at the top level have a null parent, not a pointer to the document.
    EXPECT_EQ(page.Document().FindItem("Lobby Entrance")->parent, nullptr);

    // A favourite named like one already in the target folder stays where it is.
    page.AddToFavorites(DeviceNode("1002"), nullptr, L"Spare");
    // A device node goes in under its own name and not the one passed, so the entry is found as
    // "Reception Desk". The name clash therefore has to be made by hand, in the document and in
    // the tree label alike.
    HTREEITEM twin = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Reception Desk"});
    ASSERT_NE(twin, nullptr);
    CopyFixedText(page.Document().FindItem("Reception Desk")->name, "Spare");
    tree.SetItemText(twin, L"Spare");
    Drag(tree, twin, RowCentre(tree, vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Outer", L"Inner"})));
    EXPECT_EQ(Children(tree, page.RootItem()), (std::vector<std::wstring>{L"Outer", L"Lobby Entrance", L"Spare"}));
    // Inner still holds just its own "Spare", so the refused move left no copy behind.
    EXPECT_EQ(inner->Items().Size(), 1u);
}

TEST_F(FavoritePagesTest, OpeningFillsTheFreePanesAndRecordsOnlyCompleteOpenings)
{
    Load();
    CUserFavoriteDlg& page = Favorites();
    XMLHistory& document = page.Document();
    struct Case {
        const char* name;
        int favtype;
        const char* id;
        int chlnum;
        std::vector<std::string> opened;
        // The entries expected under today once the case has run. They add up from case to case,
        // since all cases share one history.
        std::vector<std::wstring> history;
    } cases[] = {
        // Six channels below "Head Office", four panes: the first four fill them.
        {"Head", FAV_DEPARTMENT, "1", 0, {"1001/0", "1002/0", "1003/0", "1003/1"}, {L"Head Office"}},
        {"Dock", FAV_DEPARTMENT, "5", 0, {"2001/0", "2001/1"}, {L"Head Office", L"Warehouse"}},
        // Off line or unknown: nothing opens and nothing is recorded.
        {"Yard", FAV_CAMERA, "2002", 0, {}, {L"Head Office", L"Warehouse"}},
        {"Gone", FAV_CHANNEL, "9999", 0, {}, {L"Head Office", L"Warehouse"}},
        {"Gate", FAV_CHANNEL, "1003", 2, {"1003/2"}, {L"Head Office", L"Warehouse", L"Car Park DVR-2"}},
    };
    for (const Case& c : cases) {
        view.opened.clear();
        // Each case starts at the first pane with an empty record, as opening moves the selection
        // on.
        view.selected = 0;
        // The favourite goes into the document alone and has no tree item; opening works from the
        // document entry.
        XMLFavorite* favourite = document.AddFavorite(c.name, c.favtype, c.id, c.chlnum);
        page.OpenFavorite(favourite);
        EXPECT_EQ(view.opened, c.opened) << c.name;
        HTREEITEM today = History().Tree().GetChildItem(History().RootItem());
        // The history shows the name of the node opened and not of the favourite: "Head" is
        // recorded as "Head Office" and "Gate" as "Car Park DVR-2". Until something is recorded
        // there is no day item, hence the test for null.
        EXPECT_EQ(today != nullptr ? Children(History().Tree(), today) : std::vector<std::wstring>{}, c.history)
            << c.name;
    }
}

TEST_F(FavoritePagesTest, DoubleClickAndDropOnAPaneOpenAFavourite)
{
    Load();
    panel.ShowTabPage(1);
    CUserFavoriteDlg& page = Favorites();
    page.AddToFavorites(ChannelNode("1003", 3), nullptr, L"Gate");
    HTREEITEM gate = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"Gate"});
    ASSERT_NE(gate, nullptr);
    ui.DoubleClick(RowCentre(page.Tree(), gate));
    ui.Pump();
    EXPECT_EQ(view.opened, (std::vector<std::string>{"1003/3"}));

    view.opened.clear();
    // Screen positions from x = 300 on count as pane 2, and -1 means no pane. The drop at x = 350
    // therefore lands on pane 2, and the selection ends at 3.
    view.paneAt = [](POINT screen) { return screen.x >= 300 ? 2 : -1; };
    Drag(page.Tree(), gate, POINT{350, RowCentre(page.Tree(), gate).y});
    EXPECT_EQ(view.opened, (std::vector<std::string>{"1003/3"}));
    EXPECT_EQ(view.selected, 3) << "the pane dropped on, then the one after it";
}

TEST_F(FavoritePagesTest, RenameRefusesClashesAndNamesTooLongForTheFile)
{
    Load();
    CUserFavoriteDlg& page = Favorites();
    for (int i = 0; i < 2; ++i)
        vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    HTREEITEM second = vela::automation::FindTreeItem(FavoriteTree(), {L"Favorite", L"NewFolder1"});
    ui.AnswerMessageBoxes(IDOK);
    const struct {
        std::wstring typed;
        std::wstring label;
        std::wstring prompt;
    } cases[] = {
        {L"NewFolder", L"NewFolder1", L"The same name is exist!"},
        {std::wstring(64, L'x'), L"NewFolder1", L"The length of name must between 1 - 63!"},
        // 63 bytes are taken; 22 three-byte characters are 66 and refused.
        {std::wstring(22, L'\u76EE'), L"NewFolder1", L"The length of name must between 1 - 63!"},
        {std::wstring(63, L'y'), std::wstring(63, L'y'), L""},
    };
    // The refused names come first, so the label is still "NewFolder1" when each of them is tried;
    // the accepted one has to stay last.
    for (const auto& c : cases) {
        // The list of message boxes grows through the whole test. Its size before the attempt is
        // the index of the first box this attempt opens.
        const std::size_t shown = ui.MessageBoxes().size();
        vela::automation::SelectTreeItem(ui, FavoriteTree(), second);
        vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_RENAME));
        ui.Pump();
        // The edit control exists only while a label is being edited, so it is fetched anew in
        // each round, after the button has been pressed.
        CEdit* edit = page.Tree().GetEditControl();
        ASSERT_NE(edit, nullptr);
        vela::automation::SetEditText(ui, edit->GetSafeHwnd(), c.typed);
        ui.PressKey(VK_RETURN);
        ui.Pump();
        EXPECT_EQ(std::wstring(page.Tree().GetItemText(second).GetString()), c.label);
        EXPECT_EQ(ui.MessageBoxes().size() > shown ? ui.MessageBoxes()[shown].text : L"", c.prompt);
    }
    // The label alone would not prove the rename; the document must answer to the new name too.
    EXPECT_NE(page.Document().FindItem(std::string(63, 'y').c_str()), nullptr);
}

TEST_F(FavoritePagesTest, DocumentsSurviveTheSessionAndUnreadableFilesAreLeftAlone)
{
    // Pages of their own, so that the test decides when they go (and write their files).
    auto session = [&](const std::function<void(CUserFavoriteDlg&, CUserHistoryDlg&)>& act) {
        auto favourites = std::make_unique<CUserFavoriteDlg>();
        auto history = std::make_unique<CUserHistoryDlg>();
        ASSERT_TRUE(favourites->Create(&parent));
        ASSERT_TRUE(history->Create(&parent));
        favourites->LoadFavorites(Folder(), L"admin", L"10.0.0.5");
        history->LoadHistory(Folder(), L"admin", L"10.0.0.5");
        act(*favourites, *history);
        // Both windows are gone before the session returns, so the files are complete when the
        // test reads them next.
        favourites->DestroyWindow();
        history->DestroyWindow();
    };
    const fs::path favouritesFile = folder / "Favorite" / "admin_10.0.0.5.xml";
    const fs::path historyFile = folder / "History" / "admin_10.0.0.5.xml";
    session([&](CUserFavoriteDlg& favourites, CUserHistoryDlg& history) {
        favourites.AddToFavorites(DeviceNode("1001"), nullptr, L"");
        history.AddNodeEntry(DeviceNode("1001"));
    });
    EXPECT_NE(ReadFile(favouritesFile).find("Lobby Entrance"), std::string::npos);
    // The day in the file comes from the virtual clock, which makes the date predictable.
    EXPECT_NE(ReadFile(historyFile).find("2026-03-14"), std::string::npos);
    session([&](CUserFavoriteDlg& favourites, CUserHistoryDlg& history) {
        EXPECT_EQ(Children(favourites.Tree(), favourites.RootItem()), (std::vector<std::wstring>{L"Lobby Entrance"}));
        EXPECT_EQ(Children(history.Tree(), history.RootItem()), (std::vector<std::wstring>{L"2026-03-14"}));
    });

    // The text breaks off inside an attribute value, so it does not parse as XML.
    const std::string garbage = "<history><favorite name=\"cut";
    for (const fs::path& file : {favouritesFile, historyFile})
        std::ofstream(file, std::ios::binary) << garbage;
    session([&](CUserFavoriteDlg& favourites, CUserHistoryDlg& history) {
        // A file that cannot be read gives an empty page that still takes new entries for the
        // session.
        EXPECT_EQ(favourites.Tree().GetChildItem(favourites.RootItem()), nullptr);
        EXPECT_EQ(history.Tree().GetChildItem(history.RootItem()), nullptr);
        favourites.AddToFavorites(DeviceNode("1002"), nullptr, L"");
        history.AddNodeEntry(DeviceNode("1002"));
    });
    // Both pages gained an entry after the failed load and were then destroyed. The files must
    // still match byte for byte, so neither the change nor the closing may write over a document
    // that was not read.
    EXPECT_EQ(ReadFile(favouritesFile), garbage);
    EXPECT_EQ(ReadFile(historyFile), garbage);
}

// A program killed at any moment (kill -9, a power cut) runs no destructor: every change is on the
// disk as it is made. The pages are left alive here, as a killed program leaves them; what a new
// session reads is what the files hold.
TEST_F(FavoritePagesTest, EveryChangeIsOnTheDiskWithoutThePagesGoing)
{
    Load();
    // Opens a second pair of pages on the same files while the panel's own pages are still alive,
    // so whatever it finds was written by the changes themselves.
    auto nextSession = [&](const std::function<void(CUserFavoriteDlg&, CUserHistoryDlg&)>& check) {
        CUserFavoriteDlg favourites;
        CUserHistoryDlg history;
        ASSERT_TRUE(favourites.Create(&parent));
        ASSERT_TRUE(history.Create(&parent));
        favourites.LoadFavorites(Folder(), L"admin", L"10.0.0.5");
        history.LoadHistory(Folder(), L"admin", L"10.0.0.5");
        check(favourites, history);
        // Its own end would write the same documents again; the running session's must stand.
        favourites.DestroyWindow();
        history.DestroyWindow();
    };
    CUserFavoriteDlg& favourites = Favorites();
    CUserHistoryDlg& history = History();
    favourites.AddToFavorites(DeviceNode("1001"), nullptr, L"");
    history.AddNodeEntry(DeviceNode("1002"));
    nextSession([&](CUserFavoriteDlg& next, CUserHistoryDlg& nextHistory) {
        EXPECT_EQ(Children(next.Tree(), next.RootItem()), (std::vector<std::wstring>{L"Lobby Entrance"}));
        const HTREEITEM day = nextHistory.Tree().GetChildItem(nextHistory.RootItem());
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(Children(nextHistory.Tree(), day).size(), 1u);
    });

    // A new folder, then the favourite dragged into it, and the day's history cleared.
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    ui.Pump();
    const std::vector<std::wstring> top = Children(favourites.Tree(), favourites.RootItem());
    // The order is the favourite and then the folder. The test stops here on any other count,
    // because top[1] is used further down as the folder's name.
    ASSERT_EQ(top.size(), 2u);
    HTREEITEM entry = favourites.Tree().GetChildItem(favourites.RootItem());
    HTREEITEM newFolder = favourites.Tree().GetNextSiblingItem(entry);
    Drag(favourites.Tree(), entry, RowCentre(favourites.Tree(), newFolder));
    // The history page has to be in front before its button can be pressed.
    panel.ShowTabPage(2);
    ui.Pump();
    vela::automation::PressButton(ui, ::GetDlgItem(history.GetSafeHwnd(), IDC_HISTORY_CLEAR_ALL));
    ui.Pump();
    nextSession([&](CUserFavoriteDlg& next, CUserHistoryDlg& nextHistory) {
        // Only the folder is left at the top level, with the favourite inside it: the file has
        // followed the button and the drag.
        EXPECT_EQ(Children(next.Tree(), next.RootItem()), (std::vector<std::wstring>{top[1]}));
        const HTREEITEM folderItem = next.Tree().GetChildItem(next.RootItem());
        EXPECT_EQ(Children(next.Tree(), folderItem), (std::vector<std::wstring>{L"Lobby Entrance"}));
        EXPECT_EQ(nextHistory.Tree().GetChildItem(nextHistory.RootItem()), nullptr);
    });
}

TEST_F(FavoritePagesTest, FileNamesKeepOrdinaryNamesAndDefuseHostileOnes)
{
    EXPECT_EQ(FavoritePagePath(Folder(), L"Favorite", L"admin", L"10.0.0.5"),
              Folder() + L"\\Favorite\\admin_10.0.0.5.xml");
    // Separators in the user or server name must not turn into steps of the path, or the file
    // could land outside the page's folder.
    const CString hostile = FavoritePagePath(Folder(), L"History", L"..\\..\\etc", L"a/b");
    EXPECT_EQ(hostile.Find(L"..\\"), -1);
    EXPECT_EQ(hostile.Find(L"/b"), -1);
    // Load has not run in this test, so the History directory is there because its path was asked
    // for.
    EXPECT_TRUE(fs::is_directory(folder / "History"));
}

TEST_F(FavoritePagesTest, HistoryKeepsOneEntryPerNodeADayNewestDayFirst)
{
    Load();
    CUserHistoryDlg& page = History();
    CMyTreeCtrl& tree = page.Tree();
    EXPECT_EQ(page.AddNodeEntry(ChannelNode("1003", 1)), 0);
    // A node already listed under the same day is refused with -1, as are a null node and an empty
    // name; none of them adds a row.
    EXPECT_EQ(page.AddNodeEntry(ChannelNode("1003", 1)), -1);
    EXPECT_EQ(page.AddNodeEntry(nullptr), -1);
    EXPECT_EQ(page.AddNamedEntry(L"Night round", FAV_TASK, 3), 0);
    EXPECT_EQ(page.AddNamedEntry(L"Night round", FAV_TASK, 3), -1);
    EXPECT_EQ(page.AddNamedEntry(L"", FAV_PLAN, 1), -1);
    EXPECT_EQ(Children(tree, page.RootItem()), (std::vector<std::wstring>{L"2026-03-14"}));

    // Twenty minutes on from 23:50 is 00:10 on 15 March, so the next entry starts a new day.
    PlatformClock::Advance(20 * 60 * 1000);  // past midnight
    EXPECT_EQ(page.AddNodeEntry(DeviceNode("2001")), 0);
    EXPECT_EQ(page.AddNodeEntry(cache.FindDepartment(5)), 0);
    EXPECT_EQ(Children(tree, page.RootItem()), (std::vector<std::wstring>{L"2026-03-15", L"2026-03-14"}));
    HTREEITEM today = tree.GetChildItem(page.RootItem());
    // Days run newest first, but the entries within a day keep the order in which they were added.
    EXPECT_EQ(Children(tree, today), (std::vector<std::wstring>{L"Dock NVR", L"Warehouse"}));
    // The icon index of an entry equals its favourite type.
    EXPECT_EQ(Image(tree, tree.GetChildItem(today)), FAV_RECORDER);

    // Reopening an entry opens it and adds nothing new; a task entry goes to the task runner.
    std::vector<std::wstring> started;
    page.SetTaskRunner([&](int number, int isPlan, const CString& name) {
        // The three arguments are joined into one text, so a single comparison checks number, kind
        // and name: task 3 arrives as "3/0/Night round".
        started.push_back(std::to_wstring(number) + L"/" + std::to_wstring(isPlan) + L"/" + name.GetString());
    });
    // The page must be showing before the rows are double-clicked, as the clicks go to screen
    // positions.
    panel.ShowTabPage(2);
    HTREEITEM dock = vela::automation::FindTreeItem(HistoryTree(), {L"History", L"2026-03-15", L"Dock NVR"});
    vela::automation::SelectTreeItem(ui, HistoryTree(), dock);
    ui.DoubleClick(RowCentre(tree, dock));
    ui.Pump();
    EXPECT_EQ(view.opened, (std::vector<std::string>{"2001/0", "2001/1"}));
    EXPECT_EQ(view.selected, 0) << "the history does not move the selection";
    // The recorder was already listed for the 15th, so opening it again leaves the day at two
    // entries.
    EXPECT_EQ(Children(tree, today).size(), 2u);
    HTREEITEM task = vela::automation::FindTreeItem(HistoryTree(), {L"History", L"2026-03-14", L"Night round"});
    vela::automation::SelectTreeItem(ui, HistoryTree(), task);
    ui.DoubleClick(RowCentre(tree, task));
    ui.Pump();
    EXPECT_EQ(started, (std::vector<std::wstring>{L"3/0/Night round"}));
    EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), ScreenshotPath("VELA_HISTORY_PAGE_SCREENSHOT", "history_page.png")));

    vela::automation::PressButton(ui, ::GetDlgItem(page.GetSafeHwnd(), IDC_HISTORY_CLEAR_ALL));
    // Clearing removes the days but keeps the root item, and the document has to be emptied
    // together with the tree.
    EXPECT_NE(page.RootItem(), nullptr);
    EXPECT_EQ(tree.GetChildItem(page.RootItem()), nullptr);
    EXPECT_EQ(page.Document().FirstItem(), nullptr);
}

TEST_F(FavoritePagesTest, AMonitorStateRestoreWaitsForTheHistoryToLoad)
{
    int restores = 0;
    History().SetRestoreMonitorState([&] { ++restores; });
    EXPECT_FALSE(History().IsLoaded());
    // The restore is asked for while nothing is loaded, so it has to wait. Load then runs the
    // callback, and exactly once.
    History().SetRestorePending();
    Load();
    EXPECT_TRUE(History().IsLoaded());
    EXPECT_EQ(restores, 1);
}

}  // namespace

class FavoriteChooserTest : public FavoritePagesTest {
protected:
    void SetUp() override
    {
        FavoritePagesTest::SetUp();
        Load();
        // The folder combo reads the favourites page's document, as the application installs it.
        SkinServices services;
        // The document is looked up through the page at each call, so no pointer to it is kept
        // here.
        services.favourites = [this] { return &Favorites().Document(); };
        InstallSkinServices(services);
        ui.WhenMessageBoxOpens([this](const vela::automation::ShownMessageBox& box) {
            // The answer is read when the box opens, so a test can change it between steps. A box
            // without that button, such as the length warning, gets OK instead.
            HWND button = GetDlgItem(box.box, answer);
            ui.Click(button != nullptr ? button : GetDlgItem(box.box, IDOK));
        });
    }

    CSelFavFolderDlg& Chooser() { return panel.FavoriteChooser(); }
    HWND ChooserItem(UINT id) { return ::GetDlgItem(Chooser().GetSafeHwnd(), static_cast<int>(id)); }
    // Types the name, presses OK; the messages it showed.
    std::vector<std::wstring> Confirm(const std::wstring& name)
    {
        // An empty name still clears the field while it is enabled. It is skipped only when the
        // field is disabled, as it is when the panes name their own favourites.
        if (!name.empty() || ::IsWindowEnabled(ChooserItem(IDC_FAV_NAME)))
            ::SetWindowTextW(ChooserItem(IDC_FAV_NAME), name.c_str());
        Chooser().ShowWindow(SW_SHOW);
        ui.Pump();
        // Earlier boxes stay in the list, so only those from this index on belong to this press.
        const std::size_t before = ui.MessageBoxes().size();
        vela::automation::PressButton(ui, ChooserItem(IDOK));
        std::vector<std::wstring> shown;
        for (std::size_t i = before; i < ui.MessageBoxes().size(); ++i)
            shown.push_back(ui.MessageBoxes()[i].text);
        return shown;
    }

    int answer = IDYES;
};

TEST_F(FavoriteChooserTest, ANameIsCheckedForLengthAndForWhatThePlaceHolds)
{
    CUserFavoriteDlg& page = Favorites();
    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    const std::vector<std::wstring> tooLong = {L"The length of name must between 1 - 63!"};

    const struct {
        const char* what;
        std::wstring name;
        int answer;
        std::vector<std::wstring> shown;
        // Whether the page gains an entry, and below whether the chooser closes. They are separate
        // because answering Yes to a folder's name closes it without adding anything.
        bool added;
        bool closes;
    } cases[] = {
        {"64 characters", std::wstring(64, L'x'), IDYES, tooLong, false, false},
        {"empty", L"", IDYES, tooLong, false, false},
        {"63 characters of two bytes each do not fit the file's field", std::wstring(63, L'\u00e9'), IDYES, tooLong,
         false, false},
        {"a folder's name, and No",
         L"NewFolder",
         IDNO,
         {L"Exist same name, do you want to replace this?"},
         false,
         false},
        {"a folder's name, and Yes: a folder is never replaced",
         L"NewFolder",
         IDYES,
         {L"Exist same name, do you want to replace this?"},
         false,
         true},
        {"63 characters", std::wstring(63, L'y'), IDYES, {}, true, true},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        // The chooser is set up anew for each case, since a refused name leaves it open with the
        // old input.
        Chooser().InitForAdd(1, 1, ChannelNode("1003", 1), L"Car Park DVR-1");
        const std::size_t before = page.MapSize();
        EXPECT_EQ(Confirm(c.name), c.shown) << c.what;
        EXPECT_EQ(page.MapSize(), before + (c.added ? 1 : 0)) << c.what;
        // The folder must survive both answers, and still be a folder rather than a favourite of
        // that name.
        EXPECT_TRUE(page.Document().FindItem("NewFolder") != nullptr &&
                    !page.Document().FindItem("NewFolder")->IsFavorite())
            << c.what;
        // Refused or answered No, the chooser stays open for another try.
        EXPECT_EQ(Chooser().IsWindowVisible() == FALSE, c.closes) << c.what;
    }
    EXPECT_NE(page.Document().FindItem(std::string(63, 'y').c_str()), nullptr);

    // Into the folder chosen in the list, under the name typed.
    Chooser().InitForAdd(1, 1, ChannelNode("1003", 2), L"Car Park DVR-2");
    // The list holds the top level and then "NewFolder"; the favourite added by the last case is
    // not offered as a place. Index 1 is therefore the folder.
    ASSERT_EQ(Chooser().folderCombo.GetCount(), 2);
    Chooser().folderCombo.SetCurSel(1);
    EXPECT_TRUE(Confirm(L"Ramp").empty());
    auto* folderItem = static_cast<XMLDirectory*>(page.Document().FindItem("NewFolder"));
    EXPECT_EQ(Children(page.Tree(), page.ItemOf(folderItem)), std::vector<std::wstring>{L"Ramp"});
}

TEST_F(FavoriteChooserTest, PanesOfTheGridAreSavedByTheChosenMode)
{
    CUserFavoriteDlg& page = Favorites();
    auto stream = [](const char* device, int channel, int window) {
        // The record starts zeroed, and strcpy does not check the length, so the device ids given
        // here have to fit the field.
        LogicStreamInfo info{};
        std::strcpy(info.deviceId, device);
        info.channel = channel;
        info.stream = 1;
        info.windowId = window;
        info.state = 1;
        return info;
    };
    // Four windows with one stream each. The favourites saved from them are expected in this
    // order.
    library.windows[1000] = {stream("1001", 0, 1000)};
    library.windows[1001] = {stream("1003", 0, 1001)};
    library.windows[1002] = {stream("1003", 2, 1002)};
    library.windows[1003] = {stream("2001", 1, 1003)};

    vela::automation::PressButton(ui, FavoriteButton(IDC_FAVORITE_NEW_FOLDER));
    auto* folderItem = static_cast<XMLDirectory*>(page.Document().FindItem("NewFolder"));
    // No node is passed, so what gets saved comes from the panes' streams.
    Chooser().InitForAdd(1, 0, nullptr, L"Saved view");
    Chooser().ShowWindow(SW_SHOW);
    ui.Pump();
    EXPECT_TRUE(::IsWindowEnabled(ChooserItem(IDC_FAV_ALL_PANES)));
    ui.Click(ChooserItem(IDC_FAV_ALL_PANES));
    ui.Pump();
    EXPECT_EQ(Chooser().IsDlgButtonChecked(IDC_FAV_ALL_PANES), BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(ChooserItem(IDC_FAV_NAME))) << "the panes name their favourites";
    EXPECT_TRUE(Confirm(L"").empty());
    // A camera is saved under its device name and a recorder's stream under its channel name: 2001
    // channel 1 becomes "Dock NVR-1". The new favourites line up behind the folder.
    EXPECT_EQ(Children(page.Tree(), page.RootItem()),
              (std::vector<std::wstring>{L"NewFolder", L"Lobby Entrance", L"Car Park DVR-0", L"Car Park DVR-2",
                                         L"Dock NVR-1"}));

    // The shown page with one pane enlarged saves that pane only.
    view.enlarged = true;
    Chooser().InitForAdd(1, 0, nullptr, L"");
    Chooser().folderCombo.SetCurSel(1);
    Chooser().ShowWindow(SW_SHOW);
    ui.Pump();
    ui.Click(ChooserItem(IDC_FAV_SHOWN_PANES));
    ui.Pump();
    EXPECT_TRUE(Confirm(L"").empty());
    // The enlarged pane is the first, which plays 1001. "Lobby Entrance" exists at the top level
    // already, but only the names within the chosen folder count, so no question is asked.
    EXPECT_EQ(Children(page.Tree(), page.ItemOf(folderItem)), std::vector<std::wstring>{L"Lobby Entrance"});

    // The current pane, under the name typed.
    view.selected = 2;
    // Setting the chooser up again returns it to the current pane and the top level. No mode is
    // clicked and no folder chosen, yet the typed name is taken and "Ramp" is found directly in
    // the document.
    Chooser().InitForAdd(1, 0, nullptr, L"");
    EXPECT_TRUE(Confirm(L"Ramp").empty());
    EXPECT_NE(page.Document().FindItem("Ramp"), nullptr);
    EXPECT_FALSE(Chooser().IsWindowVisible());
}
