/*
 * Sets the node types of the root and the departments, deletes their subtrees with them and copies
 * a department with all below it.
 */
#include "model/FLOrganization.h"

#include <cstring>
#include <new>

#include "model/FLAlarmHost.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"

CFLOrganization::CFLOrganization()
{
    nodeType = FL_NODE_ORGANIZATION;
}

CFLOrganization::~CFLOrganization()
{
    ClearChildren();
}

int CFLOrganization::ReservedOperation()
{
    return 0;
}

CFLDepartment::CFLDepartment()
{
    nodeType = FL_NODE_DEPARTMENT;
}

CFLDepartment::~CFLDepartment()
{
    ClearChildren();
}

CFLDepartment* CFLDepartment::Clone()
{
    CFLDepartment* copy = new (std::nothrow) CFLDepartment();
    if (copy == nullptr)
        return nullptr;
    // Adding moves the copy's cursors and counters, so CopyCursorsTo has to come afterwards to set
    // them to the source's.
    AddCopiesOfChildrenTo(copy);
    std::memcpy(copy->name, name, sizeof name);
    copy->departmentId = departmentId;
    std::memcpy(copy->code, code, sizeof code);
    CopyCursorsTo(copy);
    return copy;
}
