// Tree views: the item model on its own, and the control driven through the automation library.

#include "ControlsTestSupport.h"

#include "controls/TreeModel.h"
#include "user/Paint.h"
#include "win/System.h"

#include <algorithm>

#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

using namespace controltest;
using namespace vela::automation;
using vela::ui::controls::TreeModel;
using vela::ui::controls::TreeNode;

namespace {

// These tests check rows, handles, texts and order of a tree model by calling it directly, then
// the tree window by sending messages and simulated mouse and key input. The model tests compare
// against lists worked out by hand, a mirror kept beside the model, or a second tree built another
// way. In the window tests the control's notifications reach the test through onNotify, which
// holds one handler at a time: a test assigns its own or has the fixture assign one that fills a
// list. Input is followed by pumping messages before the result is read, because painting, tips
// and scrolling may still be waiting in the queue.
TEST(TreeModel, RowsFollowInsertionExpansionAndRemoval)
{
    TreeModel m;
    TreeNode* a = m.Insert(nullptr, TVI_LAST, L"a");
    TreeNode* b = m.Insert(nullptr, TVI_LAST, L"b");
    TreeNode* a1 = m.Insert(a, TVI_LAST, L"a1");
    TreeNode* a2 = m.Insert(a, TVI_LAST, L"a2");
    TreeNode* a0 = m.Insert(a, TVI_FIRST, L"a0");
    // Passing a sibling's handle as the position puts the item right after that sibling. The
    // children of a go from a1, a2 to a0, a1, a2 and then to a0, a1, a1.5, a2.
    TreeNode* a15 = m.Insert(a, TreeModel::Handle(a1), L"a1.5");
    TreeNode* a2x = m.Insert(a2, TVI_LAST, L"a2x");
    EXPECT_EQ(m.TotalRows(), 2) << "children of a collapsed item take no rows";
    m.SetExpanded(a, true);
    // The two top rows plus the four children of a. The child a2x still takes no row, because its
    // own parent a2 is closed.
    EXPECT_EQ(m.TotalRows(), 6);
    m.SetExpanded(a2, true);
    EXPECT_EQ(m.TotalRows(), 7);

    // The shown order is depth first: a parent, then its open children, then its next sibling. The
    // loop checks that NodeAtRow and RowOf are inverses of each other over this list.
    const TreeNode* order[] = {a, a0, a1, a15, a2, a2x, b};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(m.NodeAtRow(row), order[row]) << row;
        EXPECT_EQ(m.RowOf(order[row]), row);
    }
    // With seven rows the last index is 6, so 7 is the first row past the end and gives null
    // instead of the last item.
    EXPECT_EQ(m.NodeAtRow(7), nullptr);
    EXPECT_EQ(m.NextShown(a2x), b);
    EXPECT_EQ(m.PrevShown(b), a2x);
    EXPECT_EQ(m.LastShown(), b);

    m.SetExpanded(a, false);
    EXPECT_EQ(m.TotalRows(), 2);
    // Here a2 is still marked open, but a above it is closed, so being shown depends on the whole
    // chain of parents and not just on the nearest one.
    EXPECT_FALSE(m.IsShown(a2x));
    m.SetExpanded(a, true);
    EXPECT_EQ(m.TotalRows(), 7) << "a branch opens again with its own open children";

    std::vector<std::wstring> gone;
    // The callback runs for children before their parent, and the node's text can still be read
    // inside it. Code that frees data per item can rely on that order.
    m.Remove(a2, [&](TreeNode* n) { gone.emplace_back(TreeModel::Text(n)); });
    EXPECT_EQ(gone, (std::vector<std::wstring>{L"a2x", L"a2"}));
    // Removing a2 takes a2x along, so seven rows become five.
    EXPECT_EQ(m.TotalRows(), 5);
    EXPECT_EQ(m.Find(TreeModel::Handle(a1)), a1);
    const HTREEITEM stale = reinterpret_cast<HTREEITEM>(0x10000 + 8 * 6);
    EXPECT_EQ(m.Find(stale), nullptr) << "a removed item's handle is not found again";
    // TVI_ROOT is a marker for the top level and not an item, so a lookup does not hand out the
    // root node for it.
    EXPECT_EQ(m.Find(TVI_ROOT), nullptr);
}

// An open department whose devices come later: "Site" holds "North" (a placed sub-department
// and three rows to come) and "South". Every walk that reaches the rows to come has them placed
// first, once, and finds what a tree holding them from the start holds; a walk that stays outside
// them places nothing.
TEST(TreeModel, RowsLaterCountFromTheStartAndArePlacedByTheFirstWalkIntoThem)
{
    // Four items are placed and three rows are promised under North. The placer is given this
    // object's address, so a Tree must stay where it was constructed while its model is in use.
    struct Tree {
        TreeModel m;
        TreeNode* site;
        TreeNode* north;
        TreeNode* depot;
        TreeNode* south;
        // Counts calls of the placer, which tells apart a walk that placed nothing, one that
        // placed the rows once and one that asked twice.
        int placed = 0;
        Tree()
        {
            site = m.Insert(nullptr, TVI_LAST, L"Site");
            north = m.Insert(site, TVI_LAST, L"North");
            depot = m.Insert(north, TVI_LAST, L"Depot");
            south = m.Insert(site, TVI_LAST, L"South");
            m.SetExpanded(site, true);
            m.SetExpanded(north, true);
            // Promised rows come after the children already placed, so North shows Depot at row 2,
            // then rows 3 to 5 still to come, and South lands at row 6.
            m.SetRowsLater(north, 3);
            // The placer inserts into the same model that is in the middle of a walk, and it adds
            // as many items as were promised, three names for three rows.
            m.SetPlacer(
                [](TreeNode* node, void* self) {
                    auto& tree = *static_cast<Tree*>(self);
                    ++tree.placed;
                    // Out of order, so that a sort has something to do.
                    for (const wchar_t* name : {L"Cam 2", L"Cam 3", L"Cam 1"})
                        tree.m.Insert(node, TVI_LAST, name);
                },
                this);
        }
        // This walk goes through every shown row, so with North open it makes the promised rows
        // come into being itself. A check that nothing was placed by an earlier step has to stand
        // before this call.
        std::wstring Shown()
        {
            std::wstring out;
            for (TreeNode* n = m.NodeAtRow(0); n; n = m.NextShown(n))
                out += std::wstring(TreeModel::Text(n)) + L";";
            return out;
        }
    };
    const std::wstring all = L"Site;North;Depot;Cam 2;Cam 3;Cam 1;South;";
    {
        Tree t;
        EXPECT_EQ(t.m.TotalRows(), 7);
        // Site, North and Depot are rows 0 to 2 and the promised rows are 3 to 5. South's row is
        // worked out from the promised number without placing anything.
        EXPECT_EQ(t.m.RowOf(t.south), 6);
        EXPECT_EQ(t.m.NodeAtRow(2), t.depot);
        EXPECT_EQ(t.m.PrevShown(t.depot), t.north);
        EXPECT_EQ(t.m.FirstChild(t.site), t.north);
        EXPECT_TRUE(TreeModel::HasNext(t.depot)) << "the rows to come follow it";
        EXPECT_EQ(t.placed, 0) << "no walk reached the rows to come";
        // Count covers placed items, four here, while TotalRows already includes the three
        // promised rows and gives seven.
        EXPECT_EQ(t.m.Count(), 4u);
    }
    using Walk = std::function<std::wstring(Tree&)>;
    // A null node becomes a dash, so a walk that finds nothing fails as a text mismatch instead of
    // reading through a null pointer.
    auto text = [](const TreeNode* n) { return n ? std::wstring(TreeModel::Text(n)) : std::wstring(L"-"); };
    // Each entry names a first walk into the promised rows, the item that walk should return and
    // the full order afterwards. The two sorting entries expect Depot among the cameras in sorted
    // order, which shows that the rows are placed before the sort and not appended behind it.
    const struct {
        const char* what;
        Walk walk;
        std::wstring found;
        std::wstring shown;
    } walks[] = {
        {"down from the sub-department", [&](Tree& t) { return text(t.m.NextShown(t.depot)); }, L"Cam 2", all},
        {"up from the next department", [&](Tree& t) { return text(t.m.PrevShown(t.south)); }, L"Cam 1", all},
        {"a row among them", [&](Tree& t) { return text(t.m.NodeAtRow(4)); }, L"Cam 3", all},
        {"the sibling after the sub-department", [&](Tree& t) { return text(t.m.NextSibling(t.depot)); }, L"Cam 2", all},
        {"the last child", [&](Tree& t) { return text(t.m.LastChild(t.north)); }, L"Cam 1", all},
        {"sorting the department", [&](Tree& t) { t.m.SortChildren(t.north, nullptr, 0, false); return text(t.m.LastChild(t.north)); },
            L"Depot", L"Site;North;Cam 1;Cam 2;Cam 3;Depot;South;"},
        {"sorting the whole tree", [&](Tree& t) { t.m.SortChildren(nullptr, nullptr, 0, true); return text(t.m.NodeAtRow(2)); },
            L"Cam 1", L"Site;North;Cam 1;Cam 2;Cam 3;Depot;South;"},
        {"an item put in first", [&](Tree& t) { return text(t.m.NextShown(t.m.Insert(t.north, TVI_FIRST, L"Annex"))); },
            L"Depot", L"Site;North;Annex;Depot;Cam 2;Cam 3;Cam 1;South;"},
    };
    for (const auto& w : walks) {
        // A fresh tree for each entry, since the rows are placed by the first walk that reaches
        // them and a used tree would have nothing left to place.
        Tree t;
        EXPECT_EQ(w.walk(t), w.found) << w.what;
        // This must be read before Shown is called, because Shown would place the rows itself and
        // hide a walk that failed to.
        EXPECT_EQ(t.placed, 1) << w.what;
        EXPECT_EQ(t.Shown(), w.shown) << w.what;
        // Shown writes one semicolon per row, so counting them gives the expected number of rows:
        // seven for most entries, eight where Annex was added.
        EXPECT_EQ(t.m.TotalRows(), static_cast<int>(std::count(w.shown.begin(), w.shown.end(), L';'))) << w.what;
        EXPECT_EQ(t.placed, 1) << w.what << ": placed once";
    }
    {
        Tree t;
        EXPECT_EQ(TreeModel::Text(t.m.LastShown()), L"South");
        // With South gone, the last row of the tree is one of North's promised rows. LastShown
        // then has to place them, and Cam 1 is the one the placer inserts last.
        t.m.Remove(t.south, [](TreeNode*) {});
        EXPECT_EQ(TreeModel::Text(t.m.LastShown()), L"Cam 1") << "the rows to come end the tree now";
        EXPECT_EQ(t.placed, 1);
    }
    {
        Tree t;
        t.m.SetExpanded(t.north, false);
        // Site, North and South remain. Neither Depot nor the three promised rows count while
        // North is closed.
        EXPECT_EQ(t.m.TotalRows(), 3) << "a closed department's rows to come take no rows";
        EXPECT_EQ(t.Shown(), L"Site;North;South;");
        t.m.SetExpanded(t.north, true);
        EXPECT_EQ(t.m.TotalRows(), 7);
        // A new number replaces the old one and is not added to it: the four placed items plus
        // five give nine rows, and after setting zero just the four are left.
        t.m.SetRowsLater(t.north, 5);
        EXPECT_EQ(t.m.TotalRows(), 9);
        t.m.SetRowsLater(t.north, 0);
        EXPECT_EQ(t.m.TotalRows(), 4);
        EXPECT_EQ(t.Shown(), L"Site;North;Depot;South;");
        EXPECT_EQ(t.placed, 0) << "rows dropped are not asked for";
    }
    {
        Tree t;
        std::vector<std::wstring> gone;
        // The callback hears of the items that exist, Depot and then North. The three promised
        // rows vanish with their parent without being placed first.
        t.m.Remove(t.north, [&](TreeNode* n) { gone.emplace_back(TreeModel::Text(n)); });
        EXPECT_EQ(gone, (std::vector<std::wstring>{L"Depot", L"North"})) << "removal places nothing";
        EXPECT_EQ(t.m.TotalRows(), 2);
        // Removes South, the one child left, and keeps Site itself, which is why one row remains.
        t.m.RemoveChildren(t.site, [](TreeNode*, void*) {}, nullptr);
        EXPECT_EQ(t.m.TotalRows(), 1);
        EXPECT_EQ(t.placed, 0);
    }
    {
        Tree t;
        // Kept for comparing addresses further down. The node itself is removed by the next step.
        TreeNode* north = t.north;
        t.m.RemoveChildren(t.site, [](TreeNode*, void*) {}, nullptr);
        // The slot is taken again by a new item: it has no rows to come of the old one.
        TreeNode* again = t.m.Insert(t.site, TVI_LAST, L"West");
        // The same address shows that the slot really was taken again. Without that, the check of
        // RowsLater below would prove nothing about leftovers from the old item.
        EXPECT_EQ(again, north);
        EXPECT_EQ(t.m.RowsLater(again), 0);
        EXPECT_EQ(t.m.TotalRows(), 2);
    }
}

