#pragma once
// The ordered record lists of the XML documents: a std::list of pointers with one iteration
// cursor. First moves to the first record, Next to the following one; both give null at the end.
// Unlinking the record under the cursor moves the cursor to the end.

#include <list>

template <class T>
class XmlCursorList {
public:
    using List = std::list<T*>;
    using Iterator = typename List::iterator;

    XmlCursorList() = default;
    XmlCursorList(const XmlCursorList&) = delete;
    XmlCursorList& operator=(const XmlCursorList&) = delete;

    T* First()
    {
        cursor = items.begin();
        return cursor == items.end() ? nullptr : *cursor;
    }

    T* Next()
    {
        if (cursor == items.end())
            return nullptr;
        ++cursor;
        return cursor == items.end() ? nullptr : *cursor;
    }

    void Append(T* item) { items.push_back(item); }
    void Prepend(T* item) { items.push_front(item); }
    void InsertAfter(Iterator position, T* item) { items.insert(std::next(position), item); }

    // Takes the record out of the list and hands it back; the caller disposes of it.
    T* Unlink(Iterator position)
    {
        if (cursor == position)
            cursor = items.end();
        T* item = *position;
        items.erase(position);
        return item;
    }

    // Empties the list, handing each record to the disposer in order.
    template <class Dispose>
    void Clear(Dispose dispose)
    {
        List doomed;
        doomed.swap(items);
        cursor = items.end();
        for (T* item : doomed)
            dispose(item);
    }

    template <class Match>
    Iterator Find(Match match)
    {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (match(*it))
                return it;
        return items.end();
    }

    bool Empty() const { return items.empty(); }
    std::size_t Size() const { return items.size(); }
    Iterator Begin() { return items.begin(); }
    Iterator End() { return items.end(); }
    typename List::const_iterator begin() const { return items.begin(); }
    typename List::const_iterator end() const { return items.end(); }

private:
    List items;
    Iterator cursor = items.end();
};
