/*
 * Runs CWinThread objects on platform threads. CreateThread starts a thread suspended; ThreadBody
 * then calls either the plain procedure or InitInstance followed by Run or ExitInstance, and
 * finally Delete, which frees the object if m_bAutoDelete is set. A thread-local pointer links a
 * running thread to its object for AfxGetThread, and one atomic hook, shared by all threads, can
 * supply the message loop that Run enters.
 */
#include "mfc/WinThread.h"

#include "win/Files.h"

#include <atomic>

namespace {

std::atomic<CWinThread::MessageLoopHook> messageLoopHook{nullptr};
thread_local CWinThread* currentThread = nullptr;

}  // namespace

void CWinThread::SetMessageLoopHook(MessageLoopHook hook)
{
    messageLoopHook.store(hook);
}

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID parameter) : m_pThreadParams(parameter), m_pfnThreadProc(proc) {}

CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
    // The pointer belongs to the thread running this destructor, so an object destroyed from
    // another thread leaves its own thread's pointer as it was.
    if (currentThread == this)
        currentThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize, LPSECURITY_ATTRIBUTES)
{
    if (m_hThread)
        return FALSE;
    // Started held, so that m_hThread and m_nThreadID are set before the thread can read them or
    // delete the object.
    DWORD id = 0;
    HANDLE handle = PlatformCreateThread([this] { return ThreadBody(); }, stackSize, CREATE_SUSPENDED, &id);
    if (!handle)
        return FALSE;
    m_hThread = handle;
    m_nThreadID = id;
    // Once resumed, an auto-deleting thread may free this object at any moment, so from here on
    // the code uses the local handle and no members.
    if (!(flags & CREATE_SUSPENDED))
        ::ResumeThread(handle);
    return TRUE;
}

DWORD CWinThread::ThreadBody()
{
    currentThread = this;
    DWORD code;
    if (m_pfnThreadProc) {
        code = m_pfnThreadProc(m_pThreadParams);
    } else if (InitInstance()) {
        code = static_cast<DWORD>(Run());
    } else {
        code = static_cast<DWORD>(ExitInstance());
    }
    // Cleared before Delete, which may free the object; the exit code is in a local, so returning
    // it touches no member.
    currentThread = nullptr;
    Delete();
    return code;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    // Loaded once into a local, so a concurrent SetMessageLoopHook cannot turn it null between the
    // test and the call.
    if (MessageLoopHook hook = messageLoopHook.load())
        return hook(this);
    return ExitInstance();
}

int CWinThread::ExitInstance()
{
    return 0;
}

BOOL CWinThread::OnIdle(LONG)
{
    return FALSE;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

DWORD CWinThread::SuspendThread()
{
    return ::SuspendThread(m_hThread);
}

int CWinThread::GetThreadPriority()
{
    return ::GetThreadPriority(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int priority)
{
    return ::SetThreadPriority(m_hThread, priority);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES attributes)
{
    if (!proc)
        return nullptr;
    auto* thread = new CWinThread(proc, parameter);
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, attributes)) {
        delete thread;
        return nullptr;
    }
    // The thread is still held here whatever the caller's flags, so it cannot have deleted the
    // object yet.
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

void AfxEndThread(UINT exitCode, BOOL deleteObject)
{
    CWinThread* thread = currentThread;
    // ExitThread does not return to ThreadBody, so its two closing steps, clearing the pointer and
    // calling Delete, are done here.
    currentThread = nullptr;
    if (thread && deleteObject)
        thread->Delete();
    ExitThread(exitCode);
}

CWinThread* AfxGetThread()
{
    return currentThread;
}

void AfxSetCurrentThread(CWinThread* thread)
{
    currentThread = thread;
}
