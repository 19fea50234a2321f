#pragma once
// The two kinds of child collection the node classes share, over a CFLChildMap and a cursor key.
// Counted: the owner hands out keys from a counter (the five collections of every node).
// Keyed: the caller gives the key, usually the child's number (channels, alarms, outputs).
// Also the deep copy of a keyed collection and the lookups in the nodes' rights tables.

#include <cstddef>
#include <map>
#include <new>
#include <vector>

#include "model/FLXmlNode.h"
#include "win/Types.h"

namespace fl_maps {

template <class T>
int AddCounted(CFLChildMap<T>& map, std::int32_t& cursor, std::int32_t& counter, T* child, CFLXmlNode* owner)
{
    int key = counter;
    if (child == nullptr || map.count(key) != 0)
        return -1;
    cursor = key;
    ++counter;
    map[key] = child;
    child->parent = owner;
    return key;
}

template <class T>
int RemoveCounted(CFLChildMap<T>& map, std::int32_t& cursor, int key)
{
    auto it = map.find(key);
    if (it == map.end())
        return -1;
    map.erase(it);
    cursor = key;
    return key;
}

template <class T>
T* GetCounted(CFLChildMap<T>& map, std::int32_t& cursor, int key, bool forgetOnMiss)
{
    auto it = map.find(key);
    if (it == map.end()) {
        if (forgetOnMiss)
            cursor = -1;
        return nullptr;
    }
    cursor = key;
    return it->second;
}

template <class T>
int AddKeyed(CFLChildMap<T>& map, int key, T* child, CFLXmlNode* owner)
{
    if (child == nullptr || map.count(key) != 0)
        return -1;
    map[key] = child;
    child->parent = owner;
    return key;
}

template <class T>
int RemoveKeyed(CFLChildMap<T>& map, int key)
{
    auto it = map.find(key);
    if (it == map.end())
        return -1;
    map.erase(it);
    return key;
}

template <class T>
T* GetKeyed(CFLChildMap<T>& map, std::int32_t& cursor, int key)
{
    auto it = map.find(key);
    if (it == map.end())
        return nullptr;
    cursor = key;
    return it->second;
}

template <class T>
int First(const CFLChildMap<T>& map, std::int32_t& cursor)
{
    if (map.empty())
        return -1;
    cursor = map.begin()->first;
    return cursor;
}

template <class T>
T* Next(const CFLChildMap<T>& map, std::int32_t& cursor)
{
    auto it = map.find(cursor);
    if (it == map.end())
        return nullptr;
    ++it;
    if (it == map.end()) {
        cursor = -1;
        return nullptr;
    }
    cursor = it->first;
    return it->second;
}

// What a cursor walk of the whole map gathers (First, Get at it, then Next while the cursor stays
// valid), appended to out from the entries at once instead of a look-up per step; the cursor is
// left where that walk leaves it.
template <class T>
void AppendWalked(const CFLChildMap<T>& map, std::int32_t& cursor, std::vector<T*>& out)
{
    if (map.empty())
        return;
    if (map.begin()->first == -1) {
        cursor = -1;  // First answers -1: the walk takes it for no children
        return;
    }
    for (const auto& [key, child] : map) {
        if (child == nullptr) {
            cursor = key;
            return;
        }
        out.push_back(child);
    }
    cursor = -1;
}

template <class T>
int CursorValid(const CFLChildMap<T>& map, std::int32_t cursor)
{
    return map.count(cursor) != 0 ? 1 : 0;
}

// Copies into `copy` each child that a cursor walk of `source` visits, as every reader walks: First,
// Get at the cursor, then Next while the cursor stays valid. The walk moves the source's cursor. A
// child the copy refuses is deleted; one that cannot be made is left out.
template <class Node, class Child, class CopyMembers>
void CloneKeyed(Node& source, const std::int32_t& cursor, int (Node::*first)(), Child* (Node::*get)(int),
                int (Node::*valid)(), Child* (Node::*next)(), CopyMembers copyMembers, Node& copy,
                int (Node::*add)(int, Child*))
{
    if ((source.*first)() == -1)
        return;
    for (Child* child = (source.*get)(cursor); child != nullptr && (source.*valid)(); child = (source.*next)()) {
        Child* item = new (std::nothrow) Child();
        if (item == nullptr)
            continue;
        copyMembers(*child, *item);
        if ((copy.*add)(item->number, item) < 0)
            delete item;
    }
}

// Rights flags and blocks are numbered from 1; numbers outside the table are never granted.
template <std::size_t N>
int RightsFlag(const std::int32_t (&flags)[N], int n)
{
    if (n < 1 || static_cast<std::size_t>(n) > N)
        return 0;
    return flags[n - 1];
}

template <std::size_t Blocks, std::size_t Channels>
bool RightsGranted(const BYTE (&blocks)[Blocks][Channels], int block, int channel)
{
    if (block < 1 || static_cast<std::size_t>(block) > Blocks || channel < 0 ||
        static_cast<std::size_t>(channel) >= Channels)
        return false;
    return blocks[block - 1][channel] != 0;
}

// Deletes every child through its virtual destructor and empties the map.
template <class T>
void DeleteAll(CFLChildMap<T>& map)
{
    CFLChildMap<T> doomed;
    doomed.swap(map);
    for (auto& entry : doomed)
        delete entry.second;
}

}  // namespace fl_maps
