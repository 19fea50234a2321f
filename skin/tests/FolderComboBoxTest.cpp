/*
 * Checks a drop-down list of folders filled from a favourites document, the drawing of its
 * indented rows, and a second combo that selects an entry by the text typed into it. The fixture
 * installs the translation and the document callback first, because the folder combo fills itself
 * while Make creates it. Each row carries a record with name, depth, kind and node, and Entries
 * turns these into pairs that can be compared. Drawing is checked by calling DrawItem on a bitmap
 * and looking for the first pixel columns that differ from the background.
 */
#include "FolderComboBox.h"
#include "ProcessListTestSupport.h"
#include "SkinServices.h"
#include "model/XMLHistory.h"
#include "win/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vela::automation::Session;

// Widens byte by byte, which is right for ASCII text only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class FolderComboTest : public ::testing::Test {
protected:
    FolderComboTest() : host(300, 260)
    {
        // The generated icons of the program folder: the root's star and the folder.
        for (UINT id : {220u, 224u})
            RegisterImageResource(RT_ICON, id, Wide(VELA_PROGRAM_DIR) + L"/res/icons/" +
                                                   std::to_wstring(id) + L".ico");
        EXPECT_EQ(document.LoadFile(VELA_FIXTURES "/favorites.xml"), 0) << document.GetErrorText();
        SkinServices services;
        services.translate = [](const CString& key) { return key == L"Favorite" ? CString(L"Favourites") : key; };
        // The flag is read at each call, so a test can still clear it before Make.
        services.favourites = [this] { return withDocument ? &document : nullptr; };
        InstallSkinServices(services);
    }
    ~FolderComboTest() override
    {
        // The combo goes first, then the services, whose callback holds a pointer to this fixture
        // and must not outlive it.
        if (combo.m_hWnd)
            combo.DestroyWindow();
        InstallSkinServices({});
    }
    // Kept out of the constructor so that a test can change the document or the flag before the
    // list is filled.
    void Make()
    {
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                 CRect(10, 10, 210, 200), &host, 900));
        ui.Pump();
    }
    std::vector<std::pair<std::wstring, int>> Entries()
    {
        std::vector<std::pair<std::wstring, int>> entries;
        for (int i = 0; i < combo.GetCount(); ++i) {
            const auto* record = static_cast<const tagFolderItem*>(combo.GetItemDataPtr(i));
            // A row without a record gives a pair that no expected list contains, so the
            // comparison fails instead of reading through null.
            entries.emplace_back(record ? record->name.GetString() : L"<none>", record ? record->depth : -1);
        }
        return entries;
    }

    Session ui;
    HostWindow host;
    XMLHistory document;
    bool withDocument = true;
    // Declared after the document and so destroyed before it, since its records point to nodes of
    // that document.
    CFolderComboBox combo;
};

} // namespace

TEST_F(FolderComboTest, FoldersAreListedDepthFirstUnderTheRootWithoutChannels)
{
    Make();
    using Entry = std::pair<std::wstring, int>;
    // The root has depth 1. A and D lie directly below it, B in A and C in B, so D follows only
    // after the whole branch of A.
    EXPECT_EQ(Entries(), (std::vector<Entry>{{L"Favourites", 1}, {L"A", 2}, {L"B", 3}, {L"C", 4}, {L"D", 2}}));
    EXPECT_EQ(combo.GetCurSel(), 0);
    ASSERT_NE(combo.rootItem, nullptr);
    EXPECT_EQ(combo.rootItem->kind, 0);
    // The root stands for no folder of the document, so it has kind 0 and no node.
    EXPECT_EQ(combo.rootItem->node, nullptr);
    const auto* b = static_cast<const tagFolderItem*>(combo.GetItemDataPtr(2));
    ASSERT_NE(b->node, nullptr);
    EXPECT_STREQ(b->node->name, "B");
    EXPECT_EQ(b->kind, 1);

    // Refilling after a change of the document.
    document.AddFolder("E", 1);
    // LoadFolders replaces the old rows: five folders and the new one give 6, where appending
    // would give 11.
    combo.LoadFolders();
    EXPECT_EQ(combo.GetCount(), 6);
    EXPECT_EQ(Entries().back(), (Entry{L"E", 2}));
}

TEST_F(FolderComboTest, WithoutAFavouritesPanelOnlyTheRootIsListed)
{
    withDocument = false;
    Make();
    EXPECT_EQ(combo.GetCount(), 1);
}

