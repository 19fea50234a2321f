/*
 * Checks how CResizableLayout places anchored children when their host changes size. LayoutHost is
 * both the window and the layout: Resize sets the window size, WM_SIZE reaches OnSize, and
 * RepositionChildren moves the children. RecordingChild subclasses a control, keeps the flags of
 * its WM_WINDOWPOSCHANGING messages and can answer the layout's support message. A test adds a
 * child, anchors it, resizes the host, then reads Place for the position and moves for the flags.
 */
#include "ResizableLayout.h"
#include "SkinWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A child control that writes down every move the layout asks of it.
class RecordingChild : public CWnd {
public:
    std::vector<UINT> moves; // the flags of each WM_WINDOWPOSCHANGING
    // When set, the child answers "WMU_RESIZESUPPORT" with these properties.
    const tagResizeProperties* answers = nullptr;
    // Below zero leaves the clipping question unanswered; 0 or 1 is handed back as the answer.
    int clippingAnswer = -1;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_WINDOWPOSCHANGING)
            moves.push_back(reinterpret_cast<WINDOWPOS*>(lParam)->flags);
        // A result of 1 says that lParam was filled in; 0 leaves it untouched, and the layout then
        // goes by class and style.
        if (message == RegisterResizeSupportMessage()) {
            if (wParam == kResizeSupportProperties && answers) {
                *reinterpret_cast<tagResizeProperties*>(lParam) = *answers;
                return 1;
            }
            if (wParam == kResizeSupportClipping && clippingAnswer >= 0) {
                *reinterpret_cast<int*>(lParam) = clippingAnswer;
                return 1;
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class LayoutHost : public CWnd, public CResizableLayout {
public:
    LayoutHost()
    {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), L"Layout",
                 WS_POPUP | WS_VISIBLE, CRect(40, 40, 240, 140), nullptr, 0);
    }
    // The window goes while children is still alive: members are destroyed after this body, so the
    // subclassed controls get their last messages with their RecordingChild objects in place.
    ~LayoutHost() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    CWnd* GetLayoutWindow() override { return this; }
    const LayoutInfo& Entry(HWND child) const { return entries[entryOfChild.at(child)]; }

    RecordingChild* Add(const wchar_t* className, DWORD style, CRect rect, const wchar_t* text = L"x")
    {
        HWND hwnd = ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                      rect.Width(), rect.Height(), m_hWnd, nullptr, nullptr, nullptr);
        auto child = std::make_unique<RecordingChild>();
        child->SubclassWindow(hwnd);
        children.push_back(std::move(child));
        return children.back().get();
    }
    void Resize(int width, int height)
    {
        // Old flags go first, so moves holds just what this resize caused. WM_SIZE is sent inside
        // SetWindowPos, so the children are placed when Resize returns; an unchanged size sends
        // none.
        for (auto& c : children)
            c->moves.clear();
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect Place(CWnd* child)
    {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }

    std::vector<std::unique_ptr<RecordingChild>> children;

protected:
    afx_msg void OnSize(UINT, int, int) { RepositionChildren(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LayoutHost, CWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

constexpr UINT kAlways = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

} // namespace

TEST(ResizableLayout, AnchorsMoveAndSizeChildrenInOneBatch)
{
    LayoutHost host; // 200 x 100
    struct Case {
        const char* name;
        CRect start;
        // Anchors are percentages of the host's width and height, for the top-left and then the
        // bottom-right corner; -1, -1 lets the second corner follow the first. The host grows by
        // 100 each way, so 50, 50 shifts a child by 50: left 90 becomes 140, top 40 becomes 90.
        int ax, ay, ax2, ay2;
        CRect expected; // after 300 x 200
        bool moved;
        UINT flags; // besides kAlways, when moved
    };
    // In the last row both corners hang on the bottom edge, so 80 to 95 becomes 180 to 195 and the
    // height stays 15.
    const Case cases[] = {
        {"stretched keeps its margins", CRect(10, 10, 190, 90), 0, 0, 100, 100, CRect(10, 10, 290, 190), true,
         SWP_NOMOVE},
        {"right edge moves without resizing", CRect(150, 10, 190, 30), 100, 0, -1, -1, CRect(250, 10, 290, 30), true,
         SWP_NOSIZE},
        {"top-left stays put", CRect(5, 5, 45, 25), 0, 0, -1, -1, CRect(5, 5, 45, 25), false, 0},
        {"half way", CRect(90, 40, 110, 60), 50, 50, -1, -1, CRect(140, 90, 160, 110), true, SWP_NOSIZE},
        {"bottom grows", CRect(10, 80, 60, 95), 0, 100, 0, 100, CRect(10, 180, 60, 195), true, SWP_NOSIZE},
    };
    std::vector<RecordingChild*> children;
    for (const Case& c : cases) {
        children.push_back(host.Add(L"Edit", WS_BORDER, c.start));
        host.AnchorChild(children.back(), c.ax, c.ay, c.ax2, c.ay2);
    }
    host.Resize(300, 200);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(host.Place(children[i]), cases[i].expected);
        if (cases[i].moved) {
            ASSERT_EQ(children[i]->moves.size(), 1u);
            EXPECT_EQ(children[i]->moves[0] & (kAlways | SWP_NOSIZE | SWP_NOMOVE), kAlways | cases[i].flags);
        } else {
            EXPECT_TRUE(children[i]->moves.empty()) << "unchanged children are left out of the batch";
        }
    }
    const LayoutInfo& first = host.Entry(children[0]->m_hWnd);
    // The right side started at 190 of 200, so its margin is 190 - 200 = -10, and at width 300 it
    // lands on 290.
    EXPECT_EQ(first.marginX2, -10);
    EXPECT_EQ(first.className, L"Edit");
}

TEST(ResizableLayout, ClassAndStyleDecideClippingAndRepainting)
{
    LayoutHost host;
    struct Case {
        const char* name;
        const wchar_t* className;
        DWORD style;
        int clipping;
        bool repaintWhenWider; // anchored 0,0-100,0: wider, same height
        bool repaintWhenMoved; // anchored 100,0: moved, same size
    };
    // A static's kind sits in its low style bits, while SS_ENDELLIPSIS and SS_CENTERIMAGE are
    // separate bits above them. Rows that differ in such a bit alone check that both parts count:
    // an icon may be clipped, a centred one not.
    const Case cases[] = {
        {"push button", L"Button", BS_PUSHBUTTON, TRUE, false, false},
        {"group box", L"Button", BS_GROUPBOX, FALSE, false, false},
        {"owner-drawn button", L"Button", BS_OWNERDRAW, TRUE, false, false},
        {"left text", L"Static", SS_LEFT, TRUE, true, false},
        {"centred text", L"Static", SS_CENTER, TRUE, true, false},
        {"no-wrap text", L"Static", SS_LEFTNOWORDWRAP, TRUE, false, false},
        {"no-wrap text with ellipsis", L"Static", SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS, TRUE, true, false},
        {"icon", L"Static", SS_ICON, TRUE, true, false},
        {"centred icon", L"Static", SS_ICON | SS_CENTERIMAGE, FALSE, true, false},
        {"frame", L"Static", SS_BLACKFRAME, FALSE, true, false},
        {"owner-drawn static", L"Static", SS_OWNERDRAW, FALSE, false, false},
        {"edit", L"Edit", 0, TRUE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingChild* wide = host.Add(c.className, c.style, CRect(10, 10, 100, 30));
        RecordingChild* moved = host.Add(c.className, c.style, CRect(120, 40, 180, 60));
        host.AnchorChild(wide, 0, 0, 100, 0);
        host.AnchorChild(moved, 100, 0);
        EXPECT_EQ(host.Entry(wide->m_hWnd).properties.cachedClipping, c.clipping);
        // These children have no answers set and return 0, so their entries come from class and
        // style alone.
        EXPECT_EQ(host.Entry(wide->m_hWnd).properties.askClipping, 0);
        EXPECT_EQ(host.Entry(wide->m_hWnd).messageSupport, 0);
        host.Resize(260, 100);
        ASSERT_EQ(wide->moves.size(), 1u);
        EXPECT_EQ((wide->moves[0] & SWP_NOCOPYBITS) != 0, c.repaintWhenWider);
        ASSERT_EQ(moved->moves.size(), 1u);
        EXPECT_EQ((moved->moves[0] & SWP_NOCOPYBITS) != 0, c.repaintWhenMoved);
        // Back to 200 before the next row; otherwise its Resize(260, 100) would change nothing and
        // send no WM_SIZE, and moves would stay empty.
        host.Resize(200, 100);
        wide->DestroyWindow();
        moved->DestroyWindow();
    }
}

TEST(ResizableLayout, ChildrenAnsweringTheMessageDecideForThemselves)
{
    LayoutHost host;
    RecordingChild* child = host.Add(L"Static", SS_LEFT, CRect(150, 10, 190, 30));
    const tagResizeProperties answers{0, 0, 0, 1}; // never ask again: cached, repaint always
    // Set before AnchorChild, since messageSupport is expected to be known right after it. By
    // class, a moved SS_LEFT static of unchanged size keeps its pixels, as the table in the test
    // above expects, so SWP_NOCOPYBITS below has to come from this answer.
    child->answers = &answers;
    host.AnchorChild(child, 100, 0);
    const LayoutInfo& entry = host.Entry(child->m_hWnd);
    EXPECT_EQ(entry.messageSupport, 1);
    EXPECT_EQ(entry.properties.askRefresh, 0);
    EXPECT_EQ(entry.properties.cachedRefresh, 1);
    host.Resize(300, 100);
    ASSERT_EQ(child->moves.size(), 1u);
    EXPECT_TRUE(child->moves[0] & SWP_NOCOPYBITS) << "the cached answer: repaint after a plain move";

    // A group box that says it may be clipped is believed.
    RecordingChild* group = host.Add(L"Button", BS_GROUPBOX, CRect(5, 5, 50, 50));
    const tagResizeProperties asking{1, 1, 0, 0};
    group->answers = &asking;
    // By class a group box is not clipped, so a true result has to come from this answer.
    group->clippingAnswer = 1;
    host.AnchorChild(group, 0, 0);
    LayoutInfo copy = host.Entry(group->m_hWnd);
    EXPECT_TRUE(host.ChildAllowsClipping(copy));
}

TEST(ResizableLayout, DestroyedChildrenAreSkipped)
{
    LayoutHost host;
    RecordingChild* gone = host.Add(L"Edit", 0, CRect(10, 10, 50, 30));
    RecordingChild* kept = host.Add(L"Edit", 0, CRect(10, 40, 50, 60));
    host.AnchorChild(gone, 0, 0, 100, 0);
    host.AnchorChild(kept, 0, 0, 100, 0);
    gone->DestroyWindow();
    host.Resize(300, 100);
    // The right side began 150 short of the host's 200, so at 300 it stands at 150.
    EXPECT_EQ(host.Place(kept), CRect(10, 40, 150, 60));
    host.AnchorChild(static_cast<HWND>(nullptr), 0, 0);
}

TEST(ResizableLayout, ListBoxScrolledToItsRightEndRepaintsWhenWider)
{
    LayoutHost host;
    RecordingChild* list = host.Add(L"ListBox", WS_HSCROLL | LBS_NOINTEGRALHEIGHT, CRect(10, 10, 110, 90), L"");
    host.AnchorChild(list, 0, 0, 100, 100);
    // The horizontal scroll state a list box wider than its window keeps: 400 pixels, 100 shown.
    auto scrollTo = [&](int position) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        info.nMax = 399;
        info.nPage = 100;
        info.nPos = position;
        ::SetScrollInfo(list->m_hWnd, SB_HORZ, &info, FALSE);
    };
    struct Case {
        int position;
        bool repaint;
    };
    // The list widens from 100 to 120. With 400 pixels of content the furthest position is then
    // 400 - 120 = 280: 0 still fits, but 290 has to slide back, so the pixels on screen can't be
    // reused.
    for (const Case& c : {Case{0, false}, Case{290, true}}) {
        host.Resize(200, 100);
        // Set once the list is back at 100 wide, so that resize can't disturb the position under
        // test.
        scrollTo(c.position);
        host.Resize(220, 100);
        ASSERT_EQ(list->moves.size(), 1u);
        EXPECT_EQ((list->moves[0] & SWP_NOCOPYBITS) != 0, c.repaint) << c.position;
    }
}
