#include "model/AddRefAble.h"

KV_IAddRefAble::~KV_IAddRefAble()
{
    lock.Teardown();
}

int KV_IAddRefAble::AddRef()
{
    lock.Enter();
    int now = ++count;
    lock.Leave();
    return now;
}

int KV_IAddRefAble::Release()
{
    lock.Enter();
    int now = --count;
    lock.Leave();
    // Decided on the value read inside the lock, done outside it.
    if (now <= 0) {
        delete this;
        return 0;
    }
    return now;
}
