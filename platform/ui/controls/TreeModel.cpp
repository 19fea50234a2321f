/*
 * Keeps a tree view's items, their texts and their row counts, and turns handles and row numbers
 * into items. A new item gets a slot in a chunk and a place in a text block, is spliced between
 * its siblings, and then its rows are added to its ancestors' childRows, which the row lookups
 * depend on. Rows promised through SetRowsLater count before their items exist; a walk that
 * reaches them calls the placer, which may insert items in the middle of a read. Removal runs the
 * other way, and the last item to go releases all slots and texts and starts a new generation.
 */
#include "controls/TreeModel.h"

#include "win/Text.h"
#include "win/VirtualMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vela::ui::controls {

namespace {

// Handles start high so that they never look like small integers, and stay far below
// TVI_ROOT/TVI_FIRST/TVI_LAST/TVI_SORT (near the top of the address range); a handle's low three
// bits are clear.
constexpr std::uintptr_t kFirstHandle = 0x10000;
// Must agree with kMostSlots (2^24): Find masks the slot out of a handle with kMostSlots - 1, and
// the generation sits directly above these bits.
constexpr unsigned kSlotBits = 24;

// Text blocks: the first is small, as most trees are; each later one doubles up to a size that a
// large site's tree fills a few dozen of.
constexpr std::size_t kFirstTextBlock = 1024;
// In characters. It is also the least waste that CompactTexts acts on.
constexpr std::size_t kLargestTextBlock = std::size_t{1} << 18;
// A text block from this size on has pages of its own, put in at once.
constexpr std::size_t kTextBlockOwnPages = std::size_t{1} << 14;
// Characters a reserved item's text takes, its nul included, for the first text block's size: a
// site's names are mostly a word and a number.
constexpr std::size_t kReservedTextChars = 12;

// The chunks are let go without a walk of their nodes.
static_assert(std::is_trivially_destructible_v<TreeNode>);

// For slot 5 in generation 2: (2 << 24 | 5) << 3 is 0x10000028, and with kFirstHandle added the
// handle is 0x10010028. Find and Erase undo these steps to get the slot back.
std::uintptr_t MakeHandle(std::size_t slot, std::uint64_t generation)
{
    return kFirstHandle + ((static_cast<std::uintptr_t>(generation) << kSlotBits | slot) << 3);
}

}  // namespace

// The root is a member and takes no slot. The model leaves its id at 0, so Find cannot return it,
// and its default level of -1 puts its children at level 0.
TreeModel::TreeModel() : textFirstBlock_(kFirstTextBlock) { root_.state = TVIS_EXPANDED; }

