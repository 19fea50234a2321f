/*
 * Checks the list, array and map templates, and the named classes built on them, for order,
 * bounds, element lifetime and changes made during iteration. Helpers walk a whole container
 * through its POSITION protocol and return a standard container, so one comparison covers contents
 * and links together. Lifetime tests use types with a static count of live objects: they reset it,
 * let the container go out of scope in an inner block, and then expect zero. Misuse such as a bad
 * index is expected to throw std::out_of_range.
 */
#include "mfc/Collections.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Counts live instances, so a leaked or doubly destroyed element shows; holds heap memory so the
// sanitizer sees any raw byte copy.
struct Tracked {
    // Shared by all instances and tests, so a test that reads it sets it to 0 first.
    static int live;
    std::unique_ptr<std::wstring> text;

    Tracked() : text(std::make_unique<std::wstring>()) { ++live; }
    Tracked(const wchar_t* t) : text(std::make_unique<std::wstring>(t)) { ++live; }
    Tracked(const Tracked& other) : text(std::make_unique<std::wstring>(*other.text)) { ++live; }
    // Copies the text into the existing string and leaves the count alone, since assignment
    // neither creates nor destroys an object.
    Tracked& operator=(const Tracked& other)
    {
        *text = *other.text;
        return *this;
    }
    ~Tracked() { --live; }
    bool operator==(const Tracked& other) const { return *text == *other.text; }
};
int Tracked::live = 0;

// GetNext returns the element at pos and moves pos on, becoming null after the tail, so the loop
// needs no count.
template <class List>
std::vector<int> Forward(const List& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        out.push_back(list.GetNext(pos));
    return out;
}

// Walks the previous links, which Forward never touches. A list test compares both directions to
// catch a node that was linked on one side only.
template <class List>
std::vector<int> Backward(const List& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;)
        out.push_back(list.GetPrev(pos));
    return out;
}

using V = std::vector<int>;

