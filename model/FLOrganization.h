#pragma once
// The nodes that structure the organisation: the root and the departments (groups), which hold
// further departments and every other kind of top-level node.

#include <cstdint>

#include "model/FLXmlNode.h"

class CFLOrganization : public CFLXmlNode {
public:
    CFLOrganization();
    // Deletes the whole tree.
    ~CFLOrganization() override;

    virtual int ReservedOperation();

private:
    // Kept for the layout the device-logic library shares; never read.
    [[maybe_unused]] std::uint8_t reserved[10240] = {};
};

class CFLDepartment : public CFLXmlNode {
public:
    CFLDepartment();
    ~CFLDepartment() override;

    // A deep copy: the children get keys 0, 1, 2, ... in each kind, and the copy ends with the
    // source's cursors and counters. Null when out of memory.
    CFLDepartment* Clone();

    std::int32_t departmentId = 0;  // department 2 holds the decoders
    char code[32] = {};
    char name[32] = {};
};
