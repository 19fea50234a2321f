#pragma once
// The items of a tree view. Items are linked to their parent and siblings, so inserting at the
// start or the end of a parent, or after a given item, takes constant time; every item knows
// how many rows its children take when shown, so a row's item and an item's row are found by
// walking down or up the tree without visiting the rows in between. Items are kept in chunks
// that never move, with no allocation of their own: a large site's tree holds over a hundred
// thousand of them. Their texts, likewise, are kept one after the other in the model's own
// blocks, not each in a heap block of its own.

#include "win/Controls.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vela::ui::controls {

// A large site's tree holds over a hundred thousand of these, all put in when the tree is filled:
// the fields are ordered and sized so that none is padded.
struct TreeNode {
    std::uintptr_t id = 0; // the HTREEITEM value: never reused
    TreeNode* parent = nullptr;
    TreeNode* firstChild = nullptr;
    TreeNode* lastChild = nullptr;
    TreeNode* next = nullptr;
    TreeNode* prev = nullptr;
    // The text, ended by a nul, in the model's text blocks (TreeModel::Text); null when empty.
    wchar_t* text = nullptr;
    LPARAM param = 0;
    int level : 30 = -1;  // 0 for items at the root; a tree holds fewer than 2^24 items
    bool textCallback : 1 = false;
    // Rows of children still to be placed come after the children it has (TreeModel::RowsLater).
    bool rowsLater : 1 = false;
    int childRows = 0;  // rows the children take when this item is expanded, those to come included
    std::uint32_t textLength = 0;
    std::uint32_t textRoom = 0;  // characters the place holds, the nul included
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    int children = 0;  // cChildren: 1 shows a button before children exist, I_CHILDRENCALLBACK asks
};
static_assert(sizeof(void*) != 8 || sizeof(TreeNode) == 96, "a tree node is kept without padding");

class TreeModel {
public:
    TreeModel();

    TreeNode* Root() { return &root_; }
    const TreeNode* Root() const { return &root_; }
    // Null for stale or foreign handles; TVI_ROOT and null give null too.
    TreeNode* Find(HTREEITEM handle) const;
    static HTREEITEM Handle(const TreeNode* node)
    {
        return node ? reinterpret_cast<HTREEITEM>(node->id) : nullptr;
    }

    // after: TVI_FIRST, TVI_LAST, TVI_SORT or a child of parent (anything else appends).
    TreeNode* Insert(TreeNode* parent, HTREEITEM after, std::wstring_view text);
    // New last children of parent, as one Insert after another with TVI_LAST would make them, the
    // rows counted up the tree once: out[i] is texts[i]'s item, null where none could be made.
    void AppendAll(TreeNode* parent, std::span<const std::wstring_view> texts, TreeNode** out);
    // Room for count items taken at once, while the tree holds none: a fill that knows how many
    // items it places gets one block of that size, where blocks doubling past the count could take
    // up to twice the memory, all of it put in. Their texts' first block is sized for them too.
    // False, and nothing changed, once items are in, for a count a first block holds anyway, or
    // when the memory is refused (blocks then double as before).
    bool Reserve(std::size_t count);
    // Removes the item and its subtree; calls `gone` for each removed item, children first.
    template <class F>
    void Remove(TreeNode* node, F&& gone);
    void RemoveChildren(TreeNode* node, void (*gone)(TreeNode*, void*), void* context);
    // Lets every item go at once, without a walk of them: a large site's tree holds over a hundred
    // thousand. Their handles are never given out again.
    void Clear();

    // Rows of children the owner places only when something walks into them: a large site's open
    // departments hold thousands of device rows, most of which nobody scrolls to. They count in
    // the rows from the start, so the scroll range and the rows of the items after them are
    // right. 0 drops them. Not for the root.
    void SetRowsLater(TreeNode* node, int rows);
    int RowsLater(const TreeNode* node) const;
    // Called with an item whose rows to come are wanted, after they were taken out of the count;
    // it places the children (as last children of the item), or leaves the item without them.
    void SetPlacer(void (*place)(TreeNode*, void*), void* context)
    {
        place_ = place;
        placeContext_ = context;
    }
    // The walks into an item's children, which have the rows to come placed once the walk reaches
    // them: they follow the children placed. A walk that has no use for them (removal) reads the
    // links itself.
    TreeNode* FirstChild(const TreeNode* node) const;
    TreeNode* LastChild(const TreeNode* node) const;
    TreeNode* NextSibling(const TreeNode* node) const;
    // Whether an item is followed by a sibling, placed or to come; places nothing.
    static bool HasNext(const TreeNode* node) { return node->next || (node->parent && node->parent->rowsLater); }

    static std::wstring_view Text(const TreeNode* node) { return {node->text ? node->text : L"", node->textLength}; }
    static const wchar_t* TextZ(const TreeNode* node) { return node->text ? node->text : L""; }
    void SetText(TreeNode* node, std::wstring_view text);