// When pages are refused, a large block falls back to the heap. ownPages records which of the two
// served it, since the destructor must free it the same way. If both fail, size is 0.
TreeModel::TextBlock::TextBlock(std::size_t size)
{
    if (size >= kTextBlockOwnPages) {
        chars = static_cast<wchar_t*>(
            VirtualAlloc(nullptr, size * sizeof(wchar_t), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        ownPages = chars != nullptr;
    }
    if (chars == nullptr)
        chars = new (std::nothrow) wchar_t[size];
    this->size = chars != nullptr ? size : 0;
}

TreeModel::TextBlock::~TextBlock()
{
    if (ownPages)
        VirtualFree(chars, 0, MEM_RELEASE);
    else
        delete[] chars;
}

TreeModel::TextBlock::TextBlock(TextBlock&& other) noexcept
    : chars(std::exchange(other.chars, nullptr)), size(std::exchange(other.size, 0)),
      ownPages(std::exchange(other.ownPages, false))
{}

// The block held so far moves into a local, which frees it on return. Only ownership moves between
// blocks, so the text pointers kept in nodes stay valid.
TreeModel::TextBlock& TreeModel::TextBlock::operator=(TextBlock&& other) noexcept
{
    TextBlock gone(std::move(*this));
    chars = std::exchange(other.chars, nullptr);
    size = std::exchange(other.size, 0);
    ownPages = std::exchange(other.ownPages, false);
    return *this;
}

TreeModel::Chunk::Chunk(std::size_t count)
{
    void* pages = VirtualAlloc(nullptr, count * sizeof(TreeNode), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr)
        return;
    // A node is made when its slot is first taken (NewNode): a large tree's block is written once.
    nodes = static_cast<TreeNode*>(pages);
    // Set only on success, so a refused chunk shows null nodes and a count of 0.
    this->count = count;
}

TreeModel::Chunk::~Chunk()
{
    if (nodes != nullptr)
        VirtualFree(nodes, 0, MEM_RELEASE);
}

// The slot finds the node, and comparing the whole id rejects a handle from an earlier generation
// of that slot. An erased node has id 0, which no handle that passes the first check can equal.
TreeNode* TreeModel::Find(HTREEITEM handle) const
{
    const auto id = reinterpret_cast<std::uintptr_t>(handle);
    if (id < kFirstHandle || (id & 7) != 0)
        return nullptr;
    const std::size_t slot = ((id - kFirstHandle) >> 3) & (kMostSlots - 1);
    // Slots past slotsUsed_ may have no chunk yet and hold no constructed node, so this must come
    // before Slot.
    if (slot >= slotsUsed_)
        return nullptr;
    TreeNode* node = Slot(slot);
    return node->id == id ? node : nullptr;
}

bool TreeModel::Reserve(std::size_t count)
{
    if (count_ != 0 || !chunks_.empty() || count <= kChunk)
        return false;
    auto chunk = std::make_unique<Chunk>(std::min(count, kMostSlots));
    if (chunk->nodes == nullptr)
        return false;
    // ChunkOf and ChunkStart divide by this, so it may change only while there are no chunks.
    // Later chunks double from it: after 5000 reserved slots the next chunk has 10000, and the
    // first text block is 60000 characters.
    chunkSlots_ = chunk->count;
    chunks_.push_back(std::move(chunk));
    if (textBlocks_.empty())
        textFirstBlock_ = std::clamp(count * kReservedTextChars, kFirstTextBlock, kLargestTextBlock);
    return true;
}

// Each childRows counts rows as if its own item were open. A closed item therefore takes the
// change, but its ancestors do not see it: three rows added under a closed item raise its
// childRows by 3 and stop there.
void TreeModel::AddChildRows(TreeNode* parent, int delta)
{
    for (TreeNode* n = parent; n && delta; n = n->parent) {
        n->childRows += delta;
        if (!IsOpen(n))
            break;
    }
}

void TreeModel::Link(TreeNode* parent, TreeNode* prev, TreeNode* node)
{
    Splice(parent, prev, node);
    AddChildRows(parent, Rows(node));
}

// A null prev puts the node first. Only the node's own level is set, not that of any children it
// has, and no rows are counted: the caller must follow with AddChildRows.
void TreeModel::Splice(TreeNode* parent, TreeNode* prev, TreeNode* node)
{
    node->parent = parent;
    node->level = parent->level + 1;
    node->prev = prev;
    node->next = prev ? prev->next : parent->firstChild;
    if (node->next)
        node->next->prev = node;
    else
        parent->lastChild = node;
    if (prev)
        prev->next = node;
    else
        parent->firstChild = node;
}

// Takes out the node's row and, if it is open, those below it, including rows still to come. The
// node keeps its parent pointer.
void TreeModel::Unlink(TreeNode* node)
{
    TreeNode* parent = node->parent;
    AddChildRows(parent, -Rows(node));
    if (node->prev)
        node->prev->next = node->next;
    else
        parent->firstChild = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        parent->lastChild = node->prev;
    node->prev = node->next = nullptr;
}

void TreeModel::Erase(TreeNode* node)
{
    // Read before the node is reset, which clears the id.
    const std::size_t slot = ((node->id - kFirstHandle) >> 3) & (kMostSlots - 1);
    if (node->rowsLater)
        std::erase_if(rowsLater_, [node](const auto& later) { return later.first == node; });
    textLive_ -= node->textRoom;
    textSpent_ += node->textRoom;
    *node = TreeNode{};
    --count_;
    if (count_ == 0) {
        // This frees the chunk that the node lies in, so callers must not touch the node after
        // Erase.
        BeginAnew();
        return;
    }
    freeSlots_.push_back(static_cast<std::uint32_t>(slot));
    CompactTexts();
}

void TreeModel::BeginAnew()
{
    chunks_.clear();
    chunkSlots_ = kChunk;
    textFirstBlock_ = kFirstTextBlock;
    freeSlots_.clear();
    slotsUsed_ = 0;
    // Slot 0 is handed out again next, and the new generation makes its handle differ from the
    // earlier one.
    ++generation_;
    textBlocks_.clear();
    textUsed_ = textLive_ = textSpent_ = 0;
}

// No removal callback runs here, so an owner that keeps data per item must release it itself.
void TreeModel::Clear()
{
    root_.firstChild = root_.lastChild = nullptr;
    root_.childRows = 0;
    count_ = 0;
    rowsLater_.clear();
    BeginAnew();
}

// Blocks grow 1024, 2048, 4096 and so on up to the largest size; a longer text gets a block of
// just its own size. With 24 characters left, a text of 30 needs 31, so the 24 count as spent and
// a new block is opened.
wchar_t* TreeModel::TextRoom(std::size_t length)
{
    const std::size_t room = length + 1;
    if (textBlocks_.empty() || textBlocks_.back().size - textUsed_ < room) {
        const std::size_t size = std::max(
            room, textBlocks_.empty() ? textFirstBlock_ : std::min(textBlocks_.back().size * 2, kLargestTextBlock));
        TextBlock block(size);
        if (block.chars == nullptr)
            return nullptr;
        // What is left of the last block stays unused.
        if (!textBlocks_.empty())
            textSpent_ += textBlocks_.back().size - textUsed_;
        textBlocks_.push_back(std::move(block));
        textUsed_ = 0;
    }
    wchar_t* place = textBlocks_.back().chars + textUsed_;
    textUsed_ += room;
    return place;
}

// A text that does not fit its place gets a new one, and the old place counts as spent. The
// closing CompactTexts can move every item's text, so pointers from Text or TextZ must not be kept
// across this call.
void TreeModel::SetText(TreeNode* node, std::wstring_view text)
{
    if (text.empty() && node->textRoom == 0)
        return;
    if (text.size() + 1 <= node->textRoom) {
        // Written over in place; a longer text to come may use the rest of the place.
        wchar_t* place = node->text;
        // memmove, as the new text may be a part of the item's own text.
        if (!text.empty())
            std::memmove(place, text.data(), text.size() * sizeof(wchar_t));
        place[text.size()] = L'\0';
        node->textLength = static_cast<std::uint32_t>(text.size());
        return;
    }
    wchar_t* place = TextRoom(text.size());
    if (place == nullptr)
        return;  // the item keeps its text
    // Copied before CompactTexts runs, which may free the block that the given text points into.
    std::memcpy(place, text.data(), text.size() * sizeof(wchar_t));
    place[text.size()] = L'\0';
    textLive_ += text.size() + 1;
    textLive_ -= node->textRoom;
    textSpent_ += node->textRoom;
    node->text = place;
    node->textLength = static_cast<std::uint32_t>(text.size());
    node->textRoom = static_cast<std::uint32_t>(text.size() + 1);
    CompactTexts();
}

// Runs when the spent characters exceed the live ones and reach 262144: 300000 spent against
// 100000 live compacts, against 400000 it does not. The old blocks are freed on return unless a
// new block was refused.
void TreeModel::CompactTexts()
{
    if (textSpent_ <= textLive_ || textSpent_ < kLargestTextBlock)
        return;
    std::vector<TextBlock> old = std::move(textBlocks_);
    const std::size_t oldUsed = textUsed_;
    textBlocks_.clear();
    textUsed_ = textLive_ = textSpent_ = 0;
    bool refused = false;
    for (std::size_t slot = 0; slot < slotsUsed_; ++slot) {
        TreeNode* node = Slot(slot);
        // Skips free slots and items that never had a text.
        if (node->id == 0 || node->text == nullptr)
            continue;
        wchar_t* place = refused ? nullptr : TextRoom(node->textLength);
        if (place == nullptr) {
            // Refused: this text and the rest stay where they are.
            refused = true;
            textLive_ += node->textRoom;
            continue;
        }
        std::memcpy(place, node->text, (node->textLength + 1) * sizeof(wchar_t));
        node->text = place;
        // The place is cut to the text's present length, so room left over from a longer text is
        // given up.
        node->textRoom = node->textLength + 1;
        textLive_ += node->textRoom;
    }
    // Nothing was copied, so the old blocks return with their fill mark, and the next text goes on
    // where the last one ended.
    if (refused && textBlocks_.empty()) {
        textBlocks_ = std::move(old);
        textUsed_ = oldUsed;
    } else if (refused) {
        // The new blocks stay last, where the next text is put.
        textBlocks_.insert(textBlocks_.begin(), std::make_move_iterator(old.begin()),
                           std::make_move_iterator(old.end()));
    }
}

// Free slots are used before new ones. If the text's memory is refused, the item is still
// returned, with no text.
TreeNode* TreeModel::NewNode(std::wstring_view text)
{
    std::size_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        // A slot taken again gives a handle that its earlier items never had.
        ++generation_;
    } else {
        if (slotsUsed_ == kMostSlots)
            return nullptr;
        // With 1024 slots used, ChunkOf gives bit_width(1024 / 1024 + 1) - 1 = 1. With one chunk
        // present that is the next index, so a chunk of 1024 << 1 = 2048 slots is added.
        if (ChunkOf(slotsUsed_) == chunks_.size()) {
            auto chunk = std::make_unique<Chunk>(chunkSlots_ << chunks_.size());
            if (chunk->nodes == nullptr)
                return nullptr;
            chunks_.push_back(std::move(chunk));
        }
        slot = slotsUsed_++;
        // The node must be constructed although its pages are zeroed, as its level starts at -1. A
        // slot from freeSlots_ was already reset by Erase.
        std::construct_at(Slot(slot));
    }
    TreeNode* node = Slot(slot);
    node->id = MakeHandle(slot, generation_);
    ++count_;
    if (!text.empty())
        SetText(node, text);
    return node;
}

TreeNode* TreeModel::Insert(TreeNode* parent, HTREEITEM after, std::wstring_view text)
{
    if (!parent)
        parent = &root_;
    // The rows to come stay before anything put in now, as if they were there.
    Place(parent);
    TreeNode* node = NewNode(text);
    if (!node)
        return nullptr;
    // Read after Place, which may have added children. It stays the choice when after is stale or
    // belongs to another parent.
    TreeNode* prev = parent->lastChild;
    if (after == TVI_FIRST) {
        prev = nullptr;
    } else if (after == TVI_SORT) {
        // Before the first sibling whose text sorts after the new one.
        prev = nullptr;
        // Relies on the siblings being in order already. The comparison ignores case, and a text
        // equal to existing ones goes after them.
        for (TreeNode* s = parent->firstChild; s; s = s->next) {
            if (_wcsicmp(TextZ(s), TextZ(node)) > 0)
                break;
            prev = s;
        }
    } else if (after != TVI_LAST && after != nullptr) {
        TreeNode* sibling = Find(after);
        if (sibling && sibling->parent == parent)
            prev = sibling;
    }
    Link(parent, prev, node);
    return node;
}

// out must have room for texts.size() pointers. A failed item leaves null in its place and the
// rest are still tried.
void TreeModel::AppendAll(TreeNode* parent, std::span<const std::wstring_view> texts, TreeNode** out)
{
    if (!parent)
        parent = &root_;
    Place(parent);
    int rows = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        TreeNode* node = NewNode(texts[i]);
        out[i] = node;
        if (!node)
            continue;
        // A new item has no children: one row each, counted up the tree once below.
        Splice(parent, parent->lastChild, node);
        ++rows;
    }
    AddChildRows(parent, rows);
}

