#include "model/AddRefAble.h"

KV_IAddRefAble::~KV_IAddRefAble() = default;

int KV_IAddRefAble::AddRef()
{
    return ++count;
}

int KV_IAddRefAble::Release()
{
    // Decided on the value this release made, so of two releases only one sees zero.
    const int now = --count;
    if (now <= 0) {
        delete this;
        return 0;
    }
    return now;
}
