/*
 * Wraps kernel wait handles and a critical section in classes with a common Lock and Unlock. The
 * semaphore, mutex and event constructors fill the m_hObject that the base class waits on and
 * closes, while CCriticalSection works on m_sect instead. CSingleLock borrows one of these objects
 * and remembers in m_bAcquired whether its own Lock still has to be undone.
 */
#include "mfc/SyncObjects.h"

#include "win/Files.h"

CSyncObject::CSyncObject(LPCWSTR) {}

CSyncObject::~CSyncObject()
{
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout)
{
    DWORD result = WaitForSingleObject(m_hObject, timeout);
    // An abandoned mutex counts as locked, since the wait has made the caller its owner. A
    // time-out or a failed wait gives FALSE.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0 ? TRUE : FALSE;
}

BOOL CSyncObject::Unlock(LONG, LPLONG)
{
    return TRUE;
}

CSemaphore::CSemaphore(LONG initialCount, LONG maximumCount, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name)
{
    m_hObject = CreateSemaphoreW(attributes, initialCount, maximumCount, name);
}

BOOL CSemaphore::Unlock()
{
    return Unlock(1, nullptr);
}

BOOL CSemaphore::Unlock(LONG count, LPLONG previousCount)
{
    return ReleaseSemaphore(m_hObject, count, previousCount);
}

CMutex::CMutex(BOOL initiallyOwn, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes) : CSyncObject(name)
{
    m_hObject = CreateMutexW(attributes, initiallyOwn, name);
}

BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name)
{
    // CreateEventW takes the reset mode before the initial state, the reverse of this
    // constructor's order.
    m_hObject = CreateEventW(attributes, manualReset, initiallyOwn, name);
}

BOOL CEvent::SetEvent()
{
    return ::SetEvent(m_hObject);
}

BOOL CEvent::PulseEvent()
{
    return ::PulseEvent(m_hObject);
}

BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}

BOOL CEvent::Unlock()
{
    return TRUE;
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr)
{
    InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock()
{
    EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Lock(DWORD)
{
    // The time-out is ignored: EnterCriticalSection blocks until the section is free.
    return Lock();
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object)
{
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout)
{
    if (!m_pObject)
        return FALSE;
    // A second Lock does not reach the object, so one Unlock is enough.
    if (m_bAcquired)
        return TRUE;
    m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // If the release fails, the flag stays set and the destructor tries again.
    if (m_pObject && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    // MFC answers TRUE when nothing was held.
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG count, LPLONG previousCount)
{
    if (m_pObject && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock(count, previousCount);
    return !m_bAcquired;
}
