#pragma once
// The alarm centre's own records: one alarm of the alarm list, one source of the device
// information list with its per-kind cells, and one blinking source.

#include "mfc/CString.h"
#include "win/PageAllocator.h"
#include "win/Types.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

// One alarm kind of one source. Where the board shows it is the board's (a large site lists a
// hundred thousand cells, and only those of the board's page have a tile).
// Small numbers all: an alarm code is at most 401, a key 407.
struct tagSourceCell {
    std::int16_t alarmCode = 0;
    std::int8_t alarmState = 0;  // 0 none, 1 alarm (blink phase on), 2 alarm (phase off)
    std::int8_t armState = 0;    // 0 disarmed, 1 armed, 2 request pending
};

// The cells of one source by key, in ascending key order. A channel's three cells, and the one of a
// device, input, host or zone, are kept in the entry itself: a large site lists a hundred thousand
// channels, and a heap block per cell would keep the first show of the list waiting on the
// allocator. A camera's four or five cells and an iDms channel's 25 go to the heap, in a block of
// just their number, whose address takes the bytes of the cells kept in place: a separate pointer,
// or a vector's three words, would make every entry of a large site larger, and its first show
// writes each entry's bytes to fresh memory.
class tagSourceCells {
public:
    struct value_type {
        std::int16_t first = 0;
        tagSourceCell second;
    };
    using iterator = value_type*;
    using const_iterator = const value_type*;

    tagSourceCells() = default;
    tagSourceCells(const tagSourceCells& other) { *this = other; }
    tagSourceCells(tagSourceCells&& other) noexcept { *this = std::move(other); }
    ~tagSourceCells() { FreeSpilled(); }
    tagSourceCells& operator=(const tagSourceCells& other)
    {
        if (this == &other)
            return *this;
        FreeSpilled();
        count = 0;
        if (other.count > kInPlace) {
            auto block = std::make_unique<value_type[]>(other.count);
            std::copy_n(other.Spilled(), other.count, block.get());
            SetSpilled(block.release());
        } else {
            inPlace = other.inPlace;
        }
        count = other.count;
        return *this;
    }
    // What is moved from is left without cells.
    tagSourceCells& operator=(tagSourceCells&& other) noexcept
    {
        if (this == &other)
            return *this;
        FreeSpilled();
        inPlace = other.inPlace;  // the cells, or the address of their block
        count = std::exchange(other.count, 0);
        return *this;
    }

