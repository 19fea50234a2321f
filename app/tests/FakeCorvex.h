#pragma once
// The device-logic library of the application tests: the shared fake interface behind the
// library entry points the application loads.

#include "CoreContext.h"
#include "platform/corvex/tests/FakeCorvex.h"

// A device-logic library whose interface is the given fake; init fails when asked to.
struct FakeCorvexLibrary {
    static FakeCorvex*& Current()
    {
        static FakeCorvex* current = nullptr;
        return current;
    }
    static bool& InitFails()
    {
        static bool fails = false;
        return fails;
    }
    static CorvexLibrary For(FakeCorvex* fake)
    {
        Current() = fake;
        InitFails() = false;
        return CorvexLibrary{[]() { return InitFails() ? -1 : 0; }, []() -> ICorvex* { return Current(); },
                             [](ICorvex*) {}, []() {}};
    }
};
