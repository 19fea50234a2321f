#pragma once
// MFC's CWinThread and AfxBeginThread. A worker thread runs a function with its parameter; a
// user-interface thread (a class derived from CWinThread) runs InitInstance, then Run, then
// ExitInstance. The message loop of Run belongs to the window system, which installs it with
// CWinThread::SetMessageLoopHook; without a hook Run only calls ExitInstance.
//
// With m_bAutoDelete (the default) the object deletes itself, and closes m_hThread, when its
// thread ends: an owner that waits on m_hThread clears m_bAutoDelete first, as with MFC.

#include "mfc/Object.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Types.h"

class CWnd;

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

class CWinThread : public CObject {
public:
    // The window system's message loop for Run: returns the thread's exit code.
    using MessageLoopHook = int (*)(CWinThread* thread);
    static void SetMessageLoopHook(MessageLoopHook hook);

    CWinThread();
    CWinThread(AFX_THREADPROC proc, LPVOID parameter);
    ~CWinThread() override;

    // Starts the thread (suspended when flags hold CREATE_SUSPENDED).
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    // Called by the window system's loop when the queue is empty; FALSE: no more idle work.
    virtual BOOL OnIdle(LONG count);
    // Ends the object when m_bAutoDelete is set.
    virtual void Delete();

    DWORD ResumeThread();
    DWORD SuspendThread();
    int GetThreadPriority();
    BOOL SetThreadPriority(int priority);
    operator HANDLE() const { return m_hThread; }

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    LPVOID m_pThreadParams = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;

private:
    DWORD ThreadBody();
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
// Ends the calling CWinThread's thread from inside it, deleting its object when asked and allowed.
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteObject = TRUE);
// The CWinThread whose thread is calling (the application object on the GUI thread, once the
// window system has registered it with AfxSetCurrentThread); null elsewhere.
CWinThread* AfxGetThread();
void AfxSetCurrentThread(CWinThread* thread);
