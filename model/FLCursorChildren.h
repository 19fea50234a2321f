#pragma once
// The children of an organisation node as a list, walked through the node's own cursor as every
// reader walks it: the first key, Get at it, then Next while the cursor stays valid. The walk moves
// the node's cursor; a node whose first key is -1 has no children. Gathered before the caller uses
// them, the children are safe from other walks that move the same cursor inside the caller's loop.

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

template <class Node, class Child>
std::vector<Child*> CursorChildren(Node* node, int (Node::*first)(), Child* (Node::*get)(int), Child* (Node::*next)(),
                                   int (Node::*valid)())
{
    std::vector<Child*> children;
    const int key = (node->*first)();
    if (key == -1)
        return children;
    for (Child* child = (node->*get)(key); child != nullptr && (node->*valid)(); child = (node->*next)())
        children.push_back(child);
    return children;
}

// The children of each kind, walked as above.
std::vector<CFLDepartment*> DepartmentsOf(CFLXmlNode* node);
std::vector<CFLDevice*> DevicesOf(CFLXmlNode* node);
std::vector<CFLServer*> ServersOf(CFLXmlNode* node);
std::vector<CFLAlarmHost*> AlarmHostsOf(CFLXmlNode* node);
std::vector<CFLiDms*> IDmsOf(CFLXmlNode* node);
std::vector<CFLChannel*> ChannelsOf(CFLDevice* device);
std::vector<CFLAlarm*> AlarmInputsOf(CFLDevice* device);
std::vector<CFLChannel*> ChannelsOf(CFLServer* server);
std::vector<CFLHostChannel*> ChannelsOf(CFLAlarmHost* host);
std::vector<CFLiDmsChannel*> ChannelsOf(CFLiDms* idms);