// Items removed leave their room to later ones, and an emptied tree starts again, but a handle
// once given out never names another item: a window holding an old handle finds nothing.
TEST(TreeModel, AHandleIsNeverGivenOutTwice)
{
    TreeModel m;
    // Every handle given out goes into this set, whose insert reports false for one it already
    // holds. That is how a repeated handle is noticed, even long after its first item was removed.
    std::set<HTREEITEM> given;
    std::vector<HTREEITEM> live, removed;
    // Adds one branch and count items below it. A failing ASSERT here leaves just this lambda, so
    // the test body goes on after it.
    auto insert = [&](int count) {
        TreeNode* parent = m.Insert(nullptr, TVI_LAST, L"branch");
        ASSERT_TRUE(given.insert(TreeModel::Handle(parent)).second);
        live.push_back(TreeModel::Handle(parent));
        for (int i = 0; i < count; ++i) {
            TreeNode* node = m.Insert(parent, TVI_LAST, L"item " + std::to_wstring(i));
            ASSERT_NE(node, nullptr);
            ASSERT_TRUE(given.insert(TreeModel::Handle(node)).second) << "handle given out again";
            live.push_back(TreeModel::Handle(node));
        }
    };
    // Removes the entries whose index is one less than a multiple of step and keeps the others.
    // With step 3 these are indexes 2, 5, 8 and so on, so the branch at index 0 stays. With step 1
    // the branch goes first and takes its children along, and their handles are then skipped as
    // not found.
    auto removeEvery = [&](std::size_t step) {
        std::vector<HTREEITEM> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            TreeNode* node = m.Find(live[i]);
            if (node == nullptr)
                continue;  // went with its branch
            if (i % step == step - 1 || step == 1) {
                // The callback also runs for items that go with their parent, so removed collects
                // the handles of children that were never passed to Remove themselves.
                m.Remove(node, [&](TreeNode* gone) { removed.push_back(TreeModel::Handle(gone)); });
            } else {
                kept.push_back(live[i]);
            }
        }
        live = kept;
    };
    // This makes 2,501 items, of which removing every third takes 833. The following 1,501 inserts
    // thus meet freed slots, and still each must get a handle not seen before.
    insert(2500);
    removeEvery(3);
    insert(1500);
    removeEvery(1);
    EXPECT_EQ(m.Count(), 0u);
    // Eleven items go into a tree that has just been emptied, the case where starting over could
    // bring the first handles back.
    insert(10);
    // Checked after the last inserts, so that an old handle would be caught if it now found a new
    // item in the same slot.
    for (HTREEITEM handle : removed)
        ASSERT_EQ(m.Find(handle), nullptr);
    for (HTREEITEM handle : live) {
        ASSERT_NE(m.Find(handle), nullptr);
        EXPECT_EQ(TreeModel::Handle(m.Find(handle)), handle);
    }
    EXPECT_EQ(m.Count(), live.size());
}

// Texts share the model's blocks: one item's text changed to a longer, shorter or empty one, or
// items removed, must leave every other item's text as it was, also once the blocks are copied
// together; an emptied tree starts its texts again.
TEST(TreeModel, EveryItemKeepsItsOwnTextThroughChangesOfOthers)
{
    TreeModel m;
    // A mirror of what the model should hold, keyed by handle. It is updated together with the
    // model, and check compares the two in full.
    std::map<HTREEITEM, std::wstring> expected;
    // Gives five kinds of text by i modulo 5: empty, short, medium, long and digits. The medium
    // kind is 40 characters in round 0 and 76 in round 12, and the long one goes from 1,500 to
    // 5,100 letters before its number.
    auto textOf = [](int i, int round) {
        switch (i % 5) {
        case 0:
            return std::wstring();
        case 1:
            return L"NVR " + std::to_wstring(i);
        // Longer at each round, so that a change takes a new place and leaves the old one behind.
        case 2:
            return std::wstring(static_cast<std::size_t>(40 + 3 * round), static_cast<wchar_t>(L'a' + i % 26));
        case 3:
            return std::wstring(static_cast<std::size_t>(1500 + 300 * round), L'L') + std::to_wstring(i);
        default:
            return std::to_wstring(i * 7919 + round);
        }
    };
    TreeNode* branch = m.Insert(nullptr, TVI_LAST, L"branch");
    expected[TreeModel::Handle(branch)] = L"branch";
    for (int i = 0; i < 3000; ++i) {
        const std::wstring text = textOf(i, 0);
        expected[TreeModel::Handle(m.Insert(branch, TVI_LAST, text))] = text;
    }
    // Reads every item and not just those changed, since the failure looked for is one item's
    // change damaging another's text.
    auto check = [&](const char* when) {
        for (const auto& [handle, text] : expected) {
            TreeNode* node = m.Find(handle);
            ASSERT_NE(node, nullptr) << when;
            ASSERT_EQ(TreeModel::Text(node), text) << when;
            // TextZ is read up to its terminator, so this also catches a text whose end was
            // overwritten or left unterminated, which the comparison above need not notice.
            ASSERT_EQ(std::wstring(TreeModel::TextZ(node)), text) << when << ": the text ends where it should";
        }
    };
    check("inserted");
    // Each round changes the texts of most items: more text is left behind than is in use, many
    // times over, so the blocks are copied together several times.
    for (int round = 1; round <= 12; ++round) {
        int i = 0;
        for (auto& [handle, text] : expected) {
            // The counter advances inside the condition, so skipped items count too, while the
            // branch does not. One item in four keeps its text in a round, and which ones moves
            // on: places 3, 7, 11 in round 1, then 2, 6, 10 in round 2.
            if (handle == TreeModel::Handle(branch) || (i++ + round) % 4 == 0)
                continue;
            // The name text refers to the entry in the map, so this assignment updates the mirror
            // and the next line gives the model the same value.
            text = textOf(i, round);
            m.SetText(m.Find(handle), text);
        }
        check("changed");
        // True in rounds 3, 6, 9 and 12. The remainder compared below is then 0, so up to 100
        // items go whose text length is a multiple of three, empty ones among them.
        if (round % 3 == 0) {
            // A few removed, their places left to the texts to come.
            std::vector<HTREEITEM> gone;
            for (const auto& entry : expected)
                if (entry.first != TreeModel::Handle(branch) && gone.size() < 100 &&
                    static_cast<int>(entry.second.size() % 3) == round % 3)
                    gone.push_back(entry.first);
            // Handles are gathered first and removed afterwards, because erasing entries from the
            // map while looping over it would invalidate the loop's iterator.
            for (HTREEITEM handle : gone) {
                m.Remove(m.Find(handle), [](TreeNode*) {});
                expected.erase(handle);
            }
            check("after removals");
        }
    }
    // The other items are children of the branch, so one removal empties the model, and the insert
    // after it starts with no text left in use.
    m.Remove(branch, [](TreeNode*) {});
    EXPECT_EQ(m.Count(), 0u);
    TreeNode* again = m.Insert(nullptr, TVI_LAST, L"again");
    EXPECT_EQ(TreeModel::Text(again), L"again");
}

