#pragma once
// The children of an organisation node as a list, walked through the node's own cursor as every
// reader walks it: the first key, Get at it, then Next while the cursor stays valid. The walk moves
// the node's cursor; a node whose first key is -1 has no children. Gathered before the caller uses
// them, the children are safe from other walks that move the same cursor inside the caller's loop.

#include <cstddef>
#include <vector>

class CFLAlarm;
class CFLAlarmHost;
class CFLChannel;
class CFLDepartment;
class CFLDevice;
class CFLHostChannel;
class CFLServer;
class CFLXmlNode;
class CFLiDms;
class CFLiDmsChannel;

// The first child for which taken(child) holds, walked as above; the walk stops there. Null when
// no child is taken. taken must not walk the same node's children (it would move the cursor).
template <class Node, class Child, class Taken>
Child* FirstCursorChild(Node* node, int (Node::*first)(), Child* (Node::*get)(int), Child* (Node::*next)(),
                        int (Node::*valid)(), Taken&& taken)
{
    const int key = (node->*first)();
    if (key == -1)
        return nullptr;
    for (Child* child = (node->*get)(key); child != nullptr && (node->*valid)(); child = (node->*next)())
        if (taken(child))
            return child;
    return nullptr;
}

template <class Node, class Child>
std::vector<Child*> CursorChildren(Node* node, int (Node::*first)(), Child* (Node::*get)(int), Child* (Node::*next)(),
                                   int (Node::*valid)(), std::size_t expected = 0)
{
    std::vector<Child*> children;
    children.reserve(expected);
    FirstCursorChild(node, first, get, next, valid, [&](Child* child) {
        children.push_back(child);
        return false;
    });
    return children;
}

// The children of each kind, walked as above.
std::vector<CFLDepartment*> DepartmentsOf(CFLXmlNode* node);
std::vector<CFLDevice*> DevicesOf(CFLXmlNode* node);
std::vector<CFLServer*> ServersOf(CFLXmlNode* node);
std::vector<CFLAlarmHost*> AlarmHostsOf(CFLXmlNode* node);
std::vector<CFLiDms*> IDmsOf(CFLXmlNode* node);
std::vector<CFLChannel*> ChannelsOf(CFLDevice* device);
// The same into a list the caller keeps, so that a fill of many devices reuses one.
void ChannelsOf(CFLDevice* device, std::vector<CFLChannel*>& channels);
std::vector<CFLAlarm*> AlarmInputsOf(CFLDevice* device);
std::vector<CFLChannel*> ChannelsOf(CFLServer* server);
std::vector<CFLHostChannel*> ChannelsOf(CFLAlarmHost* host);
std::vector<CFLiDmsChannel*> ChannelsOf(CFLiDms* idms);
