#pragma once
// Reference-count base of the data library's records and messages. A new object has a count of 0;
// whoever keeps it calls AddRef, whoever lets go calls Release, and the Release that brings the
// count to 0 or below deletes the object.

#include <atomic>
#include <cstdint>

class KV_IAddRefAble {
public:
    KV_IAddRefAble() = default;
    virtual ~KV_IAddRefAble();
    KV_IAddRefAble(const KV_IAddRefAble&) = delete;
    KV_IAddRefAble& operator=(const KV_IAddRefAble&) = delete;

    virtual int AddRef();
    virtual int Release();

private:
    // Atomic rather than under a critical section: every organisation node carries one, and a
    // section's 64 bytes were a third of a channel node.
    std::atomic<std::int32_t> count{0};
};