// Room reserved before a fill takes the first block at the reserved size, and later blocks
// double from it: whatever the room, the same inserts, removals and inserts past the room give
// the same items under the same handles, in the same order, as a tree that grew from the start.
TEST(TreeModel, AReservedTreeHoldsWhatATreeGrownItemByItemHolds)
{
    // Runs a fixed series of inserts and removals on the model it is given and returns the handles
    // in the order they were made, including those of items removed on the way. Names come from
    // the running number of handles, so two runs give equal names at equal steps.
    auto build = [](TreeModel& m) {
        std::vector<HTREEITEM> handles;
        auto fill = [&](int branches, int children) {
            for (int b = 0; b < branches; ++b) {
                TreeNode* branch = m.Insert(nullptr, TVI_LAST, L"branch " + std::to_wstring(handles.size()));
                ASSERT_NE(branch, nullptr);
                handles.push_back(TreeModel::Handle(branch));
                for (int c = 0; c < children; ++c) {
                    // Children 3, 10, 17 and so on go to the front and the others to the end. The
                    // final order therefore differs from the order of creation, and a mix-up
                    // between the two would show.
                    TreeNode* node =
                        m.Insert(branch, c % 7 == 3 ? TVI_FIRST : TVI_LAST, L"item " + std::to_wstring(handles.size()));
                    ASSERT_NE(node, nullptr);
                    handles.push_back(TreeModel::Handle(node));
                }
            }
        };
        fill(30, 99);  // 3,000 items
        // Every fifth branch goes: its slots are taken again by the next items.
        for (std::size_t i = 0; i < handles.size(); i += 500)
            if (TreeNode* branch = m.Find(handles[i]))
                m.Remove(branch, [](TreeNode*) {});
        // The six removed branches, at indexes 0, 500 and so on to 2500, free 600 slots. These
        // 15,000 inserts use both freed slots and new ones, and 18,000 handles are returned in
        // total.
        fill(150, 99);  // past any room reserved below, into the blocks after it
        return handles;
    };
    // The tree to compare with. Reserve is not called on it, so it grows from its usual first
    // block.
    TreeModel grown;
    const std::vector<HTREEITEM> expected = build(grown);
    // Follows the firstChild and next links directly instead of looking up handles, so it checks
    // the order of the items apart from whether each can be found.
    auto shape = [](TreeModel& m) {
        std::wstring out;
        for (TreeNode* branch = m.Root()->firstChild; branch; branch = branch->next) {
            out += std::wstring(TreeModel::Text(branch)) + L":";
            for (TreeNode* child = branch->firstChild; child; child = child->next)
                out += std::wstring(TreeModel::Text(child)) + L",";
            out += L"\n";
        }
        return out;
    };
    const std::wstring expectedShape = shape(grown);

    // The sizes cover a room below a usual first block, one just above it, the exact size of the
    // first fill, a larger one, and one above all 18,000 inserts.
    for (std::size_t room :
         {std::size_t{1}, std::size_t{1025}, std::size_t{3000}, std::size_t{4096}, std::size_t{20000}}) {
        SCOPED_TRACE(room);
        TreeModel m;
        EXPECT_EQ(m.Reserve(room), room > 1024) << "a first block holds 1,024 items anyway";
        const std::vector<HTREEITEM> handles = build(m);
        // Equal handles, not just equal texts: the size of the blocks must not show in the handles
        // given out.
        ASSERT_EQ(handles, expected);
        EXPECT_FALSE(m.Reserve(100000)) << "no room is reserved once items are in";
        // Holds the address of every live node. A repeated address would mean that two handles
        // lead to one slot, for example where the reserved block meets the next one.
        std::set<const TreeNode*> places;
        for (HTREEITEM handle : handles) {
            TreeNode* node = m.Find(handle);
            TreeNode* before = grown.Find(handle);
            // For items of the removed branches both lookups must give null, and for the others
            // neither may. Comparing the two trees avoids a separate list of what was removed.
            ASSERT_EQ(node == nullptr, before == nullptr);
            if (node == nullptr)
                continue;
            ASSERT_TRUE(places.insert(node).second) << "two items in one place";
            ASSERT_EQ(TreeModel::Handle(node), handle);
            ASSERT_EQ(TreeModel::Text(node), TreeModel::Text(before));
        }
        EXPECT_EQ(m.Count(), grown.Count());
        EXPECT_EQ(shape(m), expectedShape);

        // Emptied, the tree begins again with blocks of the usual size, and may be reserved anew.
        while (TreeNode* first = m.Root()->firstChild)
            m.Remove(first, [](TreeNode*) {});
        // Reserve was refused above while items were in and is accepted again now that none are
        // left, so it is the current content that counts and not whether the tree was ever used.
        EXPECT_TRUE(m.Reserve(5000));
        TreeNode* again = m.Insert(nullptr, TVI_LAST, L"again");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(m.Find(TreeModel::Handle(again)), again);
    }
}

// TVI_SORT places each item by its text as it is inserted, while SortChildren reorders items
// already there, here by a number stored with each.
TEST(TreeModel, SortedInsertionAndSorting)
{
    TreeModel m;
    for (const wchar_t* s : {L"delta", L"Alpha", L"charlie", L"bravo"})
        m.Insert(nullptr, TVI_SORT, s);
    std::vector<std::wstring> names;
    for (TreeNode* n = m.Root()->firstChild; n; n = n->next)
        names.emplace_back(TreeModel::Text(n));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"bravo", L"charlie", L"delta"}));

    int param = 4;
    // Gives 4 to Alpha, 3 to bravo, 2 to charlie and 1 to delta, so sorting upwards by param must
    // turn the order round.
    for (TreeNode* n = m.Root()->firstChild; n; n = n->next)
        n->param = param--;
    // The compare function receives the params of two items and not the nodes. A null parent
    // stands for the top level, and the last argument keeps the sort from going into deeper
    // levels.
    m.SortChildren(nullptr, [](LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : a > b ? 1 : 0; }, 0, false);
    EXPECT_EQ(TreeModel::Text(m.Root()->firstChild), L"delta");
    EXPECT_EQ(TreeModel::Text(m.Root()->lastChild), L"Alpha");
    // Stepping back from the last child checks that the sort also rewrote the prev links and not
    // just the next links. The order is now delta, charlie, bravo, Alpha.
    EXPECT_EQ(TreeModel::Text(m.Root()->lastChild->prev), L"bravo");
}

// Fixture for the window tests: it makes trees, fills them and records what they report. Record
// and the handler for drawn items both replace onNotify, so a test uses one of them or its own.
// Trees are made after the handler is set where notices from the start matter.
class TreeCtrlTest : public ControlsTest {
protected:
    HWND MakeTree(DWORD style)
    {
        // The 50 is the number under which a test can later ask NoticesOf for this tree's notices.
        return Create(WC_TREEVIEW, L"", style | WS_BORDER, 10, 10, 220, 200, 50);
    }

    // Appends one item through the ordinary insert message and returns its handle, or null if the
    // tree refused it. A null parent means the top level. Items come out in the order of the
    // calls, which the tests use when they take a list index for a row.
    HTREEITEM Add(HWND tree, HTREEITEM parent, const wchar_t* text, LPARAM data = 0)
    {
        TVINSERTSTRUCTW ins{};
        ins.hParent = parent ? parent : TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        // The structure wants a pointer to writable text because it also serves for reading items,
        // but an insert just reads the text.
        ins.item.pszText = const_cast<LPWSTR>(text);
        ins.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }

    // A tree of cameras under the pointer, which rests on the second until its tip shows: the
    // tree, its items, the tip window and the pointer's place. The tip text comes from `onNotify`.
    struct TippedTree {
        HWND tree;
        std::vector<HTREEITEM> items;
        HWND tip;
        POINT at;
    };
    // Builds a list of count items, clicks the label of the second and nudges the pointer so that
    // its tip begins to wait. Count must be at least two, and onNotify must already be set, since
    // the tip's text is asked for during this call. An ASSERT cannot stand in a function that
    // returns a value, so the caller checks that the tip exists and shows.
    TippedTree HoverSecondOfCameras(int count)
    {
        TippedTree t{MakeTree(TVS_HASBUTTONS | TVS_INFOTIP), {}, nullptr, {}};
        for (int i = 0; i < count; ++i)
            t.items.push_back(Add(t.tree, nullptr, (L"Camera " + std::to_wstring(i)).c_str(), i));
        const RECT label = vela::automation::TreeItemRect(t.tree, t.items[1], true);
        t.at = POINT{label.left + 4, (label.top + label.bottom) / 2};
        // Item rectangles are in the tree's client coordinates, while simulated input takes screen
        // coordinates.
        ClientToScreen(t.tree, &t.at);
        ui.Click(t.at);
        // One pixel sideways stays on the same row and gives the tree a mouse move after the
        // click.
        ui.MoveTo(POINT{t.at.x + 1, t.at.y});
        t.tip = reinterpret_cast<HWND>(SendMessageW(t.tree, TVM_GETTOOLTIPS, 0, 0));
        if (t.tip != nullptr)
            ui.PumpUntil([&] { return IsWindowVisible(t.tip) != FALSE; }, 2000);
        return t;
    }

    // A copy of the fields the tests compare. The structure behind a notification is valid just
    // while it is being sent, so its pointer must not be kept.
    struct TreeNotice {
        UINT code;
        UINT action;
        HTREEITEM item;
        HTREEITEM old;
    };
    std::vector<TreeNotice> seen;
    // The notification code that Record's handler answers with TRUE, or 0 to refuse nothing. It is
    // read at the moment of the notification, so a test can change it between two steps.
    UINT vetoCode = 0;