    iterator begin() { return Data(); }
    iterator end() { return Data() + count; }
    const_iterator begin() const { return Data(); }
    const_iterator end() const { return Data() + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

    iterator find(std::int32_t key)
    {
        const iterator at = LowerBound(key);
        return at != end() && at->first == key ? at : end();
    }
    const_iterator find(std::int32_t key) const { return const_cast<tagSourceCells*>(this)->find(key); }

    // The cell of the key, made empty when the source has none yet. Like a map's, except that it
    // moves the cells after it: a reference to another cell does not outlive it.
    tagSourceCell& operator[](std::int32_t key)
    {
        // Cells are mostly made in key order: a key past the last is added without a search.
        const iterator at = count != 0 && Data()[count - 1].first < key ? end() : LowerBound(key);
        if (at != end() && at->first == key)
            return at->second;
        const std::size_t index = static_cast<std::size_t>(at - begin());
        const value_type made{static_cast<std::int16_t>(key), {}};
        if (count < kInPlace) {
            std::move_backward(inPlace.begin() + index, inPlace.begin() + count, inPlace.begin() + count + 1);
            inPlace[index] = made;
        } else {
            // Few sources spill, and those have few cells: the block is made again for each.
            auto grown = std::make_unique<value_type[]>(count + 1);
            const value_type* from = Data();
            std::copy_n(from, index, grown.get());
            grown[index] = made;
            std::copy(from + index, from + count, grown.get() + index + 1);
            FreeSpilled();
            SetSpilled(grown.release());
        }
        ++count;
        return Data()[index].second;
    }

private:
    static constexpr std::size_t kInPlace = 3;

    value_type* Spilled() const
    {
        value_type* block = nullptr;
        std::memcpy(&block, inPlace.data(), sizeof block);
        return block;
    }
    void SetSpilled(value_type* block) { std::memcpy(static_cast<void*>(inPlace.data()), &block, sizeof block); }
    // Frees the block the cells spilled to, if any; the count is left to the caller.
    void FreeSpilled()
    {
        if (count > kInPlace)
            delete[] Spilled();
    }
    value_type* Data() { return count > kInPlace ? Spilled() : inPlace.data(); }
    const value_type* Data() const { return count > kInPlace ? Spilled() : inPlace.data(); }
    iterator LowerBound(std::int32_t key)
    {
        return std::lower_bound(begin(), end(), key,
                                [](const value_type& cell, std::int32_t k) { return cell.first < k; });
    }

    // The cells while there are at most kInPlace; past that, the address of the block of all count.
    std::array<value_type, kInPlace> inPlace{};
    static_assert(sizeof inPlace >= sizeof(value_type*) && std::is_trivially_copyable_v<value_type>);
    std::uint16_t count = 0;
};

// Entry kinds; 2, 3, 4, 5 and 7 are also the source kinds of alarm tasks.
enum : int {
    DEVINFO_HOST = 0,
    DEVINFO_DEVICE = 1,
    DEVINFO_IPC = 2,
    DEVINFO_CHANNEL = 3,
    DEVINFO_INPUT = 4,
    DEVINFO_ZONE = 5,
    DEVINFO_IDMS = 6,
    DEVINFO_IDMS_CHANNEL = 7,
};

// A group's head: a device, camera, alarm host or iDms; its channels, inputs or zones follow it.
inline bool IsGroupHead(int kind)
{
    return kind == DEVINFO_HOST || kind == DEVINFO_DEVICE || kind == DEVINFO_IPC || kind == DEVINFO_IDMS;
}

// A name of the window's entry names: where it starts and its length in bytes.
struct tagNameSpan {
    std::uint32_t at = 0;
    std::uint32_t length = 0;
};

// An id kept for the list takes at most this many bytes, its ending zero included.
constexpr std::size_t kSourceIdSize = 32;

// The ids of the listed sources, each kept once for its group and ended by a zero. A large site
// lists a hundred thousand sources of ten thousand ids: 32 bytes of id in every entry made its
// first show wait on megabytes of fresh memory. Its blocks never move, so an id given out holds
// until the next Clear.
class tagSourceIds {
public:
    // The id cut at its first zero, and before kSourceIdSize bytes.
    const char* Add(const char* id);
    void Clear();

private:
    static constexpr std::size_t kBlock = 16 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::size_t current = 0;  // the block being filled
    std::size_t used = 0;     // its bytes taken
};

struct tagDeviceInfoList {
    std::int32_t kind = 0;
    std::int32_t row = 0;  // first list row of the group the entry belongs to
    // The id of its group's device, alarm host or iDms, in the window's ids (tagSourceIds), never
    // null.
    const char* id = "";
    std::int32_t channel = 0;
    // Its group's department, by number in the window's department names. No name of the source or
    // of its group's device, alarm host or iDms is kept: a large site lists ten thousand groups, and
    // only the few the board shows need theirs, looked up by id then (CAlarmDlg::EntryName,
    // OwnerName).
    std::uint32_t department = 0;
    tagSourceCells cells;
    // Where a device's channels and inputs are kept when they are made with its group
    // (CAlarmDlg::MakeGroupMembers): kMembersToMake until then, then their block's number plus one.
    // 0 where a group's members follow its head in the entries, as every eager group's do.
    std::uint32_t memberBlock = 0;
};
// A large site's first show writes ten thousand entries to fresh memory.
static_assert(sizeof(tagDeviceInfoList) <= 48, "an entry grew");

constexpr std::uint32_t kMembersToMake = 0xffffffffu;

// The sources of the list, in list order. A large site lists a hundred thousand: their block is
// put in at once.
using SourceEntries = std::vector<tagDeviceInfoList, PageAllocator<tagDeviceInfoList>>;

// The members of the groups made when needed, a block each. A block is never resized, so its
// members stay where they are until the list is collected again.
using MemberBlocks = std::vector<std::vector<tagDeviceInfoList>>;

// The members a head keeps in its own block: none while they are still to make, or when they
// follow it in the entries.
inline std::span<tagDeviceInfoList> BlockMembers(MemberBlocks& blocks, const tagDeviceInfoList& head)
{
    if (head.memberBlock == 0 || head.memberBlock == kMembersToMake || head.memberBlock > blocks.size())
        return {};
    return blocks[head.memberBlock - 1];
}

// Where a source is in the list: its entry, and for a member kept in its group's own block, its
// place there plus one. Ordered as the list is; kept by the board's places and tiles.
struct tagSourceAt {
    std::uint32_t entry = 0;
    std::uint32_t member = 0;
    auto operator<=>(const tagSourceAt&) const = default;
};

// The sources of the list, or of one group, in list order: each group's head, then its members.
// Every walk of the list that reaches members goes through it.
class SourceWalk {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = tagDeviceInfoList;
        using difference_type = std::ptrdiff_t;
        using pointer = tagDeviceInfoList*;
        using reference = tagDeviceInfoList&;

