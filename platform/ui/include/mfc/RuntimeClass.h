#pragma once
// Run-time class information: CRuntimeClass, DECLARE_DYNAMIC/DYNCREATE and their IMPLEMENT_
// counterparts, RUNTIME_CLASS and IsKindOf. The core's CObject carries no run-time class, so the
// chain starts at CCmdTarget (and at any CObject class that declares itself dynamic).

#include "mfc/Object.h"
#include "win/Types.h"

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* (*m_pfnGetBaseClass)();

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    const CRuntimeClass* BaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
};

// The run-time class of a class that declared itself dynamic.
template <class T>
const CRuntimeClass* AfxRuntimeClassOf()
{
    return &T::afxRuntimeClass;
}

#define RUNTIME_CLASS(className) (const_cast<CRuntimeClass*>(AfxRuntimeClassOf<className>()))

#define DECLARE_DYNAMIC(className)                                                                   \
public:                                                                                              \
    static const CRuntimeClass afxRuntimeClass;                                                      \
    virtual CRuntimeClass* GetRuntimeClass() const { return const_cast<CRuntimeClass*>(&afxRuntimeClass); } \
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

#define DECLARE_DYNCREATE(className)                                                                 \
    DECLARE_DYNAMIC(className)                                                                       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(className) DECLARE_DYNCREATE(className)

// A base of nullptr-returning function marks the root.
#define VELA_RUNTIME_BASE(baseClass) []() -> const CRuntimeClass* { return AfxRuntimeClassOf<baseClass>(); }

#define IMPLEMENT_DYNAMIC(className, baseClass)                                                      \
    const CRuntimeClass className::afxRuntimeClass = {#className, static_cast<int>(sizeof(className)), 0xFFFF, \
        nullptr, VELA_RUNTIME_BASE(baseClass)};

#define IMPLEMENT_DYNCREATE(className, baseClass)                                                    \
    CObject* className::CreateObject() { return new className; }                                    \
    const CRuntimeClass className::afxRuntimeClass = {#className, static_cast<int>(sizeof(className)), 0xFFFF, \
        &className::CreateObject, VELA_RUNTIME_BASE(baseClass)};

#define IMPLEMENT_SERIAL(className, baseClass, schema) IMPLEMENT_DYNCREATE(className, baseClass)

// The root of the run-time class chain.
#define IMPLEMENT_DYNAMIC_ROOT(className)                                                            \
    const CRuntimeClass className::afxRuntimeClass = {#className, static_cast<int>(sizeof(className)), 0xFFFF, \
        nullptr, nullptr};

// The class name of an object's run-time class (or "CObject" for a non-dynamic object).
#define STATIC_DOWNCAST(className, object) (static_cast<className*>(object))
#define DYNAMIC_DOWNCAST(className, object)                                                          \
    ((object) && (object)->IsKindOf(RUNTIME_CLASS(className)) ? static_cast<className*>(object) : nullptr)