    // Installs a handler that adds notices about expanding, selecting, deleting and dragging to
    // seen. Other codes are not stored.
    void Record()
    {
        onNotify = [this](NMHDR* h) -> LRESULT {
            const UINT codes[] = {TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGINGW, TVN_SELCHANGEDW, TVN_DELETEITEMW,
                TVN_BEGINDRAGW};
            if (std::find(std::begin(codes), std::end(codes), h->code) != std::end(codes)) {
                // The cast is valid for the codes in the list, which carry this structure. Other
                // notifications may pass a smaller one, so the code is tested first.
                auto* nm = reinterpret_cast<NMTREEVIEWW*>(h);
                seen.push_back(TreeNotice{h->code, nm->action, nm->itemNew.hItem, nm->itemOld.hItem});
            }
            // The answer comes after the recording, so a refused notification is still in seen.
            // For the expanding and selection changing codes, TRUE means that the change must not
            // happen.
            return h->code == vetoCode ? TRUE : 0;
        };
    }

    // Each item the tree draws, in the order it draws them.
    void RecordDrawnItems(std::vector<HTREEITEM>& drawn)
    {
        // The list is held by reference and must live as long as the tree can still paint with
        // this handler in place.
        onNotify = [&drawn](NMHDR* h) -> LRESULT {
            if (h->code != NM_CUSTOMDRAW)
                return 0;
            auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
            // A tree sends the notices for single items only if the answer at the start of
            // painting asks for them. Without this answer the list would stay empty.
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
                drawn.push_back(reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec));
            return CDRF_DODEFAULT;
        };
    }
};

// A click on the button runs through a question and a report: the expanding notice may refuse, and
// the expanded notice follows only when the branch really opened or closed.
TEST_F(TreeCtrlTest, ClickingTheButtonExpandsWithBothNotificationsAndCanBeVetoed)
{
    Record();
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    HTREEITEM org = Add(tree, nullptr, L"Head office");
    HTREEITEM dev = Add(tree, org, L"Recorder 1");
    Add(tree, dev, L"Channel 1");
    Add(tree, org, L"Recorder 2");
    ui.Pump();

    vetoCode = TVN_ITEMEXPANDINGW;
    EXPECT_FALSE(ExpandTreeItem(ui, tree, org));
    EXPECT_FALSE(IsTreeItemExpanded(tree, org));
    ASSERT_FALSE(seen.empty());
    // The last notice is the question itself, so no report of an expansion followed the refusal.
    EXPECT_EQ(seen.back().code, TVN_ITEMEXPANDINGW);

    vetoCode = 0;
    seen.clear();
    ASSERT_TRUE(ExpandTreeItem(ui, tree, org));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, TVN_ITEMEXPANDINGW);
    EXPECT_EQ(seen[1].code, TVN_ITEMEXPANDEDW);
    EXPECT_EQ(seen[1].action, TVE_EXPAND);
    EXPECT_EQ(seen[1].item, org);
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0) << "the button does not select";

    ASSERT_TRUE(ExpandTreeItem(ui, tree, dev));
    // Finding the channel by its path and asking for the recorder's first child must lead to the
    // same handle, which ties the search by text to the tree's own links.
    EXPECT_EQ(FindTreeItem(tree, {L"Head office", L"Recorder 1", L"Channel 1"}),
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(dev))));
    seen.clear();
    ASSERT_TRUE(ExpandTreeItem(ui, tree, org, false));
    // Closing also brings a pair of notices, and the action tells it apart from opening.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].action, TVE_COLLAPSE);
}

// Follows the caret through a selection by mouse, a refused one, the closing of the branch it is
// in, and a key press. Each step starts from where the previous one left the caret.
TEST_F(TreeCtrlTest, SelectingAnItemReportsOldAndNewAndMovesTheCaretOutOfCollapsedBranches)
{
    Record();
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    HTREEITEM a = Add(tree, nullptr, L"A");
    HTREEITEM a1 = Add(tree, a, L"A1");
    HTREEITEM b = Add(tree, nullptr, L"B");
    // Selecting B first gives the next change an old item to report. Without it the old handle
    // would be null.
    ASSERT_TRUE(SelectTreeItem(ui, tree, b));
    ASSERT_TRUE(SelectTreeItem(ui, tree, a1)) << "selecting a hidden item opens its parents";
    ASSERT_GE(seen.size(), 2u);
    // A reference into seen, which the next recorded notice may invalidate. It is used up before
    // the tree is touched again.
    const TreeNotice& changed = seen.back();
    EXPECT_EQ(changed.code, TVN_SELCHANGEDW);
    EXPECT_EQ(changed.action, TVC_BYMOUSE);
    EXPECT_EQ(changed.item, a1);
    EXPECT_EQ(changed.old, b);

    vetoCode = TVN_SELCHANGINGW;
    EXPECT_FALSE(SelectTreeItem(ui, tree, b));
    vetoCode = 0;
    // The refusal left the caret on A1, which is now hidden by the closing of A. The caret moves
    // up to A, and with A1 out of sight the Down key goes straight to B.
    SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), a);
    SetFocus(tree);
    ui.PressKey(VK_DOWN);
    ui.Pump();
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), b);
}

// A tree of light text on a dark ground keeps its selection readable when the focus goes
// elsewhere: the button face's text on the button face, as Windows draws an inactive selection.
TEST_F(TreeCtrlTest, ASelectionWithoutFocusIsDrawnInTheButtonFaceColours)
{
    HWND tree = MakeTree(TVS_SHOWSELALWAYS);
    SendMessageW(tree, TVM_SETBKCOLOR, 0, RGB(40, 40, 40));
    SendMessageW(tree, TVM_SETTEXTCOLOR, 0, RGB(250, 250, 250));
    HTREEITEM item = Add(tree, nullptr, L"Warehouse camera");
    // A second window that can take the focus, placed clear of the tree so that it does not cover
    // the label whose pixels are read.
    HWND other = Create(WC_BUTTON, L"Elsewhere", BS_PUSHBUTTON, 300, 10, 100, 24, 51);
    ASSERT_TRUE(SelectTreeItem(ui, tree, item));
    ui.Click(other);
    ui.Pump();
    ASSERT_NE(GetFocus(), tree);

    RECT label = vela::automation::TreeItemRect(tree, item, true);
    ASSERT_FALSE(IsRectEmpty(&label));
    // Asking for two points converts both corners of the rectangle in one call, since a RECT is
    // laid out as two POINTs.
    MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&label), 2);
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    int face = 0, text = 0, light = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            const COLORREF pixel = GetPixel(screen, x, y);
            face += pixel == GetSysColor(COLOR_BTNFACE);
            // One exact match is enough for the check below, because smoothed glyph edges may mix
            // the text colour with the ground.
            text += pixel == GetSysColor(COLOR_BTNTEXT);
            // The tree's own text colour has 250 in each channel, so text still drawn in it would
            // be counted here. The limit of 240 leaves some room for blending.
            light += GetRValue(pixel) > 240 && GetGValue(pixel) > 240 && GetBValue(pixel) > 240;
        }
    DeleteDC(screen);
    EXPECT_GT(face, 0) << "the button face behind the label";
    EXPECT_GT(text, 0) << "the label's text in the button face's text colour";
    EXPECT_EQ(light, 0) << "no near-white text on the grey";
}

// The same press would be a click if the pointer were released in place. Moving away first must
// give a drag notice for the item that was pressed, not for the one under the pointer at the end.
TEST_F(TreeCtrlTest, PressingAnItemAndMovingAwayBeginsADragInsteadOfAClick)
{
    Record();
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    HTREEITEM camera = Add(tree, nullptr, L"Camera");
    Add(tree, nullptr, L"Monitor wall");
    const RECT label = vela::automation::TreeItemRect(tree, camera, true);
    POINT from{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    // 40 pixels across and 60 down is far more than the small movement that still passes for a
    // click.
    POINT to{from.x + 40, from.y + 60};
    ClientToScreen(tree, &from);
    ClientToScreen(tree, &to);
    Clear();
    ui.Drag(from, to);
    ui.Pump();
    const auto drag = std::find_if(seen.begin(), seen.end(), [](auto& n) { return n.code == TVN_BEGINDRAGW; });
    ASSERT_NE(drag, seen.end());
    EXPECT_EQ(drag->item, camera);
    const auto codes = NoticesOf(50);
    // A press that became a drag must not be reported as a click as well, or the parent would act
    // on it twice.
    EXPECT_EQ(std::find(codes.begin(), codes.end(), NM_CLICK), codes.end());
}

// Each part of a row must answer with its own flag, because the control decides by the part
// whether a click selects, toggles or expands.
TEST_F(TreeCtrlTest, HitTestsFindTheButtonCheckBoxIconAndLabel)
{
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    HTREEITEM a = Add(tree, nullptr, L"Alpha");
    // The child is there to give Alpha a button. It stays hidden, so Alpha is the one row in the
    // tree.
    Add(tree, a, L"Child");
    const RECT label = vela::automation::TreeItemRect(tree, a, true);
    ASSERT_FALSE(IsRectEmpty(&label));
    const int y = (label.top + label.bottom) / 2;
    const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
    struct Case {
        int x;
        UINT flags;
    };
    // The points are taken from the label's edges and the tree's own indent. No image list is set,
    // so the check box is right beside the label and 5 pixels to its left hits it. Half an indent
    // falls in the middle of the button column.
    const Case cases[] = {
        {label.left + 3, TVHT_ONITEMLABEL},
        {label.left - 5, TVHT_ONITEMSTATEICON},
        {indent / 2, TVHT_ONITEMBUTTON},
        {label.right + 10, TVHT_ONITEMRIGHT},
    };
    for (const auto& c : cases) {
        TVHITTESTINFO info{};
        info.pt = POINT{c.x, y};
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))), a);
        EXPECT_EQ(info.flags, c.flags) << c.x;
    }
    TVHITTESTINFO below{};
    // Far below the single row, so there is no item to return and the flag says that the point is
    // in empty space.
    below.pt = POINT{20, 150};
    EXPECT_EQ(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below)), 0);
    EXPECT_EQ(below.flags, TVHT_NOWHERE);

    EXPECT_TRUE(ToggleTreeCheck(ui, tree, a));
    // In a tree with check boxes, state image 1 is the empty box and 2 the ticked one.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_STATEIMAGEMASK),
        static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
}