// Reads lastChild directly, so rows to come are dropped at the end instead of being placed just to
// be removed.
void TreeModel::RemoveChildren(TreeNode* node, void (*gone)(TreeNode*, void*), void* context)
{
    while (node->lastChild)
        Remove(node->lastChild, [&](TreeNode* n) { gone(n, context); });
    SetRowsLater(node, 0);
}

// Keeps three things in step: the entry in rowsLater_, the node's flag and the childRows counts.
// Going from 500 rows to 200 changes the entry and adds -300 from the node upwards.
void TreeModel::SetRowsLater(TreeNode* node, int rows)
{
    if (!node || node == &root_)
        return;
    rows = std::clamp(rows, 0, static_cast<int>(kMostSlots));
    const int before = RowsLater(node);
    if (rows == before)
        return;
    if (before == 0)
        rowsLater_.emplace_back(node, rows);
    else if (rows == 0)
        std::erase_if(rowsLater_, [node](const auto& later) { return later.first == node; });
    else
        std::find_if(rowsLater_.begin(), rowsLater_.end(), [node](const auto& later) { return later.first == node; })
            ->second = rows;
    node->rowsLater = rows > 0;
    AddChildRows(node, rows - before);
}

int TreeModel::RowsLater(const TreeNode* node) const
{
    if (!node->rowsLater)
        return 0;
    auto it = std::find_if(rowsLater_.begin(), rowsLater_.end(), [node](const auto& later) { return later.first == node; });
    return it != rowsLater_.end() ? it->second : 0;
}

