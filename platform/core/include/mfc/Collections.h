/*
 * Stores elements in three shapes: an index-checked array over std::vector, a doubly linked list
 * and a chained hash map. Each list or map element lives in its own heap node, and a POSITION is
 * that node's address seen through an empty base, so reaching an element from its POSITION needs
 * no search. List nodes are joined and removed by three private helpers that keep head, tail and
 * count in step. The map picks a bucket by hash remainder and compares along its chain; its table
 * may stay unallocated until the first insertion. The named classes at the end fix the template
 * arguments.
 */
#pragma once
// MFC's collections: CArray, CList, CMap and their non-template forms. Elements are real C++
// objects, constructed, copied and destroyed as such. POSITION values are the nodes themselves:
// removing one element invalidates only its own POSITION, so "save next, remove current"
// iteration works as in MFC. A bad index or a null POSITION throws std::out_of_range (MFC throws
// an invalid-argument exception there) instead of touching memory outside the collection.

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "mfc/CString.h"
#include "mfc/Object.h"
#include "win/Types.h"

// The node types of CList and CMap derive from this, so a static_cast turns a POSITION back into
// its node. The cast checks nothing: a POSITION must go back to the collection it came from.
struct __POSITION {};
using POSITION = __POSITION*;

#ifndef BEFORE_START_POSITION
// A marker, not an address to dereference; CList::At and CMap::GetNextAssoc reject it just as they
// reject null.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<INT_PTR>(-1)))
#endif

UINT HashText(std::wstring_view text);
UINT HashText(std::string_view text);

// The hash of a map key. Specialise it for a key type of your own, as with MFC.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key)
{
    using K = std::remove_cvref_t<ARG_KEY>;
    // Text pointers are tested before the general pointer case, so equal strings at different
    // addresses hash alike. CMap calls HashKey<ARG_KEY>, so a specialisation must name the map's
    // argument type, not its stored KEY. Keys that compare equal must also hash equal, or lookups
    // miss them.
    if constexpr (std::is_convertible_v<K, const wchar_t*> && !std::is_class_v<K>) {
        return key ? HashText(std::wstring_view(key)) : 0;
    } else if constexpr (std::is_convertible_v<K, const char*> && !std::is_class_v<K>) {
        return key ? HashText(std::string_view(key)) : 0;
    } else if constexpr (std::is_pointer_v<K>) {
        // Drops the low four bits, which alignment often leaves equal: 0x1010 gives 0x101.
        // Pointers that collide are still told apart by CompareElements.
        return static_cast<UINT>(reinterpret_cast<UINT_PTR>(key) >> 4);
    } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
        // Folding in the high half lets it count: 0x100000002 gives 2 ^ 1 = 3. A negative int is
        // sign-extended first, so -1 gives 0 and -2 gives 1.
        auto value = static_cast<UINT64>(key);
        return static_cast<UINT>(value ^ (value >> 32));
    } else if constexpr (requires { key.GetString(); }) {
        // The length comes from GetLength, not from a search for a terminator.
        return HashText(std::basic_string_view(key.GetString(), static_cast<size_t>(key.GetLength())));
    } else {
        return static_cast<UINT>(std::hash<K>()(key));
    }
}