// The order matters to a parent that wants to decide on a click: it is told while the box still
// has its old state, and a nonzero answer stops the toggle.
TEST_F(TreeCtrlTest, TheParentSeesACheckBoxClickBeforeTheBoxTogglesAndMayKeepIt)
{
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    HTREEITEM a = Add(tree, nullptr, L"Alpha");
    auto state = [&] { return SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_STATEIMAGEMASK); };
    const LRESULT clear = state();
    // No value of the state bits equals -1, so a click notice that never came cannot be taken for
    // one that saw the old state.
    LRESULT seenAtClick = -1;
    LRESULT answer = 0;
    onNotify = [&](NMHDR* header) -> LRESULT {
        if (header->code != NM_CLICK)
            return 0;
        // Read inside the notification, which is the one moment that shows whether the box toggled
        // before or after the parent was told.
        seenAtClick = state();
        return answer;
    };
    EXPECT_TRUE(ToggleTreeCheck(ui, tree, a));
    EXPECT_EQ(seenAtClick, clear);
    EXPECT_EQ(state(), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));

    answer = 1;
    // The helper reports success although the box stays as it is, so its result does not tell
    // whether the box toggled. The state has to be read, and it is 2 both during the click and
    // after it.
    EXPECT_TRUE(ToggleTreeCheck(ui, tree, a));
    EXPECT_EQ(seenAtClick, static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
    EXPECT_EQ(state(), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2))) << "a handled click keeps the box";
}

// The typed text takes effect only when the parent answers TRUE at the end of editing. The test
// refuses once, accepts once and then cancels.
TEST_F(TreeCtrlTest, LabelEditingAsksTheParentToAcceptTheNewText)
{
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_EDITLABELS);
    HTREEITEM a = Add(tree, nullptr, L"Old name");
    bool accept = false;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == TVN_ENDLABELEDITW) {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(h);
            // The text pointer is null when editing was cancelled, so acceptance also depends on
            // there being a text.
            return accept && info->item.pszText ? TRUE : FALSE;
        }
        return 0;
    };
    HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_TRUE(edit);
    ui.Type(L"Refused");
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_EQ(TreeItemText(tree, a), L"Old name");
    // Refusing the text still ends the edit: its window is gone and a new one must be opened for
    // the next attempt.
    EXPECT_FALSE(IsWindow(edit));

    accept = true;
    edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(a)));
    ui.Type(L"New name");
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_EQ(TreeItemText(tree, a), L"New name");

    // The handler is still set to accept, so the unchanged text is due to Escape and not to a
    // refusal.
    edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(a)));
    ui.Type(L"Dropped");
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_EQ(TreeItemText(tree, a), L"New name") << "Escape cancels";
}

// Goes through the life of a tip: hidden at first, shown after the delay, taken down when the
// pointer leaves and shown again when it returns.
TEST_F(TreeCtrlTest, InfoTipsComeFromTheParentAfterTheDelayOnTheVirtualClock)
{
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_INFOTIP);
    HTREEITEM a = Add(tree, nullptr, L"Camera", 7);
    int asked = 0;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == TVN_GETINFOTIPW) {
            auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(h);
            EXPECT_EQ(tip->hItem, a);
            // The value given at insertion comes back with the request, so a parent can find its
            // data without asking the tree.
            EXPECT_EQ(tip->lParam, 7);
            // The buffer belongs to the control and holds cchTextMax characters, which bounds the
            // copy.
            wcsncpy(tip->pszText, L"192.168.0.7 online", static_cast<std::size_t>(tip->cchTextMax));
            ++asked;
        }
        return 0;
    };
    const RECT label = vela::automation::TreeItemRect(tree, a, true);
    POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    ClientToScreen(tree, &at);
    ui.MoveTo(at);
    ui.Pump();
    HWND tip = reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tip);
    // The pointer has just arrived and the delay has not passed, so the tip window exists but does
    // not show yet.
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_TRUE(ui.PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 2000));
    EXPECT_EQ(asked, 1);
    // The box fits its text, not the tree's 400-pixel limit for a line.
    RECT box{};
    GetClientRect(tip, &box);
    HDC dc = GetDC(tip);
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(tip, WM_GETFONT, 0, 0));
    // Text is measured in the font selected into the device context, so the tip's own font goes in
    // first, with a stock font if the tip names none. The old font is put back before the context
    // is released.
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    GetTextExtentPoint32W(dc, L"192.168.0.7 online", 18, &text);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
    EXPECT_GE(box.right, text.cx);
    // Twelve pixels are left for margins and border. A box laid out to a fixed line width would be
    // far wider than this short text.
    EXPECT_LE(box.right, text.cx + 12);

    // Leaving the tree takes the tip down, though no further move reaches the tree.
    POINT outside{2, 2};
    ClientToScreen(GetParent(tree), &outside);
    ui.MoveTo(outside);
    EXPECT_TRUE(ui.PumpUntil([&] { return IsWindowVisible(tip) == FALSE; }, 200));
    // Coming back over the item shows it again.
    ui.MoveTo(at);
    EXPECT_TRUE(ui.PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 2000));
}

// The pointer stays over one place while the rows move under it, so no mouse move tells the tree
// that another item is there. The tip must follow the scroll itself.
TEST_F(TreeCtrlTest, AWheelUnderAStillPointerTipsTheItemNowUnderIt)
{
    std::vector<HTREEITEM> asked;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == TVN_GETINFOTIPW)
            asked.push_back(reinterpret_cast<NMTVGETINFOTIPW*>(h)->hItem);
        return 0;
    };
    // Named one by one: the lambdas below capture them, and clang before 16 captures no structured binding.
    const TippedTree hovered = HoverSecondOfCameras(40);
    const HWND tree = hovered.tree, tip = hovered.tip;
    const std::vector<HTREEITEM>& items = hovered.items;
    const POINT at = hovered.at;
    ASSERT_TRUE(tip);
    ASSERT_TRUE(IsWindowVisible(tip));
    // One request so far, for the second item. The later steps count on from here, to two and then
    // to three.
    ASSERT_EQ(asked, std::vector<HTREEITEM>{items[1]});

    // Three rows a notch: "Camera 4" comes under the pointer, which does not move.
    ui.Wheel(at, -1);
    ui.Pump();
    // With item 3 as the first row, the pointer, still over the second row, is on item 4.
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), reinterpret_cast<LRESULT>(items[3]));
    EXPECT_TRUE(ui.PumpUntil([&] { return asked.size() == 2 && IsWindowVisible(tip) != FALSE; }, 2000));
    EXPECT_EQ(asked.back(), items[4]) << "the tip names the item under the pointer after the scroll";

    // The scroll bar's down arrow moves the rows a line; the pointer comes back to the same place.
    RECT frame{};
    GetWindowRect(tree, &frame);
    // The middle of the arrow at the lower right: half a scroll bar in from the corner, and one
    // pixel more for the window's border.
    ui.Click(POINT{frame.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2, frame.bottom - 1 - GetSystemMetrics(SM_CYVSCROLL) / 2});
    ui.MoveTo(at);
    ui.Pump();
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), reinterpret_cast<LRESULT>(items[4]));
    EXPECT_TRUE(ui.PumpUntil([&] { return asked.size() == 3 && IsWindowVisible(tip) != FALSE; }, 2000));
    // The first row went from 3 to 4, so the second row now holds item 5.
    EXPECT_EQ(asked.back(), items[5]);
}

TEST_F(TreeCtrlTest, AKeyThatScrollsUnderAStillPointerTipsTheItemNowUnderIt)
{
    std::vector<HTREEITEM> asked;
    // Odd items have a tip, even ones none.
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code != TVN_GETINFOTIPW)
            return 0;
        auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(h);
        asked.push_back(tip->hItem);
        // The number stored with an item is its index, so item 3 answers "Tip 3" and item 4 an
        // empty text, which means no tip.
        const std::wstring text = tip->lParam % 2 == 1 ? L"Tip " + std::to_wstring(tip->lParam) : L"";
        wcsncpy(tip->pszText, text.c_str(), static_cast<std::size_t>(tip->cchTextMax));
        return 0;
    };
    // Named one by one: the lambdas below capture them, and clang before 16 captures no structured binding.
    const TippedTree hovered = HoverSecondOfCameras(60);
    const HWND tree = hovered.tree, tip = hovered.tip;
    const std::vector<HTREEITEM>& items = hovered.items;
    ASSERT_TRUE(tip);
    ASSERT_TRUE(IsWindowVisible(tip));
    ASSERT_EQ(asked, std::vector<HTREEITEM>{items[1]});

    // A key that moves the rows under the pointer, which stays where it is, has the tip name the
    // item now under it, or hides it where that item has none; a key that moves only the
    // selection leaves the tip alone.
    auto topIndex = [&] {
        const auto top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
        // Turns the first visible handle into its index. A handle not in the list gives the size
        // of the list, which the check on top + 1 in the loop catches.
        return static_cast<std::size_t>(std::find(items.begin(), items.end(), top) - items.begin());
    };
    int scrolls = 0;
    // End and Home jump to the two ends, then three pages down and three up. Some keys may move
    // just the selection, and the loop tells the two cases apart by comparing the first row before
    // and after.
    for (UINT key : {VK_END, VK_HOME, VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR, VK_PRIOR, VK_PRIOR}) {
        SCOPED_TRACE(key);
        const std::size_t topBefore = topIndex();
        const std::size_t before = asked.size();
        const BOOL shownBefore = IsWindowVisible(tip);
        ui.PressKey(key);
        ui.Pump();
        const std::size_t top = topIndex();
        ASSERT_LT(top + 1, items.size());
        if (top == topBefore) {
            // Pumped once more, so that a tip request which comes late would still be counted
            // against a key that scrolled nothing.
            ui.Pump();
            EXPECT_EQ(asked.size(), before);
            EXPECT_EQ(IsWindowVisible(tip), shownBefore);
            continue;
        }
        ++scrolls;
        // The pointer rests on the second row of the page, so the item under it is one past the
        // first: with row 3 on top it is item 4, which has no tip.
        const std::size_t under = top + 1;
        if (under % 2 == 1) {
            EXPECT_TRUE(ui.PumpUntil([&] { return asked.size() > before && IsWindowVisible(tip) != FALSE; }, 2000));
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.back(), items[under]) << "the tip names the item under the pointer";
        } else {
            // Waits for the request first. Checking at once that the tip is hidden would also pass
            // while the tree had not yet noticed the scroll.
            EXPECT_TRUE(ui.PumpUntil([&] { return asked.size() > before; }, 2000));
            EXPECT_FALSE(IsWindowVisible(tip)) << "the item under the pointer has no tip";
        }
    }
    // Without this the loop could pass with every key taking the branch that scrolls nothing, and
    // the tips after a scroll would go untested.
    EXPECT_GE(scrolls, 5);
}