void TreeModel::Place(const TreeNode* node) const
{
    if (!node->rowsLater)
        return;
    auto* self = const_cast<TreeModel*>(this);
    auto* owned = const_cast<TreeNode*>(node);
    // Cleared before the placer runs: its Insert or AppendAll calls Place on this same item, and
    // the cleared flag ends that at once. The placed children are then counted as they are linked,
    // so no row counts twice.
    self->SetRowsLater(owned, 0);
    if (place_)
        place_(owned, placeContext_);
}

TreeNode* TreeModel::FirstChild(const TreeNode* node) const
{
    // Rows to come follow the children placed: the first of those needs none of them.
    if (!node->firstChild)
        Place(node);
    return node->firstChild;
}

// The last child is among the rows to come if there are any, so they are placed first.
TreeNode* TreeModel::LastChild(const TreeNode* node) const
{
    Place(node);
    return node->lastChild;
}

TreeNode* TreeModel::NextSibling(const TreeNode* node) const
{
    // Only the last placed sibling can be followed by rows to come; next is read again after the
    // placer has run.
    if (!node->next && node->parent)
        Place(node->parent);
    return node->next;
}

// The item's own childRows stays as it is. Opening an item with 5 child rows takes Rows from 1 to
// 6, so its ancestors gain 5.
void TreeModel::SetExpanded(TreeNode* node, bool expanded)
{
    if (node == &root_ || IsOpen(node) == expanded)
        return;
    const int before = Rows(node);
    if (expanded)
        node->state |= TVIS_EXPANDED;
    else
        node->state &= ~TVIS_EXPANDED;
    AddChildRows(node->parent, Rows(node) - before);
}