    bool IsOpen(const TreeNode* node) const { return node == &root_ || (node->state & TVIS_EXPANDED); }
    void SetExpanded(TreeNode* node, bool expanded);
    // True when every ancestor is expanded, so the item has a row.
    bool IsShown(const TreeNode* node) const;

    int Rows(const TreeNode* node) const { return 1 + (IsOpen(node) ? node->childRows : 0); }
    int TotalRows() const { return root_.childRows; }
    std::size_t Count() const { return count_; }

    TreeNode* NextShown(const TreeNode* node) const;
    TreeNode* PrevShown(const TreeNode* node) const;
    TreeNode* LastShown() const;
    // The row of a shown item, and the item of a row.
    int RowOf(const TreeNode* node) const;
    TreeNode* NodeAtRow(int row) const;

    void SortChildren(TreeNode* parent, PFNTVCOMPARE compare, LPARAM param, bool recurse);

private:
    // An item in a slot of its own, with its text, linked nowhere yet; null when no slot is left
    // or the memory was refused.
    TreeNode* NewNode(std::wstring_view text);
    void Link(TreeNode* parent, TreeNode* prev, TreeNode* node);
    // Link without counting the rows: a caller linking many counts them once.
    void Splice(TreeNode* parent, TreeNode* prev, TreeNode* node);
    void Unlink(TreeNode* node);
    void AddChildRows(TreeNode* parent, int delta);
    void Erase(TreeNode* node);
    // Asks the placer for the item's rows to come; const for the walks: to a reader the rows
    // were there all along.
    void Place(const TreeNode* node) const;
    // With no item left: the slots and the texts begin anew, under handles of a new generation.
    void BeginAnew();
    // Room for length characters and a nul in the text blocks; null when the memory was refused.
    wchar_t* TextRoom(std::size_t length);
    // Texts changed or removed leave their old places behind: once those outweigh the texts in
    // use, the texts are copied together into new blocks.
    void CompactTexts();

    // Chunk c holds chunkSlots_ << c slots: a large tree's items come in few blocks, each put in at
    // once (from VirtualAlloc), and the largest on huge pages; a small tree takes one chunk.
    std::size_t ChunkOf(std::size_t slot) const { return std::bit_width(slot / chunkSlots_ + 1) - 1; }
    std::size_t ChunkStart(std::size_t chunk) const { return ((std::size_t{1} << chunk) - 1) * chunkSlots_; }
    TreeNode* Slot(std::size_t slot) const
    {
        const std::size_t chunk = ChunkOf(slot);
        return &chunks_[chunk]->nodes[slot - ChunkStart(chunk)];
    }

    class Chunk {
    public:
        // Null nodes when the memory was refused.
        explicit Chunk(std::size_t count);
        ~Chunk();
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        TreeNode* nodes = nullptr;
        std::size_t count = 0;
    };

    // A large block has pages of its own, put in at once: a large site's texts are megabytes,
    // written as the tree is filled.
    class TextBlock {
    public:
        // Null chars when the memory was refused.
        explicit TextBlock(std::size_t size);
        ~TextBlock();
        TextBlock(TextBlock&& other) noexcept;
        TextBlock& operator=(TextBlock&& other) noexcept;
        TextBlock(const TextBlock&) = delete;
        TextBlock& operator=(const TextBlock&) = delete;
        wchar_t* chars = nullptr;
        std::size_t size = 0;

    private:
        bool ownPages = false;
    };

    TreeNode root_;
    // A handle is its item's slot and the generation the slot was taken in, so that a handle is
    // never given out twice: a slot is taken again, or the slots begin anew once the tree is
    // empty, only in a later generation.
    static constexpr std::size_t kChunk = 1024;
    static constexpr std::size_t kMostSlots = std::size_t{1} << 24;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t chunkSlots_ = kChunk;       // the first chunk's slots: kChunk, or what was reserved
    std::size_t slotsUsed_ = 0;             // slots taken since the slots began
    std::vector<std::uint32_t> freeSlots_;  // slots of removed items
    std::uint64_t generation_ = 0;
    std::size_t count_ = 0;

    std::vector<TextBlock> textBlocks_;
    std::size_t textFirstBlock_;  // characters: the usual first block, or one sized by Reserve
    std::size_t textUsed_ = 0;   // characters taken in the last block
    std::size_t textLive_ = 0;   // characters of the places items hold
    std::size_t textSpent_ = 0;  // characters of places left behind

    // Rows to come by item: the few open departments of a large site not yet scrolled to.
    std::vector<std::pair<const TreeNode*, int>> rowsLater_;
    void (*place_)(TreeNode*, void*) = nullptr;
    void* placeContext_ = nullptr;
};

template <class F>
void TreeModel::Remove(TreeNode* node, F&& gone)
{
    if (!node || node == &root_)
        return;
    while (node->lastChild)
        Remove(node->lastChild, gone);
    gone(node);
    Unlink(node);
    Erase(node);
}

} // namespace vela::ui::controls