// Wheel messages go by default to the window with the focus, so the tree must be chosen by the
// pointer instead. Two trees side by side show both the one that should move and the one that
// should not.
TEST_F(TreeCtrlTest, TheWheelScrollsTheTreeUnderThePointerWhicheverHasTheFocus)
{
    HWND left = MakeTree(TVS_HASBUTTONS);
    // Starts at 240, to the right of the first tree, which ends at 230, so the centre of each lies
    // over that tree alone.
    HWND right = Create(WC_TREEVIEW, L"", TVS_HASBUTTONS | WS_BORDER, 240, 10, 220, 200, 51);
    std::vector<HTREEITEM> leftItems, rightItems;
    for (int i = 0; i < 40; ++i) {
        leftItems.push_back(Add(left, nullptr, (L"Camera " + std::to_wstring(i)).c_str()));
        rightItems.push_back(Add(right, nullptr, (L"Input " + std::to_wstring(i)).c_str()));
    }
    const auto firstShown = [](HWND tree) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    };
    // The operator works in the right tree, then turns the wheel over the left one without a click.
    ui.Click(ui.CentreOf(right));
    ui.Pump();
    ASSERT_EQ(GetFocus(), right);
    ui.Wheel(ui.CentreOf(left), -1);
    ui.Pump();
    EXPECT_EQ(firstShown(left), leftItems[3]) << "three rows a notch, in the tree under the pointer";
    EXPECT_EQ(firstShown(right), rightItems[0]) << "the tree with the focus stays where it was";
    EXPECT_EQ(GetFocus(), right) << "turning the wheel moves no focus";

    // Two notches at three rows each bring row 6 to the top. This time the pointer is over the
    // tree that also has the focus.
    ui.Wheel(ui.CentreOf(right), -2);
    ui.Pump();
    EXPECT_EQ(firstShown(right), rightItems[6]);
    EXPECT_EQ(firstShown(left), leftItems[3]);
}

// A fill appends a device's children in one message: the items, their handles, their order and
// what the page shows must be those that one insert per item makes, whatever the items carry.
TEST_F(TreeCtrlTest, ItemsAppendedInOneMessageAreThoseOneInsertPerItemMakes)
{
    wchar_t longText[300];
    std::fill(std::begin(longText), std::end(longText) - 1, L'x');
    longText[299] = L'\0';
    // Fills every field whatever the mask says, so an item whose mask leaves out its images also
    // checks that fields not announced are ignored. The selected image is one above the normal
    // image, which shows up any mix-up of the two.
    auto item = [](UINT mask, const wchar_t* text, int image, LPARAM param, UINT state = 0, int children = 0) {
        TVITEMW it{};
        it.mask = mask;
        it.pszText = const_cast<LPWSTR>(text);
        it.iImage = image;
        it.iSelectedImage = image + 1;
        it.lParam = param;
        it.state = state;
        it.stateMask = state;
        it.cChildren = children;
        return it;
    };
    const UINT looks = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // Each entry differs in what an insert may carry: few fields, an empty or very long text, bold
    // or opened state, a button without children, or a text the parent supplies on demand. That
    // last one is a marker value and not an address, so it must not be read as a string.
    const TVITEMW items[] = {
        item(looks, L"Camera 1", 2, 101),
        item(TVIF_TEXT, L"text only", 0, 0),
        item(looks, L"", 3, 102),
        item(looks, longText, 4, 103),
        item(looks | TVIF_STATE, L"bold", 5, 104, TVIS_BOLD),
        item(looks | TVIF_STATE, L"opened", 6, 105, TVIS_EXPANDED),
        item(looks | TVIF_CHILDREN, L"button before children", 7, 106, 0, 1),
        item(TVIF_TEXT | TVIF_PARAM, LPSTR_TEXTCALLBACKW, 0, 107),
        item(looks, L"Input 2", 36, 108),
    };
    const UINT count = static_cast<UINT>(std::size(items));

    // What a tree looks like from outside, in a form that can be compared between two windows.
    struct Shown {
        std::vector<std::wstring> lines;  // every item: handle, parent, text, images, data, state, children
        std::vector<HTREEITEM> drawn;
        LRESULT count = 0;
    };
    // Walks the tree by messages and writes one line per item, then forces a full repaint to learn
    // which items are drawn. Handles are part of the lines, so two trees compare equal only if
    // their handles are equal too.
    auto read = [&](HWND tree, std::vector<HTREEITEM>& drawn) {
        Shown shown;
        auto next = [&](UINT code, HTREEITEM from) {
            return reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
        };
        // A std::function, because the lambda has to call itself for the children of each item.
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
            for (HTREEITEM it = parent ? next(TVGN_CHILD, parent) : next(TVGN_ROOT, nullptr); it;
                 it = next(TVGN_NEXT, it)) {
                wchar_t text[400] = {};
                TVITEMW get{};
                get.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
                get.hItem = it;
                get.stateMask = 0xFFFF;
                get.pszText = text;
                get.cchTextMax = 400;
                EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
                std::wostringstream line;
                // An item whose text is asked for may answer with the marker in place of a buffer.
                // Writing that marker out as text would read from an invalid address.
                line << it << L" under " << parent << L" '"
                     << (get.pszText == LPSTR_TEXTCALLBACKW ? L"<asked>" : get.pszText) << L"' " << get.iImage << L"/"
                     << get.iSelectedImage << L" data " << get.lParam << L" state " << get.state << L" children "
                     << get.cChildren;
                // Where its label is drawn: its row among the rows above it, its indent by its depth.
                RECT label{};
                *reinterpret_cast<HTREEITEM*>(&label) = it;
                // An item inside a closed branch has no rectangle and the message fails, so its
                // line simply ends without a place.
                if (SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)))
                    line << L" at " << label.left << L"," << label.top;
                shown.lines.push_back(line.str());
                walk(it);
            }
        };
        walk(nullptr);
        // Cleared right before the repaint, so that items painted while the tree was being filled
        // do not count.
        drawn.clear();
        InvalidateRect(tree, nullptr, TRUE);
        UpdateWindow(tree);
        ui.Pump();
        shown.drawn = drawn;
        shown.count = SendMessageW(tree, TVM_GETCOUNT, 0, 0);
        return shown;
    };

    for (DWORD style : {DWORD{TVS_HASBUTTONS | TVS_LINESATROOT}, DWORD{TVS_HASBUTTONS | TVS_CHECKBOXES}}) {
        SCOPED_TRACE(style);
        std::vector<HTREEITEM> drawn;
        RecordDrawnItems(drawn);
        // One by one: a branch, the items below it and at the top level, a closed branch with them.
        HWND single = MakeTree(style);
        HTREEITEM branch = Add(single, nullptr, L"Branch");
        const HTREEITEM opening = Add(single, branch, L"First");  // a branch opens with a child
        ASSERT_TRUE(SendMessageW(single, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch)));
        HTREEITEM closed = Add(single, nullptr, L"Closed");
        // Slots of deleted items are taken again, under handles they never had.
        for (const wchar_t* gone : {L"Gone 1", L"Gone 2"})
            SendMessageW(single, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Add(single, branch, gone)));
        // Three parents with nine items each give 27 handles, in the order of the single inserts.
        std::vector<HTREEITEM> expected;
        for (HTREEITEM parent : {branch, HTREEITEM{TVI_ROOT}, closed})
            for (const TVITEMW& it : items) {
                TVINSERTSTRUCTW ins{};
                ins.hParent = parent;
                ins.hInsertAfter = TVI_LAST;
                ins.item = it;
                expected.push_back(reinterpret_cast<HTREEITEM>(
                    SendMessageW(single, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins))));
                ASSERT_NE(expected.back(), nullptr);
            }
        const Shown one = read(single, drawn);
        DestroyWindow(single);  // its rows are not drawn again with the other tree's

        HWND bulk = MakeTree(style);
        // The second tree repeats the same steps before the bulk insert. Handles depend on what
        // was done in a tree and not on the window, so they can be compared across the two, and
        // these checks make sure that both start alike.
        ASSERT_EQ(Add(bulk, nullptr, L"Branch"), branch);
        ASSERT_EQ(Add(bulk, branch, L"First"), opening);
        ASSERT_TRUE(SendMessageW(bulk, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(branch)));
        ASSERT_EQ(Add(bulk, nullptr, L"Closed"), closed);
        for (const wchar_t* gone : {L"Gone 1", L"Gone 2"})
            SendMessageW(bulk, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Add(bulk, branch, gone)));
        std::vector<HTREEITEM> inserted(3 * count, HTREEITEM{});
        int part = 0;
        for (HTREEITEM parent : {branch, HTREEITEM{TVI_ROOT}, closed}) {
            // The handles for the three parents go into one list at offsets 0, 9 and 18, which
            // leaves them in the same order as the single inserts.
            TVAPPENDITEMSW append{parent, items, count, inserted.data() + part++ * count};
            EXPECT_EQ(SendMessageW(bulk, TVM_APPENDITEMSW, 0, reinterpret_cast<LPARAM>(&append)), count);
        }
        EXPECT_EQ(inserted, expected) << "the same handles, in the same order";
        const Shown all = read(bulk, drawn);
        EXPECT_EQ(all.lines, one.lines);
        EXPECT_EQ(all.count, one.count);
        EXPECT_EQ(all.drawn, one.drawn);
        EXPECT_FALSE(all.drawn.empty());

        // A parent the tree does not have takes nothing, and every handle out is null.
        std::vector<HTREEITEM> refused(count, branch);
        TVAPPENDITEMSW stale{reinterpret_cast<HTREEITEM>(0x7777770), items, count, refused.data()};
        EXPECT_EQ(SendMessageW(bulk, TVM_APPENDITEMSW, 0, reinterpret_cast<LPARAM>(&stale)), 0);
        EXPECT_EQ(refused, std::vector<HTREEITEM>(count, HTREEITEM{}));
        EXPECT_EQ(SendMessageW(bulk, TVM_GETCOUNT, 0, 0), one.count);
        DestroyWindow(bulk);
    }
}