bool TreeModel::IsShown(const TreeNode* node) const
{
    for (const TreeNode* p = node->parent; p; p = p->parent)
        if (!IsOpen(p))
            return false;
    return node != &root_;
}

// Goes to the first child of an open item, otherwise to the next sibling of the nearest item,
// itself or an ancestor, that has one. Given the root, it returns the first item.
TreeNode* TreeModel::NextShown(const TreeNode* node) const
{
    if (!node)
        return nullptr;
    if (IsOpen(node))
        if (TreeNode* child = FirstChild(node))
            return child;
    for (const TreeNode* n = node; n && n != &root_; n = n->parent)
        if (TreeNode* next = NextSibling(n))
            return next;
    return nullptr;
}

// The row above is the deepest last item within the previous sibling, or the parent when there is
// no such sibling. Reaching into an open sibling may place its rows to come.
TreeNode* TreeModel::PrevShown(const TreeNode* node) const
{
    if (!node || node == &root_)
        return nullptr;
    if (!node->prev)
        return node->parent == &root_ ? nullptr : node->parent;
    TreeNode* n = node->prev;
    while (IsOpen(n) && LastChild(n))
        n = n->lastChild;
    return n;
}

TreeNode* TreeModel::LastShown() const
{
    // Read directly, as the root cannot have rows to come.
    TreeNode* n = root_.lastChild;
    while (n && IsOpen(n) && LastChild(n))
        n = n->lastChild;
    return n;
}

