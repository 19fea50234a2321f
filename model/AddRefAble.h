#pragma once
// Reference-count base of the data library's records and messages. A new object has a count of 0;
// whoever keeps it calls AddRef, whoever lets go calls Release, and the Release that brings the
// count to 0 or below deletes the object.

#include <cstdint>

#include "model/LockSection.h"

class KV_IAddRefAble {
public:
    KV_IAddRefAble() = default;
    virtual ~KV_IAddRefAble();
    KV_IAddRefAble(const KV_IAddRefAble&) = delete;
    KV_IAddRefAble& operator=(const KV_IAddRefAble&) = delete;

    virtual int AddRef();
    virtual int Release();

private:
    std::int32_t count = 0;  // guarded by lock
    CLockSection lock;
};