// A tree still in use tells its parent of each item it deletes, all of them included; a tree
// destroyed lets its items go with it at once, untold (a large site's trees hold a hundred thousand
// items), whatever was selected, opened or on the page.
TEST_F(TreeCtrlTest, ADestroyedTreeLetsItsItemsGoUntold)
{
    Record();
    // Each of 50 sites has three devices with two cameras each, ten items with the site itself and
    // 500 in total. Every second site is opened, and the last camera is selected and scrolled to,
    // so that selection, open branches and page are all in use when the tree goes.
    auto fill = [&](HWND tree) {
        HTREEITEM last = nullptr;
        for (int i = 0; i < 50; ++i) {
            const HTREEITEM top = Add(tree, nullptr, (L"Site " + std::to_wstring(i)).c_str(), i);
            for (int j = 0; j < 3; ++j) {
                const HTREEITEM device = Add(tree, top, L"device", j);
                for (int k = 0; k < 2; ++k)
                    last = Add(tree, device, L"camera", k);
            }
            if (i % 2 == 0)
                SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
        }
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(last));
        SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last));
        EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 500);
    };
    auto deleted = [&] {
        return std::count_if(seen.begin(), seen.end(), [](auto& n) { return n.code == TVN_DELETEITEMW; });
    };
    HWND used = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    fill(used);
    // Filling has recorded notices of its own, so the list starts empty for the deletion that is
    // measured.
    seen.clear();
    SendMessageW(used, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // One notice per item, those in closed branches included, so a parent can free data it keeps
    // for each item.
    EXPECT_EQ(deleted(), 500);
    EXPECT_EQ(SendMessageW(used, TVM_GETCOUNT, 0, 0), 0);
    fill(used);  // filled again after the items went
    DestroyWindow(used);

    HWND gone = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    fill(gone);
    // Has the page painted once, so the window is destroyed from the state it would have in use.
    UpdateWindow(gone);
    seen.clear();
    DestroyWindow(gone);
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(deleted(), 0);
}

// Deleting the very item that the page starts at must leave the page starting at another that
// still exists.
TEST_F(TreeCtrlTest, DeletingItemsNotifiesEachAndKeepsThePageOnALiveItem)
{
    Record();
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    std::vector<HTREEITEM> roots;
    for (int i = 0; i < 40; ++i) {
        const std::wstring name = L"Item " + std::to_wstring(i);
        roots.push_back(Add(tree, nullptr, name.c_str()));
        Add(tree, roots.back(), L"child");
    }
    SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(roots[30]));
    const HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    EXPECT_NE(first, roots[0]);
    seen.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(first)));
    // The item and its one child, which is closed away and still gets a notice.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& n) { return n.code == TVN_DELETEITEMW; }), 2);
    const HTREEITEM after = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    EXPECT_TRUE(after);
    EXPECT_NE(after, first);
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(first))) << "a stale handle is refused";
    // 40 items with a child each make 80, less the two deleted. The refused second deletion
    // changes nothing.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 78);
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
}

// The cost of painting must follow the height of the window and not the size of the tree, and the
// scroll bar must still describe all 10,001 rows.
TEST_F(TreeCtrlTest, ScrollingALargeTreeDrawsOnlyThePage)
{
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    std::vector<HTREEITEM> drawn;
    RecordDrawnItems(drawn);
    HTREEITEM org = Add(tree, nullptr, L"Organisation");
    for (int i = 0; i < 10000; ++i)
        Add(tree, org, L"Channel");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(org));
    drawn.clear();
    SendMessageW(tree, WM_VSCROLL, SB_BOTTOM, 0);
    ui.Pump();
    const LRESULT page = SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0);
    EXPECT_FALSE(drawn.empty());
    // The visible count covers rows that fit in full, so one more row cut off at the edge may be
    // drawn.
    EXPECT_LE(static_cast<LRESULT>(drawn.size()), page + 1);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 10000);
    // Positions count from 0, so 10,001 rows end at 10,000. At the bottom the first row is the
    // total less a page: with a page of 10 that is 9,991, and one click on the up arrow gives
    // 9,990.
    EXPECT_EQ(si.nPos, 10001 - static_cast<int>(page));
    EXPECT_TRUE(ClickScrollArrow(ui, tree, SB_VERT, false));
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 10000 - static_cast<int>(page));
}

// An item opened by its state, as a fill opens the departments it placed, is told to nobody; the
// page and the scroll bars follow as they follow an expansion. With redraw off, as while a fill
// places its items, the bars are set when redraw is back on, to what setting each change gives.
TEST_F(TreeCtrlTest, OpeningByStateIsUntoldAndTheScrollBarsFollowOnceRedrawIsBack)
{
    Record();
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    std::vector<HTREEITEM> departments;
    for (int d = 0; d < 3; ++d) {
        departments.push_back(Add(tree, nullptr, (L"Department " + std::to_wstring(d)).c_str()));
        for (int i = 0; i < 20; ++i)
            Add(tree, departments.back(), L"Camera");
    }
    const LRESULT page = SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0);
    ASSERT_GT(page, 1);
    // The three departments and the 20 cameras of one make 23 rows. A page smaller than that is
    // needed for the scroll bar to exist and for scrolling to the bottom to move anything.
    ASSERT_LT(page, 23) << "the rows of one open department go past the page";
    auto vertical = [&] {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
        return si;
    };
    // Opens an item by setting its state bits, not by the expand message. The second bit also
    // marks it as opened once, which the last step of the test relies on.
    auto open = [&](HTREEITEM item) {
        TVITEMW data{};
        data.mask = TVIF_STATE;
        data.hItem = item;
        data.state = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        data.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        return SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data)) != FALSE;
    };
    seen.clear();
    ASSERT_TRUE(open(departments[0]));
    EXPECT_TRUE(IsTreeItemExpanded(tree, departments[0]));
    // The maximum is the index of the last row: 23 rows give 22. With all three departments open,
    // 63 rows give 62.
    EXPECT_EQ(vertical().nMax, 3 + 20 - 1);
    EXPECT_EQ(static_cast<LRESULT>(vertical().nPage), page);

    // Scrolled to the bottom, then a department opened above the page: the page keeps its first row.
    SendMessageW(tree, WM_VSCROLL, SB_BOTTOM, 0);
    const HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    const int position = vertical().nPos;
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    ASSERT_TRUE(open(departments[1]));
    ASSERT_TRUE(open(departments[2]));
    // Both openings happened with redraw off, so this one message has to bring the bar up to date
    // for the two together while the page stays where it was.
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    const SCROLLINFO after = vertical();
    EXPECT_EQ(after.nMax, 3 + 60 - 1);
    EXPECT_EQ(after.nPos, position);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)), first);
    EXPECT_TRUE(seen.empty()) << "opened by its state, an item is told to no one";

    // Opened once, as by an expansion: closed and expanded again by the program, it is not told.
    ASSERT_TRUE(ExpandTreeItem(ui, tree, departments[2], false));
    // Closing the department through its button has sent notices. They are dropped here, so the
    // list shows only what the expand message causes.
    seen.clear();
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(departments[2]));
    EXPECT_TRUE(IsTreeItemExpanded(tree, departments[2]));
    EXPECT_TRUE(seen.empty());
}