        iterator() = default;
        iterator(SourceEntries* entries, MemberBlocks* blocks, tagSourceAt at)
            : entries(entries), blocks(blocks), at(at)
        {}
        reference operator*() const
        {
            tagDeviceInfoList& entry = (*entries)[at.entry];
            return at.member == 0 ? entry : BlockMembers(*blocks, entry)[at.member - 1];
        }
        pointer operator->() const { return &**this; }
        iterator& operator++()
        {
            if (at.member < BlockMembers(*blocks, (*entries)[at.entry]).size()) {
                ++at.member;
            } else {
                at.member = 0;
                ++at.entry;
            }
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at == other.at; }
        tagSourceAt At() const { return at; }

    private:
        SourceEntries* entries = nullptr;
        MemberBlocks* blocks = nullptr;
        tagSourceAt at;
    };

    // The sources of the entries first to last (a whole number of groups).
    SourceWalk(SourceEntries& entries, MemberBlocks& blocks, std::size_t first, std::size_t last)
        : entries(&entries), blocks(&blocks), first(static_cast<std::uint32_t>(first)),
          last(static_cast<std::uint32_t>(last))
    {}
    iterator begin() const { return {entries, blocks, {first, 0}}; }
    iterator end() const { return {entries, blocks, {last, 0}}; }
    bool empty() const { return first == last; }

private:
    SourceEntries* entries;
    MemberBlocks* blocks;
    std::uint32_t first;
    std::uint32_t last;
};

struct tagAlarmBmp {
    char devid[32] = {};
    std::int32_t channel = 0;
    std::int32_t alarmtype = 0;
    std::int32_t blinkKind = 0;
    std::int32_t row = 0;
};

// The login of a camera put on a decoder window, kept for the command that takes it off again.
struct tagTvWallCamera {
    char kindCode[64] = {};
    char address[64] = {};
    std::int32_t port = 0;
    char user[64] = {};
    char password[64] = {};
};

// One TV-wall placement of an alarm's camera: kind 1 a decoder window (target the decoder's IPv4
// address, output its window index), kind 2 a VMS TV-wall output (target the server id). Copies
// share the camera record.
struct TvWallLinkRecord {
    std::int32_t sequence = 0;
    std::uint32_t target = 0;
    std::int32_t output = 0;
    std::int32_t kind = 0;
    std::shared_ptr<tagTvWallCamera> camera;
    std::int32_t cameraChannel = 0;
};

struct tagAlarmInfo {
    char devid[32] = {};
    std::int32_t chlindex = 0;
    std::int32_t alarmtype = 0;
    std::int32_t alarmstate = 0;
    std::int32_t kind = 0;
    std::int32_t confirm = 0;
    std::int32_t key = 0;
    std::int32_t devtype = 0;
    std::int32_t relate = 0;
    std::int32_t select = 0;
    std::vector<std::int32_t> cds;
    std::vector<TvWallLinkRecord> tvwnds;
    wchar_t reserved[32] = {};
    wchar_t timetext[32] = {};
    char timeansi[32] = {};
    std::int64_t time = 0;
};

// Cell keys and the alarm codes they hold.
constexpr int kCellKeyOwner = 0;
constexpr int kCellKeyMotion = 1;
constexpr int kCellKeyLoss = 2;
constexpr int kCellKeyCover = 3;
constexpr int kCellKeyExternal = 4;
constexpr int kCellKeyZone = 5;

// The iDms alarm codes, in the order of their cells.
constexpr int kIDmsAlarmCodes[25] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 202, 203,
                                     204, 205, 206, 207, 208, 209, 210, 211, 300, 301, 400, 401};

// The key of a source in the shown-task keys: id, channel and kind joined by "|".
CString MakeSourceKey(const char* sourceId, int channel, int kind);
