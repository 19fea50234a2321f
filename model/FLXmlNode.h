#pragma once
// Base of every organisation node: a type code, a parent link and five keyed child collections
// (devices, departments, servers, alarm hosts, iDms nodes), each with a cursor for walking and a
// counter that hands out keys. A node owns its children and deletes them directly; the tree does
// not use the reference count. The device-logic library builds nodes of these same classes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "model/AddRefAble.h"
#include "model/FLChildMap.h"
#include "model/FLNodeHeap.h"

enum : int {
    FL_NODE_ORGANIZATION = 0,
    FL_NODE_DEPARTMENT = 1,
    FL_NODE_DEVICE = 2,
    FL_NODE_CHANNEL = 3,
    FL_NODE_ALARM = 4,
    FL_NODE_SERVER = 5,
    FL_NODE_ALARMHOST = 6,
    FL_NODE_HOSTCHANNEL = 7,
    FL_NODE_IDMS = 8,
    FL_NODE_IDMSCHANNEL = 9,
    FL_NODE_ALARMOUT = 10,
};

class CFLDepartment;
class CFLDevice;
class CFLServer;
class CFLAlarmHost;
class CFLiDms;

class CFLXmlNode : public KV_IAddRefAble {
public:
    CFLXmlNode();
    // Frees the five maps; the derived classes delete the children they can hold.
    ~CFLXmlNode() override;

    // Every node, of whichever class, lives in the organisation's own heap.
    static void* operator new(std::size_t bytes)
    {
        if (void* node = FLNodeHeap::Allocate(bytes))
            return node;
        throw std::bad_alloc();
    }
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return FLNodeHeap::Allocate(bytes); }
    static void operator delete(void* node, std::size_t bytes) noexcept { FLNodeHeap::Free(node, bytes); }

    // Add ignores the key it is given: keys come from the kind's counter, 0, 1, 2, ... and are never
    // reused. Remove takes the child out without deleting it. A walk is First id, Get, then Next
    // while the cursor is valid; one cursor per kind, so walks of one kind cannot interleave.
    virtual int AddDepartment(int key, CFLDepartment* child);
    virtual int RemoveDepartment(int key, int unused = 0);
    virtual int AddDevice(int key, CFLDevice* child);
    virtual int RemoveDevice(int key, int unused = 0);
    virtual int AddServer(int key, CFLServer* child);
    virtual int RemoveServer(int key, int unused = 0);
    virtual int AddAlarmHost(int key, CFLAlarmHost* child);
    virtual int RemoveAlarmHost(int key, int unused = 0);
    virtual int AddIDms(int key, CFLiDms* child);
    virtual int RemoveIDms(int key, int unused = 0);
    virtual CFLDepartment* GetDepartment(int key);
    virtual int GetDepartmentCount();
    virtual CFLDepartment* NextDepartment();
    virtual int FirstDepartmentId();
    virtual int IsDepartmentCursorValid();
    virtual CFLDevice* GetDevice(int key);
    virtual int GetDeviceCount();
    virtual CFLDevice* NextDevice();
    virtual int FirstDeviceId();
    virtual int IsDeviceCursorValid();
    // Appends every device as a walk from FirstDeviceId gathers them, and leaves the cursor where
    // that walk does: a department of a large site lists hundreds, each step of the walk a look-up.
    void AppendDevices(std::vector<CFLDevice*>& out);
    virtual CFLServer* GetServer(int key);
    virtual int GetServerCount();
    virtual CFLServer* NextServer();
    virtual int FirstServerId();
    virtual int IsServerCursorValid();
    virtual CFLAlarmHost* GetAlarmHost(int key);
    virtual int GetAlarmHostCount();
    virtual CFLAlarmHost* NextAlarmHost();
    virtual int FirstAlarmHostId();
    virtual int IsAlarmHostCursorValid();
    virtual CFLiDms* GetIDms(int key);
    virtual int GetIDmsCount();
    virtual CFLiDms* NextIDms();
    virtual int FirstIDmsId();
    virtual int IsIDmsCursorValid();
    virtual int GetNodeType();
    // Deletes every child (and so the whole subtree); the counters stay.
    virtual void ClearChildren();
    // Copies cursors and counters, then adds deep copies of the children to the target.
    virtual void CopyTo(CFLXmlNode* target);
    // Hands every child (with its subtree) to the target, which adds them as its own; this node is
    // left without children.
    void MoveChildrenTo(CFLXmlNode* target);

    // The node whose Add operation took this node in; null for the root and for loose copies.
    CFLXmlNode* parent = nullptr;

protected:
    std::int32_t nodeType = FL_NODE_ORGANIZATION;

    // The five collections with their cursors and counters, made by the first Add (or by a copy of
    // cursors from a node that has them). Most nodes are leaves (channels, alarm inputs, zones),
    // which never hold children: a site of 100,000 channels would otherwise carry five empty maps
    // in each. Without the block every cursor reads -1 and every counter 0.
    struct Children {
        std::int32_t curDevice = -1;
        std::int32_t curServer = -1;
        std::int32_t curAlarmHost = -1;
        std::int32_t curIDms = -1;
        std::int32_t curDepartment = -1;
        std::int32_t nextDeviceKey = 0;
        std::int32_t nextServerKey = 0;
        std::int32_t nextAlarmHostKey = 0;
        std::int32_t nextIDmsKey = 0;
        std::int32_t nextDepartmentKey = 0;

        CFLChildMap<CFLDevice> devices;
        CFLChildMap<CFLDepartment> departments;
        CFLChildMap<CFLServer> servers;
        CFLChildMap<CFLAlarmHost> alarmHosts;
        CFLChildMap<CFLiDms> idms;
    };
    std::unique_ptr<Children> children;

    Children& MadeChildren();
    // Copies the five cursors and counters of this node over those of another.
    void CopyCursorsTo(CFLXmlNode* target) const;
    // Adds a deep copy of each child to the target, devices first, then departments, servers,
    // alarm hosts and iDms, each kind in key order; a copy the target refuses is deleted.
    void AddCopiesOfChildrenTo(CFLXmlNode* target);
};