// Two departments of forty cameras each: one tree holds them from the start, the other is told
// of their rows and places a department's cameras when asked. A person scrolling, pressing keys or
// finding an item sees the same in both, and a department off the page is never asked for.
TEST_F(TreeCtrlTest, RowsGivenLaterShowAndAnswerAsRowsPlacedAtOnce)
{
    constexpr int kCameras = 40;
    // Handles of the four items that both trees have from the start. The depot has no children and
    // stands before the promised rows of its department.
    struct Site {
        HWND tree;
        HTREEITEM top, north, depot, south;
    };
    auto camera = [](const wchar_t* department, int i) { return std::wstring(department) + L" camera " + std::to_wstring(i); };
    auto addCameras = [&](HWND tree, HTREEITEM department, const wchar_t* name) {
        for (int i = 1; i <= kCameras; ++i)
            Add(tree, department, camera(name, i).c_str());
    };
    // Builds the same site twice over, either with its cameras or with just their number
    // announced. The position also feeds into the number of the window, so the two trees of a pair
    // differ in both.
    auto make = [&](int x, bool later) {
        Site s{Create(WC_TREEVIEW, L"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, x, 10, 200, 200,
                   60 + x),
               nullptr, nullptr, nullptr, nullptr};
        s.top = Add(s.tree, nullptr, L"Site");
        s.north = Add(s.tree, s.top, L"North");
        s.depot = Add(s.tree, s.north, L"Depot");
        s.south = Add(s.tree, s.top, L"South");
        if (later) {
            // The number of rows goes in the first parameter and the item in the second. It is
            // announced before the branches are opened, so opening them already counts these rows.
            EXPECT_TRUE(SendMessageW(s.tree, TVM_SETROWSLATER, kCameras, reinterpret_cast<LPARAM>(s.north)));
            EXPECT_TRUE(SendMessageW(s.tree, TVM_SETROWSLATER, kCameras, reinterpret_cast<LPARAM>(s.south)));
        } else {
            addCameras(s.tree, s.north, L"North");
            addCameras(s.tree, s.south, L"South");
        }
        for (HTREEITEM open : {s.top, s.north, s.depot, s.south})
            SendMessageW(s.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(open));
        return s;
    };
    std::vector<HTREEITEM> asked;
    // Tells the handler which tree it may answer for. Each block sets it right after building its
    // trees and before anything is pumped, so that the first request finds it in place.
    Site* lazySite = nullptr;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code != TVN_PLACEROWSLATER || lazySite == nullptr || h->hwndFrom != lazySite->tree)
            return 0;
        const HTREEITEM department = reinterpret_cast<NMTREEVIEWW*>(h)->itemNew.hItem;
        asked.push_back(department);
        // The cameras are added while the notification is still being handled, as many as were
        // announced, so the walk that asked can go on over them when it returns.
        addCameras(h->hwndFrom, department, department == lazySite->north ? L"North" : L"South");
        return 0;
    };
    // Compares two trees pixel by pixel and by their vertical scroll bars. Pumping first lets both
    // finish painting, and the tree that gets its rows later may ask for them at that point.
    auto sameLook = [&](const Site& a, const Site& b, const char* when) {
        ui.Pump();
        vela::ui::Surface one, two;
        ASSERT_TRUE(vela::ui::CaptureWindow(a.tree, one));
        ASSERT_TRUE(vela::ui::CaptureWindow(b.tree, two));
        ASSERT_EQ(one.Width(), two.Width());
        // The loops read both images by the size of the first, so equal sizes have to be certain
        // before they run.
        ASSERT_EQ(one.Height(), two.Height());
        int differing = 0;
        for (int y = 0; y < one.Height(); ++y)
            for (int x = 0; x < one.Width(); ++x)
                differing += one.At(x, y) != two.At(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << when;
        SCROLLINFO si1{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        SCROLLINFO si2 = si1;
        GetScrollInfo(a.tree, SB_VERT, &si1);
        GetScrollInfo(b.tree, SB_VERT, &si2);
        EXPECT_EQ(si1.nMax, si2.nMax) << when;
        EXPECT_EQ(si1.nPos, si2.nPos) << when;
    };
    // Turns the wheel over the middle of a tree, since the pointer decides which tree scrolls.
    auto wheel = [&](const Site& s, int notches) {
        RECT r{};
        GetWindowRect(s.tree, &r);
        ui.Wheel(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, notches);
    };

    {
        Site eager = make(10, false);
        Site lazy = make(220, true);
        lazySite = &lazy;
        sameLook(eager, lazy, "the first page");
        // The first page starts at Site and reaches into North's cameras, rows 3 to 42. South is
        // at row 43, so its cameras are not wanted yet.
        EXPECT_EQ(asked, std::vector<HTREEITEM>{lazy.north}) << "only the department on the page";
        // At three rows a notch the top goes to row 12, 36 and 60 and then back to 0. Row 60 is
        // inside South's cameras, which begin at row 44, so both departments have been on the page
        // by then.
        for (int notches : {-4, -8, -8, 20}) {
            wheel(eager, notches);
            wheel(lazy, notches);
            sameLook(eager, lazy, "scrolled by the wheel");
        }
        // One entry per department: scrolling back over rows already placed asks for nothing
        // again.
        EXPECT_EQ(asked, (std::vector<HTREEITEM>{lazy.north, lazy.south}));
        EXPECT_EQ(SendMessageW(lazy.tree, TVM_GETCOUNT, 0, 0), SendMessageW(eager.tree, TVM_GETCOUNT, 0, 0));
        DestroyWindow(eager.tree);
        DestroyWindow(lazy.tree);
    }

    // Keys from the first row, each sequence on a fresh pair: the selection and the page agree
    // (an empty text: whatever the tree placed at once selects).
    using Keys = std::vector<UINT>;
    // In the last entry Down reaches North, Left closes it, Down goes on to South, and Right steps
    // into South, which is already open, and so to its first camera. How far three or four pages
    // go depends on the height of a row, hence no fixed text there.
    const struct {
        const char* what;
        Keys keys;
        std::wstring selected;
    } sequences[] = {
        {"End", {VK_END}, camera(L"South", kCameras)},
        {"End, then Up", {VK_END, VK_UP}, camera(L"South", kCameras - 1)},
        {"Down into the first department", {VK_DOWN, VK_DOWN, VK_DOWN}, camera(L"North", 1)},
        {"pages down", {VK_NEXT, VK_NEXT, VK_NEXT, VK_NEXT}, L""},
        {"End, then Home", {VK_END, VK_HOME}, L"Site"},
        {"Right into the next department", {VK_DOWN, VK_LEFT, VK_DOWN, VK_RIGHT}, camera(L"South", 1)},
    };
    for (const auto& sequence : sequences) {
        Site eager = make(10, false);
        Site lazy = make(220, true);
        lazySite = &lazy;
        asked.clear();
        std::wstring selected[2];
        int top[2] = {};
        for (int side = 0; side < 2; ++side) {
            const Site& s = side == 0 ? eager : lazy;
            const RECT label = TreeItemRect(s.tree, s.top, true);
            POINT at{label.left + 4, (label.top + label.bottom) / 2};
            ClientToScreen(s.tree, &at);
            // A click on the first row's label gives the tree the focus and puts the caret on
            // Site, so the keys start from the same place on both sides.
            ui.Click(at);
            for (UINT key : sequence.keys)
                ui.PressKey(key);
            ui.Pump();
            const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(s.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            selected[side] = TreeItemText(s.tree, caret);
            top[side] = GetScrollPos(s.tree, SB_VERT);
        }
        if (!sequence.selected.empty()) {
            EXPECT_EQ(selected[0], sequence.selected) << sequence.what;
        }
        // Two empty texts would be equal as well, so this makes sure that an item was selected at
        // all before the sides are compared.
        EXPECT_FALSE(selected[1].empty()) << sequence.what;
        EXPECT_EQ(selected[1], selected[0]) << sequence.what;
        EXPECT_EQ(top[0], top[1]) << sequence.what;
        // Both are destroyed before the next round, which builds its pair at the same places in
        // the parent.
        DestroyWindow(eager.tree);
        DestroyWindow(lazy.tree);
    }

    // An item asked for by its path, as a window finds a source: the walk places its department.
    {
        Site lazy = make(220, true);
        lazySite = &lazy;
        asked.clear();
        // The search has to go through South's children to find a camera by name, which is what
        // makes the tree ask for them.
        const HTREEITEM found = FindTreeItem(lazy.tree, {L"Site", L"South", camera(L"South", 7)});
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(TreeItemText(lazy.tree, found), camera(L"South", 7));
        EXPECT_NE(std::find(asked.begin(), asked.end(), lazy.south), asked.end());
        // Deleting a department whose rows never came asks for nothing and leaves the rows right.
        Site other = make(10, false);
        // Requests made by the search are dropped. South's cameras are in place by now, so neither
        // the deletion nor the repaint after it has a reason to ask.
        asked.clear();
        SendMessageW(lazy.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(lazy.north));
        SendMessageW(other.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(other.north));
        // Brings this tree to its first row, where the newly made tree it is compared with already
        // stands.
        SendMessageW(lazy.tree, WM_VSCROLL, SB_TOP, 0);
        sameLook(other, lazy, "a department deleted");
        EXPECT_TRUE(asked.empty());
        // The handler remains installed after this block, while the object it points to ends here.
        lazySite = nullptr;
    }
}

// A site's devices change their icons one event at a time: each change repaints its own row, and
// none a row off the page, unchanged, or in a closed branch.
TEST_F(TreeCtrlTest, ChangingAnItemRepaintsOnlyItsRowWhenItShows)
{
    HWND tree = MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
    std::vector<HTREEITEM> drawn;
    RecordDrawnItems(drawn);
    HTREEITEM site = Add(tree, nullptr, L"Site");
    std::vector<HTREEITEM> devices;
    for (int i = 0; i < 100; ++i)
        devices.push_back(Add(tree, site, L"Device"));
    // A second branch that is left closed, for the case of a change to an item that has no row.
    HTREEITEM closed = Add(tree, nullptr, L"Closed");
    HTREEITEM inside = Add(tree, closed, L"Inside");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(site));
    // Lets the first full painting finish, so that it is not counted as the effect of the first
    // change.
    ui.Pump();

    // Applies one change to one item and returns the items painted because of it. The list is
    // emptied before the message and read after pumping, as the repaint may still be queued when
    // the message returns.
    auto set = [&](HTREEITEM item, UINT mask, int image, UINT state = 0) {
        TVITEMW change{};
        change.mask = mask;
        change.hItem = item;
        change.iImage = image;
        change.iSelectedImage = image;
        change.state = state;
        // The mask equals the state, so just the bits named are changed and others, such as an
        // open branch, stay.
        change.stateMask = state;
        drawn.clear();
        EXPECT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)));
        ui.Pump();
        return drawn;
    };
    using Drawn = std::vector<HTREEITEM>;
    // The entries run in this order on one tree and build on each other: the second sets the icon
    // that the first has already set, and the last repeats the bold of the one before, so both
    // expect no painting.
    const struct {
        const char* what;
        HTREEITEM item;
        UINT mask;
        int image;
        UINT state;
        Drawn expected;
    } cases[] = {
        {"a shown device's new icon", devices[2], TVIF_IMAGE | TVIF_SELECTEDIMAGE, 3, 0, {devices[2]}},
        {"the same icon again", devices[2], TVIF_IMAGE | TVIF_SELECTEDIMAGE, 3, 0, {}},
        {"a device below the page", devices[90], TVIF_IMAGE, 3, 0, {}},
        {"an item of a closed branch", inside, TVIF_IMAGE, 3, 0, {}},
        {"a shown device in bold", devices[4], TVIF_STATE, 0, TVIS_BOLD, {devices[4]}},
        {"the bold device in bold again", devices[4], TVIF_STATE, 0, TVIS_BOLD, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set(c.item, c.mask, c.image, c.state), c.expected) << c.what;

    // A new label may widen the page: the page is drawn again.
    drawn.clear();
    TVITEMW label{};
    label.mask = TVIF_TEXT;
    label.hItem = devices[1];
    label.pszText = const_cast<LPWSTR>(L"A device with a much longer name");
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&label));
    ui.Pump();
    // More than the changed row is painted, unlike in the cases above, where a change of icon or
    // state touched a single row.
    EXPECT_GT(drawn.size(), 1u);
}

} // namespace