template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* element1, const ARG_TYPE* element2)
{
    // Two raw text pointers would be compared by address here. The string maps below store CString
    // keys, so their comparison goes through CString instead.
    return *element1 == *element2;
}

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return items_.empty(); }
    // Gives -1 for an empty array, so a loop up to and including this index runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New elements are value-initialised (0 for numbers and pointers); growBy is only a hint here.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        (void)growBy;
        // Must come before the cast, which would turn a negative size into a huge one.
        if (newSize < 0)
            throw std::out_of_range("CArray::SetSize");
        items_.resize(static_cast<size_t>(newSize));
    }
    void FreeExtra() { items_.shrink_to_fit(); }
    // Destroys the elements but keeps the vector's capacity for reuse; FreeExtra asks for that
    // memory back.
    void RemoveAll() { items_.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return items_[Checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return items_[Checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE newElement) { items_[Checked(index)] = newElement; }
    const TYPE& ElementAt(INT_PTR index) const { return items_[Checked(index)]; }
    TYPE& ElementAt(INT_PTR index) { return items_[Checked(index)]; }
    const TYPE& operator[](INT_PTR index) const { return items_[Checked(index)]; }
    TYPE& operator[](INT_PTR index) { return items_[Checked(index)]; }
    // An empty vector may still return a non-null data(), so null is returned explicitly. Growth
    // can move the elements, after which an earlier pointer is stale.
    const TYPE* GetData() const { return items_.empty() ? nullptr : items_.data(); }
    TYPE* GetData() { return items_.empty() ? nullptr : items_.data(); }

    void SetAtGrow(INT_PTR index, ARG_TYPE newElement)
    {
        if (index < 0)
            throw std::out_of_range("CArray::SetAtGrow");
        TYPE copy(newElement); // the argument may be an element that the growth moves
        // With 2 elements, index 5 resizes to 6: slots 2 to 4 are value-initialised and slot 5
        // takes the copy.
        if (static_cast<size_t>(index) >= items_.size())
            items_.resize(static_cast<size_t>(index) + 1);
        items_[static_cast<size_t>(index)] = std::move(copy);
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        // push_back copes with an argument that is an element of this same vector, so no copy is
        // needed first.
        items_.push_back(newElement);
        return GetUpperBound();
    }
    INT_PTR Append(const CArray& source)
    {
        INT_PTR oldSize = GetSize();
        // A vector must not insert a range of its own elements, so self-append goes through a
        // copy. The result is the index of the first appended element.
        if (&source == this) {
            std::vector<TYPE> copy(items_);
            items_.insert(items_.end(), copy.begin(), copy.end());
        } else {
            items_.insert(items_.end(), source.items_.begin(), source.items_.end());
        }
        return oldSize;
    }
    void Copy(const CArray& source)
    {
        if (&source != this)
            items_ = source.items_;
    }

    // An index past the end grows the array first, as in MFC.
    void InsertAt(INT_PTR index, ARG_TYPE newElement, INT_PTR count = 1)
    {
        if (index < 0 || count < 0)
            throw std::out_of_range("CArray::InsertAt");
        TYPE copy(newElement);
        // With 2 elements, inserting 2 copies at index 5 first resizes to 5 and ends with 7. The
        // gap is filled even when count is 0.
        if (static_cast<size_t>(index) > items_.size())
            items_.resize(static_cast<size_t>(index));
        items_.insert(items_.begin() + index, static_cast<size_t>(count), copy);
    }
    void InsertAt(INT_PTR startIndex, const CArray* newArray)
    {
        if (newArray == nullptr || startIndex < 0)
            throw std::out_of_range("CArray::InsertAt");
        // Copying first lets newArray be this array, whose elements the resize and insert below
        // may move.
        std::vector<TYPE> copy(newArray->items_);
        if (static_cast<size_t>(startIndex) > items_.size())
            items_.resize(static_cast<size_t>(startIndex));
        items_.insert(items_.begin() + startIndex, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        // Comparing with GetSize() - index avoids the overflow that index + count could give. With
        // 5 elements, index 3 allows a count of up to 2; index 5 allows only 0.
        if (index < 0 || count < 0 || index > GetSize() || count > GetSize() - index)
            throw std::out_of_range("CArray::RemoveAt");
        items_.erase(items_.begin() + index, items_.begin() + index + count);
    }

private:
    size_t Checked(INT_PTR index) const
    {
        if (index < 0 || index >= GetSize())
            throw std::out_of_range("CArray index");
        return static_cast<size_t>(index);
    }

    // TYPE must not be bool: std::vector<bool> packs bits, and the accessors above return
    // references to real elements.
    std::vector<TYPE> items_;
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
public:
    // MFC allocates nodes in blocks of blockSize; here it is only a hint.
    explicit CList(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    TYPE& GetHead() { return NonEmpty(head_)->data; }
    const TYPE& GetHead() const { return NonEmpty(head_)->data; }
    TYPE& GetTail() { return NonEmpty(tail_)->data; }
    const TYPE& GetTail() const { return NonEmpty(tail_)->data; }

    TYPE RemoveHead()
    {
        Node* node = NonEmpty(head_);
        // The value is moved out first because Unlink deletes the node.
        TYPE value(std::move(node->data));
        Unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        Node* node = NonEmpty(tail_);
        TYPE value(std::move(node->data));
        Unlink(node);
        return value;
    }

    // The node is built before any link changes, so an element copy that throws leaves the list as
    // it was.
    POSITION AddHead(ARG_TYPE newElement) { return LinkBefore(head_, new Node(newElement)); }
    POSITION AddTail(ARG_TYPE newElement) { return LinkAfter(tail_, new Node(newElement)); }
    // Adding a list to itself copies each element once.
    void AddHead(CList* newList)
    {
        if (newList == nullptr)
            return;
        // The count is taken before adding; when newList is this list, the walk would otherwise
        // run on into the nodes being added.
        INT_PTR n = newList->count_;
        // Going from tail to head keeps the source order: adding 1, 2 in front of 3, 4 gives 1, 2,
        // 3, 4.
        Node* node = newList->tail_;
        for (INT_PTR i = 0; i < n; ++i, node = node->prev)
            AddHead(node->data);
    }
    void AddTail(CList* newList)
    {
        if (newList == nullptr)
            return;
        INT_PTR n = newList->count_;
        Node* node = newList->head_;
        for (INT_PTR i = 0; i < n; ++i, node = node->next)
            AddTail(node->data);
    }

    void RemoveAll()
    {
        // Unlink moves head_ to the next node each time, which is what ends the loop.
        while (head_ != nullptr)
            Unlink(head_);
    }

    POSITION GetHeadPosition() const { return head_; }
    POSITION GetTailPosition() const { return tail_; }
    TYPE& GetNext(POSITION& position)
    {
        Node* node = At(position);
        // Advancing before returning leaves the caller free to remove the returned element. After
        // the last one, position becomes null.
        position = node->next;
        return node->data;
    }
    const TYPE& GetNext(POSITION& position) const
    {
        Node* node = At(position);
        position = node->next;
        return node->data;
    }
    TYPE& GetPrev(POSITION& position)
    {
        Node* node = At(position);
        position = node->prev;
        return node->data;
    }
    const TYPE& GetPrev(POSITION& position) const
    {
        Node* node = At(position);
        position = node->prev;
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return At(position)->data; }
    const TYPE& GetAt(POSITION position) const { return At(position)->data; }
    void SetAt(POSITION position, ARG_TYPE newElement) { At(position)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(At(position)); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter), as in MFC.
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        if (position == nullptr)
            return AddHead(newElement);
        return LinkBefore(At(position), new Node(newElement));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (position == nullptr)
            return AddTail(newElement);
        return LinkAfter(At(position), new Node(newElement));
    }

    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // The search starts after startAfter, so passing back the last hit finds the next
        // duplicate.
        Node* node = startAfter == nullptr ? head_ : At(startAfter)->next;
        for (; node != nullptr; node = node->next)
            if (CompareElements(&node->data, &searchValue))
                return node;
        return nullptr;
    }
    POSITION FindIndex(INT_PTR index) const
    {
        // A bad index gives null here rather than an exception. A good one is reached by walking
        // from the head, so the cost grows with the index.
        if (index < 0 || index >= count_)
            return nullptr;
        Node* node = head_;
        while (index-- > 0)
            node = node->next;
        return node;
    }

private:
    struct Node : __POSITION {
        explicit Node(ARG_TYPE value) : data(value) {}
        Node* next = nullptr;
        Node* prev = nullptr;
        TYPE data;
    };

    static Node* At(POSITION position)
    {
        if (position == nullptr || position == BEFORE_START_POSITION)
            throw std::out_of_range("CList: null POSITION");
        return static_cast<Node*>(position);
    }
    static Node* NonEmpty(Node* node)
    {
        if (node == nullptr)
            throw std::out_of_range("CList is empty");
        return node;
    }

    POSITION LinkBefore(Node* before, Node* node)
    {
        // Inserting X before B in A, B sets X's links to A and B, then points A's next and B's
        // prev at X. A missing neighbour means head_ or tail_ is updated instead; in an empty
        // list, both are.
        node->next = before;
        node->prev = before ? before->prev : tail_;
        (node->prev ? node->prev->next : head_) = node;
        (before ? before->prev : tail_) = node;
        ++count_;
        return node;
    }
    POSITION LinkAfter(Node* after, Node* node)
    {
        node->prev = after;
        node->next = after ? after->next : head_;
        (node->next ? node->next->prev : tail_) = node;
        (after ? after->next : head_) = node;
        ++count_;
        return node;
    }
    void Unlink(Node* node)
    {
        (node->prev ? node->prev->next : head_) = node->next;
        (node->next ? node->next->prev : tail_) = node->prev;
        // Both neighbours, or head_ and tail_ at the ends, already bypass the node, so it can be
        // deleted.
        --count_;
        delete node;
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    INT_PTR count_ = 0;
};

// A hash map with a fixed number of buckets (17 unless InitHashTable says otherwise), iterated
// bucket by bucket as MFC does. Removing a key invalidates only that key's POSITION.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }
    UINT GetHashTableSize() const { return static_cast<UINT>(buckets_.empty() ? hashSize_ : buckets_.size()); }

    // Unlike MFC, a map that already holds elements keeps them all under the new size.
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE)
    {
        // At least one bucket, because bucket numbers are taken as a remainder by this size.
        hashSize_ = hashSize > 0 ? hashSize : 1;
        if (count_ > 0 || allocNow)
            Rehash(hashSize_);
        else
            buckets_.clear();
    }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        // A missing key leaves value untouched.
        const Assoc* assoc = Find(key, HashKey<ARG_KEY>(key));
        if (assoc == nullptr)
            return FALSE;
        value = assoc->value;
        return TRUE;
    }
    // A missing key is inserted with a value-initialised value, so use Lookup to test for
    // presence. The reference survives later insertions and rehashing, since nodes do not move.
    VALUE& operator[](ARG_KEY key)
    {
        UINT hash = HashKey<ARG_KEY>(key);
        if (Assoc* assoc = Find(key, hash))
            return assoc->value;
        if (buckets_.empty())
            Rehash(hashSize_);
        auto* assoc = new Assoc(key, hash);
        // Hash 40 with 17 buckets goes to bucket 6. New nodes go to the front of the chain.
        Assoc*& bucket = buckets_[hash % buckets_.size()];
        assoc->next = bucket;
        bucket = assoc;
        ++count_;
        return assoc->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (buckets_.empty())
            return FALSE;
        UINT hash = HashKey<ARG_KEY>(key);
        // link points at whichever pointer leads to the current node, the bucket or the previous
        // node's next, so removal is the same for both.
        for (Assoc** link = &buckets_[hash % buckets_.size()]; *link != nullptr; link = &(*link)->next) {
            Assoc* assoc = *link;
            if (assoc->hash == hash && CompareElements(&assoc->key, &key)) {
                *link = assoc->next;
                delete assoc;
                --count_;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (Assoc*& bucket : buckets_) {
            while (bucket != nullptr) {
                Assoc* next = bucket->next;
                delete bucket;
                bucket = next;
            }
        }
        // Dropping the table makes the next insertion allocate it again with hashSize_ buckets.
        buckets_.clear();
        count_ = 0;
    }

    POSITION GetStartPosition() const { return count_ == 0 ? nullptr : FirstFrom(0); }
    void GetNextAssoc(POSITION& nextPosition, KEY& key, VALUE& value) const
    {
        if (nextPosition == nullptr || nextPosition == BEFORE_START_POSITION)
            throw std::out_of_range("CMap: null POSITION");
        const Assoc* assoc = static_cast<const Assoc*>(nextPosition);
        key = assoc->key;
        value = assoc->value;
        // At the end of a chain the walk resumes at the next bucket: after bucket 6, FirstFrom(7).
        // Changing the table size during a walk can skip or repeat entries.
        nextPosition = assoc->next != nullptr ? assoc->next : FirstFrom(assoc->hash % buckets_.size() + 1);
    }

private:
    struct Assoc : __POSITION {
        Assoc(ARG_KEY k, UINT h) : hash(h), key(k), value() {}
        Assoc* next = nullptr;
        // Kept so that Rehash need not hash keys again and searches can skip most unequal keys
        // without comparing them.
        UINT hash;
        KEY key;
        VALUE value;
    };

    Assoc* Find(ARG_KEY key, UINT hash) const
    {
        if (buckets_.empty())
            return nullptr;
        for (Assoc* assoc = buckets_[hash % buckets_.size()]; assoc != nullptr; assoc = assoc->next)
            if (assoc->hash == hash && CompareElements(&assoc->key, &key))
                return assoc;
        return nullptr;
    }
    Assoc* FirstFrom(size_t bucket) const
    {
        for (; bucket < buckets_.size(); ++bucket)
            if (buckets_[bucket] != nullptr)
                return buckets_[bucket];
        return nullptr;
    }
    void Rehash(UINT size)
    {
        std::vector<Assoc*> old;
        old.swap(buckets_);
        buckets_.assign(size, nullptr);
        // Walking each old chain from its tail keeps the newest-first order within a bucket.
        for (Assoc* chain : old) {
            // Nodes are gathered first because relinking overwrites next. A chain C, B, A is
            // pushed to the front as A, B, C and so reads C, B, A again. Nodes are relinked, not
            // recreated, so POSITION values stay valid.
            std::vector<Assoc*> reversed;
            for (; chain != nullptr; chain = chain->next)
                reversed.push_back(chain);
            for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
                Assoc*& bucket = buckets_[(*it)->hash % size];
                (*it)->next = bucket;
                bucket = *it;
            }
        }
    }

    std::vector<Assoc*> buckets_;
    UINT hashSize_ = 17;
    INT_PTR count_ = 0;
};

class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CPtrArray : public CArray<void*, void*> {};
// Holds bare pointers: removing an entry or destroying the array does not delete the object. The
// same goes for the other pointer collections below.
class CObArray : public CArray<CObject*, CObject*> {};
class CStringArray : public CArray<CString, const CString&> {};

class CPtrList : public CList<void*, void*> {
public:
    using CList::CList;
};
// AddHead or AddTail given a CObList pointer picks the overload that copies that list's elements;
// to store the list itself as one element, cast it to CObject*.
class CObList : public CList<CObject*, CObject*> {
public:
    using CList::CList;
};
class CStringList : public CList<CString, const CString&> {
public:
    using CList::CList;
};

// Lookups take plain text, while the map keeps its own CString key, so the caller's buffer need
// not outlive the call.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
public:
    using CMap::CMap;
};
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
public:
    using CMap::CMap;
};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
public:
    using CMap::CMap;
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
public:
    using CMap::CMap;
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
public:
    using CMap::CMap;
};
// A WORD key hashes to its own value, so with 17 buckets key 20 lands in bucket 3.
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
public:
    using CMap::CMap;
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
public:
    using CMap::CMap;
};