TEST(CList, IteratesBothWaysAndInsertsAroundPositions)
{
    // The constructor argument is not a length: the list starts empty.
    CList<int> list(10);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    POSITION two = list.AddTail(2);
    list.AddTail(4);
    list.AddHead(1);
    list.InsertAfter(two, 3);
    list.InsertBefore(list.GetHeadPosition(), 0);
    list.InsertBefore(nullptr, -1); // null means the head
    list.InsertAfter(nullptr, 5);   // and the tail
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(Forward(list), (V{-1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Backward(list), (V{5, 4, 3, 2, 1, 0, -1}));
    EXPECT_EQ(list.GetCount(), 7);
    EXPECT_EQ(list.GetHead(), -1);
    EXPECT_EQ(list.GetTail(), 5);
    // The position taken when 2 was added still names that element after insertions on both sides
    // of it, because positions belong to nodes and not to indexes.
    EXPECT_EQ(list.GetAt(two), 2);
    list.SetAt(two, 20);
    // Index 3 counts from zero at the head: -1, 0, 1, then the element that was 2. An index equal
    // to the count, or a negative one, gives null instead of throwing.
    EXPECT_EQ(list.GetAt(list.FindIndex(3)), 20);
    EXPECT_EQ(list.FindIndex(7), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.RemoveHead(), -1);
    EXPECT_EQ(list.RemoveTail(), 5);
    EXPECT_EQ(Forward(list), (V{0, 1, 20, 3, 4}));
}

TEST(CList, RemovingTheCurrentElementDuringIterationKeepsTheNextPosition)
{
    CList<int> list;
    for (int i = 0; i < 10; ++i)
        list.AddTail(i);
    POSITION pos = list.GetHeadPosition();
    while (pos != nullptr) {
        // GetNext moves pos on before the removal, so the removed node is no longer needed to
        // continue. Removing at pos first would leave the loop holding the position of a deleted
        // node. With 1 as the current element, pos already names 2 when 1 goes.
        POSITION current = pos;
        if (list.GetNext(pos) % 3 != 0)
            list.RemoveAt(current);
    }
    EXPECT_EQ(Forward(list), (V{0, 3, 6, 9}));
    EXPECT_EQ(list.GetCount(), 4);

    // Removing the head and the tail relinks both ends.
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(Forward(list), (V{3, 6}));
    EXPECT_EQ(Backward(list), (V{6, 3}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(CList, FindsAndAppendsWholeLists)
{
    CList<int> list;
    for (int v : {7, 1, 7, 2})
        list.AddTail(v);
    POSITION first = list.Find(7);
    ASSERT_NE(first, nullptr);
    // The search begins after the given position, not at it; otherwise passing the first match
    // would return it again.
    POSITION second = list.Find(7, first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(list.Find(7, second), nullptr);
    EXPECT_EQ(list.Find(9), nullptr);

    CList<int> other;
    other.AddTail(8);
    other.AddTail(9);
    list.AddTail(&other);
    // The whole list goes in front in its own order, 8 then 9, not reversed as repeated single
    // AddHead calls would leave it.
    list.AddHead(&other);
    EXPECT_EQ(Forward(list), (V{8, 9, 7, 1, 7, 2, 8, 9}));
    // A list added to itself is copied once, not for ever.
    other.AddTail(&other);
    EXPECT_EQ(Forward(other), (V{8, 9, 8, 9}));
    // The list holds four elements here, so adding it to itself once must give exactly eight.
    other.AddHead(&other);
    EXPECT_EQ(other.GetCount(), 8);
}

TEST(CList, EmptyListsAndNullPositionsThrowInsteadOfCrashing)
{
    CList<int> list;
    EXPECT_THROW(list.GetHead(), std::out_of_range);
    EXPECT_THROW(list.RemoveTail(), std::out_of_range);
    // GetNext changes the position it is given, so it needs a variable and not a literal null.
    POSITION none = nullptr;
    EXPECT_THROW(list.GetNext(none), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(nullptr), std::out_of_range);
}

TEST(CList, ElementsAreConstructedAndDestroyedAsObjects)
{
    Tracked::live = 0;
    {
        CList<Tracked> list(10);
        list.AddTail(Tracked(L"a"));
        list.AddTail(Tracked(L"b"));
        list.AddHead(Tracked(L"c"));
        // The temporaries passed to AddTail and AddHead die at the end of their statements, so the
        // three left are the list's own copies.
        EXPECT_EQ(Tracked::live, 3);
        Tracked head = list.RemoveHead();
        EXPECT_EQ(*head.text, L"c");
        // Two elements remain in the list and the third is the local head, so removal must have
        // destroyed the node's copy.
        EXPECT_EQ(Tracked::live, 3);
        EXPECT_NE(list.Find(Tracked(L"b")), nullptr);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(CArray, GrowsShrinksAndKeepsNonTrivialElements)
{
    Tracked::live = 0;
    {
        CArray<Tracked> array;
        array.SetSize(3);
        EXPECT_EQ(array.GetSize(), 3);
        EXPECT_EQ(array.GetUpperBound(), 2);
        array[0] = Tracked(L"zero");
        for (int i = 0; i < 200; ++i)
            array.Add(Tracked(std::to_wstring(i).c_str()));
        // An element of the array itself passed while the array reallocates.
        for (int i = 0; i < 50; ++i)
            array.Add(array[0]);
        // The same aliasing with a shift: the inserted value comes from the array whose elements
        // are being moved.
        array.InsertAt(1, array[0], 2);
        EXPECT_EQ(*array[1].text, L"zero");
        EXPECT_EQ(*array[2].text, L"zero");
        // The first three elements came from SetSize, so text 0 was at index 3, and two insertions
        // in front of it moved it to 5. The total is 3 + 200 + 50 + 2 = 255, and the live count
        // must match, so spare capacity holds no constructed objects.
        EXPECT_EQ(*array[5].text, L"0");
        EXPECT_EQ(array.GetSize(), 255);
        EXPECT_EQ(Tracked::live, 255);
        // Leaves index 0 and the last four elements, and the live count shows that the 250 removed
        // ones were destroyed.
        array.RemoveAt(1, 250);
        EXPECT_EQ(array.GetSize(), 5);
        EXPECT_EQ(Tracked::live, 5);
        array.SetSize(1);
        array.FreeExtra();
        EXPECT_EQ(Tracked::live, 1);
        // Growing from one element to five while copying from the array's own element. Indexes 1
        // to 3 are filled with default objects, hence the empty text at 3.
        array.SetAtGrow(4, array[0]);
        EXPECT_EQ(array.GetSize(), 5);
        EXPECT_EQ(*array[4].text, L"zero");
        EXPECT_TRUE(array[3].text->empty());
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(CArray, InsertRemoveAppendAndCopyFollowMfc)
{
    CArray<int, int> a;
    EXPECT_EQ(a.GetData(), nullptr);
    a.InsertAt(3, 9); // past the end: the gap is filled with zeros
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[3], 9);
    // Appending an array to itself must use the size from before the call: four elements become
    // eight, and the 9 from index 3 appears again at 7.
    a.Append(a);
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_EQ(a[7], 9);

    CArray<int, int> b;
    b.Add(1);
    b.Add(2);
    // This overload inserts all elements of another array, so the size grows by two, from 8 to 10.
    a.InsertAt(1, &b);
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 2);
    a.Copy(b);
    EXPECT_EQ(a.GetSize(), 2);
    // Copying an array onto itself must keep its contents; clearing the target first would lose
    // them.
    a.Copy(a);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.ElementAt(1), 2);
    a.GetData()[1] = 5;
    EXPECT_EQ(a.GetAt(1), 5);
    a.SetAt(0, 4);
    EXPECT_EQ(a[0], 4);

    // The array has two elements here. The rows are a negative index, a negative count, a start at
    // the end with one to remove, a range running past the end, and a start beyond the end, which
    // fails even with nothing to remove.
    struct Bad {
        INT_PTR index;
        INT_PTR count;
    } bad[] = {{-1, 1}, {0, -1}, {2, 1}, {1, 2}, {3, 0}};
    for (const Bad& c : bad)
        EXPECT_THROW(a.RemoveAt(c.index, c.count), std::out_of_range) << c.index << "," << c.count;
    a.RemoveAt(2, 0); // removing nothing at the end is fine
    EXPECT_THROW(a[2], std::out_of_range);
    EXPECT_THROW(a.GetAt(-1), std::out_of_range);
    EXPECT_THROW(a.SetAt(2, 0), std::out_of_range);
    EXPECT_THROW(a.SetSize(-1), std::out_of_range);
    // None of the rejected calls may have changed the size.
    EXPECT_EQ(a.GetSize(), 2);
}

TEST(CArray, NamedArraysHoldTheirTypes)
{
    CStringArray names;
    names.Add(L"\u89c6\u9891");
    names.Add(CString("cam"));
    // Index 2 is skipped, so it becomes an empty string and the size is 4.
    names.SetAtGrow(3, L"last");
    EXPECT_EQ(names.GetSize(), 4);
    EXPECT_STREQ(names[0], L"\u89c6\u9891");
    EXPECT_TRUE(names[2].IsEmpty());

    CByteArray bytes;
    bytes.SetSize(4);
    EXPECT_EQ(bytes[3], 0);
    CDWordArray words;
    words.Add(0xFFFFFFFFu);
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    CPtrArray pointers;
    pointers.SetSize(2);
    EXPECT_EQ(pointers[1], nullptr);
}

// A map key type of one's own needs two things: operator== to tell apart keys that share a bucket,
// and a HashKey specialization that agrees with it, so that equal keys get equal hashes.
struct DeviceKey {
    int server;
    int channel;
    bool operator==(const DeviceKey& other) const { return server == other.server && channel == other.channel; }
};

} // namespace

// Specialized for const DeviceKey&, the argument type given as the map's second template
// parameter. A specialization must stand in a namespace enclosing the template, so the unnamed
// namespace is closed around it, and it must come before the first map that uses this key.
template <>
inline UINT AFXAPI HashKey<const DeviceKey&>(const DeviceKey& key)
{
    // Different keys may collide: {1, 0} and {0, 31} both give 31, and operator== then decides.
    // Swapped fields usually differ: {1, 2} gives 33 and {2, 1} gives 63.
    return static_cast<UINT>(key.server * 31 + key.channel);
}

namespace {

// Bucket order is not fixed, so the pairs go into a set for comparison. The set would also hide a
// repeated visit, which is why the result of each insert is checked.
template <class Map, class Key, class Value>
std::set<std::pair<Key, Value>> Contents(const Map& map)
{
    std::set<std::pair<Key, Value>> out;
    Key key{};
    Value value{};
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        map.GetNextAssoc(pos, key, value);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(out.insert({key, value}).second) << "visited twice";
    }
    return out;
}

TEST(CMap, LooksUpSetsAndRemovesKeys)
{
    CMap<int, int, CString, const CString&> map;
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.SetAt(1, L"one");
    map[2] = L"two";
    map[2] += L"!";
    map.SetAt(1, L"uno");
    // Five statements wrote to the map but with only two different keys, so SetAt on an existing
    // key replaces its value and adds no entry.
    EXPECT_EQ(map.GetCount(), 2);
    CString value;
    EXPECT_TRUE(map.Lookup(1, value));
    EXPECT_STREQ(value, L"uno");
    EXPECT_TRUE(map.Lookup(2, value));
    EXPECT_STREQ(value, L"two!");
    EXPECT_FALSE(map.Lookup(3, value));
    EXPECT_STREQ(value, L"two!"); // untouched on a miss
    EXPECT_TRUE(map[3].IsEmpty()); // operator[] inserts a default value
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.RemoveKey(3));
    EXPECT_FALSE(map.RemoveKey(3));
    EXPECT_EQ(map.GetCount(), 2);
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_FALSE(map.Lookup(1, value));
}

TEST(CMap, IterationVisitsEveryKeyOnceAndSurvivesRemovingTheCurrentKey)
{
    CMap<int, int, int, int> map;
    std::set<std::pair<int, int>> expected;
    for (int i = 0; i < 100; ++i) {
        map[i * 7] = i;
        expected.insert({i * 7, i});
    }
    EXPECT_EQ((Contents<decltype(map), int, int>(map)), expected);

    int key = 0;
    int value = 0;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        map.GetNextAssoc(pos, key, value);
        // GetNextAssoc has already moved pos to the following entry, so the current key may be
        // removed. The odd values go, which leaves 50 of 100.
        if (value % 2 == 1)
            map.RemoveKey(key);
    }
    EXPECT_EQ(map.GetCount(), 50);
    for (const auto& [k, v] : Contents<decltype(map), int, int>(map))
        EXPECT_EQ(v % 2, 0) << k;
}

TEST(CMap, InitHashTableOnAFilledMapKeepsEveryElement)
{
    CMap<int, int, int, int> map;
    // Three buckets for 40 keys force several entries into one bucket, so lookups and the later
    // rebuild have to follow chains.
    map.InitHashTable(3);
    EXPECT_EQ(map.GetHashTableSize(), 3u);
    for (int i = 0; i < 40; ++i)
        map[i] = i * i;
    auto before = Contents<decltype(map), int, int>(map);
    // Changing the bucket count changes where keys belong, so the entries must be redistributed.
    // Key 39 could no longer be found if it stayed in its old bucket.
    map.InitHashTable(101);
    EXPECT_EQ(map.GetHashTableSize(), 101u);
    EXPECT_EQ(map.GetCount(), 40);
    EXPECT_EQ((Contents<decltype(map), int, int>(map)), before);
    int value = 0;
    EXPECT_TRUE(map.Lookup(39, value));
    EXPECT_EQ(value, 39 * 39);
    map.InitHashTable(0); // a table needs at least one bucket
    EXPECT_TRUE(map.Lookup(7, value));
}

TEST(CMap, KeysOfTextPointersAndOwnTypes)
{
    CMapStringToPtr byName;
    int camera = 0;
    byName.SetAt(L"\u89c6\u9891", &camera);
    void* found = nullptr;
    // The narrow bytes are the UTF-8 form of the same two characters, so the key matches by its
    // text although it was built differently.
    EXPECT_TRUE(byName.Lookup(CString("\xe8\xa7\x86\xe9\xa2\x91"), found));
    EXPECT_EQ(found, &camera);
    EXPECT_FALSE(byName.Lookup(L"\u89c6", found));

    CMapStringToString texts;
    texts[L"key"] = L"value";
    CString text;
    EXPECT_TRUE(texts.Lookup(L"key", text));
    EXPECT_STREQ(text, L"value");
    EXPECT_FALSE(texts.Lookup(L"KEY", text)); // keys match with case, as in MFC

    CMap<CString, const CString&, int, int> byCString;
    byCString[CString(L"a")] = 1;
    int n = 0;
    EXPECT_TRUE(byCString.Lookup(CString(L"a"), n));

    CMapPtrToPtr pointers;
    pointers[&camera] = &n;
    EXPECT_TRUE(pointers.Lookup(&camera, found));
    EXPECT_EQ(found, &n);
    CMapWordToPtr words;
    // The highest value a WORD can hold, which must survive as a key without sign extension or
    // truncation.
    words[WORD(65535)] = &n;
    EXPECT_TRUE(words.Lookup(WORD(65535), found));

    CMap<DeviceKey, const DeviceKey&, int, int> devices;
    devices[DeviceKey{1, 2}] = 12;
    devices[DeviceKey{2, 1}] = 21;
    // Both keys are made of 1 and 2 in different order, so this finds 21 only if the fields are
    // compared in their places.
    EXPECT_TRUE(devices.Lookup(DeviceKey{2, 1}, n));
    EXPECT_EQ(n, 21);
    EXPECT_EQ(HashKey<const DeviceKey&>(DeviceKey{1, 2}), 33u);
}

// Counts live objects to show who deletes them. The destructor overrides a virtual one, so
// deleting through a CObject pointer runs it and lowers the count.
class Camera : public CObject {
public:
    explicit Camera(int id) : id(id) { ++alive; }
    ~Camera() override { --alive; }
    int id;
    static int alive;
};
int Camera::alive = 0;

TEST(TypedLists, HoldStringsPointersAndObjects)
{
    CStringList history;
    history.AddTail(L"first");
    history.AddTail("second");
    history.AddHead(CString(L"\u89c6"));
    EXPECT_NE(history.Find(L"second"), nullptr);
    EXPECT_EQ(history.Find(L"third"), nullptr);
    EXPECT_STREQ(history.GetHead(), L"\u89c6");
    // Trims from the head, where the front entry goes first, until two remain.
    while (history.GetCount() > 2)
        history.RemoveHead();
    EXPECT_STREQ(history.GetHead(), L"first");

    int a = 1;
    int b = 2;
    CPtrList pointers;
    pointers.AddTail(&a);
    pointers.AddTail(&b);
    // Pointer elements are compared by address, so Find gives the node that holds &b, the tail.
    EXPECT_EQ(pointers.Find(&b), pointers.GetTailPosition());

    Camera::alive = 0;
    {
        CObList objects;
        objects.AddTail(new Camera(1));
        objects.AddTail(new Camera(2));
        POSITION pos = objects.GetHeadPosition();
        int sum = 0;
        // The list returns CObject pointers; the downcast is valid because only Camera objects
        // were added.
        while (pos != nullptr)
            sum += static_cast<Camera*>(objects.GetNext(pos))->id;
        EXPECT_EQ(sum, 3);
        // The list holds pointers only; their owner deletes them.
        while (!objects.IsEmpty())
            delete objects.RemoveHead();
    }
    EXPECT_EQ(Camera::alive, 0);
}

} // namespace
