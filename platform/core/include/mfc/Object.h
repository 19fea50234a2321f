#pragma once
// The root of MFC's object classes. Kept minimal: the window system adds its run-time class
// information here. Like MFC's, a CObject is not copyable; a derived class that wants copies
// defines them itself.

#ifndef AFXAPI
#define AFXAPI
#endif

class CObject {
public:
    virtual ~CObject() = default;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};
