/*
 * Decides whether two organisation trees match by comparing them node by node, depth first, and
 * stopping at the first difference. A node's own fields are checked before its child lists are
 * collected, and the lists are then paired by position through SameList. Departments recurse
 * through SameChildren, so the call depth follows the nesting of departments. A field that no
 * function here names can change without the trees counting as different.
 */
#include "model/OrganizationCompare.h"

#include <cstring>
#include <vector>

#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLCursorChildren.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"

namespace {

// Whole arrays: a text equal up to its terminator but not after it only costs a needless refresh.
template <class T, std::size_t N>
bool Same(const T (&a)[N], const T (&b)[N])
{
    // The arrays arrive by reference, so sizeof a covers the whole array, 32 bytes for a char[32],
    // and not a pointer. The elements must be comparable as raw bytes, without pointers or
    // padding.
    return std::memcmp(a, b, sizeof a) == 0;
}

// Order counts: a list of A, B differs from one of B, A. The size check has to come first because
// the loop indexes b by a's length. Two empty lists are equal, which is what ends the recursion
// over departments.
template <class Child, class Equal>
bool SameList(const std::vector<Child*>& a, const std::vector<Child*>& b, Equal equal)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!equal(a[i], b[i]))
            return false;
    return true;
}

// Child appears only in the return type and cannot be deduced, so callers name both types. Node
// can be a class that has these four cursor methods, here the device and the alarm host.
template <class Node, class Child>
std::vector<Child*> AlarmOutsOf(Node* node)
{
    return CursorChildren(node, &Node::FirstAlarmOutId, &Node::GetAlarmOut, &Node::NextAlarmOut,
                          &Node::IsAlarmOutCursorValid);
}

bool SameRights(const CFLRights& a, const CFLRights& b)
{
    return Same(a.flags, b.flags) && Same(a.blocks, b.blocks);
}

bool SameChannel(CFLChannel* a, CFLChannel* b)
{
    return a->number == b->number && Same(a->name, b->name) && a->channelId == b->channelId &&
           Same(a->channelType, b->channelType) && Same(a->extraText, b->extraText);
}

bool SameAlarmOut(CFLAlarmOut* a, CFLAlarmOut* b)
{
    return a->number == b->number && Same(a->name, b->name) && a->extraNumber == b->extraNumber &&
           Same(a->extraText, b->extraText);
}

// The lists stand last because && stops early: a changed name or port spares collecting channels,
// alarm inputs and alarm outputs.
bool SameDevice(CFLDevice* a, CFLDevice* b)
{
    return Same(a->deviceId, b->deviceId) && Same(a->deviceType, b->deviceType) && Same(a->name, b->name) &&
           Same(a->description, b->description) && a->outputCount == b->outputCount && Same(a->protocol, b->protocol) &&
           Same(a->model, b->model) && Same(a->address, b->address) && a->port == b->port &&
           a->extraNumber1 == b->extraNumber1 && Same(a->userName, b->userName) && Same(a->password, b->password) &&
           a->extraNumber2 == b->extraNumber2 && SameRights(a->rights, b->rights) &&
           SameList(ChannelsOf(a), ChannelsOf(b), SameChannel) &&
           SameList(AlarmInputsOf(a), AlarmInputsOf(b),
                    [](CFLAlarm* x, CFLAlarm* y) { return x->number == y->number && Same(x->name, y->name); }) &&
           SameList(AlarmOutsOf<CFLDevice, CFLAlarmOut>(a), AlarmOutsOf<CFLDevice, CFLAlarmOut>(b), SameAlarmOut);
}

bool SameServer(CFLServer* a, CFLServer* b)
{
    return Same(a->serverId, b->serverId) && Same(a->extraId, b->extraId) && Same(a->name, b->name) &&
           Same(a->extraText, b->extraText) && Same(a->serverType, b->serverType) && SameRights(a->rights, b->rights) &&
           SameList(ChannelsOf(a), ChannelsOf(b), SameChannel);
}

// Rights are compared in place here and in SameIDms, so a change to SameRights reaches devices and
// servers only.
bool SameAlarmHost(CFLAlarmHost* a, CFLAlarmHost* b)
{
    auto sameZone = [](CFLHostChannel* x, CFLHostChannel* y) {
        return x->number == y->number && Same(x->name, y->name) && x->channelId == y->channelId &&
               x->extraNumber == y->extraNumber && Same(x->extraText, y->extraText);
    };
    return Same(a->hostId, b->hostId) && Same(a->name, b->name) && Same(a->extraText, b->extraText) &&
           a->extraNumber1 == b->extraNumber1 && Same(a->extraText2, b->extraText2) &&
           a->extraNumber2 == b->extraNumber2 && a->extraNumber3 == b->extraNumber3 &&
           Same(a->rights.flags, b->rights.flags) && Same(a->rights.blocks, b->rights.blocks) &&
           SameList(ChannelsOf(a), ChannelsOf(b), sameZone) &&
           SameList(AlarmOutsOf<CFLAlarmHost, CFLAlarmOut>(a), AlarmOutsOf<CFLAlarmHost, CFLAlarmOut>(b), SameAlarmOut);
}

bool SameIDms(CFLiDms* a, CFLiDms* b)
{
    auto sameChannel = [](CFLiDmsChannel* x, CFLiDmsChannel* y) {
        return x->number == y->number && Same(x->name, y->name) && Same(x->channelIdText, y->channelIdText) &&
               x->extraNumber == y->extraNumber && Same(x->extraText, y->extraText) &&
               x->linkedChannelId == y->linkedChannelId;
    };
    return Same(a->idmsId, b->idmsId) && Same(a->name, b->name) && a->extraNumber == b->extraNumber &&
           Same(a->idmsType, b->idmsType) && Same(a->detailText, b->detailText) && Same(a->extraText, b->extraText) &&
           a->rights.flag == b->rights.flag && Same(a->rightBlocks, b->rightBlocks) &&
           SameList(ChannelsOf(a), ChannelsOf(b), sameChannel);
}

// Declared ahead because SameDepartment and SameChildren call each other.
bool SameChildren(CFLXmlNode* a, CFLXmlNode* b);

bool SameDepartment(CFLDepartment* a, CFLDepartment* b)
{
    return a->departmentId == b->departmentId && Same(a->code, b->code) && Same(a->name, b->name) && SameChildren(a, b);
}

// Compares kind by kind, so a device standing before or after a server makes no difference, while
// two swapped devices do.
bool SameChildren(CFLXmlNode* a, CFLXmlNode* b)
{
    return SameList(DevicesOf(a), DevicesOf(b), SameDevice) && SameList(ServersOf(a), ServersOf(b), SameServer) &&
           SameList(AlarmHostsOf(a), AlarmHostsOf(b), SameAlarmHost) && SameList(IDmsOf(a), IDmsOf(b), SameIDms) &&
           SameList(DepartmentsOf(a), DepartmentsOf(b), SameDepartment);
}

}  // namespace

bool SameOrganization(CFLXmlNode* a, CFLXmlNode* b)
{
    // Two null trees are equal, a null and a real one are not; past this test both pointers can be
    // dereferenced.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Of the two top nodes only the type is compared, not an id or name, unlike the departments
    // below them.
    return a->GetNodeType() == b->GetNodeType() && SameChildren(a, b);
}