// Adds the rows of all earlier siblings at each level, and one for each ancestor item. With open A
// holding A1 and A2, then B, A2 is at 1 + 1 = 2 and B at 3. The result has meaning only when
// IsShown is true.
int TreeModel::RowOf(const TreeNode* node) const
{
    int row = 0;
    for (const TreeNode* n = node; n && n != &root_; n = n->parent) {
        for (const TreeNode* s = n->prev; s; s = s->prev)
            row += Rows(s);
        if (n->parent != &root_)
            row += 1;
    }
    return row;
}

// Passes over whole siblings by their row counts and descends into the one that holds the row.
// With open A holding A1 and A2, row 2 is inside A's 3 rows; less A's own row it is 1, A1 takes
// one more, and A2 is left at 0.
TreeNode* TreeModel::NodeAtRow(int row) const
{
    if (row < 0 || row >= root_.childRows)
        return nullptr;
    const TreeNode* parent = &root_;
    for (;;) {
        TreeNode* child = FirstChild(parent);
        while (child) {
            const int rows = Rows(child);
            if (row < rows)
                break;
            row -= rows;
            child = NextSibling(child);
        }
        // Reached when the placer put in fewer rows than were promised, which lowers the counts
        // during the walk.
        if (!child)
            return nullptr;
        if (row == 0)
            return child;
        row -= 1;
        parent = child;
    }
}

// Links are rebuilt from a sorted list, and childRows needs no change as the same items stay under
// the parent. Items that compare equal keep their order. With recurse, the rows to come of every
// descendant are placed too.
void TreeModel::SortChildren(TreeNode* parent, PFNTVCOMPARE compare, LPARAM param, bool recurse)
{
    if (!parent)
        parent = &root_;
    // Rows to come are sorted with the rest.
    Place(parent);
    std::vector<TreeNode*> children;
    for (TreeNode* c = parent->firstChild; c; c = c->next)
        children.push_back(c);
    std::stable_sort(children.begin(), children.end(), [&](const TreeNode* a, const TreeNode* b) {
        if (compare)
            return compare(a->param, b->param, param) < 0;
        return _wcsicmp(TextZ(a), TextZ(b)) < 0;
    });
    TreeNode* prev = nullptr;
    for (TreeNode* c : children) {
        c->prev = prev;
        // Cleared for each child and filled in by the following one, so the last child ends the
        // chain.
        c->next = nullptr;
        if (prev)
            prev->next = c;
        prev = c;
    }
    parent->firstChild = children.empty() ? nullptr : children.front();
    parent->lastChild = children.empty() ? nullptr : children.back();
    if (recurse)
        for (TreeNode* c : children)
            SortChildren(c, compare, param, true);
}

} // namespace vela::ui::controls