TEST_F(FolderComboTest, DeepNestingAndBadNamesAreListed)
{
    document.Clear();
    // The bytes 0xFF and 0xFE never occur in valid UTF-8.
    XMLDirectory* folder = document.AddFolder("\xff\xfe bad", 1);
    for (int depth = 0; depth < 3000; ++depth)
        folder = folder->AddFolder(("level " + std::to_string(depth)).c_str(), 1);
    Make();
    // The root, the badly named folder and 3000 nested ones. Every row lies one level below the
    // row before it, so the last one, at index 3001, has depth 3002.
    ASSERT_EQ(combo.GetCount(), 3002);
    const auto* bad = static_cast<const tagFolderItem*>(combo.GetItemDataPtr(1));
    EXPECT_EQ(bad->name.Find(L'\xFFFD'), 0) << "invalid bytes show as replacement characters";
    EXPECT_EQ(static_cast<const tagFolderItem*>(combo.GetItemDataPtr(3001))->depth, 3002);
}

TEST_F(FolderComboTest, DroppedListIndentsEighteenPixelsPerLevel)
{
    Make();
    // Draws entry B into a bitmap of its own, as the list asks it to.
    auto drawB = [&](COLORREF& background) {
        HDC dc = ::CreateCompatibleDC(nullptr);
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 200, 18);
        ::SelectObject(dc, bitmap);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_COMBOBOX;
        draw.itemID = 2;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.hDC = dc;
        draw.rcItem = RECT{0, 0, 200, 18};
        draw.itemData = reinterpret_cast<ULONG_PTR>(combo.GetItemDataPtr(2));
        combo.DrawItem(&draw);
        background = ::GetSysColor(COLOR_WINDOW);
        std::vector<bool> inked(200);
        // A column counts as inked as soon as one of its 18 pixels differs from the window colour.
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 18; ++y)
                inked[x] = inked[x] || ::GetPixel(dc, x, y) != background;
        ::DeleteDC(dc);
        ::DeleteObject(bitmap);
        return inked;
    };
    // Gives -1 if nothing is drawn from that column on, which the lower bounds below reject.
    auto firstInk = [](const std::vector<bool>& inked, int from) {
        for (int x = from; x < static_cast<int>(inked.size()); ++x)
            if (inked[x])
                return x;
        return -1;
    };
    COLORREF background = 0;
    // The same row is laid out differently in the open and the closed state, so the list must be
    // open for the first drawing.
    combo.ShowDropDown(TRUE);
    ui.Pump();
    std::vector<bool> dropped = drawB(background);
    // B has depth 3, so a 16 pixel icon covers columns 36 to 51 and the text begins at 56. The
    // upper bounds allow for blank columns at the edge of the icon or the first letter.
    EXPECT_GE(firstInk(dropped, 0), 36) << "the icon starts at 18 x (3 - 1)";
    EXPECT_LT(firstInk(dropped, 0), 52);
    EXPECT_GE(firstInk(dropped, 52), 56) << "the text starts at 18 x 3 + 2";
    EXPECT_LT(firstInk(dropped, 52), 64);
    ASSERT_TRUE(ui.Screenshot(nullptr, ScreenshotPath("folder-combo-dropped.png")));
    combo.ShowDropDown(FALSE);
    ui.Pump();
    std::vector<bool> closed = drawB(background);
    EXPECT_LT(firstInk(closed, 0), 16) << "closed: the icon at the left edge";
    EXPECT_GE(firstInk(closed, 17), 20);
    EXPECT_LT(firstInk(closed, 17), 28);
}

namespace {

// Counts the edit change notices that reach the parent and still passes every command on.
class AutoSelectOwner : public HostWindow {
public:
    AutoSelectOwner() : HostWindow(300, 200) {}
    int editChanges = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == CBN_EDITCHANGE)
            ++editChanges;
        return HostWindow::OnCommand(wParam, lParam);
    }
};

} // namespace

TEST(AutoSelectCmb, SelectsTheEntryWhereTheTextComesEarliest)
{
    Session ui;
    AutoSelectOwner owner;
    CAutoSelectCmb combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_HASSTRINGS,
                             CRect(10, 10, 210, 150), &owner, 901));
    for (const wchar_t* entry : {L"A12", L"12B", L"C"})
        combo.AddString(entry);
    // 1001 is the control id of the edit field inside a combo box. The keys must go to that field,
    // so it gets the focus.
    HWND edit = ::GetDlgItem(combo.m_hWnd, 1001);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    // The text is at position 1 in A12 and at position 0 in 12B, so the second entry wins although
    // the first one matches too.
    ui.Type(L"12");
    ui.Pump();
    EXPECT_EQ(combo.GetCurSel(), 1) << "position 0 beats position 1";
    EXPECT_EQ(ui.Text(edit), L"12");
    // Start and end of the selection are both 2, so the rest of 12B is neither filled in nor
    // selected.
    EXPECT_EQ(::SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(2, 2)) << "the caret stays after the typed text";
    EXPECT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(owner.editChanges, 0) << "the edit changes stay inside the combo";

    ui.Type(L"Z");
    ui.Pump();
    EXPECT_EQ(combo.GetCurSel(), 1) << "no entry holds 12Z: nothing changes";
    EXPECT_EQ(ui.Text(edit), L"12Z");
    combo.DestroyWindow();
}
